// "Print Setting" of the print-preview dialog: the page-setting dialog from
// libQuorrel.so, what confirming it keeps, and a print through the test
// command's scheduler after choosing there.
#include "printpreview/PrintPreviewDlg.h"

#include "localization/Localization.h"
#include "platform/spooler/CupsSpooler.h"
#include "platform/ui/Button.h"
#include "printpreview/HalveskResources.h"
#include "printpreview/PrintDlg.h"
#include "printpreview/quorrel/QuorrelIds.h"
#include "support/DialogDriving.h"
#include "support/PdfRaster.h"
#include "support/PrintFixtures.h"
#include "support/TestScheduler.h"

#include <QMessageBox>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

namespace
{
// Drives the preview dialog and the page-setting dialog it opens.
struct SDrivers
{
    // Both drivers run while their dialog is modal, so each one below ends with a click that
    // closes it: Cancel, OK or Print.
    std::function<void(CPrintPreviewDlg&)> preview;
    std::function<void(CPrintDlg&)> pageSetting;
    // Two tests expect this to stay 0, which is how they tell that the page setting was never
    // opened.
    int pageSettingsShown = 0;
};

// The page setting opens inside the preview driver's click, so the hook is entered a second time
// while that driver is still running. The lines after the click therefore see what the inner
// dialog left behind. A modal dialog that is neither of the two is passed over.
INT_PTR RunDialogs(CPrintPreviewDlg& dialog, SDrivers& drivers)
{
    CScopedModalHook hook(
        [&](CDialog* shown)
        {
            if (shown == &dialog)
                drivers.preview(dialog);
            else if (auto* setting = dynamic_cast<CPrintDlg*>(shown))
            {
                ++drivers.pageSettingsShown;
                drivers.pageSetting(*setting);
            }
        });
    return dialog.DoModal();
}

// A failed ASSERT leaves just this helper; the driver that called it goes on with its next line,
// so its closing click is still tried.
void Click(CDialog& dialog, UINT id)
{
    auto* button = dynamic_cast<CButton*>(dialog.GetDlgItem((int)id));
    ASSERT_NE(nullptr, button) << id;
    button->Click();
}

void Choose(CDialog& dialog, UINT id, const std::string& item)
{
    // The choice is made by item text on the Qt combo box beneath the control, not through the
    // CComboBox calls that Selected reads with.
    auto* control = dynamic_cast<CControlWnd*>(dialog.GetDlgItem((int)id));
    ASSERT_NE(nullptr, control) << id;
    ASSERT_TRUE(QtDriving::Choose(qobject_cast<QComboBox*>(control->GetControlWidget()),
                                  QString::fromStdString(item)))
        << item;
}

// A missing control and a list with nothing selected both give an empty string, so a comparison
// with an expected name fails without a crash.
std::string Selected(CDialog& dialog, UINT id)
{
    auto* combo = dynamic_cast<CComboBox*>(dialog.GetDlgItem((int)id));
    std::string text;
    if (combo && combo->GetCurSel() >= 0)
        combo->GetLBText(combo->GetCurSel(), text);
    return text;
}

// A second printer with papers and trays of its own, landscape by default.
std::shared_ptr<CFakeSpooler> TwoPrinters()
{
    auto spooler = PrintFixtures::Spooler({"P"});
    SFakePrinter other = CFakeSpooler::MakePrinter("Q");
    SPaperSize a5;
    a5.strName = "A5";
    a5.wId = DMPAPER_A5;
    // Tenths of a millimetre here and hundredths in kSize100: 1480 and 14800 are both 148 mm.
    a5.kSize = {1480, 2100};
    a5.kSize100 = {14800, 21000};
    other.kCaps.kPapers.push_back(a5);
    // The assignment replaces the trays MakePrinter gave, so Q has exactly these two, which the
    // first test counts.
    other.kCaps.kSources = {{"Cassette", (WORD)DMBIN_CASSETTE, "cassette"},
                            {"Manual", (WORD)DMBIN_MANUAL, "manual"}};
    // Manual is the second tray, so a list that merely fell on its first entry would show Cassette
    // and be noticed.
    other.wSource = DMBIN_MANUAL;
    other.sOrientation = DMORIENT_LANDSCAPE;
    spooler->m_kPrinters.push_back(other);
    return spooler;
}
} // namespace

