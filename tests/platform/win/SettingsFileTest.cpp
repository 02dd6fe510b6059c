#include "platform/win/SettingsFile.h"

#include "platform/win/WinErrors.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
std::string Bytes(std::initializer_list<int> kValues)
{
    std::string kOut;
    for (int v : kValues)
        kOut += (char)v;
    return kOut;
}

std::string IntBytes(int32_t i)
{
    uint32_t u = (uint32_t)i;
    return Bytes(
        {(int)(u & 0xFF), (int)((u >> 8) & 0xFF), (int)((u >> 16) & 0xFF), (int)(u >> 24)});
}

std::string AllBytes()
{
    std::string kOut;
    for (int i = 0; i < 256; ++i)
        kOut += (char)i;
    return kOut;
}

struct SValueCase
{
    const char* m_pcSection;
    const char* m_pcName;
    DWORD m_dwType;
    std::string m_kData;
};
} // namespace

// Every kind of value, and the characters that would break a line-based file
// if they were written raw, come back exactly through the text and through a
// file.
TEST(SettingsFile, EveryKindOfValueSurvivesTextAndFile)
{
    const SValueCase akCases[] = {
        {"SOFTWARE\\Tarvel\\Plennix\\1.0", "Language ID", REG_SZ, "1"},
        {"Recent File List", "File1", REG_SZ, "/home/me/My Pages/100% [done]=ok.jpg"},
        {"Recent File List", "File2", REG_SZ,
         "line\nbreak\r\ttab\x7f"
         "end"},
        {"Recent File List", "File3", REG_SZ, "Zürich – 東京.jpg"},
        {"Recent File List", "Empty", REG_SZ, ""},
        {"Names", "a=b[c]%d\ne", REG_SZ, "name with every special byte"},
        {"Sec]tion\n[x]", "v", REG_SZ, "section name with brackets"},
        {"MainFrame", "WP", REG_BINARY, std::string(44, '\x2c')},
        {"Blocks", "All", REG_BINARY, AllBytes()},
        {"Blocks", "None", REG_BINARY, ""},
        {"Ints", "Zero", REG_DWORD, IntBytes(0)},
        {"Ints", "Min", REG_DWORD, IntBytes(INT32_MIN)},
        {"Ints", "Max", REG_DWORD, IntBytes(INT32_MAX)},
        {"Ints", "Minus", REG_DWORD, IntBytes(-4)},
    };
    CSettingsFile kFile;
    for (const SValueCase& kCase : akCases)
        ASSERT_EQ(ERROR_SUCCESS,
                  kFile.Set(kCase.m_pcSection, kCase.m_pcName, kCase.m_dwType, kCase.m_kData))
            << kCase.m_pcName;

    CTempFolder kFolder;
    std::string kPath = kFolder / "s.settings";
    ASSERT_EQ(ERROR_SUCCESS, kFile.Save(kPath));
    // Each value stays on one line: one line per value, one per section
    // header, blank lines between sections and the comment at the top.
    std::string kText = CTempFolder::Read(kPath);
    EXPECT_EQ(kText, kFile.Format());

    CSettingsFile kParsed;
    kParsed.Parse(kText);
    CSettingsFile kLoaded;
    ASSERT_EQ(ERROR_SUCCESS, kLoaded.Load(kPath));
    for (const CSettingsFile* pkRead : {&kParsed, &kLoaded})
    {
        EXPECT_EQ(0, pkRead->GetSkippedLines());
        for (const SValueCase& kCase : akCases)
        {
            const SSettingsValue* pkValue = pkRead->Find(kCase.m_pcSection, kCase.m_pcName);
            ASSERT_NE(nullptr, pkValue) << kCase.m_pcName;
            EXPECT_EQ(kCase.m_dwType, pkValue->m_dwType) << kCase.m_pcName;
            EXPECT_EQ(kCase.m_kData, pkValue->m_kData) << kCase.m_pcName;
        }
    }
    // Only the header comment and the lines of values and sections: nothing
    // a value held has started a line of its own.
    size_t nLines = 0;
    for (char c : kText)
        nLines += c == '\n';
    EXPECT_EQ(1 + 2 * 7 + std::size(akCases), nLines);
}

