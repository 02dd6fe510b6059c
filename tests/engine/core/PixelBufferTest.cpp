/*
 * Checks the CPixelBuffer functions: layout, fills, blits, conversion, rotation, resizing, copying
 * and the move between heap, temporary-file and borrowed memory. The parameterised tests run once
 * for heap and once for temporary-file storage, through a fixture that hands out buffers and
 * destroys them afterwards. SetRows writes tightly packed bytes into a buffer and Rows reads them
 * back in the same form, so expected values need not mention padding. A buffer's storage mode and
 * row alignment are set before it is created, since the layout and the place of the pixels follow
 * from them. The last tests cover what happens when temporary-file pages are reused or cannot be
 * had.
 */
#include "engine/core/PixelBuffer.h"

#include "engine/core/BlockStore.h"
#include "support/PixelRows.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Takes rows without padding and places each at its stride, leaving the padding bytes as they
// were. The ASSERTs return from this helper only; the calling test goes on.
void SetRows(CPixelBuffer& k, const std::vector<unsigned char>& kBytes)
{
    CBlockLock kLock(k.m_uiBlock);
    // Temporary-file pixels have to be mapped before use and their m_pucPixels is null, while heap
    // pixels are reached through m_pucPixels itself. Going through the lock serves both, and it is
    // released when the helper returns.
    unsigned char* p = kLock.GetPointer(k.m_pucPixels);
    ASSERT_TRUE(p);
    const size_t uiRow = (size_t)k.m_iWidth * k.m_iBytesPerPixel;
    ASSERT_EQ(kBytes.size(), uiRow * k.m_iHeight);
    for (int y = 0; y < k.m_iHeight; y++)
        memcpy(p + (size_t)y * k.m_iStride, kBytes.data() + y * uiRow, uiRow);
}

// Byte i of pixel n is n * 16 + i: every byte tells where it came from.
std::vector<unsigned char> Numbered(int iPixels, int iBpp)
{
    // The cast wraps at 256, so the pattern repeats every 16 pixels: pixel 16 has the same bytes
    // as pixel 0. As a pixel has at most four bytes here, the low half of a value never exceeds 3.
    std::vector<unsigned char> k;
    for (int n = 0; n < iPixels; n++)
        for (int i = 0; i < iBpp; i++)
            k.push_back((unsigned char)(n * 16 + i));
    return k;
}

// Buffers in the storage mode of the test's parameter.
class PixelBufferStorageTest : public ::testing::TestWithParam<int>
{
protected:
    // Runs even when an ASSERT has left the test early, so no block outlives its test. It goes
    // over all eight slots, including ones never created or already destroyed, so destroying an
    // empty buffer has to be harmless.
    void TearDown() override
    {
        for (CPixelBuffer& k : m_akBuf)
            PixelBufferDestroy(&k);
    }
    // Gives a zero-filled buffer and keeps ownership. References handed out earlier stay valid
    // because the slots are a plain array that never moves.
    CPixelBuffer& Make(int iWidth, int iHeight, int iFormat, int iAlign = 0)
    {
        // A reference cannot report failure, and an ASSERT needs a function returning void, so
        // running out of slots ends the program.
        if (m_iUsed >= 8)
            abort();
        CPixelBuffer& k = m_akBuf[m_iUsed++];
        // Both settings have to be in place before the create, which reads them to choose where
        // the pixels go and how long a row is.
        k.m_sStorage = (int16_t)GetParam();
        k.m_sAlignRows = (int16_t)iAlign;
        EXPECT_TRUE(PixelBufferCreate(&k, iWidth, iHeight, iFormat, 0));
        return k;
    }
    // A target with a storage mode but no pixels, for operations that shape their result
    // themselves. Row alignment stays at its default unless the test sets it.
    CPixelBuffer& Empty()
    {
        if (m_iUsed >= 8)
            abort();
        CPixelBuffer& k = m_akBuf[m_iUsed++];
        k.m_sStorage = (int16_t)GetParam();
        return k;
    }
    CPixelBuffer m_akBuf[8];
    // Tests that make buffers inside a loop destroy them and lower this again, so the same slots
    // serve every round.
    int m_iUsed = 0;
};

std::string StorageName(const ::testing::TestParamInfo<int>& k)
{
    return k.param == PS_HEAP ? "Heap" : "TempFile";
}
} // namespace

INSTANTIATE_TEST_SUITE_P(Storage, PixelBufferStorageTest, ::testing::Values(PS_HEAP, PS_TEMPFILE),
                         StorageName);

TEST_P(PixelBufferStorageTest, LayoutFollowsFormatAlignmentAndSize)
{
    // The size is stride x height - bytes per pixel + 4. Empty shapes follow it too: 5 x 0 in 8
    // bits gives 0 - 1 + 4 = 3 bytes. For 32 bits an empty shape comes to exactly 0, and those are
    // the two rows that are refused.
    struct
    {
        int iW, iH, iFormat, iAlign;
        bool bOk;
        int iStride;
        int64_t iAlloc;
    } akCases[] = {
        // 2 x 12 - 3 + 4 and 2 x 9 - 3 + 4: the last pixel ends a whole word.
        {3, 2, PF_BGR24, 1, true, 12, 25}, {3, 2, PF_BGR24, 0, true, 9, 19},
        {5, 3, PF_GRAY8, 1, true, 8, 27},  {5, 3, PF_RGB565, 0, true, 10, 32},
        {0, 5, PF_BGR24, 0, true, 0, 1},   {5, 0, PF_GRAY8, 1, true, 8, 3},
        {0, 0, PF_RGB444, 0, true, 0, 2},  {0, 5, PF_BGRA32, 0, false, 0, 0},
        {4, 0, PF_BGRA32, 1, false, 0, 0},
    };
    for (const auto& c : akCases)
    {
        // A local buffer, as the table has more rows than the fixture has slots; it is destroyed
        // at the end of each round.
        CPixelBuffer k;
        k.m_sStorage = (int16_t)GetParam();
        k.m_sAlignRows = (int16_t)c.iAlign;
        ASSERT_EQ(PixelBufferCreate(&k, c.iW, c.iH, c.iFormat, 0), c.bOk)
            << c.iW << "x" << c.iH << " format " << c.iFormat;
        EXPECT_EQ(PixelBufferHasPixels(&k), c.bOk);
        if (c.bOk)
        {
            EXPECT_EQ(k.m_iStride, c.iStride);
            EXPECT_EQ(k.m_iBytesPerPixel, PixelFormatBytes(c.iFormat));
            EXPECT_EQ(PixelBufferAllocationSize(&k), c.iAlloc);
            // The last pixel has a whole readable and writable word.
            if (c.iW > 0 && c.iH > 0)
            {
                // Returns null for heap pixels, which need no mapping, so null here means that
                // m_pucPixels is the address to use and not that the lock failed.
                unsigned char* p = PixelBufferLock(&k);
                if (!p)
                    p = k.m_pucPixels;
                // In the packed 3 x 2 row the last pixel starts at 9 + 6 = 15, and four bytes from
                // there end at 19, the very end of the block.
                unsigned char* pLast =
                    p + (size_t)(c.iH - 1) * k.m_iStride + (size_t)(c.iW - 1) * k.m_iBytesPerPixel;
                memset(pLast, 0xFF, 4);
                PixelBufferUnlockAll(&k);
            }
        }
        PixelBufferDestroy(&k);
    }
}