// The settings are kept at the page setting's OK, not when the preview closes: the preview is
// cancelled here, yet GetParameter must still return Q's choices.
TEST(PrintPreviewDlgPageSetting, ConfirmingAnotherPrinterKeepsThatMomentsChoices)
{
    auto spooler = TwoPrinters();
    CPrintPreviewDlg dialog(nullptr, nullptr, spooler);
    dialog.SetModuleFolder(PLENNIX_BIN_DIR);
    auto picture = PrintFixtures::Picture(200, 100, 0x3060C0, 100);
    ASSERT_TRUE(dialog.SetImage(IMAGE_SLOT_FULL, picture.get()));
    SDrivers drivers;
    int portraitWidth = 0;
    drivers.preview = [&](CPrintPreviewDlg& shown)
    {
        ASSERT_NE(nullptr, shown.GetPreviewWnd().GetBitmap());
        portraitWidth = shown.GetPreviewWnd().GetBitmap()->GetWidth();
        Click(shown, IDC_BUTTON_PAGE_SETTING);
        // The lists are Q's, each on what Q's settings name.
        EXPECT_EQ("A5", Selected(shown, IDC_COMBO_SIZE));
        EXPECT_EQ("Manual", Selected(shown, IDC_COMBO_SOURCE));
        EXPECT_EQ(2, shown.GetModel().m_astrSources.size());
        EXPECT_TRUE(shown.IsDlgButtonChecked(IDC_RADIO_LANDSCAPE));
        EXPECT_EQ("4", shown.GetDlgItemText(IDC_EDIT_COPIES));
        ASSERT_NE(nullptr, shown.GetPreviewWnd().GetBitmap());
        // A5 turned is 210 mm across and 148 mm down, so its page is wider than tall and its
        // bitmap wider than the portrait one.
        EXPECT_GT(shown.GetPreviewWnd().GetBitmap()->GetWidth(), portraitWidth)
            << "redrawn landscape";
        // Later choices act on the print, not on the kept settings.
        Click(shown, IDC_RADIO_PORTRAIT);
        Click(shown, IDC_RADIO_FPS);
        Click(shown, IDCANCEL);
    };
    drivers.pageSetting = [](CPrintDlg& shown)
    {
        EXPECT_EQ("P", Selected(shown, IDC_PS_COMBO_PRINTER));
        // The printer comes first because the size list belongs to it, and A5 is the paper
        // TwoPrinters added to Q. No tray is chosen, so the Manual expected later can come only
        // from Q's own settings.
        Choose(shown, IDC_PS_COMBO_PRINTER, "Q");
        Choose(shown, IDC_PS_COMBO_SIZE, "A5");
        Click(shown, IDC_PS_RADIO_LANDSCAPE);
        shown.SetDlgItemText(IDC_PS_EDIT_COPIES, "4");
        Click(shown, IDOK);
    };
    EXPECT_EQ(IDCANCEL, RunDialogs(dialog, drivers));
    EXPECT_EQ(1, drivers.pageSettingsShown);

    _PRINTER_SETUP setup;
    // The address travels as a long, which holds a pointer on 64-bit Linux but would cut it short
    // where long has 32 bits.
    ASSERT_TRUE(dialog.GetParameter(PARAM_PRINTER_SETUP, 0, (long)&setup));
    // This has to stop the test on failure, since pDevMode is read through below.
    ASSERT_EQ(1, setup.bDevModeValid);
    EXPECT_EQ("Q", setup.strPrinterName);
    EXPECT_EQ("A5", setup.strPaperSize);
    EXPECT_EQ("Manual", setup.strPaperSource);
    EXPECT_EQ(4, setup.nCopies);
    EXPECT_EQ(DMORIENT_LANDSCAPE, setup.nOrientation);
    // No scaling here, and landscape above, show that the portrait and IDC_RADIO_FPS clicks made
    // after the OK were not kept.
    EXPECT_EQ(SCALING_OFF, setup.nScaling);
    // The printer and paper are held twice, as texts and in the device mode, and the two must
    // agree.
    EXPECT_EQ("Q", DevModeGetDeviceName(setup.pDevMode));
    EXPECT_EQ(DMPAPER_A5, setup.pDevMode->dmPaperSize);
    PrinterSetupRelease(setup);
}

