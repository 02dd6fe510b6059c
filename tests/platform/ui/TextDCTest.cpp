/*
 * Checks font descriptions, text measurement and text drawing on contexts held in memory. The font
 * tests send a description through CFont and read it back as a LOGFONT; the metrics tests select
 * fonts into a CTextDC and mostly compare sizes with one another instead of with fixed pixel
 * counts. The drawing tests put black text on a white surface and count dark pixels in chosen
 * areas, so they show where text landed and not what its glyphs look like. A surface has to be
 * created or attached first, since DrawText answers 0 on a context without one.
 */
#include "platform/ui/TextDC.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);

// Pixels darker than mid-grey: where glyphs were drawn in black on white.
int CountDark(const CMemoryDC& dc, const RECT& area)
{
    int nDark = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
        {
            COLORREF k = dc.GetPixel(x, y);
            // The limit is 384 of a possible 765. A grey of 127 in each channel sums to 381 and
            // counts, one of 128 sums to 384 and does not, so faint smoothed edges are left out.
            if (k != CLR_INVALID && GetRValue(k) + GetGValue(k) + GetBValue(k) < 3 * 128)
                ++nDark;
        }
    return nDark;
}

RECT Whole(const CMemoryDC& dc)
{
    return RECT{0, 0, dc.GetWidth(), dc.GetHeight()};
}

// A white 24-bit context with black text in the transparent mode.
void Prepare(CMemoryDC& dc, int nWidth, int nHeight)
{
    ASSERT_TRUE(dc.Create(nWidth, nHeight, 24));
    RECT all = {0, 0, nWidth, nHeight};
    dc.FillSolidRect(&all, kWhite);
    dc.SetTextColor(kBlack);
    // In the transparent mode the background stays as it was, so a changed pixel belongs to a
    // glyph.
    dc.SetBkMode(TRANSPARENT);
}

struct SPointCase
{
    int nTenths;
    LONG lfHeight;
};

TEST(FontTest, PointSizesBecomeCharacterHeightsAt96Dpi)
{
    // The height is tenths of a point * 96 / 720, rounded and made negative to mean character
    // height: 80 gives 10.67 and so -11, 100 gives 13.33 and so -13. Zero stays zero.
    const SPointCase kCases[] = {{80, -11}, {90, -12}, {100, -13}, {120, -16}, {0, 0}};
    for (const auto& c : kCases)
    {
        CFont font;
        ASSERT_TRUE(font.CreatePointFont(c.nTenths, "Verdana"));
        LOGFONT logFont;
        ASSERT_TRUE(font.GetLogFont(&logFont));
        EXPECT_EQ(logFont.lfHeight, c.lfHeight) << c.nTenths;
        EXPECT_STREQ(logFont.lfFaceName, "Verdana");
    }
    CFont empty;
    LOGFONT logFont;
    // A font that was never created has no description to give, so the call reports failure.
    EXPECT_FALSE(empty.GetLogFont(&logFont));
}

TEST(FontTest, LongFaceNamesAreCutAtACharacterBoundary)
{
    std::string strFace;
    for (int i = 0; i < 20; ++i)
        strFace += "\xC3\xA9"; // two bytes each
    CFont font;
    ASSERT_TRUE(font.CreateFont(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                                strFace.c_str()));
    LOGFONT logFont;
    ASSERT_TRUE(font.GetLogFont(&logFont));
    // The name is 40 bytes long and the array has room for 31 and a terminator. Cutting at 31
    // would split the sixteenth two-byte character, so 15 whole characters, 30 bytes, remain.
    EXPECT_EQ(std::strlen(logFont.lfFaceName), 30u);
    EXPECT_EQ(logFont.lfWeight, FW_BOLD);

    // A LOGFONT whose name fills the array without a terminator.
    LOGFONT raw;
    std::memset(raw.lfFaceName, 'a', LF_FACESIZE);
    ASSERT_TRUE(font.CreateFontIndirect(&raw));
    font.GetLogFont(&logFont);
    // These characters are one byte each, so the cut falls at the full 31 bytes and the last
    // element is given up for the terminator.
    EXPECT_EQ(std::strlen(logFont.lfFaceName), (size_t)LF_FACESIZE - 1);
}