TEST_P(PixelBufferStorageTest, RecreatingAtTheSameShapeHonoursTheFill)
{
    CPixelBuffer& k = Make(3, 2, PF_BGR24, 1);
    ASSERT_TRUE(PixelBufferFill(&k, 0x123456));
    // The shape is unchanged, so the pixels could simply be kept; the test demands that they are
    // filled again all the same.
    ASSERT_TRUE(PixelBufferCreate(&k, 3, 2, PF_BGR24, 0xFFFFFFFF));
    EXPECT_EQ(Rows(k), std::vector<unsigned char>(18, 0xFF));
    ASSERT_TRUE(PixelBufferCreate(&k, 3, 2, PF_BGR24, 0));
    EXPECT_EQ(Rows(k), std::vector<unsigned char>(18, 0));
    // A new shape with a fill, and the lock count is released.
    PixelBufferLock(&k);
    // Created while still locked: the old lock must not be counted against the new pixels, or a
    // later unlock would be out of step.
    ASSERT_TRUE(PixelBufferCreate(&k, 2, 2, PF_BGRA32, 0x11223344));
    EXPECT_EQ(k.m_iLockCount, 0);
    EXPECT_EQ(Rows(k),
              (std::vector<unsigned char>{0x44, 0x33, 0x22, 0x11, 0x44, 0x33, 0x22, 0x11, 0x44,
                                          0x33, 0x22, 0x11, 0x44, 0x33, 0x22, 0x11}));
}

TEST_P(PixelBufferStorageTest, ImpossibleShapesAreRefusedAndKeepThePicture)
{
    CPixelBuffer& k = Make(2, 1, PF_GRAY8);
    SetRows(k, {7, 9});
    // Formats 6 and -1 are out of range. The large shapes overflow at different points: INT_MAX
    // pixels of four bytes already in the row length, 0x40000000 x 2 only in the total, which is
    // 2147483648, one more than an int holds.
    struct
    {
        int iW, iH, iFormat;
    } akCases[] = {{-1, 4, PF_GRAY8},
                   {4, -1, PF_GRAY8},
                   {4, 4, 6},
                   {4, 4, -1},
                   {INT_MAX, 1, PF_BGRA32},
                   {70000, 70000, PF_BGRA32},
                   {0x40000000, 2, PF_GRAY8},
                   {INT_MAX, INT_MAX, PF_GRAY8}};
    for (const auto& c : akCases)
    {
        EXPECT_FALSE(PixelBufferCreate(&k, c.iW, c.iH, c.iFormat, 0)) << c.iW << "x" << c.iH;
        // Checked after every refusal, so a create must validate the shape before it lets go of
        // the pixels it has.
        EXPECT_EQ(Rows(k), (std::vector<unsigned char>{7, 9}));
    }
}

// Source and target are the same memory here. Copying row 0 onto row 1 first would destroy row 1
// before it is read, so a plain top-down copy would repeat the first row all the way down.
TEST_P(PixelBufferStorageTest, SelfBlitOneRowDownMatchesBlitThroughACopy)
{
    CPixelBuffer& k = Make(3, 4, PF_BGR24, 1);
    SetRows(k, Numbered(12, 3));
    // The 1 x 1 shape is a placeholder: the copy that follows gives the buffer the shape of its
    // source.
    CPixelBuffer& kCopy = Make(1, 1, PF_BGR24);
    ASSERT_TRUE(PixelBufferCopy(&kCopy, &k));
    CPixelBuffer& kExpected = Make(1, 1, PF_BGR24);
    ASSERT_TRUE(PixelBufferCopy(&kExpected, &k));
    // Four rows are asked for, but starting at row 1 only three fit, so the blit is clipped as
    // well as overlapping.
    ASSERT_TRUE(PixelBufferBlit(&kExpected, 0, 1, &kCopy, 0, 0, 3, 4));
    ASSERT_TRUE(PixelBufferBlit(&k, 0, 1, &k, 0, 0, 3, 4));
    EXPECT_EQ(Rows(k), Rows(kExpected));
    // One pixel to the right within rows overlaps too.
    CPixelBuffer& kOriginal = Make(1, 1, PF_BGR24);
    // kCopy has only been read from so far and still holds the numbered pixels, so it can serve as
    // the picture for the sideways case.
    ASSERT_TRUE(PixelBufferCopy(&kOriginal, &kCopy));
    ASSERT_TRUE(PixelBufferCopy(&kExpected, &kCopy));
    ASSERT_TRUE(PixelBufferBlit(&kExpected, 1, 0, &kOriginal, 0, 0, 3, 4));
    ASSERT_TRUE(PixelBufferBlit(&kCopy, 1, 0, &kCopy, 0, 0, 3, 4));
    EXPECT_EQ(Rows(kCopy), Rows(kExpected));
}

