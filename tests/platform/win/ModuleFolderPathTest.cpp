/*
 * Compares GetModuleFolderPath with the program's path from /proc/self/exe; the folder comes back
 * with its closing slash, so a name can be appended directly.
 */
#include "platform/win/ModuleFolderPath.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <unistd.h>

// The folder comes from the running program itself, whatever the current
// folder is.
TEST(ModuleFolderPath, NamesFilesBesideTheRunningProgram)
{
    char* pcOld = getcwd(nullptr, 0);
    ASSERT_EQ(0, chdir("/"));
    std::string kSelf = GetModuleFolderPath("platform_tests");
    std::string kFolder = GetModuleFolderPath();
    ASSERT_EQ(0, chdir(pcOld));
    free(pcOld);

    char acExe[PATH_MAX] = {};
    // readlink writes no terminator; the zeroed buffer and the byte held back supply it.
    ASSERT_GT(readlink("/proc/self/exe", acExe, sizeof(acExe) - 1), 0);
    EXPECT_EQ(std::string(acExe), kSelf);
    EXPECT_EQ('/', kFolder.back());
    EXPECT_EQ(kFolder + "platform_tests", kSelf);
    EXPECT_EQ(kFolder + "language.txt", GetModuleFolderPath("language.txt"));
}
