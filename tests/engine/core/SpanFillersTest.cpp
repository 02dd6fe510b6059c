#include "engine/core/SpanFillers.h"

#include "engine/core/PixelBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
int Bytes(int iFormat)
{
    return iFormat == PF_BGRA32 ? 4 : iFormat == PF_BGR24 ? 3 : iFormat == PF_GRAY8 ? 1 : 2;
}

// A texture over exactly its rows (no slack after the last texel).
struct STexture
{
    std::vector<unsigned char> m_kBytes;
    RasterSurface m_k{};

    STexture(int iWidth, int iHeight, int iFormat)
        : m_kBytes((size_t)iWidth * iHeight * Bytes(iFormat), 0)
    {
        RasterSurfaceInit(&m_k, iWidth, iHeight, iFormat, m_kBytes.data());
    }
    void Set(int x, int y, std::vector<unsigned char> kTexel)
    {
        memcpy(m_kBytes.data() + ((size_t)y * m_k.m_iWidth + x) * m_k.m_iBytesPerPixel,
               kTexel.data(), kTexel.size());
    }
    void SetGrey(int x, int y, unsigned char uc)
    {
        memset(m_kBytes.data() + ((size_t)y * m_k.m_iWidth + x) * m_k.m_iBytesPerPixel, uc,
               m_k.m_iBytesPerPixel);
    }
};

RasterContext Context(const STexture& kTexture, int iAlpha)
{
    RasterContext k{};
    k.m_iState = 1;
    k.m_pkTexture = &kTexture.m_k;
    k.m_uiFlags = RASTER_FLAG_USE_ALPHA;
    k.m_iAlpha = iAlpha;
    return k;
}

// A row from xLeft to xRight whose first column samples at (u, v) when
// xLeft is an integer.
SRasterSpan Span(float fXLeft, float fXRight, float fU, float fV, float fDuDx = 1.0f,
                 float fDvDx = 0.0f)
{
    SRasterSpan k{};
    k.m_fXLeft = fXLeft;
    k.m_fXRight = fXRight;
    k.m_fULeft = fU;
    k.m_fVLeft = fV;
    k.m_fDuDx = fDuDx;
    k.m_fDvDx = fDvDx;
    return k;
}

// Runs the filler of the mode and pair over one pixel sampled at (u, v).
std::vector<unsigned char> Sample(int iMode, int iTargetFormat, const STexture& kTexture, float fU,
                                  float fV, std::vector<unsigned char> kTarget, int iAlpha = 255)
{
    RasterSpanFiller pFill = RasterPickFiller(iMode, iTargetFormat, kTexture.m_k.m_iFormat);
    EXPECT_NE(nullptr, pFill);
    const RasterContext kContext = Context(kTexture, iAlpha);
    if (pFill)
        pFill(Span(0, 1, fU, fV), kContext, kTarget.data(), 1, iTargetFormat);
    return kTarget;
}

// 2x2 grey texture: 0 and 100 on the top row, 40 and 200 below.
STexture Quad(int iFormat)
{
    STexture k(2, 2, iFormat);
    k.SetGrey(0, 0, 0);
    k.SetGrey(1, 0, 100);
    k.SetGrey(0, 1, 40);
    k.SetGrey(1, 1, 200);
    return k;
}
} // namespace

TEST(SpanFillers, BoxSamplingTakesOneTwoOrFourTexelsByTheFractionLimits)
{
    // Dedicated fillers take both texels from a fraction of 0.3 on, the
    // generic one only above it; from 0.7 the next texel alone.
    struct SCase
    {
        float fU, fV;
        int iDedicated, iGeneric;
    };
    const SCase akCases[] = {
        {0.29f, 0.0f, 0, 0},     {0.3f, 0.0f, 50, 0},    {0.31f, 0.0f, 50, 50},
        {0.69f, 0.0f, 50, 50},   {0.7f, 0.0f, 100, 100}, {0.0f, 0.3f, 20, 0},
        {0.3f, 0.3f, 85, 0},     {0.7f, 0.7f, 200, 200}, {0.5f, 0.7f, 120, 120},
        {1.0f, 0.29f, 100, 100}, {1.0f, 0.5f, 150, 150}, {0.99f, 0.99f, 200, 200},
    };
    const STexture kBgr = Quad(PF_BGR24), kGrey = Quad(PF_GRAY8);
    for (const SCase& c : akCases)
    {
        std::vector<unsigned char> kOut =
            Sample(RASTER_MODE_BOX, PF_BGR24, kBgr, c.fU, c.fV, {9, 9, 9});
        EXPECT_EQ((std::vector<unsigned char>(3, (unsigned char)c.iDedicated)), kOut)
            << "dedicated at " << c.fU << ", " << c.fV;
        EXPECT_EQ(c.iGeneric, Sample(RASTER_MODE_BOX, PF_GRAY8, kGrey, c.fU, c.fV, {9})[0])
            << "generic at " << c.fU << ", " << c.fV;
    }
}

