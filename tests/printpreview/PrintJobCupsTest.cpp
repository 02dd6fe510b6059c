// Real jobs through the test command's private scheduler: the preview
// model prints a picture the way the dialog does, and the documents the
// file-backed queues wrote are read back.

#include "printpreview/PrintPreviewModel.h"

#include "platform/spooler/CupsSpooler.h"
#include "support/PdfRaster.h"
#include "support/PrintFixtures.h"
#include "support/RunProgram.h"
#include "support/TestScheduler.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
struct SSlots
{
    std::unique_ptr<KD::CImage> images[4];
    KD::CImage* slots[4] = {};
    explicit SSlots(std::unique_ptr<KD::CImage> picture)
    {
        images[0] = std::move(picture);
        for (int i = 1; i < 4; ++i)
            images[i] = std::make_unique<KD::CImage>(PS_HEAP);
        for (int i = 0; i < 4; ++i)
            slots[i] = images[i].get();
    }
};

// Opens the model on the queue, with the paper of that name chosen.
bool OpenOn(CPrintPreviewModel& model, const char* queue, const std::string& paper)
{
    _PRINTER_SETUP setup;
    setup.strPrinterName = queue;
    if (!model.Open(setup, false) || model.m_strPrinter != queue)
        return false;
    auto it = std::find(model.m_astrSizes.begin(), model.m_astrSizes.end(), paper);
    if (it == model.m_astrSizes.end())
        return false;
    model.SelectSize((int)(it - model.m_astrSizes.begin()));
    return true;
}
} // namespace

// A first print, with nothing saved: each queue's own paper is shown and
// printed (the PDF queue's PPD says A4, the PostScript queue's Letter).
TEST(PrintJobCups, AFirstPrintUsesTheQueuesOwnPaper)
{
    REQUIRE_TEST_SCHEDULER(folder);
    struct SCase
    {
        const char* queue;
        const char* paper;
    };
    const SCase cases[] = {{TestScheduler::PDF_QUEUE, "A4"}, {TestScheduler::PS_QUEUE, "Letter"}};
    for (const SCase& c : cases)
    {
        CPrintPreviewModel model(std::make_shared<CCupsSpooler>());
        _PRINTER_SETUP nothingSaved;
        nothingSaved.strPrinterName = c.queue;
        ASSERT_TRUE(model.Open(nothingSaved, false));
        ASSERT_EQ(c.queue, model.m_strPrinter);
        ASSERT_GE(model.m_nSizeSelection, 0) << c.queue;
        EXPECT_EQ(c.paper, model.m_astrSizes[model.m_nSizeSelection]);
        SSlots slots(PrintFixtures::Picture(300, 200, 0xFF0000, 100));
        ASSERT_TRUE(model.Print(slots.slots)) << model.GetLastErrorText();
        const int job = model.GetPrintJob().GetLastJobId();
        ASSERT_EQ(IPP_JSTATE_COMPLETED, TestScheduler::WaitForJob(c.queue, job));
    }
    PdfRaster::SInfo info;
    ASSERT_TRUE(PdfRaster::GetInfo(TestScheduler::PdfOutput(folder), info));
    EXPECT_NEAR(595, info.width, 1);
    EXPECT_NEAR(842, info.height, 1);
    EXPECT_NE(std::string::npos, PdfRaster::ReadFile(TestScheduler::PsOutput(folder))
                                     .find("%%PageBoundingBox: 0 0 612 792"));
}

