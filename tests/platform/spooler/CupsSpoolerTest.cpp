// The spooler against the test command's private scheduler and its two
// file-backed queues (scripts/cups-test-scheduler.sh).

#include "platform/spooler/CupsSpooler.h"

#include "support/PdfRaster.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"
#include "support/TestScheduler.h"

#include <gtest/gtest.h>

#include <cups/cups.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>

namespace
{
// Device modes are plain malloc blocks with options after the struct, so they must go back through
// free, not delete.
struct SFree
{
    void operator()(DEVMODE* p) const { free(p); }
};

// Takes over the block that GetPrinter leaves in info.pDevMode. The raw pointer stays in info, but
// it dangles once the returned owner is gone. Null means that the printer could not be read.
std::unique_ptr<DEVMODE, SFree> PrinterSettings(CCupsSpooler& spooler, const std::string& name,
                                                PRINTER_INFO_2& info)
{
    if (!spooler.GetPrinter(name, info))
        return nullptr;
    return std::unique_ptr<DEVMODE, SFree>(info.pDevMode);
}

// Prints one page with a small grey picture through a context of the
// printer; the job's number, 0 on failure.
int PrintOnePage(CPrinterDC& dc)
{
    DOCINFO info;
    info.strDocName = CCupsSpooler::JOB_NAME;
    // The calls must come in this order: document, page, picture, end of page, end of document.
    // The first one that does not return a positive number makes the whole print count as failed.
    const int job = dc.StartDoc(info);
    if (job <= 0 || dc.StartPage() <= 0)
        return 0;
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(header);
    header.biWidth = 2;
    header.biHeight = 2;
    header.biPlanes = 1;
    header.biBitCount = 24;
    // A row of two 24-bit pixels takes 6 bytes and is padded to 8, so two rows need 16. With every
    // byte at 128 the three colours are equal, which gives grey.
    std::vector<BYTE> bits(16, 128);
    if (dc.StretchDIBits(0, 0, 100, 100, 0, 0, 2, 2, bits.data(), &header, DIB_RGB_COLORS,
                         SRCCOPY) <= 0 ||
        dc.EndPage() <= 0 || dc.EndDoc() <= 0)
        return 0;
    return job;
}

// Runs check in a fresh child process whose home folder holds the user's
// lpoptions: the client library reads them with the home folder it saw
// first. The test passes when check answers true.
void ExpectWithLpoptions(const char* lpoptions, const std::function<bool()>& check)
{
    // This style starts the test program anew for the child instead of only forking, so the client
    // library there has not yet looked up a home folder.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Made here, so that it goes when the test ends, whatever the child did.
    CTempFolder homeFolder("plennix-home");
    // A failed assertion here leaves only this helper, not the test that called it, but it still
    // marks that test as failed.
    ASSERT_FALSE(homeFolder.Path().empty());
    EXPECT_EXIT(
        {
            const std::string home = homeFolder.Path();
            mkdir((home + "/.cups").c_str(), 0700);
            std::ofstream(home + "/.cups/lpoptions") << lpoptions;
            setenv("HOME", home.c_str(), 1);
            unsetenv("LPDEST");
            unsetenv("PRINTER");
            const bool passed = check();
            // exit() runs no destructor: the child's own folder (it runs the
            // test again from the start) goes here.
            std::error_code error;
            std::filesystem::remove_all(home, error);
            exit(passed ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A paper as the scheduler lists it, with the same margin on every side.
SPaperSize Listed(const char* media, int width, int length, int margin)
{
    // Sizes and margins are in hundredths of a millimetre. The name and code stay unset here,
    // since CupsArrangePapers works them out from the media keyword and the margins.
    SPaperSize paper;
    paper.strMedia = media;
    paper.kSize100 = {width, length};
    paper.kMargins100 = {margin, margin, margin, margin};
    return paper;
}

// The result points into caps.kPapers, so it holds only while that list is alive and unchanged.
// Null means that no paper has the name, which must match exactly, including case.
const SPaperSize* PaperNamed(const SPrinterCaps& caps, const std::string& name)
{
    for (const SPaperSize& paper : caps.kPapers)
        if (paper.strName == name)
            return &paper;
    return nullptr;
}

// Points cupsd's client calls at a socket nobody listens on, for one scope.
class CDeadScheduler
{
public:
    // The member is filled before the body runs, so the old server name is already copied when the
    // setting changes, and the destructor can put it back.
    CDeadScheduler() : m_strOld(cupsServer()) { cupsSetServer("/nonexistent/plennix/cups.sock"); }
    ~CDeadScheduler() { cupsSetServer(m_strOld.c_str()); }

private:
    std::string m_strOld;
};
} // namespace

TEST(CupsSpooler, ListsTheQueuesAsLocalPrintersAndKnowsTheDefault)
{
    // The macro also declares folder, the scheduler's own folder, from which other tests build the
    // paths of the printed files.
    REQUIRE_TEST_SCHEDULER(folder);
    // Either variable would override the scheduler's own default, so both must be gone before
    // GetDefaultPrinter is asked.
    unsetenv("LPDEST");
    unsetenv("PRINTER");
    CCupsSpooler spooler;
    std::vector<std::string> local, remote;
    ASSERT_TRUE(spooler.EnumPrinters(PRINTER_ENUM_LOCAL, local));
    ASSERT_TRUE(spooler.EnumPrinters(PRINTER_ENUM_CONNECTIONS, remote));
    EXPECT_NE(local.end(), std::find(local.begin(), local.end(), TestScheduler::PDF_QUEUE));
    EXPECT_NE(local.end(), std::find(local.begin(), local.end(), TestScheduler::PS_QUEUE));
    // Both queues count as local, so the list of connections must stay empty rather than repeat
    // them.
    EXPECT_TRUE(remote.empty());
    std::string name;
    ASSERT_TRUE(spooler.GetDefaultPrinter(name));
    EXPECT_EQ(TestScheduler::PDF_QUEUE, name);
}

TEST(CupsSpooler, DefaultPrinterFollowsLpdestThenPrinter)
{
    REQUIRE_TEST_SCHEDULER(folder);
    CCupsSpooler spooler;
    struct SCase
    {
        const char* lpdest;
        const char* printer;
        const char* expected;
    };
    // The third case sets both variables and shows that LPDEST wins. PlennixPS is used for the
    // single ones because it is not the scheduler's default, so a variable that was ignored would
    // be noticed.
    const SCase cases[] = {
        {"PlennixPS", nullptr, "PlennixPS"},
        {nullptr, "PlennixPS", "PlennixPS"},
        {"PlennixPDF", "PlennixPS", "PlennixPDF"},
    };
    for (const SCase& c : cases)
    {
        // Each case sets or clears both variables, so nothing is carried over from the case
        // before.
        c.lpdest ? setenv("LPDEST", c.lpdest, 1) : unsetenv("LPDEST");
        c.printer ? setenv("PRINTER", c.printer, 1) : unsetenv("PRINTER");
        std::string name;
        EXPECT_TRUE(spooler.GetDefaultPrinter(name));
        EXPECT_EQ(c.expected, name);
    }
    unsetenv("LPDEST");
    unsetenv("PRINTER");
}

TEST(CupsSpoolerDeathTest, DefaultPrinterFollowsTheUsersOwnChoice)
{
    REQUIRE_TEST_SCHEDULER(folder);
    // The Default line names the user's queue and gives options for it. The queue must become the
    // default, and the option must turn up in the device mode's option list.
    ExpectWithLpoptions("Default PlennixPS sides=one-sided\n",
                        []
                        {
                            CCupsSpooler spooler;
                            std::string name;
                            PRINTER_INFO_2 info;
                            if (!spooler.GetDefaultPrinter(name) || name != "PlennixPS")
                                return false;
                            auto dm = PrinterSettings(spooler, name, info);
                            // The queue may bring options of its own, so the wanted pair is looked
                            // for anywhere in the list.
                            bool carried = false;
                            for (const auto& option : DevModeGetOptions(dm.get()))
                                carried |= option.first == "sides" && option.second == "one-sided";
                            return carried;
                        });
}

TEST(CupsSpooler, CapabilitiesOfTheQueues)
{
    REQUIRE_TEST_SCHEDULER(folder);
    CCupsSpooler spooler;
    SPrinterCaps pdf;
    ASSERT_TRUE(spooler.GetCapabilities(TestScheduler::PDF_QUEUE, pdf));
    ASSERT_EQ(3u, pdf.kPapers.size());
    auto a4 = std::find_if(pdf.kPapers.begin(), pdf.kPapers.end(),
                           [](const SPaperSize& p) { return p.strName == "A4"; });
    ASSERT_NE(pdf.kPapers.end(), a4);
    EXPECT_EQ(DMPAPER_A4, a4->wId);
    EXPECT_EQ("iso_a4_210x297mm", a4->strMedia);
    // kSize is in tenths of a millimetre while the margins are in hundredths: 2099 is 209.9 mm,
    // 635 is 6.35 mm (a quarter inch) and 1270 is 12.7 mm (half an inch).
    EXPECT_EQ(2099, a4->kSize.x);
    EXPECT_EQ(2970, a4->kSize.y);
    EXPECT_EQ(635, a4->kMargins100.left);
    EXPECT_EQ(1270, a4->kMargins100.top);
    // This queue offers no choice of tray, and that must give an empty list rather than a made-up
    // automatic entry.
    EXPECT_TRUE(pdf.kSources.empty());
    EXPECT_EQ(1, pdf.iMinCopies);
    EXPECT_GE(pdf.iMaxCopies, 999);
    ASSERT_EQ(2u, pdf.kResolutions.size());
    // The two directions differ here, 600 by 300, so a mix-up of x and y would be caught.
    EXPECT_EQ(600, pdf.kResolutions[1].x);
    EXPECT_EQ(300, pdf.kResolutions[1].y);

    SPrinterCaps ps;
    ASSERT_TRUE(spooler.GetCapabilities(TestScheduler::PS_QUEUE, ps));
    ASSERT_EQ(3u, ps.kSources.size());
    // Each source carries three things: a code for the device mode, a keyword for the scheduler
    // and a name for people. The lower tray is DMBIN_LOWER, "bottom" and "Lower Tray".
    EXPECT_EQ(DMBIN_AUTO, ps.kSources[0].wId);
    EXPECT_EQ(DMBIN_UPPER, ps.kSources[1].wId);
    EXPECT_EQ(DMBIN_LOWER, ps.kSources[2].wId);
    EXPECT_EQ("bottom", ps.kSources[2].strKeyword);
    EXPECT_EQ("Automatic", ps.kSources[0].strName);
    EXPECT_EQ("Lower Tray", ps.kSources[2].strName);
}

TEST(CupsSpooler, PrinterSettingsStartFromTheQueuesDefaults)
{
    REQUIRE_TEST_SCHEDULER(folder);
    CCupsSpooler spooler;
    PRINTER_INFO_2 info;
    auto dm = PrinterSettings(spooler, TestScheduler::PS_QUEUE, info);
    ASSERT_TRUE(dm);
    EXPECT_EQ("PlennixPS", info.strPrinterName);
    EXPECT_EQ("Plennix Test PostScript", info.strDriverName);
    EXPECT_EQ(PRINTER_ATTRIBUTE_LOCAL, info.Attributes);
    EXPECT_EQ("PlennixPS", DevModeGetDeviceName(dm.get()));
    EXPECT_EQ(DMBIN_AUTO, dm->dmDefaultSource);
    EXPECT_EQ(DMORIENT_PORTRAIT, dm->dmOrientation);
    EXPECT_EQ(1, dm->dmCopies);
    EXPECT_EQ(600, dm->dmPrintQuality);
    // The block is checked against the length its own header claims, so the public part and the
    // options after it must agree.
    EXPECT_TRUE(DevModeIsWellFormed(dm.get(), DevModeBytes(dm.get())));
}

// A first print takes the queue's own default paper (its PPD's), whether
// the settings come from the printer or the context is asked without any.
TEST(CupsSpooler, PrinterSettingsStartOnTheQueuesOwnPaper)
{
    REQUIRE_TEST_SCHEDULER(folder);
    CCupsSpooler spooler;
    struct SCase
    {
        const char* queue;
        short paper;
        const char* name;
        int width; // device pixels across at the queue's first resolution
    };
    // The two queues have different default papers, so one paper fixed in the code could not pass
    // both cases.
    const SCase cases[] = {
        {TestScheduler::PDF_QUEUE, DMPAPER_A4, "A4", 2479},        // 8.264 in at 300 dpi
        {TestScheduler::PS_QUEUE, DMPAPER_LETTER, "Letter", 5100}, // 8.5 in at 600 dpi
    };
    for (const SCase& c : cases)
    {
        PRINTER_INFO_2 info;
        auto dm = PrinterSettings(spooler, c.queue, info);
        ASSERT_TRUE(dm) << c.queue;
        EXPECT_EQ(c.paper, dm->dmPaperSize) << c.queue;
        EXPECT_EQ(c.name, DevModeGetFormName(dm.get())) << c.queue;
        std::unique_ptr<CPrinterDC> dc = spooler.CreateDC(c.queue, nullptr);
        ASSERT_TRUE(dc) << spooler.GetLastErrorText();
        EXPECT_EQ(c.width, dc->GetDeviceCaps(PHYSICALWIDTH)) << c.queue;
    }
}

TEST(CupsSpoolerDeathTest, TheUsersOwnPaperComesBeforeTheQueues)
{
    REQUIRE_TEST_SCHEDULER(folder);
    // The paper is written in two ways, as media for one queue and as PageSize for the other, and
    // both must be understood. Each choice differs from its queue's default, A4 for the PDF one
    // and Letter for the PostScript one, so a choice that was ignored would fail.
    ExpectWithLpoptions("Dest PlennixPDF media=A5\nDest PlennixPS PageSize=A4\n",
                        []
                        {
                            CCupsSpooler spooler;
                            PRINTER_INFO_2 info;
                            auto pdf = PrinterSettings(spooler, "PlennixPDF", info);
                            auto ps = PrinterSettings(spooler, "PlennixPS", info);
                            if (!pdf || !ps || pdf->dmPaperSize != DMPAPER_A5 ||
                                ps->dmPaperSize != DMPAPER_A4)
                                return false;
                            // The paper travels as the device mode's, not as an option of its
                            // own that would override the one chosen later.
                            for (const auto& option : DevModeGetOptions(ps.get()))
                                if (option.first == "PageSize")
                                    return false;
                            return true;
                        });
}

// Printers of the scheduler never list one paper twice under one name, but
// printers reached directly do, with borders and without.
TEST(CupsSpooler, OnePaperListedTwiceKeepsTheBorderedOnePlain)
{
    const int a4W = 20990, a4L = 29704;
    // The result must not depend on which of the two A4 entries the printer lists first.
    for (bool borderlessFirst : {false, true})
    {
        std::vector<SPaperSize> listed = {Listed("iso_a4_210x297mm", a4W, a4L, 300),
                                          Listed("iso_a4_210x297mm", a4W, a4L, 0)};
        if (borderlessFirst)
            std::swap(listed[0], listed[1]);
        // This third A4 has borders of 500, so the check for 300 further down also shows that the
        // first bordered entry is the one kept.
        listed.push_back(Listed("iso_a4_210x297mm", a4W, a4L, 500));     // again: dropped
        listed.push_back(Listed("na_index-4x6_4x6in", 10160, 15240, 0)); // borderless only
        listed.push_back(Listed("custom_min_1x1in", 2540, 2540, 0));     // a range: dropped
        SPrinterCaps caps;
        caps.kPapers = CupsArrangePapers(listed);
        // Five entries become three: the bordered A4, the borderless A4 and the 4x6.
        ASSERT_EQ(3u, caps.kPapers.size());
        const SPaperSize* plain = PaperNamed(caps, "A4");
        const SPaperSize* borderless = PaperNamed(caps, "A4 Borderless");
        const SPaperSize* photo = PaperNamed(caps, "4x6");
        ASSERT_TRUE(plain && borderless && photo) << borderlessFirst;
        EXPECT_EQ(DMPAPER_A4, plain->wId);
        EXPECT_EQ(300, plain->kMargins100.left);
        EXPECT_EQ(274, borderless->wId); // the special paper of its size
        EXPECT_EQ(0, borderless->kMargins100.left);
        // A paper with no standard code gets one from 512 up, clear of the standard and special
        // codes.
        EXPECT_GE(photo->wId, 512);
        // Zero margins alone do not make a variant. There must also be a bordered paper of the
        // same size, and this 4x6 has none.
        EXPECT_FALSE(CupsIsBorderlessVariant(caps, *photo));

        struct SChoice
        {
            const char* choice;
            const SPaperSize* paper;
        };
        // Case does not matter, and a borderless ending may follow a dot, an underscore or a
        // space. In a list with commas the parts that name no paper are passed over, so "tray-1,
        // A4.Borderless" still finds the paper. The comparison is by pointer, so the answer must
        // be the entry in caps itself.
        const SChoice choices[] = {
            {"iso_a4_210x297mm", plain},
            {"A4", plain},
            {"a4", plain},
            {"A4.Borderless", borderless},
            {"A4.FullBleed", borderless},
            {"iso_a4_210x297mm_borderless", borderless},
            {"a4 borderless", borderless},
            {"4x6", photo},
            {"4x6.Borderless", photo}, // the only 4x6 has no borders
            {"tray-1, A4.Borderless", borderless},
            {"Letter", nullptr},
            {" , ", nullptr},
        };
        for (const SChoice& c : choices)
            EXPECT_EQ(c.paper, CupsFindPaper(caps, c.choice)) << c.choice << " " << borderlessFirst;

        // The borderless one is asked for by its size without margins: its
        // name is the bordered one's.
        const SPaperSource lower = {"Lower", (WORD)DMBIN_LOWER, "bottom"};
        // The tray goes into the same media-col as the size, because a second media-col option
        // would compete with the first. The dimensions are the paper's hundredths of a millimetre,
        // unchanged.
        EXPECT_EQ((DevModeOptions{{"media-col", "{media-size={x-dimension=20990 y-dimension=29704} "
                                                "media-bottom-margin=0 media-left-margin=0 "
                                                "media-right-margin=0 media-top-margin=0 "
                                                "media-source=bottom}"}}),
                  CupsPaperOptions(caps, *borderless, &lower));
        // The bordered paper is named by its keyword, which leaves media-col to carry the tray
        // alone.
        EXPECT_EQ(
            (DevModeOptions{{"media", "iso_a4_210x297mm"}, {"media-col", "{media-source=bottom}"}}),
            CupsPaperOptions(caps, *plain, &lower));
        // This paper has no borders either, but its keyword stands for one paper only, so the name
        // is enough. Without a tray there is no media-col at all.
        EXPECT_EQ((DevModeOptions{{"media", "na_index-4x6_4x6in"}}),
                  CupsPaperOptions(caps, *photo, nullptr));
    }
}

// A printer of the scheduler names a paper's borderless one apart; it is
// listed beside the plain one, the special paper of its size, and printed as
// the printer's own borderless paper.
TEST(CupsSpooler, APhotoPrintersBorderlessPapersAreItsSpecialPapers)
{
    REQUIRE_TEST_SCHEDULER(folder);
    TestScheduler::CPhotoQueue queue(folder);
    ASSERT_TRUE(queue.IsReady()) << queue.GetError();
    CCupsSpooler spooler;
    SPrinterCaps caps;
    ASSERT_TRUE(spooler.GetCapabilities(TestScheduler::CPhotoQueue::NAME, caps));
    struct SPaper
    {
        const char* name;
        int code; // 0: one of the printer's own
        bool borders;
    };
    const SPaper papers[] = {
        {"A4", DMPAPER_A4, true},
        {"A4 Borderless", 274, false},
        {"4x6", 0, true},
        {"4x6 Borderless", 280, false},
    };
    // Comparing the counts first makes sure that the printer lists nothing beyond the four papers
    // checked below.
    ASSERT_EQ(std::size(papers), caps.kPapers.size());
    for (const SPaper& p : papers)
    {
        const SPaperSize* paper = PaperNamed(caps, p.name);
        ASSERT_TRUE(paper) << p.name;
        if (p.code)
            EXPECT_EQ(p.code, paper->wId) << p.name;
        else
            EXPECT_GE(paper->wId, 512) << p.name;
        EXPECT_EQ(p.borders, paper->kMargins100.left > 0) << p.name;
    }

    PRINTER_INFO_2 info;
    auto dm = PrinterSettings(spooler, TestScheduler::CPhotoQueue::NAME, info);
    ASSERT_TRUE(dm);
    EXPECT_EQ(TestScheduler::CPhotoQueue::DRIVER, info.strDriverName);
    EXPECT_EQ(DMPAPER_A4, dm->dmPaperSize);
    // The loop above has already asserted that this name exists, so the pointer can be followed.
    // The paper must be set before CreateDC, which works from the device mode it is given.
    DevModeSetPaper(dm.get(), *PaperNamed(caps, "A4 Borderless"));
    std::unique_ptr<CPrinterDC> dc = spooler.CreateDC(TestScheduler::CPhotoQueue::NAME, dm.get());
    ASSERT_TRUE(dc) << spooler.GetLastErrorText();
    // Without margins the printable area begins at the very edge of the sheet, so its offset is 0.
    EXPECT_EQ(0, dc->GetDeviceCaps(PHYSICALOFFSETX));
    const int job = PrintOnePage(*dc);
    ASSERT_GT(job, 0) << dc->GetLastErrorText();
    // The output file is read only after the job has completed, since the scheduler prints it in
    // its own time.
    ASSERT_EQ(IPP_JSTATE_COMPLETED,
              TestScheduler::WaitForJob(TestScheduler::CPhotoQueue::NAME, job));
    // This text in the printed output shows that the printer's own borderless paper was selected,
    // not just an A4 page with zero margins.
    EXPECT_NE(std::string::npos,
              PdfRaster::ReadFile(queue.GetOutput()).find("%PlennixPaper A4.Borderless"));
}

TEST(CupsSpooler, CopiesTwoOnA4GiveATwoPageA4Document)
{
    REQUIRE_TEST_SCHEDULER(folder);
    CCupsSpooler spooler;
    PRINTER_INFO_2 info;
    auto dm = PrinterSettings(spooler, TestScheduler::PDF_QUEUE, info);
    ASSERT_TRUE(dm);
    SPrinterCaps caps;
    ASSERT_TRUE(spooler.GetCapabilities(TestScheduler::PDF_QUEUE, caps));
    for (const SPaperSize& paper : caps.kPapers)
        if (paper.wId == DMPAPER_A4)
            DevModeSetPaper(dm.get(), paper);
    // PrintOnePage sends a single page, so the second page of the finished file can only come from
    // this copy count.
    dm->dmCopies = 2;
    std::unique_ptr<CPrinterDC> dc = spooler.CreateDC(TestScheduler::PDF_QUEUE, dm.get());
    ASSERT_TRUE(dc) << spooler.GetLastErrorText();
    EXPECT_EQ(2479, dc->GetDeviceCaps(PHYSICALWIDTH));
    const int job = PrintOnePage(*dc);
    ASSERT_GT(job, 0) << dc->GetLastErrorText();
    ASSERT_EQ(IPP_JSTATE_COMPLETED, TestScheduler::WaitForJob(TestScheduler::PDF_QUEUE, job));
    PdfRaster::SInfo pdf;
    ASSERT_TRUE(PdfRaster::GetInfo(TestScheduler::PdfOutput(folder), pdf));
    EXPECT_EQ(2, pdf.pages);
    // PDF sizes are in points, 72 to the inch: 209.9 mm is about 595 and 297 mm about 842. The
    // tolerance of 1 allows for rounding.
    EXPECT_NEAR(595, pdf.width, 1);
    EXPECT_NEAR(842, pdf.height, 1);
}

TEST(CupsSpooler, TheChosenTrayReachesTheJob)
{
    REQUIRE_TEST_SCHEDULER(folder);
    CCupsSpooler spooler;
    PRINTER_INFO_2 info;
    auto dm = PrinterSettings(spooler, TestScheduler::PS_QUEUE, info);
    ASSERT_TRUE(dm);
    // The keyword is the part that must reach the scheduler. The code and the name serve the
    // device mode and the user.
    DevModeSetSource(dm.get(), {"Lower", (WORD)DMBIN_LOWER, "bottom"});
    std::unique_ptr<CPrinterDC> dc = spooler.CreateDC(TestScheduler::PS_QUEUE, dm.get());
    ASSERT_TRUE(dc) << spooler.GetLastErrorText();
    const int job = PrintOnePage(*dc);
    ASSERT_GT(job, 0) << dc->GetLastErrorText();
    ASSERT_EQ(IPP_JSTATE_COMPLETED, TestScheduler::WaitForJob(TestScheduler::PS_QUEUE, job));

    // The job's own options, as the scheduler keeps them.
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const std::string uri = "ipp://localhost/jobs/" + std::to_string(job);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    // cupsDoRequest frees the request itself, so only the response is left to delete.
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    ASSERT_TRUE(response) << cupsLastErrorString();
    ipp_attribute_t* mediaCol = ippFindAttribute(response, "media-col", IPP_TAG_BEGIN_COLLECTION);
    ASSERT_TRUE(mediaCol);
    // The tray is nested inside the media-col collection, so it is searched for there and not at
    // the top level. IPP_TAG_ZERO accepts a value of whatever type.
    ipp_attribute_t* source =
        ippFindAttribute(ippGetCollection(mediaCol, 0), "media-source", IPP_TAG_ZERO);
    ASSERT_TRUE(source);
    EXPECT_STREQ("bottom", ippGetString(source, 0, nullptr));
    ipp_attribute_t* name = ippFindAttribute(response, "job-name", IPP_TAG_NAME);
    ASSERT_TRUE(name);
    EXPECT_STREQ("Plennix Print", ippGetString(name, 0, nullptr));
    // The strings compared above belong to the response, so it can be deleted only after the last
    // of them has been read.
    ippDelete(response);
    // And the printer's code for the lower tray is in what it printed.
    EXPECT_NE(std::string::npos,
              PdfRaster::ReadFile(TestScheduler::PsOutput(folder)).find("%PlennixTray Lower"));
}

TEST(CupsSpooler, ASchedulerThatDoesNotAnswerIsToldApartFromAMissingPrinter)
{
    REQUIRE_TEST_SCHEDULER(folder);
    CCupsSpooler spooler;
    // Here the scheduler answers and simply does not know the queue, which is the other half of
    // the distinction.
    EXPECT_FALSE(spooler.CreateDC("PlennixNoSuchQueue", nullptr));
    EXPECT_EQ(PRINT_ERROR_PRINTER_GONE, spooler.GetLastError());

    // The spooler was made while the scheduler could be reached, so its later calls must notice
    // the changed server. The guard lasts to the end of the test and then restores the name for
    // the tests that follow.
    CDeadScheduler dead;
    std::vector<std::string> names;
    EXPECT_FALSE(spooler.EnumPrinters(PRINTER_ENUM_LOCAL, names));
    EXPECT_EQ(PRINT_ERROR_SPOOLER_UNREACHABLE, spooler.GetLastError());
    EXPECT_TRUE(names.empty());
    std::string name;
    EXPECT_FALSE(spooler.GetDefaultPrinter(name));
    EXPECT_EQ(PRINT_ERROR_SPOOLER_UNREACHABLE, spooler.GetLastError());
    // This queue does exist, so a report that the printer is gone would be wrong. Only the lost
    // connection explains the failure.
    EXPECT_FALSE(spooler.CreateDC(TestScheduler::PDF_QUEUE, nullptr));
    EXPECT_EQ(PRINT_ERROR_SPOOLER_UNREACHABLE, spooler.GetLastError());
}

// A queue removed after the context was made: the job cannot be created,
// and nothing is printed.
TEST(CupsSpooler, APrinterThatDisappearsBeforeTheJobFailsIt)
{
    REQUIRE_TEST_SCHEDULER(folder);
    const std::string queue = "PlennixVanishing";
    const std::string out = folder + "/out/vanishing.pdf";
    std::string output;
    // The queue prints into a plain file and borrows the PDF queue's PPD, so the test can look for
    // output without a device.
    ASSERT_TRUE(TestProgram::Run({"lpadmin", "-p", queue, "-E", "-v", "file://" + out, "-P",
                                  folder + "/etc/ppd/PlennixPDF.ppd"},
                                 output, true))
        << output;
    CCupsSpooler spooler;
    // The context has to be made while the queue still exists. Otherwise CreateDC would fail and
    // the job would never be tried.
    std::unique_ptr<CPrinterDC> dc = spooler.CreateDC(queue, nullptr);
    ASSERT_TRUE(dc) << spooler.GetLastErrorText();
    ASSERT_TRUE(TestProgram::Run({"lpadmin", "-x", queue}, output, true)) << output;
    EXPECT_EQ(0, PrintOnePage(*dc));
    EXPECT_EQ(PRINT_ERROR_JOB_REFUSED, dc->GetLastError());
    // A refused job must not leave the context in a half-started state.
    EXPECT_FALSE(dc->IsPrinting());
    std::ifstream printed(out);
    // A missing file and an empty one both count as nothing printed, because peek gives EOF for a
    // file without content.
    EXPECT_FALSE(printed.good() && printed.peek() != EOF);
}
