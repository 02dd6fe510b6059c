/*
 * Checks how a colour record becomes calls on the image operations: first the hue step with scaled
 * factors, then the balance step if the tonal range is 0, 1 or 2. A spy records the calls and can
 * make the first step fail; the last test passes no spy and looks at the pixels instead.
 */
#include "app/enhance/ColorAdjustment.h"

#include "app/enhance/PictureFiles.h"
#include "support/ColorOperationsSpy.h"

#include <gtest/gtest.h>

namespace
{
struct SApplyCase
{
    const char* m_pcName;
    ColorAdjustment m_kRecord;
    // Hue and saturation are divided by 100, brightness by 500 and contrast by 200: 50, 100, -30,
    // -100 become 0.5, 0.2, -0.3, -0.5.
    float m_afHue[4]; // hue, brightness, saturation, contrast as passed
    bool m_bBalance;
    // Passed on unscaled. These and the tone code are compared only if m_bBalance is set.
    float m_afBalance[3]; // yellow-blue, magenta-green, cyan-red as passed
    // Runs against the record's range: range 0 gives 2, 1 gives 1 and 2 gives 0.
    int m_iToneCode;
};

// ColorAdjustment fields: hue, brightness, saturation, contrast, yellow-blue,
// magenta-green, cyan-red, tonal range.
const SApplyCase kApplyCases[] = {
    {"factors", {50, 100, -30, -100, 0, 0, 0, 1}, {0.5f, 0.2f, -0.3f, -0.5f}, true, {0, 0, 0}, 1},
    {"highlights give code 2", {0, 0, 0, 0, 10, -20, 30, 0}, {0, 0, 0, 0}, true, {10, -20, 30}, 2},
    {"shadows give code 0", {0, 0, 0, 0, -100, 100, 7, 2}, {0, 0, 0, 0}, true, {-100, 100, 7}, 0},
    {"range 3: no balance", {-100, -100, 100, 100, 5, 5, 5, 3}, {-1, -0.2f, 1, 0.5f}, false, {}, 0},
    {"range -1: none", {1, 1, 1, 1, 5, 5, 5, -1}, {0.01f, 0.002f, 0.01f, 0.005f}, false, {}, 0},
};

TEST(ColorAdjustmentTest, TheRecordReachesTheImageOperationsAsFactorsAndToneCodes)
{
    for (const SApplyCase& c : kApplyCases)
    {
        CColorOperationsSpy spy;
        auto picture = MakePicture(8, 6, Gradient());
        EXPECT_TRUE(ApplyColorAdjustment(c.m_kRecord, picture.get(), spy)) << c.m_pcName;
        // Must stop the test on a mismatch, because the calls are indexed below.
        ASSERT_EQ(spy.m_kCalls.size(), c.m_bBalance ? 2u : 1u) << c.m_pcName;
        const SColorCall& hue = spy.m_kCalls[0];
        EXPECT_EQ(hue.m_kName, "hue") << c.m_pcName;
        EXPECT_EQ(hue.m_pPicture, picture.get()) << c.m_pcName;
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(hue.m_afArgs[i], c.m_afHue[i]) << c.m_pcName << " arg " << i;
        if (!c.m_bBalance)
            continue;
        const SColorCall& balance = spy.m_kCalls[1];
        EXPECT_EQ(balance.m_kName, "balance") << c.m_pcName;
        EXPECT_EQ(balance.m_pPicture, picture.get()) << c.m_pcName;
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(balance.m_afArgs[i], c.m_afBalance[i]) << c.m_pcName << " arg " << i;
        EXPECT_EQ(balance.m_iToneCode, c.m_iToneCode) << c.m_pcName;
    }
}

TEST(ColorAdjustmentTest, AFailedFirstStepStopsBeforeTheBalance)
{
    CColorOperationsSpy spy;
    spy.m_bFailHue = true;
    auto picture = MakePicture(4, 4, Gradient());
    // Range 1 and a yellow-blue of 20 would lead to a balance call, so a single recorded call
    // shows that the failed hue step ended the work.
    const ColorAdjustment record{10, 0, 0, 0, 20, 0, 0, 1};
    EXPECT_FALSE(ApplyColorAdjustment(record, picture.get(), spy));
    ASSERT_EQ(spy.m_kCalls.size(), 1u);
    EXPECT_FALSE(ApplyColorAdjustment(record, nullptr, spy));
}

TEST(ColorAdjustmentTest, TheEngineOperationsChangeThePictureInPlace)
{
    auto picture = MakePicture(8, 6, Gradient());
    const std::vector<unsigned char> before = Pixels(picture.get());
    // Brightness 60 and cyan-red 40 at range 1 give both steps something to do.
    EXPECT_TRUE(ApplyColorAdjustment(ColorAdjustment{0, 60, 0, 0, 0, 0, 40, 1}, picture.get()));
    EXPECT_NE(Pixels(picture.get()), before);
    EXPECT_EQ(picture->m_kPixels.m_iWidth, 8);
}
} // namespace
