#include "engine/core/TriangleRasterizer.h"

#include "engine/core/PixelBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
// A surface over exactly its rows, with no slack after the last pixel, so
// that any access beyond a pixel shows under AddressSanitizer.
struct SSurface
{
    std::vector<unsigned char> m_kBytes;
    RasterSurface m_k{};

    SSurface(int iWidth, int iHeight, int iFormat, unsigned char ucFill = 0, int iRowBytes = 0)
    {
        const int iBpp = iFormat == PF_BGRA32  ? 4
                         : iFormat == PF_BGR24 ? 3
                         : iFormat == PF_GRAY8 ? 1
                                               : 2;
        const int iRow = iRowBytes ? iRowBytes : iWidth * iBpp;
        m_kBytes.assign((size_t)iRow * (iHeight - 1) + (size_t)iWidth * iBpp, ucFill);
        EXPECT_EQ(TR_OK,
                  RasterSurfaceInit(&m_k, iWidth, iHeight, iFormat, m_kBytes.data(), iRowBytes));
    }
    unsigned char* At(int x, int y)
    {
        return m_kBytes.data() + (size_t)y * m_k.m_iRowBytes + (size_t)x * m_k.m_iBytesPerPixel;
    }
};

// Quadrangle (0, 1, 2), (2, 3, 0) in the order the engine draws it.
const uint32_t QUAD[6] = {0, 1, 2, 2, 3, 0};

// Draws triangles from a 1x1 white grey texture: every covered pixel turns
// 255.
int DrawMarks(SSurface& kTarget, const std::vector<float>& kXY, const std::vector<uint32_t>& kTris,
              int iMode = RASTER_MODE_NEAREST)
{
    SSurface kWhite(1, 1, PF_GRAY8, 255);
    std::vector<float> kVerts, kUVs;
    for (size_t i = 0; i < kXY.size() / 2; i++)
    {
        kVerts.insert(kVerts.end(), {kXY[i * 2], kXY[i * 2 + 1], 0.0f});
        kUVs.insert(kUVs.end(), {0.0f, 0.0f});
    }
    RasterWorkArea kWork;
    return RasterizeTrianglesStatus(&kWork, &kWhite.m_k, &kTarget.m_k, (int)kXY.size() / 2,
                                    kVerts.data(), kUVs.data(), (int)kTris.size() / 3, kTris.data(),
                                    iMode, 0, 255);
}

// How many of the quadrangle's two triangles cover each pixel.
std::vector<int> Coverage(int iWidth, int iHeight, const std::vector<float>& kQuad)
{
    std::vector<int> kCount((size_t)iWidth * iHeight, 0);
    for (int t = 0; t < 2; t++)
    {
        SSurface kTarget(iWidth, iHeight, PF_GRAY8);
        EXPECT_EQ(TR_OK,
                  DrawMarks(kTarget, kQuad, {QUAD[t * 3], QUAD[t * 3 + 1], QUAD[t * 3 + 2]}));
        for (size_t i = 0; i < kCount.size(); i++)
            kCount[i] += kTarget.m_kBytes[i] == 255;
    }
    return kCount;
}

// Signed distance of p from the directed edge a->b, scaled to length.
double EdgeSide(double ax, double ay, double bx, double by, double px, double py)
{
    return ((bx - ax) * (py - ay) - (by - ay) * (px - ax)) / std::hypot(bx - ax, by - ay);
}
} // namespace

