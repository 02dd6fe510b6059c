// The toolbar's rules without a window: the button label, the size of the
// rebuilt bitmap, the remap of the four standard colours (through a 4-bit and
// a 24-bit strip read from BMP bytes), and the reader's refusals.

#include "app/shell/ToolBarRules.h"

#include "app/shell/FrameCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
// Replacement colours whose three bytes all differ, so a swapped byte order
// shows.
const SToolBarColors kColors = {RGB(1, 2, 3), RGB(40, 50, 60), RGB(200, 190, 180),
                                RGB(250, 240, 230)};

void Put32(std::vector<BYTE>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back((BYTE)(v >> (8 * i)));
}
void Put16(std::vector<BYTE>& out, uint16_t v)
{
    out.push_back((BYTE)v);
    out.push_back((BYTE)(v >> 8));
}

// A bottom-up BMP file; table holds R, G, B colours, rows top-down as
// indices (up to 8 bits) or COLORREFs (24 bits).
std::vector<BYTE> MakeBmp(int bitCount, const std::vector<COLORREF>& table,
                          const std::vector<std::vector<uint32_t>>& rows)
{
    const int width = (int)rows[0].size();
    const int height = (int)rows.size();
    const size_t stride = (((size_t)width * bitCount + 31) / 32) * 4;
    const uint32_t offset = 14 + 40 + (uint32_t)table.size() * 4;
    std::vector<BYTE> out = {'B', 'M'};
    Put32(out, offset + (uint32_t)(stride * height));
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, 40);
    Put32(out, (uint32_t)width);
    Put32(out, (uint32_t)height);
    Put16(out, 1);
    Put16(out, (uint16_t)bitCount);
    Put32(out, 0);
    Put32(out, (uint32_t)(stride * height));
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, (uint32_t)table.size());
    Put32(out, 0);
    for (COLORREF c : table)
    {
        out.push_back(GetBValue(c));
        out.push_back(GetGValue(c));
        out.push_back(GetRValue(c));
        out.push_back(0);
    }
    for (int y = height - 1; y >= 0; --y)
    {
        std::vector<BYTE> row(stride, 0);
        for (int x = 0; x < width; ++x)
        {
            const uint32_t v = rows[y][x];
            if (bitCount == 4)
                row[x / 2] |= (BYTE)((v & 0x0F) << (x % 2 == 0 ? 4 : 0));
            else if (bitCount == 8)
                row[x] = (BYTE)v;
            else
            {
                row[x * 3 + 0] = GetBValue(v);
                row[x * 3 + 1] = GetGValue(v);
                row[x * 3 + 2] = GetRValue(v);
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

COLORREF PixelAt(const std::vector<BYTE>& rows, int stride, int x, int y)
{
    const BYTE* p = rows.data() + (size_t)y * stride + (size_t)x * 3;
    return RGB(p[2], p[1], p[0]);
}

// The standard 16-colour table's first entries, and red beside them.
const std::vector<COLORREF> kTable = {RGB(0, 0, 0),       RGB(128, 128, 128), RGB(192, 192, 192),
                                      RGB(255, 255, 255), RGB(255, 0, 0),     RGB(128, 0, 0),
                                      RGB(0, 128, 128),   RGB(224, 223, 227)};
} // namespace

TEST(ToolBarRulesTest, TheLabelIsWhatFollowsTheLastLineBreak)
{
    const struct
    {
        const char* m_pcString;
        const char* m_pcLabel;
    } cases[] = {
        {"Open the book panel\nOrlenta", "Orlenta"},
        {"Skivane", "Skivane"},
        {"a\nb\nSkivane", "Skivane"},
        {"prompt only\n", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToolBarButtonLabel(c.m_pcString), c.m_pcLabel) << c.m_pcString;
}

TEST(ToolBarRulesTest, TheRebuiltBitmapHoldsOneImagePerCommandButton)
{
    const struct
    {
        int m_iButtons;
        int m_iMode;
        SIZE m_kCustom;
        LONG m_iWidth;
        LONG m_iHeight;
    } cases[] = {
        {6, ICON_MODE_SMALL, {0, 0}, 96, 15},   {16, ICON_MODE_CUSTOM, {24, 24}, 384, 24},
        {16, ICON_MODE_LARGE, {0, 0}, 384, 24}, {3, ICON_MODE_CUSTOM, {32, 20}, 96, 20},
        {0, ICON_MODE_SMALL, {0, 0}, 0, 15},
    };
    for (const auto& c : cases)
    {
        const SIZE size = ToolBarBitmapSize(c.m_iButtons, c.m_iMode, c.m_kCustom);
        EXPECT_EQ(size.cx, c.m_iWidth) << c.m_iButtons << " buttons, mode " << c.m_iMode;
        EXPECT_EQ(size.cy, c.m_iHeight) << c.m_iButtons << " buttons, mode " << c.m_iMode;
    }
    // The resources have sixteen buttons with commands and five separators.
    for (bool board : {false, true})
    {
        const std::vector<UINT> ids = ToolBarButtonIds(board);
        ASSERT_EQ(ids.size(), 21u);
        EXPECT_EQ(std::count(ids.begin(), ids.end(), 0u), 5);
        EXPECT_EQ(ids[TOOLBAR_LABEL_INDEX], board ? ID_EDIT_ZV : ID_EDIT_QR);
        EXPECT_EQ(ids[TOOLBAR_HAND_INDEX], ID_VIEW_HANDTOOL);
        EXPECT_EQ(ids[TOOLBAR_SELECT_INDEX], ID_VIEW_SELECT);
        // Every tip names the command its button carries.
        for (const SToolBarTip& tip : ToolBarTips(board))
            EXPECT_EQ(ids[tip.m_iIndex], tip.m_uiCommand) << tip.m_pcKey;
    }
}

TEST(ToolBarRulesTest, OnlyTheFourStandardColoursAreReplaced)
{
    const struct
    {
        COLORREF m_kIn;
        COLORREF m_kOut;
    } cases[] = {
        {RGB(0, 0, 0), kColors.m_kText},          {RGB(128, 128, 128), kColors.m_kShadow},
        {RGB(192, 192, 192), kColors.m_kFace},    {RGB(255, 255, 255), kColors.m_kHighlight},
        {RGB(255, 0, 0), RGB(255, 0, 0)},         {RGB(128, 0, 0), RGB(128, 0, 0)},
        {RGB(127, 128, 128), RGB(127, 128, 128)}, {RGB(224, 223, 227), RGB(224, 223, 227)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RemapToolBarColor(c.m_kIn, kColors), c.m_kOut) << std::hex << c.m_kIn;
}

TEST(ToolBarRulesTest, AFourBitStripIsRemappedThroughItsTableAndStretched)
{
    // Six 16 by 15 buttons, reduced to 2 by 1 pixels each: every pixel of a
    // button has one table entry.
    std::vector<std::vector<uint32_t>> rows(1);
    for (uint32_t index : {0u, 1u, 2u, 3u, 4u, 7u})
        rows[0].insert(rows[0].end(), 2, index);
    const std::vector<BYTE> bmp = MakeBmp(4, kTable, rows);
    SDib dib;
    ASSERT_TRUE(ReadDib(bmp.data(), bmp.size(), dib));
    EXPECT_EQ(dib.m_iBitCount, 4);
    EXPECT_EQ(dib.m_iWidth, 12);

    const SIZE size = ToolBarBitmapSize(6, ICON_MODE_SMALL, {});
    std::vector<BYTE> out;
    int stride = 0;
    ASSERT_TRUE(ScaleToolBarBitmap(dib, size.cx, size.cy, kColors, out, stride));
    EXPECT_EQ(stride, 96 * 3);
    const COLORREF expected[] = {kColors.m_kText,      kColors.m_kShadow, kColors.m_kFace,
                                 kColors.m_kHighlight, RGB(255, 0, 0),    RGB(224, 223, 227)};
    for (int button = 0; button < 6; ++button)
        for (int y : {0, 14})
            for (int x : {0, 15})
                EXPECT_EQ(PixelAt(out, stride, button * 16 + x, y), expected[button])
                    << "button " << button << " at " << x << "," << y;
}

TEST(ToolBarRulesTest, ATrueColourStripIsStretchedThenRemapped)
{
    const std::vector<std::vector<uint32_t>> rows = {
        {RGB(0, 0, 0), RGB(255, 0, 0)},
        {RGB(192, 192, 192), RGB(10, 20, 30)},
    };
    const std::vector<BYTE> bmp = MakeBmp(24, {}, rows);
    SDib dib;
    ASSERT_TRUE(ReadDib(bmp.data(), bmp.size(), dib));
    std::vector<BYTE> out;
    int stride = 0;
    ASSERT_TRUE(ScaleToolBarBitmap(dib, 4, 4, kColors, out, stride));
    // The file is bottom-up; the rows come out top-down.
    EXPECT_EQ(PixelAt(out, stride, 0, 0), kColors.m_kText);
    EXPECT_EQ(PixelAt(out, stride, 3, 1), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(out, stride, 1, 3), kColors.m_kFace);
    EXPECT_EQ(PixelAt(out, stride, 2, 2), RGB(10, 20, 30));
}

TEST(ToolBarRulesTest, ABrokenBitmapIsRefused)
{
    const std::vector<BYTE> good = MakeBmp(8, kTable, {{0, 1, 2, 3}});
    SDib dib;
    ASSERT_TRUE(ReadDib(good.data(), good.size(), dib));
    // Truncated pixels, a wrong signature, a compressed file, 16 bits per
    // pixel, a height beyond reason and nothing at all.
    std::vector<std::vector<BYTE>> broken(5, good);
    broken[0].resize(good.size() - 1);
    broken[1][0] = 'X';
    broken[2][14 + 16] = 1; // BI_RLE8
    broken[3][14 + 14] = 16;
    broken[4][14 + 8] = 0xFF;
    broken[4][14 + 9] = 0xFF;
    broken[4][14 + 10] = 0xFF;
    broken[4][14 + 11] = 0x7F;
    for (size_t i = 0; i < broken.size(); ++i)
        EXPECT_FALSE(ReadDib(broken[i].data(), broken[i].size(), dib)) << "case " << i;
    EXPECT_FALSE(ReadDib(nullptr, 0, dib));
    // An index past a short table reads as the first colour, not past it.
    std::vector<BYTE> shortTable = MakeBmp(8, {RGB(9, 9, 9)}, {{0, 200}});
    ASSERT_TRUE(ReadDib(shortTable.data(), shortTable.size(), dib));
    EXPECT_EQ(dib.m_kPixels[1], 0);
    std::vector<BYTE> out;
    int stride = 0;
    EXPECT_FALSE(ScaleToolBarBitmap(dib, 0, 15, kColors, out, stride));
}
