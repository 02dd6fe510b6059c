/*
 * Drives the colour balance dialog through its radios, sliders and buttons while it runs modally,
 * and compares the values it holds with what its controls and preview show. A record goes in
 * through SetValues before the dialog runs, the controls change it, and GetValues is read again
 * after the dialog has closed. The level fields at the front of the record have no control here
 * and must come through unchanged.
 */
#include "app/shell/ui/AdjustColorBalanceDlg.h"

#include "app/enhance/PictureFiles.h"
#include "app/enhance/QRZVAppView.h"
#include "app/enhance/StartPictures.h"
#include "app/res/ProgramResources.h"
#include "app/res/ResourceIds.h"
#include "app/shell/ui/DisplayWnd.h"
#include "engine/core/Image.h"
#include "platform/ui/SliderCtrl.h"
#include "support/ModalDialog.h"
#include "support/Screenshot.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Decodes a start picture held in the program's resources. The caller owns the result and must
// keep it alive as long as the dialog that was given its pointer.
std::unique_ptr<KD::CImage> StartPicture(int id)
{
    size_t size = 0;
    const BYTE* data = GetStartPicture(id, size);
    auto picture = std::make_unique<KD::CImage>();
    EXPECT_TRUE(CQRZVAppView::ReadRawPicture(picture.get(), data, size));
    return picture;
}

CSliderCtrl* Slider(CWnd* dialog, int id)
{
    // The cast is unchecked, so id must name a slider of the dialog; callers use the result
    // without a null test.
    return static_cast<CSliderCtrl*>(dialog->GetDlgItem(id));
}

class AdjustColorBalanceDlgTest : public ::testing::Test
{
protected:
    void SetUp() override { InstallProgramResources(); }
};

TEST_F(AdjustColorBalanceDlgTest, TheRadiosChooseTheTonalRangeAndTheSlidersItsBalance)
{
    auto picture = StartPicture(IDR_START_BOARD);
    CAdjustColorBalanceDlg dialog(picture.get(), nullptr);
    // A dialog that was given no record has no tonal range; SetValues must come before the run for
    // a radio to be checked.
    EXPECT_EQ(dialog.GetValues().m_iToneRange, TONE_RANGE_NONE);
    // The record lists hue, brightness, saturation and contrast, then the YB, MG and CR balances
    // and the range. So YB shows -20, MG 10 and CR 30.
    dialog.SetValues(ColorAdjustment{15, 0, 0, 0, -20, 10, 30, TONE_RANGE_MIDTONES});
    const INT_PTR result = RunModal(
        dialog,
        [&](CDialog*)
        {
            EXPECT_EQ(dialog.GetCheckedRadioButton(IDC_RADIO_HIGHLIGHTS, IDC_RADIO_SHADOWS),
                      (int)IDC_RADIO_MIDTONES);
            EXPECT_EQ(Slider(&dialog, IDC_SLIDER_ACB_CR)->GetPos(), 30);
            EXPECT_EQ(Slider(&dialog, IDC_SLIDER_ACB_YB)->GetPos(), -20);
            EXPECT_EQ(dialog.GetDlgItemText(IDC_VALUE_ACB_MG), "10");
            CDisplayWnd* preview = dialog.GetPreviewWnd();
            ASSERT_NE(preview, nullptr);
            // Kept to show that redrawing the preview for new values does not fit it again.
            const float zoom = preview->GetZoom();

            ClickControl(&dialog, IDC_RADIO_SHADOWS);
            EXPECT_EQ(dialog.GetValues().m_iToneRange, TONE_RANGE_SHADOWS);
            // A copy of the pixels, taken before the next click redraws the layer; the same
            // balance in another range must give a different picture.
            const std::vector<unsigned char> shadows = Pixels(*preview->GetLayerImage());
            ClickControl(&dialog, IDC_RADIO_HIGHLIGHTS);
            EXPECT_EQ(dialog.GetValues().m_iToneRange, TONE_RANGE_HIGHLIGHTS);
            EXPECT_NE(Pixels(*preview->GetLayerImage()), shadows);

            Slider(&dialog, IDC_SLIDER_ACB_MG)->SetPos(-75);
            // The slider's notice has to be delivered before the value and its text can be read.
            SettleEvents();
            EXPECT_EQ(dialog.GetValues().m_iMagentaGreen, -75);
            EXPECT_EQ(dialog.GetDlgItemText(IDC_VALUE_ACB_MG), "-75");
            // The balance dialog leaves the zoom as it was.
            EXPECT_EQ(preview->GetZoom(), zoom);
            GrabScreenshot(dialog.GetWidget(), "color_balance_dialog");
            ClickControl(&dialog, IDOK);
        });
    EXPECT_EQ(result, IDOK);
    // Just MG and the range differ from the record put in: 10 became -75 and midtones became
    // highlights. Hue 15, YB -20 and CR 30 are as they were.
    EXPECT_EQ(dialog.GetValues(),
              (ColorAdjustment{15, 0, 0, 0, -20, -75, 30, TONE_RANGE_HIGHLIGHTS}));
}

TEST_F(AdjustColorBalanceDlgTest, ResetZeroesTheBalanceAndGoesBackToMidtones)
{
    auto picture = StartPicture(IDR_START_BOARD);
    CAdjustColorBalanceDlg dialog(picture.get(), nullptr);
    // Levels and balance are all non-zero and the range is not midtones, so both a field wrongly
    // cleared and one wrongly kept would show.
    dialog.SetValues(ColorAdjustment{15, 16, 17, 18, -20, 10, 30, TONE_RANGE_SHADOWS});
    EXPECT_EQ(RunModal(dialog,
                       [&](CDialog*)
                       {
                           EXPECT_EQ(dialog.GetCheckedRadioButton(IDC_RADIO_HIGHLIGHTS,
                                                                  IDC_RADIO_SHADOWS),
                                     (int)IDC_RADIO_SHADOWS);
                           ClickControl(&dialog, IDC_BUTTON_RESET);
                           // Lets the notices of the sliders that Reset moved arrive before their
                           // texts are read.
                           SettleEvents();
                           EXPECT_EQ(dialog.GetCheckedRadioButton(IDC_RADIO_HIGHLIGHTS,
                                                                  IDC_RADIO_SHADOWS),
                                     (int)IDC_RADIO_MIDTONES);
                           EXPECT_EQ(dialog.GetDlgItemText(IDC_VALUE_ACB_CR), "0");
                           ClickControl(&dialog, IDOK);
                       }),
              IDOK);
    // The levels stay; the range shown is the range in use.
    EXPECT_EQ(dialog.GetValues(), (ColorAdjustment{15, 16, 17, 18, 0, 0, 0, TONE_RANGE_MIDTONES}));
}
} // namespace
