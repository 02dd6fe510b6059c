#include "platform/win/SettingsStore.h"

#include "platform/win/SystemPaths.h"
#include "support/EnvOverride.h"
#include "support/FifoWatch.h"
#include "support/TempFolder.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>

// Every kind of value through the profile's calls, seen by a second store on
// the same file as another process would see it.
TEST(SettingsStore, ProfileRoundTripOfEveryKind)
{
    CTempFolder kFolder;
    std::string kPath = kFolder / "Tarvel/Plennix/profile.settings";
    CSettingsStore kStore(kPath, false);
    const BYTE abPlacement[44] = {44, 0, 0, 0, 1, 2, 3, 0xFF};

    EXPECT_EQ(ERROR_FILE_NOT_FOUND, kStore.GetLoadResult());
    EXPECT_EQ("fallback", kStore.GetProfileString("Recent File List", "File1", "fallback"));
    EXPECT_EQ(ERROR_SUCCESS, kStore.WriteString("Recent File List", "File1", "/p/a b.jpg"));
    EXPECT_EQ(ERROR_SUCCESS, kStore.WriteInt("Settings", "Count", -12));
    EXPECT_EQ(ERROR_SUCCESS,
              kStore.WriteBinary("MainFrame", "WP", abPlacement, sizeof(abPlacement)));

    // The folders of the profile were made, private to the user.
    struct stat st;
    ASSERT_EQ(0, stat((kFolder / "Tarvel/Plennix").c_str(), &st));
    EXPECT_EQ(0700u, st.st_mode & 0777);

    CSettingsStore kOther(kPath, false);
    EXPECT_EQ(ERROR_SUCCESS, kOther.GetLoadResult());
    EXPECT_EQ("/p/a b.jpg", kOther.GetProfileString("Recent File List", "File1"));
    EXPECT_EQ(-12, kOther.GetProfileInt("Settings", "Count", 5));
    BYTE abRead[44] = {};
    EXPECT_TRUE(kOther.GetBinary("MainFrame", "WP", abRead, sizeof(abRead)));
    EXPECT_EQ(0, memcmp(abPlacement, abRead, sizeof(abRead)));
    std::vector<BYTE> kBlock;
    EXPECT_TRUE(kOther.GetBinary("MainFrame", "WP", kBlock));
    EXPECT_EQ(44u, kBlock.size());

    // A value of another type reads as missing, never as garbage.
    int iValue = 99;
    EXPECT_FALSE(kOther.GetInt("Recent File List", "File1", iValue));
    EXPECT_EQ(99, iValue);
    EXPECT_EQ("dflt", kOther.GetProfileString("Settings", "Count", "dflt"));

    EXPECT_EQ(ERROR_SUCCESS, kOther.DeleteValue("Settings", "Count"));
    EXPECT_EQ(ERROR_SUCCESS, kOther.DeleteValue("Settings", "Count"));
    EXPECT_EQ(5, kStore.GetProfileInt("Settings", "Count", 5));
}

// The two modes may run together and write the same profile: each write
// starts from the file as it is, so neither loses the other's values.
TEST(SettingsStore, WritesOfTwoProgramsBothSurvive)
{
    CTempFolder kFolder;
    std::string kPath = kFolder / "profile.settings";
    CSettingsStore kBook(kPath, false);
    CSettingsStore kBoard(kPath, false);
    EXPECT_EQ(-1, kBoard.GetProfileInt("MainFrame", "Book", -1)); // board has read the file
    EXPECT_EQ(ERROR_SUCCESS, kBook.WriteInt("MainFrame", "Book", 1));
    EXPECT_EQ(ERROR_SUCCESS, kBoard.WriteInt("MainFrame", "Board", 2));
    EXPECT_EQ(2, kBook.GetProfileInt("MainFrame", "Board", 0));
    EXPECT_EQ(1, kBoard.GetProfileInt("MainFrame", "Book", 0));

    // An edit that answers a failure writes nothing.
    EXPECT_EQ(ERROR_INVALID_PARAMETER, kBook.Update(
                                           [](CSettingsFile& rkFile)
                                           {
                                               rkFile.Clear();
                                               return ERROR_INVALID_PARAMETER;
                                           }));
    EXPECT_EQ(1, kBoard.GetProfileInt("MainFrame", "Book", 0));
    EXPECT_EQ(ERROR_INVALID_PARAMETER,
              kBook.WriteString("MainFrame", "Big",
                                std::string(CSettingsFile::MAX_VALUE_BYTES + 1, 'x')));
    EXPECT_EQ(2, kBook.GetProfileInt("MainFrame", "Board", 0));
}