TEST(TriangleRasterizer, WorkAreaTakesWholeBlocksFirstFit)
{
    RasterWorkArea kWork;
    ASSERT_EQ(TR_OK, RasterInitWorkArea(&kWork));
    struct SCase
    {
        int iBytes;
        int iFirstBlock;
        int iBlocks;
    };
    // 0 bytes still take a block; 1,020 fit one; 1,021 need two; 300
    // triangles (3,600 bytes) need four.
    const SCase akCases[] = {{0, 0, 1}, {1020, 1, 1}, {1021, 2, 2}, {300 * 12, 4, 4}};
    std::vector<void*> kRuns;
    for (const SCase& c : akCases)
    {
        void* p = RasterWorkAlloc(&kWork, c.iBytes);
        ASSERT_EQ((void*)kWork.m_aucBlocks[c.iFirstBlock], p) << c.iBytes;
        EXPECT_EQ(RASTER_BLOCK_FIRST, kWork.m_aiMap[c.iFirstBlock]);
        for (int j = 1; j < c.iBlocks; j++)
            EXPECT_EQ(RASTER_BLOCK_FOLLOW, kWork.m_aiMap[c.iFirstBlock + j]);
        kRuns.push_back(p);
    }
    // Blocks 8 and 9 are left: three blocks do not fit, two do.
    EXPECT_EQ(nullptr, RasterWorkAlloc(&kWork, 2041));
    // Freeing the two-block run lets a two-block request reuse it first.
    RasterWorkFree(&kWork, kRuns[2]);
    EXPECT_EQ(0, kWork.m_aiMap[2]);
    EXPECT_EQ(0, kWork.m_aiMap[3]);
    EXPECT_EQ(RASTER_BLOCK_FIRST, kWork.m_aiMap[4]);
    EXPECT_EQ((void*)kWork.m_aucBlocks[2], RasterWorkAlloc(&kWork, 2040));
    EXPECT_EQ(nullptr, RasterWorkAlloc(&kWork, RASTER_WORK_AREA_BYTES + 1));
}

TEST(TriangleRasterizer, GeometryThatDoesNotFitIsNoMemory)
{
    // The context takes one block; vertices 12, texture coordinates 8 and
    // triangles 12 bytes each, every array in whole blocks of 1,020 bytes.
    struct SCase
    {
        int iVertices;
        int iTriangles;
        int iStatus;
    };
    const SCase akCases[] = {
        {255, 300, TR_OK},        // 1 + 3 + 4 + 2 blocks: exactly the ten
        {256, 300, TR_NO_MEMORY}, // vertices take 4 blocks, texture coordinates 3
        {4, 851, TR_NO_MEMORY},   // 10,212 bytes of triangles
        {851, 1, TR_NO_MEMORY},
    };
    SSurface kTexture(2, 2, PF_BGR24, 9), kTarget(8, 8, PF_BGR24);
    for (const SCase& c : akCases)
    {
        std::vector<float> kVerts((size_t)c.iVertices * 3, 1.0f),
            kUVs((size_t)c.iVertices * 2, 0.5f);
        std::vector<uint32_t> kTris((size_t)c.iTriangles * 3, 0);
        RasterWorkArea kWork;
        EXPECT_EQ(c.iStatus, RasterizeTrianglesStatus(
                                 &kWork, &kTexture.m_k, &kTarget.m_k, c.iVertices, kVerts.data(),
                                 kUVs.data(), c.iTriangles, kTris.data(), RASTER_MODE_BOX, 0, 255))
            << c.iVertices << " vertices, " << c.iTriangles << " triangles";
        EXPECT_EQ(c.iStatus > 0 ? 1 : 0,
                  RasterizeTriangles(&kWork, &kTexture.m_k, &kTarget.m_k, c.iVertices,
                                     kVerts.data(), kUVs.data(), c.iTriangles, kTris.data(),
                                     RASTER_MODE_BOX, 0));
    }
}

TEST(TriangleRasterizer, TwoTrianglesOverARectangleCoverEveryPixelOnce)
{
    const int aiSizes[][2] = {{1, 1}, {7, 5}, {13, 7}, {5, 31}, {64, 64}};
    for (const auto& s : aiSizes)
    {
        const float w = (float)s[0], h = (float)s[1];
        std::vector<int> kCount = Coverage(s[0], s[1], {0, 0, 0, h, w, h, w, 0});
        for (size_t i = 0; i < kCount.size(); i++)
            ASSERT_EQ(1, kCount[i]) << s[0] << "x" << s[1] << " pixel " << i;
    }
}

namespace
{
// Every pixel centre inside the quadrangle is covered exactly once, the
// shared diagonal included, and none outside; centres within 1e-3 of the
// outline may go either way.
void ExpectCoveredOnce(int W, int H, const std::vector<float>& kQuad, const std::string& kWhat)
{
    std::vector<int> kCount = Coverage(W, H, kQuad);
    double dArea = 0; // orientation of the outline, so that inside has one sign
    for (int i = 0; i < 4; i++)
        dArea +=
            kQuad[i * 2] * kQuad[(i + 1) % 4 * 2 + 1] - kQuad[(i + 1) % 4 * 2] * kQuad[i * 2 + 1];
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
        {
            double dMin = 1e9;
            for (int i = 0; i < 4; i++)
            {
                const int j = (i + 1) % 4;
                const double d =
                    EdgeSide(kQuad[i * 2], kQuad[i * 2 + 1], kQuad[j * 2], kQuad[j * 2 + 1], x, y);
                dMin = std::min(dMin, dArea > 0 ? d : -d);
            }
            const int iCount = kCount[(size_t)y * W + x];
            const int iWant = dMin > 1e-3 ? 1 : dMin < -1e-3 ? 0 : iCount;
            ASSERT_LE(iCount, 1) << kWhat << " pixel " << x << "," << y;
            ASSERT_EQ(iWant, iCount) << kWhat << " pixel " << x << "," << y;
        }
}
} // namespace

