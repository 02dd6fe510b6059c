/*
 * Drives CPrintPreviewModel against an in-memory fake spooler and checks the choices it shows, the
 * settings it passes on and the errors it reports. A typical test opens a model with a
 * _PRINTER_SETUP record, then reads the model's members or the device modes and recordings that
 * the spooler kept. Open has to succeed first, because it picks the printer that the selections,
 * the preview and the print act on. The spooler is shared with the model, so a test can change it
 * later and see the next call react. A record that holds a device mode is released at the end of
 * its test.
 */
#include "printpreview/PrintPreviewModel.h"

#include "localization/Localization.h"
#include "support/PrintFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>

using PrintFixtures::PixelAt;

namespace
{
// A valid record for the printer with its current settings.
_PRINTER_SETUP SavedSettings(CFakeSpooler& spooler, const std::string& printer)
{
    _PRINTER_SETUP setup;
    PRINTER_INFO_2 info;
    // An unknown printer gives back the record as constructed, without a device mode marked valid.
    if (!spooler.GetPrinter(printer, info))
        return setup;
    setup.strPrinterName = printer;
    // The pointer is handed over, not copied. GetPrinter's caller owns the device mode, so a test
    // using this record must end with PrinterSetupRelease.
    setup.pDevMode = info.pDevMode;
    setup.bDevModeValid = 1;
    return setup;
}

// The four picture slots that RefreshPreview and Print read. Slots 0 and 2 hold red pictures of
// the given size, 1 and 3 hold images without a picture, so a wrong slot shows up as a failed
// call. The raw pointers in slots borrow from images, so the struct must outlive the call that
// uses them.
struct SSlots
{
    std::unique_ptr<KD::CImage> images[4];
    KD::CImage* slots[4] = {};
    SSlots(int w, int h)
    {
        images[0] = PrintFixtures::Picture(w, h, 0xFF0000, 100);
        images[2] = PrintFixtures::Picture(w, h, 0xFF0000, 100);
        images[1] = std::make_unique<KD::CImage>(PS_HEAP);
        images[3] = std::make_unique<KD::CImage>(PS_HEAP);
        for (int i = 0; i < 4; ++i)
            slots[i] = images[i].get();
    }
};
} // namespace

TEST(PrintPreviewModel, OpensOnTheSavedThenTheDefaultThenTheFirstPrinter)
{
    struct SCase
    {
        const char* saved;
        const char* defaultPrinter;
        const char* expected;
    };
    // "Removed" is not in the list, so the default "Third" is taken. With no default either, the
    // first listed printer is left.
    const SCase cases[] = {
        {"Second", "Third", "Second"}, {"second", "Third", "Third"}, // names compare exactly
        {"Removed", "Third", "Third"}, {"", "Third", "Third"},       {"Removed", "", "First"},
    };
    for (const SCase& c : cases)
    {
        auto spooler = PrintFixtures::Spooler({"First", "Second", "Third"}, false);
        spooler->m_strDefault = c.defaultPrinter;
        CPrintPreviewModel model(spooler);
        _PRINTER_SETUP setup;
        setup.strPrinterName = c.saved;
        ASSERT_TRUE(model.Open(setup, false));
        // The saved and default names are printed because the loop would otherwise not tell which
        // row failed.
        EXPECT_EQ(c.expected, model.m_strPrinter) << c.saved << " / " << c.defaultPrinter;
        EXPECT_EQ(3, model.m_nPrinterCount);
    }
}

// Open returns false in both situations, so only GetLastError can tell the user whether to add a
// printer or start the service.
TEST(PrintPreviewModel, NoPrinterAndNoSchedulerAreToldApart)
{
    CPrintPreviewModel none(PrintFixtures::Spooler({}));
    _PRINTER_SETUP setup;
    EXPECT_FALSE(none.Open(setup, false));
    EXPECT_EQ(PRINT_ERROR_NO_PRINTER, none.GetLastError());

    auto spooler = PrintFixtures::Spooler({"P"});
    // P is still in the fake's list, so the error can come only from the scheduler being out of
    // reach.
    spooler->m_bUnreachable = true;
    CPrintPreviewModel down(spooler);
    EXPECT_FALSE(down.Open(setup, false));
    EXPECT_EQ(PRINT_ERROR_SPOOLER_UNREACHABLE, down.GetLastError());
}