TEST_P(PixelBufferStorageTest, ConvertsTheSupportedPairs)
{
    CPixelBuffer& kSrc = Make(2, 1, PF_BGR24);
    // The second pixel holds the smallest values that survive in 565: 8 >> 3, 4 >> 2 and 8 >> 3
    // are each 1. Together they make 0x0800 + 0x0020 + 0x0001 = 0x0821, stored low byte first as
    // 0x21, 0x08.
    SetRows(kSrc, {0xFF, 0xFF, 0xFF, 8, 4, 8});
    CPixelBuffer& k565 = Empty();
    ASSERT_TRUE(PixelBufferConvert(&kSrc, PF_RGB565, &k565));
    EXPECT_EQ(k565.m_iFormat, PF_RGB565);
    EXPECT_EQ(Rows(k565), (std::vector<unsigned char>{0xFF, 0xFF, 0x21, 0x08}));

    CPixelBuffer& k32 = Empty();
    ASSERT_TRUE(PixelBufferConvert(&kSrc, PF_BGRA32, &k32));
    EXPECT_EQ(Rows(k32), (std::vector<unsigned char>{0xFF, 0xFF, 0xFF, 255, 8, 4, 8, 255}));
    // Values under one step of their channel become 0, and the alpha byte has no influence: the
    // second pixel turns white although its alpha is 0.
    SetRows(k32, {1, 2, 3, 4, 0xF8, 0xFC, 0xF8, 0});
    ASSERT_TRUE(PixelBufferConvert(&k32, PF_RGB565, &k565));
    EXPECT_EQ(Rows(k565), (std::vector<unsigned char>{0x00, 0x00, 0xFF, 0xFF}));

    // In place.
    ASSERT_TRUE(PixelBufferConvert(&k32, PF_BGR24, nullptr));
    EXPECT_EQ(k32.m_iFormat, PF_BGR24);
    EXPECT_EQ(Rows(k32), (std::vector<unsigned char>{1, 2, 3, 0xF8, 0xFC, 0xF8}));
    // Naming the source as the target means in place, just as null does, and converting to the
    // format already held succeeds.
    ASSERT_TRUE(PixelBufferConvert(&k32, PF_BGR24, &k32));

    // Unsupported pairs leave both buffers alone.
    const auto kBefore = Rows(k565);
    CPixelBuffer& kOut = Make(1, 1, PF_GRAY8);
    SetRows(kOut, {42});
    // A 565 source converts to none of these, neither into another buffer nor in place. The loop
    // tries both, as the in-place path could lose the pixels it was given.
    for (int iFormat : {PF_BGR24, PF_BGRA32, PF_GRAY8, PF_RGB555})
    {
        EXPECT_FALSE(PixelBufferConvert(&k565, iFormat, &kOut)) << iFormat;
        EXPECT_FALSE(PixelBufferConvert(&k565, iFormat, nullptr)) << iFormat;
    }
    EXPECT_FALSE(PixelBufferConvert(&kSrc, 7, &kOut));
    EXPECT_EQ(Rows(k565), kBefore);
    EXPECT_EQ(k565.m_iFormat, PF_RGB565);
    EXPECT_EQ(Rows(kOut), (std::vector<unsigned char>{42}));
}

TEST_P(PixelBufferStorageTest, FillWritesLittleEndianValueBytesOverPaddedRows)
{
    // The value's bytes are written from the lowest up, as many as the pixel has, and the rest is
    // dropped: 0x1234 in an 8-bit buffer leaves 0x34.
    struct
    {
        int iFormat, iAlign;
        uint32_t uiValue;
        std::vector<unsigned char> kPixel;
    } akCases[] = {
        {PF_BGRA32, 0, 0x11223344, {0x44, 0x33, 0x22, 0x11}},
        {PF_BGR24, 1, 0xFFFFFFFF, {0xFF, 0xFF, 0xFF}},
        {PF_BGR24, 0, 0x00ABCDEF, {0xEF, 0xCD, 0xAB}},
        {PF_RGB565, 1, 0xABCD, {0xCD, 0xAB}},
        {PF_GRAY8, 1, 0x1234, {0x34}},
    };
    for (const auto& c : akCases)
    {
        CPixelBuffer k;
        k.m_sStorage = (int16_t)GetParam();
        k.m_sAlignRows = (int16_t)c.iAlign;
        ASSERT_TRUE(PixelBufferCreate(&k, 5, 3, c.iFormat, 0));
        ASSERT_TRUE(PixelBufferFill(&k, c.uiValue));
        std::vector<unsigned char> kExpected;
        for (int i = 0; i < 15; i++)
            kExpected.insert(kExpected.end(), c.kPixel.begin(), c.kPixel.end());
        EXPECT_EQ(Rows(k), kExpected) << "format " << c.iFormat;
        PixelBufferDestroy(&k);
    }
}

TEST_P(PixelBufferStorageTest, FillRectIsClippedToTheBuffer)
{
    // Right and bottom are exclusive: 1, 1, 3, 2 covers columns 1 and 2 of row 1. A rectangle that
    // is empty, or empty once clipped, still counts as success and changes nothing.
    struct
    {
        int iL, iT, iR, iB;
        const char* pcMask; // 4 x 3, row by row
    } akCases[] = {
        {-3, 0, 2, 3, "XX..XX..XX.."},   {1, 1, 3, 2, ".....XX....."},
        {2, -5, 99, 99, "..XX..XX..XX"}, {3, 1, 3, 3, "............"},
        {-9, -9, -1, 2, "............"}, {4, 0, 9, 3, "............"},
    };
    for (const auto& c : akCases)
    {
        // Made anew in each round so that every rectangle lands on zeros. The slot is given back
        // at the end of the round, after the destroy.
        CPixelBuffer& k = Make(4, 3, PF_BGR24, 1);
        ASSERT_TRUE(PixelBufferFillRect(&k, 0x010203, c.iL, c.iT, c.iR, c.iB));
        std::vector<unsigned char> kExpected;
        for (const char* p = c.pcMask; *p; p++)
            for (unsigned char b : {3, 2, 1})
                kExpected.push_back(*p == 'X' ? b : 0);
        EXPECT_EQ(Rows(k), kExpected) << c.iL << "," << c.iT << "," << c.iR << "," << c.iB;
        PixelBufferDestroy(&k);
        m_iUsed--;
    }
}

