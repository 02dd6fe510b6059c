#include "platform/win/PathParts.h"

#include <gtest/gtest.h>

// Each path split into its folder, name and extension. The folder never
// keeps a trailing '/' (but for the root), the extension keeps its dot, and
// a path ending in '/' names no file.
TEST(PathParts, SplitsThePathAsText)
{
    struct SCase
    {
        const char* m_pcPath;
        const char* m_pcFolder;
        const char* m_pcName;
        const char* m_pcExtension;
        const char* m_pcLower;
    };
    const SCase akCases[] = {
        {"/home/me/page.jpg", "/home/me", "page.jpg", ".jpg", ".jpg"},
        {"/home/me/PAGE.JPeG", "/home/me", "PAGE.JPeG", ".JPeG", ".jpeg"},
        {"/page.gif", "/", "page.gif", ".gif", ".gif"},
        {"page.bmp", ".", "page.bmp", ".bmp", ".bmp"},
        {"", ".", "", "", ""},
        {"/", "/", "", "", ""},
        {"//", "/", "", "", ""},
        {"/home/me/", "/home/me", "", "", ""},
        {"/home/me//", "/home/me", "", "", ""},
        {"/home//me/a.jpg", "/home//me", "a.jpg", ".jpg", ".jpg"},
        {"/home/me//a.jpg", "/home/me", "a.jpg", ".jpg", ".jpg"},
        {"//a.jpg", "/", "a.jpg", ".jpg", ".jpg"},
        {"rel/dir/a.tar.GZ", "rel/dir", "a.tar.GZ", ".GZ", ".gz"},
        // A dot in a folder's name is no extension of the file's.
        {"/photos.2024/scan", "/photos.2024", "scan", "", ""},
        {"/photos.2024/", "/photos.2024", "", "", ""},
        {"/a/b.", "/a", "b.", ".", "."},
        {"/a/.jpg", "/a", ".jpg", ".jpg", ".jpg"},
        {"/a/.", "/a", ".", ".", "."},
        {"/a b/\xC3\x89t\xC3\xA9.JPG", "/a b", "\xC3\x89t\xC3\xA9.JPG", ".JPG", ".jpg"},
        {"/a/b.J\xC3\x89G", "/a", "b.J\xC3\x89G", ".J\xC3\x89G", ".j\xC3\x89g"},
    };
    for (const SCase& kCase : akCases)
    {
        SCOPED_TRACE(kCase.m_pcPath);
        EXPECT_EQ(kCase.m_pcFolder, Platform::FolderOf(kCase.m_pcPath));
        EXPECT_EQ(kCase.m_pcName, Platform::FileNameOf(kCase.m_pcPath));
        EXPECT_EQ(kCase.m_pcExtension, Platform::ExtensionOf(kCase.m_pcPath));
        EXPECT_EQ(kCase.m_pcLower, Platform::LowerExtension(kCase.m_pcPath));
    }
}

// Folder and name put together again give the path back, wherever the
// path has a '/' and does not repeat it before the name.
TEST(PathParts, FolderAndNameJoinToThePath)
{
    for (const char* pcPath : {"/home/me/page.jpg", "/page.jpg", "/home/me/", "rel/a.gif"})
    {
        const std::string kFolder = Platform::FolderOf(pcPath);
        EXPECT_EQ(pcPath, (kFolder == "/" ? "" : kFolder) + "/" + Platform::FileNameOf(pcPath));
    }
}
