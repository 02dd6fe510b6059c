// The built libHalvesk.so, loaded the way the program loads it: what it
// exports, and a picture made by this program's own engine printed through
// the library's, with the settings record going in and coming back. The
// library's dialogs run on its own build of the window layer inside this
// program's Qt application; they are driven here through Qt itself, by
// their titles and texts, as this program cannot reach the library's hooks.

#include "printpreview/client/HalveskModule.h"

#include "platform/ui/FrameWnd.h"
#include "platform/ui/ResourceModule.h"
#include "platform/win/MessageBoxCodes.h"
#include "support/DialogDriving.h"
#include "support/PdfRaster.h"
#include "support/RunProgram.h"
#include "support/TestScheduler.h"

#include <QRadioButton>
#include <gtest/gtest.h>

#include <cups/cups.h>

#include <dlfcn.h>

#include <set>
#include <sstream>

namespace
{
const char* const LIBRARY = HALVESK_LIBRARY_PATH;

std::unique_ptr<KD::CImage> RedPicture(int w, int h)
{
    auto picture = std::make_unique<KD::CImage>(PS_HEAP);
    picture->Create(w, h, PF_BGR24);
    picture->Fill(0xFF0000);
    picture->m_kPixels.m_iDpiX = picture->m_kPixels.m_iDpiY = 100;
    return picture;
}

_PRINTER_SETUP ValidRecord(const std::string& printer, short copies)
{
    _PRINTER_SETUP setup;
    setup.strPrinterName = printer;
    setup.strPaperSize = "A4";
    setup.nCopies = copies;
    setup.nReserved1 = 5;
    setup.pDevMode = DevModeCreate(printer, {});
    setup.pDevMode->dmCopies = copies;
    setup.bDevModeValid = 1;
    return setup;
}

// The newest job of the queue.
int LastJob(const char* queue)
{
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue, 0, CUPS_WHICHJOBS_ALL);
    int last = 0;
    for (int i = 0; i < count; ++i)
        last = std::max(last, jobs[i].id);
    cupsFreeJobs(count, jobs);
    return last;
}
} // namespace

