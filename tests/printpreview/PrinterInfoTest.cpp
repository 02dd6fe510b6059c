/*
 * Tests CPrinterInfo, which lists printers, holds one printer's settings, edits them and makes
 * device contexts from them. SelectPrinter loads the settings; the getters and setters then work
 * on that held device mode, and the next metrics or printing context is created with it. The fake
 * spooler keeps the device modes and calls it receives, so the tests can compare what was asked
 * for with what arrived. Failures are injected by changing the spooler between calls.
 */
#include "printpreview/PrinterInfo.h"

#include "support/PrintFixtures.h"

#include <gtest/gtest.h>

TEST(PrinterInfo, ListsLocalPrintersFirstThenConnections)
{
    auto spooler = PrintFixtures::Spooler({"Network", "LocalA", "LocalB"});
    // Network comes first in the spooler's list, so its last place in the result shows that local
    // printers are gathered before connections.
    spooler->m_kPrinters[0].bLocal = false;
    CPrinterInfo printer(spooler);
    // The existing entry shows that names are appended. The count covers only the added ones: 3,
    // although the list then holds 4.
    std::vector<std::string> names = {"kept"};
    int count = -1;
    ASSERT_TRUE(printer.EnumPrinters(names, count));
    EXPECT_EQ(3, count);
    EXPECT_EQ((std::vector<std::string>{"kept", "LocalA", "LocalB", "Network"}), names);
    // The comparison is exact. "locala" matches nothing and gives 0, which is also the index of
    // the first entry.
    EXPECT_EQ(1, CPrinterInfo::FindPrinter(names, "LocalA"));
    EXPECT_EQ(0, CPrinterInfo::FindPrinter(names, "locala"));

    spooler->m_bUnreachable = true;
    names.clear();
    EXPECT_FALSE(printer.EnumPrinters(names, count));
    // The count was 3 from the earlier call, so a failure must reset it.
    EXPECT_EQ(0, count);
    EXPECT_EQ(PRINT_ERROR_SPOOLER_UNREACHABLE, printer.GetLastError());
}

TEST(PrinterInfo, PaperIndexByCodeWinsOverTheName)
{
    auto spooler = PrintFixtures::Spooler({"P"});
    SFakePrinter& fake = spooler->m_kPrinters[0];
    // The swap puts the paper with the matching code at index 1 and the one with the matching name
    // at index 0, which tells the two rules apart.
    std::swap(fake.kCaps.kPapers[0], fake.kCaps.kPapers[1]); // Letter (1), A4 (9)
    CPrinterInfo printer(spooler);
    ASSERT_TRUE(printer.SelectPrinter("P"));
    PRINTER_INFO_2 info;
    ASSERT_TRUE(printer.GetPrinterInfo(info));
    // GetPrinterInfo gives access to the held device mode, not a copy: the edits made here are
    // what GetPaperSizes looks at, and the test does not free it.
    info.pDevMode->dmPaperSize = DMPAPER_A4;
    DevModeSetFormName(info.pDevMode, "Letter");
    std::vector<std::string> names;
    int index = -1;
    printer.GetPaperSizes(names, index);
    EXPECT_EQ((std::vector<std::string>{"Letter", "A4"}), names);
    EXPECT_EQ(1, index);
}

TEST(PrinterInfo, SourceIndexFollowsTheAutomaticTrayWhenTheCurrentOneIsFound)
{
    struct SCase
    {
        std::vector<WORD> bins;
        short current;
        int expected;
    };
    // Bin 7 is DMBIN_AUTO. In row one, 15 is found at index 0, but the answer moves to the
    // automatic tray at 1. In row two, 4 is not found, so the answer is 0 even though an automatic
    // tray exists. In the last row both entries 0 and 2 are automatic, and the later one wins.
    const SCase cases[] = {
        {{15, 7}, 15, 1},  // found, and the automatic tray is offered: automatic
        {{15, 7}, 4, 0},   // not offered
        {{1, 2}, 2, 1},    // no automatic tray
        {{7, 1, 7}, 1, 2}, // the last automatic entry
    };
    for (const SCase& c : cases)
    {
        auto spooler = PrintFixtures::Spooler({"P"});
        spooler->m_kPrinters[0].kCaps.kSources.clear();
        for (WORD bin : c.bins)
            spooler->m_kPrinters[0].kCaps.kSources.push_back(
                {"Bin " + std::to_string(bin), bin, ""});
        CPrinterInfo printer(spooler);
        ASSERT_TRUE(printer.SelectPrinter("P"));
        PRINTER_INFO_2 info;
        printer.GetPrinterInfo(info);
        // The current tray is changed in the held settings after selecting, since the fake
        // printer's own tray may not be among these bins.
        info.pDevMode->dmDefaultSource = c.current;
        std::vector<std::string> names;
        int index = -1;
        printer.GetPaperSources(names, index);
        EXPECT_EQ(c.bins.size(), names.size());
        EXPECT_EQ(c.expected, index) << "current " << c.current;
    }
}