// The crop flag given to Open overrules the saved printing area in both directions.
TEST(PrintPreviewModel, ASelectedAreaDecidesThePrintingArea)
{
    struct SCase
    {
        bool crop;
        int savedArea;
        int expected;
    };
    // Row one saved the whole picture but opens on the selected area because there is one. Row
    // three saved the selected area but falls back to the whole picture because there is none now.
    const SCase cases[] = {
        {true, PRINT_AREA_ALL, PRINT_AREA_SELECTED},
        {true, PRINT_AREA_SELECTED, PRINT_AREA_SELECTED},
        {false, PRINT_AREA_SELECTED, PRINT_AREA_ALL},
    };
    for (const SCase& c : cases)
    {
        auto spooler = PrintFixtures::Spooler({"P"});
        _PRINTER_SETUP setup = SavedSettings(*spooler, "P");
        setup.nPrintArea = c.savedArea;
        CPrintPreviewModel model(spooler);
        ASSERT_TRUE(model.Open(setup, c.crop));
        EXPECT_EQ(c.expected, model.m_nPrintArea);
        EXPECT_EQ(c.crop, model.m_bSelectedAreaEnabled);
        // A later choice obeys the same rule: without a selected area the request leaves
        // PRINT_AREA_ALL in place.
        model.SetPrintArea(PRINT_AREA_SELECTED);
        EXPECT_EQ(c.crop ? PRINT_AREA_SELECTED : PRINT_AREA_ALL, model.m_nPrintArea);
        PrinterSetupRelease(setup);
    }
}

TEST(PrintPreviewModel, CopiesFieldIsHeldToOneTo999)
{
    struct SCase
    {
        const char* text;
        int copies;
    };
    // 1500 is cut to 999; 0 and -5 are raised to 1. Leading blanks are skipped, and text without a
    // number gives 1.
    const SCase cases[] = {{"0", 1},   {"1500", 999}, {"-5", 1}, {"", 1},
                           {"12", 12}, {"  7", 7},    {"x", 1}};
    auto spooler = PrintFixtures::Spooler({"P"});
    CPrintPreviewModel model(spooler);
    _PRINTER_SETUP setup;
    ASSERT_TRUE(model.Open(setup, false));
    // One model serves all rows, so a value left over from the row before would be noticed: "x"
    // comes after 7 and must still give 1.
    for (const SCase& c : cases)
    {
        EXPECT_EQ(c.copies, model.SetCopiesText(c.text)) << '"' << c.text << '"';
        EXPECT_EQ(c.copies, model.m_nCopies);
        // The returned number, the member and the printer's device mode must agree, since the
        // field shows the first and the print uses the last.
        EXPECT_EQ(c.copies, model.GetPrintJob().GetPrinterAccess().GetDevMode()->dmCopies);
    }
}

