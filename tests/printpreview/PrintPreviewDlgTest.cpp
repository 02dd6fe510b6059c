#include "printpreview/PrintPreviewDlg.h"

#include "localization/Localization.h"
#include "support/PrintFixtures.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace
{
// A record with confirmed settings: a device mode for the printer with a
// driver part, as the program keeps it between prints.
_PRINTER_SETUP ValidRecord(const std::string& printer, int copies)
{
    _PRINTER_SETUP setup;
    setup.strPrinterName = printer;
    setup.strPaperSize = "Letter";
    setup.strPaperSource = "Lower";
    setup.nCopies = copies;
    setup.nPrintArea = PRINT_AREA_SELECTED;
    setup.nOrientation = 2;
    setup.nScaling = SCALING_FULL_SIZE_PHOTO;
    setup.nReserved1 = 7;
    setup.nReserved2 = 8;
    setup.nReserved3 = 9;
    setup.pDevMode = DevModeCreate(printer, {{"sides", "two-sided-long-edge"}});
    setup.pDevMode->dmCopies = (short)copies;
    setup.bDevModeValid = 1;
    return setup;
}

class CListener : public CUIBase
{
public:
    void OnChangeLanguage() override {}
};
} // namespace

TEST(PrintPreviewDlg, SettingsRoundTripThroughTheDialog)
{
    CPrintPreviewDlg dlg(nullptr, nullptr, PrintFixtures::Spooler({"P"}));
    _PRINTER_SETUP in = ValidRecord("P", 3);
    ASSERT_TRUE(dlg.SetPrintInfo(&in));
    // Loading again releases the first copy (the leak checker would see it).
    ASSERT_TRUE(dlg.SetParameter(PARAM_PRINTER_SETUP, 0, (long)&in));

    _PRINTER_SETUP out;
    ASSERT_TRUE(dlg.GetParameter(PARAM_PRINTER_SETUP, 5, (long)&out));
    EXPECT_EQ("P", out.strPrinterName);
    EXPECT_EQ("Letter", out.strPaperSize);
    EXPECT_EQ("Lower", out.strPaperSource);
    EXPECT_EQ(3, out.nCopies);
    EXPECT_EQ(PRINT_AREA_SELECTED, out.nPrintArea);
    EXPECT_EQ(2, out.nOrientation);
    EXPECT_EQ(SCALING_FULL_SIZE_PHOTO, out.nScaling);
    EXPECT_EQ(7, out.nReserved1);
    EXPECT_EQ(8, out.nReserved2);
    EXPECT_EQ(9, out.nReserved3);
    ASSERT_EQ(1, out.bDevModeValid);
    ASSERT_NE(in.pDevMode, out.pDevMode);
    // A copy of exactly dmSize + dmDriverExtra bytes, driver part included.
    EXPECT_EQ(DevModeBytes(in.pDevMode), DevModeBytes(out.pDevMode));
    EXPECT_EQ(0, memcmp(in.pDevMode, out.pDevMode, DevModeBytes(in.pDevMode)));
    EXPECT_EQ("two-sided-long-edge", DevModeGetOptions(out.pDevMode).at(0).second);

    // Getting again into a valid record frees its old copy first.
    ASSERT_TRUE(dlg.GetPrintInfo(&out));
    PrinterSetupRelease(in);
    PrinterSetupRelease(out);
}

TEST(PrintPreviewDlg, SettingsThatAreNotValidCarryNoDeviceMode)
{
    CPrintPreviewDlg dlg(nullptr, nullptr, PrintFixtures::Spooler({"P"}));
    _PRINTER_SETUP invalid;
    invalid.strPrinterName = "ignored";
    ASSERT_TRUE(dlg.SetPrintInfo(&invalid));
    EXPECT_EQ(0, dlg.GetSettings().bDevModeValid);
    EXPECT_EQ("", dlg.GetSettings().strPrinterName) << "texts of an invalid record are not taken";

    // Handing back settings that are not valid releases the record's copy
    // and keeps its texts.
    _PRINTER_SETUP record = ValidRecord("P", 2);
    ASSERT_TRUE(dlg.GetPrintInfo(&record));
    EXPECT_EQ(0, record.bDevModeValid);
    EXPECT_EQ(nullptr, record.pDevMode);
    EXPECT_EQ("P", record.strPrinterName);
    EXPECT_EQ(2, record.nCopies);
}

