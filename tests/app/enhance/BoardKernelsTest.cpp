#include "app/enhance/BoardKernels.h"
#include "app/enhance/FixedPoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace
{

// A packed 24-bit picture with its row set.
struct SRows
{
    int m_iWidth, m_iHeight;
    std::vector<BYTE> m_kPixels;
    std::vector<BYTE*> m_kRows;
    SRows(int w, int h, BYTE fill = 0)
        : m_iWidth(w), m_iHeight(h), m_kPixels((size_t)w * h * 3, fill), m_kRows(h)
    {
        for (int y = 0; y < h; ++y)
            m_kRows[y] = m_kPixels.data() + (size_t)y * w * 3;
    }
    BYTE* At(int x, int y) { return m_kRows[y] + 3 * x; }
    void Set(int x, int y, BYTE b, BYTE g, BYTE r)
    {
        At(x, y)[0] = b;
        At(x, y)[1] = g;
        At(x, y)[2] = r;
    }
    BYTE** Rows() { return m_kRows.data(); }
};

// Pseudo-random but fixed content.
void FillNoise(SRows& p, unsigned seed)
{
    for (auto& b : p.m_kPixels)
    {
        seed = seed * 1103515245u + 12345u;
        b = (BYTE)(seed >> 16);
    }
}

} // namespace

