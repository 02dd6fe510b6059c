/*
 * Checks the arithmetic that turns a dialog template into pixels, along with the choice of its
 * font and the search for an item by id. The steps build on each other: points and resolution give
 * the font height, the font's text metrics give the base units, and these scale positions and
 * sizes. No window is created.
 */
#include "platform/ui/DialogTemplate.h"

#include "platform/ui/Font.h"

#include <gtest/gtest.h>

namespace
{
TEST(DialogTemplateTest, FontHeightsAreThePointSizeAtTheResolutionRoundedDown)
{
    struct SCase
    {
        int nPoints;
        double dDpi;
        LONG nHeight;
    };
    // The height is points * dpi / 72 + 0.5, rounded down and made negative: 8 points at 120 dpi
    // are 13.33 + 0.5, so -13. A negative point size counts by its magnitude.
    const SCase kCases[] = {
        {8, 96, -11}, // 10.67 + 0.5 = 11.17
        {9, 96, -12}, // 12.5: the half goes up
        {10, 96, -13}, {12, 96, -16}, {8, 120, -13}, {-8, 96, -11}, {0, 96, 0},
    };
    for (const SCase& c : kCases)
        EXPECT_EQ(DialogFontHeight(c.nPoints, c.dDpi), c.nHeight) << c.nPoints << "@" << c.dDpi;
}

TEST(DialogTemplateTest, TemplatesWithoutTheirFontUseVerdanaTwelve)
{
    SDialogTemplate withFont;
    withFont.dwStyle = DS_SETFONT;
    withFont.pszFontFace = "Tahoma";
    withFont.nPointSize = 8;
    withFont.wWeight = FW_BOLD;
    withFont.bItalic = 1;
    // The copy differs in dwStyle alone. Without DS_SETFONT its face, size, weight and italic flag
    // are ignored, although they are still filled in.
    SDialogTemplate without = withFont;
    without.dwStyle = 0;

    CFont font;
    LOGFONT logFont;
    ASSERT_TRUE(CreateTemplateFont(font, withFont, 96));
    ASSERT_TRUE(font.GetLogFont(&logFont));
    EXPECT_STREQ(logFont.lfFaceName, "Tahoma");
    EXPECT_EQ(logFont.lfHeight, -11);
    EXPECT_EQ(logFont.lfWeight, FW_BOLD);
    EXPECT_EQ(logFont.lfItalic, 1);

    ASSERT_TRUE(CreateTemplateFont(font, without, 96));
    ASSERT_TRUE(font.GetLogFont(&logFont));
    EXPECT_STREQ(logFont.lfFaceName, "Verdana");
    EXPECT_EQ(logFont.lfHeight, -16);
    EXPECT_EQ(logFont.lfWeight, FW_NORMAL);
    EXPECT_EQ(logFont.lfItalic, 0);
}

TEST(DialogTemplateTest, BaseUnitsAndDialogUnitsFollowTheRoundingRule)
{
    // x = (alphabet width / 26 + 1) / 2 in integers; y = the text height.
    EXPECT_EQ(DialogBaseUnitsFromMetrics(13, 312).cx, 6); // (12 + 1) / 2
    EXPECT_EQ(DialogBaseUnitsFromMetrics(13, 311).cx, 6); // (11 + 1) / 2
    EXPECT_EQ(DialogBaseUnitsFromMetrics(13, 285).cx, 5); // (10 + 1) / 2
    EXPECT_EQ(DialogBaseUnitsFromMetrics(13, 312).cy, 13);

    struct SCase
    {
        int nUnits;
        int nBase;
        int nX;
        int nY;
    };
    // X is units * base / 4 and Y is units * base / 8, rounded to the nearest with halves going
    // up. For 325 and 13 that is 1056.25 -> 1056 and 528.125 -> 528; for 2 and 6 it is 3 and 1.5
    // -> 2.
    const SCase kCases[] = {
        {143, 6, 215, 107}, // 214.5 -> 215; 107.25 -> 107
        {325, 13, 1056, 528}, {7, 7, 12, 6}, {0, 6, 0, 0}, {2, 6, 3, 2},
    };
    for (const SCase& c : kCases)
    {
        EXPECT_EQ(DialogUnitsToPixelsX(c.nUnits, c.nBase), c.nX) << c.nUnits;
        EXPECT_EQ(DialogUnitsToPixelsY(c.nUnits, c.nBase), c.nY) << c.nUnits;
    }
    const RECT rect = MapDialogUnits(7, 8, 50, 14, SIZE{6, 13});
    EXPECT_EQ(rect.left, 11); // 10.5
    EXPECT_EQ(rect.top, 13);
    EXPECT_EQ(rect.right, 11 + 75);
    EXPECT_EQ(rect.bottom, 13 + 23); // 22.75
}

TEST(DialogTemplateTest, ItemsAreFoundById)
{
    // The template points at this array without copying it, and FindItem returns an address inside
    // it.
    const SDialogItemTemplate items[] = {{.nId = 1}, {.nId = 1052}, {.nId = 65535}};
    SDialogTemplate dlg;
    dlg.pItems = items;
    dlg.nItems = 3;
    EXPECT_EQ(dlg.FindItem(1052), &items[1]);
    EXPECT_EQ(dlg.FindItem(2), nullptr);
    SDialogTemplate empty;
    EXPECT_EQ(empty.FindItem(1), nullptr);
}
} // namespace