TEST_P(PixelBufferStorageTest, RotateNinetyBothWays)
{
    // 4 x 2 of numbered pixels 0..7.
    CPixelBuffer& kSrc = Make(4, 2, PF_RGB565, 1);
    SetRows(kSrc, Numbered(8, 2));
    // The two bytes Numbered gives pixel n, so the expected order can be written as pixel numbers.
    auto Px = [](int n) {
        return std::vector<unsigned char>{(unsigned char)(n * 16), (unsigned char)(n * 16 + 1)};
    };
    auto Expect = [&](const CPixelBuffer& k, std::initializer_list<int> kOrder)
    {
        std::vector<unsigned char> kBytes;
        for (int n : kOrder)
        {
            auto p = Px(n);
            kBytes.insert(kBytes.end(), p.begin(), p.end());
        }
        EXPECT_EQ(k.m_iWidth, 2);
        EXPECT_EQ(k.m_iHeight, 4);
        EXPECT_EQ(Rows(k), kBytes);
    };
    CPixelBuffer& kCcw = Empty();
    ASSERT_TRUE(PixelBufferRotate90(&kSrc, true, &kCcw));
    Expect(kCcw, {3, 7, 2, 6, 1, 5, 0, 4}); // top-left is the source's top-right
    CPixelBuffer& kCw = Empty();
    ASSERT_TRUE(PixelBufferRotate90(&kSrc, false, &kCw));
    Expect(kCw, {4, 0, 5, 1, 6, 2, 7, 3}); // top-left is the source's bottom-left

    // In place, with padded rows in the new shape.
    ASSERT_TRUE(PixelBufferRotate90(&kSrc, true, nullptr));
    Expect(kSrc, {3, 7, 2, 6, 1, 5, 0, 4});
    // Two pixels of two bytes make 4, already a multiple of four, where the source's rows were 8
    // bytes long. The stride must be worked out again for the new width.
    EXPECT_EQ(kSrc.m_iStride, 4);
    EXPECT_EQ(kSrc.m_sStorage, GetParam());
    // Turning back the other way must restore the numbered picture, which also covers passing the
    // buffer itself as the target.
    ASSERT_TRUE(PixelBufferRotate90(&kSrc, false, &kSrc));
    EXPECT_EQ(Rows(kSrc), Numbered(8, 2));
}

TEST_P(PixelBufferStorageTest, NearestResizeTakesTheFlooredSourcePixel)
{
    CPixelBuffer& kSrc = Make(10, 3, PF_GRAY8, 1);
    std::vector<unsigned char> kBytes;
    // Row in the high half of the byte and column in the low half, so a wrong pixel shows which
    // row and column it was taken from. This holds while there are at most 16 columns.
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 10; x++)
            kBytes.push_back((unsigned char)(y * 16 + x));
    SetRows(kSrc, kBytes);
    // Target column i takes source column floor(i x 10 / width). At a width of 4 the positions are
    // 0, 2.5, 5 and 7.5, giving 0, 2, 5 and 7; rows work the same way.
    struct
    {
        int iW, iH;
        std::vector<int> kCols, kRows;
    } akCases[] = {
        {4, 2, {0, 2, 5, 7}, {0, 1}}, // steps 2.5 and 1.5
        {3, 3, {0, 3, 6}, {0, 1, 2}}, // step 3.333...
        {25,
         6,
         {0, 0, 0, 1, 1, 2, 2, 2, 3, 3, 4, 4, 4, 5, 5, 6, 6, 6, 7, 7, 8, 8, 8, 9, 9},
         {0, 0, 1, 1, 2, 2}}, // up: 0.4 and 0.5
        {1, 1, {0}, {0}},
    };
    for (const auto& c : akCases)
    {
        CPixelBuffer& kDst = Empty();
        ASSERT_TRUE(PixelBufferResizeNearest(&kSrc, c.iW, c.iH, &kDst));
        std::vector<unsigned char> kExpected;
        for (int r : c.kRows)
            for (int col : c.kCols)
                kExpected.push_back((unsigned char)(r * 16 + col));
        EXPECT_EQ(Rows(kDst), kExpected) << c.iW << "x" << c.iH;
        PixelBufferDestroy(&kDst);
        m_iUsed--;
    }
    EXPECT_FALSE(PixelBufferResizeNearest(&kSrc, 0, 3, nullptr));
    EXPECT_FALSE(PixelBufferResizeNearest(&kSrc, 3, -1, nullptr));
    // Done last because it replaces the source that the table above reads from.
    ASSERT_TRUE(PixelBufferResizeNearest(&kSrc, 4, 2, nullptr));
    EXPECT_EQ(Rows(kSrc), (std::vector<unsigned char>{0, 2, 5, 7, 16, 18, 21, 23}));
}

TEST_P(PixelBufferStorageTest, FilteredResizeBy24And32Bits)
{
    // 24 bits through the triangle resampler, rows padded.
    CPixelBuffer& k24 = Make(4, 1, PF_BGR24, 1);
    // Halving widens the triangle to two source pixels on either side. The first result pixel
    // weighs 0, 80 and 160 by 0.75, 0.75 and 0.25, so it is 100 / 1.75 = 57.1. The second mirrors
    // it: 240 - 57.1 rounds to 183.
    SetRows(k24, {0, 0, 0, 80, 80, 80, 160, 160, 160, 240, 240, 240});
    CPixelBuffer& kHalf = Empty();
    kHalf.m_sAlignRows = 1;
    ASSERT_TRUE(PixelBufferResize(&k24, 2, 1, &kHalf));
    EXPECT_EQ(Rows(kHalf), (std::vector<unsigned char>{57, 57, 57, 183, 183, 183}));
    ASSERT_TRUE(PixelBufferResize(&k24, 7, 5, nullptr));
    EXPECT_EQ(k24.m_iWidth, 7);
    EXPECT_EQ(k24.m_iHeight, 5);
    // Seven pixels of three bytes are 21, padded to 24: the buffer's alignment setting survives an
    // in-place resize.
    EXPECT_EQ(k24.m_iStride, 24);

    // 32 bits through the image library: a flat colour stays flat.
    CPixelBuffer& k32 = Make(6, 4, PF_BGRA32);
    PixelBufferFill(&k32, 0xFF204060);
    CPixelBuffer& kBig = Empty();
    ASSERT_TRUE(PixelBufferResize(&k32, 15, 9, &kBig));
    EXPECT_EQ(kBig.m_iFormat, PF_BGRA32);
    EXPECT_EQ(kBig.m_iWidth, 15);
    EXPECT_EQ(kBig.m_iHeight, 9);
    auto kBytes = Rows(kBig);
    for (size_t i = 0; i < kBytes.size(); i += 4)
    {
        // One step of tolerance allows for rounding in the filter. The fill value 0xFF204060 lies
        // in memory as 0x60, 0x40, 0x20, 0xFF, hence the order of the checks.
        ASSERT_NEAR(kBytes[i], 0x60, 1) << i;
        ASSERT_NEAR(kBytes[i + 1], 0x40, 1) << i;
        ASSERT_NEAR(kBytes[i + 2], 0x20, 1) << i;
        ASSERT_NEAR(kBytes[i + 3], 0xFF, 1) << i;
    }

    // Same size is a copy; sizes below 1 fail.
    CPixelBuffer& kSame = Empty();
    // Equality is exact here, without the tolerance, because no filter may run when the size does
    // not change.
    ASSERT_TRUE(PixelBufferResize(&k32, 6, 4, &kSame));
    EXPECT_EQ(Rows(kSame), Rows(k32));
    EXPECT_FALSE(PixelBufferResize(&k32, 0, 4, nullptr));
    EXPECT_FALSE(PixelBufferResize(&k32, 4, -2, nullptr));
}