namespace
{
// Writers in processes of their own, all at once: writer n writes the
// numbers 0 to nValues - 1, each under its own name in the section
// "Writer<n>", through a store on the path fnPathOf(n). Waits for them all;
// each must have written every value.
void WriteInProcesses(int nWriters, int nValues, const std::function<std::string(int)>& fnPathOf,
                      int nLockWaitMs = CSettingsStore::LOCK_WAIT_MS)
{
    std::vector<pid_t> anChildren;
    for (int nChild = 0; nChild < nWriters; ++nChild)
    {
        const pid_t nPid = fork();
        if (nPid < 0)
            break;
        if (nPid == 0)
        {
            CSettingsStore kStore(fnPathOf(nChild), false);
            kStore.SetLockWait(nLockWaitMs);
            bool bAll = true;
            for (int i = 0; i < nValues; ++i)
                bAll &= kStore.WriteInt("Writer" + std::to_string(nChild), std::to_string(i), i) ==
                        ERROR_SUCCESS;
            _exit(bAll ? 0 : 1);
        }
        anChildren.push_back(nPid);
    }
    for (pid_t nChild : anChildren)
    {
        int nStatus = 0;
        ASSERT_EQ(nChild, waitpid(nChild, &nStatus, 0));
        EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0);
    }
    ASSERT_EQ(nWriters, (int)anChildren.size()) << "a writer could not be started";
}

// How many of the values WriteInProcesses writes the store reads back.
int ValuesFound(CSettingsStore& rkStore, int nWriters, int nValues)
{
    int nFound = 0;
    for (int nChild = 0; nChild < nWriters; ++nChild)
        for (int i = 0; i < nValues; ++i)
            nFound += rkStore.GetProfileInt("Writer" + std::to_string(nChild), std::to_string(i),
                                            -1) == i;
    return nFound;
}
} // namespace

// Two processes writing at the same moment: each write is made under the
// lock beside the file, so none is lost to the other's rename.
TEST(SettingsStore, ConcurrentWritersLoseNothing)
{
    CTempFolder kFolder;
    std::string kPath = kFolder / "profile.settings";
    constexpr int VALUES = 40;
    ASSERT_NO_FATAL_FAILURE(WriteInProcesses(2, VALUES, [&](int) { return kPath; }));
    CSettingsStore kStore(kPath, false);
    EXPECT_EQ(2 * VALUES, ValuesFound(kStore, 2, VALUES));
}

// A write that fails half way (here the file size limit stops it, as a full
// disk would) leaves the old file exactly as it was and no temporary file
// behind.
TEST(SettingsStore, FailedWriteLeavesTheOldFileIntact)
{
    CTempFolder kFolder;
    std::string kPath = kFolder / "profile.settings";
    {
        CSettingsStore kStore(kPath, false);
        ASSERT_EQ(ERROR_SUCCESS, kStore.WriteString("Recent File List", "File1", "/p/one.jpg"));
    }
    const std::string kBefore = CTempFolder::Read(kPath);

    pid_t nChild = fork();
    ASSERT_GE(nChild, 0);
    if (nChild == 0)
    {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit kLimit = {512, 512};
        setrlimit(RLIMIT_FSIZE, &kLimit);
        CSettingsStore kStore(kPath, false);
        LONG nResult = kStore.WriteString("Recent File List", "File2", std::string(4096, 'x'));
        _exit(nResult == ERROR_FILE_TOO_LARGE ? 0 : 1);
    }
    int nStatus = 0;
    ASSERT_EQ(nChild, waitpid(nChild, &nStatus, 0));
    ASSERT_TRUE(WIFEXITED(nStatus));
    EXPECT_EQ(0, WEXITSTATUS(nStatus)) << "the write did not report the size limit";

    EXPECT_EQ(kBefore, CTempFolder::Read(kPath));
    // The file and the lock beside it; no temporary file.
    EXPECT_EQ(2, kFolder.CountEntries());
    CSettingsStore kStore(kPath, false);
    EXPECT_EQ("/p/one.jpg", kStore.GetProfileString("Recent File List", "File1"));
    EXPECT_EQ("", kStore.GetProfileString("Recent File List", "File2"));
}

// A damaged profile reads as far as it can; the next write replaces it with
// a clean file that keeps the good values.
TEST(SettingsStore, DamagedProfileIsReadAroundAndHealedByTheNextWrite)
{
    CTempFolder kFolder;
    std::string kPath = kFolder.Write("profile.settings",
                                      "[MainFrame]\nWP=hex:2c00zz\nOther=int:3\n\x01\x02junk\n");
    CSettingsStore kStore(kPath, false);
    EXPECT_EQ(ERROR_SUCCESS, kStore.GetLoadResult());
    EXPECT_EQ(2, kStore.GetSkippedLines());
    std::vector<BYTE> kBlock;
    EXPECT_FALSE(kStore.GetBinary("MainFrame", "WP", kBlock));
    EXPECT_EQ(3, kStore.GetProfileInt("MainFrame", "Other", 0));

    EXPECT_EQ(ERROR_SUCCESS, kStore.WriteInt("MainFrame", "New", 4));
    EXPECT_EQ(0, kStore.GetSkippedLines());
    EXPECT_EQ(3, kStore.GetProfileInt("MainFrame", "Other", 0));
    EXPECT_EQ(std::string::npos, CTempFolder::Read(kPath).find("junk"));

    // A window placement of the wrong size is ignored, as a stale record.
    const BYTE abShort[40] = {};
    EXPECT_EQ(ERROR_SUCCESS, kStore.WriteBinary("MainFrame", "WP", abShort, sizeof(abShort)));
    BYTE abPlacement[44];
    memset(abPlacement, 0x5A, sizeof(abPlacement));
    EXPECT_FALSE(kStore.GetBinary("MainFrame", "WP", abPlacement, sizeof(abPlacement)));
    EXPECT_EQ(0x5A, abPlacement[0]);
}

