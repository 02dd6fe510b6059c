/*
 * Checks the two picture operations PixelBufferWarpQuad, which cuts a quadrangle out into an
 * upright picture, and PixelBufferRotate, which turns a picture inside its own frame. Each test
 * draws a source whose bytes depend on their position, runs the operation with and without
 * sampling, and compares pixels by the place they should have come from. Passing a null target, or
 * the source itself, asks for the result in place. Buffers owns the pixel buffers of a test, and
 * pixels are reached through a CBlockLock that must outlive the pointers taken from it.
 */
#include "engine/core/WarpQuad.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Owns the buffers a test makes.
class Buffers
{
public:
    // PixelBufferDestroy comes before delete because it still needs the structure. Tests never
    // free a buffer themselves, so an early return from an ASSERT leaks nothing.
    ~Buffers()
    {
        for (CPixelBuffer* p : m_kOwned)
        {
            PixelBufferDestroy(p);
            delete p;
        }
    }
    // A picture whose every byte tells where it came from (never 255 in the
    // colour bytes); 32-bit pictures get the given alpha, or varied alpha
    // when it is negative.
    CPixelBuffer* Picture(int iWidth, int iHeight, int iFormat, int iAlpha = 255,
                          int iStorage = PS_HEAP, int iAlign = 0)
    {
        // Storage kind and row alignment are set on the empty buffer first, so they are in place
        // when PixelBufferCreate runs.
        CPixelBuffer* p = Empty(iStorage, iAlign);
        EXPECT_TRUE(PixelBufferCreate(p, iWidth, iHeight, iFormat, 0));
        CBlockLock kLock(p->m_uiBlock);
        unsigned char* puc = kLock.GetPointer(p->m_pucPixels);
        for (int y = 0; y < iHeight; y++)
            for (int x = 0; x < iWidth; x++)
            {
                unsigned char* q = puc + (size_t)y * p->m_iStride + (size_t)x * p->m_iBytesPerPixel;
                // The modulus keeps these bytes at 0 to 249, so a fill of 255 can't be mistaken
                // for picture. Pixel (2, 3) gets 6, 15 and 14 + 33 = 47.
                q[0] = (unsigned char)(x * 3 % 250);
                q[1] = (unsigned char)(y * 5 % 250);
                q[2] = (unsigned char)((x * 7 + y * 11) % 250);
                if (iFormat == PF_BGRA32)
                    q[3] = (unsigned char)(iAlpha >= 0 ? iAlpha : (x * 13 + y) % 256);
            }
        return p;
    }
    // Gives a buffer without pixels, used both as a fresh target and as a source that must be
    // refused.
    CPixelBuffer* Empty(int iStorage = PS_HEAP, int iAlign = 0)
    {
        CPixelBuffer* p = new CPixelBuffer;
        p->m_sStorage = (int16_t)iStorage;
        p->m_sAlignRows = (int16_t)iAlign;
        m_kOwned.push_back(p);
        return p;
    }

private:
    std::vector<CPixelBuffer*> m_kOwned;
};

// puc is the base address from the caller's lock. Rows are stepped by stride, not by width times
// pixel size, so padded rows work too.
const unsigned char* PixelAt(const CPixelBuffer* p, const unsigned char* puc, int x, int y)
{
    return puc + (size_t)y * p->m_iStride + (size_t)x * p->m_iBytesPerPixel;
}