TEST(FixedPoint, MulTruncatesTowardZero)
{
    struct
    {
        int32_t a, b, want;
    } cases[] = {
        {0x10000, 0x10000, 0x10000},
        {0x18000, 0x20000, 0x30000},
        {3, 0x8000, 1},
        {-3, 0x8000, -1},
        {3, -0x8000, -1},
        {-3, -0x8000, 1},
        {255 << 16, 0xff0000, 65025 << 16},
        {19595, 128 << 16, 19595 * 128},
        {0x7fff0000, 0x10000, 0x7fff0000},
        {0, 12345, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.want, FixedMul(c.a, c.b)) << c.a << " x " << c.b;
}

TEST(FixedPoint, DivFollowsTheHalvingDivisor)
{
    struct
    {
        int32_t a, b, want;
    } cases[] = {
        {0, 5, 0},
        {5, 0, 0},
        {7168, 56, 128 << 16},     // an exact quotient sets no fraction bits
        {0x10000, 128 << 16, 512}, // 1 / 128
        {10, 4, 0x28000},          // 2.5
        {3, 4, 0xC000},            // 0.75
        {1, 2, 0x8000},
        {1, 3, 0x8000}, // the truncated divisor stops at a half
        {-10, 4, -0x28000},
        {0x10000, 200 << 16, 327}, // 1/200 by the halving walk
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.want, FixedDiv(c.a, c.b)) << c.a << " / " << c.b;
}

TEST(BoardKernels, ToneCurves)
{
    const BYTE* darken = GetDarkenCurve();
    const int darkenAt[][2] = {{0, 0},     {1, 0},     {64, 25},  {128, 81},
                               {200, 170}, {254, 253}, {255, 255}};
    for (auto& c : darkenAt)
        EXPECT_EQ(c[1], darken[c[0]]) << c[0];

    const BYTE* contrast = GetContrastCurve();
    EXPECT_EQ(0, contrast[5]);
    EXPECT_EQ(1, contrast[6]);
    EXPECT_EQ(42, contrast[63]);
    EXPECT_EQ(135, contrast[128]);
    EXPECT_EQ(220, contrast[191]);
    EXPECT_EQ(254, contrast[247]);
    EXPECT_EQ(255, contrast[248]);
    EXPECT_TRUE(std::is_sorted(contrast, contrast + 256));

    const BYTE* strokes = GetStrokeCurves();
    const int strokeAt[][3] = {
        {0, 127, 0},   {0, 128, 2},   {0, 159, 90}, {0, 160, 94}, {0, 224, 238},
        {0, 255, 255}, {1, 128, 64},  {2, 128, 32}, {3, 128, 16}, {4, 128, 8},
        {2, 255, 255}, {4, 254, 250}, {1, 16, 1},   {1, 15, 0},
    };
    for (auto& c : strokeAt)
        EXPECT_EQ(c[2], strokes[256 * c[0] + c[1]]) << "curve " << c[0] << " at " << c[1];
    for (int r = 0; r < 5; ++r)
        EXPECT_TRUE(std::is_sorted(strokes + 256 * r, strokes + 256 * (r + 1))) << r;

    SRows p(2, 2, 128);
    ApplyDarkenCurve(p.Rows(), 2, 2);
    EXPECT_TRUE(
        std::all_of(p.m_kPixels.begin(), p.m_kPixels.end(), [](BYTE b) { return b == 81; }));
    ApplyContrastCurve(p.Rows(), 2, 2);
    EXPECT_EQ(contrast[81], p.m_kPixels[11]);
}

TEST(BoardKernels, SortByLumaOrdersByWeightedLuma)
{
    // Green weighs most, blue least.
    BYTE px[12] = {0, 0, 100, /**/ 0, 100, 0, /**/ 100, 0, 0, /**/ 10, 10, 10};
    SortByLuma(px, 0, 3);
    std::vector<int> lumas;
    for (int i = 0; i < 4; ++i)
        lumas.push_back(Luma10(px + 3 * i));
    EXPECT_EQ((std::vector<int>{10, 11, 29, 58}), lumas);
    EXPECT_EQ(10, px[0]); // grey 10 is darker than blue 100
    EXPECT_EQ(100, px[3]);
}

TEST(BoardKernels, ThreeByThreeChangesOnlyTheCentre)
{
    SRows p(3, 3);
    FillNoise(p, 7);
    SRows orig = p;
    orig.m_kRows.clear();

    RankFilter2x2(p.Rows(), 3, 3);
    // Second darkest of the centre's 2 x 2 group.
    std::vector<std::vector<BYTE>> group;
    for (auto [x, y] : {std::pair{1, 1}, {2, 1}, {1, 2}, {2, 2}})
    {
        const BYTE* q = orig.m_kPixels.data() + (y * 3 + x) * 3;
        group.push_back({q[0], q[1], q[2]});
    }
    std::stable_sort(group.begin(), group.end(),
                     [](auto& a, auto& b) { return Luma10(a.data()) < Luma10(b.data()); });
    for (int i = 0; i < 27; ++i)
    {
        if (i / 3 == 4)
            EXPECT_EQ(group[1][i % 3], p.m_kPixels[i]);
        else
            EXPECT_EQ(orig.m_kPixels[i], p.m_kPixels[i]) << i;
    }

    SRows s(3, 3);
    FillNoise(s, 11);
    SRows sOrig = s;
    Sharpen3x3(s.Rows(), 3, 3);
    for (int c = 0; c < 3; ++c)
    {
        int sum = 0;
        for (int i = 0; i < 9; ++i)
            sum += sOrig.m_kPixels[3 * i + c];
        int want = std::clamp(2 * sOrig.m_kPixels[12 + c] - sum / 9, 0, 255);
        EXPECT_EQ(want, s.m_kPixels[12 + c]);
    }
    for (int i = 0; i < 27; ++i)
    {
        if (i / 3 != 4)
        {
            EXPECT_EQ(sOrig.m_kPixels[i], s.m_kPixels[i]);
        }
    }
}

TEST(BoardKernels, RankFilterKeepsTheOrderOfEqualLumas)
{
    // Pixels of equal luma and different colours: the second of the group
    // (left, right, below left, below right) sorted by luma with ties in
    // that order is the one kept.
    struct SPixel
    {
        BYTE b, g, r;
    };
    const SPixel d1 = {20, 20, 20}, d2 = {0, 35, 0};     // luma 20
    const SPixel m1 = {10, 100, 100}, m2 = {89, 89, 89}; // luma 89
    const SPixel w = {230, 230, 230};
    ASSERT_EQ(Luma10(&d1.b), Luma10(&d2.b));
    ASSERT_EQ(Luma10(&m1.b), Luma10(&m2.b));
    struct
    {
        SPixel group[4];
        SPixel kept;
    } cases[] = {
        {{m1, m2, m2, m1}, m2}, {{w, m1, m2, d1}, m1}, {{m2, d1, m1, d2}, d2},
        {{d1, d2, d1, w}, d2},  {{w, w, d2, w}, w},    {{m2, m1, w, d1}, m2},
    };
    for (const auto& c : cases)
    {
        SRows p(3, 3, 255);
        p.Set(1, 1, c.group[0].b, c.group[0].g, c.group[0].r);
        p.Set(2, 1, c.group[1].b, c.group[1].g, c.group[1].r);
        p.Set(1, 2, c.group[2].b, c.group[2].g, c.group[2].r);
        p.Set(2, 2, c.group[3].b, c.group[3].g, c.group[3].r);
        RankFilter2x2(p.Rows(), 3, 3);
        EXPECT_EQ(p.At(1, 1)[0], c.kept.b);
        EXPECT_EQ(p.At(1, 1)[1], c.kept.g);
        EXPECT_EQ(p.At(1, 1)[2], c.kept.r);
    }
}

TEST(BoardKernels, FiltersReadOnlyUnfilteredRows)
{
    // A dark diagonal: computing a row from already filtered rows would drag
    // the dark values along and differ from the reference below.
    const int w = 9, h = 8;
    SRows p(w, h, 220);
    for (int i = 0; i < 8; ++i)
        p.Set(i, i, 20, 30, 40);
    p.Set(4, 2, 90, 10, 200);
    SRows orig = p;
    auto px = [&](int x, int y) { return orig.m_kPixels.data() + (y * w + x) * 3; };

    SRows ranked = p;
    ranked.m_kRows.clear();
    for (int y = 0; y < h; ++y)
        ranked.m_kRows.push_back(ranked.m_kPixels.data() + (size_t)y * w * 3);
    RankFilter2x2(ranked.Rows(), w, h);
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x)
        {
            BYTE quad[12];
            memcpy(quad, px(x, y), 3);
            memcpy(quad + 3, px(x + 1, y), 3);
            memcpy(quad + 6, px(x, y + 1), 3);
            memcpy(quad + 9, px(x + 1, y + 1), 3);
            int lumas[4];
            for (int k = 0; k < 4; ++k)
                lumas[k] = Luma10(quad + 3 * k);
            std::sort(lumas, lumas + 4);
            EXPECT_EQ(lumas[1], Luma10(ranked.At(x, y))) << x << "," << y;
        }

    SRows sharp = p;
    sharp.m_kRows.clear();
    for (int y = 0; y < h; ++y)
        sharp.m_kRows.push_back(sharp.m_kPixels.data() + (size_t)y * w * 3);
    Sharpen3x3(sharp.Rows(), w, h);
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x)
            for (int c = 0; c < 3; ++c)
            {
                int sum = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        sum += px(x + dx, y + dy)[c];
                EXPECT_EQ(std::clamp(2 * px(x, y)[c] - sum / 9, 0, 255), sharp.At(x, y)[c]);
            }
}