// A photo printer of the configured maker: its borderless A4 is the special
// paper 274, so the picture is placed on the whole sheet and the printer is
// asked for its borderless paper.
TEST(PrintJobCups, APhotoPrintersBorderlessPaperIsASpecialPaper)
{
    REQUIRE_TEST_SCHEDULER(folder);
    TestScheduler::CPhotoQueue queue(folder);
    ASSERT_TRUE(queue.IsReady()) << queue.GetError();
    CPrintPreviewModel model(std::make_shared<CCupsSpooler>());
    ASSERT_TRUE(OpenOn(model, TestScheduler::CPhotoQueue::NAME, "A4 Borderless"));
    model.SetScaling(SCALING_FIT_TO_PAPER);
    SSlots slots(PrintFixtures::Picture(300, 200, 0xFF0000, 100));
    ASSERT_TRUE(model.Print(slots.slots)) << model.GetLastErrorText();
    const int job = model.GetPrintJob().GetLastJobId();
    ASSERT_EQ(IPP_JSTATE_COMPLETED,
              TestScheduler::WaitForJob(TestScheduler::CPhotoQueue::NAME, job));
    // 210 x 297 mm in pixels at 300 dots per inch, then in thousandths.
    const CPageComposer& composer = model.GetPrintJob().GetComposer();
    EXPECT_EQ(2100 * 300 / 254 * 1000 / 300, composer.GetPaperSize().cx);
    EXPECT_EQ(2970 * 300 / 254 * 1000 / 300, composer.GetPaperSize().cy);
    EXPECT_EQ(0, composer.GetPrintableRect().left);
    EXPECT_EQ(0, composer.GetPrintableRect().top);
    EXPECT_NE(std::string::npos,
              PdfRaster::ReadFile(queue.GetOutput()).find("%PlennixPaper A4.Borderless"));
}

TEST(PrintJobCups, CopiesTwoOnA4GiveATwoPageA4Document)
{
    REQUIRE_TEST_SCHEDULER(folder);
    CPrintPreviewModel model(std::make_shared<CCupsSpooler>());
    ASSERT_TRUE(OpenOn(model, TestScheduler::PDF_QUEUE, "A4"));
    model.SetCopiesText("2");
    SSlots slots(PrintFixtures::Picture(300, 200, 0xFF0000, 100));
    ASSERT_TRUE(model.Print(slots.slots)) << model.GetLastErrorText();
    const int job = model.GetPrintJob().GetLastJobId();
    ASSERT_EQ(IPP_JSTATE_COMPLETED, TestScheduler::WaitForJob(TestScheduler::PDF_QUEUE, job));
    PdfRaster::SInfo info;
    ASSERT_TRUE(PdfRaster::GetInfo(TestScheduler::PdfOutput(folder), info));
    EXPECT_EQ(2, info.pages);
    EXPECT_NEAR(595, info.width, 1);
    EXPECT_NEAR(842, info.height, 1);
}

// A4 landscape on the PDF queue (margins 6.35 mm at the sides of the
// portrait sheet, 12.7 mm at its ends): the sheet turned, its printable
// area is 271.6 x 197.3 mm from 12.7 mm across and 6.35 mm down. A 4:3
// picture fitted to it is 197.3 mm tall and 263.07 mm wide, centred across.
TEST(PrintJobCups, LandscapeFitToPaperPutsThePictureWhereTheComposerSays)
{
    REQUIRE_TEST_SCHEDULER(folder);
    CPrintPreviewModel model(std::make_shared<CCupsSpooler>());
    ASSERT_TRUE(OpenOn(model, TestScheduler::PDF_QUEUE, "A4"));
    model.SetOrientation(DMORIENT_LANDSCAPE);
    model.SetScaling(SCALING_FIT_TO_PAPER);
    model.SetCopiesText("1");
    SSlots slots(PrintFixtures::Picture(400, 300, 0xFF0000, 100));
    ASSERT_TRUE(model.Print(slots.slots)) << model.GetLastErrorText();
    const int job = model.GetPrintJob().GetLastJobId();
    ASSERT_EQ(IPP_JSTATE_COMPLETED, TestScheduler::WaitForJob(TestScheduler::PDF_QUEUE, job));

    PdfRaster::SImage page;
    ASSERT_TRUE(PdfRaster::Render(TestScheduler::PdfOutput(folder), 1, 72, page));
    const PdfRaster::SBox box = PdfRaster::FindColour(page, 255, 0, 0);
    ASSERT_FALSE(box.Empty());
    const double mm = 72.0 / 25.4;
    // Across and down the landscape sheet, in points.
    const double left = (12.7 + (271.6 - 263.07) / 2) * mm, top = 6.35 * mm;
    const double right = left + 263.07 * mm, bottom = top + 197.3 * mm;
    double expectLeft = left, expectTop = top, expectRight = right, expectBottom = bottom;
    if (page.width < page.height)
    {
        // The queue put the turned sheet on portrait paper: a quarter turn
        // takes the landscape top to the portrait left.
        const double sheet = 297 * mm;
        expectLeft = top;
        expectRight = bottom;
        expectTop = sheet - right;
        expectBottom = sheet - left;
    }
    EXPECT_NEAR(expectLeft, box.left, 3);
    EXPECT_NEAR(expectTop, box.top, 3);
    EXPECT_NEAR(expectRight, box.right + 1, 3);
    EXPECT_NEAR(expectBottom, box.bottom + 1, 3);
}

