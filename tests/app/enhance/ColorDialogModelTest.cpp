#include "app/enhance/ColorDialogModel.h"

#include "app/enhance/PictureFiles.h"
#include "app/res/ResourceIds.h"
#include "support/ColorOperationsSpy.h"

#include <gtest/gtest.h>

namespace
{
struct SScaleCase
{
    int m_iWidth, m_iHeight, m_iAreaWidth, m_iAreaHeight;
    int m_iReducedWidth, m_iReducedHeight;
};

// The rule, case by case: narrower or lower than the area keeps the size;
// otherwise the longer side decides. 300 x 2000 in 250 x 200 is neither
// narrower nor lower, so it is reduced by its height.
const SScaleCase kScaleCases[] = {
    {200, 2000, 250, 200, 200, 2000}, // narrower: kept, shown fitted
    {2000, 150, 250, 200, 2000, 150}, // lower: kept
    {300, 2000, 250, 200, 30, 200},   // taller than wide: area height / height
    {1000, 500, 250, 200, 250, 125},  // wider than tall: area width / width
    {800, 800, 250, 200, 250, 250},   // square counts as wide
    {250, 200, 250, 200, 250, 200},   // exactly the area
    {100000, 300, 250, 200, 250, 1},  // a side that would vanish keeps a pixel
    {640, 480, 0, 0, 1, 1},           // an empty area
};

TEST(ColorDialogModelTest, ThePreviewScaleRule)
{
    for (const SScaleCase& c : kScaleCases)
    {
        int w = 0, h = 0;
        CColorDialogModel::ReducedSize(c.m_iWidth, c.m_iHeight, c.m_iAreaWidth, c.m_iAreaHeight, w,
                                       h);
        EXPECT_EQ(w, c.m_iReducedWidth) << c.m_iWidth << "x" << c.m_iHeight;
        EXPECT_EQ(h, c.m_iReducedHeight) << c.m_iWidth << "x" << c.m_iHeight;
    }
}

TEST(ColorDialogModelTest, ThePreviewIsTheReducedCopyWithTheWholeRecord)
{
    CColorOperationsSpy spy;
    CColorDialogModel model(CColorDialogModel::KIND_LEVEL, &spy);
    auto source = MakePicture(400, 100, Gradient());
    const std::vector<unsigned char> sourcePixels = Pixels(source.get());
    ASSERT_TRUE(model.SetSource(source.get(), 200, 80));
    ASSERT_NE(model.GetReduced(), nullptr);
    EXPECT_EQ(model.GetReduced()->m_kPixels.m_iWidth, 200);
    EXPECT_EQ(model.GetReduced()->m_kPixels.m_iHeight, 50);
    const std::vector<unsigned char> reducedPixels = Pixels(model.GetReduced());

    // The level dialog carries the balance values the frame gave it.
    model.m_kValues = ColorAdjustment{0, 0, 0, 0, 30, 0, 0, TONE_RANGE_SHADOWS};
    ASSERT_TRUE(model.SetSliderValue(IDC_SLIDER_ACL_BT, 100));
    ASSERT_TRUE(model.SetSliderValue(IDC_SLIDER_ACL_CT, -100));
    ASSERT_TRUE(model.SetSliderValue(IDC_SLIDER_ACL_HUE, 50));
    ASSERT_TRUE(model.SetSliderValue(IDC_SLIDER_ACL_SAT, 250)); // kept in range
    EXPECT_EQ(model.m_kValues.m_iSaturation, 100);
    EXPECT_FALSE(model.SetSliderValue(IDC_SLIDER_ACB_CR, 5));
    ASSERT_TRUE(model.RebuildPreview());

    ASSERT_EQ(spy.m_kCalls.size(), 2u);
    EXPECT_EQ(spy.m_kCalls[0].m_pPicture, model.GetPreview());
    EXPECT_FLOAT_EQ(spy.m_kCalls[0].m_afArgs[0], 0.5f);
    EXPECT_FLOAT_EQ(spy.m_kCalls[0].m_afArgs[1], 0.2f);
    EXPECT_FLOAT_EQ(spy.m_kCalls[0].m_afArgs[2], 1.0f);
    EXPECT_FLOAT_EQ(spy.m_kCalls[0].m_afArgs[3], -0.5f);
    EXPECT_EQ(spy.m_kCalls[1].m_iToneCode, 0);
    EXPECT_FLOAT_EQ(spy.m_kCalls[1].m_afArgs[0], 30.0f);

    // The source and the reduced copy are never touched; a second rebuild
    // starts again from the reduced copy.
    EXPECT_EQ(Pixels(source.get()), sourcePixels);
    EXPECT_EQ(Pixels(model.GetReduced()), reducedPixels);
    const std::vector<unsigned char> first = Pixels(model.GetPreview());
    EXPECT_NE(first, reducedPixels);
    ASSERT_TRUE(model.RebuildPreview());
    EXPECT_EQ(Pixels(model.GetPreview()), first);
}

TEST(ColorDialogModelTest, NoSourceGivesNoPreview)
{
    CColorDialogModel model(CColorDialogModel::KIND_BALANCE);
    EXPECT_FALSE(model.SetSource(nullptr, 100, 100));
    EXPECT_FALSE(model.RebuildPreview());
    KD::CImage empty;
    EXPECT_FALSE(model.SetSource(&empty, 100, 100));
    EXPECT_EQ(model.GetPreview(), nullptr);
}

TEST(ColorDialogModelTest, TheBalanceDialogsRadiosAndItsResetGoBackToMidtones)
{
    CColorDialogModel model(CColorDialogModel::KIND_BALANCE);
    // Built without a range; the frame's values come in before it shows.
    EXPECT_EQ(model.m_kValues.m_iToneRange, TONE_RANGE_NONE);
    EXPECT_EQ(model.GetToneRadio(), 0);
    const struct
    {
        int m_iRadio;
        int m_iRange;
    } radios[] = {{IDC_RADIO_HIGHLIGHTS, 0}, {IDC_RADIO_MIDTONES, 1}, {IDC_RADIO_SHADOWS, 2}};
    for (const auto& r : radios)
    {
        ASSERT_TRUE(model.SelectToneRadio(r.m_iRadio));
        EXPECT_EQ(model.m_kValues.m_iToneRange, r.m_iRange);
        EXPECT_EQ(model.GetToneRadio(), r.m_iRadio);
    }
    EXPECT_FALSE(model.SelectToneRadio(IDC_SLIDER_ACB_CR));

    model.m_kValues = ColorAdjustment{11, 12, 13, 14, 15, 16, 17, TONE_RANGE_HIGHLIGHTS};
    model.Reset();
    EXPECT_EQ(model.m_kValues, (ColorAdjustment{11, 12, 13, 14, 0, 0, 0, TONE_RANGE_MIDTONES}));
    EXPECT_EQ(model.GetToneRadio(), IDC_RADIO_MIDTONES);
}

TEST(ColorDialogModelTest, TheLevelDialogsResetKeepsTheBalance)
{
    CColorDialogModel model(CColorDialogModel::KIND_LEVEL);
    EXPECT_TRUE(model.GetToneRadios().empty());
    EXPECT_FALSE(model.SelectToneRadio(IDC_RADIO_SHADOWS));
    model.m_kValues = ColorAdjustment{11, 12, 13, 14, 15, 16, 17, TONE_RANGE_SHADOWS};
    model.Reset();
    EXPECT_EQ(model.m_kValues, (ColorAdjustment{0, 0, 0, 0, 15, 16, 17, TONE_RANGE_SHADOWS}));
}
} // namespace