TEST(TextMetricsTest, HeightsFollowTheLogFontRules)
{
    CTextDC dc;
    CFont character;
    character.CreateFont(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "");
    dc.SelectObject(&character);
    TEXTMETRIC tm;
    ASSERT_TRUE(dc.GetTextMetrics(&tm));
    EXPECT_GE(tm.tmHeight, 20);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    // A negative lfHeight asks for the character height without internal leading, so the leading
    // is whatever the cell has beyond 20: a cell of 24 would have 4.
    EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 20);
    EXPECT_GT(tm.tmAveCharWidth, 0);

    // A positive height is the cell height.
    CFont cell;
    cell.CreateFont(20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "");
    dc.SelectObject(&cell);
    ASSERT_TRUE(dc.GetTextMetrics(&tm));
    // One pixel of tolerance is allowed because fitting a font to a cell height involves rounding.
    EXPECT_NEAR(tm.tmHeight, 20, 1);
    EXPECT_EQ(dc.GetTextExtent("x").cy, tm.tmHeight);
}

TEST(TextMetricsTest, ExtentsGrowWithTextAndWeight)
{
    CTextDC dc;
    CFont normal;
    CFont bold;
    normal.CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "");
    bold.CreateFont(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "");
    EXPECT_EQ(dc.SelectObject(&normal), nullptr);
    const SIZE shortText = dc.GetTextExtent("Mmm");
    const SIZE longText = dc.GetTextExtent("MmmMmmMmm");
    EXPECT_GT(shortText.cx, 0);
    // Three times the text should be about three times as wide; asking for more than twice leaves
    // room for rounding and spacing between letters.
    EXPECT_GT(longText.cx, 2 * shortText.cx);
    EXPECT_EQ(dc.GetTextExtent("").cx, 0);
    // The count limits the text in bytes and stops at a zero.
    EXPECT_EQ(dc.GetTextExtent("MmmMmm", 3).cx, shortText.cx);
    // The string really is 8 bytes long with a zero at index 3, so the four letters behind the
    // zero must add nothing to the width.
    EXPECT_EQ(dc.GetTextExtent(std::string("Mmm\0MMMM", 8)).cx, shortText.cx);

    EXPECT_EQ(dc.SelectObject(&bold), &normal);
    EXPECT_GT(dc.GetTextExtent("MmmMmmMmm").cx, longText.cx);

    // The font's description was copied at selection.
    normal.DeleteObject();
    EXPECT_EQ(dc.SelectObject(&normal), &bold);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 96);
}