// The target's pixels equal the source's from (iLeft, iTop) on.
::testing::AssertionResult SameAsPart(const CPixelBuffer* pTarget, const CPixelBuffer* pSource,
                                      int iLeft, int iTop)
{
    // Formats are compared first because the loop takes the byte count of a pixel from the target
    // alone. Sizes are not compared: the target's size drives the loop, so callers check it
    // themselves, and the source must reach at least iLeft and iTop further.
    if (pTarget->m_iFormat != pSource->m_iFormat)
        return ::testing::AssertionFailure() << "format " << pTarget->m_iFormat;
    CBlockLock kT(pTarget->m_uiBlock), kS(pSource->m_uiBlock);
    const unsigned char* pucT = kT.GetPointer(pTarget->m_pucPixels);
    const unsigned char* pucS = kS.GetPointer(pSource->m_pucPixels);
    for (int y = 0; y < pTarget->m_iHeight; y++)
        for (int x = 0; x < pTarget->m_iWidth; x++)
            if (memcmp(PixelAt(pTarget, pucT, x, y), PixelAt(pSource, pucS, x + iLeft, y + iTop),
                       (size_t)pTarget->m_iBytesPerPixel) != 0)
                return ::testing::AssertionFailure() << "pixel " << x << "," << y;
    return ::testing::AssertionSuccess();
}

// Checks columns iX0 up to but not including iX1, over the full height and every byte of a pixel.
bool AllBytes(const CPixelBuffer* p, int iX0, int iX1, unsigned char uc)
{
    CBlockLock kLock(p->m_uiBlock);
    const unsigned char* puc = kLock.GetPointer(p->m_pucPixels);
    for (int y = 0; y < p->m_iHeight; y++)
        for (int x = iX0; x < iX1; x++)
            for (int i = 0; i < p->m_iBytesPerPixel; i++)
                if (PixelAt(p, puc, x, y)[i] != uc)
                    return false;
    return true;
}

// Corners are x, y pairs given as fractions of the width and height, in the order top-left,
// bottom-left, bottom-right, top-right.
const float WHOLE[8] = {0, 0, 0, 1, 1, 1, 1, 0};
} // namespace

TEST(WarpQuad, WholePictureCornersGiveACopyInBothModes)
{
    struct SCase
    {
        int iFormat, iAlpha;
        bool bSampling;
    };
    // Box drawing composites 32-bit pixels, so it copies opaque ones only.
    const SCase akCases[] = {{PF_BGR24, 255, true},
                             {PF_BGR24, 255, false},
                             {PF_BGRA32, -1, true},
                             {PF_BGRA32, 255, false}};
    for (const SCase& c : akCases)
    {
        Buffers k;
        CPixelBuffer* pSource = k.Picture(100, 50, c.iFormat, c.iAlpha);
        CPixelBuffer* pTarget = k.Empty();
        ASSERT_TRUE(PixelBufferWarpQuad(pSource, WHOLE, c.bSampling, pTarget));
        EXPECT_EQ(100, pTarget->m_iWidth);
        EXPECT_EQ(50, pTarget->m_iHeight);
        EXPECT_TRUE(SameAsPart(pTarget, pSource, 0, 0))
            << "format " << c.iFormat << " sampling " << c.bSampling;
    }
}

TEST(WarpQuad, InnerQuadrangleGivesTheSubRectangle)
{
    // (0.1, 0.2)-(0.9, 0.8) of 200 x 100: 160 x 60, columns 20..179 and
    // rows 20..79.
    const float afCorners[8] = {0.1f, 0.2f, 0.1f, 0.8f, 0.9f, 0.8f, 0.9f, 0.2f};
    // 0.1f and 0.9f are not exact, so the edge lengths are only nearly whole. They must still give
    // 160 and 60, although a true excess is rounded up, as the next test shows.
    for (bool bSampling : {false, true})
    {
        Buffers k;
        CPixelBuffer* pSource = k.Picture(200, 100, PF_BGR24);
        CPixelBuffer* pTarget = k.Empty();
        ASSERT_TRUE(PixelBufferWarpQuad(pSource, afCorners, bSampling, pTarget));
        ASSERT_EQ(160, pTarget->m_iWidth);
        ASSERT_EQ(60, pTarget->m_iHeight);
        EXPECT_TRUE(SameAsPart(pTarget, pSource, 20, 20)) << "sampling " << bSampling;
    }
}

