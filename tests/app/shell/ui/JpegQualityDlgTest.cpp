// The JPEG-quality dialog driven offscreen: the slider and the box show
// the quality, moving the slider or typing a number changes it, the texts
// are the language's.

#include "app/shell/ui/JpegQualityDlg.h"

#include "DialogChecks.h"
#include "app/res/ProgramResources.h"
#include "app/res/ResourceIds.h"
#include "platform/ui/SliderCtrl.h"
#include "support/Screenshot.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace
{
class JpegQualityDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallProgramResources();
        ASSERT_TRUE(m_kTable.SetFile(PLENNIX_BIN_DIR "language.txt"));
    }
    void TearDown() override { CDialog::SetModalHook(nullptr); }

    // Runs the dialog with the quality; drive acts on it once it is up.
    INT_PTR Run(CJpegQualityDlg& dialog, int quality, std::function<void(CJpegQualityDlg&)> drive)
    {
        dialog.m_nQuality = quality;
        CDialog::SetModalHook([&dialog, drive](CDialog*) { drive(dialog); });
        return dialog.DoModal();
    }

    static CSliderCtrl* Slider(CJpegQualityDlg& dialog)
    {
        return static_cast<CSliderCtrl*>(dialog.GetDlgItem(IDC_SLIDER_JPEGQUALITY));
    }

    // Waits for the slider's notice, which the box follows.
    static void Settle(CJpegQualityDlg& dialog, const std::string& shown)
    {
        QElapsedTimer timer;
        timer.start();
        while (dialog.GetDlgItemText(IDC_EDIT_JPEGQUALITY) != shown && timer.elapsed() < 120000)
            QTest::qWait(10);
    }

    CKDLocalization m_kTable;
};
} // namespace

TEST_F(JpegQualityDlgTest, TheSliderAndTheBoxShowTheQualityAndMovingItChangesIt)
{
    CJpegQualityDlg dialog(nullptr, SDialogTexts{&m_kTable, false});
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
                ExpectLaidOutCleanly(d, {(int)IDC_STATIC_IMAGE_QUALITY});
                GrabScreenshot(d.GetWidget(), "jpeg_quality_dialog");
                // The user moves it down by 25 with the arrow keys.
                slider->setFocus();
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
    EXPECT_EQ(dialog.m_nQuality, 75);
    // The texts are the language's, the caption included.
    EXPECT_EQ(m_kTable.GetListenerCount(), 0) << "unregistered when it closed";
}

TEST_F(JpegQualityDlgTest, TextsComeFromTheLanguageOrStayTheTemplates)
{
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
    EXPECT_EQ(cases[0].best, "Beste Qualität");
}

TEST_F(JpegQualityDlgTest, ANumberTypedInTheBoxMovesTheSliderAndBecomesTheQuality)
{
    // Typed as a new user would, over the quality 80: a click into the box,
    // the old number taken away (key by key, or all selected), the keys of
    // the new one, then Enter.
    struct SCase
    {
        const char* typed;
        bool byBackspace;
        int position;      // of the slider before Enter: the quality given back
        const char* shown; // in the box before Enter
    };
    const SCase cases[] = {
        {"42", true, 42, "42"},     {"42", false, 42, "42"},
        {"150", false, 100, "100"}, // above the range: the box shows where the slider stops
        {"0", false, 0, "0"},       {"07", false, 7, "7"},
        {"6x5", false, 65, "65"}, // only digits go in
        {"", false, 80, ""},      // nothing typed: the slider stays
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.typed) + (c.byBackspace ? " after backspaces" : ""));
        CJpegQualityDlg dialog(nullptr, SDialogTexts{&m_kTable, false});
        std::string shownBeforeOk;
        int positionBeforeOk = -1;
        const INT_PTR result =
            Run(dialog, 80,
                [&](CJpegQualityDlg& d)
                {
                    // Whatever fails, the dialog ends.
                    struct SEnd
                    {
                        CJpegQualityDlg& m_rDialog;
                        ~SEnd()
                        {
                            if (::testing::Test::HasFatalFailure())
                                m_rDialog.EndDialog(IDCANCEL);
                        }
                    } end{d};
                    Settle(d, "80");
                    auto* box = qobject_cast<QLineEdit*>(ControlWidget(d, IDC_EDIT_JPEGQUALITY));
                    ASSERT_NE(box, nullptr);
                    // The dialog has come up in front, as the user sees it.
                    ASSERT_TRUE(QTest::qWaitForWindowActive(box->window()));
                    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
                    ASSERT_TRUE(box->hasFocus());
                    if (c.byBackspace)
                    {
                        QTest::keyClick(box, Qt::Key_End);
                        for (int i = 0; i < 3; ++i)
                            QTest::keyClick(box, Qt::Key_Backspace);
                    }
                    else
                    {
                        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                        QTest::keyClick(box, Qt::Key_Backspace);
                    }
                    QTest::keyClicks(box, c.typed);
                    Settle(d, c.shown);
                    shownBeforeOk = d.GetDlgItemText(IDC_EDIT_JPEGQUALITY);
                    positionBeforeOk = Slider(d)->GetPos();
                    if (c.byBackspace)
                        GrabScreenshot(d.GetWidget(), "jpeg_quality_typed");
                    QTest::keyClick(box, Qt::Key_Return);
                });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(positionBeforeOk, c.position);
        EXPECT_EQ(shownBeforeOk, c.shown);
        EXPECT_EQ(dialog.m_nQuality, c.position);
    }
}

TEST_F(JpegQualityDlgTest, TheBoxFollowsTheSliderAgainAfterTyping)
{
    CJpegQualityDlg dialog(nullptr, SDialogTexts{&m_kTable, false});
    const INT_PTR result =
        Run(dialog, 50,
            [&](CJpegQualityDlg& d)
            {
                Settle(d, "50");
                auto* box = qobject_cast<QLineEdit*>(ControlWidget(d, IDC_EDIT_JPEGQUALITY));
                auto* slider = qobject_cast<QSlider*>(ControlWidget(d, IDC_SLIDER_JPEGQUALITY));
                ASSERT_NE(box, nullptr);
                ASSERT_NE(slider, nullptr);
                QTest::mouseClick(box, Qt::LeftButton);
                box->selectAll();
                QTest::keyClicks(box, "30");
                Settle(d, "30");
                slider->setFocus();
                QTest::keyClick(slider, Qt::Key_Right);
                Settle(d, "31");
                QTest::keyClick(slider, Qt::Key_Return);
            });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.m_nQuality, 31);
}
