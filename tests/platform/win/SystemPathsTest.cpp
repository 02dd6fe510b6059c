/*
 * Checks the folder, disk space and memory queries of Platform against the machine the tests run
 * on. Where an answer depends on the environment, a CEnvOverride sets the variable before the
 * query and lives until its scope ends. Expected values are fixed strings, except the home
 * fallback, which is read from the password database.
 */
#include "platform/win/SystemPaths.h"
#include "support/EnvOverride.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

TEST(SystemPaths, ProgramFolderHoldsTheRunningExecutable)
{
    std::string folder = Platform::GetProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ('/', folder.back());
    // The name is appended without a separator, so this relies on the slash checked above and on
    // the test binary being called platform_tests.
    EXPECT_EQ(0, access((folder + "platform_tests").c_str(), X_OK));
}

TEST(SystemPaths, TempFolderFollowsTmpdirAndEndsInSlash)
{
    {
        CEnvOverride tmpdir("TMPDIR", "/var/tmp");
        EXPECT_EQ("/var/tmp/", Platform::GetTempFolder());
    }
    // Set but empty, TMPDIR counts as no value and gives /tmp/.
    CEnvOverride tmpdir("TMPDIR", "");
    EXPECT_EQ("/tmp/", Platform::GetTempFolder());
}

TEST(SystemPaths, FreeSpaceOfAMissingFolderIsAFailure)
{
    // Starting from zero lets the later check show that the call stored a size.
    uint64_t bytes = 0;
    EXPECT_TRUE(Platform::GetFreeDiskSpace("/tmp", bytes));
    EXPECT_GT(bytes, 0u);
    EXPECT_FALSE(Platform::GetFreeDiskSpace("/no/such/folder/anywhere", bytes));
    EXPECT_GT(Platform::GetAvailableMemory(), 0u);
}

// Home and configuration folders by the XDG base directory rules: only an
// absolute value counts; without one the password database gives the home.
TEST(SystemPaths, HomeAndConfigFoldersTakeOnlyAbsoluteValues)
{
    struct passwd* pkEntry = getpwuid(getuid());
    ASSERT_TRUE(pkEntry && pkEntry->pw_dir && pkEntry->pw_dir[0] == '/');
    // Copied at once, because a later getpwuid call may overwrite the entry.
    const std::string kUserHome = pkEntry->pw_dir;
    struct SCase
    {
        // Null stands for an unset variable, "" for one set but empty.
        const char* m_pcHome;
        const char* m_pcConfig;
        std::string m_kHome;
        std::string m_kConfig;
    };
    const SCase akCases[] = {
        {"/home/me", nullptr, "/home/me", "/home/me/.config"},
        {"/home/me", "", "/home/me", "/home/me/.config"},
        {"/home/me", "relative/cfg", "/home/me", "/home/me/.config"},
        {"/home/me", "/cfg/here", "/home/me", "/cfg/here"},
        {"/home/me", "/cfg/here/", "/home/me", "/cfg/here/"},
        {"relative", nullptr, kUserHome, kUserHome + "/.config"},
        {"", "/cfg", kUserHome, "/cfg"},
        {nullptr, nullptr, kUserHome, kUserHome + "/.config"},
    };
    for (const SCase& kCase : akCases)
    {
        CEnvOverride kHome("HOME", kCase.m_pcHome);
        CEnvOverride kConfig("XDG_CONFIG_HOME", kCase.m_pcConfig);
        SCOPED_TRACE(std::string(kCase.m_pcHome ? kCase.m_pcHome : "(unset)") + " " +
                     (kCase.m_pcConfig ? kCase.m_pcConfig : "(unset)"));
        EXPECT_EQ(kCase.m_kHome, Platform::GetHomeFolder());
        EXPECT_EQ(kCase.m_kConfig, Platform::GetConfigFolder());
    }
}
