#include "installer/TypeLibRegistry.h"

#include "platform/win/OleResults.h"
#include "support/EnvOverride.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <set>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
const std::string MSFT_HEAD("MSFT\x02\x00\x01\x00\x00\x00\x00\x00", 12);
const std::string SLTG_HEAD("SLTG\x01\x00\x00\x00", 8);

class TypeLibRegistry : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_FALSE(m_kTemp.Path().empty()); }

    CTempFolder m_kTemp;
    std::string m_strFolder = m_kTemp / "registry";
    std::string m_strList = m_strFolder + "/" + TYPELIB_LIST_NAME;

    HRESULT Register(const std::string& strPath)
    {
        return RegisterTypeLibraryIn(strPath.c_str(), m_strFolder);
    }
    std::string List() const { return CTempFolder::Read(m_strList); }
};
} // namespace

TEST_F(TypeLibRegistry, OnlyFilesWithATypeLibrarySignatureAreRecorded)
{
    ASSERT_EQ(0, mkdir((m_kTemp / "folder.tlb").c_str(), 0700));
    ASSERT_EQ(0, mkfifo((m_kTemp / "pipe.tlb").c_str(), 0600));
    struct SCase
    {
        std::string strPath;
        HRESULT hr;
    } akCases[] = {
        {m_kTemp / "missing.tlb", TYPE_E_CANTLOADLIBRARY},
        {"", TYPE_E_CANTLOADLIBRARY},
        {m_kTemp.Write("empty.tlb", ""), TYPE_E_CANTLOADLIBRARY},
        {m_kTemp.Write("short.tlb", "MSF"), TYPE_E_CANTLOADLIBRARY},
        {m_kTemp.Write("lower.tlb", "msft" + MSFT_HEAD.substr(4)), TYPE_E_CANTLOADLIBRARY},
        {m_kTemp.Write("dll.tlb", std::string("MZ\x90\x00MSFT", 8)), TYPE_E_CANTLOADLIBRARY},
        {m_kTemp / "folder.tlb", TYPE_E_CANTLOADLIBRARY},
        {m_kTemp / "pipe.tlb", TYPE_E_CANTLOADLIBRARY},
        {m_kTemp.Write("msft.tlb", MSFT_HEAD), S_OK},
        {m_kTemp.Write("sltg.tlb", SLTG_HEAD), S_OK},
        {m_kTemp.Write("bare.tlb", "SLTG"), S_OK},
    };
    std::string strExpected;
    for (const SCase& kCase : akCases)
    {
        SCOPED_TRACE(kCase.strPath);
        EXPECT_EQ(kCase.hr, Register(kCase.strPath));
        if (kCase.hr == S_OK)
            strExpected += CTempFolder::Canonical(kCase.strPath) + "\n";
    }
    EXPECT_EQ(strExpected, List());
    EXPECT_EQ(E_INVALIDARG, RegisterTypeLibraryIn(nullptr, m_strFolder));
}

// The same file under other names (relative, through a link, with dots) is
// one registration.
TEST_F(TypeLibRegistry, RecordsTheCanonicalPathOnce)
{
    std::string strLib = m_kTemp.Write("lib.tlb", MSFT_HEAD);
    ASSERT_EQ(0, symlink(strLib.c_str(), (m_kTemp / "link.tlb").c_str()));
    ASSERT_EQ(0, mkdir((m_kTemp / "sub").c_str(), 0700));

    EXPECT_EQ(S_OK, Register(strLib));
    EXPECT_EQ(S_OK, Register(strLib));
    EXPECT_EQ(S_OK, Register(m_kTemp / "link.tlb"));
    EXPECT_EQ(S_OK, Register(m_kTemp / "sub/../lib.tlb"));

    char acCwd[4096];
    ASSERT_NE(nullptr, getcwd(acCwd, sizeof(acCwd)));
    ASSERT_EQ(0, chdir(m_kTemp.Path().c_str()));
    HRESULT hrRelative = Register("lib.tlb");
    ASSERT_EQ(0, chdir(acCwd));
    EXPECT_EQ(S_OK, hrRelative);

    EXPECT_EQ(CTempFolder::Canonical(strLib) + "\n", List());
}