TEST(PrintPreviewDlgPageSetting, CancelLeavesTheSettingsAsTheyWere)
{
    auto spooler = TwoPrinters();
    CPrintPreviewDlg dialog(nullptr, nullptr, spooler);
    dialog.SetModuleFolder(PLENNIX_BIN_DIR);
    auto picture = PrintFixtures::Picture(50, 50);
    dialog.SetImage(IMAGE_SLOT_FULL, picture.get());
    _PRINTER_SETUP loaded;
    loaded.strPrinterName = "P";
    loaded.strPaperSize = "Letter";
    loaded.nCopies = 2;
    loaded.pDevMode = DevModeCreate("P", {});
    loaded.bDevModeValid = 1;
    ASSERT_TRUE(dialog.SetPrintInfo(&loaded));
    // The bytes are copied before the dialogs run, so a change made in place to the loaded block
    // would still show in the comparison.
    const std::vector<unsigned char> before((unsigned char*)loaded.pDevMode,
                                            (unsigned char*)loaded.pDevMode +
                                                DevModeBytes(loaded.pDevMode));
    SDrivers drivers;
    drivers.preview = [](CPrintPreviewDlg& shown)
    {
        Click(shown, IDC_BUTTON_PAGE_SETTING);
        EXPECT_EQ("Letter", Selected(shown, IDC_COMBO_SIZE)) << "the lists stay";
        Click(shown, IDCANCEL);
    };
    drivers.pageSetting = [](CPrintDlg& shown)
    {
        // Something must be changed before the Cancel; otherwise the test would pass even if
        // Cancel kept the choices.
        Choose(shown, IDC_PS_COMBO_PRINTER, "Q");
        Click(shown, IDCANCEL);
    };
    RunDialogs(dialog, drivers);
    _PRINTER_SETUP back;
    ASSERT_TRUE(dialog.GetPrintInfo(&back));
    ASSERT_EQ(1, back.bDevModeValid);
    EXPECT_EQ("P", back.strPrinterName);
    EXPECT_EQ("Letter", back.strPaperSize);
    EXPECT_EQ(2, back.nCopies);
    // The sizes must match before memcmp, which reads before.size() bytes from the returned block.
    ASSERT_EQ(before.size(), DevModeBytes(back.pDevMode));
    EXPECT_EQ(0, memcmp(before.data(), back.pDevMode, before.size()));
    PrinterSetupRelease(back);
    PrinterSetupRelease(loaded);
}

TEST(PrintPreviewDlgPageSetting, AMissingModuleIsToldAndChangesNothing)
{
    CKDLocalization english;
    english.SetFile(PLENNIX_LANGUAGE_FILE);
    english.SetLanguage("ENGLISH");
    CPrintPreviewDlg dialog(&english, nullptr, TwoPrinters());
    dialog.SetModuleFolder(testing::TempDir() + "no-such-folder/");
    auto picture = PrintFixtures::Picture(50, 50);
    dialog.SetImage(IMAGE_SLOT_FULL, picture.get());
    CMessageRecorder messages;
    SDrivers drivers;
    drivers.preview = [](CPrintPreviewDlg& shown)
    {
        Click(shown, IDC_BUTTON_PAGE_SETTING);
        Click(shown, IDCANCEL);
    };
    // Needed although the dialog should not appear: if it did, an empty std::function would throw,
    // whereas this closes it and lets the count fail the test.
    drivers.pageSetting = [](CPrintDlg& shown) { Click(shown, IDCANCEL); };
    RunDialogs(dialog, drivers);
    EXPECT_EQ(0, drivers.pageSettingsShown);
    ASSERT_EQ(1u, messages.Messages().size());
    EXPECT_NE(std::string::npos, messages.Messages()[0].text.find("libQuorrel.so"));
    EXPECT_EQ("Plennix", messages.Messages()[0].caption);
    EXPECT_EQ(0, dialog.GetSettings().bDevModeValid);
}