TEST(HalveskLibrary, ExportsOnlyThePrintPreviewDialog)
{
    std::string output;
    ASSERT_TRUE(TestProgram::Run({"nm", "-D", "--defined-only", "-C", LIBRARY}, output)) << output;
    std::set<std::string> names;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
    {
        // value, type, then the demangled name with its spaces
        const size_t nameAt = line.find(' ', line.find(' ') + 1);
        ASSERT_NE(std::string::npos, nameAt) << line;
        const std::string name = line.substr(nameAt + 1);
        names.insert(name);
        const bool ours = name.rfind("CPrintPreviewDlg::", 0) == 0 ||
                          name == "vtable for CPrintPreviewDlg" ||
                          name == "typeinfo for CPrintPreviewDlg" ||
                          name == "typeinfo name for CPrintPreviewDlg" ||
                          name.rfind("non-virtual thunk to CPrintPreviewDlg::", 0) == 0;
        EXPECT_TRUE(ours) << "exported: " << name;
    }
    for (const char* needed :
         {"CPrintPreviewDlg::CPrintPreviewDlg(CKDLocalization*, CWnd*)",
          "CPrintPreviewDlg::~CPrintPreviewDlg()", "CPrintPreviewDlg::DoModal()",
          "CPrintPreviewDlg::SetImage(unsigned int, KD::CImage*)",
          "CPrintPreviewDlg::SetParameter(unsigned int, unsigned int, long)",
          "CPrintPreviewDlg::GetParameter(unsigned int, unsigned int, long)",
          "CPrintPreviewDlg::SetPrintInfo(_PRINTER_SETUP*)",
          "CPrintPreviewDlg::GetPrintInfo(_PRINTER_SETUP*)", "vtable for CPrintPreviewDlg"})
        EXPECT_TRUE(names.count(needed)) << needed;

    // Its resources stay inside: the library is no resource module of the
    // program's window layer.
    void* loaded = dlopen(LIBRARY, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    ASSERT_NE(nullptr, loaded) << dlerror();
    EXPECT_EQ(nullptr, dlsym(loaded, RESOURCE_TABLE_SYMBOL));
    dlclose(loaded);
    EXPECT_EQ(nullptr, LoadResourceModule(LIBRARY));
}

TEST(HalveskLibrary, LoadsOnlyByAFullPathAndFindsEveryMember)
{
    CHalveskModule module;
    EXPECT_FALSE(module.Load(CHalveskModule::FILE_NAME));
    EXPECT_FALSE(module.Load("/nonexistent/plennix/libHalvesk.so"));
    EXPECT_FALSE(module.IsLoaded());
    _PRINTER_SETUP setup;
    auto picture = RedPicture(10, 10);
    EXPECT_EQ(-1, module.RunPrintPreview(nullptr, nullptr, picture.get(), nullptr, setup));
    ASSERT_TRUE(module.Load(LIBRARY)) << module.GetError();
}

// A picture the library's storage cannot hold a copy of (its shape past
// what a picture may take; the rows it claims are never read) is refused
// before the dialog opens, apart from a library that is not there; the
// record is untouched.
TEST(HalveskLibrary, APictureTheLibraryCannotHoldIsRefusedBeforeTheDialogOpens)
{
    CHalveskModule module;
    ASSERT_TRUE(module.Load(LIBRARY)) << module.GetError();
    unsigned char rows[16] = {};
    KD::CImage tooLarge(PS_HEAP);
    PixelBufferWrap(&tooLarge.m_kPixels, 30000, 30000, PF_BGR24, 0, rows);
    _PRINTER_SETUP setup = ValidRecord("PlennixPDF", 3);
    const DEVMODE* devMode = setup.pDevMode;
    EXPECT_EQ(CHalveskModule::PICTURE_REFUSED,
              module.RunPrintPreview(nullptr, nullptr, &tooLarge, nullptr, setup));
    EXPECT_EQ(1, setup.bDevModeValid);
    EXPECT_EQ(devMode, setup.pDevMode);
    EXPECT_EQ(3, setup.nCopies);
    PrinterSetupRelease(setup);
}

// Without a scheduler the dialog says so and closes; the record comes back
// as it went.
TEST(HalveskLibrary, NoSchedulerIsToldAndLeavesTheSettingsRecordIntact)
{
    CHalveskModule module;
    ASSERT_TRUE(module.Load(LIBRARY)) << module.GetError();
    const std::string server = cupsServer();
    cupsSetServer("/nonexistent/plennix/cups.sock");
    _PRINTER_SETUP setup = ValidRecord("PlennixPDF", 3);
    DEVMODE* before = setup.pDevMode;
    const size_t bytes = DevModeBytes(before);
    std::vector<unsigned char> saved((unsigned char*)before, (unsigned char*)before + bytes);
    auto picture = RedPicture(50, 40);
    QString told;
    QtDriving::Soon(
        [&]
        {
            QMessageBox* box = nullptr;
            ASSERT_TRUE(QtDriving::WaitFor([&] { return (box = QtDriving::FindMessageBox()); }));
            told = box->text();
            box->accept();
        });
    EXPECT_EQ(IDCANCEL, module.RunPrintPreview(nullptr, nullptr, picture.get(), nullptr, setup));
    cupsSetServer(server.c_str());
    EXPECT_EQ("The printing service is not running.", told.toStdString());
    ASSERT_EQ(1, setup.bDevModeValid);
    EXPECT_EQ("PlennixPDF", setup.strPrinterName);
    EXPECT_EQ("A4", setup.strPaperSize);
    EXPECT_EQ(3, setup.nCopies);
    EXPECT_EQ(5, setup.nReserved1);
    ASSERT_EQ(bytes, DevModeBytes(setup.pDevMode));
    EXPECT_EQ(0, memcmp(saved.data(), setup.pDevMode, bytes));
    PrinterSetupRelease(setup);
}

TEST(HalveskLibrary, APictureOfTheProgramPrintsThroughTheLibrarysDialog)
{
    REQUIRE_TEST_SCHEDULER(folder);
    CHalveskModule module;
    ASSERT_TRUE(module.Load(LIBRARY)) << module.GetError();
    auto picture = RedPicture(300, 200);
    _PRINTER_SETUP setup = ValidRecord("PlennixPDF", 2);
    const int before = LastJob(TestScheduler::PDF_QUEUE);
    QtDriving::Soon(
        [&]
        {
            QWidget* dialog = QtDriving::WaitForWindow("Print Preview");
            ASSERT_NE(nullptr, dialog);
            QtDriving::Button(dialog, "Print")->click();
        });
    ASSERT_EQ(IDOK, module.RunPrintPreview(nullptr, nullptr, picture.get(), nullptr, setup));
    const int job = LastJob(TestScheduler::PDF_QUEUE);
    ASSERT_GT(job, before);
    ASSERT_EQ(IPP_JSTATE_COMPLETED, TestScheduler::WaitForJob(TestScheduler::PDF_QUEUE, job));

    PdfRaster::SInfo info;
    ASSERT_TRUE(PdfRaster::GetInfo(TestScheduler::PdfOutput(folder), info));
    EXPECT_EQ(2, info.pages) << "the copies of the record's device mode";
    EXPECT_NEAR(595, info.width, 1);
    PdfRaster::SImage page;
    ASSERT_TRUE(PdfRaster::Render(TestScheduler::PdfOutput(folder), 1, 72, page));
    const PdfRaster::SBox box = PdfRaster::FindColour(page, 255, 0, 0);
    ASSERT_FALSE(box.Empty());
    // 3 x 2 in at its natural size, centred on the printable area.
    EXPECT_NEAR(216, box.right + 1 - box.left, 3);
    EXPECT_NEAR(144, box.bottom + 1 - box.top, 3);
    EXPECT_EQ(1, setup.bDevModeValid);
    PrinterSetupRelease(setup);
}

// The library's dialog over this program's window: owned by it, and the
// page setting found beside the library; what was confirmed there comes
// back in the record.
TEST(HalveskLibrary, TheLibrarysDialogsRunOverTheProgramsWindow)
{
    REQUIRE_TEST_SCHEDULER(folder);
    CHalveskModule module;
    ASSERT_TRUE(module.Load(LIBRARY)) << module.GetError();
    CFrameWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, "Program", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                             RECT{0, 0, 640, 480}, nullptr, 0));
    auto picture = RedPicture(300, 200);
    _PRINTER_SETUP setup;
    bool owned = false, set = false;
    QtDriving::Soon(
        [&]
        {
            QWidget* dialog = QtDriving::WaitForWindow("Print Preview");
            ASSERT_NE(nullptr, dialog);
            owned = dialog->parentWidget() && dialog->parentWidget()->window() == frame.GetWidget();
            QtDriving::Soon(
                [&]
                {
                    QWidget* setting = QtDriving::WaitForWindow("Print Setup");
                    ASSERT_NE(nullptr, setting);
                    ASSERT_TRUE(QtDriving::Choose(
                        QtDriving::ComboWithItem(setting, TestScheduler::PS_QUEUE),
                        TestScheduler::PS_QUEUE));
                    ASSERT_TRUE(QtDriving::Choose(QtDriving::ComboWithItem(setting, "A4"), "A4"));
                    QtDriving::Button(setting, "Landscape")->click();
                    QtDriving::Button(setting, "OK")->click();
                    set = true;
                });
            QtDriving::Button(dialog, "Print Setting")->click();
            EXPECT_TRUE(
                qobject_cast<QRadioButton*>(QtDriving::Button(dialog, "Landscape"))->isChecked());
            QtDriving::Button(dialog, "Cancel")->click();
        });
    EXPECT_EQ(IDCANCEL, module.RunPrintPreview(nullptr, &frame, picture.get(), nullptr, setup));
    EXPECT_TRUE(owned);
    EXPECT_TRUE(set);
    ASSERT_EQ(1, setup.bDevModeValid);
    EXPECT_EQ(TestScheduler::PS_QUEUE, setup.strPrinterName);
    EXPECT_EQ("A4", setup.strPaperSize);
    EXPECT_EQ(DMORIENT_LANDSCAPE, setup.nOrientation);
    EXPECT_EQ(TestScheduler::PS_QUEUE, DevModeGetDeviceName(setup.pDevMode));
    PrinterSetupRelease(setup);
    frame.DestroyWindow();
}