TEST(PrintJobCups, ATrayChosenOnThePostScriptQueueReachesTheJob)
{
    REQUIRE_TEST_SCHEDULER(folder);
    CPrintPreviewModel model(std::make_shared<CCupsSpooler>());
    ASSERT_TRUE(OpenOn(model, TestScheduler::PS_QUEUE, "A4"));
    auto lower = std::find(model.m_astrSources.begin(), model.m_astrSources.end(), "Lower Tray");
    ASSERT_NE(model.m_astrSources.end(), lower);
    model.SelectSource((int)(lower - model.m_astrSources.begin()));
    SSlots slots(PrintFixtures::Picture(100, 100, 0x0000FF, 100));
    ASSERT_TRUE(model.Print(slots.slots)) << model.GetLastErrorText();
    const int job = model.GetPrintJob().GetLastJobId();
    ASSERT_EQ(IPP_JSTATE_COMPLETED, TestScheduler::WaitForJob(TestScheduler::PS_QUEUE, job));
    const std::string printed = PdfRaster::ReadFile(TestScheduler::PsOutput(folder));
    EXPECT_NE(std::string::npos, printed.find("%PlennixTray Lower"));
    EXPECT_EQ(std::string::npos, printed.find("%PlennixTray Auto"));
}

TEST(PrintJobCups, APrinterThatIsNotThereIsReportedWhenPrinting)
{
    REQUIRE_TEST_SCHEDULER(folder);
    CPrintPreviewModel model(std::make_shared<CCupsSpooler>());
    _PRINTER_SETUP setup;
    setup.strPrinterName = "PlennixNoSuchQueue";
    ASSERT_TRUE(model.Open(setup, false));
    EXPECT_EQ(TestScheduler::PDF_QUEUE, model.m_strPrinter) << "falls back to the default";
    model.GetPrintJob().SelectPrinter("PlennixNoSuchQueue");
    SSlots slots(PrintFixtures::Picture(10, 10));
    EXPECT_FALSE(model.Print(slots.slots));
    EXPECT_EQ(PRINT_ERROR_PRINTER_GONE, model.GetLastError());
}

// A queue that lists no paper sizes at all (a raw queue): the choices are
// empty and the print fails with that reason; nothing reaches the queue.
TEST(PrintJobCups, AQueueWithoutPaperSizesIsReportedAndPrintsNothing)
{
    REQUIRE_TEST_SCHEDULER(folder);
    const std::string queue = "PlennixNoSizes";
    const std::string out = folder + "/out/no-sizes.out";
    std::string output;
    ASSERT_TRUE(TestProgram::Run({"lpadmin", "-p", queue, "-E", "-v", "file://" + out, "-m", "raw"},
                                 output, true))
        << output;
    CPrintPreviewModel model(std::make_shared<CCupsSpooler>());
    _PRINTER_SETUP setup;
    setup.strPrinterName = queue;
    const bool opened = model.Open(setup, false);
    SSlots slots(PrintFixtures::Picture(40, 30));
    const bool printed = opened && model.Print(slots.slots);
    const EPrintError error = model.GetLastError();
    TestProgram::Run({"lpadmin", "-x", queue}, output, true);
    ASSERT_TRUE(opened);
    EXPECT_EQ(queue, model.m_strPrinter);
    EXPECT_TRUE(model.m_astrSizes.empty());
    EXPECT_FALSE(model.m_bSizeEnabled);
    EXPECT_FALSE(printed);
    EXPECT_EQ(PRINT_ERROR_NO_PAPER_SIZE, error);
    EXPECT_EQ("", PdfRaster::ReadFile(out));
}
