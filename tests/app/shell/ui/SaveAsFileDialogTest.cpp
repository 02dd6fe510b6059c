// The save-as dialog's quality area driven offscreen: the quality text, the
// type change that rewrites the extension and greys the quality, the
// quality dialog opened from the area (OK changes, Cancel keeps), and the
// quality text's format taken from the language only when it is sound.

#include "app/shell/ui/SaveAsFileDialog.h"

#include "DialogChecks.h"
#include "app/enhance/PictureFiles.h"
#include "app/res/ProgramResources.h"
#include "app/res/ResourceIds.h"
#include "app/shell/QRZVAppDoc.h"
#include "app/shell/ui/FileDialogs.h"
#include "app/shell/ui/JpegQualityDlg.h"
#include "engine/core/PictureTypes.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/SliderCtrl.h"
#include "support/Screenshot.h"

#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <functional>

namespace
{
using DialogStep = std::function<void(CJpegQualityDlg&)>;

// Fixture for the tests that open dialogs. Two hooks stand in for the user: the modal hook set
// here serves the quality dialogs from a queue of steps, and each test sets its own file dialog
// hook to drive the save-as dialog while DoModal runs.
class SaveAsFileDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallProgramResources();
        ASSERT_TRUE(m_kTable.SetFile(PLENNIX_BIN_DIR "language.txt"));
        // Each quality dialog opened takes the next step.
        CDialog::SetModalHook(
            [this](CDialog* dialog)
            {
                // A modal dialog of another kind, or a quality dialog the test queued no step for,
                // fails the test here. The assertions leave just this lambda, not the test body.
                auto* quality = dynamic_cast<CJpegQualityDlg*>(dialog);
                ASSERT_NE(quality, nullptr);
                ASSERT_FALSE(m_kSteps.empty());
                // The step is copied and taken off the queue before it runs, so the running
                // function does not live in an element that pop_front destroys.
                DialogStep step = m_kSteps.front();
                m_kSteps.pop_front();
                step(*quality);
            });
    }
    void TearDown() override
    {
        // The hooks outlast the test unless cleared: this one captures the fixture, and the tests'
        // file dialog hooks capture locals by reference.
        CDialog::SetModalHook(nullptr);
        SetFileDialogHook(nullptr);
    }

    static std::string AreaText(SAVEASFILE& dialog)
    {
        return dialog.GetArea().GetDlgItemText(IDC_STATIC_JPEGQUALITY);
    }
    // True when both the text and the button are enabled, so a half-greyed area counts as not
    // offered.
    static bool QualityOffered(SAVEASFILE& dialog)
    {
        return dialog.GetArea().GetDlgItem(IDC_STATIC_JPEGQUALITY)->IsWindowEnabled() &&
               dialog.GetArea().GetDlgItem(IDC_BUTTON_JPEGQLITY)->IsWindowEnabled();
    }
    static void PressQualityButton(SAVEASFILE& dialog)
    {
        QTest::mouseClick(ControlWidget(dialog.GetArea(), IDC_BUTTON_JPEGQLITY), Qt::LeftButton);
    }
    // A step of the quality dialog: the slider to a value by keys, then OK
    // or Cancel.
    static DialogStep MoveTo(int value, bool ok)
    {
        // Both arguments are captured by value because the step runs long after MoveTo has
        // returned.
        return [value, ok](CJpegQualityDlg& d)
        {
            auto* slider = qobject_cast<QSlider*>(ControlWidget(d, IDC_SLIDER_JPEGQUALITY));
            slider->setFocus();
            // At most one of the two loops has work to do: from 100 to 75 it is Left until the
            // value is no longer above 75. The target must lie within the slider's range and be
            // reachable by its key step, since the loops end on the value and not on a count.
            while (slider->value() > value)
                QTest::keyClick(slider, Qt::Key_Left);
            while (slider->value() < value)
                QTest::keyClick(slider, Qt::Key_Right);
            QTest::mouseClick(ControlWidget(d, ok ? IDOK : IDCANCEL), Qt::LeftButton);
        };
    }

    CTempFolder m_kFolder;
    // Dialogs get a pointer to this table. As a fixture member it outlives the dialogs made in a
    // test body.
    CKDLocalization m_kTable;
    std::deque<DialogStep> m_kSteps;
};
} // namespace