TEST_P(PixelBufferStorageTest, FilteredResizeOfOtherFormatsFailsAndKeepsThePicture)
{
    for (int iFormat : {PF_RGB565, PF_RGB555, PF_RGB444, PF_GRAY8})
    {
        CPixelBuffer& k = Make(4, 2, iFormat);
        const int iBpp = PixelFormatBytes(iFormat);
        SetRows(k, Numbered(8, iBpp));
        CPixelBuffer& kOut = Make(1, 1, PF_GRAY8);
        EXPECT_FALSE(PixelBufferResize(&k, 8, 4, &kOut)) << iFormat;
        // The refusal must come before the target is shaped: it keeps its 1 x 1 and does not end
        // up with the requested size and no picture.
        EXPECT_EQ(kOut.m_iWidth, 1);
        EXPECT_FALSE(PixelBufferResize(&k, 8, 4, nullptr)) << iFormat;
        EXPECT_EQ(k.m_iWidth, 4);
        EXPECT_EQ(k.m_iFormat, iFormat);
        EXPECT_EQ(Rows(k), Numbered(8, iBpp));
        PixelBufferDestroy(&k);
        PixelBufferDestroy(&kOut);
        m_iUsed -= 2;
    }
}

TEST_P(PixelBufferStorageTest, CopyCarriesPixelsButNotTheTargetsSettings)
{
    CPixelBuffer& kSrc = Make(3, 2, PF_BGR24, 0);
    SetRows(kSrc, Numbered(6, 3));
    kSrc.m_iDpiX = 300;
    kSrc.m_iSourceInfo = 8;
    CPixelBuffer kDst;
    // The opposite of the source's mode, so the two parameter values cover heap to file and file
    // to heap.
    kDst.m_sStorage = GetParam() == PS_HEAP ? PS_TEMPFILE : PS_HEAP;
    kDst.m_sAlignRows = 1;
    kDst.m_iDpiX = 72;
    ASSERT_TRUE(PixelBufferCopy(&kDst, &kSrc));
    EXPECT_EQ(Rows(kDst), Numbered(6, 3));
    // The row is 9 bytes packed and 12 in the target: the copy goes row by row into the target's
    // own layout and does not take over the source's stride.
    EXPECT_EQ(kDst.m_iStride, 12);
    EXPECT_EQ(kDst.m_iDpiX, 72);
    // Neither the source's dpi nor its m_iSourceInfo of 8 comes across; only the pixels and their
    // shape do.
    EXPECT_EQ(kDst.m_iSourceInfo, 0);
    EXPECT_NE(kDst.m_sStorage, kSrc.m_sStorage);
    EXPECT_TRUE(PixelBufferCopy(&kSrc, &kSrc));

    // Destroy keeps the storage mode, alignment and dpi.
    PixelBufferDestroy(&kDst);
    EXPECT_FALSE(PixelBufferHasPixels(&kDst));
    EXPECT_EQ(kDst.m_iWidth, 0);
    EXPECT_EQ(kDst.m_iStride, 0);
    EXPECT_EQ(kDst.m_sAlignRows, 1);
    EXPECT_EQ(kDst.m_iDpiX, 72);
    EXPECT_NE(kDst.m_sStorage, kSrc.m_sStorage);
    EXPECT_FALSE(PixelBufferCopy(&kSrc, &kDst)); // nothing to copy
}

TEST_P(PixelBufferStorageTest, SetStorageMovesThePixels)
{
    CPixelBuffer& k = Make(3, 2, PF_BGR24, 1);
    SetRows(k, Numbered(6, 3));
    k.m_iDpiX = 150;
    const int iOther = GetParam() == PS_HEAP ? PS_TEMPFILE : PS_HEAP;
    ASSERT_TRUE(PixelBufferSetStorage(&k, iOther));
    EXPECT_EQ(k.m_sStorage, iOther);
    // Heap pixels have an address in m_pucPixels for as long as they exist. File pixels have none
    // there and are known by their block handle, which the next line tells apart by its range.
    EXPECT_EQ(k.m_pucPixels == nullptr, iOther == PS_TEMPFILE);
    EXPECT_EQ(k.m_uiBlock > 0x10000, iOther == PS_TEMPFILE);
    EXPECT_EQ(Rows(k), Numbered(6, 3));
    EXPECT_EQ(k.m_iDpiX, 150);
    EXPECT_EQ(k.m_iStride, 12);
    // Asking for the mode already in use succeeds. PS_EXTERNAL and unknown modes are refused, and
    // the pixels stay where they were.
    EXPECT_TRUE(PixelBufferSetStorage(&k, iOther));
    EXPECT_FALSE(PixelBufferSetStorage(&k, PS_EXTERNAL));
    EXPECT_FALSE(PixelBufferSetStorage(&k, 5));
    EXPECT_EQ(Rows(k), Numbered(6, 3));

    CPixelBuffer& kEmpty = Empty();
    // With no pixels to move, only the mode changes, and it applies to the next create.
    ASSERT_TRUE(PixelBufferSetStorage(&kEmpty, iOther));
    EXPECT_EQ(kEmpty.m_sStorage, iOther);
    EXPECT_FALSE(PixelBufferHasPixels(&kEmpty));
}

TEST_P(PixelBufferStorageTest, LockMapsOnlyTempFilePixels)
{
    CPixelBuffer& k = Make(2, 2, PF_GRAY8);
    unsigned char* p1 = PixelBufferLock(&k);
    // Locks are counted and do not map the block twice: the address is the same both times. For
    // heap pixels the count rises as well although null is returned.
    unsigned char* p2 = PixelBufferLock(&k);
    EXPECT_EQ(k.m_iLockCount, 2);
    if (GetParam() == PS_TEMPFILE)
    {
        ASSERT_TRUE(p1);
        EXPECT_EQ(p1, p2);
        p1[3] = 9;
    }
    else
    {
        EXPECT_EQ(p1, nullptr);
        k.m_pucPixels[3] = 9;
    }
    PixelBufferUnlockAll(&k);
    EXPECT_EQ(k.m_iLockCount, 0);
    EXPECT_EQ(Rows(k), (std::vector<unsigned char>{0, 0, 0, 9}));
}