TEST(PrintPreviewDlg, OtherIndexesAndNullRecordsAreRefusedAndTouchNothing)
{
    CPrintPreviewDlg dlg(nullptr, nullptr, PrintFixtures::Spooler({"P"}));
    _PRINTER_SETUP in = ValidRecord("P", 3);
    for (UINT index : {39u, 41u})
    {
        EXPECT_FALSE(dlg.SetParameter(index, 0, (long)&in));
        EXPECT_FALSE(dlg.GetParameter(index, 0, (long)&in));
    }
    EXPECT_EQ(0, dlg.GetSettings().bDevModeValid);
    EXPECT_EQ(1, in.bDevModeValid);
    EXPECT_EQ(3, in.pDevMode->dmCopies);
    EXPECT_FALSE(dlg.SetParameter(PARAM_PRINTER_SETUP, 0, 0));
    EXPECT_FALSE(dlg.GetParameter(PARAM_PRINTER_SETUP, 0, 0));
    EXPECT_FALSE(dlg.SetPrintInfo(nullptr));
    EXPECT_FALSE(dlg.GetPrintInfo(nullptr));

    // A device mode that is not one of ours is not copied: the load fails.
    in.pDevMode->dmSize = 40;
    EXPECT_FALSE(dlg.SetPrintInfo(&in));
    EXPECT_EQ(0, dlg.GetSettings().bDevModeValid);
    in.pDevMode->dmSize = sizeof(DEVMODE);
    PrinterSetupRelease(in);
}

TEST(PrintPreviewDlg, PictureSlotsAndTheirPreviewCopies)
{
    struct SCase
    {
        int width, height;
        int previewWidth, previewHeight;
    };
    const SCase cases[] = {
        {1600, 600, 800, 300},
        {400, 300, 800, 600}, // enlarged, by the height when both fit equally
        {300, 900, 200, 600},
    };
    for (const SCase& c : cases)
    {
        CPrintPreviewDlg dlg(nullptr, nullptr, PrintFixtures::Spooler({"P"}));
        auto picture = PrintFixtures::Picture(c.width, c.height, 0x336699, 150);
        ASSERT_TRUE(dlg.SetImage(IMAGE_SLOT_FULL, picture.get()));
        const KD::CImage* copy = dlg.GetImagePtr(IMAGE_SLOT_FULL);
        EXPECT_EQ(c.width, copy->m_kPixels.m_iWidth);
        EXPECT_EQ(150, copy->m_kPixels.m_iDpiX) << "the resolution comes along";
        const KD::CImage* preview = dlg.GetImagePtr(IMAGE_SLOT_FULL_PREVIEW);
        EXPECT_EQ(c.previewWidth, preview->m_kPixels.m_iWidth) << c.width;
        EXPECT_EQ(c.previewHeight, preview->m_kPixels.m_iHeight) << c.width;
        EXPECT_EQ(PF_BGR24, preview->m_kPixels.m_iFormat);
        EXPECT_FALSE(dlg.IsCropExist());
    }

    CPrintPreviewDlg dlg(nullptr, nullptr, PrintFixtures::Spooler({"P"}));
    auto picture = PrintFixtures::Picture(10, 10);
    EXPECT_FALSE(dlg.SetImage(IMAGE_SLOT_FULL_PREVIEW, picture.get()));
    EXPECT_FALSE(dlg.SetImage(IMAGE_SLOT_FULL, nullptr));
    EXPECT_EQ(nullptr, dlg.GetImagePtr(4));
    KD::CImage empty(PS_HEAP);
    EXPECT_FALSE(dlg.SetImage(IMAGE_SLOT_SELECTED, &empty));
    EXPECT_FALSE(dlg.IsCropExist()) << "set only after a copy";
    // Pixels in a temporary-file block of another module cannot be read.
    KD::CImage paged(PS_TEMPFILE);
    ASSERT_TRUE(paged.Create(10, 10, PF_BGR24));
    EXPECT_FALSE(dlg.SetImage(IMAGE_SLOT_FULL, &paged));
    EXPECT_TRUE(dlg.SetImage(IMAGE_SLOT_SELECTED, picture.get()));
    EXPECT_TRUE(dlg.IsCropExist());
}