TEST(TriangleRasterizer, TurnedQuadranglesShareTheirDiagonalWithoutGapsOrOverlaps)
{
    std::mt19937 kRandom(7);
    std::uniform_real_distribution<float> kAngle(0.0f, 6.2831853f), kJitter(-0.2f, 0.2f);
    for (int n = 0; n < 60; n++)
    {
        const float fA = kAngle(kRandom), c = std::cos(fA), s = std::sin(fA);
        const float hw = 19.0f + kJitter(kRandom) * 20, hh = 11.0f + kJitter(kRandom) * 20;
        const float ax[4] = {-hw, -hw, hw, hw}, ay[4] = {-hh, hh, hh, -hh};
        std::vector<float> kQuad;
        for (int i = 0; i < 4; i++)
            kQuad.insert(kQuad.end(), {ax[i] * c - ay[i] * s + 24.0f + kJitter(kRandom),
                                       ax[i] * s + ay[i] * c + 24.0f + kJitter(kRandom)});
        ExpectCoveredOnce(48, 48, kQuad, "quad " + std::to_string(n));
    }
}

TEST(TriangleRasterizer, TurnedPicturesLeaveNoSpeckOnTheDiagonal)
{
    // A picture turned about its centre, as the free rotation draws it: over
    // hundreds of rows, edges stepped row by row drift apart between the two
    // triangles and leave single pixels uncovered or covered twice.
    const int W = 300, H = 200;
    for (int i = 1; i <= 12; i++)
    {
        const float a = (float)i * 0.5f * 3.14159265f / 180.0f, c = std::cos(a), s = std::sin(a);
        const float ax[4] = {0, 0, (float)W, (float)W}, ay[4] = {0, (float)H, (float)H, 0};
        std::vector<float> kQuad;
        for (int k = 0; k < 4; k++)
        {
            const float dx = ax[k] - W / 2.0f, dy = ay[k] - H / 2.0f;
            kQuad.insert(kQuad.end(), {dx * c - dy * s + W / 2.0f, dx * s + dy * c + H / 2.0f});
        }
        ExpectCoveredOnce(W, H, kQuad, std::to_string(i * 0.5) + " degrees");
    }
}

TEST(TriangleRasterizer, RowsAndColumnsStartWithinAMillionthOfAnInteger)
{
    // A flat top at y and a vertical left edge at x: the first covered row
    // and column.
    struct SCase
    {
        float fStart;
        int iFirst;
    };
    const SCase akCases[] = {{2.0f, 2}, {2.0000001f, 2}, {2.1f, 3}, {1.9999999f, 2}, {1.5f, 2}};
    for (const SCase& c : akCases)
    {
        SSurface kRows(12, 12, PF_GRAY8);
        ASSERT_EQ(TR_OK, DrawMarks(kRows, {0, c.fStart, 11, c.fStart, 0, c.fStart + 8}, {0, 1, 2}));
        int iFirstRow = -1;
        for (int y = 0; y < 12 && iFirstRow < 0; y++)
            if (*kRows.At(0, y) == 255)
                iFirstRow = y;
        EXPECT_EQ(c.iFirst, iFirstRow) << "y = " << c.fStart;

        SSurface kCols(12, 12, PF_GRAY8);
        ASSERT_EQ(TR_OK, DrawMarks(kCols, {c.fStart, 0, c.fStart, 11, c.fStart + 8, 0}, {0, 1, 2}));
        int iFirstCol = -1;
        for (int x = 0; x < 12 && iFirstCol < 0; x++)
            if (*kCols.At(x, 0) == 255)
                iFirstCol = x;
        EXPECT_EQ(c.iFirst, iFirstCol) << "x = " << c.fStart;
    }
}

