/*
 * Checks PixelBufferAlphaBlend on small pictures held in memory. Single-pixel blends pin the exact
 * rounding for each pair of formats, and pictures with numbered columns show which source column
 * landed where after clipping. Further tests cover refused formats, buffers without pixels, and a
 * picture blended onto itself. The picture helper creates its buffer on construction and destroys
 * it at the end of the scope, so the tests do no cleanup of their own.
 */
#include "engine/core/AlphaBlend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
typedef std::vector<unsigned char> Bytes;

// Owns one pixel buffer for the length of a scope. The tests keep instances as locals and pass the
// buffer's address to the blend, never copying the struct.
struct SPicture
{
    CPixelBuffer m_k;

    SPicture(int iWidth, int iHeight, int iFormat)
    {
        // A fatal gtest assertion cannot be used in a constructor, so a failed creation is
        // reported but the test carries on.
        EXPECT_TRUE(PixelBufferCreate(&m_k, iWidth, iHeight, iFormat, 0));
    }
    // One pixel.
    SPicture(int iFormat, const Bytes& kPixel) : SPicture(1, 1, iFormat) { Set(0, 0, kPixel); }
    ~SPicture() { PixelBufferDestroy(&m_k); }
    unsigned char* At(int x, int y)
    {
        // Rows are found by the stride, not by width times pixel size, so padding at the end of a
        // row is skipped. The casts make the products size_t rather than int.
        return m_k.m_pucPixels + (size_t)y * m_k.m_iStride + (size_t)x * m_k.m_iBytesPerPixel;
    }
    // Copies as many bytes as the list holds, so the list must not be longer than the target's
    // pixel.
    void Set(int x, int y, const Bytes& kPixel) { memcpy(At(x, y), kPixel.data(), kPixel.size()); }
    Bytes Get(int x, int y) { return Bytes(At(x, y), At(x, y) + m_k.m_iBytesPerPixel); }
    // Column x of every row holds x + 1 in its first byte.
    void NumberColumns()
    {
        // All bytes of a pixel get the same number. Counting from 1 leaves 0 to mean "not
        // written", and x + 1 must fit a byte, so this suits widths up to 255.
        for (int y = 0; y < m_k.m_iHeight; y++)
            for (int x = 0; x < m_k.m_iWidth; x++)
                memset(At(x, y), x + 1, (size_t)m_k.m_iBytesPerPixel);
    }
};
} // namespace