TEST(WarpQuad, SizeFollowsTheTopAndLeftEdges)
{
    // A slightly turned quadrangle on 200 x 100: the top edge runs
    // (20, 10)-(180, 12), 160.01 long; the left edge (20, 10)-(16, 90),
    // 80.1 long; the right and bottom edges do not count.
    const float afCorners[8] = {0.1f, 0.1f, 0.08f, 0.9f, 0.97f, 0.99f, 0.9f, 0.12f};
    Buffers k;
    CPixelBuffer* pSource = k.Picture(200, 100, PF_BGR24);
    CPixelBuffer* pTarget = k.Empty();
    ASSERT_TRUE(PixelBufferWarpQuad(pSource, afCorners, false, pTarget));
    // Lengths are rounded up to whole pixels. The right edge is about 88.1 long and the bottom
    // about 178.2, so a size taken from either would fail here.
    EXPECT_EQ(161, pTarget->m_iWidth);
    EXPECT_EQ(81, pTarget->m_iHeight);
}

TEST(WarpQuad, DegenerateQuadranglesAreRefusedBeforeTheTargetIsTouched)
{
    // Top-left and top-right coincide here, so the top edge, which sets the width, has length 0.
    // In afNoHeight top-left and bottom-left coincide, which does the same to the height.
    const float afNoWidth[8] = {0.5f, 0.1f, 0.2f, 0.9f, 0.9f, 0.9f, 0.5f, 0.1f};
    const float afNoHeight[8] = {0.1f, 0.4f, 0.1f, 0.4f, 0.9f, 0.9f, 0.9f, 0.4f};
    // The NaN makes the left edge's length NaN. Comparisons with NaN are false, so a check of the
    // form "length <= 0" alone would let it through.
    const float afNaN[8] = {0.1f, 0.1f, 0.1f, __builtin_nanf(""), 0.9f, 0.9f, 0.9f, 0.1f};
    for (const float* pfCorners : {afNoWidth, afNoHeight, afNaN})
    {
        Buffers k;
        CPixelBuffer* pSource = k.Picture(20, 10, PF_BGR24);
        // Picture gives the same bytes for the same arguments, so a second one serves as the
        // untouched copy to compare with.
        CPixelBuffer* pKeep = k.Picture(20, 10, PF_BGR24);
        CPixelBuffer* pTarget = k.Picture(3, 3, PF_BGR24);
        CPixelBuffer* pTargetKeep = k.Picture(3, 3, PF_BGR24);
        EXPECT_FALSE(PixelBufferWarpQuad(pSource, pfCorners, true, pTarget));
        EXPECT_EQ(3, pTarget->m_iWidth);
        EXPECT_TRUE(SameAsPart(pTarget, pTargetKeep, 0, 0));
        // In place, a refusal must leave the source itself as it was.
        EXPECT_FALSE(PixelBufferWarpQuad(pSource, pfCorners, false, nullptr));
        EXPECT_EQ(20, pSource->m_iWidth);
        EXPECT_TRUE(SameAsPart(pSource, pKeep, 0, 0));
    }
    Buffers k;
    // A source without pixels and a null corner array are refused as well.
    EXPECT_FALSE(PixelBufferWarpQuad(k.Empty(), WHOLE, true, k.Empty()));
    EXPECT_FALSE(PixelBufferWarpQuad(k.Picture(4, 4, PF_BGR24), nullptr, true, k.Empty()));
}

