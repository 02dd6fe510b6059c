#include "localization/Localization.h"

#include "localization/LanguageFile.h"
#include "localization/UnicodeTextReader.h"
#include "support/SeedCorpus.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace
{
const char* const kBom = "\xEF\xBB\xBF";

std::string Rows(const std::vector<std::string>& rows)
{
    std::string out = kBom;
    for (size_t i = 0; i < rows.size(); ++i)
        out += (i ? "\r\n" : "") + rows[i];
    // The language fuzz target takes a first byte that picks the language.
    KeepFuzzSeed("language", out.data(), out.size(), std::string(1, '\x01'));
    return out;
}

class CRecorder : public CUIBase
{
public:
    CRecorder(std::vector<std::string>& log, std::string name) : m_kLog(log), m_kName(name) {}
    void OnChangeLanguage() override
    {
        m_kLog.push_back(m_kName);
        if (m_kOnNotice)
            m_kOnNotice();
    }
    std::function<void()> m_kOnNotice;

private:
    std::vector<std::string>& m_kLog;
    std::string m_kName;
};
} // namespace

TEST(Localization, StartsEmptyInEnglish)
{
    CKDLocalization table;
    EXPECT_EQ("ENGLISH", table.GetLanguage());
    EXPECT_EQ("", table.GetFilePath());
    EXPECT_EQ(0, table.GetEntryCount());
    EXPECT_EQ(0, table.GetListenerCount());
    EXPECT_EQ("", table.GetString("ID_TITTLE_NAME"));
}

TEST(Localization, PicksTheColumnOfTheLanguage)
{
    CTempFile file(Rows({"ID\tEnglish\tFRENCH\tfrench", "ID_OK\tOK\tD'accord\tsecond",
                         "ID_GAP\t\tOui", "  ID_SPACED  \t a \t b "}));
    CKDLocalization table;
    ASSERT_TRUE(table.Load(file.Path(), "FRENCH"));
    EXPECT_EQ(3, table.GetEntryCount());
    // The first matching header wins.
    EXPECT_EQ("D'accord", table.GetString("ID_OK"));
    // The empty cell closes up, so "Oui" moves into the English column and the
    // row is one cell short: it gives an entry with no key.
    EXPECT_EQ("", table.GetString("ID_GAP"));
    EXPECT_EQ("b", table.GetString("id_spaced"));

    // A header spelt in mixed case still names the language.
    ASSERT_TRUE(table.Load(file.Path(), "ENGLISH"));
    EXPECT_EQ("OK", table.GetString("ID_OK"));
    EXPECT_EQ("Oui", table.GetString("ID_GAP"));
}

TEST(Localization, RefusedFilesLeaveTheTableAsItWas)
{
    CTempFile good(Rows({"ID\tENGLISH", "ID_A\tFirst"}));
    CTempFile noColumn(Rows({"ID\tGERMAN", "ID_A\tErste"}));
    CTempFile onlyMark(kBom);
    CTempFile empty("");
    CKDLocalization table;
    ASSERT_TRUE(table.SetFile(good.Path()));
    EXPECT_EQ(good.Path(), table.GetFilePath());

    for (const std::string& path : {noColumn.Path(), onlyMark.Path(), empty.Path(),
                                    std::string("/no/such/folder/language.txt")})
    {
        EXPECT_FALSE(table.Load(path, "ENGLISH")) << path;
        EXPECT_EQ("First", table.GetString("ID_A")) << path;
        EXPECT_EQ(1, table.GetEntryCount()) << path;
    }
    EXPECT_FALSE(table.SetFile(noColumn.Path()));
    EXPECT_EQ("First", table.GetString("id_a"));
}

TEST(Localization, GetStringIgnoresCaseAndExpandsItsEscapes)
{
    CTempFile file(Rows({"ID\tENGLISH", "ID_Lines\tOne\\nTwo", "ID_TAB\tOpen..._tCtrl+O",
                         "ID_UPPER\tKeep_Tthis", "id_lines\tSecond row", "ID_BOTH\t\\n_t\\",
                         "ID_BACK\tC:\\\\new"}));
    CKDLocalization table;
    ASSERT_TRUE(table.SetFile(file.Path()));
    struct SCase
    {
        const char* key;
        const char* text;
    };
    const SCase cases[] = {
        // The first of two rows with the same key, in any case, is found.
        {"ID_LINES", "One\nTwo"},
        {"id_lines", "One\nTwo"},
        {"ID_TAB", "Open...\tCtrl+O"},
        {"ID_UPPER", "Keep_Tthis"},
        {"ID_BOTH", "\n\t\\"},
        {"ID_BACK", "C:\\\new"},
        {"ID_MISSING", ""},
        {"", ""},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.text, table.GetString(c.key)) << c.key;
}