TEST(PrintPreviewModel, SavedOrientationAndScaling)
{
    struct SCase
    {
        int savedOrientation;
        short printerOrientation;
        int savedScaling;
        int orientation;
        int scaling;
    };
    // A saved orientation of 0 means none was saved, and the device mode's own is used, as in the
    // first two rows. Otherwise the saved one wins over the device mode. Scaling values outside
    // the known choices, here 7 and -1, become SCALING_OFF.
    const SCase cases[] = {
        {0, DMORIENT_LANDSCAPE, SCALING_FIT_TO_PAPER, DMORIENT_LANDSCAPE, SCALING_FIT_TO_PAPER},
        {0, DMORIENT_PORTRAIT, SCALING_FULL_SIZE_PHOTO, DMORIENT_PORTRAIT, SCALING_FULL_SIZE_PHOTO},
        {DMORIENT_PORTRAIT, DMORIENT_LANDSCAPE, 7, DMORIENT_PORTRAIT, SCALING_OFF},
        {DMORIENT_LANDSCAPE, DMORIENT_PORTRAIT, -1, DMORIENT_LANDSCAPE, SCALING_OFF},
    };
    for (const SCase& c : cases)
    {
        auto spooler = PrintFixtures::Spooler({"P"});
        _PRINTER_SETUP setup = SavedSettings(*spooler, "P");
        // This goes into the record's device mode, not into the fake printer, so the test shows
        // which of the record's two orientations counts.
        setup.pDevMode->dmOrientation = c.printerOrientation;
        setup.nOrientation = c.savedOrientation;
        setup.nScaling = c.savedScaling;
        CPrintPreviewModel model(spooler);
        ASSERT_TRUE(model.Open(setup, false));
        EXPECT_EQ(c.orientation, model.m_nOrientation) << c.savedOrientation;
        EXPECT_EQ(c.scaling, model.m_nScaling) << c.savedScaling;
        PrinterSetupRelease(setup);
    }
}

TEST(PrintPreviewModel, ChoicesFollowTheSavedNamesIgnoringCaseElseThePrinters)
{
    auto spooler = PrintFixtures::Spooler({"P"});
    _PRINTER_SETUP setup = SavedSettings(*spooler, "P");
    setup.strPaperSize = "letter";
    setup.strPaperSource = "LOWER";
    CPrintPreviewModel model(spooler);
    ASSERT_TRUE(model.Open(setup, false));
    // "letter" finds "Letter" at index 1 and "LOWER" finds the second tray, although the case
    // differs.
    EXPECT_EQ((std::vector<std::string>{"A4", "Letter"}), model.m_astrSizes);
    EXPECT_EQ(1, model.m_nSizeSelection);
    EXPECT_EQ(1, model.m_nSourceSelection);
    EXPECT_TRUE(model.m_bSizeEnabled);
    PrinterSetupRelease(setup);

    // Nothing saved (a first print): the printer's own paper and tray are
    // shown; a saved name the printer does not offer shows nothing.
    struct SCase
    {
        const char* savedSize;
        const char* savedSource;
        int size;
        int source;
    };
    // Empty names fall back to the printer's Letter and lower tray, both at index 1. "Legal" and
    // "Manual" are not offered, and -1 is expected rather than a silent change to the printer's
    // own.
    const SCase cases[] = {{"", "", 1, 1}, {"Legal", "Manual", -1, -1}};
    for (const SCase& c : cases)
    {
        auto own = PrintFixtures::Spooler({"Own"});
        // Paper and tray must be set before SavedSettings, which takes its device mode from the
        // printer as it stands at that moment.
        own->m_kPrinters[0].wPaper = DMPAPER_LETTER;
        own->m_kPrinters[0].wSource = DMBIN_LOWER;
        _PRINTER_SETUP saved = SavedSettings(*own, "Own");
        saved.strPaperSize = c.savedSize;
        saved.strPaperSource = c.savedSource;
        CPrintPreviewModel first(own);
        ASSERT_TRUE(first.Open(saved, false));
        EXPECT_EQ(c.size, first.m_nSizeSelection) << '"' << c.savedSize << '"';
        EXPECT_EQ(c.source, first.m_nSourceSelection) << '"' << c.savedSource << '"';
        PrinterSetupRelease(saved);
    }
    // A record without a name or device mode leaves only the printer's own settings, whose paper
    // is A4 at index 0.
    CPrintPreviewModel fresh(PrintFixtures::Spooler({"P"}));
    _PRINTER_SETUP nothing;
    ASSERT_TRUE(fresh.Open(nothing, false));
    EXPECT_EQ(0, fresh.m_nSizeSelection) << "the printer's first paper";

    // A printer without sizes or sources: empty, disabled, nothing chosen.
    auto bare = PrintFixtures::Spooler({"Bare"});
    // The lists are emptied before Open, because that is when the model reads them.
    bare->m_kPrinters[0].kCaps.kSources.clear();
    bare->m_kPrinters[0].kCaps.kPapers.clear();
    CPrintPreviewModel empty(bare);
    _PRINTER_SETUP none;
    ASSERT_TRUE(empty.Open(none, false));
    EXPECT_FALSE(empty.m_bSizeEnabled);
    EXPECT_FALSE(empty.m_bSourceEnabled);
    EXPECT_EQ(-1, empty.m_nSizeSelection);
}