TEST(TriangleRasterizer, BadInputIsRefusedBeforeAnythingIsDrawn)
{
    SSurface kTexture(2, 2, PF_BGR24, 200);
    const float afVerts[12] = {0, 0, 0, 0, 8, 0, 8, 8, 0, 8, 0, 0};
    const float afUVs[8] = {0, 0, 0, 1, 1, 1, 1, 0};
    // The first triangle is good; the second names vertex 4 of 4.
    const uint32_t auiBadIndex[6] = {0, 1, 2, 2, 3, 4};
    struct SCase
    {
        const char* pcWhat;
        const uint32_t* puiTris;
        int iMode;
        bool bTexture;
        int iStatus;
    };
    const SCase akCases[] = {
        {"index equal to the vertex count", auiBadIndex, RASTER_MODE_BOX, true, TR_BAD_INDEX},
        {"mode 4", QUAD, 4, true, TR_BAD_ARGUMENT},
        {"mode -1", QUAD, -1, true, TR_BAD_ARGUMENT},
        {"no texture", QUAD, RASTER_MODE_BOX, false, TR_BAD_ARGUMENT},
        {"no triangles", nullptr, RASTER_MODE_BOX, true, TR_BAD_ARGUMENT},
    };
    for (const SCase& c : akCases)
    {
        SSurface kTarget(8, 8, PF_BGR24, 17);
        RasterWorkArea kWork;
        EXPECT_EQ(c.iStatus, RasterizeTrianglesStatus(&kWork, c.bTexture ? &kTexture.m_k : nullptr,
                                                      &kTarget.m_k, 4, afVerts, afUVs, 2, c.puiTris,
                                                      c.iMode, 0, 255))
            << c.pcWhat;
        for (unsigned char b : kTarget.m_kBytes)
            ASSERT_EQ(17, b) << c.pcWhat;
    }
}

TEST(TriangleRasterizer, MissingTextureCoordinatesAreNoData)
{
    SSurface kTexture(2, 2, PF_BGR24, 200), kTarget(8, 8, PF_BGR24, 17);
    const float afVerts[12] = {0, 0, 0, 0, 8, 0, 8, 8, 0, 8, 0, 0};
    const float afUVs[6] = {0, 0, 0, 1, 1, 1};
    RasterWorkArea kWork;
    RasterContext* pContext = nullptr;
    ASSERT_EQ(TR_OK, RasterInitWorkArea(&kWork));
    ASSERT_EQ(TR_OK, RasterCreateContext(&kWork, &pContext));
    ASSERT_EQ(TR_OK, RasterSetGeometry(&kWork, pContext, 4, afVerts, 2, QUAD));
    ASSERT_EQ(TR_OK, RasterSetTexture(&kWork, pContext, &kTexture.m_k));
    // No coordinates at all, then coordinates for three of the four vertices.
    EXPECT_EQ(TR_NO_DATA, RasterDraw(pContext, 0, 8, 0, 8, RASTER_MODE_BOX, 0, &kTarget.m_k));
    ASSERT_EQ(TR_OK, RasterSetUVs(&kWork, pContext, 3, afUVs));
    EXPECT_EQ(TR_NO_DATA, RasterDraw(pContext, 0, 8, 0, 8, RASTER_MODE_BOX, 0, &kTarget.m_k));
    for (unsigned char b : kTarget.m_kBytes)
        ASSERT_EQ(17, b);
    // Edges need no texture coordinates.
    EXPECT_EQ(TR_OK, RasterDraw(pContext, 0, 8, 0, 8, RASTER_MODE_EDGES, 0, &kTarget.m_k));
    EXPECT_EQ(TR_OK, RasterDestroyContext(&kWork, pContext));
    for (int i = 0; i < RASTER_BLOCK_COUNT; i++)
        EXPECT_EQ(0, kWork.m_aiMap[i]);
}

TEST(TriangleRasterizer, TrianglesOnOneLineDrawNothing)
{
    const std::vector<float> akLines[] = {
        {1, 3, 5, 3, 9, 3},          // horizontal
        {4, 1, 4, 5, 4, 9},          // vertical
        {4, 1, 4.0000005f, 5, 4, 9}, // vertical within a millionth
    };
    for (const auto& kXY : akLines)
    {
        SSurface kTarget(12, 12, PF_GRAY8);
        EXPECT_EQ(TR_OK, DrawMarks(kTarget, kXY, {0, 1, 2}));
        for (unsigned char b : kTarget.m_kBytes)
            ASSERT_EQ(0, b);
    }
}

