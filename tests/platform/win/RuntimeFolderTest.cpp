#include "platform/win/RuntimeFolder.h"

#include "support/EnvOverride.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

TEST(RuntimeFolder, MadePrivateUnderTheRuntimeOrTheTemporaryFolder)
{
    CTempFolder kFolder;
    std::string kFound, kError;
    {
        CEnvOverride kRuntime("XDG_RUNTIME_DIR", kFolder.Path().c_str());
        ASSERT_TRUE(Platform::GetPrivateRuntimeFolder(kFound, kError)) << kError;
        EXPECT_EQ(kFolder / "plennix/", kFound);
    }
    struct stat st;
    ASSERT_EQ(0, lstat((kFolder / "plennix").c_str(), &st));
    EXPECT_EQ(0700u, st.st_mode & 0777);

    // Without a usable runtime folder: a folder of the user's own in the
    // temporary folder.
    mkdir((kFolder / "tmp").c_str(), 0755);
    CEnvOverride kTemp("TMPDIR", (kFolder / "tmp").c_str());
    for (const char* pcRuntime : {(const char*)nullptr, "", "relative", "/no/such/folder"})
    {
        CEnvOverride kRuntime("XDG_RUNTIME_DIR", pcRuntime);
        ASSERT_TRUE(Platform::GetPrivateRuntimeFolder(kFound, kError)) << kError;
        EXPECT_EQ(kFolder / "tmp/plennix-" + std::to_string(geteuid()) + "/", kFound)
            << (pcRuntime ? pcRuntime : "(unset)");
    }
}

// What another user could have put in the folder's place is refused: a link
// to a folder of theirs, a folder open to others, a folder they own.
TEST(RuntimeFolder, RefusesWhatAnotherUserCouldControl)
{
    CTempFolder kFolder;
    std::string kError;

    mkdir((kFolder / "elsewhere").c_str(), 0700);
    ASSERT_EQ(0, symlink((kFolder / "elsewhere").c_str(), (kFolder / "link").c_str()));
    EXPECT_FALSE(Platform::MakePrivateFolder(kFolder / "link", kError));
    EXPECT_NE(std::string::npos, kError.find("not a folder")) << kError;

    mkdir((kFolder / "open").c_str(), 0777);
    chmod((kFolder / "open").c_str(), 0777);
    EXPECT_FALSE(Platform::MakePrivateFolder(kFolder / "open", kError));
    EXPECT_NE(std::string::npos, kError.find("open to other users")) << kError;

    kFolder.Write("file", "");
    EXPECT_FALSE(Platform::MakePrivateFolder(kFolder / "file", kError));

    EXPECT_FALSE(Platform::MakePrivateFolder(kFolder / "file/sub", kError));
    EXPECT_NE(std::string::npos, kError.find("cannot make")) << kError;

    // Only a privileged test run can make a folder belong to someone else.
    mkdir((kFolder / "theirs").c_str(), 0700);
    if (chown((kFolder / "theirs").c_str(), geteuid() + 1, (gid_t)-1) == 0)
    {
        EXPECT_FALSE(Platform::MakePrivateFolder(kFolder / "theirs", kError));
        EXPECT_NE(std::string::npos, kError.find("another user")) << kError;
    }

    EXPECT_TRUE(Platform::MakePrivateFolder(kFolder / "mine/", kError)) << kError;
    EXPECT_TRUE(Platform::MakePrivateFolder(kFolder / "mine", kError)) << kError;
}