TEST(BoardKernels, GreyWorldBalanceMeetsTheLuma)
{
    // Means B 40, G 100, R 160: t = 0.299 160 + 0.587 100 + 0.114 40 = 111.1.
    SRows p(2, 1);
    p.Set(0, 0, 20, 50, 80);
    p.Set(1, 0, 60, 150, 240);
    GreyWorldBalance(p.Rows(), 2, 1);
    EXPECT_EQ((std::vector<BYTE>{55, 55, 55, 166, 166, 166}), p.m_kPixels);

    // Saturates at 255; a channel that is 0 everywhere stays 0 without a fault.
    SRows q(2, 1);
    q.Set(0, 0, 250, 10, 0);
    q.Set(1, 0, 10, 250, 0);
    GreyWorldBalance(q.Rows(), 2, 1);
    EXPECT_EQ(0, q.At(0, 0)[2]);
    EXPECT_EQ(0, q.At(1, 0)[2]);
    EXPECT_LT(q.At(0, 0)[0], 250);
}

TEST(BoardKernels, SpiralVisitsThreeRingsOnce)
{
    std::set<std::pair<int, int>> seen;
    for (int k = 1; k <= 48; ++k)
    {
        int dr = 99, dc = 99;
        ASSERT_TRUE(SpiralOffset(dr, dc, k));
        int ring = std::max(std::abs(dr), std::abs(dc));
        EXPECT_EQ(k <= 8 ? 1 : (k <= 24 ? 2 : 3), ring) << k;
        seen.insert({dr, dc});
    }
    EXPECT_EQ(48u, seen.size());
    int dr = 0, dc = 0;
    SpiralOffset(dr, dc, 1);
    EXPECT_EQ(0, dr);
    EXPECT_EQ(-1, dc);
    SpiralOffset(dr, dc, 9);
    EXPECT_EQ(1, dr);
    EXPECT_EQ(-2, dc);
    EXPECT_FALSE(SpiralOffset(dr, dc, 0));
    EXPECT_FALSE(SpiralOffset(dr, dc, 49));
}

TEST(BoardKernels, BlockWhiteLevelTakesTheBrightestQuarter)
{
    unsigned int hist[256] = {};
    hist[100] = 150;
    hist[200] = 75; // 15 x 15: f = 56, all from bin 200
    EXPECT_EQ(200 << 16, BlockWhiteLevel(hist, 15, 15));
    hist[200] = 28;
    hist[100] = 197; // 28 x 200 + 28 x 100 over 56
    EXPECT_EQ(150 << 16, BlockWhiteLevel(hist, 15, 15));
    unsigned int small[256] = {};
    small[10] = 3;
    small[40] = 1; // 4 pixels: plain mean 17.5
    EXPECT_EQ(0x118000, BlockWhiteLevel(small, 2, 2));
    unsigned int black[256] = {};
    black[0] = 225;
    EXPECT_EQ(0, BlockWhiteLevel(black, 15, 15));
}

