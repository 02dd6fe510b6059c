#include "localization/LanguageFile.h"

#include <gtest/gtest.h>

TEST(LanguageFile, LanguageNamesOfTheRegistryIds)
{
    const std::pair<int, const char*> cases[] = {
        {0, "ENGLISH"},
        {1, "ENGLISH"},
        {2, "CHINESE_TRADITIONAL"},
        {3, "CHINESE_SIMPLIFIED"},
        {4, "JAPANESE"},
        {5, "ENGLISH"},
        {6, "FRENCH"},
        {7, "SPANISH"},
        {8, "GERMAN"},
        {9, "ITALIAN"},
        {10, "PORTUGUESE_BRAZILIAN"},
        {11, "DUTCH"},
        {12, "NORWEGIAN"},
        {13, "SWEDISH"},
        {14, "DANISH"},
        {15, "RUSSIAN"},
        {16, "POLISH"},
        {17, "ARABIAN"},
        {18, "ENGLISH"},
        {-1, "ENGLISH"},
    };
    for (const auto& [id, name] : cases)
        EXPECT_EQ(name, GetLanguageName(id)) << id;
}

TEST(LanguageFile, SplitStringTrimsCellsAndCollapsesRunsOfTabs)
{
    struct SCase
    {
        const char* text;
        const char* separator;
        int maxFields;
        std::vector<KDString> fields;
    };
    const SCase cases[] = {
        {"a\tb\tc", "\t", 0, {"a", "b", "c"}},
        {" a \t b\t\tc ", "\t", 0, {"a", "b", "c"}},
        // An empty middle cell disappears; a leading tab is dropped.
        {"a\t\tc", "\t", 0, {"a", "c"}},
        {"\ta\tb", "\t", 0, {"a", "b"}},
        {"a\t", "\t", 0, {"a"}},
        {"", "\t", 0, {""}},
        {"  \r\n", "\t", 0, {""}},
        // A separator at the very end closes the last field.
        {"a;b;", ";", 0, {"a", "b"}},
        {"a; ;b", ";", 0, {"a", "", "b"}},
        {"a,,b", ",,", 0, {"a", "b"}},
        // With a limit, the rest after that many fields is one more field,
        // trimmed only at its left end.
        {"a;b; c ;d", ";", 2, {"a", "b", "c ;d"}},
        {"a;b", ";", 1, {"a", "b"}},
        {"a;b", ";", 5, {"a", "b"}},
        // An empty separator cannot cut anything.
        {" a b ", "", 0, {"a b"}},
    };
    for (const SCase& c : cases)
    {
        std::vector<KDString> fields = {"stale"};
        int count = SplitString(c.text, c.separator, fields, c.maxFields);
        EXPECT_EQ(c.fields, fields) << '"' << c.text << '"';
        EXPECT_EQ((int)c.fields.size(), count) << '"' << c.text << '"';
    }
}
