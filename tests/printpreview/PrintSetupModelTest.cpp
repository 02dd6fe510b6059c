/*
 * Checks how CPrintSetupModel chooses a printer, fills its paper and source lists, and turns the
 * choices back into DEVMODE and DEVNAMES blocks. Open takes both blocks optionally, picks the
 * printer and loads its settings; the selections then edit those, and the Create methods hand out
 * the result. A fake spooler stands in for the system, with printers that differ in lists and
 * defaults so that mixed-up settings show. Blocks passed in and blocks handed out are both freed
 * by the test.
 */
#include "printpreview/PrintSetupModel.h"

#include "support/PrintFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// A printer with papers and trays of its own, landscape by default.
SFakePrinter OtherPrinter(const std::string& name)
{
    // MakePrinter supplies A4 and Letter, so A5 becomes the third paper, while the sources below
    // replace the standard ones.
    SFakePrinter printer = CFakeSpooler::MakePrinter(name);
    SPaperSize a5;
    a5.strName = "A5";
    a5.wId = DMPAPER_A5;
    // The same sheet, 148 x 210 mm, in tenths of a millimetre here and in hundredths on the next
    // line.
    a5.kSize = {1480, 2100};
    a5.kSize100 = {14800, 21000};
    printer.kCaps.kPapers.push_back(a5);
    printer.kCaps.kSources = {{"Cassette", (WORD)DMBIN_CASSETTE, "cassette"},
                              {"Manual", (WORD)DMBIN_MANUAL, "manual"}};
    // The own paper is deliberately not the first in the list, so that falling back to index 0
    // would be noticed.
    printer.wPaper = DMPAPER_A5;
    printer.wSource = DMBIN_MANUAL;
    printer.sOrientation = DMORIENT_LANDSCAPE;
    printer.strDriver = "Other Driver";
    return printer;
}
} // namespace

TEST(PrintSetupModel, OpensOnTheNamedThenTheSettingsThenTheDefaultThenTheFirstPrinter)
{
    struct SCase
    {
        const char* names;    // the names block's printer, null for no block
        const char* settings; // the device mode's printer, null for none
        const char* defaultPrinter;
        const char* expected;
    };
    // "Gone" in the names block is passed over and the device mode's "Third" is taken, ahead of
    // the default. When nothing matches and there is no default, the first printer remains.
    const SCase cases[] = {
        {"Second", "Third", "Third", "Second"}, {"Gone", "Third", "Second", "Third"},
        {nullptr, "Third", "Second", "Third"},  {nullptr, nullptr, "Second", "Second"},
        {"Gone", "Gone", "", "First"},
    };
    for (const SCase& c : cases)
    {
        auto spooler = PrintFixtures::Spooler({"First", "Second", "Third"}, false);
        spooler->m_strDefault = c.defaultPrinter;
        CPrintSetupModel model(spooler);
        size_t bytes = 0;
        // DevNamesCreate reports the block's size in bytes, which Open needs along with the block.
        // Without a block the size stays 0.
        DEVNAMES* names = c.names ? DevNamesCreate("driver", c.names, "port", bytes) : nullptr;
        DEVMODE* settings = c.settings ? DevModeCreate(c.settings, {}) : nullptr;
        ASSERT_TRUE(model.Open(settings, names, bytes));
        // The index is checked first because the next line uses it on the list, where -1 would
        // reach outside.
        ASSERT_GE(model.m_nPrinter, 0);
        EXPECT_EQ(c.expected, model.m_astrPrinters[model.m_nPrinter]) << c.expected;
        // Open does not take over the blocks. Freeing null is harmless for rows that have none.
        free(names);
        free(settings);
    }
}

TEST(PrintSetupModel, HandedSettingsApplyWholeOnlyToTheirOwnPrinter)
{
    auto spooler = PrintFixtures::Spooler({"P", "Q"});
    DEVMODE* settings = DevModeCreate("Q", {});
    // dmFields says which members of a device mode count, so each value set below needs its bit.
    settings->dmFields |= DM_PAPERSIZE | DM_DEFAULTSOURCE | DM_COPIES | DM_ORIENTATION;
    settings->dmPaperSize = DMPAPER_LETTER;
    settings->dmDefaultSource = DMBIN_LOWER;
    settings->dmCopies = 6;
    settings->dmOrientation = DMORIENT_LANDSCAPE;

    CPrintSetupModel own(spooler);
    // Without a names block, the device name inside the settings selects Q, and everything in them
    // applies.
    ASSERT_TRUE(own.Open(settings, nullptr, 0));
    EXPECT_EQ("Q", own.m_astrPrinters[own.m_nPrinter]);
    // at() throws for an index of -1, so a missing selection fails the test instead of reading
    // outside the list.
    EXPECT_EQ("Letter", own.m_astrSizes.at(own.m_nSize));
    EXPECT_EQ("Lower", own.m_astrSources.at(own.m_nSource));
    EXPECT_EQ(6, own.m_nCopies);
    EXPECT_EQ(DMORIENT_LANDSCAPE, own.m_nOrientation);

    // Named for P: only copies and orientation reach P's own settings.
    size_t bytes = 0;
    // The names block says P while the settings say Q. The block decides the printer, and the
    // settings then count as another printer's.
    DEVNAMES* names = DevNamesCreate("driver", "P", "port", bytes);
    CPrintSetupModel other(spooler);
    ASSERT_TRUE(other.Open(settings, names, bytes));
    EXPECT_EQ("P", other.m_astrPrinters[other.m_nPrinter]);
    EXPECT_EQ("A4", other.m_astrSizes.at(other.m_nSize));
    EXPECT_EQ("Upper", other.m_astrSources.at(other.m_nSource));
    EXPECT_EQ(6, other.m_nCopies);
    EXPECT_EQ(DMORIENT_LANDSCAPE, other.m_nOrientation);
    free(names);
    free(settings);
}

