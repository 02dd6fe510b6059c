#include "printpreview/PrintJob.h"

#include "platform/win/SettingsStore.h"
#include "support/PrintFixtures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using PrintFixtures::PixelAt;

namespace
{
// A printer that offers the special paper 276 (105 x 148 mm) at dpi, on a
// sheet of that size or of the given one (hundredths of a millimetre).
std::shared_ptr<CFakeSpooler> SpecialPaperSpooler(int dpiX, int dpiY, const std::string& driver,
                                                  POINT sheet = {10500, 14800})
{
    auto spooler = std::make_shared<CFakeSpooler>();
    SFakePrinter printer = CFakeSpooler::MakePrinter("Photo", dpiX, dpiY);
    printer.strDriver = driver;
    SPaperSize paper;
    paper.strName = "Photo 4x6";
    paper.wId = 276;
    paper.kSize = {1050, 1480};
    paper.kSize100 = sheet;
    paper.kMargins100 = {300, 300, 300, 300};
    printer.kCaps.kPapers.push_back(paper);
    printer.wPaper = 276;
    spooler->m_kPrinters.push_back(printer);
    spooler->m_strDefault = "Photo";
    return spooler;
}
} // namespace

TEST(PrintJob, GridIsHeldToOneToSixEachWay)
{
    CPrintJob job(PrintFixtures::Spooler({"P"}));
    job.SetGrid(0, 9);
    EXPECT_EQ(1, job.GetColumns());
    EXPECT_EQ(6, job.GetRows());
    EXPECT_EQ(-1, job.AddImage(nullptr, ""));
}

TEST(PrintJob, SpecialPaperOfTheConfiguredMakerTakesTheWholePage)
{
    auto spooler =
        SpecialPaperSpooler(600, 600, std::string("Acme ") + SPECIAL_PAPER_MAKER + " 900");
    CPrintJob job(spooler);
    ASSERT_TRUE(job.SelectPrinter("Photo"));
    auto picture = PrintFixtures::Picture(400, 600, 0xFF0000, 100);
    job.AddImage(picture.get(), "");
    job.SetScaling(SCALING_FIT_TO_PAPER);
    ASSERT_TRUE(job.Print(400, 600)) << job.GetLastErrorText();
    // 1050 x 600 / 254 and 1480 x 600 / 254 device pixels, in thousandths.
    EXPECT_EQ(2480 * 1000 / 600, job.GetComposer().GetPaperSize().cx);
    EXPECT_EQ(3496 * 1000 / 600, job.GetComposer().GetPaperSize().cy);
    const RECT printable = job.GetComposer().GetPrintableRect();
    EXPECT_EQ(0, printable.left);
    EXPECT_EQ(0, printable.top);
    EXPECT_EQ(4133, printable.right); // the whole 105 x 148 mm sheet
    EXPECT_EQ(5826, printable.bottom);

    // Another maker: the paper is an ordinary one, inside the margins.
    auto other = SpecialPaperSpooler(600, 600, "Acme 900");
    CPrintJob plain(other);
    ASSERT_TRUE(plain.SelectPrinter("Photo"));
    plain.AddImage(picture.get(), "");
    ASSERT_TRUE(plain.Print(400, 600));
    EXPECT_EQ(0, plain.GetComposer().GetPaperSize().cx);
    EXPECT_EQ(71 * 1000 / 600, plain.GetComposer().GetPrintableRect().left); // a 3 mm margin
}

// The maker name is a machine setting: missing or not a text, the build's
// default; empty, no printer has special papers.
TEST(PrintJob, TheSpecialPaperMakerIsAMachineSetting)
{
    struct SCase
    {
        const char* line; // under the product's key; null: no file
        const char* maker;
    };
    const SCase cases[] = {
        {nullptr, SPECIAL_PAPER_MAKER},
        {"Language ID=sz:1", SPECIAL_PAPER_MAKER},
        {"Special Paper Maker=sz:Acme Photo", "Acme Photo"},
        {"special paper maker=sz:Acme", "Acme"},
        {"Special Paper Maker=sz:", ""},
        {"Special Paper Maker=int:7", SPECIAL_PAPER_MAKER},
    };
    for (const SCase& c : cases)
    {
        CTempFolder folder;
        if (c.line)
            folder.Write("Plennix.settings",
                         std::string("[") + CSettingsStore::PRODUCT_KEY + "]\n" + c.line + "\n");
        CSettingsStore machine(folder / "Plennix.settings", true);
        EXPECT_EQ(c.maker, ReadSpecialPaperMaker(machine)) << (c.line ? c.line : "no file");
    }
    // Beside the test program there is no machine file: the default.
    EXPECT_EQ(SPECIAL_PAPER_MAKER, CPrintJob(PrintFixtures::Spooler({"P"})).GetSpecialPaperMaker());

    // The maker's printer with the setting emptied: an ordinary paper.
    auto spooler = SpecialPaperSpooler(600, 600, SPECIAL_PAPER_MAKER);
    CPrintJob job(spooler);
    job.SetSpecialPaperMaker("");
    ASSERT_TRUE(job.SelectPrinter("Photo"));
    auto picture = PrintFixtures::Picture(40, 60, 0xFF0000, 100);
    job.AddImage(picture.get(), "");
    ASSERT_TRUE(job.Print(40, 60));
    EXPECT_EQ(0, job.GetComposer().GetPaperSize().cx);
}