// Saved settings reach the printer they were saved for whole; another
// printer takes only copies and orientation from them.
TEST(PrintPreviewModel, SavedSettingsAreAppliedOnlyToTheirOwnPrinter)
{
    auto spooler = PrintFixtures::Spooler({"P", "Q"});
    _PRINTER_SETUP setup = SavedSettings(*spooler, "P");
    setup.pDevMode->dmPaperSize = DMPAPER_LETTER;
    setup.pDevMode->dmDefaultSource = DMBIN_LOWER;
    setup.pDevMode->dmCopies = 3;
    setup.nCopies = 0; // the copies come from the settings' device mode
    setup.nOrientation = 0;
    setup.pDevMode->dmOrientation = DMORIENT_LANDSCAPE;
    {
        // The first model ends with this block, while the record stays in use for the second one
        // and is released only at the end.
        CPrintPreviewModel model(spooler);
        ASSERT_TRUE(model.Open(setup, false));
        const DEVMODE* dm = model.GetPrintJob().GetPrinterAccess().GetDevMode();
        EXPECT_EQ(DMPAPER_LETTER, dm->dmPaperSize);
        EXPECT_EQ(3, model.m_nCopies);
        EXPECT_EQ(DMORIENT_LANDSCAPE, model.m_nOrientation);
    }
    // With P erased the saved name finds nothing, and Open moves on to the default, Q.
    spooler->m_kPrinters.erase(spooler->m_kPrinters.begin()); // P is gone
    spooler->m_strDefault = "Q";
    CPrintPreviewModel model(spooler);
    ASSERT_TRUE(model.Open(setup, false));
    EXPECT_EQ("Q", model.m_strPrinter);
    const DEVMODE* dm = model.GetPrintJob().GetPrinterAccess().GetDevMode();
    // The record asks for Letter and the lower tray, but paper and tray codes belong to a driver,
    // so Q keeps its own A4 and upper tray.
    EXPECT_EQ(DMPAPER_A4, dm->dmPaperSize);
    EXPECT_EQ(DMBIN_UPPER, dm->dmDefaultSource);
    EXPECT_EQ(3, model.m_nCopies);
    // The name shows that Q's own device mode is in use, not P's with another printer behind it.
    EXPECT_EQ("Q", DevModeGetDeviceName(dm));
    PrinterSetupRelease(setup);
}

TEST(PrintPreviewModel, PreviewIsCentredInItsArea)
{
    // The area is 180 x 240, so the offsets are (180 - 100) / 2 = 40 and (240 - 50) / 2 = 95,
    // added to its left and top edges.
    const POINT at = CPrintPreviewModel::CenterInRect({10, 20, 190, 260}, 100, 50);
    EXPECT_EQ(10 + 40, at.x);
    EXPECT_EQ(20 + 95, at.y);
    // (100 - 140) / 2 would be -20; a picture wider than its area is placed at +20.
    const POINT wide = CPrintPreviewModel::CenterInRect({0, 0, 100, 100}, 140, 100);
    EXPECT_EQ(20, wide.x) << "the distance counts either way";
}