TEST(PrintSetupModel, AnotherPrinterBringsItsListsAndKeepsCopiesAndOrientation)
{
    auto spooler = PrintFixtures::Spooler({"P"});
    spooler->m_kPrinters.push_back(OtherPrinter("Q"));
    CPrintSetupModel model(spooler);
    ASSERT_TRUE(model.Open(nullptr, nullptr, 0));
    ASSERT_EQ("P", model.m_astrPrinters[model.m_nPrinter]);
    EXPECT_EQ("Fake Printer Driver", model.m_strType);
    EXPECT_EQ("fake:P", model.m_strWhere);
    model.SetCopiesText("3");
    // An explicit choice, needed because Q is landscape by default: after the switch it must still
    // be portrait.
    model.SetOrientation(DMORIENT_PORTRAIT);

    // Selecting replaces both lists and takes Q's own paper and tray, because P's indexes mean
    // nothing there.
    ASSERT_TRUE(model.SelectPrinter(1));
    EXPECT_EQ((std::vector<std::string>{"A4", "Letter", "A5"}), model.m_astrSizes);
    EXPECT_EQ("A5", model.m_astrSizes.at(model.m_nSize)) << "the printer's own paper";
    EXPECT_EQ((std::vector<std::string>{"Cassette", "Manual"}), model.m_astrSources);
    EXPECT_EQ("Manual", model.m_astrSources.at(model.m_nSource));
    EXPECT_EQ(3, model.m_nCopies);
    EXPECT_EQ(DMORIENT_PORTRAIT, model.m_nOrientation) << "the choice made here, not Q's";
    EXPECT_EQ("Other Driver", model.m_strType);

    model.SelectSize(0);
    model.SelectSource(0);
    model.SetOrientation(DMORIENT_LANDSCAPE);
    EXPECT_EQ(999, model.SetCopiesText("1500"));
    EXPECT_EQ(1, model.SetCopiesText("-5"));
    EXPECT_EQ(1, model.SetCopiesText(""));
    // The attempts above left 1, so the 12 found in the device mode comes from this call.
    model.SetCopiesText("12");
    // Q offers three papers, so index 7 is ignored and A4, chosen at index 0, stays.
    model.SelectSize(7); // not offered: nothing changes
    DEVMODE* chosen = model.CreateDevMode();
    ASSERT_NE(nullptr, chosen);
    EXPECT_EQ("Q", DevModeGetDeviceName(chosen));
    EXPECT_EQ(DMPAPER_A4, chosen->dmPaperSize);
    EXPECT_EQ(DMBIN_CASSETTE, chosen->dmDefaultSource);
    EXPECT_EQ(DMORIENT_LANDSCAPE, chosen->dmOrientation);
    EXPECT_EQ(12, chosen->dmCopies);
    size_t bytes = 0;
    DEVNAMES* names = model.CreateDevNames(bytes);
    // Reading the block back checks its contents as well as the size reported with it.
    std::string driver, device, port;
    ASSERT_TRUE(DevNamesRead(names, bytes, driver, device, port));
    EXPECT_EQ("Other Driver", driver);
    EXPECT_EQ("Q", device);
    EXPECT_EQ("fake:Q", port);
    free(chosen);
    free(names);
}

TEST(PrintSetupModel, APrinterThatCannotBeReadHandsNothingBack)
{
    // Still lists the printer called "Broken" but refuses to describe it, as when a printer fails
    // between listing and selecting.
    class CUnreadableSpooler : public CFakeSpooler
    {
    public:
        bool GetPrinter(const std::string& name, PRINTER_INFO_2& info) override
        {
            return name != "Broken" && CFakeSpooler::GetPrinter(name, info);
        }
    };
    auto spooler = std::make_shared<CUnreadableSpooler>();
    spooler->m_kPrinters = {CFakeSpooler::MakePrinter("P"), CFakeSpooler::MakePrinter("Broken")};
    spooler->m_strDefault = "P";
    CPrintSetupModel model(spooler);
    ASSERT_TRUE(model.Open(nullptr, nullptr, 0));
    EXPECT_FALSE(model.SelectPrinter(1));
    // The failed selection does not fall back to P. The model is left without a printer, so P's
    // settings cannot be handed out as the chosen one's.
    EXPECT_FALSE(model.HasPrinter());
    EXPECT_TRUE(model.m_astrSizes.empty());
    EXPECT_EQ(-1, model.m_nSize);
    EXPECT_EQ(nullptr, model.CreateDevMode());
    // Starts at 1 so that the 0 below must have been written by CreateDevNames.
    size_t bytes = 1;
    EXPECT_EQ(nullptr, model.CreateDevNames(bytes));
    EXPECT_EQ(0u, bytes);
    // Back to a readable one.
    EXPECT_TRUE(model.SelectPrinter(0));
    EXPECT_TRUE(model.HasPrinter());

    auto none = PrintFixtures::Spooler({});
    CPrintSetupModel empty(none);
    EXPECT_FALSE(empty.Open(nullptr, nullptr, 0));
    EXPECT_EQ(PRINT_ERROR_NO_PRINTER, empty.GetLastError());
    // The same model is opened again: the new reason has to replace the one from the first
    // attempt.
    none->m_bUnreachable = true;
    EXPECT_FALSE(empty.Open(nullptr, nullptr, 0));
    EXPECT_EQ(PRINT_ERROR_SPOOLER_UNREACHABLE, empty.GetLastError());
}