TEST(WarpQuad, InPlaceReplacesThePictureInEveryStorageAndRowLayout)
{
    // On 44 x 30 this is the part from (11, 15) to (33, 30), so 22 x 15 pixels. The size changes,
    // so the picture can't simply be overwritten where it lies.
    const float afCorners[8] = {0.25f, 0.5f, 0.25f, 1.0f, 0.75f, 1.0f, 0.75f, 0.5f};
    struct SCase
    {
        int iStorage, iAlign;
    };
    // Padded rows (33 x 3 bytes to a 100-byte stride) are addressed by
    // their stride.
    const SCase akCases[] = {{PS_HEAP, 0}, {PS_HEAP, 1}, {PS_TEMPFILE, 0}};
    for (const SCase& c : akCases)
    {
        Buffers k;
        CPixelBuffer* pOriginal = k.Picture(44, 30, PF_BGR24);
        CPixelBuffer* pPicture = k.Picture(44, 30, PF_BGR24, 255, c.iStorage, c.iAlign);
        // The resolution is not part of the pixels, so it shows whether the other fields survive
        // the replacement.
        pPicture->m_iDpiX = 300;
        ASSERT_TRUE(PixelBufferWarpQuad(pPicture, afCorners, false, pPicture));
        ASSERT_EQ(22, pPicture->m_iWidth);
        ASSERT_EQ(15, pPicture->m_iHeight);
        EXPECT_EQ(c.iStorage, pPicture->m_sStorage);
        EXPECT_EQ(c.iAlign, pPicture->m_sAlignRows);
        // A row needs 22 * 3 = 66 bytes; with alignment it is padded to the next multiple of 4,
        // which is 68.
        EXPECT_EQ(c.iAlign ? 68 : 66, pPicture->m_iStride);
        EXPECT_EQ(300, pPicture->m_iDpiX);
        EXPECT_TRUE(SameAsPart(pPicture, pOriginal, 11, 15))
            << "storage " << c.iStorage << " align " << c.iAlign;
    }
}

TEST(WarpQuad, BorrowedPicturesWarpInPlaceOnlyAtTheirOwnSize)
{
    Buffers k;
    CPixelBuffer* pSource = k.Picture(8, 6, PF_BGR24);
    std::vector<unsigned char> kMemory(8 * 6 * 3);
    {
        CBlockLock kLock(pSource->m_uiBlock);
        // One copy suffices because the rows have no padding: 8 * 3 = 24 bytes each, 144 in all.
        memcpy(kMemory.data(), kLock.GetPointer(pSource->m_pucPixels), kMemory.size());
    }
    CPixelBuffer* pBorrowed = k.Empty();
    // The buffer now points into memory the vector owns, so a result of another size has nowhere
    // to go.
    PixelBufferWrap(pBorrowed, 8, 6, PF_BGR24, 0, kMemory.data());
    const float afHalf[8] = {0, 0, 0, 0.5f, 0.5f, 0.5f, 0.5f, 0};
    // Half the width and height would give 4 x 3, so the call is refused and the pixels stay.
    EXPECT_FALSE(PixelBufferWarpQuad(pBorrowed, afHalf, false, nullptr));
    EXPECT_TRUE(SameAsPart(pBorrowed, pSource, 0, 0));
    EXPECT_TRUE(PixelBufferWarpQuad(pBorrowed, WHOLE, false, nullptr));
    EXPECT_TRUE(SameAsPart(pBorrowed, pSource, 0, 0));
    // The result was written into the caller's memory; the pointer was not exchanged for a new
    // one.
    EXPECT_EQ(kMemory.data(), pBorrowed->m_pucPixels);
}

TEST(Rotate, ByZeroIsTheIdentity)
{
    struct SCase
    {
        int iFormat, iAlpha;
        bool bSampling;
        // The centre is in pixels, unlike the corner fractions of a warp, and may lie outside the
        // picture, as (-300, 77.7) does.
        float afCentre[2];
    };
    const SCase akCases[] = {
        {PF_BGR24, 255, true, {50, 25}},      {PF_BGR24, 255, false, {0, 0}},
        {PF_BGR24, 255, true, {-300, 77.7f}}, {PF_BGRA32, -1, true, {13, 40}},
        {PF_BGRA32, 255, false, {50, 25}},
    };
    for (const SCase& c : akCases)
    {
        Buffers k;
        CPixelBuffer* pSource = k.Picture(101, 50, c.iFormat, c.iAlpha);
        CPixelBuffer* pTarget = k.Empty();
        // With no turn the picture covers the whole target, so the fill colour must not show
        // anywhere.
        ASSERT_TRUE(PixelBufferRotate(pSource, c.afCentre, 0.0f, c.bSampling, pTarget, 0xFFFFFFFF));
        EXPECT_TRUE(SameAsPart(pTarget, pSource, 0, 0))
            << "format " << c.iFormat << " sampling " << c.bSampling << " centre " << c.afCentre[0];
        // In place, through the private result.
        CPixelBuffer* pInPlace = k.Picture(101, 50, c.iFormat, c.iAlpha);
        ASSERT_TRUE(PixelBufferRotate(pInPlace, c.afCentre, 0.0f, c.bSampling, nullptr, 0));
        EXPECT_TRUE(SameAsPart(pInPlace, pSource, 0, 0));
    }
}

