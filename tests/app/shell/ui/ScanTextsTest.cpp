// The scanner dialogs' texts: the usual modes and the resolution in every
// language of the shipped file, and the fallbacks without a table.
#include "app/shell/ui/ScanTexts.h"

#include "localization/LanguageFile.h"
#include "localization/Localization.h"

#include <gtest/gtest.h>

TEST(ScanTextsTest, ModesAndResolutionInEveryLanguage)
{
    const std::string path = std::string(PLENNIX_BIN_DIR) + "language.txt";
    for (int id = 1; id <= 17; ++id)
    {
        SCOPED_TRACE(GetLanguageName(id));
        CKDLocalization table;
        // ASSERT ends the whole test, so a language that fails to load also stops the ones after
        // it from being tried; the trace above puts its name in the failure.
        ASSERT_TRUE(table.Load(path, GetLanguageName(id)));
        const std::string dpi = table.GetString("IDS_SCAN_DPI");
        ASSERT_NE(std::string::npos, dpi.find("%s"));
        // The first and last find meeting at one position proves there is exactly one marker, so a
        // single substitution must leave none in the text below.
        EXPECT_EQ(dpi.find("%s"), dpi.rfind("%s"));
        const std::string text = ScanDpiText(&table, 300);
        EXPECT_NE(std::string::npos, text.find("300"));
        EXPECT_EQ(std::string::npos, text.find("%s"));
        for (const auto& mode :
             {std::pair<const char*, const char*>{"Color", "IDS_SCAN_MODE_COLOR"},
              {"Gray", "IDS_SCAN_MODE_GRAY"},
              {"Lineart", "IDS_SCAN_MODE_LINEART"},
              {"Halftone", "IDS_SCAN_MODE_HALFTONE"}})
        {
            // Checked before the comparison, which two empty strings would also satisfy.
            EXPECT_FALSE(table.GetString(mode.second).empty()) << mode.first;
            EXPECT_EQ(table.GetString(mode.second), ScanModeText(&table, mode.first));
        }
        // A mode outside the four comes back under its own name even with a table loaded.
        EXPECT_EQ("Infrared", ScanModeText(&table, "Infrared"));
    }
}

TEST(ScanTextsTest, WithoutATableTheFallbacksStand)
{
    EXPECT_EQ("300 dpi", ScanDpiText(nullptr, 300));
    EXPECT_EQ("Gray", ScanModeText(nullptr, "Gray"));
    EXPECT_EQ("fallback", ScanText(nullptr, "IDS_SCAN_READY", "fallback"));
    CKDLocalization empty;
    // A table that was never loaded behaves like a null one.
    EXPECT_EQ("fallback", ScanText(&empty, "IDS_SCAN_READY", "fallback"));
}
