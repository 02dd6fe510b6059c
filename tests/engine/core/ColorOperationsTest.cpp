/*
 * Checks the colour adjustments on pixel buffers against worked byte values. Small one-row
 * pictures are built from literal pixels, passed through colour balance or hue and saturation, and
 * read back byte by byte. The operations write either into their source or into a separate target,
 * and a refused call must leave the target's contents alone. The conversions between RGB and HSL
 * are checked on their own with floats.
 */
#include "engine/core/ColorOperations.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// A picture of the given BGR(A) pixels in one row; destroyed with the
// holder.
struct SPicture
{
    CPixelBuffer m_k;

    SPicture(int iFormat, const std::vector<std::vector<unsigned char>>& kPixels)
    {
        // The picture is one pixel high and as wide as the list is long. The copy below takes as
        // many bytes as the format needs, so a four-byte pixel may be given for a 24-bit picture
        // and its alpha is ignored, but a shorter pixel than the format's would be read past its
        // end.
        EXPECT_TRUE(PixelBufferCreate(&m_k, (int)kPixels.size(), 1, iFormat, 0));
        for (size_t i = 0; i < kPixels.size(); i++)
            memcpy(m_k.m_pucPixels + i * m_k.m_iBytesPerPixel, kPixels[i].data(),
                   (size_t)m_k.m_iBytesPerPixel);
    }
    // Leaves the buffer without pixels, for use as a target that the operation itself has to
    // create, or as an empty source.
    SPicture() = default;
    ~SPicture() { PixelBufferDestroy(&m_k); }
    std::vector<unsigned char> Pixel(int i) const
    {
        const unsigned char* p = m_k.m_pucPixels + (size_t)i * m_k.m_iBytesPerPixel;
        return std::vector<unsigned char>(p, p + m_k.m_iBytesPerPixel);
    }
};

typedef std::vector<unsigned char> Bytes;
} // namespace

TEST(ColorOperations, ChannelScaleIsRoundedToSixDecimals)
{
    // The expected values are i / 255 cut to six decimals: 1 / 255 = 0.0039216 becomes 0.003922
    // and 3 / 255 = 0.0117647 becomes 0.011765.
    EXPECT_FLOAT_EQ(0.0f, ColorChannelScale(0));
    EXPECT_FLOAT_EQ(0.003922f, ColorChannelScale(1));
    EXPECT_FLOAT_EQ(0.007843f, ColorChannelScale(2));
    EXPECT_FLOAT_EQ(0.011765f, ColorChannelScale(3));
    EXPECT_FLOAT_EQ(0.996078f, ColorChannelScale(254));
    EXPECT_FLOAT_EQ(1.0f, ColorChannelScale(255));
}

TEST(ColorOperations, ColorBalanceWorkedNumbers)
{
    struct SCase
    {
        const char* pcWhat;
        float fYellowBlue, fMagentaGreen, fCyanRed;
        int iTone;
        Bytes kIn, kOut; // B, G, R, A
    };
    // The shift depends on the channel's own value as well as on the slider: +100 in the midtones
    // adds 66 to red 127 but nothing to red 0. Each slider moves one channel, so the other two
    // keep their bytes. A tone of -1 selects no range, and the pixel is copied even with the three
    // sliders at 100.
    const SCase akCases[] = {
        {"cyan-red +100 midtones lifts red 127",
         0,
         0,
         100,
         TONE_MIDTONES,
         {127, 127, 127, 9},
         {127, 127, 193, 9}},
        {"cyan-red +100 midtones keeps red 0",
         0,
         0,
         100,
         TONE_MIDTONES,
         {0, 0, 0, 9},
         {0, 0, 0, 9}},
        {"cyan-red -100 highlights lowers red 127",
         0,
         0,
         -100,
         TONE_HIGHLIGHTS,
         {127, 127, 127, 9},
         {127, 127, 61, 9}},
        {"yellow-blue +50 highlights lifts blue 128",
         50,
         0,
         0,
         TONE_HIGHLIGHTS,
         {128, 128, 128, 9},
         {176, 128, 128, 9}},
        {"magenta-green +100 shadows lifts green 127",
         0,
         100,
         0,
         TONE_SHADOWS,
         {127, 127, 127, 9},
         {127, 193, 127, 9}},
        {"a shift past 255 is clamped", 0, 0, 100, TONE_HIGHLIGHTS, {0, 0, 250, 9}, {0, 0, 255, 9}},
        {"all zero copies", 0, 0, 0, TONE_MIDTONES, {1, 77, 254, 9}, {1, 77, 254, 9}},
        {"no tonal range copies", 100, 100, 100, -1, {1, 77, 254, 9}, {1, 77, 254, 9}},
    };
    for (const SCase& c : akCases)
    {
        // In place and into a separate target, 32-bit and 24-bit; alpha
        // never changes.
        SPicture kInPlace(PF_BGRA32, {c.kIn});
        // A null target means the source is changed in place.
        ASSERT_TRUE(PixelBufferColorBalance(&kInPlace.m_k, c.fYellowBlue, c.fMagentaGreen,
                                            c.fCyanRed, c.iTone, nullptr));
        EXPECT_EQ(c.kOut, kInPlace.Pixel(0)) << c.pcWhat;

        SPicture kSource(PF_BGR24, {c.kIn}), kTarget;
        ASSERT_TRUE(PixelBufferColorBalance(&kSource.m_k, c.fYellowBlue, c.fMagentaGreen,
                                            c.fCyanRed, c.iTone, &kTarget.m_k));
        // The target starts empty and takes the source's 24-bit layout, so only the first three
        // bytes are compared. The source must still hold its input afterwards.
        EXPECT_EQ(Bytes(c.kOut.begin(), c.kOut.begin() + 3), kTarget.Pixel(0)) << c.pcWhat;
        EXPECT_EQ(Bytes(c.kIn.begin(), c.kIn.begin() + 3), kSource.Pixel(0)) << c.pcWhat;
    }
}

