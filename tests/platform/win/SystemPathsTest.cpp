#include "platform/win/SystemPaths.h"
#include "support/EnvOverride.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

TEST(SystemPaths, ProgramFolderHoldsTheRunningExecutable)
{
    std::string folder = Platform::GetProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ('/', folder.back());
    EXPECT_EQ(0, access((folder + "platform_tests").c_str(), X_OK));
}

TEST(SystemPaths, TempFolderFollowsTmpdirAndEndsInSlash)
{
    {
        CEnvOverride tmpdir("TMPDIR", "/var/tmp");
        EXPECT_EQ("/var/tmp/", Platform::GetTempFolder());
    }
    CEnvOverride tmpdir("TMPDIR", "");
    EXPECT_EQ("/tmp/", Platform::GetTempFolder());
}

TEST(SystemPaths, FreeSpaceOfAMissingFolderIsAFailure)
{
    uint64_t bytes = 0;
    EXPECT_TRUE(Platform::GetFreeDiskSpace("/tmp", bytes));
    EXPECT_GT(bytes, 0u);
    EXPECT_FALSE(Platform::GetFreeDiskSpace("/no/such/folder/anywhere", bytes));
    EXPECT_GT(Platform::GetAvailableMemory(), 0u);
}
