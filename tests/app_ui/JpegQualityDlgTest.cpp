// The JPEG-quality dialog driven offscreen: the slider and the box show
// the quality, moving the slider changes it, the texts are the language's.

#include "app/shell/ui/JpegQualityDlg.h"

#include "DialogChecks.h"
#include "app/res/ProgramResources.h"
#include "app/res/ResourceIds.h"
#include "platform/ui/SliderCtrl.h"
#include "support/Screenshot.h"

#include <QElapsedTimer>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace
{
// Run stores the start quality and sets a modal hook, through which the drive callback works on
// the dialog while DoModal is still running. Settle lets slider notices reach the box before a
// test reads it.
class JpegQualityDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallProgramResources();
        // The macro is joined to the file name as adjacent string literals, so it must itself be a
        // literal ending in a path separator.
        ASSERT_TRUE(m_kTable.SetFile(PLENNIX_BIN_DIR "language.txt"));
    }
    // The hook is static and holds a reference to a test's local dialog, so it must not outlive
    // the test.
    void TearDown() override { CDialog::SetModalHook(nullptr); }

    // Runs the dialog with the quality; drive acts on it once it is up.
    INT_PTR Run(CJpegQualityDlg& dialog, int quality, std::function<void(CJpegQualityDlg&)> drive)
    {
        dialog.m_nQuality = quality;
        // The dialog is captured by reference, which holds because DoModal returns before Run
        // does. The hook's own argument is not used.
        CDialog::SetModalHook([&dialog, drive](CDialog*) { drive(dialog); });
        return dialog.DoModal();
    }

    static CSliderCtrl* Slider(CJpegQualityDlg& dialog)
    {
        // The cast is unchecked, so the id must belong to a slider.
        return static_cast<CSliderCtrl*>(dialog.GetDlgItem(IDC_SLIDER_JPEGQUALITY));
    }

    // Waits for the slider's notice, which the box follows.
    static void Settle(CJpegQualityDlg& dialog, const std::string& shown)
    {
        QElapsedTimer timer;
        timer.start();
        // qWait keeps the event loop running. After three seconds the loop ends without a failure,
        // so callers check the text themselves.
        while (dialog.GetDlgItemText(IDC_EDIT_JPEGQUALITY) != shown && timer.elapsed() < 3000)
            QTest::qWait(10);
    }

    CKDLocalization m_kTable;
};
} // namespace

TEST_F(JpegQualityDlgTest, TheSliderAndTheBoxShowTheQualityAndMovingItChangesIt)
{
    CJpegQualityDlg dialog(nullptr, SDialogTexts{&m_kTable, false});
    // -1 cannot pass the later check for 100 if the callback never ran.
    int startPos = -1;
    std::string startShown;
    QRect thumbSpace;
    const INT_PTR result =
        Run(dialog, 100,
            [&](CJpegQualityDlg& d)
            {
                Settle(d, "100");
                startPos = Slider(d)->GetPos();
                startShown = d.GetDlgItemText(IDC_EDIT_JPEGQUALITY);
                auto* slider = qobject_cast<QSlider*>(ControlWidget(d, IDC_SLIDER_JPEGQUALITY));
                ASSERT_NE(slider, nullptr);
                EXPECT_EQ(slider->value(), slider->maximum());
                // The group box surrounds other controls, so it is exempt from the overlap check.
                ExpectLaidOutCleanly(d, {(int)IDC_STATIC_IMAGE_QUALITY});
                GrabScreenshot(d.GetWidget(), "jpeg_quality_dialog");
                // The user moves it down by 25 with the arrow keys.
                slider->setFocus();
                // Each key press is one step: 100 - 25 = 75.
                for (int i = 0; i < 25; ++i)
                    QTest::keyClick(slider, Qt::Key_Left);
                Settle(d, "75");
                EXPECT_EQ(d.GetDlgItemText(IDC_EDIT_JPEGQUALITY), "75");
                EXPECT_EQ(d.m_nQuality, 75);
                QTest::keyClick(slider, Qt::Key_Return);
            });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(startPos, 100);
    EXPECT_EQ(startShown, "100");
    // The dialog object is still in scope here, so a count of zero shows that closing it, not
    // destroying it, removes the listener.
    EXPECT_EQ(dialog.m_nQuality, 75);
    // The texts are the language's, the caption included.
    EXPECT_EQ(m_kTable.GetListenerCount(), 0) << "unregistered when it closed";
}

TEST_F(JpegQualityDlgTest, TextsComeFromTheLanguageOrStayTheTemplates)
{
    // The language is chosen before the cases are built, because their expected texts are read
    // from the table at that point.
    m_kTable.SetLanguage("GERMAN");
    struct SCase
    {
        bool withTable;
        std::string caption;
        std::string best;
    };
    const SCase cases[] = {
        {true, m_kTable.GetString("IDD_DIALOG_JPEGQUALITY"),
         m_kTable.GetString("IDC_STATIC_BEST_QUALITY")},
        {false, "JPEG Compression Quality", "Best quality"},
    };
    for (const SCase& c : cases)
    {
        // Without a table the template's English texts must show, even though the fixture's table
        // is set to German.
        CJpegQualityDlg dialog(nullptr, SDialogTexts{c.withTable ? &m_kTable : nullptr, false});
        std::string caption, best;
        const INT_PTR result = Run(dialog, 30,
                                   [&](CJpegQualityDlg& d)
                                   {
                                       caption = d.GetWindowText();
                                       best = d.GetDlgItemText(IDC_STATIC_BEST_QUALITY);
                                       d.EndDialog(IDCANCEL);
                                   });
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(best, c.best);
    }
    // A literal is compared as well, since the dialog and the table would also agree if both gave
    // the same wrong text.
    EXPECT_EQ(cases[0].best, "Beste Qualität");
}
