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
#include <fstream>
#include <sys/stat.h>

namespace
{
struct SFree
{
    void operator()(DEVMODE* p) const { free(p); }
};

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
    const int job = dc.StartDoc(info);
    if (job <= 0 || dc.StartPage() <= 0)
        return 0;
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(header);
    header.biWidth = 2;
    header.biHeight = 2;
    header.biPlanes = 1;
    header.biBitCount = 24;
    std::vector<BYTE> bits(16, 128);
    if (dc.StretchDIBits(0, 0, 100, 100, 0, 0, 2, 2, bits.data(), &header, DIB_RGB_COLORS,
                         SRCCOPY) <= 0 ||
        dc.EndPage() <= 0 || dc.EndDoc() <= 0)
        return 0;
    return job;
}

// Points cupsd's client calls at a socket nobody listens on, for one scope.
class CDeadScheduler
{
public:
    CDeadScheduler() : m_strOld(cupsServer()) { cupsSetServer("/nonexistent/plennix/cups.sock"); }
    ~CDeadScheduler() { cupsSetServer(m_strOld.c_str()); }

private:
    std::string m_strOld;
};
} // namespace

TEST(CupsSpooler, ListsTheQueuesAsLocalPrintersAndKnowsTheDefault)
{
    REQUIRE_TEST_SCHEDULER(folder);
    unsetenv("LPDEST");
    unsetenv("PRINTER");
    CCupsSpooler spooler;
    std::vector<std::string> local, remote;
    ASSERT_TRUE(spooler.EnumPrinters(PRINTER_ENUM_LOCAL, local));
    ASSERT_TRUE(spooler.EnumPrinters(PRINTER_ENUM_CONNECTIONS, remote));
    EXPECT_NE(local.end(), std::find(local.begin(), local.end(), TestScheduler::PDF_QUEUE));
    EXPECT_NE(local.end(), std::find(local.begin(), local.end(), TestScheduler::PS_QUEUE));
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
    const SCase cases[] = {
        {"PlennixPS", nullptr, "PlennixPS"},
        {nullptr, "PlennixPS", "PlennixPS"},
        {"PlennixPDF", "PlennixPS", "PlennixPDF"},
    };
    for (const SCase& c : cases)
    {
        c.lpdest ? setenv("LPDEST", c.lpdest, 1) : unsetenv("LPDEST");
        c.printer ? setenv("PRINTER", c.printer, 1) : unsetenv("PRINTER");
        std::string name;
        EXPECT_TRUE(spooler.GetDefaultPrinter(name));
        EXPECT_EQ(c.expected, name);
    }
    unsetenv("LPDEST");
    unsetenv("PRINTER");
}