namespace
{
// A profile as the program leaves it: recent files, the printer record and
// the scanner source.
const std::string FULL_PROFILE = "[Recent File List]\nFile1=sz:/p/one.jpg\nFile2=sz:/p/two.jpg\n"
                                 "[Printer]\nSetup=hex:0102030405\n"
                                 "[Scanner]\nSource=sz:test:0\n";

std::string FileType(const std::string& kPath)
{
    struct stat st;
    if (lstat(kPath.c_str(), &st) != 0)
        return "missing";
    return S_ISREG(st.st_mode)    ? "file"
           : S_ISLNK(st.st_mode)  ? "link"
           : S_ISFIFO(st.st_mode) ? "fifo"
           : S_ISDIR(st.st_mode)  ? "folder"
                                  : "other";
}

// Every kind of write the program makes; each must answer nResult.
void ExpectEveryWriteRefused(CSettingsStore& rkStore, LONG nResult)
{
    const BYTE abPlacement[44] = {44};
    EXPECT_EQ(nResult, rkStore.WriteBinary("MainFrame", "WP", abPlacement, sizeof(abPlacement)));
    EXPECT_EQ(nResult, rkStore.WriteString("Scanner", "Source", "other"));
    EXPECT_EQ(nResult, rkStore.WriteInt("Settings", "Count", 1));
    EXPECT_EQ(nResult, rkStore.DeleteSection("Recent File List"));
}
} // namespace

// What stands where the profile should be but cannot be read as one (too
// big, a FIFO, a folder) is never replaced: every write is refused and the
// reason is there to tell. A FIFO is not waited for, by reads or writes.
TEST(SettingsStore, WhatCouldNotBeReadIsNeverReplaced)
{
    struct SCase
    {
        const char* m_pcName;
        std::function<void(const std::string&)> m_fnMake;
        const char* m_pcType;
        const char* m_pcWhy;
    };
    const SCase akCases[] = {
        {"over the size limit",
         [](const std::string& kPath)
         {
             std::ofstream(kPath) << FULL_PROFILE << "# "
                                  << std::string(CSettingsFile::MAX_FILE_BYTES, '#') << "\n";
         },
         "file", "too large"},
        {"a FIFO", nullptr, "fifo", "not a regular file"},
        {"a folder", [](const std::string& kPath) { mkdir(kPath.c_str(), 0700); }, "folder",
         "not a regular file"},
    };
    for (const SCase& kCase : akCases)
    {
        SCOPED_TRACE(kCase.m_pcName);
        CTempFolder kFolder;
        const std::string kPath = kFolder / "profile.settings";
        if (kCase.m_fnMake)
            kCase.m_fnMake(kPath);
        // Makes the FIFO when nothing else is there, and lets a reader go
        // should one wait on it.
        CFifoWatch kWatch(kPath);
        ASSERT_EQ(kCase.m_pcType, FileType(kPath));
        // (Reading the FIFO here would wait as the store must not.)
        const auto fnContents = [&]
        { return FileType(kPath) == "file" ? CTempFolder::Read(kPath) : std::string(); };
        const std::string kBefore = fnContents();
        CSettingsStore kStore(kPath, false);
        std::string kWhy;
        EXPECT_TRUE(kWatch.ReturnsWithoutWaiting(
            [&]
            {
                EXPECT_EQ(ERROR_INVALID_DATA, kStore.GetLoadResult());
                EXPECT_EQ("none", kStore.GetProfileString("Recent File List", "File1", "none"));
                EXPECT_EQ(ERROR_INVALID_DATA, kStore.CheckWritable(&kWhy));
                ExpectEveryWriteRefused(kStore, ERROR_INVALID_DATA);
            }));
        EXPECT_EQ(kWhy.rfind(kPath + ": ", 0), 0u) << kWhy;
        EXPECT_NE(kWhy.find(kCase.m_pcWhy), std::string::npos) << kWhy;
        EXPECT_EQ(kCase.m_pcType, FileType(kPath));
        EXPECT_EQ(kBefore, fnContents());
        EXPECT_EQ(std::vector<std::string>({"profile.settings"}), kFolder.Names());
    }

    // The machine file beside the program is read the same way.
    CTempFolder kFolder;
    CFifoWatch kWatch(kFolder / "Plennix.settings");
    ASSERT_TRUE(kWatch.IsMade());
    CSettingsStore kMachine(kWatch.Path(), true);
    EXPECT_TRUE(kWatch.ReturnsWithoutWaiting(
        [&]
        {
            char acBuffer[10];
            DWORD dwSize = sizeof(acBuffer);
            EXPECT_EQ(ERROR_FILE_NOT_FOUND, kMachine.QueryString(CSettingsStore::PRODUCT_KEY,
                                                                 "Language ID", acBuffer, dwSize));
        }));
}