// Entries already there stay; a last line without its line break is ended
// before the new one; a path that only starts like an entry is a new entry.
TEST_F(TypeLibRegistry, AppendsToAnExistingList)
{
    std::string strLib = CTempFolder::Canonical(m_kTemp.Write("a.tlb", MSFT_HEAD));
    ASSERT_EQ(0, mkdir(m_strFolder.c_str(), 0700));
    std::string strOld = "/opt/other/x.tlb\n" + strLib + "x\n/opt/other/y.tlb";
    m_kTemp.Write("registry/" + std::string(TYPELIB_LIST_NAME), strOld);

    EXPECT_EQ(S_OK, Register(strLib));
    EXPECT_EQ(strOld + "\n" + strLib + "\n", List());
}

TEST_F(TypeLibRegistry, AListThatCannotBeWrittenIsItsOwnFailure)
{
    std::string strLib = m_kTemp.Write("a.tlb", MSFT_HEAD);
    std::string strFile = m_kTemp.Write("plain", "x");
    // Root may write anywhere, so the failures come from the shape of the
    // paths: a folder under a file, and a list that is a folder.
    EXPECT_EQ(TYPE_E_REGISTRYACCESS, RegisterTypeLibraryIn(strLib.c_str(), strFile + "/data"));
    EXPECT_EQ(TYPE_E_REGISTRYACCESS, RegisterTypeLibraryIn(strLib.c_str(), strFile));
    ASSERT_EQ(0, mkdir(m_strFolder.c_str(), 0700));
    ASSERT_EQ(0, mkdir(m_strList.c_str(), 0700));
    EXPECT_EQ(TYPE_E_REGISTRYACCESS, Register(strLib));
    EXPECT_EQ(TYPE_E_REGISTRYACCESS, RegisterTypeLibraryIn(strLib.c_str(), ""));
    // The file check comes first: a bad file is reported as such.
    EXPECT_EQ(TYPE_E_CANTLOADLIBRARY, RegisterTypeLibraryIn(strFile.c_str(), strFile));
}

// A list larger than any real one is refused whole, before it is read, and
// left as it was; so is a registration that would take a list past it.
TEST_F(TypeLibRegistry, AListBeyondItsLargestSizeIsRefusedAndKept)
{
    std::string strLib = CTempFolder::Canonical(m_kTemp.Write("a.tlb", MSFT_HEAD));
    ASSERT_EQ(0, mkdir(m_strFolder.c_str(), 0700));
    const std::string strHead = "/opt/other/x.tlb\n";
    struct
    {
        uint64_t uiSize;
        HRESULT hr;
    } akCases[] = {
        // A line break ends the last line, then the path and its own.
        {TYPELIB_LIST_MAX_BYTES - strLib.size() - 2, S_OK},
        {TYPELIB_LIST_MAX_BYTES - strLib.size() - 1, TYPE_E_REGISTRYACCESS},
        {TYPELIB_LIST_MAX_BYTES + 1, TYPE_E_REGISTRYACCESS},
        {(uint64_t)3 << 30, TYPE_E_REGISTRYACCESS},
    };
    for (const auto& c : akCases)
    {
        SCOPED_TRACE(c.uiSize);
        m_kTemp.Write("registry/" + std::string(TYPELIB_LIST_NAME), strHead);
        // The rest of the list is a sparse run of zero bytes.
        ASSERT_EQ(0, truncate(m_strList.c_str(), (off_t)c.uiSize));
        EXPECT_EQ(c.hr, Register(strLib));
        struct stat kStat;
        ASSERT_EQ(0, stat(m_strList.c_str(), &kStat));
        EXPECT_EQ((uint64_t)kStat.st_size, c.uiSize + (c.hr == S_OK ? strLib.size() + 2 : 0));
        FILE* pkList = fopen(m_strList.c_str(), "rb");
        ASSERT_NE(pkList, nullptr);
        char acHead[32] = {};
        EXPECT_EQ(strHead.size(), fread(acHead, 1, strHead.size(), pkList));
        fclose(pkList);
        EXPECT_EQ(strHead, std::string(acHead));
    }
}