// With 600 by 300 dots per inch a thousandth of an inch is as long across
// as down: a square picture fitted to the paper prints square.
TEST(PrintJob, UnequalResolutionsKeepTheShape)
{
    auto spooler = std::make_shared<CFakeSpooler>();
    spooler->m_kPrinters.push_back(PrintFixtures::PlainPrinter("P", 600, 300));
    spooler->m_strDefault = "P";
    CPrintJob job(spooler);
    ASSERT_TRUE(job.SelectPrinter("P"));
    auto picture = PrintFixtures::Picture(100, 100, 0x0000FF, 100);
    job.AddImage(picture.get(), "");
    job.SetScaling(SCALING_FIT_TO_PAPER);
    ASSERT_TRUE(job.Print(100, 100));
    const SRecordedDraw& draw = spooler->m_kRecordings.back()->kDraws.at(0);
    EXPECT_NEAR(8.0, draw.dWidth / 600, 0.01);  // 8 in across
    EXPECT_NEAR(8.0, draw.dHeight / 300, 0.01); // and 8 in down
    EXPECT_NEAR(1.0, draw.dY / 300, 0.01);      // centred on the 10 in sheet

    // The preview of the 8 x 10 in sheet is 8 x 10 too, not stretched.
    ASSERT_TRUE(job.RenderPreview({0, 0, 160, 400}, 100, 100));
    KD::CImage preview(PS_HEAP);
    ASSERT_TRUE(job.GetPreviewImage(&preview));
    EXPECT_EQ(160, preview.m_kPixels.m_iWidth);
    EXPECT_EQ(200, preview.m_kPixels.m_iHeight);
    EXPECT_EQ(0x0000FFu, PixelAt(preview, 80, 100));
    EXPECT_EQ(0xFFFFFFu, PixelAt(preview, 80, 15)) << "above the fitted square";
}

TEST(PrintJob, PicturesFillTheGridPageByPage)
{
    auto spooler = PrintFixtures::Spooler({"P"});
    CPrintJob job(spooler);
    ASSERT_TRUE(job.SelectPrinter("P"));
    auto picture = PrintFixtures::Picture(30, 20);
    for (int i = 0; i < 3; ++i)
        job.AddImage(picture.get(), "");
    job.SetGrid(2, 1);
    ASSERT_TRUE(job.Print(30, 20));
    const SPrinterRecording& recording = *spooler->m_kRecordings.back();
    EXPECT_EQ(2, recording.iPagesEnded);
    EXPECT_EQ(3u, recording.kDraws.size());
    EXPECT_EQ(2, recording.kDraws[2].iPage);
    EXPECT_TRUE(recording.bDocumentEnded);
    EXPECT_EQ(3, job.GetImageCount()) << "the list stays until the caller clears it";
}

