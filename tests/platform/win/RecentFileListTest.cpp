#include "platform/win/RecentFileList.h"

#include "platform/win/SettingsStore.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<std::string> Names(const CRecentFileList& kList)
{
    std::vector<std::string> kNames;
    for (int i = 0; i < kList.GetCount(); ++i)
        kNames.push_back(kList[i]);
    return kNames;
}
} // namespace

// The most recent file first; a file opened again moves to the top; the
// fifth falls off; names differing only in case are two files here.
TEST(RecentFileList, MostRecentFirstAndFourAtMost)
{
    struct SCase
    {
        std::vector<std::string> m_kAdded;
        std::vector<std::string> m_kExpected;
    };
    const SCase akCases[] = {
        {{}, {}},
        {{"/a"}, {"/a"}},
        {{"/a", "/b", "/c"}, {"/c", "/b", "/a"}},
        {{"/a", "/b", "/c", "/a"}, {"/a", "/c", "/b"}},
        {{"/a", "/b", "/c", "/d", "/e"}, {"/e", "/d", "/c", "/b"}},
        {{"/a", "/b", "/c", "/d", "/a"}, {"/a", "/d", "/c", "/b"}},
        {{"/a", "/b", "/c", "/d", "/e", "/a"}, {"/a", "/e", "/d", "/c"}},
        {{"/p/A.jpg", "/p/a.jpg"}, {"/p/a.jpg", "/p/A.jpg"}},
        {{"/a", ""}, {"/a"}},
        {{"/p/./x/../a.jpg", "/p//a.jpg"}, {"/p/a.jpg"}},
    };
    for (const SCase& kCase : akCases)
    {
        CRecentFileList kList;
        for (const std::string& kPath : kCase.m_kAdded)
            kList.Add(kPath);
        EXPECT_EQ(kCase.m_kExpected, Names(kList)) << ::testing::PrintToString(kCase.m_kAdded);
    }

    CRecentFileList kList;
    for (const char* pcPath : {"/a", "/b", "/c"})
        kList.Add(pcPath);
    kList.Remove(1);
    kList.Remove(7);
    EXPECT_EQ((std::vector<std::string>{"/c", "/a"}), Names(kList));
    EXPECT_EQ("", kList[2]);
    EXPECT_EQ("", kList[-1]);
    EXPECT_EQ(4, kList.GetSize());
}

// A file given relative to the current folder is kept by its full path, so
// that the entry still works when the program starts elsewhere.
TEST(RecentFileList, RelativePathsAreKeptFull)
{
    CTempFolder kFolder;
    char* pcOld = getcwd(nullptr, 0);
    ASSERT_EQ(0, chdir(kFolder.Path().c_str()));
    CRecentFileList kList;
    kList.Add("page.jpg");
    ASSERT_EQ(0, chdir(pcOld));
    free(pcOld);
    char* pcReal = realpath(kFolder.Path().c_str(), nullptr);
    EXPECT_EQ(std::string(pcReal) + "/page.jpg", kList[0]);
    free(pcReal);
}

// The list lives in the profile as File1..File4 of "Recent File List";
// writing puts this run's files above the ones the profile holds, and
// reading skips entries that are empty, relative or repeated.
TEST(RecentFileList, KeptInTheProfile)
{
    CTempFolder kFolder;
    CSettingsStore kProfile(kFolder / "profile.settings", false);
    ASSERT_EQ(ERROR_SUCCESS, kProfile.WriteString("Recent File List", "File7", "/beyond"));
    ASSERT_EQ(ERROR_SUCCESS, kProfile.WriteString("Recent File List", "File2", "/older"));

    CRecentFileList kList;
    for (const char* pcPath : {"/p/one.jpg", "/p/two words.jpg", "/p/three.jpg"})
        kList.Add(pcPath);
    ASSERT_EQ(ERROR_SUCCESS, kList.WriteList(kProfile));
    EXPECT_EQ("/p/three.jpg", kProfile.GetProfileString("Recent File List", "File1"));
    EXPECT_EQ("/older", kProfile.GetProfileString("Recent File List", "File4"));
    EXPECT_EQ("", kProfile.GetProfileString("Recent File List", "File7"));

    CRecentFileList kRead;
    kRead.ReadList(kProfile);
    EXPECT_EQ(Names(kList), Names(kRead));

    kFolder.Write("profile.settings", "[Recent File List]\n"
                                      "File1=sz:\n"
                                      "File2=sz:relative.jpg\n"
                                      "File3=sz:/p/kept.jpg\n"
                                      "File4=sz:/p/kept.jpg\n"
                                      "File5=sz:/p/beyond the size.jpg\n");
    kRead.ReadList(kProfile);
    EXPECT_EQ((std::vector<std::string>{"/p/kept.jpg"}), Names(kRead));

    // A profile that cannot be written reports it; the list in memory and
    // its change stay for a later write.
    kList.Add("/p/four.jpg");
    CSettingsStore kMachine(kFolder / "profile.settings", true);
    EXPECT_EQ(ERROR_ACCESS_DENIED, kList.WriteList(kMachine));
    EXPECT_EQ("/p/four.jpg", kList[0]);
    EXPECT_EQ(ERROR_SUCCESS, kList.WriteList(kProfile));
    EXPECT_EQ("/p/four.jpg", kProfile.GetProfileString("Recent File List", "File1"));
}

