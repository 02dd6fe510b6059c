/*
 * Scales small pictures whose results can be worked out by hand and compares them byte for byte.
 * The tests that look at content go through one helper, which packs rows tightly and returns the
 * scaled bytes. Those on padded rows and refused arguments fill in the picture records themselves,
 * because they need strides, sizes or pointers the helper would not produce.
 */
#include "platform/zoom/Zoom.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using Platform::SZoomPicture;
using Platform::ZoomTriangle;

namespace
{
// The destination starts as 0xEE, so a byte the scaler leaves out is likely to show in the
// comparison. The cast is needed because the same record type, with a writable pointer, describes
// source and destination. The check is an EXPECT, since an ASSERT cannot be used in a function
// that returns a value.
std::vector<unsigned char> Zoom(const std::vector<unsigned char>& kSrc, int iSw, int iSh, int iCh,
                                int iDw, int iDh)
{
    std::vector<unsigned char> kDst((size_t)iDw * iDh * iCh, 0xEE);
    SZoomPicture kS{iSw, iSh, iCh, iSw * iCh, const_cast<unsigned char*>(kSrc.data())};
    SZoomPicture kD{iDw, iDh, iCh, iDw * iCh, kDst.data()};
    EXPECT_TRUE(ZoomTriangle(kS, kD));
    return kDst;
}

// A linear congruential generator that wraps modulo 2^32: the same seed gives the same bytes on
// each run. The top byte is used because the low bits of such a generator repeat after short
// periods.
std::vector<unsigned char> Noise(size_t n, uint32_t uiSeed)
{
    std::vector<unsigned char> k(n);
    for (auto& c : k)
    {
        uiSeed = uiSeed * 1664525u + 1013904223u;
        c = (unsigned char)(uiSeed >> 24);
    }
    return k;
}
} // namespace

TEST(ZoomTest, SameSizeIsAnExactCopyForOneToFourChannels)
{
    for (int iCh = 1; iCh <= 4; iCh++)
    {
        auto kSrc = Noise((size_t)7 * 5 * iCh, 17u + iCh);
        EXPECT_EQ(Zoom(kSrc, 7, 5, iCh, 7, 5), kSrc) << iCh << " channels";
    }
}

TEST(ZoomTest, FlatPictureStaysFlatAtAnyScale)
{
    struct
    {
        // The cases cover growing, shrinking, both at once (7x9 to 13x2), and single-pixel ends.
        int iSw, iSh, iDw, iDh;
    } akCases[] = {{8, 6, 16, 12}, {16, 12, 5, 3}, {7, 9, 13, 2}, {100, 3, 1, 1}, {1, 1, 9, 4}};
    for (int iCh = 1; iCh <= 4; iCh++)
    {
        for (const auto& c : akCases)
        {
            std::vector<unsigned char> kSrc((size_t)c.iSw * c.iSh * iCh);
            // Channels hold 37, 87, 137 and 187, so weights that do not add up to one, or a mix-up
            // of channels, change a value.
            for (size_t i = 0; i < kSrc.size(); i++)
                kSrc[i] = (unsigned char)(37 + 50 * (i % iCh));
            auto kDst = Zoom(kSrc, c.iSw, c.iSh, iCh, c.iDw, c.iDh);
            for (size_t i = 0; i < kDst.size(); i++)
                ASSERT_EQ(kDst[i], 37 + 50 * (i % iCh))
                    << iCh << " ch " << c.iSw << "x" << c.iSh << "->" << c.iDw << "x" << c.iDh;
        }
    }
}