// The dialog keeps the picture, its preview copy and, when printing, the
// composer's cell and cut picture in temporary files; where those cannot be
// had it keeps them on the heap, and the preview and the print show the
// picture as it is. A 40 MiB file-size limit stands for a folder of that
// size: the kernel refuses the 64 MiB page file in the call that reserves
// its space, as a full folder does.
TEST(PrintPreviewDlg, APictureTheTemporaryFilesCannotTakeIsPreviewedAndPrintedFromTheHeap)
{
    CTempFolder folder;
    const std::string usable = folder / "usable";
    ASSERT_EQ(mkdir(usable.c_str(), 0700), 0);
    const struct
    {
        const char* name;
        std::string tmpdir;
        std::vector<std::string> args;
        const char* kept;
    } cases[] = {
        {"a usable folder",
         usable,
         {"4000", "3000"},
         "slot tempfile\npreview tempfile\ncut tempfile\n"},
        {"no folder", folder / "missing", {"4000", "3000"}, "slot heap\npreview heap\ncut heap\n"},
        {"a folder too small",
         usable,
         {"4000", "3000", "40"},
         "slot heap\npreview heap\ncut heap\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string printed;
        EXPECT_EQ(0, TestProgram::RunWithTemporaryFolder(PICTURE_FOR_PRINT_PATH, c.args, c.tmpdir,
                                                         printed))
            << "0 shown and printed, 1 refused, 2 slot, 3 preview, 4 print, 5 kept";
        EXPECT_EQ(c.kept, printed);
        // Nothing is left behind, the refused page file included.
        EXPECT_TRUE(std::filesystem::is_empty(usable));
    }
}

TEST(PrintPreviewDlg, TextConversionTakesTheTargetsCapacity)
{
    struct SCase
    {
        const char16_t* text;
        size_t capacity;
        const char* expected;
        BOOL whole;
    };
    const SCase cases[] = {
        {u"C:/pictures/page.jpg", 64, "C:/pictures/page.jpg", TRUE},
        {u"page.jpg", 5, "page", FALSE},
        {u"\u00E9t\u00E9", 4, "\xC3\xA9t", FALSE}, // never half a character
        {u"\u00E9t\u00E9", 6, "\xC3\xA9t\xC3\xA9", TRUE},
        {u"", 1, "", TRUE},
    };
    CPrintPreviewDlg dlg(nullptr, nullptr, PrintFixtures::Spooler({"P"}));
    for (const SCase& c : cases)
    {
        char target[64];
        memset(target, 'x', sizeof(target));
        EXPECT_EQ(c.whole, dlg.TWideCharToMultiByte(c.text, target, c.capacity)) << c.expected;
        EXPECT_STREQ(c.expected, target);
        EXPECT_LT(strlen(target), c.capacity);
    }
    char target[4] = "abc";
    EXPECT_FALSE(dlg.TWideCharToMultiByte(u"x", target, 0));
    EXPECT_STREQ("abc", target);
}

TEST(PrintPreviewDlg, RegistersWithTheLanguageTableForItsLifetime)
{
    CKDLocalization localization;
    {
        CPrintPreviewDlg dlg(&localization, nullptr, PrintFixtures::Spooler({"P"}));
        EXPECT_EQ(1, localization.GetListenerCount());
        localization.NotifyListeners();
    }
    EXPECT_EQ(0, localization.GetListenerCount());
}

// The library's own build of the language lookup: backslash-n becomes a line
// feed, "_t" stays as it is.
TEST(PrintPreviewDlg, TheLibrarysLookupLeavesTheTabEscape)
{
    const std::string path = testing::TempDir() + "halvesk_language.txt";
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_TRUE(file);
    fputs("\xEF\xBB\xBFKEY\tENGLISH\nIDS_PD_PRINT_ERR\tPrinting failed.\\nTry_tagain.\n", file);
    fclose(file);
    CKDLocalization localization;
    ASSERT_TRUE(localization.SetFile(path));
    EXPECT_EQ("Printing failed.\nTry_tagain.", localization.GetString("ids_pd_print_err"));
    remove(path.c_str());
}