TEST(SpanFillers, SamplesOutsideTheTexture)
{
    // Box: the edge texel nearest the clamped point (the generic box a zero
    // word); nearest: a zero word.
    struct SCase
    {
        float fU, fV;
        int iBox, iBoxGeneric, iNearest;
    };
    const SCase akCases[] = {
        {-3.0f, 1.0f, 40, 0, 0},     // left of the texture: column 0 of the row
        {-0.01f, 0.0f, 0, 0, 0},     // just left
        {1.2f, 0.0f, 100, 0, 0},     // right: the last column
        {0.6f, 5.0f, 40, 0, 0},      // below: the last row, column trunc(0.6)
        {0.4f, -1.0f, 0, 0, 0},      // above
        {1.0f, 1.0f, 200, 200, 200}, // the last texel is still inside
    };
    const STexture kBgr = Quad(PF_BGR24), kGrey = Quad(PF_GRAY8);
    for (const SCase& c : akCases)
    {
        EXPECT_EQ(c.iBox, Sample(RASTER_MODE_BOX, PF_BGR24, kBgr, c.fU, c.fV, {9, 9, 9})[1])
            << c.fU << ", " << c.fV;
        EXPECT_EQ(c.iBoxGeneric, Sample(RASTER_MODE_BOX, PF_GRAY8, kGrey, c.fU, c.fV, {9})[0])
            << c.fU << ", " << c.fV;
        EXPECT_EQ(c.iNearest, Sample(RASTER_MODE_NEAREST, PF_BGR24, kBgr, c.fU, c.fV, {9, 9, 9})[2])
            << c.fU << ", " << c.fV;
    }
    // Nearest by halves inside.
    EXPECT_EQ(0, Sample(RASTER_MODE_NEAREST, PF_BGR24, kBgr, 0.49f, 0.49f, {9, 9, 9})[0]);
    EXPECT_EQ(200, Sample(RASTER_MODE_NEAREST, PF_BGR24, kBgr, 0.5f, 0.5f, {9, 9, 9})[0]);
}

