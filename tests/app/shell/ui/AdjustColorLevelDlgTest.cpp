/*
 * Runs the colour level dialog modally and checks the chain from slider to value, to value text,
 * to preview pixels. The preview works on a copy reduced to the width of its area, so the expected
 * pixels are made by applying the dialog's current record to that same reduced copy. Slider moves
 * take effect once events are processed, while Reset changes the record at once. The tests also
 * cover the texts and the font taken from a localization table, which must outlive the dialog
 * listening to it.
 */
#include "app/shell/ui/AdjustColorLevelDlg.h"

#include "app/enhance/PictureFiles.h"
#include "app/enhance/QRZVAppView.h"
#include "app/enhance/StartPictures.h"
#include "app/res/ProgramResources.h"
#include "app/res/ResourceIds.h"
#include "app/shell/ui/DisplayWnd.h"
#include "engine/core/Image.h"
#include "localization/Localization.h"
#include "platform/ui/SliderCtrl.h"
#include "support/ModalDialog.h"
#include "support/Screenshot.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// The book start picture: a real page to look at in the preview.
std::unique_ptr<KD::CImage> StartPicture()
{
    size_t size = 0;
    const BYTE* data = GetStartPicture(IDR_START_BOOK, size);
    auto picture = std::make_unique<KD::CImage>();
    // An EXPECT, as a function that returns a value cannot use the ASSERT macros.
    EXPECT_TRUE(CQRZVAppView::ReadRawPicture(picture.get(), data, size));
    return picture;
}

// The reduced copy with the record applied, as the preview must show it.
std::vector<unsigned char> Expected(const KD::CImage* reduced, const ColorAdjustment& record)
{
    // The record is applied to a copy, as it changes the pixels in place: the reduced picture is
    // used again for the next comparison and must stay uncoloured.
    KD::CImage copy;
    EXPECT_TRUE(reduced->CopyTo(&copy));
    EXPECT_TRUE(ApplyColorAdjustment(record, &copy));
    return Pixels(&copy);
}

CSliderCtrl* Slider(CWnd* dialog, int id)
{
    // Unchecked cast: id has to belong to a slider of this dialog.
    return static_cast<CSliderCtrl*>(dialog->GetDlgItem(id));
}

class AdjustColorLevelDlgTest : public ::testing::Test
{
protected:
    void SetUp() override { InstallProgramResources(); }
};