// The printing service gone between the preview and its page setting: the
// page setting tells it before it shows, in a box over the preview.
TEST(PrintPreviewDlgPageSetting, AServiceGoneMeanwhileIsToldOverThePreview)
{
    auto spooler = TwoPrinters();
    CPrintPreviewDlg dialog(nullptr, nullptr, spooler);
    dialog.SetModuleFolder(PLENNIX_BIN_DIR);
    auto picture = PrintFixtures::Picture(50, 50);
    dialog.SetImage(IMAGE_SLOT_FULL, picture.get());
    QWidget* preview = nullptr;
    QWidget* owner = nullptr;
    QString text;
    SDrivers drivers;
    drivers.preview = [&](CPrintPreviewDlg& shown)
    {
        preview = shown.GetWidget();
        // Set only once the preview is up, so that the preview itself opens with the service still
        // there.
        spooler->m_bUnreachable = true;
        // Queued before the click, because the click does not return until the message box has
        // been answered.
        QtDriving::Soon(
            [&]
            {
                QMessageBox* box = nullptr;
                if (!QtDriving::WaitFor([&]
                                        { return (box = QtDriving::FindMessageBox()) != nullptr; }))
                    return;
                // Text and parent are read before accept(), after which the box may be gone. If no
                // box came, the text stays empty and the check below fails.
                text = box->text();
                owner = box->parentWidget();
                box->accept();
            });
        Click(shown, IDC_BUTTON_PAGE_SETTING);
        Click(shown, IDCANCEL);
    };
    drivers.pageSetting = [](CPrintDlg& shown) { Click(shown, IDCANCEL); };
    RunDialogs(dialog, drivers);
    EXPECT_EQ(0, drivers.pageSettingsShown);
    EXPECT_EQ("The printing service is not running.", text.toStdString());
    // Without this, two null pointers would compare equal and pass for a box with the right
    // parent.
    ASSERT_NE(nullptr, preview);
    EXPECT_EQ(preview, owner);
}

// Over the test command's scheduler: the paper chosen in the page setting
// is the paper of the PDF the queue writes.
TEST(PrintPreviewDlgPageSetting, PrintingAfterChoosingTheQueueAndPaperGivesThatPdf)
{
    REQUIRE_TEST_SCHEDULER(folder);
    CPrintPreviewDlg dialog(nullptr, nullptr);
    dialog.SetModuleFolder(PLENNIX_BIN_DIR);
    auto picture = PrintFixtures::Picture(300, 200, 0xFF0000, 100);
    ASSERT_TRUE(dialog.SetImage(IMAGE_SLOT_FULL, picture.get()));
    SDrivers drivers;
    // Filled by the page-setting driver and compared by the preview driver once its click returns.
    std::string letter;
    drivers.preview = [&](CPrintPreviewDlg& shown)
    {
        Click(shown, IDC_BUTTON_PAGE_SETTING);
        EXPECT_EQ(letter, Selected(shown, IDC_COMBO_SIZE));
        Click(shown, IDC_BUTTON_PRINT);
    };
    drivers.pageSetting = [&](CPrintDlg& shown)
    {
        Choose(shown, IDC_PS_COMBO_PRINTER, TestScheduler::PDF_QUEUE);
        // The queue's name for the US letter paper.
        for (const std::string& size : shown.GetModel().m_astrSizes)
        {
            // The loop does not stop at a match, so with several such names the last one is used.
            if (size.find("Letter") != std::string::npos)
                letter = size;
        }
        ASSERT_FALSE(letter.empty());
        Choose(shown, IDC_PS_COMBO_SIZE, letter);
        Click(shown, IDOK);
    };
    // IDOK is the result of the Print click; a print that failed would leave its reason in the
    // model's error text.
    ASSERT_EQ(IDOK, RunDialogs(dialog, drivers)) << dialog.GetModel().GetLastErrorText();
    const int job = dialog.GetModel().GetPrintJob().GetLastJobId();
    // The queue writes the PDF after the dialog has closed, so the job must be complete before the
    // file is read.
    ASSERT_EQ(IPP_JSTATE_COMPLETED, TestScheduler::WaitForJob(TestScheduler::PDF_QUEUE, job));
    PdfRaster::SInfo info;
    ASSERT_TRUE(PdfRaster::GetInfo(TestScheduler::PdfOutput(folder), info));
    EXPECT_EQ(1, info.pages);
    // 8.5 x 11 inches at 72 points each is 612 x 792; the queue's own A4 would give 595 x 842, so
    // a lost paper choice cannot pass.
    EXPECT_NEAR(612, info.width, 1);
    EXPECT_NEAR(792, info.height, 1);
    _PRINTER_SETUP setup;
    ASSERT_TRUE(dialog.GetPrintInfo(&setup));
    EXPECT_EQ(TestScheduler::PDF_QUEUE, setup.strPrinterName);
    EXPECT_EQ(letter, setup.strPaperSize);
    PrinterSetupRelease(setup);
}