// The user's lpoptions are read with the home folder the client library
// saw first, so this runs in a fresh child process.
TEST(CupsSpoolerDeathTest, DefaultPrinterFollowsTheUsersOwnChoice)
{
    REQUIRE_TEST_SCHEDULER(folder);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Made here, so that it goes when the test ends, whatever the child did.
    CTempFolder homeFolder("plennix-home");
    ASSERT_FALSE(homeFolder.Path().empty());
    EXPECT_EXIT(
        {
            const std::string home = homeFolder.Path();
            mkdir((home + "/.cups").c_str(), 0700);
            std::ofstream(home + "/.cups/lpoptions") << "Default PlennixPS sides=one-sided\n";
            setenv("HOME", home.c_str(), 1);
            unsetenv("LPDEST");
            unsetenv("PRINTER");
            CCupsSpooler spooler;
            std::string name;
            PRINTER_INFO_2 info;
            const bool found = spooler.GetDefaultPrinter(name) && spooler.GetPrinter(name, info);
            bool carried = false;
            if (found)
                for (const auto& option : DevModeGetOptions(info.pDevMode))
                    carried |= option.first == "sides" && option.second == "one-sided";
            const bool chosen = found && name == "PlennixPS" && carried;
            // exit() runs no destructor: the child's own folder (it runs the
            // test again from the start) goes here.
            std::error_code error;
            std::filesystem::remove_all(home, error);
            exit(chosen ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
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
    EXPECT_EQ(2099, a4->kSize.x);
    EXPECT_EQ(2970, a4->kSize.y);
    EXPECT_EQ(635, a4->kMargins100.left);
    EXPECT_EQ(1270, a4->kMargins100.top);
    EXPECT_TRUE(pdf.kSources.empty());
    EXPECT_EQ(1, pdf.iMinCopies);
    EXPECT_GE(pdf.iMaxCopies, 999);
    ASSERT_EQ(2u, pdf.kResolutions.size());
    EXPECT_EQ(600, pdf.kResolutions[1].x);
    EXPECT_EQ(300, pdf.kResolutions[1].y);

    SPrinterCaps ps;
    ASSERT_TRUE(spooler.GetCapabilities(TestScheduler::PS_QUEUE, ps));
    ASSERT_EQ(3u, ps.kSources.size());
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
    EXPECT_TRUE(DevModeIsWellFormed(dm.get(), DevModeBytes(dm.get())));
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
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    ASSERT_TRUE(response) << cupsLastErrorString();
    ipp_attribute_t* mediaCol = ippFindAttribute(response, "media-col", IPP_TAG_BEGIN_COLLECTION);
    ASSERT_TRUE(mediaCol);
    ipp_attribute_t* source =
        ippFindAttribute(ippGetCollection(mediaCol, 0), "media-source", IPP_TAG_ZERO);
    ASSERT_TRUE(source);
    EXPECT_STREQ("bottom", ippGetString(source, 0, nullptr));
    ipp_attribute_t* name = ippFindAttribute(response, "job-name", IPP_TAG_NAME);
    ASSERT_TRUE(name);
    EXPECT_STREQ("Plennix Print", ippGetString(name, 0, nullptr));
    ippDelete(response);
    // And the printer's code for the lower tray is in what it printed.
    EXPECT_NE(std::string::npos,
              PdfRaster::ReadFile(TestScheduler::PsOutput(folder)).find("%PlennixTray Lower"));
}

TEST(CupsSpooler, ASchedulerThatDoesNotAnswerIsToldApartFromAMissingPrinter)
{
    REQUIRE_TEST_SCHEDULER(folder);
    CCupsSpooler spooler;
    EXPECT_FALSE(spooler.CreateDC("PlennixNoSuchQueue", nullptr));
    EXPECT_EQ(PRINT_ERROR_PRINTER_GONE, spooler.GetLastError());

    CDeadScheduler dead;
    std::vector<std::string> names;
    EXPECT_FALSE(spooler.EnumPrinters(PRINTER_ENUM_LOCAL, names));
    EXPECT_EQ(PRINT_ERROR_SPOOLER_UNREACHABLE, spooler.GetLastError());
    EXPECT_TRUE(names.empty());
    std::string name;
    EXPECT_FALSE(spooler.GetDefaultPrinter(name));
    EXPECT_EQ(PRINT_ERROR_SPOOLER_UNREACHABLE, spooler.GetLastError());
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
    ASSERT_TRUE(TestProgram::Run({"lpadmin", "-p", queue, "-E", "-v", "file://" + out, "-P",
                                  folder + "/etc/ppd/PlennixPDF.ppd"},
                                 output, true))
        << output;
    CCupsSpooler spooler;
    std::unique_ptr<CPrinterDC> dc = spooler.CreateDC(queue, nullptr);
    ASSERT_TRUE(dc) << spooler.GetLastErrorText();
    ASSERT_TRUE(TestProgram::Run({"lpadmin", "-x", queue}, output, true)) << output;
    EXPECT_EQ(0, PrintOnePage(*dc));
    EXPECT_EQ(PRINT_ERROR_JOB_REFUSED, dc->GetLastError());
    EXPECT_FALSE(dc->IsPrinting());
    std::ifstream printed(out);
    EXPECT_FALSE(printed.good() && printed.peek() != EOF);
}