// A lock that another installer holds is waited for, but not for ever.
TEST_F(TypeLibRegistry, TheListsLockIsWaitedForABoundedTime)
{
    std::string strLib = CTempFolder::Canonical(m_kTemp.Write("a.tlb", MSFT_HEAD));
    ASSERT_EQ(0, mkdir(m_strFolder.c_str(), 0700));
    int iHolder = open(m_strList.c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(iHolder, 0);
    ASSERT_EQ(0, flock(iHolder, LOCK_EX));

    // Held throughout: the registration gives up with an error. The holder
    // lets go after a long while only should the registration still wait.
    std::atomic<bool> bDone{false};
    bool bForced = false;
    std::thread kHolder(
        [&]
        {
            for (int i = 0; i < 200 && !bDone; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (!bDone)
            {
                bForced = true;
                flock(iHolder, LOCK_UN);
            }
        });
    EXPECT_EQ(TYPE_E_REGISTRYACCESS, RegisterTypeLibraryIn(strLib.c_str(), m_strFolder, 200));
    bDone = true;
    kHolder.join();
    EXPECT_FALSE(bForced) << "the registration waited for the lock without end";
    EXPECT_EQ("", List());

    // Let go within the wait: the registration goes through.
    ASSERT_EQ(0, flock(iHolder, LOCK_EX));
    std::thread kLetGo(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            flock(iHolder, LOCK_UN);
        });
    EXPECT_EQ(S_OK, RegisterTypeLibraryIn(strLib.c_str(), m_strFolder, 10000));
    kLetGo.join();
    close(iHolder);
    EXPECT_EQ(strLib + "\n", List());
}

// Installers running side by side register shared and own libraries at the
// same time: no entry is lost and none is doubled.
TEST_F(TypeLibRegistry, ConcurrentRegistrationsKeepOneLineEach)
{
    constexpr int CHILDREN = 6;
    constexpr int ROUNDS = 20;
    auto MakeLib = [&](const std::string& strName)
    { return CTempFolder::Canonical(m_kTemp.Write(strName + ".tlb", SLTG_HEAD)); };
    std::vector<std::string> kShared;
    std::vector<std::vector<std::string>> kOwn(CHILDREN);
    for (int r = 0; r < ROUNDS; ++r)
    {
        kShared.push_back(MakeLib("shared" + std::to_string(r)));
        for (int i = 0; i < CHILDREN; ++i)
            kOwn[i].push_back(MakeLib("own" + std::to_string(i) + "-" + std::to_string(r)));
    }

    // The children start together when the parent closes the pipe.
    int aiStart[2];
    ASSERT_EQ(0, pipe(aiStart));
    std::vector<pid_t> kChildren;
    for (int i = 0; i < CHILDREN; ++i)
    {
        pid_t iPid = fork();
        ASSERT_GE(iPid, 0);
        if (iPid == 0)
        {
            close(aiStart[1]);
            char c;
            while (read(aiStart[0], &c, 1) > 0)
            {
            }
            bool bOk = true;
            for (int r = 0; r < ROUNDS; ++r)
            {
                bOk = Register(kShared[r]) == S_OK && bOk;
                bOk = Register(kOwn[i][r]) == S_OK && bOk;
            }
            _exit(bOk ? 0 : 1);
        }
        kChildren.push_back(iPid);
    }
    close(aiStart[0]);
    close(aiStart[1]);
    for (pid_t iPid : kChildren)
    {
        int iStatus = 0;
        ASSERT_EQ(iPid, waitpid(iPid, &iStatus, 0));
        EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0);
    }

    std::multiset<std::string> kLines;
    std::istringstream kList(List());
    for (std::string strLine; std::getline(kList, strLine);)
        kLines.insert(strLine);
    std::multiset<std::string> kExpected(kShared.begin(), kShared.end());
    for (const std::vector<std::string>& kChild : kOwn)
        kExpected.insert(kChild.begin(), kChild.end());
    EXPECT_EQ(kExpected, kLines);
}

TEST(TypeLibFolder, FollowsTheSettingThenXdgThenHome)
{
    struct SCase
    {
        const char* pcSetting;
        const char* pcXdg;
        const char* pcHome;
        const char* pcFolder;
    } akCases[] = {
        {"/srv/reg", "/x/data", "/home/u", "/srv/reg"},
        {"", "/x/data", "/home/u", "/x/data/Ostrella"},
        {nullptr, "/x/data", "/home/u", "/x/data/Ostrella"},
        {nullptr, "relative/data", "/home/u", "/home/u/.local/share/Ostrella"},
        {nullptr, "", "/home/u", "/home/u/.local/share/Ostrella"},
        {nullptr, nullptr, "/home/u", "/home/u/.local/share/Ostrella"},
    };
    for (const SCase& kCase : akCases)
    {
        CEnvOverride kSetting(TYPELIB_FOLDER_VARIABLE, kCase.pcSetting);
        CEnvOverride kXdg("XDG_DATA_HOME", kCase.pcXdg);
        CEnvOverride kHome("HOME", kCase.pcHome);
        EXPECT_EQ(kCase.pcFolder, GetTypeLibFolder());
    }
}