// The two modes run side by side on one profile and each writes its list
// when it ends: the last to end keeps what the other added, and an entry
// one of them dropped (a file that would not open) stays dropped. A run
// that changed nothing writes nothing.
TEST(RecentFileList, TwoModesKeepEachOthersFiles)
{
    struct SCase
    {
        std::vector<std::string> m_kStored;   // in the profile when both start
        std::vector<std::string> m_kFirst;    // "+path" opened, "-path" dropped
        std::vector<std::string> m_kSecond;   // the mode that ends last
        std::vector<std::string> m_kExpected; // in the profile at the end
    };
    const SCase akCases[] = {
        {{}, {"+/b1"}, {"+/z1"}, {"/z1", "/b1"}},
        {{"/old"}, {"+/b1", "+/b2"}, {"+/z1"}, {"/z1", "/b2", "/b1", "/old"}},
        {{"/old"}, {"+/b1"}, {}, {"/b1", "/old"}},
        {{"/a", "/gone"}, {"+/b1"}, {"-/gone"}, {"/b1", "/a"}},
        {{"/a", "/b"}, {"+/b"}, {"+/a"}, {"/a", "/b"}},
        {{"/1", "/2", "/3"}, {"+/b1", "+/b2"}, {"+/z1", "+/z2"}, {"/z2", "/z1", "/b2", "/b1"}},
        {{"/a"}, {}, {}, {"/a"}},
    };
    for (const SCase& kCase : akCases)
    {
        SCOPED_TRACE(::testing::PrintToString(kCase.m_kFirst) + " then " +
                     ::testing::PrintToString(kCase.m_kSecond));
        CTempFolder kFolder;
        const std::string kPath = kFolder / "profile.settings";
        CSettingsStore kProfile(kPath, false);
        for (size_t i = 0; i < kCase.m_kStored.size(); ++i)
            ASSERT_EQ(ERROR_SUCCESS,
                      kProfile.WriteString("Recent File List", "File" + std::to_string(i + 1),
                                           kCase.m_kStored[i]));
        CSettingsStore kFirstProfile(kPath, false), kSecondProfile(kPath, false);
        CRecentFileList kFirst, kSecond;
        kFirst.ReadList(kFirstProfile);
        kSecond.ReadList(kSecondProfile);
        for (auto [pkList, pkChanges] :
             {std::pair{&kFirst, &kCase.m_kFirst}, std::pair{&kSecond, &kCase.m_kSecond}})
        {
            for (const std::string& kChange : *pkChanges)
            {
                if (kChange[0] == '+')
                    pkList->Add(kChange.substr(1));
                else
                    for (int i = 0; i < pkList->GetCount(); ++i)
                        if ((*pkList)[i] == kChange.substr(1))
                            pkList->Remove(i);
            }
        }
        const std::string kBefore = CTempFolder::Read(kPath);
        ASSERT_EQ(ERROR_SUCCESS, kFirst.WriteList(kFirstProfile));
        ASSERT_EQ(ERROR_SUCCESS, kSecond.WriteList(kSecondProfile));
        CRecentFileList kRead;
        kRead.ReadList(kProfile);
        EXPECT_EQ(kCase.m_kExpected, Names(kRead));
        if (kCase.m_kFirst.empty() && kCase.m_kSecond.empty())
            EXPECT_EQ(kBefore, CTempFolder::Read(kPath));
    }
}