// The expected values are exact, so a change in rounding fails here even if the picture would look
// the same.
TEST(AlphaBlend, BlendingFigures)
{
    struct SCase
    {
        const char* pcWhat;
        int iTarget, iSource;
        Bytes kDst, kSrc;
        int iOpacity;
        Bytes kOut;
    };
    // Bytes stand in the order blue, green, red, alpha. The figures fit a weight of (opacity + 1)
    // / 256: at 127, 255 * 128 >> 8 gives 127 on black, and 255 + (-255 * 128 >> 8) = 255 - 128
    // gives 127 on white. In the darkening case a weight of 129 gives -32895, which an arithmetic
    // shift by 8 takes down to -129, hence 126; a division that truncates would give -128 and 127.
    const SCase akCases[] = {
        {"32 on transparent black",
         PF_BGRA32,
         PF_BGRA32,
         {0, 0, 0, 0},
         {200, 200, 200, 128},
         255,
         {198, 198, 198, 129}},
        {"32 on opaque black",
         PF_BGRA32,
         PF_BGRA32,
         {0, 0, 0, 255},
         {200, 200, 200, 128},
         255,
         {100, 100, 100, 255}},
        {"32 opaque at full opacity copies",
         PF_BGRA32,
         PF_BGRA32,
         {1, 2, 3, 4},
         {10, 20, 30, 255},
         255,
         {10, 20, 30, 255}},
        {"32 opaque at half opacity",
         PF_BGRA32,
         PF_BGRA32,
         {0, 0, 0, 255},
         {200, 200, 200, 255},
         128,
         {100, 100, 100, 255}},
        {"32 transparent source at full opacity",
         PF_BGRA32,
         PF_BGRA32,
         {5, 6, 7, 8},
         {200, 1, 2, 0},
         255,
         {5, 6, 7, 8}},
        {"32 transparent source at low opacity",
         PF_BGRA32,
         PF_BGRA32,
         {5, 6, 7, 8},
         {200, 1, 2, 0},
         30,
         {5, 6, 7, 8}},
        {"24 on 24 at 127, black target",
         PF_BGR24,
         PF_BGR24,
         {0, 0, 0},
         {255, 255, 255},
         127,
         {127, 127, 127}},
        {"24 on 24 at 127, white target",
         PF_BGR24,
         PF_BGR24,
         {255, 255, 255},
         {0, 0, 0},
         127,
         {127, 127, 127}},
        {"24 on 24 at 255 copies", PF_BGR24, PF_BGR24, {9, 9, 9}, {1, 2, 3}, 255, {1, 2, 3}},
        {"only the low byte of the opacity counts",
         PF_BGR24,
         PF_BGR24,
         {9, 9, 9},
         {1, 2, 3},
         0x1FF,
         {1, 2, 3}},
        {"24 on 32 writes colour and opacity",
         PF_BGRA32,
         PF_BGR24,
         {1, 2, 3, 4},
         {10, 20, 30},
         64,
         {10, 20, 30, 64}},
        {"32 on 24 transparent",
         PF_BGR24,
         PF_BGRA32,
         {5, 6, 7},
         {200, 200, 200, 0},
         255,
         {5, 6, 7}},
        {"32 on 24 opaque copies",
         PF_BGR24,
         PF_BGRA32,
         {5, 6, 7},
         {200, 201, 202, 255},
         255,
         {200, 201, 202}},
        {"32 on 24 by alpha",
         PF_BGR24,
         PF_BGRA32,
         {0, 0, 0},
         {200, 200, 200, 128},
         255,
         {100, 100, 100}},
        {"32 on 24 by opacity",
         PF_BGR24,
         PF_BGRA32,
         {0, 0, 0},
         {200, 200, 200, 255},
         100,
         {78, 78, 78}},
        {"32 on 24 by both",
         PF_BGR24,
         PF_BGRA32,
         {0, 0, 0},
         {200, 200, 200, 128},
         100,
         {39, 39, 39}},
        {"32 on 24 darkens by an arithmetic shift",
         PF_BGR24,
         PF_BGRA32,
         {255, 255, 255},
         {0, 0, 0, 128},
         255,
         {126, 126, 126}},
    };
    for (const SCase& c : akCases)
    {
        SPicture kDst(c.iTarget, c.kDst), kSrc(c.iSource, c.kSrc);
        ASSERT_TRUE(PixelBufferAlphaBlend(&kDst.m_k, 0, 0, &kSrc.m_k, 0, 0, 1, 1, c.iOpacity))
            << c.pcWhat;
        // The whole pixel is compared, so for 32-bit targets the resulting alpha is checked too.
        EXPECT_EQ(c.kOut, kDst.Get(0, 0)) << c.pcWhat;
    }
}