// The registry's keys and value names ignore letter case: "Software\..." from
// the product key finds what the file has under "SOFTWARE\...".
TEST(SettingsFile, NamesIgnoreLetterCase)
{
    CSettingsFile kFile;
    kFile.Parse("[SOFTWARE\\Tarvel\\Plennix\\1.0]\nProduct Build=sz:1.0\n");
    const SSettingsValue* pkValue = kFile.Find("Software\\tarvel\\PLENNIX\\1.0", "product build");
    ASSERT_NE(nullptr, pkValue);
    EXPECT_EQ("1.0", pkValue->m_kData);

    ASSERT_EQ(ERROR_SUCCESS,
              kFile.Set("software\\TARVEL\\plennix\\1.0", "PRODUCT BUILD", REG_SZ, "2.0"));
    EXPECT_EQ("2.0", kFile.Find("SOFTWARE\\Tarvel\\Plennix\\1.0", "Product Build")->m_kData);
    EXPECT_TRUE(kFile.Remove("SOFTWARE\\TARVEL\\PLENNIX\\1.0", "Product build"));
    EXPECT_TRUE(kFile.IsEmpty());
}

// Damage is skipped line by line: the good values around it still count.
TEST(SettingsFile, DamagedLinesAreSkippedAndTheRestKept)
{
    const std::string kLongHex(2 * (CSettingsFile::MAX_VALUE_BYTES + 1), 'a');
    const std::string kLongText(CSettingsFile::MAX_VALUE_BYTES + 1, 'x');
    const char* const apcBad[] = {
        "Broken=sz:100%",           // escape cut short
        "Broken=sz:100%zz",         // not hex
        "Broken=sz:tab\there",      // raw control byte
        "Broken=dword:1",           // unknown type
        "Broken=int:12x",           // not a number
        "Broken=int:2147483648",    // beyond 32 bits
        "Broken=int:",              // empty number
        "Broken=hex:abc",           // odd digit count
        "Broken=hex:zz",            // not hex
        "Broken sz:no equals sign", // no '='
        "=sz:no name",              // empty name
        "Broken=sz",                // no type separator
    };
    std::string kText = "Orphan=sz:a value before any section\n[Good]\nBefore=sz:kept\n";
    for (const char* pcBad : apcBad)
        kText += std::string(pcBad) + "\n";
    kText += "Oversized=hex:" + kLongHex + "\n";
    kText += "OversizedText=sz:" + kLongText + "\n";
    kText += "After=int:7\r\n"; // CR LF from an editor is fine
    kText += "[Unclosed\nLost=sz:belongs to the broken section\n";
    kText += "[]\nLost=sz:empty section name\n";
    const char acZero[] = "[Bin\0ary]\nLost=sz:zero byte in a name\n";
    kText.append(acZero, sizeof(acZero) - 1);
    kText += "[Good]\nLast=hex:00ff\n";
    // Damage of another kind altogether: bytes that are no text at all.
    kText += std::string("\x00\x01\xfe\xff garbage\n", 13);

    CSettingsFile kFile;
    kFile.Parse(kText);
    EXPECT_EQ("kept", kFile.Find("Good", "Before")->m_kData);
    ASSERT_NE(nullptr, kFile.Find("Good", "After"));
    EXPECT_EQ(IntBytes(7), kFile.Find("Good", "After")->m_kData);
    EXPECT_EQ(Bytes({0, 255}), kFile.Find("Good", "Last")->m_kData);
    EXPECT_EQ(nullptr, kFile.Find("Good", "Broken"));
    EXPECT_EQ(nullptr, kFile.Find("Good", "Oversized"));
    EXPECT_EQ(nullptr, kFile.Find("Good", "OversizedText"));
    EXPECT_EQ(nullptr, kFile.Find("Good", "Orphan"));
    EXPECT_EQ(nullptr, kFile.Find("Unclosed", "Lost"));
    // The orphan, the bad lines, 2 oversized, 3 broken headers with their 3
    // values, and the garbage line.
    EXPECT_EQ(1 + (int)std::size(apcBad) + 2 + 6 + 1, kFile.GetSkippedLines());

    // What was kept writes out cleanly: nothing of the damage survives.
    CSettingsFile kAgain;
    kAgain.Parse(kFile.Format());
    EXPECT_EQ(0, kAgain.GetSkippedLines());
    EXPECT_EQ(kFile.Format(), kAgain.Format());
}