TEST(PixelBufferTest, BlitClipsBothOverhangs)
{
    CPixelBuffer kSrc, kDst;
    ASSERT_TRUE(PixelBufferCreate(&kSrc, 10, 1, PF_GRAY8, 0));
    // Values start at 10 so that source column 0 can be told from an untouched target byte, which
    // is 0.
    std::vector<unsigned char> kRow;
    for (int i = 0; i < 10; i++)
        kRow.push_back((unsigned char)(10 + i));
    SetRows(kSrc, kRow);
    // A negative start cuts off its overhang and shifts the other side by the same amount. In the
    // first row -5 skips five source columns, 2 + 5 = 7, and leaves 8 - 5 = 3 pixels. A blit
    // clipped to nothing is a success, not a failure.
    struct
    {
        int iDstX, iSrcX, iW;
        const char* pcExpected; // target of 6; '.' = untouched (0)
        bool bResult;
    } akCases[] = {
        {-5, 2, 8, "789...", true},  // from source column 7 into column 0, 3 wide
        {1, -3, 5, "....01", true},  // source overhang moves both starts by 3
        {-2, -4, 9, "..0123", true}, // the larger overhang wins
        {4, 0, 9, "....01", true},   // limited by the target
        {0, 8, 9, "89....", true},   // limited by the source
        {6, 0, 3, "......", true},   // starts past the target
        {0, 10, 3, "......", true},  // starts past the source
        {-7, 0, 5, "......", true},  // nothing left
    };
    for (const auto& c : akCases)
    {
        ASSERT_TRUE(PixelBufferCreate(&kDst, 6, 1, PF_GRAY8, 0));
        ASSERT_TRUE(PixelBufferFill(&kDst, 0));
        EXPECT_EQ(PixelBufferBlit(&kDst, c.iDstX, 0, &kSrc, c.iSrcX, 0, c.iW, 1), c.bResult);
        std::vector<unsigned char> kExpected;
        for (const char* p = c.pcExpected; *p; p++)
            kExpected.push_back(*p == '.' ? 0 : (unsigned char)(10 + *p - '0'));
        EXPECT_EQ(Rows(kDst), kExpected) << c.iDstX << " " << c.iSrcX << " " << c.iW;
    }
    // Rows clip the same way.
    CPixelBuffer kTall;
    ASSERT_TRUE(PixelBufferCreate(&kTall, 1, 3, PF_GRAY8, 0));
    SetRows(kTall, {1, 2, 3});
    CPixelBuffer kCol;
    ASSERT_TRUE(PixelBufferCreate(&kCol, 1, 3, PF_GRAY8, 0));
    // Row -1 of the target drops the source's first row, so 2 and 3 move up and the last row stays
    // 0.
    EXPECT_TRUE(PixelBufferBlit(&kCol, 0, -1, &kTall, 0, 0, 1, 3));
    EXPECT_EQ(Rows(kCol), (std::vector<unsigned char>{2, 3, 0}));

    // Formats must match and both must have pixels.
    CPixelBuffer k24, kNone;
    ASSERT_TRUE(PixelBufferCreate(&k24, 2, 2, PF_BGR24, 0));
    EXPECT_FALSE(PixelBufferBlit(&kDst, 0, 0, &k24, 0, 0, 1, 1));
    EXPECT_FALSE(PixelBufferBlit(&kDst, 0, 0, &kNone, 0, 0, 1, 1));
    for (CPixelBuffer* p : {&kSrc, &kDst, &kTall, &kCol, &k24})
        PixelBufferDestroy(p);
}

TEST(PixelBufferTest, WrappedMemoryIsBorrowed)
{
    // Two rows of 6 bytes padded to 8, and four more at the end. The layout formula asks for 2 x 8
    // - 3 + 4 = 17 of these 20 bytes.
    unsigned char aucMem[2 * 8 + 4] = {};
    CPixelBuffer k;
    k.m_iDpiX = 300;
    ASSERT_EQ(PixelBufferWrap(&k, 2, 2, PF_BGR24, 1, aucMem), &k);
    EXPECT_EQ(k.m_sStorage, PS_EXTERNAL);
    EXPECT_EQ(k.m_iStride, 8);
    EXPECT_EQ(k.m_iBytesPerPixel, 3);
    // Wrapping starts the description afresh: the 300 set before is gone, while creating and
    // destroying leave the dpi alone.
    EXPECT_EQ(k.m_iDpiX, 96);
    EXPECT_TRUE(PixelBufferHasPixels(&k));
    ASSERT_TRUE(PixelBufferFill(&k, 0x0A0B0C));
    // Byte 8 is where the second row starts. Byte 13 is 8 + 3 + 2, the highest byte of that row's
    // second pixel.
    EXPECT_EQ(aucMem[8], 0x0C);
    EXPECT_EQ(aucMem[13], 0x0A);

    // Same shape clears (with the fill); another shape cannot be had.
    ASSERT_TRUE(PixelBufferCreate(&k, 2, 2, PF_BGR24, 0));
    EXPECT_EQ(aucMem[8], 0);
    ASSERT_TRUE(PixelBufferCreate(&k, 2, 2, PF_BGR24, 0x01));
    EXPECT_EQ(aucMem[8], 1);
    EXPECT_FALSE(PixelBufferCreate(&k, 3, 2, PF_BGR24, 0));

    // In place, only results of the same shape fit the borrowed memory.
    aucMem[0] = 5;
    // Two 32-bit pixels also make a row of 8 bytes, but the format is part of the shape, so this
    // is refused as well.
    EXPECT_FALSE(PixelBufferConvert(&k, PF_BGRA32, nullptr));
    EXPECT_FALSE(PixelBufferResizeNearest(&k, 1, 1, nullptr));
    EXPECT_EQ(k.m_pucPixels, aucMem);
    EXPECT_EQ(aucMem[0], 5);
    // Possible because a 2 x 2 picture keeps its shape when turned; the result is written back
    // into the borrowed bytes.
    ASSERT_TRUE(PixelBufferRotate90(&k, true, nullptr));
    EXPECT_EQ(k.m_pucPixels, aucMem);
    EXPECT_EQ(aucMem[8], 5); // top-left went to bottom-left
    PixelBufferDestroy(&k);
    EXPECT_EQ(k.m_pucPixels, nullptr);
    EXPECT_EQ(aucMem[8], 5); // never freed
}