TEST(ColorOperations, HueSaturationWorkedNumbers)
{
    struct SCase
    {
        const char* pcWhat;
        float fHue, fBrightness, fSaturation, fContrast;
        Bytes kIn, kOut; // B, G, R, A
    };
    // Hue is a fraction of a full turn, so +0.5 and -0.5 meet at the same colour. Pure red has
    // lightness 0.5, and 0.5 * 255 = 127.5 is cut to 127, which is the grey expected when the
    // saturation is gone. Contrast of -1 or less brings the channels to that same middle value.
    const SCase akCases[] = {
        {"hue +0.5 turns red into cyan", 0.5f, 0, 0, 0, {0, 0, 255, 40}, {255, 255, 0, 40}},
        {"hue -0.5 wraps to the same", -0.5f, 0, 0, 0, {0, 0, 255, 40}, {255, 255, 0, 40}},
        {"hue +1/3 turns red into green", 1.0f / 3.0f, 0, 0, 0, {0, 0, 255, 40}, {0, 255, 0, 40}},
        {"saturation -1 greys at the lightness", 0, 0, -1, 0, {0, 0, 255, 40}, {127, 127, 127, 40}},
        {"contrast -1 flattens to the middle", 0, 0, 0, -1, {10, 200, 90, 40}, {127, 127, 127, 40}},
        {"contrast below -1 is the same", 0, 0, 0, -3, {10, 200, 90, 40}, {127, 127, 127, 40}},
        {"brightness +1 saturates", 0, 1, 0, 0, {10, 200, 90, 40}, {255, 255, 255, 40}},
        {"brightness -1 blackens", 0, -1, 0, 0, {10, 200, 90, 40}, {0, 0, 0, 40}},
    };
    for (const SCase& c : akCases)
    {
        SPicture kPicture(PF_BGRA32, {c.kIn});
        ASSERT_TRUE(PixelBufferHueSaturation(&kPicture.m_k, c.fHue, c.fBrightness, c.fSaturation,
                                             c.fContrast, nullptr, nullptr, true));
        EXPECT_EQ(c.kOut, kPicture.Pixel(0)) << c.pcWhat;
    }
}