TEST(SpanFillers, EveryFormatPairWritesByItsRule)
{
    // One texel sampled at (0, 0) of a 1x1 texture onto one target pixel.
    struct SCase
    {
        const char* pcWhat;
        int iTarget, iTexture;
        std::vector<unsigned char> kTexel, kBefore;
        int iAlpha;
        std::vector<unsigned char> kBox, kNearest; // empty: the same as kBox
    };
    const std::vector<unsigned char> kUnchanged;
    const SCase akCases[] = {
        {"24 <- 24 replaces", PF_BGR24, PF_BGR24, {10, 20, 30}, {1, 2, 3}, 0, {10, 20, 30}, {}},
        {"32 <- 24 takes the context alpha",
         PF_BGRA32,
         PF_BGR24,
         {10, 20, 30},
         {1, 2, 3, 4},
         77,
         {10, 20, 30, 77},
         {}},
        {"24 <- 32 blends by alpha 128 at full strength",
         PF_BGR24,
         PF_BGRA32,
         {200, 200, 200, 128},
         {0, 0, 0},
         255,
         {100, 100, 100},
         {}},
        {"24 <- 32 with alpha 0 leaves the pixel",
         PF_BGR24,
         PF_BGRA32,
         {200, 200, 200, 0},
         {7, 8, 9},
         255,
         {7, 8, 9},
         {}},
        {"24 <- 32 weighs alpha by the context",
         PF_BGR24,
         PF_BGRA32,
         {255, 255, 255, 255},
         {0, 0, 0},
         127,
         {127, 127, 127},
         {}},
        {"32 <- 32 opaque onto transparent",
         PF_BGRA32,
         PF_BGRA32,
         {10, 20, 30, 255},
         {99, 99, 99, 0},
         255,
         {10, 20, 30, 255},
         {}},
        {"32 <- 32 composites",
         PF_BGRA32,
         PF_BGRA32,
         {200, 200, 200, 128},
         {100, 100, 100, 128},
         255,
         {166, 166, 166, 192},
         {}},
        {"32 <- 32 onto transparent scales the colour",
         PF_BGRA32,
         PF_BGRA32,
         {200, 200, 200, 127},
         {0, 0, 0, 0},
         255,
         {100, 100, 100, 127},
         {}},
        {"565 <- 32 opaque white",
         PF_RGB565,
         PF_BGRA32,
         {255, 255, 255, 255},
         {0, 0},
         255,
         {0xFF, 0xFF},
         {}},
        {"565 <- 32 truncates to 5-6-5",
         PF_RGB565,
         PF_BGRA32,
         {8, 4, 8, 255},
         {0, 0},
         255,
         {0x21, 0x08},
         {}},
        {"565 <- 32 with alpha 0 leaves the pixel",
         PF_RGB565,
         PF_BGRA32,
         {255, 255, 255, 0},
         {0x34, 0x12},
         255,
         {0x34, 0x12},
         {}},
        {"565 <- 565 at 255 replaces up to rounding",
         PF_RGB565,
         PF_RGB565,
         {0xFF, 0xFF},
         {0, 0},
         255,
         {0xDE, 0xF7},
         {}},
        {"565 <- 565 at 128 goes half way",
         PF_RGB565,
         PF_RGB565,
         {0xFF, 0xFF},
         {0, 0},
         128,
         {0xEF, 0x7B},
         {}},
        // Pairs without a filler of their own go through the channel table,
        // moving channel values unscaled.
        {"grey <- 24 takes blue", PF_GRAY8, PF_BGR24, {10, 20, 30}, {0}, 255, {10}, {}},
        {"555 <- 24 keeps values that fit",
         PF_RGB555,
         PF_BGR24,
         {10, 20, 30},
         {0, 0},
         255,
         {0x8A, 0x7A},
         {}},
        {"32 <- 565 reads an opaque alpha",
         PF_BGRA32,
         PF_RGB565,
         {0x21, 0x08},
         {0, 0, 0, 0},
         0,
         {1, 1, 1, 255},
         {}},
        {"24 <- grey", PF_BGR24, PF_GRAY8, {77}, {5, 5, 5}, 0, {77, 0, 0}, {}},
        // Equal formats: nearest copies the bytes, box goes through the
        // channels (bit 15 of 555 is not a colour bit).
        {"555 <- 555", PF_RGB555, PF_RGB555, {0x21, 0x84}, {0, 0}, 255, {0x21, 0x04}, {0x21, 0x84}},
    };
    for (const SCase& c : akCases)
    {
        STexture kTexture(1, 1, c.iTexture);
        kTexture.Set(0, 0, c.kTexel);
        EXPECT_EQ(c.kBox, Sample(RASTER_MODE_BOX, c.iTarget, kTexture, 0, 0, c.kBefore, c.iAlpha))
            << "box " << c.pcWhat;
        EXPECT_EQ(c.kNearest.empty() ? c.kBox : c.kNearest,
                  Sample(RASTER_MODE_NEAREST, c.iTarget, kTexture, 0, 0, c.kBefore, c.iAlpha))
            << "nearest " << c.pcWhat;
    }
}

TEST(SpanFillers, BoxFillersOf32BitTexturesTakeTheNearestTexelsAlpha)
{
    // Between two texels the colour is their average, the alpha that of the
    // texel nearest by halves; 565 targets need every texel visible.
    STexture kTexture(2, 1, PF_BGRA32);
    kTexture.Set(0, 0, {0, 0, 0, 255});
    kTexture.Set(1, 0, {200, 200, 200, 0});
    EXPECT_EQ((std::vector<unsigned char>{100, 100, 100}),
              Sample(RASTER_MODE_BOX, PF_BGR24, kTexture, 0.4f, 0, {50, 50, 50}));
    EXPECT_EQ((std::vector<unsigned char>{50, 50, 50}),
              Sample(RASTER_MODE_BOX, PF_BGR24, kTexture, 0.5f, 0, {50, 50, 50}));
    EXPECT_EQ((std::vector<unsigned char>{100, 100, 100, 255}),
              Sample(RASTER_MODE_BOX, PF_BGRA32, kTexture, 0.4f, 0, {9, 9, 9, 0}));
    EXPECT_EQ((std::vector<unsigned char>{0x34, 0x12}),
              Sample(RASTER_MODE_BOX, PF_RGB565, kTexture, 0.4f, 0, {0x34, 0x12}));
    EXPECT_EQ((std::vector<unsigned char>{0, 0}),
              Sample(RASTER_MODE_BOX, PF_RGB565, kTexture, 0.2f, 0, {0x34, 0x12}));
}