TEST(TriangleRasterizer, CullingKeepsOneWinding)
{
    // (0, 1, 2) turns one way, (0, 2, 1) the other.
    const std::vector<float> kXY = {1, 1, 1, 9, 9, 9};
    for (int iCull : {1, -1})
    {
        int aiDrawn[2];
        for (int t = 0; t < 2; t++)
        {
            SSurface kWhite(1, 1, PF_GRAY8, 255), kTarget(10, 10, PF_GRAY8);
            const float afVerts[9] = {1, 1, 0, 1, 9, 0, 9, 9, 0};
            const float afUVs[6] = {0, 0, 0, 0, 0, 0};
            const uint32_t auiTris[2][3] = {{0, 1, 2}, {0, 2, 1}};
            RasterWorkArea kWork;
            ASSERT_EQ(1, RasterizeTriangles(&kWork, &kWhite.m_k, &kTarget.m_k, 3, afVerts, afUVs, 1,
                                            auiTris[t], RASTER_MODE_NEAREST, iCull));
            aiDrawn[t] = *kTarget.At(2, 7) == 255;
        }
        EXPECT_NE(aiDrawn[0], aiDrawn[1]) << "cull " << iCull;
    }
}

TEST(TriangleRasterizer, EdgeModeDrawsTheThreeSidesWhite)
{
    SSurface kTarget(12, 10, PF_BGR24);
    ASSERT_EQ(TR_OK, DrawMarks(kTarget, {1.7f, 1.2f, 9.9f, 1.0f, 1.0f, 7.5f}, {0, 1, 2},
                               RASTER_MODE_EDGES));
    auto lit = [&](int x, int y)
    {
        const unsigned char* p = kTarget.At(x, y);
        return p[0] == 255 && p[1] == 255 && p[2] == 255;
    };
    // End points truncate to (9, 1), (1, 1), (1, 7): a horizontal side of
    // 9 pixels, a vertical one of 7, and the long side by the error term.
    for (int x = 1; x <= 9; x++)
        EXPECT_TRUE(lit(x, 1)) << x;
    for (int y = 1; y <= 7; y++)
        EXPECT_TRUE(lit(1, y)) << y;
    const int aiDiagonal[][2] = {{8, 2}, {7, 3}, {6, 3}, {5, 4}, {4, 5}, {3, 6}, {2, 6}};
    int iLit = 0;
    for (int y = 2; y < 10; y++)
        for (int x = 2; x < 12; x++)
            iLit += lit(x, y);
    EXPECT_EQ(7, iLit);
    for (const auto& p : aiDiagonal)
        EXPECT_TRUE(lit(p[0], p[1])) << p[0] << "," << p[1];
    EXPECT_FALSE(lit(3, 3));
    EXPECT_FALSE(lit(10, 1));
    EXPECT_FALSE(lit(1, 8));
    EXPECT_FALSE(lit(0, 0));
}

TEST(TriangleRasterizer, EdgesFarOutsideAreClippedQuickly)
{
    SSurface kTarget(16, 16, PF_GRAY8);
    ASSERT_EQ(TR_OK, DrawMarks(kTarget, {-3e9f, 4.0f, 3e9f, 4.0f, 8.0f, 1e30f}, {0, 1, 2},
                               RASTER_MODE_EDGES));
    for (int x = 0; x < 16; x++)
        EXPECT_EQ(255, *kTarget.At(x, 4)) << x;
}