// Every line after the header is an entry, a blank line and the empty line
// after a final line break included.
TEST(Localization, EveryLineAfterTheHeaderIsAnEntry)
{
    CTempFile withBreak(Rows({"ID\tENGLISH", "ID_A\tA", "", "ID_B\tB", ""}));
    CKDLocalization table;
    ASSERT_TRUE(table.SetFile(withBreak.Path()));
    EXPECT_EQ(4, table.GetEntryCount());
    EXPECT_EQ("B", table.GetString("ID_B"));

    CTempFile headerOnly(Rows({"ID\tENGLISH"}));
    ASSERT_TRUE(table.SetFile(headerOnly.Path()));
    EXPECT_EQ(0, table.GetEntryCount());
    EXPECT_EQ("", table.GetString("ID_B"));
}

TEST(Localization, StopsAtThreeThousandEntries)
{
    std::vector<std::string> rows = {"ID\tENGLISH"};
    for (int i = 1; i <= 3005; ++i)
        rows.push_back("ID_" + std::to_string(i) + "\tText " + std::to_string(i));
    CTempFile file(Rows(rows));
    CKDLocalization table;
    ASSERT_TRUE(table.SetFile(file.Path()));
    EXPECT_EQ(CKDLocalization::MAX_ENTRIES, table.GetEntryCount());
    EXPECT_EQ("Text 1", table.GetString("ID_1"));
    EXPECT_EQ("Text 3000", table.GetString("ID_3000"));
    EXPECT_EQ("", table.GetString("ID_3001"));
    EXPECT_EQ("", table.GetString("ID_3005"));

    // A reload starts from the first slot again.
    CTempFile small(Rows({"ID\tENGLISH", "ID_3001\tLate"}));
    ASSERT_TRUE(table.SetFile(small.Path()));
    EXPECT_EQ(1, table.GetEntryCount());
    EXPECT_EQ("Late", table.GetString("ID_3001"));
    EXPECT_EQ("", table.GetString("ID_1"));
}

TEST(Localization, SetLanguageReloadsAndAlwaysNotifies)
{
    CTempFile file(Rows({"ID\tENGLISH\tGERMAN", "ID_OK\tOK\tJa"}));
    std::vector<std::string> log;
    CRecorder frame(log, "frame");
    CKDLocalization table;
    table.AddListener(&frame);

    EXPECT_TRUE(table.SetFile(file.Path()));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ("OK", table.GetString("ID_OK"));

    table.SetLanguage("GERMAN");
    EXPECT_EQ("GERMAN", table.GetLanguage());
    EXPECT_EQ("Ja", table.GetString("ID_OK"));
    EXPECT_EQ(1u, log.size());

    // A language the file does not have keeps the texts of the last one but
    // still tells the windows.
    table.SetLanguage(GetLanguageName(4));
    EXPECT_EQ("JAPANESE", table.GetLanguage());
    EXPECT_EQ("Ja", table.GetString("ID_OK"));
    EXPECT_EQ(2u, log.size());
    table.RemoveListener(&frame);
}

TEST(Localization, ListenersAreToldMostRecentFirst)
{
    std::vector<std::string> log;
    CRecorder a(log, "a"), b(log, "b"), c(log, "c");
    CKDLocalization table;
    table.AddListener(&a);
    table.AddListener(&b);
    table.AddListener(nullptr);
    table.AddListener(&c);
    table.AddListener(&a);
    EXPECT_EQ(4, table.GetListenerCount());
    table.NotifyListeners();
    EXPECT_EQ(std::vector<std::string>({"a", "c", "b", "a"}), log);

    // Removal takes the most recent registration; unknown, null and repeated
    // removals change nothing.
    log.clear();
    table.RemoveListener(&a);
    table.RemoveListener(&b);
    table.RemoveListener(&b);
    table.RemoveListener(nullptr);
    EXPECT_EQ(2, table.GetListenerCount());
    table.NotifyListeners();
    EXPECT_EQ(std::vector<std::string>({"c", "a"}), log);

    table.RemoveListener(&c);
    table.RemoveListener(&a);
    table.RemoveListener(&a);
    EXPECT_EQ(0, table.GetListenerCount());
    log.clear();
    table.NotifyListeners();
    EXPECT_TRUE(log.empty());

    // The list works again after it was emptied.
    table.AddListener(&b);
    table.NotifyListeners();
    EXPECT_EQ(std::vector<std::string>({"b"}), log);
    table.RemoveListener(&b);
}