TEST(PixelBufferTest, ZoomResampleGlue)
{
    unsigned char aucSrc[2] = {0, 100}, aucDst[4] = {};
    // The second of four target pixels has its centre at 0.75 in the source, a quarter of the way
    // from the first pixel's centre to the second's, so it gets 25 of 100.
    EXPECT_EQ(ZoomResample(2, 1, 1, aucSrc, 4, 1, aucDst), 1);
    EXPECT_EQ(aucDst[1], 25);
    EXPECT_EQ(ZoomResample(2, 1, 1, nullptr, 4, 1, aucDst), 0);
    EXPECT_EQ(ZoomResample(2, 1, 1, aucSrc, 4, 1, nullptr), 0);
    // A source row of INT_MAX pixels at four bytes does not fit an int. The call has to refuse by
    // the numbers alone, since aucSrc holds two bytes.
    EXPECT_EQ(ZoomResample(INT_MAX, 1, 4, aucSrc, 4, 1, aucDst), 0);
}

// A copy into temporary-file pages writes the whole block: rows, zero
// padding and zero slack, whatever the pages held before and whatever the
// source's own padding holds.
TEST(PixelBufferTest, CopyIntoTempFilePagesWritesEveryByteOfTheBlock)
{
    // The block sizes follow the same formula as above: packed 5 x 3 in 24 bits has 45 bytes of
    // rows and 45 - 3 + 4 = 46 in the block, hence one slack byte.
    struct
    {
        int iWidth, iHeight, iFormat, iSourceAlign, iTargetAlign;
        bool bSourceInTempFile, bTargetHeld;
    } akCases[] = {
        {5, 3, PF_BGR24, 0, 0, false, false},    // packed both ways, one slack byte
        {5, 3, PF_BGR24, 1, 1, false, true},     // padded both ways, target of this shape
        {5, 3, PF_BGR24, 1, 0, true, false},     // padded source, packed target
        {7, 1, PF_GRAY8, 0, 1, false, true},     // one row, padding and slack
        {3, 4, PF_BGRA32, 0, 1, true, true},     // no padding, no slack
        {1, 1201, PF_BGR24, 1, 1, false, false}, // more rows than one write takes
    };
    for (const auto& c : akCases)
    {
        SCOPED_TRACE(::testing::Message() << c.iWidth << "x" << c.iHeight << " format " << c.iFormat
                                          << " align " << c.iSourceAlign << c.iTargetAlign);
        // A small block keeps the page file alive while pages full of 0xEE
        // are freed for the target to reuse.
        uint32_t hAnchor = 0, hDirty = 0;
        ASSERT_TRUE(BlockAlloc(1, hAnchor));
        ASSERT_TRUE(BlockAlloc(8 * BLOCK_PAGE_SIZE, hDirty));
        // 0xEE and the 0x77 used below cannot be mistaken for picture data, as the low half of a
        // numbered byte is at most 3. Either one in the result shows where a byte came from.
        memset(BlockLock(hDirty), 0xEE, 8 * BLOCK_PAGE_SIZE);
        BlockUnlock(hDirty);
        BlockFree(hDirty);

        CPixelBuffer kSrc;
        kSrc.m_sStorage = c.bSourceInTempFile ? PS_TEMPFILE : PS_HEAP;
        kSrc.m_sAlignRows = (int16_t)c.iSourceAlign;
        const int iBpp = PixelFormatBytes(c.iFormat);
        const int iPixels = c.iWidth * c.iHeight;
        ASSERT_TRUE(PixelBufferCreate(&kSrc, c.iWidth, c.iHeight, c.iFormat, 0));
        SetRows(kSrc, Numbered(iPixels, iBpp));
        {
            // Whatever lies in the source's padding stays there.
            CBlockLock kLock(kSrc.m_uiBlock);
            unsigned char* p = kLock.GetPointer(kSrc.m_pucPixels);
            for (int y = 0; y < c.iHeight; y++)
                for (int i = c.iWidth * iBpp; i < kSrc.m_iStride; i++)
                    p[(size_t)y * kSrc.m_iStride + i] = 0x77;
        }

        CPixelBuffer kDst;
        kDst.m_sStorage = PS_TEMPFILE;
        kDst.m_sAlignRows = (int16_t)c.iTargetAlign;
        // The target already has the right shape, is full of 0xEE and is locked, so the copy may
        // reuse its block but has to clear padding and slack and release the lock.
        if (c.bTargetHeld)
        {
            ASSERT_TRUE(PixelBufferCreate(&kDst, c.iWidth, c.iHeight, c.iFormat, 0xEEEEEEEE));
            PixelBufferLock(&kDst);
        }
        ASSERT_TRUE(PixelBufferCopy(&kDst, &kSrc));
        EXPECT_EQ(kDst.m_iLockCount, 0);
        EXPECT_EQ(kDst.m_iWidth, c.iWidth);
        EXPECT_EQ(kDst.m_iFormat, c.iFormat);
        EXPECT_EQ(kDst.m_iStride, c.iTargetAlign ? (c.iWidth * iBpp + 3) / 4 * 4 : c.iWidth * iBpp);

        // The expected block: the numbered rows, zeros elsewhere.
        std::vector<unsigned char> kExpected((size_t)PixelBufferAllocationSize(&kDst), 0);
        const auto kRows = Numbered(iPixels, iBpp);
        for (int y = 0; y < c.iHeight; y++)
            memcpy(kExpected.data() + (size_t)y * kDst.m_iStride,
                   kRows.data() + (size_t)y * c.iWidth * iBpp, (size_t)c.iWidth * iBpp);
        {
            CBlockLock kLock(kDst.m_uiBlock);
            // Null is enough as the fallback address because the target is in temporary-file
            // storage; a null result would then mean that mapping failed.
            const unsigned char* p = kLock.GetPointer(nullptr);
            ASSERT_TRUE(p);
            EXPECT_EQ(std::vector<unsigned char>(p, p + kExpected.size()), kExpected);
        }
        PixelBufferDestroy(&kDst);
        PixelBufferDestroy(&kSrc);
        // Released after both buffers: while it is held, the page file and its dirtied pages stay
        // available to them.
        BlockFree(hAnchor);
    }
}