TEST(BoardKernels, LevellingOfUniformGrey)
{
    // Every block, partial ones included, is valid at level 128; its pixels are
    // balanced to 126 and divided by the level: 251.
    struct
    {
        int w, h, d;
    } cases[] = {{30, 30, 15}, {20, 17, 7}, {5, 20, 7}, {16, 3, 7}, {3, 3, 7}};
    for (const auto& c : cases)
    {
        SRows p(c.w, c.h, 128);
        LevelWhiteByBlocksBgr(p.Rows(), c.w, c.h, c.d);
        for (size_t i = 0; i < p.m_kPixels.size(); ++i)
            ASSERT_EQ(251, p.m_kPixels[i]) << c.w << "x" << c.h << "/" << c.d << " byte " << i;
    }
}

TEST(BoardKernels, LevellingFillsInvalidBlocksFromNeighbours)
{
    // 3 x 2 grid of 7 x 7 blocks: a noisy block in the middle is invalid and
    // takes the level 128 of its valid neighbours, not its own.
    SRows p(21, 14, 128);
    for (int y = 0; y < 7; ++y)
        for (int x = 7; x < 14; ++x)
        {
            BYTE v = ((x + y) & 1) ? 200 : 60;
            p.Set(x, y, v, v, v);
        }
    LevelWhiteByBlocksBgr(p.Rows(), 21, 14, 7);
    // 60 / 128 and 200 / 128 (saturated) in 16.16 steps; with its own level
    // of 200 the dark pixels would be 76.
    EXPECT_EQ(255, p.At(7, 0)[0]);
    EXPECT_EQ(119, p.At(8, 0)[0]);
    EXPECT_EQ(251, p.At(0, 0)[1]);

    // No valid block anywhere: each keeps its own level.
    SRows q(14, 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 14; ++x)
        {
            BYTE v = ((x + y) & 1) ? 200 : 60;
            q.Set(x, y, v, v, v);
        }
    LevelWhiteByBlocksBgr(q.Rows(), 14, 7, 7);
    // 1/200 is 327 in the halving walk, so 200 itself stops at 254.
    EXPECT_EQ(76, q.At(0, 0)[0]);
    EXPECT_EQ(254, q.At(1, 0)[0]);

    // A black block beside black blocks only stays black.
    SRows b(14, 14, 0);
    LevelWhiteByBlocksBgr(b.Rows(), 14, 14, 7);
    EXPECT_TRUE(std::all_of(b.m_kPixels.begin(), b.m_kPixels.end(), [](BYTE v) { return v == 0; }));
}