TEST(AlphaBlend, RectangleIsClippedToBothPictures)
{
    // Target 25 x 4, source 30 x 3: which target columns get which source
    // column, or a refusal.
    struct SCase
    {
        // iFirstDst and iLastDst are inclusive target columns, iFirstSrc is the source column that
        // lands on iFirstDst, and iRows is the number of rows written.
        int iDstX, iDstY, iSrcX, iSrcY, iWidth, iHeight;
        bool bDone;
        int iFirstDst, iLastDst, iFirstSrc, iRows;
    };
    // In the third case the overhangs are 2 and 5. Five columns are dropped from both sides, so
    // the target starts at -2 + 5 = 3 and the source at 0. Of the 35 columns left, the target has
    // room for 22, columns 3 to 24.
    const SCase akCases[] = {
        {-10, 0, 0, 0, 30, 3, true, 0, 19, 10, 3}, // shortened by the overhang of 10
        {5, 0, -3, 0, 10, 3, true, 8, 14, 0, 3},   // the source overhang moves both
        {-2, 1, -5, 0, 40, 9, true, 3, 24, 0, 3},  // the larger overhang counts; 3 rows fit
        {25, 0, 0, 0, 5, 1, false, 0, 0, 0, 0},    // at the target's width
        {0, 4, 0, 0, 5, 1, false, 0, 0, 0, 0},     // at the target's height
        {0, 0, 30, 0, 5, 1, false, 0, 0, 0, 0},    // at the source's width
        {-40, 0, 0, 0, 30, 3, false, 0, 0, 0, 0},  // nothing left
        {0, 0, 0, 0, 0, 3, false, 0, 0, 0, 0},     // empty
    };
    for (const SCase& c : akCases)
    {
        SPicture kDst(25, 4, PF_BGR24), kSrc(30, 3, PF_BGR24);
        kSrc.NumberColumns();
        const std::string kWhat = std::to_string(c.iDstX) + "," + std::to_string(c.iSrcX);
        ASSERT_EQ(c.bDone, PixelBufferAlphaBlend(&kDst.m_k, c.iDstX, c.iDstY, &kSrc.m_k, c.iSrcX,
                                                 c.iSrcY, c.iWidth, c.iHeight, 255))
            << kWhat;
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 25; x++)
            {
                // The source row is 0 in all the cases, so the first row written is the target
                // row, or 0 if that is negative.
                const int iRow = y - std::max(c.iDstY, 0);
                const bool bIn =
                    c.bDone && x >= c.iFirstDst && x <= c.iLastDst && iRow >= 0 && iRow < c.iRows;
                // Source column s holds s + 1. In the first case target column 0 takes source
                // column 10 and must read 11. Pixels outside the rectangle, and all pixels after a
                // refusal, must still be 0.
                const int iWant = bIn ? c.iFirstSrc + (x - c.iFirstDst) + 1 : 0;
                ASSERT_EQ(iWant, kDst.At(x, y)[0]) << kWhat << " pixel " << x << "," << y;
            }
    }
}

TEST(AlphaBlend, RefusesOtherPairsAndMissingPixels)
{
    // The 565 picture is tried as a target and the grey one as a source, each paired with a 24-bit
    // picture. The default-made buffer has no pixels and is refused on either side.
    SPicture k565(4, 4, PF_RGB565), kBgr(4, 4, PF_BGR24), kGrey(4, 4, PF_GRAY8);
    CPixelBuffer kEmpty;
    EXPECT_FALSE(PixelBufferAlphaBlend(&k565.m_k, 0, 0, &kBgr.m_k, 0, 0, 4, 4, 255));
    EXPECT_FALSE(PixelBufferAlphaBlend(&kBgr.m_k, 0, 0, &kGrey.m_k, 0, 0, 4, 4, 255));
    EXPECT_FALSE(PixelBufferAlphaBlend(&kBgr.m_k, 0, 0, &kEmpty, 0, 0, 4, 4, 255));
    EXPECT_FALSE(PixelBufferAlphaBlend(&kEmpty, 0, 0, &kBgr.m_k, 0, 0, 4, 4, 255));
}

TEST(AlphaBlend, OntoItselfReadsThePictureAsItWas)
{
    // Shifting a picture right by two over itself gives what a separate
    // copy gives, not a smear of the first columns.
    SPicture kPicture(8, 2, PF_BGR24), kCopy(8, 2, PF_BGR24), kExpect(8, 2, PF_BGR24);
    kPicture.NumberColumns();
    kCopy.NumberColumns();
    kExpect.NumberColumns();
    // Eight columns placed at column 2 are clipped to six, so columns 2 to 7 take source columns 0
    // to 5. At opacity 200 the old target value also counts, so both pictures must start with the
    // same numbers.
    ASSERT_TRUE(PixelBufferAlphaBlend(&kExpect.m_k, 2, 0, &kCopy.m_k, 0, 0, 8, 2, 200));
    // Working from left to right in place, column 4 would read column 2 after it had been blended.
    // The result must match the blend from the separate copy.
    ASSERT_TRUE(PixelBufferAlphaBlend(&kPicture.m_k, 2, 0, &kPicture.m_k, 0, 0, 8, 2, 200));
    for (int x = 0; x < 8; x++)
        EXPECT_EQ(kExpect.Get(x, 1), kPicture.Get(x, 1)) << x;
}
