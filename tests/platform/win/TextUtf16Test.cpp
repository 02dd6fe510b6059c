/*
 * Checks the UTF-8 and UTF-16 conversions on characters of one to four UTF-8 bytes, the U+FFFD put
 * in for malformed input, and the cutting of UTF-8 text to a byte limit.
 */
#include "platform/win/TextUtf16.h"

#include <gtest/gtest.h>

TEST(TextUtf16, ConvertsBothWaysAndReplacesWhatIsMalformed)
{
    struct SCase
    {
        std::string utf8;
        std::u16string utf16;
    };
    const SCase cases[] = {
        {"Plennix", u"Plennix"},
        {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
        {"\xE6\x97\xA5\xE6\x9C\xAC", u"\u65E5\u672C"},
        {"\xF0\x9F\x96\xA8", u"\U0001F5A8"},
    };
    for (const SCase& c : cases)
    {
        EXPECT_EQ(c.utf16, Utf8ToUtf16(c.utf8)) << c.utf8;
        EXPECT_EQ(c.utf8, Utf16ToUtf8(c.utf16)) << c.utf8;
    }
    // A lone lead byte at the end, an overlong form and a lone surrogate.
    EXPECT_EQ(u"a\uFFFD", Utf8ToUtf16("a\xC3"));
    // Each of the two bytes gets its own U+FFFD.
    EXPECT_EQ(u"\uFFFD\uFFFD", Utf8ToUtf16("\xC0\xAF"));
    const char16_t lone[] = {u'x', 0xD800, u'y'};
    // The array has no terminating zero, so its length is passed.
    EXPECT_EQ("x\xEF\xBF\xBDy", Utf16ToUtf8(lone, 3));
}

TEST(TextUtf16, PrefixEndsOnACharacterBoundary)
{
    // Split because a hex escape takes in every hex digit after it: \xA9c would be one escape.
    const std::string text = "ab\xC3\xA9"
                             "c"; // a b é c
    // The é fills bytes 2 and 3, so a limit of 3 falls back to 2.
    EXPECT_EQ("ab", Utf8Prefix(text, 3));
    EXPECT_EQ("ab\xC3\xA9", Utf8Prefix(text, 4));
    EXPECT_EQ(text, Utf8Prefix(text, 40));
    EXPECT_EQ("", Utf8Prefix(text, 0));
}