TEST(FormatJpegQualityTextTest, TheLanguagesFormatCountsOnlyWithOneIntegerConversion)
{
    struct SCase
    {
        const char* format;
        const char* expected;
    };
    // A refused format gives the label, a space and the plain number. "%%" is a literal percent
    // sign and does not count as a conversion, which is why the second row is accepted.
    const SCase cases[] = {
        {"JPEG quality: %d", "JPEG quality: 75"},
        {"Qualit\xC3\xA4t %i %%", "Qualit\xC3\xA4t 75 %"},
        {"[%3d]", "[ 75]"},
        {"[%-4d]", "[75  ]"},
        {"%d of %d", "Label: 75"},  // two conversions
        {"%s", "Label: 75"},        // a text would be read from nowhere
        {"%d %s", "Label: 75"},     // one integer, one other
        {"%n%d", "Label: 75"},      // a write through a pointer
        {"%123d", "Label: 75"},     // a width past two digits
        {"%*d", "Label: 75"},       // a width taken from the arguments
        {"quality %", "Label: 75"}, // a conversion cut off
        {"no number", "Label: 75"}, // none
        {"", "Label: 75"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(FormatJpegQualityText(c.format, "Label:", 75), c.expected) << c.format;
    // With an empty label the separating space goes too: "5", not " 5".
    EXPECT_EQ(FormatJpegQualityText("%d %d", "", 5), "5");
}

TEST(ReplaceExtensionTest, TheLastExtensionOfTheNameIsReplacedOrAdded)
{
    struct SCase
    {
        const char* name;
        const char* expected;
    };
    // The search for the dot stops at the last slash: the one in "pics.d" belongs to a folder, so
    // "scan" gains an extension and the folder keeps its name.
    const SCase cases[] = {
        {"a.jpg", "a.bmp"},
        {"scan", "scan.bmp"},
        {"my.photo.jpeg", "my.photo.bmp"},
        {"/home/me/pics.d/scan", "/home/me/pics.d/scan.bmp"},
        {"", ".bmp"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(ReplaceExtension(c.name, ".bmp"), c.expected) << c.name;
}

TEST_F(SaveAsFileDialogTest, ChangingTheTypeRewritesTheExtensionAndOffersTheQualityForJpegOnly)
{
    SAVEASFILE dialog(FALSE, nullptr, (m_kFolder / "a.jpg").c_str(),
                      OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, PictureSaveFilter(), nullptr,
                      SDialogTexts{&m_kTable, false});
    // Set before DoModal, so that the area already shows 100 when the hook first reads it.
    dialog.m_nJpegQuality = 100;
    std::vector<std::string> names;
    std::vector<bool> offered;
    std::string shown;
    SetFileDialogHook(
        [&](CFileDialog& running)
        {
            shown = AreaText(dialog);
            // This first entry is taken before any type is selected, so it stands for the JPEG
            // type that "a.jpg" opens with.
            offered.push_back(QualityOffered(dialog));
            ExpectLaidOutCleanly(dialog.GetArea());
            running.GetDialogWidget()->resize(640, 420);
            // Lets the event loop apply the resize and repaint before the grab.
            QTest::qWait(200);
            GrabScreenshot(running.GetDialogWidget(), "save_as_dialog");
            for (int type : {SAVEASFILE::TYPE_BMP, SAVEASFILE::TYPE_GIF, SAVEASFILE::TYPE_JPEG})
            {
                running.SelectFilter(type);
                names.push_back(running.GetFileNameText());
                offered.push_back(QualityOffered(dialog));
            }
            // A name without an extension just gets the type's.
            running.SetFileNameText("scan");
            // The loop above ended on JPEG, so this is a real change of type.
            running.SelectFilter(SAVEASFILE::TYPE_BMP);
            names.push_back(running.GetFileNameText());
            GrabScreenshot(running.GetDialogWidget(), "save_as_dialog_bmp");
            running.PressOk();
        });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(shown, "JPEG quality: 100");
    EXPECT_EQ(names, (std::vector<std::string>{"a.bmp", "a.gif", "a.jpg", "scan.bmp"}));
    // The entries are the opening state, BMP, GIF and JPEG. The names above start one later, at
    // BMP, and end with the "scan" case.
    EXPECT_EQ(offered, (std::vector<bool>{true, false, false, true}));
    EXPECT_EQ(dialog.GetPathName(), m_kFolder / "scan.bmp");
    EXPECT_EQ(dialog.m_ofn.nFilterIndex, (DWORD)SAVEASFILE::TYPE_BMP);
    // The dialog object still exists here, so its listeners must be gone by the end of DoModal and
    // not just after destruction.
    EXPECT_EQ(m_kTable.GetListenerCount(), 0);
}

TEST_F(SaveAsFileDialogTest, TheQualityDialogChangesTheQualityOnOkAndKeepsItOnCancel)
{
    SAVEASFILE dialog(FALSE, nullptr, (m_kFolder / "a.jpg").c_str(), OFN_HIDEREADONLY,
                      PictureSaveFilter(), nullptr, SDialogTexts{&m_kTable, false});
    dialog.m_nJpegQuality = 100;
    std::vector<std::string> shown;
    std::vector<int> startPositions;
    // Wraps MoveTo to note where the slider stands before it is moved, which must be the dialog's
    // current quality.
    m_kSteps.push_back(
        [&](CJpegQualityDlg& d)
        {
            startPositions.push_back(
                static_cast<CSliderCtrl*>(d.GetDlgItem(IDC_SLIDER_JPEGQUALITY))->GetPos());
            MoveTo(75, true)(d);
        });
    m_kSteps.push_back(MoveTo(40, false));
    SetFileDialogHook(
        [&](CFileDialog& running)
        {
            PressQualityButton(dialog);
            shown.push_back(AreaText(dialog));
            PressQualityButton(dialog);
            shown.push_back(AreaText(dialog));
            running.PressCancel();
        });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(startPositions, std::vector<int>{100});
    // The second 75 is the Cancel case: the slider went to 40, but the text stayed.
    EXPECT_EQ(shown, (std::vector<std::string>{"JPEG quality: 75", "JPEG quality: 75"}));
    EXPECT_EQ(dialog.m_nJpegQuality, 75) << "kept although the save-as was cancelled";
    // Proves that both presses opened a quality dialog. Otherwise the second 75 could come from a
    // press that did nothing.
    EXPECT_TRUE(m_kSteps.empty());
}

TEST_F(SaveAsFileDialogTest, AFormatWithTwoConversionsFallsBackToThePlainText)
{
    // A language whose format asks for two numbers.
    const std::string file = m_kFolder / "language.txt";
    FILE* f = fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // A UTF-8 byte order mark, then tab-separated rows: a header naming the columns, the plain
    // label, and the format with two conversions.
    fputs("\xEF\xBB\xBFID\tENGLISH\nIDC_STATIC_JPEGQUALITY\tQuality is\n"
          "IDC_STATIC_JPEGQUALITY_SHOW\t%d of %d\n",
          f);
    // Closing flushes the buffered text, so it has to come before SetFile reads the file.
    fclose(f);
    CKDLocalization odd;
    ASSERT_TRUE(odd.SetFile(file));
    SAVEASFILE dialog(FALSE, nullptr, (m_kFolder / "a.jpg").c_str(), OFN_HIDEREADONLY,
                      PictureSaveFilter(), nullptr, SDialogTexts{&odd, false});
    dialog.m_nJpegQuality = 62;
    std::string shown;
    SetFileDialogHook(
        [&](CFileDialog& running)
        {
            shown = AreaText(dialog);
            running.PressCancel();
        });
    // The answer does not matter here; the hook has noted the text before it cancels.
    dialog.DoModal();
    EXPECT_EQ(shown, "Quality is 62");
}

TEST_F(SaveAsFileDialogTest, TheDocumentsDialogsTakeTheQualityBackWhateverTheAnswer)
{
    CFileDialogs dialogs(SDialogTexts{&m_kTable, false});
    SSaveAsRequest request;
    request.m_kFilter = PictureSaveFilter();
    request.m_kPath = m_kFolder / "page.gif";
    request.m_iFilterIndex = CQRZVAppDoc::FilterIndexOf(request.m_kPath);
    request.m_iQuality = 90;
    // Starts as true so that a hook that never ran fails the check below.
    bool offered = true;
    m_kSteps.push_back(MoveTo(60, true));
    SetFileDialogHook(
        [&](CFileDialog& running)
        {
            // The GIF filter is preselected: no quality to set until JPEG is
            // chosen.
            offered = QualityOffered(static_cast<SAVEASFILE&>(running));
            // The cast in the hook is needed because RunSaveAsDialog makes the dialog itself,
            // leaving the test no object of its own to ask.
            running.SelectFilter(SAVEASFILE::TYPE_JPEG);
            PressQualityButton(static_cast<SAVEASFILE&>(running));
            running.PressCancel();
        });
    // False means cancelled, yet the 60 set in the quality dialog must be in the request.
    EXPECT_FALSE(dialogs.RunSaveAsDialog(request));
    EXPECT_FALSE(offered);
    EXPECT_EQ(request.m_iQuality, 60);

    // Confirmed: the path typed without an extension takes the type's.
    SetFileDialogHook(
        [&](CFileDialog& running)
        {
            running.SetFileNameText("clean");
            running.PressOk();
        });
    // The same request is used again, now with BMP preselected, and it carries the 60 from the
    // cancelled run. No step is queued, so a quality dialog opening here would fail the test.
    request.m_iFilterIndex = SAVEASFILE::TYPE_BMP;
    ASSERT_TRUE(dialogs.RunSaveAsDialog(request));
    EXPECT_EQ(request.m_kPath, m_kFolder / "clean.bmp");
    EXPECT_EQ(request.m_iFilterIndex, SAVEASFILE::TYPE_BMP);
    EXPECT_EQ(request.m_iQuality, 60);
}