TEST(ZoomTest, TwiceUpAndDownFollowTheTriangleFilter)
{
    // Up: centres at -0.25, 0.25, 0.75, 1.25 weigh the two pixels 3:1.
    EXPECT_EQ(Zoom({0, 100}, 2, 1, 1, 4, 1), (std::vector<unsigned char>{0, 25, 75, 100}));
    // Down: radius 2 around 0.5 and 2.5, taps outside dropped and the rest
    // normalised: (0*.75 + 80*.75 + 160*.25) / 1.75 = 57.1 and 182.9.
    EXPECT_EQ(Zoom({0, 80, 160, 240}, 4, 1, 1, 2, 1), (std::vector<unsigned char>{57, 183}));
    // The same along columns.
    EXPECT_EQ(Zoom({0, 100}, 1, 2, 1, 1, 4), (std::vector<unsigned char>{0, 25, 75, 100}));
    EXPECT_EQ(Zoom({0, 80, 160, 240}, 1, 4, 1, 1, 2), (std::vector<unsigned char>{57, 183}));
    // Both directions at once, whichever pass runs first.
    std::vector<unsigned char> kRamp, kRampDown;
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++)
        {
            // Each row is 0, 80, 160, 240, the row shrunk above, so 57 and 183 are expected again.
            kRamp.push_back((unsigned char)(x * 80));
            kRampDown.push_back((unsigned char)(y * 80));
        }
    EXPECT_EQ(Zoom(kRamp, 4, 4, 1, 2, 2), (std::vector<unsigned char>{57, 183, 57, 183}));
    EXPECT_EQ(Zoom(kRampDown, 4, 4, 1, 2, 2), (std::vector<unsigned char>{57, 57, 183, 183}));
    // One direction shrinks while the other grows. Byte 0 is the top left, still 0; byte 15 is the
    // right pixel of the last of 8 rows of 2.
    EXPECT_EQ(Zoom(kRampDown, 4, 4, 1, 2, 8)[0], 0);
    EXPECT_EQ(Zoom(kRamp, 4, 4, 1, 2, 8)[15], 183);
    // Channels stay apart.
    EXPECT_EQ(Zoom({0, 200, 100, 0}, 2, 1, 2, 4, 1),
              (std::vector<unsigned char>{0, 200, 25, 150, 75, 50, 100, 0}));
}

TEST(ZoomTest, PaddedRowsAreReadAndWrittenByStride)
{
    // 2x1 RGB in rows of 8 bytes; the padding must neither be read nor written.
    std::vector<unsigned char> kSrc = {0, 10, 20, 100, 110, 120, 0xAB, 0xAB};
    std::vector<unsigned char> kDst(2 * 16, 0xCD);
    SZoomPicture kS{2, 1, 3, 8, kSrc.data()};
    SZoomPicture kD{4, 2, 3, 16, kDst.data()};
    ASSERT_TRUE(ZoomTriangle(kS, kD));
    // The 3:1 weights per channel: red 0 and 100 give 0, 25, 75, 100. The single source row serves
    // both output rows.
    const unsigned char aucRow[12] = {0, 10, 20, 25, 35, 45, 75, 85, 95, 100, 110, 120};
    for (int y = 0; y < 2; y++)
    {
        for (int i = 0; i < 12; i++)
            EXPECT_EQ(kDst[y * 16 + i], aucRow[i]) << y << "," << i;
        for (int i = 12; i < 16; i++)
            EXPECT_EQ(kDst[y * 16 + i], 0xCD);
    }
}

TEST(ZoomTest, RefusesImpossibleArguments)
{
    // In order: missing pixels on either side, a zero width, a negative height, five channels,
    // differing channel counts, and a stride of 5 where two RGB pixels need 6.
    unsigned char aucA[64] = {}, aucB[64] = {};
    struct
    {
        SZoomPicture kS, kD;
    } akCases[] = {
        {{2, 2, 1, 2, nullptr}, {2, 2, 1, 2, aucB}}, {{2, 2, 1, 2, aucA}, {2, 2, 1, 2, nullptr}},
        {{0, 2, 1, 2, aucA}, {2, 2, 1, 2, aucB}},    {{2, 2, 1, 2, aucA}, {2, -1, 1, 2, aucB}},
        {{2, 2, 5, 10, aucA}, {2, 2, 5, 10, aucB}},  {{2, 2, 3, 6, aucA}, {2, 2, 4, 8, aucB}},
        {{2, 2, 3, 5, aucA}, {2, 2, 3, 6, aucB}},
    };
    for (const auto& c : akCases)
        EXPECT_FALSE(ZoomTriangle(c.kS, c.kD));
}