// A window may leave, make another leave, or join while the windows are told:
// removed ones are not told any more, new ones wait for the next change.
TEST(Localization, ListenersMayChangeTheListWhileTheyAreTold)
{
    std::vector<std::string> log;
    CKDLocalization table;
    auto c = std::make_unique<CRecorder>(log, "c");
    CRecorder b(log, "b"), a(log, "a"), late(log, "late");
    table.AddListener(c.get());
    table.AddListener(&b);
    table.AddListener(&a);
    // a leaves and closes c, which is freed; b brings in a new window.
    a.m_kOnNotice = [&]
    {
        table.RemoveListener(&a);
        table.RemoveListener(c.get());
        c.reset();
    };
    b.m_kOnNotice = [&] { table.AddListener(&late); };
    table.NotifyListeners();
    EXPECT_EQ(std::vector<std::string>({"a", "b"}), log);
    EXPECT_EQ(2, table.GetListenerCount());

    log.clear();
    b.m_kOnNotice = nullptr;
    table.NotifyListeners();
    EXPECT_EQ(std::vector<std::string>({"late", "b"}), log);
}

// Windows still registered when the table goes are not the table's to free.
TEST(Localization, DestroyingTheTableLeavesRegisteredWindowsAlone)
{
    std::vector<std::string> log;
    CRecorder a(log, "a");
    {
        CKDLocalization table;
        table.AddListener(&a);
        table.AddListener(&a);
    }
    a.OnChangeLanguage();
    EXPECT_EQ(1u, log.size());
}

// The language file that ships beside the program: every language column is
// there and no cell is empty.
TEST(Localization, ShippedLanguageFileHasEveryColumnFilled)
{
    const std::string path = std::string(PLENNIX_BIN_DIR) + "language.txt";
    CUnicodeTextReader reader(path);
    ASSERT_FALSE(reader.IsEOF()) << path;
    std::string line;
    ASSERT_TRUE(reader.ReadLine(line));
    std::vector<KDString> header;
    ASSERT_EQ(17, SplitString(line, "\t", header, 0));
    std::set<std::string> languages;
    for (int id = 1; id <= 17; ++id)
        languages.insert(GetLanguageName(id));
    ASSERT_EQ(16u, languages.size());
    EXPECT_EQ(languages, std::set<std::string>(header.begin() + 1, header.end()));

    std::set<std::string> keys;
    std::vector<KDString> cells;
    int row = 1;
    while (reader.ReadLine(line))
    {
        ++row;
        // Empty cells close up, so a short row is one with an empty cell.
        ASSERT_EQ(17, SplitString(line, "\t", cells, 0)) << "row " << row << ": " << line;
        EXPECT_TRUE(keys.insert(cells[0]).second) << "key twice: " << cells[0];
        for (const KDString& cell : cells)
            EXPECT_FALSE(cell.empty());
    }
    EXPECT_GT(keys.size(), 50u);
    EXPECT_TRUE(keys.count("ID_TITTLE_NAME"));
    EXPECT_TRUE(keys.count("ID_MESSAGE_FILECANNTOPEN"));

    CKDLocalization table;
    ASSERT_TRUE(table.SetFile(path));
    EXPECT_EQ((int)keys.size(), table.GetEntryCount());
    for (const std::string& language : languages)
    {
        table.SetLanguage(language);
        for (const std::string& key : keys)
            EXPECT_FALSE(table.GetString(key).empty()) << language << " " << key;
        EXPECT_EQ("Plennix", table.GetString("ID_TITTLE_NAME")) << language;
    }
}