TEST(PrintPreviewModel, RefreshRendersThePageOfThePrintingAreasPicture)
{
    auto spooler = std::make_shared<CFakeSpooler>();
    spooler->m_kPrinters.push_back(PrintFixtures::PlainPrinter("P"));
    CPrintPreviewModel model(spooler);
    _PRINTER_SETUP setup;
    ASSERT_TRUE(model.Open(setup, false));
    // At 2:1 the picture is at most 90 high on a page 180 wide. The middle of the page is
    // therefore red, while row 10 is still white paper.
    SSlots slots(200, 100);
    model.SetScaling(SCALING_FIT_TO_PAPER);
    ASSERT_TRUE(model.RefreshPreview(slots.slots, {0, 0, 180, 240}));
    const KD::CImage& page = model.GetPreviewImage();
    // The 8 x 10 in sheet in 180 x 240: 180 x 225, centred down the area.
    EXPECT_EQ(180, page.m_kPixels.m_iWidth);
    // The sheet's shape decides the height: 180 * 10 / 8 = 225, which still fits into 240.
    EXPECT_EQ(225, page.m_kPixels.m_iHeight);
    EXPECT_EQ(0, model.GetPreviewPosition().x);
    // (240 - 225) / 2 is 7.5, and integer division leaves 7.
    EXPECT_EQ(7, model.GetPreviewPosition().y);
    EXPECT_EQ(0xFF0000u, PixelAt(page, 90, 112));
    EXPECT_EQ(0xFFFFFFu, PixelAt(page, 90, 10));
    EXPECT_EQ(0, model.GetPrintJob().GetImageCount()) << "the job's list is cleared again";

    // No selected-area picture: nothing to draw from its slot.
    model.m_bCropExist = true;
    // The model was opened without a selected area, so SetPrintArea would have stayed on the whole
    // picture. With the flag set by hand the choice goes through and leads to a slot without a
    // picture.
    model.SetPrintArea(PRINT_AREA_SELECTED);
    EXPECT_FALSE(model.RefreshPreview(slots.slots, {0, 0, 180, 240}));
}

TEST(PrintPreviewModel, PrintsTheChosenPictureWithTheChoices)
{
    auto spooler = PrintFixtures::Spooler({"P"});
    CPrintPreviewModel model(spooler);
    _PRINTER_SETUP setup;
    ASSERT_TRUE(model.Open(setup, false));
    // Index 1 is Letter, and for the source the lower tray. Neither is the printer's first entry,
    // so an ignored choice would be seen below.
    model.SelectSize(1);
    model.SelectSource(1);
    model.SetOrientation(DMORIENT_LANDSCAPE);
    model.SetCopiesText("2");
    SSlots slots(300, 200);
    ASSERT_TRUE(model.Print(slots.slots));
    // The fake keeps the raw bytes of the device mode given for each context; the last entry
    // belongs to this print.
    const DEVMODE* used = (const DEVMODE*)spooler->m_kContextDevModes.back().data();
    EXPECT_EQ(DMPAPER_LETTER, used->dmPaperSize);
    EXPECT_EQ(DMBIN_LOWER, used->dmDefaultSource);
    EXPECT_EQ(DMORIENT_LANDSCAPE, used->dmOrientation);
    EXPECT_EQ(2, used->dmCopies);
    const SPrinterRecording& recording = *spooler->m_kRecordings.back();
    // Two copies still make one page with one draw. The number travels in dmCopies, and the page
    // is not repeated.
    EXPECT_EQ(1, recording.iPagesEnded);
    ASSERT_EQ(1u, recording.kDraws.size());
    // The source width is that of the slot's picture, so the print draws from the picture and not
    // from a preview bitmap.
    EXPECT_EQ(300, recording.kDraws[0].iSourceWidth);

    // The printer disappears after Open succeeded. Print has to notice this itself and give the
    // reason.
    spooler->m_kGone.insert("P");
    EXPECT_FALSE(model.Print(slots.slots));
    EXPECT_EQ(PRINT_ERROR_PRINTER_GONE, model.GetLastError());
}