// A configuration folder that cannot be made: every write says so, reads
// give the defaults, and nothing stops.
TEST(SettingsStore, UnwritableFolderIsReportedOnEveryWrite)
{
    CTempFolder kFolder;
    kFolder.Write("config", "a file where the folder should be");
    CEnvOverride kConfig("XDG_CONFIG_HOME", (kFolder / "config").c_str());
    CSettingsStore kStore(CSettingsStore::GetUserPath(), false);
    EXPECT_EQ(ERROR_PATH_NOT_FOUND, kStore.WriteString("Recent File List", "File1", "/a.jpg"));
    EXPECT_EQ(ERROR_PATH_NOT_FOUND, kStore.WriteInt("MainFrame", "X", 1));
    const BYTE b = 1;
    EXPECT_EQ(ERROR_PATH_NOT_FOUND, kStore.WriteBinary("MainFrame", "WP", &b, 1));
    EXPECT_EQ("none", kStore.GetProfileString("Recent File List", "File1", "none"));
    EXPECT_EQ(std::string::npos, CTempFolder::Read(kFolder / "config").find("File1"));
}

TEST(SettingsStore, UserFolderFollowsTheBaseDirectoryRules)
{
    {
        CEnvOverride kConfig("XDG_CONFIG_HOME", "/cfg/here");
        EXPECT_EQ("/cfg/here/Tarvel/Plennix/", CSettingsStore::GetUserFolder());
        EXPECT_EQ("/cfg/here/Tarvel/Plennix/profile.settings", CSettingsStore::GetUserPath());
    }
    CEnvOverride kHome("HOME", "/home/someone");
    for (const char* pcConfig : {(const char*)nullptr, "", "relative/cfg"})
    {
        CEnvOverride kConfig("XDG_CONFIG_HOME", pcConfig);
        EXPECT_EQ("/home/someone/.config/Tarvel/Plennix/", CSettingsStore::GetUserFolder())
            << (pcConfig ? pcConfig : "(unset)");
    }
    EXPECT_EQ(Platform::GetProgramFolder() + "Plennix.settings", CSettingsStore::GetMachinePath());
}

// The machine scope: read through the registry's string query, never
// written. "Language ID" is read into 10 bytes, so nine characters fit with
// the terminating zero and ten do not.
TEST(SettingsStore, MachineFileIsReadOnlyWithTheRegistryBufferRule)
{
    CTempFolder kFolder;
    std::string kPath = kFolder.Write("Plennix.settings", "[SOFTWARE\\Tarvel\\Plennix\\1.0]\n"
                                                          "Nine=sz:123456789\n"
                                                          "Ten=sz:1234567890\n"
                                                          "Empty=sz:\n"
                                                          "Number=int:7\n");
    CSettingsStore kMachine(kPath, true);
    const char* pcKey = CSettingsStore::PRODUCT_KEY;

    char acBuffer[10];
    DWORD dwSize = sizeof(acBuffer);
    EXPECT_EQ(ERROR_SUCCESS, kMachine.QueryString(pcKey, "Nine", acBuffer, dwSize));
    EXPECT_STREQ("123456789", acBuffer);
    EXPECT_EQ(10u, dwSize);

    memset(acBuffer, '#', sizeof(acBuffer));
    dwSize = sizeof(acBuffer);
    EXPECT_EQ(ERROR_MORE_DATA, kMachine.QueryString(pcKey, "Ten", acBuffer, dwSize));
    EXPECT_EQ(11u, dwSize);
    EXPECT_EQ('#', acBuffer[9]); // nothing written past or into the buffer

    dwSize = 0;
    EXPECT_EQ(ERROR_SUCCESS, kMachine.QueryString(pcKey, "Ten", nullptr, dwSize));
    EXPECT_EQ(11u, dwSize);

    dwSize = sizeof(acBuffer);
    EXPECT_EQ(ERROR_SUCCESS, kMachine.QueryString(pcKey, "Empty", acBuffer, dwSize));
    EXPECT_STREQ("", acBuffer);
    dwSize = sizeof(acBuffer);
    EXPECT_EQ(ERROR_INVALID_DATA, kMachine.QueryString(pcKey, "Number", acBuffer, dwSize));
    dwSize = sizeof(acBuffer);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, kMachine.QueryString(pcKey, "Missing", acBuffer, dwSize));
    dwSize = sizeof(acBuffer);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND,
              kMachine.QueryString("SOFTWARE\\Other", "Nine", acBuffer, dwSize));

    const std::string kBefore = CTempFolder::Read(kPath);
    EXPECT_EQ(ERROR_ACCESS_DENIED, kMachine.WriteString(pcKey, "Nine", "1"));
    EXPECT_EQ(ERROR_ACCESS_DENIED, kMachine.DeleteSection(pcKey));
    EXPECT_EQ(kBefore, CTempFolder::Read(kPath));
    EXPECT_EQ(1, kFolder.CountEntries()); // no lock file either
}