TEST_F(AdjustColorLevelDlgTest, TheSlidersDriveTheValuesTheirTextsAndThePreview)
{
    auto picture = StartPicture();
    CAdjustColorLevelDlg dialog(picture.get(), nullptr);
    // Balance values the frame hands over ride along into the preview.
    dialog.SetValues(ColorAdjustment{-10, 20, 0, 0, 25, 0, 0, TONE_RANGE_SHADOWS});
    const INT_PTR result = RunModal(
        dialog,
        [&](CDialog*)
        {
            // The record starts with hue and then brightness, so -10 belongs to the HUE slider and
            // 20 to BT.
            EXPECT_EQ(Slider(&dialog, IDC_SLIDER_ACL_BT)->GetPos(), 20);
            EXPECT_EQ(Slider(&dialog, IDC_SLIDER_ACL_HUE)->GetPos(), -10);
            EXPECT_EQ(Slider(&dialog, IDC_SLIDER_ACL_CT)->GetRangeMin(), -100);
            EXPECT_EQ(Slider(&dialog, IDC_SLIDER_ACL_CT)->GetRangeMax(), 100);
            EXPECT_EQ(dialog.GetDlgItemText(IDC_VALUE_ACL_BT), "20");
            EXPECT_EQ(dialog.GetDlgItemText(IDC_VALUE_ACL_HUE), "-10");
            EXPECT_EQ(dialog.GetDlgItemText(IDC_VALUE_ACL_SAT), "0");

            // The preview window lies over the grey rectangle and shows
            // the reduced copy, fitted (800 x 600 is larger than the area).
            CDisplayWnd* preview = dialog.GetPreviewWnd();
            ASSERT_NE(preview, nullptr);
            RECT area, shown;
            // Both rectangles are in screen coordinates, so they compare directly although the two
            // windows are separate.
            dialog.GetDlgItem(IDC_COLOR_PREVIEW)->GetWindowRect(&area);
            preview->GetWindowRect(&shown);
            EXPECT_EQ(shown.left, area.left);
            EXPECT_EQ(shown.bottom, area.bottom);
            const KD::CImage* reduced = dialog.GetModel().GetReduced();
            ASSERT_NE(reduced, nullptr);
            // One pixel of tolerance for rounding. The copy must also be narrower than the 800 of
            // the source, which shows that a reduction took place.
            EXPECT_NEAR(reduced->m_kPixels.m_iWidth, area.right - area.left, 1);
            EXPECT_LT(reduced->m_kPixels.m_iWidth, 800);
            // Compares the whole layer, so the balance value 25 in the shadows, which has no
            // slider here, must have gone into the preview too.
            EXPECT_EQ(Pixels(*preview->GetLayerImage()), Expected(reduced, dialog.GetValues()));

            // A move reaches the value, its text and the preview.
            Slider(&dialog, IDC_SLIDER_ACL_SAT)->SetPos(-60);
            // Both sliders are moved before events are processed, so neither notice may overwrite
            // the other slider's value.
            Slider(&dialog, IDC_SLIDER_ACL_CT)->SetPos(35);
            SettleEvents();
            EXPECT_EQ(dialog.GetValues(),
                      (ColorAdjustment{-10, 20, -60, 35, 25, 0, 0, TONE_RANGE_SHADOWS}));
            EXPECT_EQ(dialog.GetDlgItemText(IDC_VALUE_ACL_SAT), "-60");
            EXPECT_EQ(dialog.GetDlgItemText(IDC_VALUE_ACL_CT), "35");
            EXPECT_EQ(Pixels(*preview->GetLayerImage()), Expected(reduced, dialog.GetValues()));
            // The reduced copy is still shown smaller than its own size.
            EXPECT_LT(preview->GetZoom(), 1.0f);
            GrabScreenshot(dialog.GetWidget(), "color_level_dialog");
            ClickControl(&dialog, IDOK);
        });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.GetValues(),
              (ColorAdjustment{-10, 20, -60, 35, 25, 0, 0, TONE_RANGE_SHADOWS}));
    // The window and its pictures are gone with the dialog.
    EXPECT_EQ(dialog.GetPreviewWnd(), nullptr);
    EXPECT_EQ(dialog.GetModel().GetReduced(), nullptr);
}

TEST_F(AdjustColorLevelDlgTest, ResetZeroesTheFourLevelsAtOnceAndCancelAnswersCancel)
{
    auto picture = StartPicture();
    CAdjustColorLevelDlg dialog(picture.get(), nullptr);
    dialog.SetValues(ColorAdjustment{40, -30, 20, 10, 5, 6, 7, TONE_RANGE_HIGHLIGHTS});
    // Just the four levels become 0. The balance 5, 6, 7 and the range belong to the other colour
    // dialog and must survive Reset.
    const ColorAdjustment reset{0, 0, 0, 0, 5, 6, 7, TONE_RANGE_HIGHLIGHTS};
    EXPECT_EQ(RunModal(dialog,
                       [&](CDialog*)
                       {
                           // Ok straight after Reset, before the sliders'
                           // own notices arrive, takes the zeros.
                           ClickControl(&dialog, IDC_BUTTON_RESET);
                           EXPECT_EQ(dialog.GetValues(), reset);
                           ClickControl(&dialog, IDOK);
                       }),
              IDOK);
    // The same check after closing: neither Ok nor the sliders' late notices may bring the old
    // levels back.
    EXPECT_EQ(dialog.GetValues(), reset);

    CAdjustColorLevelDlg cancelled(picture.get(), nullptr);
    EXPECT_EQ(RunModal(cancelled, [&](CDialog*) { ClickControl(&cancelled, IDCANCEL); }), IDCANCEL);
}

