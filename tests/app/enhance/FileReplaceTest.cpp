// Writing a file over another: what the target resolves to, the mode of a
// new file, and an encoder that does not write where it was told. Modes,
// owners, links and refusals through the view's save are in its tests.

#include "app/enhance/FileReplace.h"

#include "PictureFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

TEST(FileReplace, ResolvesLinksFromTheirOwnFolder)
{
    CTempFolder folder;
    ASSERT_EQ(0, mkdir((folder / "a").c_str(), 0755));
    ASSERT_EQ(0, mkdir((folder / "b").c_str(), 0755));
    ASSERT_TRUE(WriteBytes(folder / "b/page.jpg", "old"));
    ASSERT_EQ(0, link((folder / "b/page.jpg").c_str(), (folder / "b/twin.jpg").c_str()));
    // a/hop.jpg -> ../b/page.jpg is read relative to a/, not to the start.
    ASSERT_EQ(0, symlink("../b/page.jpg", (folder / "a/hop.jpg").c_str()));
    ASSERT_EQ(0, symlink("a/hop.jpg", (folder / "start.jpg").c_str()));
    ASSERT_EQ(0, symlink("a/none.jpg", (folder / "later.jpg").c_str()));
    const struct
    {
        const char* name;
        const char* path;
        const char* folder;
        bool exists;
        bool inPlace;
    } cases[] = {
        {"start.jpg", "a/../b/page.jpg", "a/../b", true, true},
        {"b/page.jpg", "b/page.jpg", "b", true, true},
        {"later.jpg", "a/none.jpg", "a", false, false},
        {"new.jpg", "new.jpg", "", false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SReplaceTarget target;
        ASSERT_TRUE(ResolveReplaceTarget(folder / c.name, target));
        EXPECT_EQ(folder / c.path, target.m_kPath);
        EXPECT_EQ(*c.folder ? folder / c.folder : folder.Path(), target.m_kFolder);
        EXPECT_EQ(c.exists, target.m_bExists);
        EXPECT_EQ(c.inPlace, target.m_bInPlace);
    }
    // A file in a folder that does not exist cannot be made.
    SReplaceTarget target;
    EXPECT_FALSE(ResolveReplaceTarget(folder / "none/page.jpg", target));
    for (const char* name : {"a/hop.jpg", "start.jpg", "later.jpg", "b/twin.jpg", "b/page.jpg"})
        unlink((folder / name).c_str());
    rmdir((folder / "a").c_str());
    rmdir((folder / "b").c_str());
}

TEST(FileReplace, ANewFileTakesTheUsualModeAndAMisplacedWriteChangesNothing)
{
    CTempFolder folder;
    const mode_t mask = umask(022);
    SReplaceTarget target;
    ASSERT_TRUE(ResolveReplaceTarget(folder / "new.jpg", target));
    std::string temp;
    EXPECT_EQ(REPLACE_DONE, ReplaceFile(
                                target, ".jpg",
                                [&](const std::string& path)
                                {
                                    temp = path;
                                    return WriteBytes(path, "picture");
                                },
                                nullptr));
    umask(mask);
    EXPECT_EQ(folder.Path() + "/new.jpg.plennix-", temp.substr(0, folder.Path().size() + 17));
    EXPECT_EQ(".jpg", temp.substr(temp.size() - 4));
    struct stat st;
    ASSERT_EQ(0, stat((folder / "new.jpg").c_str(), &st));
    EXPECT_EQ(0644u, st.st_mode & 07777);
    EXPECT_EQ("picture", ReadBytes(folder / "new.jpg"));

    // An encoder that puts another file at the name it was given (here one
    // that also names the target) is not trusted with the target.
    ASSERT_TRUE(ResolveReplaceTarget(folder / "new.jpg", target));
    EXPECT_EQ(REPLACE_FAILED, ReplaceFile(
                                  target, ".jpg",
                                  [&](const std::string& path)
                                  {
                                      unlink(path.c_str());
                                      return link((folder / "new.jpg").c_str(), path.c_str()) == 0;
                                  },
                                  nullptr));
    EXPECT_EQ("picture", ReadBytes(folder / "new.jpg"));
    EXPECT_EQ(std::vector<std::string>{"new.jpg"}, folder.Names());
}