// Another program holding the lock (here a second open of it: flock tells
// open files apart as it tells processes apart) makes a write wait a bounded
// time and then fail, the file as it was. The writes after it try once
// instead of waiting again, until one gets the lock.
TEST(SettingsStore, AHeldLockFailsTheWriteAfterABoundedWait)
{
    CTempFolder kFolder;
    const std::string kPath = kFolder.Write("profile.settings", FULL_PROFILE);
    int fdHeld = open((kPath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fdHeld, 0);
    ASSERT_EQ(0, flock(fdHeld, LOCK_EX));
    CSettingsStore kStore(kPath, false);
    kStore.SetLockWait(200);

    auto kWrite = std::async(std::launch::async,
                             [&] { return kStore.WriteString("Scanner", "Source", "other"); });
    // A write that waits without end is let go, and the test fails.
    const bool bReturned = kWrite.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    if (!bReturned)
    {
        close(fdHeld);
        fdHeld = -1;
    }
    ASSERT_TRUE(bReturned) << "the write waited for the lock without end";
    EXPECT_EQ(ERROR_LOCK_VIOLATION, kWrite.get());
    ExpectEveryWriteRefused(kStore, ERROR_LOCK_VIOLATION);
    EXPECT_EQ(FULL_PROFILE, CTempFolder::Read(kPath));
    EXPECT_EQ(std::vector<std::string>({"profile.settings", "profile.settings.lock"}),
              kFolder.Names());

    close(fdHeld);
    EXPECT_EQ(ERROR_SUCCESS, kStore.WriteString("Scanner", "Source", "other"));
    EXPECT_EQ("other", kStore.GetProfileString("Scanner", "Source"));
    EXPECT_EQ("/p/one.jpg", kStore.GetProfileString("Recent File List", "File1"));
}

// A profile without its owner's write bit is kept as it is: nothing is
// written to it, though it reads as usual (the superuser, who could write
// it anyway, is held to the bit too).
TEST(SettingsStore, AReadOnlyProfileIsNeverWritten)
{
    CTempFolder kFolder;
    const std::string kPath = kFolder.Write("profile.settings", FULL_PROFILE);
    ASSERT_EQ(0, chmod(kPath.c_str(), 0444));
    CSettingsStore kStore(kPath, false);
    EXPECT_EQ("test:0", kStore.GetProfileString("Scanner", "Source"));
    std::string kWhy;
    EXPECT_EQ(ERROR_ACCESS_DENIED, kStore.CheckWritable(&kWhy));
    EXPECT_EQ(kPath + ": read only", kWhy);
    ExpectEveryWriteRefused(kStore, ERROR_ACCESS_DENIED);

    struct stat st;
    ASSERT_EQ(0, stat(kPath.c_str(), &st));
    EXPECT_EQ(0444u, st.st_mode & 07777);
    EXPECT_EQ(FULL_PROFILE, CTempFolder::Read(kPath));
    EXPECT_EQ(std::vector<std::string>({"profile.settings"}), kFolder.Names());
}

// A profile that is a symbolic link (into a folder of the user's own
// settings, say) stays a link: the file it names is written, atomically in
// that file's folder and locked there, and keeps its permissions. A loop is
// refused.
TEST(SettingsStore, ASymbolicLinkWritesTheFileItNames)
{
    struct SCase
    {
        const char* m_pcName;
        std::vector<std::pair<std::string, std::string>> m_kLinks; // link, what it names
        bool m_bTargetExists;
    };
    const SCase akCases[] = {
        {"absolute", {{"config/profile.settings", "@/kept/plennix.settings"}}, true},
        {"relative", {{"config/profile.settings", "../kept/plennix.settings"}}, true},
        {"a chain",
         {{"config/middle", "../kept/plennix.settings"}, {"config/profile.settings", "middle"}},
         true},
        {"to a file not made yet",
         {{"config/profile.settings", "../kept/plennix.settings"}},
         false},
    };
    for (const SCase& kCase : akCases)
    {
        SCOPED_TRACE(kCase.m_pcName);
        CTempFolder kFolder;
        ASSERT_EQ(0, mkdir((kFolder / "config").c_str(), 0700));
        ASSERT_EQ(0, mkdir((kFolder / "kept").c_str(), 0700));
        const std::string kTarget = kFolder / "kept/plennix.settings";
        if (kCase.m_bTargetExists)
        {
            kFolder.Write("kept/plennix.settings", FULL_PROFILE);
            ASSERT_EQ(0, chmod(kTarget.c_str(), 0640));
        }
        for (const auto& [kLink, kNamed] : kCase.m_kLinks)
        {
            const std::string kText = kNamed[0] == '@' ? kFolder.Path() + kNamed.substr(1) : kNamed;
            ASSERT_EQ(0, symlink(kText.c_str(), (kFolder / kLink).c_str()));
        }
        const std::string kPath = kFolder / "config/profile.settings";
        const std::string kLinkText = std::filesystem::read_symlink(kPath).string();

        CSettingsStore kStore(kPath, false);
        EXPECT_EQ(ERROR_SUCCESS, kStore.CheckWritable());
        EXPECT_EQ(ERROR_SUCCESS, kStore.WriteString("Scanner", "Source", "other"));
        EXPECT_EQ("link", FileType(kPath));
        EXPECT_EQ(kLinkText, std::filesystem::read_symlink(kPath).string());
        CSettingsStore kDirect(kTarget, true);
        EXPECT_EQ("other", kDirect.GetProfileString("Scanner", "Source"));
        EXPECT_EQ(kCase.m_bTargetExists ? "/p/one.jpg" : "",
                  kDirect.GetProfileString("Recent File List", "File1"));
        struct stat st;
        ASSERT_EQ(0, stat(kTarget.c_str(), &st));
        EXPECT_EQ(kCase.m_bTargetExists ? 0640u : 0600u, st.st_mode & 07777);
        EXPECT_EQ(std::vector<std::string>({"plennix.settings", "plennix.settings.lock"}),
                  kFolder.Names("kept"))
            << "no temporary file left beside it";
        EXPECT_EQ((int)kCase.m_kLinks.size(), kFolder.CountEntries("config")) << "no lock there";
    }

    CTempFolder kFolder;
    const std::string kPath = kFolder / "profile.settings";
    ASSERT_EQ(0, symlink("profile.settings", kPath.c_str()));
    CSettingsStore kStore(kPath, false);
    EXPECT_EQ(ERROR_PATH_NOT_FOUND, kStore.WriteString("Scanner", "Source", "other"));
    EXPECT_EQ("link", FileType(kPath));
}

// A profile that a write would grow past what a read takes is kept as it
// is: the write is refused with its reason, and the next start still reads
// every setting (once such a file was written, and every value was lost).
TEST(SettingsStore, AWriteThatWouldPassTheReadLimitIsRefused)
{
    CTempFolder kFolder;
    const std::string kPath = kFolder / "profile.settings";
    CSettingsStore kStore(kPath, false);
    ASSERT_EQ(ERROR_SUCCESS, kStore.WriteString("Scanner", "Source", "test:0"));
    // Filled up to a few bytes short of the limit.
    constexpr size_t SLACK = 8;
    int nValues = 0;
    ASSERT_EQ(ERROR_SUCCESS,
              kStore.Update(
                  [&](CSettingsFile& rkFile)
                  {
                      for (;; ++nValues)
                      {
                          const std::string kName = "V" + std::to_string(nValues);
                          rkFile.Set("Filler", kName, REG_SZ, "");
                          const size_t nRoom =
                              CSettingsFile::MAX_FILE_BYTES - SLACK - rkFile.Format().size();
                          const size_t nValue = std::min(nRoom, CSettingsFile::MAX_VALUE_BYTES);
                          rkFile.Set("Filler", kName, REG_SZ, std::string(nValue, 'x'));
                          if (nValue == nRoom)
                              return ERROR_SUCCESS;
                      }
                  }));
    ++nValues;
    const std::string kBefore = CTempFolder::Read(kPath);
    ASSERT_EQ(CSettingsFile::MAX_FILE_BYTES - SLACK, kBefore.size());

    EXPECT_EQ(ERROR_FILE_TOO_LARGE, kStore.WriteString("Scanner", "Source", "a longer source"));
    EXPECT_EQ(ERROR_FILE_TOO_LARGE, kStore.WriteInt("MainFrame", "New", 1));
    EXPECT_TRUE(kBefore == CTempFolder::Read(kPath)) << "the file was changed";
    EXPECT_EQ(std::vector<std::string>({"profile.settings", "profile.settings.lock"}),
              kFolder.Names());

    CSettingsStore kNextStart(kPath, false);
    EXPECT_EQ(ERROR_SUCCESS, kNextStart.GetLoadResult());
    EXPECT_EQ(ERROR_SUCCESS, kNextStart.CheckWritable());
    EXPECT_EQ("test:0", kNextStart.GetProfileString("Scanner", "Source"));
    int nFound = 0;
    for (int i = 0; i < nValues; ++i)
        nFound += !kNextStart.GetProfileString("Filler", "V" + std::to_string(i)).empty();
    EXPECT_EQ(nValues, nFound);
    // A write that fits is still made.
    EXPECT_EQ(ERROR_SUCCESS, kNextStart.WriteString("Scanner", "Source", "a"));
    EXPECT_EQ("a", kStore.GetProfileString("Scanner", "Source"));
}

// Two links to one profile (one from the configuration folder, one from a
// folder the user syncs, say) and the file's own name: every writer takes
// the one lock beside the file, so no write is lost to another's rename.
TEST(SettingsStore, WritersThroughLinksToOneFileLoseNothing)
{
    CTempFolder kFolder;
    for (const char* pcSub : {"config", "synced", "kept"})
        ASSERT_EQ(0, mkdir((kFolder / pcSub).c_str(), 0700));
    const std::string kTarget = kFolder / "kept/profile.settings";
    ASSERT_EQ(0, symlink(kTarget.c_str(), (kFolder / "config/profile.settings").c_str()));
    ASSERT_EQ(0, symlink("../kept/profile.settings", (kFolder / "synced/plennix").c_str()));
    const std::string akNames[] = {kFolder / "config/profile.settings", kFolder / "synced/plennix",
                                   kTarget};
    constexpr int WRITERS = 8;
    constexpr int VALUES = 30;
    // The test is about lost values, not about a busy machine's wait.
    ASSERT_NO_FATAL_FAILURE(WriteInProcesses(
        WRITERS, VALUES, [&](int nWriter) { return akNames[nWriter % 3]; }, 120000));
    CSettingsStore kStore(kTarget, true);
    EXPECT_EQ(WRITERS * VALUES, ValuesFound(kStore, WRITERS, VALUES));
    EXPECT_EQ(std::vector<std::string>({"profile.settings"}), kFolder.Names("config"));
    EXPECT_EQ(std::vector<std::string>({"plennix"}), kFolder.Names("synced"));
    EXPECT_EQ(std::vector<std::string>({"profile.settings", "profile.settings.lock"}),
              kFolder.Names("kept"));
}

// Through a link every file a write makes (the lock and the temporary file)
// is made beside the file the link names, and that is where the check looks:
// a link in a read-only folder saves, and a folder or a lock there that
// cannot be written is told before any write. (Folders are read only for an
// ordinary user; the check runs as one.)
TEST(SettingsStore, ALinkIsCheckedAndWrittenBesideTheFileItNames)
{
    struct SCase
    {
        const char* m_pcName;
        mode_t m_nLinkFolderMode;
        mode_t m_nFileFolderMode;
        // What stands where the lock goes: "" nothing, "folder", or a file's mode.
        std::string m_kLock;
        LONG m_nResult;
        const char* m_pcWhere; // what the reason names, below the test's folder
        const char* m_pcWhy;
    };
    const SCase akCases[] = {
        {"a link in a read-only folder", 0555, 0700, "", ERROR_SUCCESS, "", ""},
        {"and its lock there already", 0555, 0700, "0600", ERROR_SUCCESS, "", ""},
        {"a link to a file in a read-only folder", 0700, 0555, "", ERROR_ACCESS_DENIED, "kept", ""},
        {"a folder in the lock's place", 0700, 0700, "folder", ERROR_INVALID_DATA,
         "kept/plennix.settings.lock", "not a regular file"},
        {"a lock that cannot be written", 0700, 0700, "0400", ERROR_ACCESS_DENIED,
         "kept/plennix.settings.lock", ""},
    };
    for (const SCase& kCase : akCases)
    {
        SCOPED_TRACE(kCase.m_pcName);
        CTempFolder kFolder;
        ASSERT_EQ(0, chmod(kFolder.Path().c_str(), 0755));
        ASSERT_EQ(0, mkdir((kFolder / "config").c_str(), 0700));
        ASSERT_EQ(0, mkdir((kFolder / "kept").c_str(), 0700));
        const std::string kTarget = kFolder.Write("kept/plennix.settings", FULL_PROFILE);
        const std::string kLink = kFolder / "config/profile.settings";
        const std::string kLock = kTarget + ".lock";
        ASSERT_EQ(0, symlink("../kept/plennix.settings", kLink.c_str()));
        if (kCase.m_kLock == "folder")
            ASSERT_EQ(0, mkdir(kLock.c_str(), 0700));
        else if (!kCase.m_kLock.empty())
            kFolder.Write("kept/plennix.settings.lock", "");
        for (const std::string& kPath : {kFolder / "config", kFolder / "kept", kTarget, kLink})
            ASSERT_TRUE(Unprivileged::GiveToCheckUser(kPath)) << kPath;
        if (kCase.m_kLock != "" && kCase.m_kLock != "folder")
        {
            ASSERT_TRUE(Unprivileged::GiveToCheckUser(kLock));
            ASSERT_EQ(0, chmod(kLock.c_str(), (mode_t)std::stoi(kCase.m_kLock, nullptr, 8)));
        }
        ASSERT_EQ(0, chmod((kFolder / "config").c_str(), kCase.m_nLinkFolderMode));
        ASSERT_EQ(0, chmod((kFolder / "kept").c_str(), kCase.m_nFileFolderMode));

        const std::string kAnswer = Unprivileged::Run(
            [&]
            {
                CSettingsStore kStore(kLink, false);
                std::string kWhy;
                const LONG nChecked = kStore.CheckWritable(&kWhy);
                const LONG nWritten = kStore.WriteString("Scanner", "Source", "other");
                return std::to_string(nChecked) + "\n" + std::to_string(nWritten) + "\n" + kWhy;
            });
        std::istringstream kLines(kAnswer);
        std::string kChecked, kWritten, kWhy;
        std::getline(kLines, kChecked);
        std::getline(kLines, kWritten);
        std::getline(kLines, kWhy);
        EXPECT_EQ(std::to_string(kCase.m_nResult), kChecked) << kAnswer;
        EXPECT_EQ(std::to_string(kCase.m_nResult), kWritten) << kAnswer;
        if (kCase.m_nResult != ERROR_SUCCESS)
        {
            // (The path as the link gives it, "config/../kept" say.)
            EXPECT_EQ(CTempFolder::Canonical(kFolder / kCase.m_pcWhere),
                      CTempFolder::Canonical(kWhy.substr(0, kWhy.find(": "))))
                << kWhy;
            EXPECT_NE(std::string::npos, kWhy.find(kCase.m_pcWhy)) << kWhy;
        }
        const std::string kSource = kCase.m_nResult == ERROR_SUCCESS ? "other" : "test:0";
        EXPECT_EQ(kSource, CSettingsStore(kTarget, true).GetProfileString("Scanner", "Source"));
        EXPECT_EQ("link", FileType(kLink));
        EXPECT_EQ(std::vector<std::string>({"profile.settings"}), kFolder.Names("config"));
        const std::vector<std::string> kKept =
            kCase.m_nResult == ERROR_SUCCESS || !kCase.m_kLock.empty()
                ? std::vector<std::string>({"plennix.settings", "plennix.settings.lock"})
                : std::vector<std::string>({"plennix.settings"});
        EXPECT_EQ(kKept, kFolder.Names("kept")) << "no temporary file left";
    }
}

// What is left to tell of the writes the file refused: a refusal that a
// later write made good is not; the last write's is; after the mark (the
// close), the first refused since it, whatever came after. A value refused
// by its own rule is no refusal of the file's.
TEST(SettingsStore, ARefusedWriteIsToldUnlessALaterOneMadeItGood)
{
    // One character a step: 'w' a write made, 'r' one the file refuses (it
    // is read only then), 'v' a value too long to be written, '|' the mark.
    const struct
    {
        const char* pcSteps;
        bool bTold;
    } kRows[] = {
        {"", false},      // nothing written
        {"r", true},      // the only write refused
        {"rw", false},    // refused, then made good
        {"wr", true},     // the last write refused
        {"rv", true},     // a value refused by its rule touches no file
        {"wv", false},    // nor is it told
        {"r|", true},     // the close wrote nothing: the last write's
        {"rw|", false},   // the same, made good before the close
        {"r|w", false},   // the close made good what the run lost
        {"w|rw", true},   // the close's write refused, a later one made
        {"w|r|w", false}, // a new mark starts again
    };
    for (const auto& kRow : kRows)
    {
        SCOPED_TRACE(kRow.pcSteps);
        CTempFolder kFolder;
        const std::string kPath = kFolder.Write("profile.settings", "");
        CSettingsStore kStore(kPath, false);
        int nStep = 0;
        for (const char* pc = kRow.pcSteps; *pc != '\0'; ++pc)
        {
            const std::string kName = "V" + std::to_string(nStep++);
            ASSERT_EQ(0, chmod(kPath.c_str(), *pc == 'r' ? 0444 : 0644));
            if (*pc == '|')
                kStore.MarkWrites();
            else if (*pc == 'v')
                EXPECT_NE(ERROR_SUCCESS,
                          kStore.WriteString("S", kName,
                                             std::string(CSettingsFile::MAX_VALUE_BYTES + 1, 'x')));
            else
                EXPECT_EQ(*pc == 'r' ? ERROR_ACCESS_DENIED : ERROR_SUCCESS,
                          kStore.WriteString("S", kName, "x"));
        }
        std::string kWhy;
        EXPECT_EQ(kRow.bTold ? ERROR_ACCESS_DENIED : ERROR_SUCCESS, kStore.GetWriteFailure(&kWhy));
        EXPECT_EQ(kRow.bTold ? kPath + ": read only" : "", kWhy);
    }
}