TEST(Rotate, QuarterTurnOfAWidePictureLeavesFillBands)
{
    // 40 x 20 turned 90 degrees clockwise about its centre covers columns
    // 10..29 only; source pixel (sx, sy) lands on (30 - sy, sx - 10).
    for (bool bSampling : {false, true})
    {
        Buffers k;
        CPixelBuffer* pSource = k.Picture(40, 20, PF_BGR24);
        const float afCentre[2] = {20, 10};
        // A fresh target, one that already has the shape, and in place: the
        // fill is honoured in each.
        CPixelBuffer* pFresh = k.Empty();
        // This target already holds a picture of the right size and format. If its memory were
        // reused without filling, old bytes below 250 would show in the bands.
        CPixelBuffer* pShaped = k.Picture(40, 20, PF_BGR24);
        CPixelBuffer* pInPlace = k.Picture(40, 20, PF_BGR24);
        ASSERT_TRUE(
            PixelBufferRotate(pSource, afCentre, 1.5707964f, bSampling, pFresh, 0xFFFFFFFF));
        ASSERT_TRUE(
            PixelBufferRotate(pSource, afCentre, 1.5707964f, bSampling, pShaped, 0xFFFFFFFF));
        ASSERT_TRUE(
            PixelBufferRotate(pInPlace, afCentre, 1.5707964f, bSampling, nullptr, 0xFFFFFFFF));
        for (CPixelBuffer* p : {pFresh, pShaped, pInPlace})
        {
            ASSERT_EQ(40, p->m_iWidth);
            EXPECT_TRUE(AllBytes(p, 0, 10, 255)) << "sampling " << bSampling;
            EXPECT_TRUE(AllBytes(p, 30, 40, 255)) << "sampling " << bSampling;
            CBlockLock kT(p->m_uiBlock), kS(pSource->m_uiBlock);
            // Source columns 12 to 27 land on target rows 2 to 17, and source rows 2 to 17 on
            // columns 28 down to 13. For example, (12, 2) lands on (28, 2).
            const unsigned char* pucT = kT.GetPointer(p->m_pucPixels);
            const unsigned char* pucS = kS.GetPointer(pSource->m_pucPixels);
            // Away from the turned picture's edges, where a bilinear sample
            // is exact up to float rounding.
            for (int sy = 2; sy < 18; sy += 5)
                for (int sx = 12; sx < 29; sx += 5)
                    for (int i = 0; i < 3; i++)
                        EXPECT_NEAR(PixelAt(pSource, pucS, sx, sy)[i],
                                    PixelAt(p, pucT, 30 - sy, sx - 10)[i], bSampling ? 1 : 0)
                            << sx << "," << sy;
        }
    }
}

TEST(Rotate, RefusesWhatItCannotTurn)
{
    Buffers k;
    const float afCentre[2] = {1, 1};
    // An empty source and a missing centre are refused, whatever the angle.
    EXPECT_FALSE(PixelBufferRotate(k.Empty(), afCentre, 0.1f, true, k.Empty(), 0));
    EXPECT_FALSE(PixelBufferRotate(k.Picture(4, 4, PF_BGR24), nullptr, 0.1f, true, k.Empty(), 0));
}