TEST(TriangleRasterizer, PaddedRowsAreAddressedByTheirStride)
{
    // The same drawing into packed rows and into rows padded to 40 bytes
    // gives the same pixels, and the padding is never written.
    SSurface kTexture(4, 4, PF_BGR24);
    for (size_t i = 0; i < kTexture.m_kBytes.size(); i++)
        kTexture.m_kBytes[i] = (unsigned char)(i * 7 + 1);
    const float afVerts[12] = {0, 0, 0, 0, 9, 0, 11, 9, 0, 11, 0, 0};
    const float afUVs[8] = {0, 0, 0, 1, 1, 1, 1, 0};
    for (int iMode : {RASTER_MODE_BILINEAR, RASTER_MODE_BOX, RASTER_MODE_NEAREST})
    {
        SSurface kPacked(11, 9, PF_BGR24), kPadded(11, 9, PF_BGR24, 0xAB, 40);
        RasterWorkArea kWork;
        ASSERT_EQ(1, RasterizeTriangles(&kWork, &kTexture.m_k, &kPacked.m_k, 4, afVerts, afUVs, 2,
                                        QUAD, iMode, 0, 255));
        ASSERT_EQ(1, RasterizeTriangles(&kWork, &kTexture.m_k, &kPadded.m_k, 4, afVerts, afUVs, 2,
                                        QUAD, iMode, 0, 255));
        for (int y = 0; y < 9; y++)
        {
            EXPECT_EQ(0, memcmp(kPacked.At(0, y), kPadded.At(0, y), 33))
                << "mode " << iMode << " row " << y;
            for (int i = 33; i < 40 && y < 8; i++)
                EXPECT_EQ(0xAB, kPadded.At(0, y)[i]);
        }
    }
}

TEST(TriangleRasterizer, BilinearFollowsTheFourTexelFormula)
{
    // A 2x2 texture sampled at (0.25, 0.75): each channel
    // t00 + fx(t10 - t00) + fy(t01 - t00) + fx fy (t11 + t00 - t10 - t01),
    // truncated. The 32-bit texture carries alpha through the same formula.
    for (int iFormat : {PF_BGR24, PF_BGRA32})
    {
        const int iBpp = iFormat == PF_BGRA32 ? 4 : 3;
        SSurface kTexture(2, 2, iFormat);
        const int aiColour[4] = {0, 100, 40, 200}, aiAlpha[4] = {255, 55, 155, 15};
        for (int i = 0; i < 4; i++)
        {
            unsigned char* p = kTexture.At(i % 2, i / 2);
            memset(p, aiColour[i], 3);
            if (iBpp == 4)
                p[3] = (unsigned char)aiAlpha[i];
        }
        // One target pixel at (0, 0) whose sample is (fu, fv) in texels: a
        // triangle over it with texture coordinates chosen so that u and v
        // at the pixel are exactly those.
        const float fu = 0.25f, fv = 0.75f;
        SSurface kTarget(1, 1, iFormat, 0x11);
        const float afVerts[9] = {0, 0, 0, 0, 4, 0, 4, 0, 0};
        const float afUVs[6] = {fu / 2, fv / 2, fu / 2, fv / 2, fu / 2, fv / 2};
        const uint32_t auiTri[3] = {0, 1, 2};
        RasterWorkArea kWork;
        ASSERT_EQ(1, RasterizeTriangles(&kWork, &kTexture.m_k, &kTarget.m_k, 3, afVerts, afUVs, 1,
                                        auiTri, RASTER_MODE_BILINEAR, 0, 255));
        auto formula = [&](const int* t)
        {
            return (int)((float)t[0] + fu * (t[1] - t[0]) + fv * (t[2] - t[0]) +
                         fu * fv * (t[3] + t[0] - t[1] - t[2]));
        };
        const int iColour = formula(aiColour); // 0 + 25 + 30 + 11.25 = 66
        EXPECT_EQ(66, iColour);
        for (int c = 0; c < 3; c++)
            EXPECT_EQ(iColour, kTarget.At(0, 0)[c]) << "format " << iFormat;
        if (iBpp == 4)
        {
            EXPECT_EQ(141, kTarget.At(0, 0)[3]); // 255 - 50 - 75 + 11.25
        }
    }
}

TEST(TriangleRasterizer, BilinearLeavesPixelsWhoseSampleIsOutside)
{
    // The texture is mapped onto the left half only through coordinates
    // that run to u = 2: the right half samples beyond the texture.
    SSurface kTexture(4, 1, PF_BGR24, 90), kTarget(8, 2, PF_BGR24, 5);
    const float afVerts[12] = {0, 0, 0, 0, 2, 0, 8, 2, 0, 8, 0, 0};
    const float afUVs[8] = {0, 0, 0, 0.5f, 2, 0.5f, 2, 0};
    RasterWorkArea kWork;
    ASSERT_EQ(1, RasterizeTriangles(&kWork, &kTexture.m_k, &kTarget.m_k, 4, afVerts, afUVs, 2, QUAD,
                                    RASTER_MODE_BILINEAR, 0, 255));
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 8; x++)
            EXPECT_EQ(x < 4 ? 90 : 5, kTarget.At(x, y)[0]) << x << "," << y;
}