TEST(PrintJob, EveryFailureOfAPrintIsReported)
{
    struct SCase
    {
        const char* what;
        void (*setUp)(CFakeSpooler&);
        EPrintError error;
        bool aborted;
    };
    const SCase cases[] = {
        {"printer gone", [](CFakeSpooler& s) { s.m_kGone.insert("P"); }, PRINT_ERROR_PRINTER_GONE,
         false},
        {"scheduler down", [](CFakeSpooler& s) { s.m_bUnreachable = true; },
         PRINT_ERROR_SPOOLER_UNREACHABLE, false},
        {"job refused", [](CFakeSpooler& s) { s.m_kFailures.bStartDoc = true; },
         PRINT_ERROR_JOB_REFUSED, false},
        {"job without number", [](CFakeSpooler& s) { s.m_kFailures.bJobIdZero = true; },
         PRINT_ERROR_JOB_REFUSED, true},
        {"page not started", [](CFakeSpooler& s) { s.m_kFailures.iFailStartPage = 1; },
         PRINT_ERROR_PAGE_FAILED, true},
        {"no paper sizes", [](CFakeSpooler& s) { s.m_kPrinters[0].kCaps.kPapers.clear(); },
         PRINT_ERROR_NO_PAPER_SIZE, false},
        {"document not handed over", [](CFakeSpooler& s) { s.m_kFailures.bEndDoc = true; },
         PRINT_ERROR_JOB_REFUSED, false},
    };
    for (const SCase& c : cases)
    {
        auto spooler = PrintFixtures::Spooler({"P"});
        CPrintJob job(spooler);
        ASSERT_TRUE(job.SelectPrinter("P"));
        auto picture = PrintFixtures::Picture(30, 20);
        job.AddImage(picture.get(), "");
        c.setUp(*spooler);
        EXPECT_FALSE(job.Print(30, 20)) << c.what;
        EXPECT_EQ(c.error, job.GetLastError()) << c.what;
        if (!spooler->m_kRecordings.empty())
        {
            const SPrinterRecording& recording = *spooler->m_kRecordings.back();
            EXPECT_EQ(c.aborted, recording.bAborted) << c.what;
            EXPECT_FALSE(recording.bDocumentEnded) << c.what;
        }
    }

    CPrintJob empty(PrintFixtures::Spooler({"P"}));
    ASSERT_TRUE(empty.SelectPrinter("P"));
    EXPECT_FALSE(empty.Print(10, 10));
    EXPECT_EQ(PRINT_ERROR_NO_PICTURE, empty.GetLastError());
}

TEST(PrintJob, PreviewOfNothingIsAWhitePageAndAFailedPreviewKeepsTheLastOne)
{
    auto spooler = std::make_shared<CFakeSpooler>();
    spooler->m_kPrinters.push_back(PrintFixtures::PlainPrinter("P"));
    CPrintJob job(spooler);
    ASSERT_TRUE(job.SelectPrinter("P"));
    ASSERT_TRUE(job.RenderPreview({0, 0, 80, 80}, 10, 10));
    KD::CImage preview(PS_HEAP);
    ASSERT_TRUE(job.GetPreviewImage(&preview));
    EXPECT_EQ(64, preview.m_kPixels.m_iWidth); // 8 x 10 in into 80 x 80
    EXPECT_EQ(80, preview.m_kPixels.m_iHeight);
    EXPECT_EQ(0xFFFFFFu, PixelAt(preview, 32, 40));

    spooler->m_kGone.insert("P");
    EXPECT_FALSE(job.RenderPreview({0, 0, 200, 200}, 10, 10));
    ASSERT_TRUE(job.GetPreviewImage(&preview));
    EXPECT_EQ(64, preview.m_kPixels.m_iWidth);
}

TEST(PrintJob, PreviewOfASpecialPaperShowsThePaperOnly)
{
    // The 105 x 148 mm paper on an A5 sheet (148 x 210 mm).
    auto spooler = SpecialPaperSpooler(300, 300, SPECIAL_PAPER_MAKER, {14800, 21000});
    CPrintJob job(spooler);
    ASSERT_TRUE(job.SelectPrinter("Photo"));
    auto picture = PrintFixtures::Picture(100, 150, 0x00FF00, 100);
    job.AddImage(picture.get(), "");
    job.SetScaling(SCALING_FIT_TO_PAPER);
    ASSERT_TRUE(job.RenderPreview({0, 0, 210, 296}, 100, 150));
    KD::CImage preview(PS_HEAP);
    ASSERT_TRUE(job.GetPreviewImage(&preview));
    // The sheet is 208 x 296 preview pixels, the paper 148 x 209 of them.
    EXPECT_NEAR(148, preview.m_kPixels.m_iWidth, 2);
    EXPECT_NEAR(209, preview.m_kPixels.m_iHeight, 2);
    // The picture, fitted to the paper (140 x 210), centred across it.
    EXPECT_EQ(0x00FF00u, PixelAt(preview, 74, 104));
    EXPECT_EQ(0xFFFFFFu, PixelAt(preview, 1, 104));
}