TEST(BoardKernels, FlatBlockWithAMissingChannelKeepsItsGain)
{
    // Blue and green present, red 0 throughout: no division by zero, red stays 0.
    SRows p(7, 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
            p.Set(x, y, 100, 140, 0);
    SBlockStats stats;
    BlockLumaStatsBgr(p.Rows(), 0, 0, 7, 7, stats);
    EXPECT_EQ(49u, stats.m_auiHistogram[(38470 * 140 + 7471 * 100) >> 16]);
    EXPECT_EQ(0, stats.m_iDeviation);
    EXPECT_EQ(0, p.At(3, 3)[2]);
    // s = 0.33 x 240 x 49; blue gain 0.792, green 0.5657.
    EXPECT_EQ(79, p.At(3, 3)[0]);
    EXPECT_EQ(79, p.At(3, 3)[1]);
}

TEST(BoardKernels, Thresholds)
{
    const int t[] = {275, 247, 220, 192, 165, 137, 110, 82, 55, 27, 0};
    const int d[] = {0, 25, 51, 76, 102, 127, 153, 178, 204, 229, 254};
    for (int i = 0; i <= 10; ++i)
    {
        EXPECT_EQ(t[i], BackgroundThreshold(i * 10)) << i;
        EXPECT_EQ(d[i], DetailThreshold(i * 10)) << i;
    }
}

TEST(BoardKernels, WhitenDetailLooksAtRedAndGreenOnly)
{
    struct
    {
        BYTE b, g, r;
        bool white;
    } cases[] = {
        {0, 101, 101, true},    // blue does not count
        {200, 100, 101, false}, // green at the threshold keeps the pixel
        {200, 101, 100, false}, // red at the threshold keeps it
        {255, 255, 255, true},
    };
    SRows p(4, 1);
    for (int i = 0; i < 4; ++i)
        p.Set(i, 0, cases[i].b, cases[i].g, cases[i].r);
    WhitenDetail(p.Rows(), 4, 1, 100);
    for (int i = 0; i < 4; ++i)
    {
        const BYTE* px = p.At(i, 0);
        const bool white = px[0] == 255 && px[1] == 255 && px[2] == 255;
        EXPECT_EQ(cases[i].white, white) << i;
        if (!cases[i].white)
        {
            EXPECT_EQ(cases[i].b, px[0]) << i;
        }
    }
    // Threshold 0: anything with some red and green turns white.
    SRows q(2, 1);
    q.Set(0, 0, 0, 1, 1);
    q.Set(1, 0, 9, 0, 9);
    WhitenDetail(q.Rows(), 2, 1, 0);
    EXPECT_EQ(255, q.At(0, 0)[0]);
    EXPECT_EQ(9, q.At(1, 0)[0]);
}

TEST(BoardKernels, WhitenBackgroundEasesTowardTheEdges)
{
    // Threshold 150: 130 within 100 pixels of an edge, 150 from 200 pixels
    // in, 145 between. A grey of 147 whitens at the edge and in between; a
    // grey of 140 only at the edge.
    const int w = 500, h = 420;
    struct
    {
        int x, y;
        bool white147, white140;
    } cases[] = {
        {99, 210, true, true},    {100, 210, true, false},  {199, 210, true, false},
        {200, 210, false, false}, {300, 210, false, false}, {301, 210, true, false},
        {400, 210, true, false},  {401, 210, true, true},   {250, 99, true, true},
        {250, 199, true, false},  {250, 200, false, false}, {250, 220, false, false},
        {250, 221, true, false},  {250, 320, true, false},  {250, 321, true, true},
    };
    for (BYTE grey : {147, 140})
    {
        SRows p(w, h, grey);
        WhitenBackground(p.Rows(), w, h, 150);
        for (const auto& c : cases)
            EXPECT_EQ(grey == 147 ? c.white147 : c.white140, p.At(c.x, c.y)[1] == 255)
                << (int)grey << " at " << c.x << "," << c.y;
    }
    // All three values must pass: one channel at the threshold keeps a pixel.
    SRows q(300, 300, 200);
    q.Set(20, 20, 200, 200, 130);
    WhitenBackground(q.Rows(), 300, 300, 150);
    EXPECT_EQ(130, q.At(20, 20)[2]);
    EXPECT_EQ(255, q.At(21, 20)[2]);
    // 300 rows leave no inner zone: the grey that kept the middle of the
    // taller picture whitens everywhere.
    SRows s(w, 300, 147);
    WhitenBackground(s.Rows(), w, 300, 150);
    EXPECT_TRUE(
        std::all_of(s.m_kPixels.begin(), s.m_kPixels.end(), [](BYTE b) { return b == 255; }));
}

TEST(BoardKernels, FinishingInOnePassGivesTheBytesOfTheFourSteps)
{
    // Sizes that have every background zone, none inside, a single row;
    // noise around the thresholds so that each step changes pixels.
    struct
    {
        int w, h;
        bool lastCurve;
    } cases[] = {{500, 420, true}, {450, 300, false}, {37, 1, true}, {1, 250, true}};
    for (const auto& c : cases)
    {
        SRows a(c.w, c.h), b(c.w, c.h);
        FillNoise(a, 7);
        for (BYTE& v : a.m_kPixels)
            v = (BYTE)(96 + v % 160);
        b.m_kPixels = a.m_kPixels;
        const BYTE* last = c.lastCurve ? GetStrokeCurves() : nullptr;
        ApplyContrastCurve(a.Rows(), c.w, c.h);
        WhitenDetail(a.Rows(), c.w, c.h, DetailThreshold(60));
        WhitenBackground(a.Rows(), c.w, c.h, BackgroundThreshold(40));
        if (last)
            ApplyCurve(a.Rows(), c.w, c.h, last);
        FinishBoardRows(b.Rows(), c.w, c.h, GetContrastCurve(), DetailThreshold(60),
                        BackgroundThreshold(40), last);
        EXPECT_EQ(a.m_kPixels, b.m_kPixels) << c.w << "x" << c.h;
        // The steps did something.
        EXPECT_GT(std::count(a.m_kPixels.begin(), a.m_kPixels.end(), 255), 0);
    }
}