TEST(ColorOperations, MaskWeighsTheChange)
{
    // Pure red turned to cyan under mask bytes 0, 128 and 255, with the
    // mask's sense set and clear. The mask's first byte per pixel counts.
    // Weight 0.501961 moves red from 1 to 0.498039, which is 126.99995.
    SPicture kMask(PF_BGR24, {{0, 99, 99}, {128, 0, 0}, {255, 0, 0}});
    struct SCase
    {
        bool bSense;
        Bytes akOut[3];
    };
    // With the sense set, the mask byte is the weight of the new colour; with it clear, the weight
    // is one minus that. For byte 128 with the sense set, blue and green rise from 0 to 0.501961,
    // which gives 128, and red falls to 126 because the product is truncated. With the sense clear
    // the two values change places.
    const SCase akCases[] = {
        {true, {{0, 0, 255}, {128, 128, 126}, {255, 255, 0}}},
        {false, {{255, 255, 0}, {126, 126, 128}, {0, 0, 255}}},
    };
    for (const SCase& c : akCases)
    {
        SPicture kSource(PF_BGR24, {{0, 0, 255}, {0, 0, 255}, {0, 0, 255}}), kTarget;
        ASSERT_TRUE(PixelBufferHueSaturation(&kSource.m_k, 0.5f, 0, 0, 0, &kTarget.m_k, &kMask.m_k,
                                             c.bSense));
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(c.akOut[i], kTarget.Pixel(i)) << "sense " << c.bSense << " pixel " << i;
    }
}

TEST(ColorOperations, RefusalsLeaveTheTarget)
{
    SPicture k565(PF_RGB565, {{1, 2}}), kOut(PF_BGR24, {{5, 6, 7}});
    EXPECT_FALSE(PixelBufferColorBalance(&k565.m_k, 10, 10, 10, TONE_MIDTONES, nullptr));
    EXPECT_FALSE(PixelBufferHueSaturation(&k565.m_k, 0.5f, 0, 0, 0, &kOut.m_k, nullptr, true));
    EXPECT_EQ((Bytes{1, 2}), k565.Pixel(0));

    // The mask is one pixel wide and the source two, so the sizes do not match and the call is
    // refused.
    SPicture kSource(PF_BGR24, {{0, 0, 255}, {0, 0, 255}}), kWrongMask(PF_GRAY8, {{255}});
    EXPECT_FALSE(
        PixelBufferHueSaturation(&kSource.m_k, 0.5f, 0, 0, 0, &kOut.m_k, &kWrongMask.m_k, true));
    // A target recreated before the check would now be two pixels wide.
    EXPECT_EQ(1, kOut.m_k.m_iWidth);
    EXPECT_EQ((Bytes{5, 6, 7}), kOut.Pixel(0));

    SPicture kEmpty;
    EXPECT_FALSE(PixelBufferColorBalance(&kEmpty.m_k, 10, 0, 0, TONE_MIDTONES, &kOut.m_k));
    EXPECT_FALSE(PixelBufferHueSaturation(&kEmpty.m_k, 0.5f, 0, 0, 0, &kOut.m_k, nullptr, true));
    EXPECT_EQ((Bytes{5, 6, 7}), kOut.Pixel(0));
}

TEST(ColorOperations, HslRoundTripOfPrimaries)
{
    struct SCase
    {
        float b, g, r, fHue, fLightness, fSaturation;
    };
    // Red comes back with hue 1 rather than 0, and grey with hue 0 and saturation 0. In the last
    // row the lightness is (0.6 + 0.2) / 2 = 0.4 and the saturation (0.6 - 0.2) / (0.6 + 0.2) =
    // 0.5.
    const SCase akCases[] = {
        {0, 0, 1, 1.0f, 0.5f, 1},       {0, 1, 0, 1.0f / 3, 0.5f, 1},
        {1, 0, 0, 2.0f / 3, 0.5f, 1},   {0, 0.5f, 1, 1.0f / 12, 0.5f, 1},
        {0.5f, 0.5f, 0.5f, 0, 0.5f, 0}, {0.2f, 0.2f, 0.6f, 1.0f, 0.4f, 0.5f},
    };
    for (const SCase& c : akCases)
    {
        float h, l, s, r, g, b;
        // The channels go in as blue, green, red, but HslToRgb below hands them back as red,
        // green, blue.
        RgbToHsl(c.b, c.g, c.r, &h, &l, &s);
        EXPECT_NEAR(c.fHue, h, 1e-6) << c.b << " " << c.g << " " << c.r;
        EXPECT_NEAR(c.fLightness, l, 1e-6);
        EXPECT_NEAR(c.fSaturation, s, 1e-6);
        HslToRgb(h, l, s, &r, &g, &b);
        EXPECT_NEAR(c.r, r, 1e-6);
        EXPECT_NEAR(c.g, g, 1e-6);
        EXPECT_NEAR(c.b, b, 1e-6);
    }
}