TEST(PrinterInfo, EditsActOnTheHeldSettingsAndChecksTheIndexAgainstBothLists)
{
    auto spooler = PrintFixtures::Spooler({"P"});
    // A driver whose second paper has no name: the names stop before it,
    // the codes do not.
    SPaperSize unnamed = spooler->m_kPrinters[0].kCaps.kPapers[0];
    unnamed.strName.clear();
    unnamed.wId = 400;
    // The papers are now A4, the unnamed one and Letter: three codes, but only one name before the
    // list stops.
    spooler->m_kPrinters[0].kCaps.kPapers.insert(spooler->m_kPrinters[0].kCaps.kPapers.begin() + 1,
                                                 unnamed);
    CPrinterInfo printer(spooler);
    EXPECT_FALSE(printer.SetPaperSize(0)) << "no printer yet";
    // Without a printer there is nothing to edit; the call is ignored and the copies read as 1.
    printer.SetCopies(3);
    EXPECT_EQ(1, printer.GetCopies());

    ASSERT_TRUE(printer.SelectPrinter("P"));
    std::vector<std::string> names;
    int index = 0;
    printer.GetPaperSizes(names, index);
    ASSERT_EQ(1u, names.size());
    // Index 1 is valid among the codes but not among the names. Accepting it would select a paper
    // that the user never saw in the list.
    EXPECT_FALSE(printer.SetPaperSize(1)) << "a code without a name";
    EXPECT_FALSE(printer.SetPaperSize(-1));
    EXPECT_TRUE(printer.SetPaperSize(0));
    printer.GetPaperSources(names, index);
    // Two trays are offered, so 2 is the first index past the end.
    EXPECT_FALSE(printer.SetPaperSource(2));
    EXPECT_TRUE(printer.SetPaperSource(1));

    printer.SetCopies(4);
    // After 0 the device mode holds portrait, as checked below; 2 is the value of
    // DMORIENT_LANDSCAPE.
    printer.SetOrientation(0);
    const DEVMODE* dm = printer.GetDevMode();
    EXPECT_EQ(DMPAPER_A4, dm->dmPaperSize);
    // Choosing a paper sets its dimensions along with its code: 2100 tenths of a millimetre is
    // A4's width.
    EXPECT_EQ(2100, dm->dmPaperWidth);
    EXPECT_EQ(DMBIN_LOWER, dm->dmDefaultSource);
    EXPECT_EQ(4, dm->dmCopies);
    EXPECT_EQ(4, printer.GetCopies());
    EXPECT_EQ(DMORIENT_PORTRAIT, dm->dmOrientation);
    printer.SetOrientation(2);
    EXPECT_EQ(DMORIENT_LANDSCAPE, printer.GetOrientation());

    // The next context is made with the edited settings.
    ASSERT_TRUE(printer.CreateMetricsDC());
    // The spooler's last recorded device mode is the one passed for the metrics context just made.
    const DEVMODE* used = (const DEVMODE*)spooler->m_kContextDevModes.back().data();
    EXPECT_EQ(4, used->dmCopies);
    EXPECT_EQ(DMORIENT_LANDSCAPE, used->dmOrientation);
}

TEST(PrinterInfo, SettingsOfAnotherPrinterGiveOnlyCopiesAndOrientation)
{
    auto spooler = PrintFixtures::Spooler({"P", "Q"});
    CPrinterInfo printer(spooler);
    ASSERT_TRUE(printer.SelectPrinter("Q"));
    PRINTER_INFO_2 other;
    ASSERT_TRUE(spooler->GetPrinter("P", other));
    other.pDevMode->dmCopies = 6;
    other.pDevMode->dmPaperSize = DMPAPER_LETTER;
    other.pDevMode->dmOrientation = DMORIENT_LANDSCAPE;
    // P's settings arrive at a holder of Q. Copies and orientation mean the same on any printer
    // and are taken; the paper code is not.
    printer.SetPrinterInfo(other);
    // The values were copied, so P's device mode can go before the checks.
    free(other.pDevMode);
    EXPECT_EQ(6, printer.GetCopies());
    EXPECT_EQ(DMORIENT_LANDSCAPE, printer.GetOrientation());
    EXPECT_EQ(DMPAPER_A4, printer.GetDevMode()->dmPaperSize);
    EXPECT_EQ("Q", DevModeGetDeviceName(printer.GetDevMode()));
}