TEST(SpanFillers, TextureCoordinatesStepPerColumn)
{
    // du/dx = 1 and dv/dx = -0.25: one texel row up every four pixels. The
    // first column lies at (int)(0.5 + 0.999999) = 1, where u and v have
    // moved by half a column from the left edge.
    STexture kTexture(16, 8, PF_GRAY8);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 16; x++)
            kTexture.SetGrey(x, y, (unsigned char)(y * 16 + x));
    const RasterContext kContext = Context(kTexture, 255);
    std::vector<unsigned char> kRow(13, 0xEE);
    RasterPickFiller(RASTER_MODE_NEAREST, PF_GRAY8, PF_GRAY8)(
        Span(0.5f, 13.0f, -0.5f, 4.125f, 1.0f, -0.25f), kContext, kRow.data(), 13, PF_GRAY8);
    const int aiRows[12] = {4, 4, 4, 3, 3, 3, 3, 2, 2, 2, 2, 1};
    EXPECT_EQ(0xEE, kRow[0]);
    for (int c = 1; c < 13; c++)
        EXPECT_EQ(aiRows[c - 1] * 16 + (c - 1), kRow[c]) << "column " << c;
}

TEST(SpanFillers, ColumnsEndBeforeTheRightEdgeAndStayInTheClip)
{
    STexture kTexture(1, 1, PF_GRAY8);
    kTexture.SetGrey(0, 0, 1);
    const RasterContext kContext = Context(kTexture, 255);
    struct SCase
    {
        float fLeft, fRight;
        int iClip;
        const char* pcCovered;
    };
    const SCase akCases[] = {
        {1.0f, 4.0f, 6, "011100"},  {0.0000001f, 3.0000001f, 6, "111000"},
        {-2.5f, 2.5f, 6, "111000"}, {3.2f, 9.0f, 6, "000011"},
        {4.0f, 4.0f, 6, "000000"},  {5.0f, 2.0f, 6, "000000"},
    };
    for (const SCase& c : akCases)
    {
        std::vector<unsigned char> kRow(6, 0);
        RasterPickFiller(RASTER_MODE_NEAREST, PF_GRAY8, PF_GRAY8)(
            Span(c.fLeft, c.fRight, 0, 0, 0, 0), kContext, kRow.data(), c.iClip, PF_GRAY8);
        std::string kCovered;
        for (unsigned char b : kRow)
            kCovered += b ? '1' : '0';
        EXPECT_EQ(c.pcCovered, kCovered) << c.fLeft << " .. " << c.fRight;
    }
}

TEST(SpanFillers, BilinearFollowsTheFormulaAtEverySample)
{
    // Random samples over and around random 8-bit textures, against the
    // formula per channel: t00 + fx(t10 - t00) + fy(t01 - t00)
    // + fx fy (t11 + t00 - t10 - t01), truncated; outside, the pixel stays.
    std::mt19937 kRandom(11);
    std::uniform_real_distribution<float> kU(-1.5f, 8.0f), kV(-1.5f, 6.0f);
    for (int iFormat : {PF_BGR24, PF_BGRA32, PF_GRAY8})
    {
        const int iBpp = Bytes(iFormat);
        STexture kTexture(7, 5, iFormat);
        for (unsigned char& b : kTexture.m_kBytes)
            b = (unsigned char)kRandom();
        auto texel = [&](int x, int y, int c)
        { return (int)kTexture.m_kBytes[((size_t)y * 7 + x) * iBpp + c]; };
        for (int n = 0; n < 3000; n++)
        {
            const float u = n < 4 ? (n & 1 ? 6.0f : 6.5f) : kU(kRandom);
            const float v = n < 4 ? (n & 2 ? 4.0f : 4.5f) : kV(kRandom);
            const std::vector<unsigned char> kBefore(iBpp, 0xA5);
            const std::vector<unsigned char> kOut =
                Sample(RASTER_MODE_BILINEAR, iFormat, kTexture, u, v, kBefore);
            std::vector<unsigned char> kWant = kBefore;
            if (u > -1.0f && u < 7.0f && v > -1.0f && v < 5.0f)
            {
                const int x = (int)u, y = (int)v, xn = x < 6 ? x + 1 : x, yn = y < 4 ? y + 1 : y;
                const float fx = u - (float)x, fy = v - (float)y;
                for (int c = 0; c < iBpp; c++)
                {
                    const int t00 = texel(x, y, c), t10 = texel(xn, y, c);
                    const int t01 = texel(x, yn, c), t11 = texel(xn, yn, c);
                    float r = (float)t00 + fx * (float)(t10 - t00);
                    r = r + fy * (float)(t01 - t00);
                    r = r + fx * fy * (float)(t11 + t00 - t10 - t01);
                    kWant[c] = (unsigned char)std::min(255, std::max(0, (int)r));
                }
            }
            ASSERT_EQ(kWant, kOut) << "format " << iFormat << " at " << u << ", " << v;
        }
    }
}
