#include "app/shell/ui/TextItem.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace
{
struct SSpecCase
{
    const char* m_pcSpec;
    RECT m_rcItem;
    const char* m_pcFace;
    LONG m_lHeight;
    LONG m_lWeight;
    BYTE m_bItalic, m_bUnderline, m_bStrikeOut;
    COLORREF m_kColor;
    const char* m_pcText;
};

const SSpecCase kSpecCases[] = {
    // The text keeps its commas; black, bold italic Arial 12 pixels high.
    {"10,20,300,40,Arial,120,BI,#000000,Version %ProductBuild, built today",
     {10, 20, 310, 60},
     "Arial",
     -12,
     FW_BOLD,
     1,
     0,
     0,
     0,
     "Version %ProductBuild, built today"},
    // Four fields: the rectangle, nothing else.
    {"5,6,70,80", {5, 6, 75, 86}, "", 0, FW_DONTCARE, 0, 0, 0, 0, ""},
    // Colour with "#" gives the COLORREF itself: 0000FF is red.
    {"0,0,1,1,Verdana,90,u,#0000FF,red",
     {0, 0, 1, 1},
     "Verdana",
     -9,
     FW_DONTCARE,
     0,
     1,
     0,
     0x0000FF,
     "red"},
    {"0,0,1,1,Verdana,90,S,#ff0000,blue",
     {0, 0, 1, 1},
     "Verdana",
     -9,
     FW_DONTCARE,
     0,
     0,
     1,
     0xFF0000,
     "blue"},
    // Without "#": decimal digits.
    {"0,0,1,1,Tahoma,125,bius,255,x", {0, 0, 1, 1}, "Tahoma", -13, FW_BOLD, 1, 1, 1, 255, "x"},
    // "#" alone is 0; other style letters are ignored; a negative size
    // counts by its size.
    {"1,2,3,4,Tahoma,-120,xyz,#,t", {1, 2, 4, 6}, "Tahoma", -12, FW_DONTCARE, 0, 0, 0, 0, "t"},
    // Fields with other characters give the digits that could be read.
    {" 12px,-5,7x,abc,Face,4,B,#00ffzz,t",
     {12, -5, 19, -5},
     "Face",
     0,
     FW_BOLD,
     0,
     0,
     0,
     0xFF,
     "t"},
    {"0,0,0,0,F,0,,12ab,t", {0, 0, 0, 0}, "F", 0, FW_DONTCARE, 0, 0, 0, 12, "t"},
    {"0,0,0,0,F,0,,#123456789,t", {0, 0, 0, 0}, "F", 0, FW_DONTCARE, 0, 0, 0, 0xFFFFFFFF, "t"},
    // Numbers too large hold at the limits; the rectangle does not wrap.
    {"99999999999,0,99999999999,1,F,0,,0,t",
     {INT_MAX, 0, INT_MAX, 1},
     "F",
     0,
     FW_DONTCARE,
     0,
     0,
     0,
     0,
     "t"},
    // The face is taken as written, blanks included, and cut to 31
    // characters.
    {"0,0,0,0, Sans ,0,,0,t", {0, 0, 0, 0}, " Sans ", 0, FW_DONTCARE, 0, 0, 0, 0, "t"},
    {"0,0,0,0,ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789,0,,0,t",
     {0, 0, 0, 0},
     "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234",
     0,
     FW_DONTCARE,
     0,
     0,
     0,
     0,
     "t"},
    // Malformed: one field with no comma is the x alone.
    {"not a descriptor", {0, 0, 0, 0}, "", 0, FW_DONTCARE, 0, 0, 0, 0, ""},
};

TEST(TextItemTest, DescriptorsFillRectangleFontColourAndText)
{
    for (const SSpecCase& c : kSpecCases)
    {
        CTextItem item;
        item.Parse(c.m_pcSpec);
        EXPECT_EQ(item.m_rcItem.left, c.m_rcItem.left) << c.m_pcSpec;
        EXPECT_EQ(item.m_rcItem.top, c.m_rcItem.top) << c.m_pcSpec;
        EXPECT_EQ(item.m_rcItem.right, c.m_rcItem.right) << c.m_pcSpec;
        EXPECT_EQ(item.m_rcItem.bottom, c.m_rcItem.bottom) << c.m_pcSpec;
        EXPECT_EQ(item.m_kColor, c.m_kColor) << c.m_pcSpec;
        EXPECT_EQ(item.m_kText, c.m_pcText) << c.m_pcSpec;
        LOGFONT font;
        ASSERT_TRUE(item.m_kFont.GetLogFont(&font)) << c.m_pcSpec;
        EXPECT_STREQ(font.lfFaceName, c.m_pcFace) << c.m_pcSpec;
        EXPECT_EQ(font.lfHeight, c.m_lHeight) << c.m_pcSpec;
        EXPECT_EQ(font.lfWeight, c.m_lWeight) << c.m_pcSpec;
        EXPECT_EQ(font.lfItalic, c.m_bItalic) << c.m_pcSpec;
        EXPECT_EQ(font.lfUnderline, c.m_bUnderline) << c.m_pcSpec;
        EXPECT_EQ(font.lfStrikeOut, c.m_bStrikeOut) << c.m_pcSpec;
        EXPECT_EQ(font.lfCharSet, DEFAULT_CHARSET) << c.m_pcSpec;
        EXPECT_EQ(font.lfWidth, 0) << c.m_pcSpec;
    }
}

TEST(TextItemTest, AnEmptyDescriptorChangesNothingAndASecondParseReplacesTheFirst)
{
    CTextItem item;
    item.Parse("1,2,3,4,Arial,100,B,#FF,first");
    item.Parse("");
    EXPECT_EQ(item.m_kText, "first");
    EXPECT_EQ(item.m_kColor, 0xFFu);
    item.Parse("7,8,9,10");
    EXPECT_EQ(item.m_rcItem.left, 7);
    EXPECT_EQ(item.m_kText, "");
    EXPECT_EQ(item.m_kColor, 0u);
    LOGFONT font;
    ASSERT_TRUE(item.m_kFont.GetLogFont(&font));
    EXPECT_EQ(font.lfWeight, FW_DONTCARE);
}

TEST(TextItemTest, PlaceholdersAreReplacedLeftToRightUpToTheLimit)
{
    CTextItem item;
    item.m_kText = "%ProductBuild and %ProductBuild, %Product";
    item.ReplacePlaceholder("%ProductBuild", "%ProductBuild 1.0");
    EXPECT_EQ(item.m_kText, "%ProductBuild 1.0 and %ProductBuild 1.0, %Product");
    item.ReplacePlaceholder("", "x");
    EXPECT_EQ(item.m_kText, "%ProductBuild 1.0 and %ProductBuild 1.0, %Product");

    // Growth stops at 2047 characters, the rest of the text with it.
    item.m_kText = std::string(2000, 'a') + "%P" + "tail";
    item.ReplacePlaceholder("%P", std::string(100, 'x'));
    EXPECT_EQ(item.m_kText, std::string(2000, 'a') + std::string(47, 'x'));
    std::string many;
    for (int i = 0; i < 1023; ++i)
        many += "%P";
    item.m_kText = many + "!";
    item.ReplacePlaceholder("%P", "build");
    EXPECT_EQ(item.m_kText.size(), CTextItem::MAX_TEXT_CHARS);
    EXPECT_EQ(item.m_kText.substr(0, 10), "buildbuild");

    // Characters, not bytes: a text of two-byte letters is cut at a
    // letter's edge.
    std::string accents;
    for (int i = 0; i < 2100; ++i)
        accents += "\xC3\xA9";
    item.Parse("0,0,1,1,F,0,,0," + accents);
    EXPECT_EQ(item.m_kText.size(), 2 * CTextItem::MAX_TEXT_CHARS);
    item.ReplacePlaceholder("\xC3\xA9", "ab");
    std::string expected;
    for (int i = 0; i < 1023; ++i)
        expected += "ab";
    EXPECT_EQ(item.m_kText, expected + "a");
}
} // namespace