TEST(PixelBufferTest, FailedTempFileAllocationKeepsOrEmptiesAsDocumented)
{
    // The folder an earlier test's temporary file made stays until the last
    // block goes; one block made and freed takes it away.
    uint32_t hBlock = 0;
    ASSERT_TRUE(BlockAlloc(1, hBlock));
    BlockFree(hBlock);
    ASSERT_TRUE(BlockStoreFolder().empty()); // no page file yet
    const char* pcOld = getenv("TMPDIR");
    // The text is copied because the pointer from getenv may no longer be valid once setenv has
    // changed the variable.
    const std::string kOld = pcOld ? pcOld : "";
    setenv("TMPDIR", "/nonexistent/plennix", 1);

    // Moving a picture into pages that cannot be had keeps it on the heap.
    CPixelBuffer k;
    ASSERT_TRUE(PixelBufferCreate(&k, 3, 2, PF_BGR24, 0x010203));
    const auto kBefore = Rows(k);
    EXPECT_FALSE(PixelBufferSetStorage(&k, PS_TEMPFILE));
    // The new block has to be had before the old one is given up. The mode must go back to the
    // heap too, or the pixels would be looked for in the wrong place.
    EXPECT_EQ(k.m_sStorage, PS_HEAP);
    EXPECT_EQ(Rows(k), kBefore);

    // A create that cannot allocate leaves the buffer empty.
    CPixelBuffer kPaged;
    kPaged.m_sStorage = PS_TEMPFILE;
    EXPECT_FALSE(PixelBufferCreate(&kPaged, 3, 2, PF_BGR24, 0));
    EXPECT_FALSE(PixelBufferHasPixels(&kPaged));
    EXPECT_EQ(kPaged.m_iWidth, 0);

    if (pcOld)
        setenv("TMPDIR", kOld.c_str(), 1);
    else
        unsetenv("TMPDIR");
    // The same two buffers work once the folder can be made again, so a failed allocation leaves
    // nothing behind in them that blocks a later one.
    ASSERT_TRUE(PixelBufferCreate(&kPaged, 3, 2, PF_BGR24, 0));
    EXPECT_TRUE(PixelBufferSetStorage(&k, PS_TEMPFILE));
    EXPECT_EQ(Rows(k), kBefore);
    PixelBufferDestroy(&k);
    PixelBufferDestroy(&kPaged);
}

// Where PixelBufferStore puts a picture: the storage each try is made in, as
// the make saw it, and where the pixels end up. Temporary-file storage that
// cannot take the picture hands it to the heap; when neither takes it the
// buffer keeps the picture it had.
TEST(PixelBufferTest, StoreTriesTheStorageAskedForThenTheHeapAndKeepsTheOldPictureUntilOneIsMade)
{
    const struct
    {
        const char* pcName;
        int iAsked;
        bool bTempFileTakes, bHeapTakes;
        std::vector<int> kTries;
        int iKept; // -1: the old picture
    } akCases[] = {
        {"temporary files take it", PS_TEMPFILE, true, true, {PS_TEMPFILE}, PS_TEMPFILE},
        {"they cannot", PS_TEMPFILE, false, true, {PS_TEMPFILE, PS_HEAP}, PS_HEAP},
        {"nothing can", PS_TEMPFILE, false, false, {PS_TEMPFILE, PS_HEAP}, -1},
        {"the heap asked for", PS_HEAP, false, true, {PS_HEAP}, PS_HEAP},
        {"the heap cannot", PS_HEAP, false, false, {PS_HEAP}, -1},
    };
    for (const auto& c : akCases)
    {
        SCOPED_TRACE(c.pcName);
        CPixelBuffer k;
        ASSERT_TRUE(PixelBufferCreate(&k, 2, 1, PF_BGR24, 0));
        SetRows(k, {40, 40, 40, 41, 41, 41});
        std::vector<int> kTries;
        // The callback is called once for each storage tried, with a buffer already set to that
        // mode, and must create and fill it. Returning false moves on to the next storage, if
        // there is one.
        const bool bStored = PixelBufferStore(
            &k, c.iAsked, 3, 1, PF_BGR24,
            [&](CPixelBuffer* pMade)
            {
                kTries.push_back(pMade->m_sStorage);
                // The refusal comes before the create, so the failed try has no pixels. The create
                // can still fail by itself, and that counts as a refusal as well.
                if (!(pMade->m_sStorage == PS_TEMPFILE ? c.bTempFileTakes : c.bHeapTakes) ||
                    !PixelBufferCreate(pMade, 3, 1, PF_BGR24, 0))
                    return false;
                SetRows(*pMade, {1, 2, 3, 4, 5, 6, 7, 8, 9});
                return true;
            });
        EXPECT_EQ(c.kTries, kTries);
        EXPECT_EQ(c.iKept != -1, bStored);
        if (c.iKept == -1)
        {
            // The old picture is 2 x 1 and the new one 3 x 1, so the comparison shows the shape
            // survived along with the bytes.
            EXPECT_EQ(k.m_sStorage, PS_HEAP);
            EXPECT_EQ(Rows(k), (std::vector<unsigned char>{40, 40, 40, 41, 41, 41}));
        }
        else
        {
            EXPECT_EQ(k.m_sStorage, c.iKept);
            EXPECT_EQ(Rows(k), (std::vector<unsigned char>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
        }
        PixelBufferDestroy(&k);
    }

    // Pixels of the picture's shape where they were asked for are written
    // over: nothing new is allocated.
    CPixelBuffer kPaged;
    kPaged.m_sStorage = PS_TEMPFILE;
    ASSERT_TRUE(PixelBufferCreate(&kPaged, 3, 1, PF_BGR24, 0));
    const uint32_t uiBlock = kPaged.m_uiBlock;
    std::vector<CPixelBuffer*> kGiven;
    ASSERT_TRUE(PixelBufferStore(&kPaged, PS_TEMPFILE, 3, 1, PF_BGR24,
                                 [&](CPixelBuffer* pMade)
                                 {
                                     kGiven.push_back(pMade);
                                     return PixelBufferCreate(pMade, 3, 1, PF_BGR24, 0);
                                 }));
    // The callback was given the caller's own buffer, not a temporary one, and the unchanged block
    // handle shows its pages were kept. In this case the old pixels are overwritten directly.
    EXPECT_EQ((std::vector<CPixelBuffer*>{&kPaged}), kGiven);
    EXPECT_EQ(kPaged.m_uiBlock, uiBlock);
    PixelBufferDestroy(&kPaged);
}
