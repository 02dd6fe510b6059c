/*
 * Checks how a language number, a language name and a product build are obtained from settings
 * text. The parsing rule is tested by itself first, because the file tests build on it. Those
 * tests write text to a temporary file, open it as a settings store and compare what the read
 * functions return, for good values as well as damaged or missing ones. The last test opens the
 * file under PLENNIX_BIN_DIR instead, so it needs that file to be in place before it runs.
 */
#include "app/shell/MachineValues.h"

#include "localization/LanguageFile.h"
#include "platform/win/SettingsStore.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <regex>

TEST(MachineValues, LanguageIdIsTheNumberAtTheStart)
{
    struct SCase
    {
        const char* text;
        int id;
    };
    // Digits count from the first character up to the first other one, so "4.5" gives 4. A leading
    // space or minus sign means no number and gives 0, and a number too large for int is held at
    // INT_MAX.
    const SCase cases[] = {
        {"7abc", 7}, {"", 0},    {"abc", 0},
        {"12", 12},  {"007", 7}, {" 7", 0},
        {"-3", 0},   {"4.5", 4}, {"99999999999999", INT_MAX},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.id, ParseLanguageId(c.text)) << c.text;
    EXPECT_EQ("SPANISH", GetLanguageName(ParseLanguageId("7abc")));
    EXPECT_EQ("ENGLISH", GetLanguageName(ParseLanguageId("")));
}

// "Language ID" from the machine file: a value that is missing, not text, or
// too long for its 10-byte buffer gives English (1).
TEST(MachineValues, LanguageIdFromTheMachineFile)
{
    struct SCase
    {
        std::string file;
        int id;
    };
    const std::string key = "[SOFTWARE\\Tarvel\\Plennix\\1.0]\n";
    // An empty text is still a value and parses to 0, while a missing one gives 1. Nine digits and
    // the terminating zero just fill the 10 bytes; a tenth digit gets the whole value refused, not
    // cut short.
    const SCase cases[] = {
        {key + "Language ID=sz:7abc\n", 7},
        {key + "Language ID=sz:\n", 0},
        {key + "Language ID=sz:123456789\n", 123456789},
        {key + "Language ID=sz:1234567890\n", 1},
        {key + "Language ID=sz:7 is too long\n", 1},
        {key + "Language ID=int:7\n", 1},
        {key + "Other=sz:7\n", 1},
        {"[SOFTWARE\\Other]\nLanguage ID=sz:7\n", 1},
        {"not a settings file at all", 1},
        {"", 1},
    };
    for (const SCase& c : cases)
    {
        CTempFile file(c.file);
        CSettingsStore machine(file.Path(), true);
        EXPECT_EQ(c.id, ReadLanguageId(machine)) << c.file;
    }
    CSettingsStore missing("/no/such/folder/Plennix.settings", true);
    EXPECT_EQ(1, ReadLanguageId(missing));
}

TEST(MachineValues, ProductBuildUnderTheProductKey)
{
    const std::string key = MakeProductKey("Tarvel", "Plennix", "1.0");
    // The key says "Software" while the file's section says "SOFTWARE", so the lookup below works
    // only if case is ignored.
    EXPECT_EQ("Software\\Tarvel\\Plennix\\1.0", key);
    CTempFile file("[SOFTWARE\\Tarvel\\Plennix\\1.0]\nProduct Build=sz:1.0.42\n");
    CSettingsStore machine(file.Path(), true);
    EXPECT_EQ("1.0.42", ReadProductBuild(machine, key));
    EXPECT_EQ("", ReadProductBuild(machine, MakeProductKey("Tarvel", "Plennix", "2.0")));
    CTempFile wrongType("[SOFTWARE\\Tarvel\\Plennix\\1.0]\nProduct Build=int:5\n");
    CSettingsStore damaged(wrongType.Path(), true);
    EXPECT_EQ("", ReadProductBuild(damaged, key));
}

// The file the build puts beside the program starts a fresh installation in
// English with the project's version as its build.
TEST(MachineValues, TheBuiltMachineFileHoldsTheDefaults)
{
    CSettingsStore machine(std::string(PLENNIX_BIN_DIR) + CSettingsStore::MACHINE_FILE_NAME, true);
    // Has to come first: a file that cannot be loaded also gives language 1, so the language check
    // alone would pass without it.
    ASSERT_EQ(ERROR_SUCCESS, machine.GetLoadResult()) << machine.GetPath();
    EXPECT_EQ(0, machine.GetSkippedLines());
    EXPECT_EQ(1, ReadLanguageId(machine));
    std::string build = ReadProductBuild(machine, MakeProductKey("Tarvel", "Plennix", "1.0"));
    EXPECT_TRUE(std::regex_match(build, std::regex("[0-9]+(\\.[0-9]+)*"))) << build;
}