TEST(DrawTextTest, CalcRectMeasuresWithoutDrawing)
{
    CTextDC dc;
    Prepare(dc, 100, 60);
    const SIZE extent = dc.GetTextExtent("Hello");
    // The rectangle starts empty at (5, 7). DT_CALCRECT gives it the size of the text, and the
    // dark count of zero shows that nothing was drawn.
    RECT rect = {5, 7, 5, 7};
    const int nHeight = dc.DrawText("Hello", -1, &rect, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(nHeight, extent.cy);
    EXPECT_NEAR(rect.right - rect.left, extent.cx, 1);
    EXPECT_EQ(rect.bottom - rect.top, extent.cy);
    EXPECT_EQ(CountDark(dc, Whole(dc)), 0);

    // Word breaks keep the width and add lines.
    RECT narrow = {0, 0, extent.cx + 4, 0};
    const int nWrapped = dc.DrawText("Hello Hello Hello", -1, &narrow, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_GE(nWrapped, 3 * extent.cy - 3);
    EXPECT_LE(narrow.right, extent.cx + 4);
}

TEST(DrawTextTest, TextLandsInsideItsRectangleThroughTheOrigin)
{
    CTextDC dc;
    Prepare(dc, 160, 40);
    // Logical x 100 is device x 0.
    dc.SetWindowOrg(100, 0);
    // Logical x 100 to 180 becomes device x 0 to 80, the left half of the surface. The origin is
    // set back to 0 before counting, so that the areas below are in device coordinates.
    RECT rect = {100, 0, 180, 40};
    const int nHeight = dc.DrawText("Hi there", -1, &rect, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    EXPECT_GT(nHeight, 0);
    dc.SetWindowOrg(0, 0);
    EXPECT_GT(CountDark(dc, RECT{0, 0, 80, 40}), 10);
    EXPECT_EQ(CountDark(dc, RECT{80, 0, 160, 40}), 0);

    // Clipped to the rectangle unless DT_NOCLIP.
    CTextDC clipped;
    Prepare(clipped, 160, 40);
    RECT small = {0, 0, 12, 40};
    clipped.DrawText("WWWWWWWW", -1, &small, DT_SINGLELINE);
    EXPECT_GT(CountDark(clipped, RECT{0, 0, 12, 40}), 0);
    EXPECT_EQ(CountDark(clipped, RECT{12, 0, 160, 40}), 0);
    // The same text is drawn over the clipped one; the dark pixels right of x 12 can come only
    // from this second call, as the count before it was zero there.
    clipped.DrawText("WWWWWWWW", -1, &small, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(CountDark(clipped, RECT{12, 0, 160, 40}), 0);
}

TEST(DrawTextTest, OpaqueModePaintsTheBackgroundColourBehindTheText)
{
    CTextDC dc;
    Prepare(dc, 100, 30);
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(RGB(0, 0, 255));
    RECT rect = {0, 0, 100, 30};
    dc.DrawText("Hello", -1, &rect, DT_SINGLELINE);
    EXPECT_EQ(dc.GetPixel(1, 1), RGB(0, 0, 255));
    // Beyond the text the white stays.
    EXPECT_EQ(dc.GetPixel(99, 29), kWhite);
}

// Uses a plain CMemoryDC, set up by hand in the way Prepare does it, to show that drawing text
// does not need a CTextDC.
TEST(DrawTextTest, EveryMemoryContextDrawsTextThroughTheService)
{
    CMemoryDC dc;
    ASSERT_TRUE(dc.Create(80, 30, 24));
    RECT all = {0, 0, 80, 30};
    dc.FillSolidRect(&all, kWhite);
    dc.SetTextColor(kBlack);
    dc.SetBkMode(TRANSPARENT);
    RECT rect = all;
    EXPECT_GT(dc.DrawText("Text", -1, &rect, DT_SINGLELINE), 0);
    EXPECT_GT(CountDark(dc, all), 10);
}

TEST(DrawTextTest, UnusualRowsAndBadArgumentsAreHandled)
{
    // Bottom-up 32-bit rows (negative stride) go through a copy.
    const int nWidth = 60;
    const int nHeight = 20;
    std::vector<BYTE> vecRows((size_t)nWidth * 4 * nHeight, 0xFF);
    CTextDC dc;
    // The pointer names the last row in memory and the stride is -240, so device row y starts at
    // byte 4560 - 240 * y: row 0 at 4560 and row 19 at 0.
    ASSERT_TRUE(
        dc.Attach(&vecRows[(size_t)(nHeight - 1) * nWidth * 4], nWidth, nHeight, -nWidth * 4, 32));
    dc.SetTextColor(kBlack);
    dc.SetBkMode(TRANSPARENT);
    RECT top = {0, 0, nWidth, nHeight / 2};
    dc.DrawText("WW", -1, &top, DT_SINGLELINE);
    // Device row 0 is the last row in memory; the first half of memory is
    // the bottom of the picture and stays white.
    int nDarkBottom = 0;
    // The first 2400 bytes are device rows 19 to 10, below the rectangle drawn into. One byte of
    // each four-byte pixel is enough, since black text lowers all the colour channels.
    for (size_t i = 0; i < vecRows.size() / 2; i += 4)
        nDarkBottom += vecRows[i] < 128;
    EXPECT_EQ(nDarkBottom, 0);
    EXPECT_GT(CountDark(dc, RECT{0, 0, nWidth, nHeight / 2}), 0);

    RECT rect = {0, 0, 10, 10};
    EXPECT_EQ(dc.DrawText(nullptr, -1, &rect, 0), 0);
    EXPECT_EQ(dc.DrawText("x", -1, nullptr, 0), 0);
    CTextDC empty;
    EXPECT_EQ(empty.DrawText("x", -1, &rect, 0), 0);
}
} // namespace