TEST_F(AdjustColorLevelDlgTest, APictureNarrowerThanTheAreaIsNotReducedButShownFitted)
{
    auto picture = std::make_unique<KD::CImage>();
    // Narrower than the preview area but far taller, so it shows that the reduction goes by width
    // alone.
    ASSERT_TRUE(picture->Create(60, 2000, PF_BGR24));
    picture->Fill(0x336699);
    CAdjustColorLevelDlg dialog(picture.get(), nullptr);
    RunModal(dialog,
             [&](CDialog*)
             {
                 const KD::CImage* reduced = dialog.GetModel().GetReduced();
                 ASSERT_NE(reduced, nullptr);
                 EXPECT_EQ(reduced->m_kPixels.m_iWidth, 60);
                 EXPECT_EQ(reduced->m_kPixels.m_iHeight, 2000);
                 ASSERT_NE(dialog.GetPreviewWnd(), nullptr);
                 // The height decides the fit: a zoom below 0.2 brings the 2000 rows under 400
                 // pixels.
                 EXPECT_LT(dialog.GetPreviewWnd()->GetZoom(), 0.2f);
             });
}

TEST_F(AdjustColorLevelDlgTest, TextsComeFromTheLanguageTableAndJapaneseGetsItsFont)
{
    auto picture = StartPicture();
    CKDLocalization table;
    ASSERT_TRUE(table.SetFile(std::string(PLENNIX_BIN_DIR) + "language.txt"));
    // Chosen before the dialog is built, so it opens in French without a change while it is up.
    table.SetLanguage("FRENCH");
    const int listeners = table.GetListenerCount();
    {
        // The inner block ends the dialog's life before the listeners are counted again, which
        // shows that the destructor took it off the table.
        CAdjustColorLevelDlg dialog(picture.get(), nullptr, &table);
        EXPECT_EQ(table.GetListenerCount(), listeners + 1);
        RunModal(dialog,
                 [&](CDialog*)
                 {
                     EXPECT_EQ(dialog.GetWindowText(), "Niveaux de couleur");
                     EXPECT_EQ(dialog.GetDlgItemText(IDC_STATIC_ACL_BT), "Luminosité :");
                     EXPECT_EQ(dialog.GetDlgItemText(IDC_BUTTON_RESET), "Réinitialiser");
                     EXPECT_EQ(dialog.GetDlgItemText(IDCANCEL), "Annuler");
                     // The dialog makes a font of its own for Japanese; in French its controls
                     // keep the usual one.
                     EXPECT_EQ(dialog.GetJapaneseFont(), nullptr);
                     // A change of language while it is up re-texts it.
                     table.SetLanguage("GERMAN");
                     EXPECT_EQ(dialog.GetDlgItemText(IDC_STATIC_ACL_CT), "Kontrast:");
                 });
        EXPECT_EQ(table.GetListenerCount(), listeners);
    }
    table.SetLanguage("JAPANESE");
    CAdjustColorLevelDlg japanese(picture.get(), nullptr, &table);
    RunModal(japanese,
             [&](CDialog*)
             {
                 CFont* font = japanese.GetJapaneseFont();
                 ASSERT_NE(font, nullptr);
                 LOGFONT logFont;
                 ASSERT_TRUE(font->GetLogFont(&logFont));
                 EXPECT_STREQ(logFont.lfFaceName, "Verdana");
                 // Points are 1/72 inch, so 9 * 96 / 72 = 12. The minus sign asks for a character
                 // height instead of a cell height.
                 EXPECT_EQ(logFont.lfHeight, -12); // 9 points at 96 pixels per inch
                 for (int id : {(int)IDC_STATIC_ACL_HUE, (int)IDOK, (int)IDC_BUTTON_RESET})
                     EXPECT_EQ(japanese.GetDlgItem(id)->GetFont(), font) << id;
                 // The slider shows no text and is left with its own font.
                 EXPECT_NE(japanese.GetDlgItem(IDC_SLIDER_ACL_HUE)->GetFont(), font);
                 EXPECT_EQ(japanese.GetDlgItemText(IDC_STATIC_ACL_SAT), "彩度:");
             });
}
} // namespace