TEST(PrintPreviewModel, ConfirmingThePageSettingKeepsThatMomentsChoices)
{
    auto spooler = PrintFixtures::Spooler({"P", "Q"});
    // Q differs from P in paper and orientation, so values carried over from P would show in the
    // checks below.
    spooler->m_kPrinters[1].wPaper = DMPAPER_LETTER;
    spooler->m_kPrinters[1].sOrientation = DMORIENT_LANDSCAPE;
    CPrintPreviewModel model(spooler);
    _PRINTER_SETUP member;
    // A marker in a field that confirming must leave alone.
    member.nReserved1 = 11;
    ASSERT_TRUE(model.Open(member, false));
    model.SetScaling(SCALING_FIT_TO_PAPER);

    PRINTER_INFO_2 chosen;
    ASSERT_TRUE(spooler->GetPrinter("Q", chosen));
    // Only the copies differ from Q's own settings, standing in for a change made in the dialog.
    chosen.pDevMode->dmCopies = 4;
    ASSERT_TRUE(model.ConfirmPageSetting("Q", chosen.pDevMode, member));
    // The caller keeps ownership of the device mode it hands in. Freeing it here also proves that
    // the model and the record hold copies, since both are read afterwards.
    free(chosen.pDevMode);

    EXPECT_EQ("Q", model.m_strPrinter);
    EXPECT_EQ(1, model.m_nSizeSelection); // the printer's own paper
    EXPECT_EQ(DMORIENT_LANDSCAPE, model.m_nOrientation);
    EXPECT_EQ(4, model.m_nCopies);
    ASSERT_EQ(1, member.bDevModeValid);
    EXPECT_EQ("Q", member.strPrinterName);
    // Paper and source are kept as names rather than list positions, which is what Open compares
    // with the next printer's lists.
    EXPECT_EQ("Letter", member.strPaperSize);
    EXPECT_EQ("Upper", member.strPaperSource);
    EXPECT_EQ(4, member.nCopies);
    // The scaling was chosen before the confirmation and is not part of a device mode, so it must
    // come from the model.
    EXPECT_EQ(SCALING_FIT_TO_PAPER, member.nScaling);
    EXPECT_EQ(DMORIENT_LANDSCAPE, member.nOrientation);
    EXPECT_EQ(11, member.nReserved1);
    EXPECT_EQ("Q", DevModeGetDeviceName(member.pDevMode));
    EXPECT_EQ(4, member.pDevMode->dmCopies);

    // Later changes act on the print, not on the kept settings.
    model.SetScaling(SCALING_OFF);
    model.SetOrientation(DMORIENT_PORTRAIT);
    EXPECT_EQ(SCALING_FIT_TO_PAPER, member.nScaling);
    EXPECT_EQ(DMORIENT_LANDSCAPE, member.nOrientation);
    PrinterSetupRelease(member);
}

// Every reason has a text in the shipped language table, in every language.
TEST(PrintPreviewModel, EveryFailureHasATextToShow)
{
    CKDLocalization english;
    ASSERT_TRUE(english.SetFile(PLENNIX_LANGUAGE_FILE));
    CKDLocalization japanese;
    japanese.SetFile(PLENNIX_LANGUAGE_FILE);
    japanese.SetLanguage("JAPANESE");
    EXPECT_STREQ("", CPrintPreviewModel::ErrorKey(PRINT_ERROR_NONE));
    // The loop counts through the enum, so the reasons must stay consecutive between these two. A
    // reason added after PRINT_ERROR_NO_PICTURE is checked only once the upper bound moves.
    for (int error = PRINT_ERROR_SPOOLER_UNREACHABLE; error <= PRINT_ERROR_NO_PICTURE; ++error)
    {
        const std::string key = CPrintPreviewModel::ErrorKey((EPrintError)error);
        EXPECT_FALSE(english.GetString(key).empty()) << key;
        EXPECT_FALSE(japanese.GetString(key).empty()) << key;
    }
    // The loop accepts any text that is not empty; this one exact sentence ties a key to its
    // wording.
    EXPECT_EQ("The printing service is not running.",
              english.GetString(CPrintPreviewModel::ErrorKey(PRINT_ERROR_SPOOLER_UNREACHABLE)));
}
