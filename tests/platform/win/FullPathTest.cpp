/*
 * Checks that GetFullPath folds repeated slashes, "." and ".." without needing the path to exist,
 * and puts the current folder before a relative path.
 */
#include "platform/win/FullPath.h"

#include <gtest/gtest.h>

#include <unistd.h>

TEST(FullPath, FoldsThePathAsText)
{
    struct SCase
    {
        const char* m_pcIn;
        const char* m_pcOut;
    };
    const SCase akCases[] = {
        {"", ""},
        {"/", "/"},
        {"/a/b.jpg", "/a/b.jpg"},
        {"//a///b.jpg", "/a/b.jpg"},
        {"/a/./b/../c.jpg", "/a/c.jpg"},
        {"/..", "/"},
        {"/../../a", "/a"},
        {"/a/b/", "/a/b/"},
        {"/a/b/..", "/a"},
        {"/a b/\"q\".jpg", "/a b/\"q\".jpg"},
    };
    for (const SCase& kCase : akCases)
        EXPECT_EQ(kCase.m_pcOut, Platform::GetFullPath(kCase.m_pcIn)) << kCase.m_pcIn;
}

TEST(FullPath, RelativePathsStartAtTheCurrentFolder)
{
    // The current folder belongs to the whole process, so it is kept and put back for later tests;
    // getcwd allocates the buffer freed below.
    char* pcOld = getcwd(nullptr, 0);
    ASSERT_EQ(0, chdir("/usr/bin"));
    EXPECT_EQ("/usr/bin/x.jpg", Platform::GetFullPath("x.jpg"));
    EXPECT_EQ("/usr/lib/x.jpg", Platform::GetFullPath("../lib/./x.jpg"));
    EXPECT_EQ("/usr/bin", Platform::GetFullPath("."));
    ASSERT_EQ(0, chdir(pcOld));
    free(pcOld);
}