TEST(PrinterInfo, APrinterThatCannotBeReadLeavesNoSettings)
{
    auto spooler = PrintFixtures::Spooler({"P"});
    CPrinterInfo printer(spooler);
    ASSERT_TRUE(printer.SelectPrinter("P"));
    // A failed selection drops P's settings too. Keeping them would let a later print go to a
    // printer that is no longer the chosen one.
    EXPECT_FALSE(printer.SelectPrinter("Gone"));
    EXPECT_FALSE(printer.HasPrinter());
    PRINTER_INFO_2 info;
    // The marker shows that a failing GetPrinterInfo leaves the caller's structure alone.
    info.strPrinterName = "untouched";
    EXPECT_FALSE(printer.GetPrinterInfo(info));
    EXPECT_EQ("untouched", info.strPrinterName);
    // Ignored like any edit without settings, and the orientation then reads as 0, neither
    // portrait nor landscape.
    printer.SetOrientation(2);
    EXPECT_EQ(0, printer.GetOrientation());
    EXPECT_FALSE(printer.StartDoc());
    EXPECT_EQ(PRINT_ERROR_PRINTER_GONE, printer.GetLastError());
}

TEST(PrinterInfo, DocumentsStartWithANumberedJobAndReportAFailedEnd)
{
    auto spooler = PrintFixtures::Spooler({"P"});
    CPrinterInfo printer(spooler);
    ASSERT_TRUE(printer.SelectPrinter("P"));
    // A job number of 0 counts as a refusal, and the context opened for the document is dropped
    // again.
    spooler->m_kFailures.bJobIdZero = true;
    EXPECT_FALSE(printer.StartDoc());
    EXPECT_EQ(PRINT_ERROR_JOB_REFUSED, printer.GetLastError());
    EXPECT_FALSE(printer.GetPrintingDC());

    // All failures are cleared first, so that this document starts normally and fails only at its
    // end.
    spooler->m_kFailures = SPrinterFailures();
    spooler->m_kFailures.bEndDoc = true;
    ASSERT_TRUE(printer.StartDoc());
    // StartDoc has already set the mapping mode, which lets the drawing code choose its own units
    // for the page.
    EXPECT_EQ(MM_ANISOTROPIC, printer.GetPrintingDC()->GetMapMode());
    EXPECT_EQ("StartDoc Plennix Print", spooler->m_kRecordings.back()->kCalls.front());
    EXPECT_FALSE(printer.EndDoc());
    EXPECT_EQ(PRINT_ERROR_JOB_REFUSED, printer.GetLastError());
    // The context is given up even when the end fails, so the next document starts with a new one.
    EXPECT_FALSE(printer.GetPrintingDC());
}

TEST(PrinterInfo, PageMetricsInThousandthsOfAnInch)
{
    SPageMetrics metrics;
    metrics.iLogPixelsX = 600;
    metrics.iLogPixelsY = 300;
    metrics.iPhysicalWidth = 5100;  // 8.5 in
    metrics.iPhysicalHeight = 3300; // 11 in
    metrics.iPhysicalOffsetX = 150;
    metrics.iPhysicalOffsetY = 50;
    metrics.iHorzRes = 4800;
    metrics.iVertRes = 3100;
    CRecordingPrinterDC dc(metrics, std::make_shared<SPrinterRecording>());
    SIZE page;
    RECT margins;
    CPrinterInfo::GetPageMetrics(dc, page, margins);
    // Pixels * 1000 / resolution: 5100 * 1000 / 600 = 8500 across, and 3300 * 1000 / 300 = 11000
    // down. The two resolutions differ so that a mix-up of the axes would show.
    EXPECT_EQ(8500, page.cx);
    EXPECT_EQ(11000, page.cy);
    EXPECT_EQ(250, margins.left);
    // 50 * 1000 / 300 is 166.67, cut to 166.
    EXPECT_EQ(166, margins.top);
    // The far margins are what remains of the page after the printable size and the near margin,
    // here 250.
    EXPECT_EQ(8500 - 8000 - 250, margins.right);
    // The parts are cut to whole numbers before subtracting: 3100 pixels become 10333, which
    // leaves 501, although the 150 remaining pixels would convert to 500.
    EXPECT_EQ(11000 - 10333 - 166, margins.bottom);
}