TEST(SettingsFile, RefusesWhatCouldNotBeReadBack)
{
    CSettingsFile kFile;
    const std::string kTooLong(CSettingsFile::MAX_VALUE_BYTES + 1, 'x');
    const std::string kLongName(CSettingsFile::MAX_NAME_BYTES + 1, 'n');
    EXPECT_EQ(ERROR_INVALID_PARAMETER, kFile.Set("S", "V", REG_SZ, kTooLong));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, kFile.Set("S", "V", REG_BINARY, kTooLong));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, kFile.Set("S", "", REG_SZ, "x"));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, kFile.Set("", "V", REG_SZ, "x"));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, kFile.Set("S", kLongName, REG_SZ, "x"));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, kFile.Set("S", "V", REG_DWORD, "123"));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, kFile.Set("S", "V", 7, "x"));
    EXPECT_TRUE(kFile.IsEmpty());
    EXPECT_EQ(ERROR_SUCCESS,
              kFile.Set("S", "V", REG_SZ, std::string(CSettingsFile::MAX_VALUE_BYTES, 'x')));
}

// A file far beyond anything the program writes is not read at all.
TEST(SettingsFile, OversizedOrMissingFileReadsAsEmpty)
{
    CTempFolder kFolder;
    std::string kBig = "[S]\nV=sz:kept?\n" + std::string(CSettingsFile::MAX_FILE_BYTES, '#');
    std::string kPath = kFolder.Write("big.settings", kBig);
    CSettingsFile kFile;
    kFile.Set("Old", "V", REG_SZ, "stale");
    EXPECT_EQ(ERROR_INVALID_DATA, kFile.Load(kPath));
    EXPECT_TRUE(kFile.IsEmpty());

    EXPECT_EQ(ERROR_FILE_NOT_FOUND, kFile.Load(kFolder / "missing.settings"));
    EXPECT_TRUE(kFile.IsEmpty());
    EXPECT_EQ(ERROR_INVALID_DATA, kFile.Load(kFolder.Path()));
}

// A write never leaves what the next read would refuse as too large: the
// limit holds to the byte on both sides, and a refused write leaves the old
// file as it was, with no temporary file beside it.
TEST(SettingsFile, SaveRefusesWhatLoadWouldRefuse)
{
    // Values of the largest size fill the file up to nBytes exactly.
    const auto fnFilled = [](size_t nBytes)
    {
        CSettingsFile kFile;
        for (int i = 0;; ++i)
        {
            const std::string kName = "V" + std::to_string(i);
            kFile.Set("Filler", kName, REG_SZ, "");
            const size_t nSize = kFile.Format().size();
            const size_t nRoom = nBytes - nSize;
            if (nRoom <= CSettingsFile::MAX_VALUE_BYTES)
            {
                kFile.Set("Filler", kName, REG_SZ, std::string(nRoom, 'x'));
                return kFile;
            }
            kFile.Set("Filler", kName, REG_SZ, std::string(CSettingsFile::MAX_VALUE_BYTES, 'x'));
        }
    };
    CTempFolder kFolder;
    const std::string kPath = kFolder / "s.settings";
    const CSettingsFile kFull = fnFilled(CSettingsFile::MAX_FILE_BYTES);
    ASSERT_EQ(CSettingsFile::MAX_FILE_BYTES, kFull.Format().size());
    ASSERT_EQ(ERROR_SUCCESS, kFull.Save(kPath));
    CSettingsFile kLoaded;
    ASSERT_EQ(ERROR_SUCCESS, kLoaded.Load(kPath));
    EXPECT_TRUE(kFull.Format() == kLoaded.Format());

    const CSettingsFile kOver = fnFilled(CSettingsFile::MAX_FILE_BYTES + 1);
    ASSERT_EQ(CSettingsFile::MAX_FILE_BYTES + 1, kOver.Format().size());
    EXPECT_EQ(ERROR_FILE_TOO_LARGE, kOver.Save(kPath));
    EXPECT_TRUE(kFull.Format() == CTempFolder::Read(kPath)) << "the old file was changed";
    EXPECT_EQ(std::vector<std::string>({"s.settings"}), kFolder.Names());
    EXPECT_EQ(ERROR_SUCCESS, kLoaded.Load(kPath));

    // Nothing is made where there was no file.
    EXPECT_EQ(ERROR_FILE_TOO_LARGE, kOver.Save(kFolder / "new.settings"));
    EXPECT_EQ(std::vector<std::string>({"s.settings"}), kFolder.Names());
}
