// The print-preview dialog as the user meets it: run modally on the
// library's template over made-up printers, driven through its controls.
#include "printpreview/PrintPreviewDlg.h"

#include "localization/Localization.h"
#include "platform/spooler/CupsSpooler.h"
#include "platform/ui/Button.h"
#include "platform/ui/SystemVersion.h"
#include "printpreview/HalveskResources.h"
#include "support/DialogDriving.h"
#include "support/PrintFixtures.h"
#include "support/Screenshot.h"
#include "support/TestScheduler.h"
#include "support/TextFit.h"

#include <QComboBox>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace
{
// The caller owns the device mode inside the returned record and frees it with
// PrinterSetupRelease. The dialog keeps a copy of its own, so the record may be released as soon
// as it has been loaded. Paper and tray are given only as names, which lets a test check that the
// dialog finds their numbers.
_PRINTER_SETUP ValidRecord(const std::string& printer, int copies)
{
    _PRINTER_SETUP setup;
    setup.strPrinterName = printer;
    setup.strPaperSize = "Letter";
    setup.strPaperSource = "Lower";
    setup.nCopies = copies;
    setup.nOrientation = DMORIENT_LANDSCAPE;
    setup.nScaling = SCALING_FULL_SIZE_PHOTO;
    setup.nReserved1 = 7;
    setup.pDevMode = DevModeCreate(printer, {});
    // The same count is kept twice, as an int in the record and as a short in the device mode, so
    // copies has to fit a short.
    setup.pDevMode->dmCopies = (short)copies;
    // Without this flag the dialog takes neither the texts nor the device mode of the record.
    setup.bDevModeValid = 1;
    return setup;
}

// The program's language table in one language.
std::unique_ptr<CKDLocalization> Language(const char* language)
{
    // Dialogs get only the raw pointer and sign off from the table when they are destroyed, so the
    // table has to be declared before the dialog and outlive it.
    auto localization = std::make_unique<CKDLocalization>();
    localization->SetFile(PLENNIX_LANGUAGE_FILE);
    localization->SetLanguage(language);
    return localization;
}

// Runs the dialog; drive gets it once it is up and must end it.
INT_PTR RunDialog(CPrintPreviewDlg& dialog, const std::function<void(CPrintPreviewDlg&)>& drive)
{
    // Stays false when the dialog ends itself while opening, as it does when there is no printer.
    bool driven = false;
    // The hook has to be alive across DoModal, which does not return before the dialog has ended;
    // the drive therefore runs from inside that call.
    CScopedModalHook hook(
        [&](CDialog* shown)
        {
            // Another modal dialog that comes up meanwhile must not be driven in place of the one
            // under test.
            if (shown != &dialog)
                return;
            driven = true;
            drive(dialog);
        });
    const INT_PTR result = dialog.DoModal();
    // IDOK means something was printed, which cannot happen unless the drive clicked. A cancelled
    // dialog that was never driven is allowed here, and the caller checks for it where it matters.
    EXPECT_TRUE(driven || result != IDOK);
    return result;
}

// A missing control and one that is not a button both give a null pointer and fail with the id.
// ASSERT leaves only this helper, so the drive that called it carries on.
void Click(CDialog& dialog, UINT id)
{
    auto* button = dynamic_cast<CButton*>(dialog.GetDlgItem((int)id));
    ASSERT_NE(nullptr, button) << id;
    button->Click();
}

// Chooses a list's item through its Qt widget, as the user does.
void Choose(CDialog& dialog, UINT id, const char* item)
{
    auto* control = dynamic_cast<CControlWnd*>(dialog.GetDlgItem((int)id));
    ASSERT_NE(nullptr, control) << id;
    ASSERT_TRUE(QtDriving::Choose(qobject_cast<QComboBox*>(control->GetControlWidget()), item))
        << item;
}

// Gives an empty text when the control is no combo box or has nothing selected, so a comparison
// with an expected name fails instead of reading an item at a negative index.
std::string Selected(CDialog& dialog, UINT id)
{
    auto* combo = dynamic_cast<CComboBox*>(dialog.GetDlgItem((int)id));
    std::string text;
    if (combo && combo->GetCurSel() >= 0)
        combo->GetLBText(combo->GetCurSel(), text);
    return text;
}

// Turns the item's screen rectangle into the dialog's client coordinates, the ones GetPreviewRect
// is compared in. With the client origin at (100, 50) on the screen, an item at (130, 90) comes
// out at (30, 40); its size does not change.
RECT InClient(CWnd& dialog, CWnd& item)
{
    RECT rect;
    item.GetWindowRect(&rect);
    dialog.ScreenToClient(&rect);
    return rect;
}

// Where the preview bitmap must sit: centred in the preview area.
void ExpectPreviewCentred(CPrintPreviewDlg& dialog)
{
    CStatic& preview = dialog.GetPreviewWnd();
    ASSERT_NE(nullptr, preview.GetBitmap());
    const RECT area = dialog.GetPreviewRect();
    const RECT at = InClient(dialog, preview);
    const int w = preview.GetBitmap()->GetWidth(), h = preview.GetBitmap()->GetHeight();
    // The control has to be exactly as large as its bitmap, or centring the control would not
    // centre the page.
    EXPECT_EQ(w, at.right - at.left);
    EXPECT_EQ(h, at.bottom - at.top);
    // Half of the spare room goes to the left, rounded down: an area from 100 to 501 with a bitmap
    // 300 wide leaves 101, so the bitmap starts at 100 + 50 = 150.
    EXPECT_EQ(area.left + std::abs(area.right - area.left - w) / 2, at.left);
    EXPECT_EQ(area.top + std::abs(area.bottom - area.top - h) / 2, at.top);
    // Because of abs above, a bitmap larger than the area could still meet the position checks;
    // these two rule that out.
    EXPECT_LE(w, area.right - area.left);
    EXPECT_LE(h, area.bottom - area.top);
}

// Tells whether any printer context got as far as starting a document. All recordings are
// searched, not just the last, so that a job begun earlier is found too.
bool AnyDocument(const CFakeSpooler& spooler)
{
    for (const auto& recording : spooler.m_kRecordings)
    {
        for (const std::string& call : recording->kCalls)
        {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test that ignores whatever was recorded after the name.
            if (call.rfind("StartDoc", 0) == 0)
                return true;
        }
    }
    return false;
}

// Pixels of the preview bitmap that are neither white nor grey: the picture.
int PicturePixels(const CBitmap& bitmap)
{
    int count = 0;
    for (int y = 0; y < bitmap.GetHeight(); ++y)
    {
        for (int x = 0; x < bitmap.GetWidth(); ++x)
        {
            const COLORREF c = bitmap.GetPixel(x, y);
            // Two comparisons are enough for three equal channels. (128, 128, 128) is grey and not
            // counted, (0, 160, 0) differs in the first comparison and (200, 200, 90) in the
            // second. Black counts as grey, so a test picture needs a real colour to be seen.
            if (GetRValue(c) != GetGValue(c) || GetGValue(c) != GetBValue(c))
                ++count;
        }
    }
    return count;
}
} // namespace

TEST(PrintPreviewDlgWindow, OpensOnTheSavedChoicesAndKeepsThemUntilConfirmed)
{
    // The record below names Q, the second printer, so a dialog that simply took the first one in
    // the list would be noticed.
    auto spooler = PrintFixtures::Spooler({"P", "Q"});
    CPrintPreviewDlg dialog(nullptr, nullptr, spooler);
    // The colour is written as 0xRRGGBB. A green one is used because PicturePixels would not count
    // a grey picture.
    auto picture = PrintFixtures::Picture(300, 200, 0x00A000, 100);
    ASSERT_TRUE(dialog.SetImage(IMAGE_SLOT_FULL, picture.get()));
    _PRINTER_SETUP setup = ValidRecord("Q", 3);
    ASSERT_TRUE(dialog.SetParameter(PARAM_PRINTER_SETUP, 0, (long)&setup));

    const INT_PTR result =
        RunDialog(dialog,
                  [](CPrintPreviewDlg& shown)
                  {
                      EXPECT_EQ("Letter", Selected(shown, IDC_COMBO_SIZE));
                      EXPECT_EQ("Lower", Selected(shown, IDC_COMBO_SOURCE));
                      EXPECT_TRUE(shown.IsDlgButtonChecked(IDC_RADIO_LANDSCAPE));
                      EXPECT_FALSE(shown.IsDlgButtonChecked(IDC_RADIO_PORTRAIT));
                      EXPECT_TRUE(shown.IsDlgButtonChecked(IDC_RADIO_FSP));
                      EXPECT_EQ("3", shown.GetDlgItemText(IDC_EDIT_COPIES));
                      // No selected area: All, and Selected Area off.
                      EXPECT_TRUE(shown.IsDlgButtonChecked(IDC_RADIO_ALL));
                      EXPECT_FALSE(shown.GetDlgItem(IDC_RADIO_SA)->IsWindowEnabled());
                      EXPECT_TRUE(shown.GetDlgItem(IDC_BUTTON_PRINT)->IsWindowEnabled());
                      ExpectPreviewCentred(shown);
                      const CBitmap& page = *shown.GetPreviewWnd().GetBitmap();
                      EXPECT_GT(page.GetWidth(), page.GetHeight()) << "landscape";
                      EXPECT_GT(PicturePixels(page), 0);

                      // Choices made here act on the print only.
                      Click(shown, IDC_RADIO_PORTRAIT);
                      // Orientation and scaling now both differ from the record, so the values
                      // read back after the cancel show whether they leaked into the settings.
                      Click(shown, IDC_RADIO_SCALE_OFF);
                      Click(shown, IDCANCEL);
                  });
    EXPECT_EQ(IDCANCEL, result);
    // The record still holds its first device mode here. Reading into a valid record frees that
    // copy before the new one is put in, so the single release at the end is enough.
    ASSERT_TRUE(dialog.GetParameter(PARAM_PRINTER_SETUP, 0, (long)&setup));
    ASSERT_EQ(1, setup.bDevModeValid);
    EXPECT_EQ("Q", setup.strPrinterName);
    EXPECT_EQ(DMORIENT_LANDSCAPE, setup.nOrientation);
    EXPECT_EQ(SCALING_FULL_SIZE_PHOTO, setup.nScaling);
    EXPECT_EQ(3, setup.nCopies);
    EXPECT_EQ(7, setup.nReserved1);
    EXPECT_FALSE(AnyDocument(*spooler)) << "nothing printed";
    PrinterSetupRelease(setup);
}

TEST(PrintPreviewDlgWindow, PrintingAtOnceUsesTheLoadedSettingsAndTheSelectedArea)
{
    // The whole picture is green and the selected area blue, so the colour of one drawn pixel
    // tells which of them was printed.
    auto spooler = PrintFixtures::Spooler({"P", "Q"});
    CPrintPreviewDlg dialog(nullptr, nullptr, spooler);
    auto picture = PrintFixtures::Picture(120, 80, 0x00FF00, 100);
    auto area = PrintFixtures::Picture(40, 30, 0x0000FF, 100);
    ASSERT_TRUE(dialog.SetImage(IMAGE_SLOT_FULL, picture.get()));
    ASSERT_TRUE(dialog.SetImage(IMAGE_SLOT_SELECTED, area.get()));
    _PRINTER_SETUP setup = ValidRecord("Q", 2);
    ASSERT_TRUE(dialog.SetParameter(PARAM_PRINTER_SETUP, 0, (long)&setup));
    // The button is the only control touched, so whatever reaches the printer comes from the
    // loaded record and the dialog's opening state.
    EXPECT_EQ(IDOK,
              RunDialog(dialog, [](CPrintPreviewDlg& shown) { Click(shown, IDC_BUTTON_PRINT); }));
    ASSERT_FALSE(spooler->m_kContextDevModes.empty());
    // This points into bytes held by the spooler's recording and is good only as long as that
    // entry stays. The last entry is read because it belongs to the latest context, the one
    // printed with.
    const DEVMODE* used = (const DEVMODE*)spooler->m_kContextDevModes.back().data();
    EXPECT_EQ("Q", DevModeGetDeviceName(used));
    EXPECT_EQ(2, used->dmCopies);
    // ValidRecord sets no paper number itself, only the text "Letter", so the dialog has to look
    // the name up among the printer's papers. The tray "Lower" goes the same way.
    EXPECT_EQ(DMPAPER_LETTER, used->dmPaperSize) << "the saved paper name";
    EXPECT_EQ(DMBIN_LOWER, used->dmDefaultSource);
    EXPECT_EQ(DMORIENT_LANDSCAPE, used->dmOrientation);
    const SPrinterRecording& recording = *spooler->m_kRecordings.back();
    // Two copies still make a single draw: the count is handed on in dmCopies and the page is not
    // drawn again for it.
    ASSERT_EQ(1u, recording.kDraws.size());
    EXPECT_EQ(RGB(0, 0, 255), recording.kDraws[0].crTopLeft) << "the selected area";
    ASSERT_TRUE(dialog.GetParameter(PARAM_PRINTER_SETUP, 0, (long)&setup));
    EXPECT_EQ(1, setup.bDevModeValid) << "a valid record stays valid";
    PrinterSetupRelease(setup);
}

TEST(PrintPreviewDlgWindow, TheControlsChooseWhatIsPrinted)
{
    auto spooler = PrintFixtures::Spooler({"P"});
    CPrintPreviewDlg dialog(nullptr, nullptr, spooler);
    auto picture = PrintFixtures::Picture(120, 80, 0x00FF00, 100);
    auto area = PrintFixtures::Picture(40, 30, 0x0000FF, 100);
    ASSERT_TRUE(dialog.SetImage(IMAGE_SLOT_FULL, picture.get()));
    ASSERT_TRUE(dialog.SetImage(IMAGE_SLOT_SELECTED, area.get()));

    const INT_PTR result =
        RunDialog(dialog,
                  [](CPrintPreviewDlg& shown)
                  {
                      // A selected area opens on it.
                      EXPECT_TRUE(shown.GetDlgItem(IDC_RADIO_SA)->IsWindowEnabled());
                      EXPECT_TRUE(shown.IsDlgButtonChecked(IDC_RADIO_SA));
                      // The dialog opened on the selected area, so this click has to take effect
                      // for the green picture to be the one drawn below.
                      Click(shown, IDC_RADIO_ALL);
                      Click(shown, IDC_RADIO_LANDSCAPE);
                      Click(shown, IDC_RADIO_FPS);
                      // The count is limited as soon as the text is set, not when printing: 1500
                      // already reads back as 999, and 999 is what must arrive in dmCopies.
                      shown.SetDlgItemText(IDC_EDIT_COPIES, "1500");
                      EXPECT_EQ("999", shown.GetDlgItemText(IDC_EDIT_COPIES));
                      Choose(shown, IDC_COMBO_SIZE, "Letter");
                      Choose(shown, IDC_COMBO_SOURCE, "Lower");
                      Click(shown, IDC_BUTTON_PRINT);
                  });
    ASSERT_EQ(IDOK, result);
    ASSERT_FALSE(spooler->m_kContextDevModes.empty());
    const DEVMODE* used = (const DEVMODE*)spooler->m_kContextDevModes.back().data();
    EXPECT_EQ(DMORIENT_LANDSCAPE, used->dmOrientation);
    EXPECT_EQ(999, used->dmCopies);
    EXPECT_EQ(DMPAPER_LETTER, used->dmPaperSize);
    EXPECT_EQ(DMBIN_LOWER, used->dmDefaultSource);
    const SPrinterRecording& recording = *spooler->m_kRecordings.back();
    ASSERT_EQ(1u, recording.kDraws.size());
    EXPECT_EQ(RGB(0, 255, 0), recording.kDraws[0].crTopLeft) << "the whole picture";
    // A draw alone would not show that the job was finished; the document has to be closed as
    // well.
    EXPECT_TRUE(recording.bDocumentEnded);

    // Nothing was confirmed in the page setting: no settings to keep.
    _PRINTER_SETUP setup;
    // Reading succeeds even though there are no settings. The record comes back without a device
    // mode, so there is nothing to release.
    ASSERT_TRUE(dialog.GetPrintInfo(&setup));
    EXPECT_EQ(0, setup.bDevModeValid);
}

TEST(PrintPreviewDlgWindow, NoPrinterOrNoSchedulerIsToldAndCloses)
{
    struct SCase
    {
        bool unreachable;
        const char* text;
    };
    const SCase cases[] = {
        {false, "No printer is installed."},
        {true, "The printing service is not running."},
    };
    auto english = Language("ENGLISH");
    for (const SCase& c : cases)
    {
        // The printer list is empty in both cases and only the unreachable flag differs, so the
        // dialog cannot choose its message from the empty list alone.
        auto spooler = PrintFixtures::Spooler({});
        spooler->m_bUnreachable = c.unreachable;
        CPrintPreviewDlg dialog(english.get(), nullptr, spooler);
        auto picture = PrintFixtures::Picture(10, 10);
        dialog.SetImage(IMAGE_SLOT_FULL, picture.get());
        // Has to exist before the dialog runs, because the message comes up while the dialog is
        // still opening.
        CMessageRecorder messages;
        bool shown = false;
        // The drive only sets a flag and ends nothing; the dialog has to close by itself with
        // IDCANCEL.
        EXPECT_EQ(IDCANCEL, RunDialog(dialog, [&](CPrintPreviewDlg&) { shown = true; }));
        EXPECT_FALSE(shown) << "closed before it is shown";
        ASSERT_EQ(1u, messages.Messages().size());
        EXPECT_EQ(c.text, messages.Messages()[0].text);
        EXPECT_EQ("Plennix", messages.Messages()[0].caption);
        EXPECT_EQ(MB_OK | MB_ICONINFORMATION, messages.Messages()[0].type);
    }
}

TEST(PrintPreviewDlgWindow, AFailedPrintIsToldWithItsReasonAndCloses)
{
    auto english = Language("ENGLISH");
    auto spooler = PrintFixtures::Spooler({"P"});
    // Only the start of a document fails. The preview starts none, so the dialog opens as usual
    // and the error appears with the click on Print.
    spooler->m_kFailures.bStartDoc = true;
    CPrintPreviewDlg dialog(english.get(), nullptr, spooler);
    auto picture = PrintFixtures::Picture(50, 50);
    dialog.SetImage(IMAGE_SLOT_FULL, picture.get());
    CMessageRecorder messages;
    // The drive does not click Cancel: the failed print itself has to end the dialog, and with
    // IDCANCEL rather than IDOK.
    EXPECT_EQ(IDCANCEL,
              RunDialog(dialog, [](CPrintPreviewDlg& shown) { Click(shown, IDC_BUTTON_PRINT); }));
    ASSERT_EQ(1u, messages.Messages().size());
    // The message is a general sentence and the reason for this error, joined by a line feed.
    EXPECT_EQ("The picture could not be printed.\nThe printing service did not accept the print "
              "job.",
              messages.Messages()[0].text);
    EXPECT_EQ("Plennix", messages.Messages()[0].caption);
    EXPECT_EQ(MB_OK | MB_ICONEXCLAMATION, messages.Messages()[0].type);
    // The reason can still be asked for after the dialog has closed.
    EXPECT_EQ(PRINT_ERROR_JOB_REFUSED, dialog.GetPrintError());
}

TEST(PrintPreviewDlgWindow, APrinterThatCannotBeReadShowsNoPageAndPrintsNothing)
{
    // Listed, but its description cannot be read.
    class CUnreadableSpooler : public CFakeSpooler
    {
    public:
        // For P this returns false and leaves info untouched; other names go to the base class.
        // Listing the printers is not overridden, so the dialog finds a printer and opens, unlike
        // the case with none installed.
        bool GetPrinter(const std::string& name, PRINTER_INFO_2& info) override
        {
            return name != "P" && CFakeSpooler::GetPrinter(name, info);
        }
    };
    auto spooler = std::make_shared<CUnreadableSpooler>();
    spooler->m_kPrinters.push_back(CFakeSpooler::MakePrinter("P"));
    CPrintPreviewDlg dialog(nullptr, nullptr, spooler);
    auto picture = PrintFixtures::Picture(50, 50);
    dialog.SetImage(IMAGE_SLOT_FULL, picture.get());
    CMessageRecorder messages;
    EXPECT_EQ(IDCANCEL,
              RunDialog(dialog,
                        [](CPrintPreviewDlg& shown)
                        {
                            EXPECT_EQ(nullptr, shown.GetPreviewWnd().GetBitmap());
                            EXPECT_FALSE(shown.GetDlgItem(IDC_BUTTON_PRINT)->IsWindowEnabled());
                            EXPECT_FALSE(shown.GetDlgItem(IDC_COMBO_SIZE)->IsWindowEnabled());
                            // The button is disabled, so this click must do nothing. If it
                            // printed, the result, the messages or the number of contexts below
                            // would give it away.
                            Click(shown, IDC_BUTTON_PRINT);
                            Click(shown, IDCANCEL);
                        }));
    EXPECT_TRUE(messages.Messages().empty());
    // Not even the preview may make a context for a printer whose description could not be read.
    EXPECT_EQ(0, spooler->m_iContextsMade);
}

TEST(PrintPreviewDlgWindow, TextsFollowTheLanguageTable)
{
    auto french = Language("FRENCH");
    CPrintPreviewDlg dialog(french.get(), nullptr, PrintFixtures::Spooler({"P"}));
    auto picture = PrintFixtures::Picture(50, 50);
    dialog.SetImage(IMAGE_SLOT_FULL, picture.get());
    RunDialog(dialog,
              [&](CPrintPreviewDlg& shown)
              {
                  EXPECT_EQ("Aperçu avant impression", shown.GetWindowText());
                  EXPECT_EQ("Imprimer", shown.GetDlgItemText(IDC_BUTTON_PRINT));
                  EXPECT_EQ("Paysage", shown.GetDlgItemText(IDC_RADIO_LANDSCAPE));
                  EXPECT_EQ("Annuler", shown.GetDlgItemText(IDCANCEL));
                  // Every text the template names a key for has one.
                  const SDialogTemplate* dialogTemplate = shown.GetTemplate();
                  for (UINT i = 0; i < dialogTemplate->nItems; ++i)
                  {
                      const SDialogItemTemplate& item = dialogTemplate->pItems[i];
                      // Items without a key take nothing from the language table, so there is no
                      // translation to check.
                      if (!item.pszTextKey)
                          continue;
                      const std::string text = shown.GetDlgItemText((int)item.nId);
                      EXPECT_FALSE(text.empty()) << item.pszTextKey;
                      // Catches a lookup that hands back the key itself in place of a translation.
                      // Since text is a std::string, the characters are compared and not the
                      // pointers.
                      EXPECT_NE(item.pszTextKey, text);
                  }
                  // Lets Qt handle its pending layout and paint events, so the screenshot shows
                  // the finished dialog.
                  QCoreApplication::processEvents();
                  EXPECT_FALSE(GrabScreenshot(shown.GetWidget(), "print_preview_french").isNull());
                  // A change of language reaches the open dialog.
                  french->SetLanguage("GERMAN");
                  QCoreApplication::processEvents();
                  EXPECT_FALSE(GrabScreenshot(shown.GetWidget(), "print_preview_german").isNull());
                  // The test only switched the table's language. The dialog has to hear of it as a
                  // registered listener and set its texts anew while it is open.
                  EXPECT_EQ("Druckvorschau", shown.GetWindowText());
                  EXPECT_EQ("Drucken", shown.GetDlgItemText(IDC_BUTTON_PRINT));
                  Click(shown, IDCANCEL);
              });

    // Without a language table the template's texts stay.
    CPrintPreviewDlg plain(nullptr, nullptr, PrintFixtures::Spooler({"P"}));
    // SetImage copies the pixels, so the same picture can serve a second dialog.
    plain.SetImage(IMAGE_SLOT_FULL, picture.get());
    RunDialog(plain,
              [](CPrintPreviewDlg& shown)
              {
                  EXPECT_EQ("Print Preview", shown.GetWindowText());
                  EXPECT_EQ("Print Setting", shown.GetDlgItemText(IDC_BUTTON_PAGE_SETTING));
                  Click(shown, IDCANCEL);
              });
}

// No text of any language is cut by its control.
TEST(PrintPreviewDlgWindow, EveryLanguagesTextsFitTheirControls)
{
    auto picture = PrintFixtures::Picture(50, 50);
    for (const char* language : AllLanguages())
    {
        // Each language gets a new table and a new dialog, so no text or size is carried over from
        // the one before.
        auto localization = Language(language);
        CPrintPreviewDlg dialog(localization.get(), nullptr, PrintFixtures::Spooler({"P"}));
        dialog.SetImage(IMAGE_SLOT_FULL, picture.get());
        RunDialog(dialog,
                  [&](CPrintPreviewDlg& shown)
                  {
                      // Comparing with an empty list, rather than asking whether the result is
                      // empty, makes a failure print the texts that were cut.
                      EXPECT_EQ(std::vector<std::string>(), CutTexts(shown)) << language;
                      Click(shown, IDCANCEL);
                  });
    }
}

TEST(PrintPreviewDlgWindow, JapaneseTextsTakeTheirFontByTheSystemVersion)
{
    struct SCase
    {
        bool windows50;
        const char* face;
        int points;
        bool listsToo;
    };
    const SCase cases[] = {
        {false, "Verdana", 9, false},
        {true, "MS UI Gothic", 10, true},
    };
    auto japanese = Language("JAPANESE");
    auto picture = PrintFixtures::Picture(50, 50);
    for (const SCase& c : cases)
    {
        // The query is replaced before the dialog is made, so the dialog sees it from the start.
        // The lambda refers to c, so the previous query has to be put back before this round of
        // the loop ends.
        SystemVersionQuery previous = SetSystemVersion50Query([&] { return c.windows50; });
        CPrintPreviewDlg dialog(japanese.get(), nullptr, PrintFixtures::Spooler({"P"}));
        dialog.SetImage(IMAGE_SLOT_FULL, picture.get());
        RunDialog(dialog,
                  [&](CPrintPreviewDlg& shown)
                  {
                      // Points become pixels at 96 dpi, rounded to the nearest: 9 points give
                      // (1728 + 72) / 144 = 12, and 10 points give (1920 + 72) / 144 = 13. The
                      // minus sign makes LOGFONT take it as character height instead of cell
                      // height.
                      const LONG height = -((c.points * 96 * 2 + 72) / 144);
                      // Whether the control shows the rule's font.
                      auto ruled = [&](UINT id)
                      {
                          // A control without a font of its own counts as not following the rule,
                          // and the null pointer is never used.
                          LOGFONT font;
                          CFont* set = shown.GetDlgItem((int)id)->GetFont();
                          return set && set->GetLogFont(&font) &&
                                 std::string(font.lfFaceName) == c.face &&
                                 font.lfHeight == height && font.lfWeight == FW_NORMAL;
                      };
                      // The list below names eighteen labels, group boxes and buttons, then the
                      // two combo boxes. The cast on IDCANCEL keeps the braced list to one type,
                      // which the loop needs.
                      int changed = 0;
                      for (UINT id :
                           {IDC_GROUP_PREVIEW,      IDC_GROUP_PAPER,       IDC_LABEL_SIZE,
                            IDC_LABEL_SOURCE,       IDC_GROUP_ORIENTATION, IDC_RADIO_PORTRAIT,
                            IDC_RADIO_LANDSCAPE,    IDC_GROUP_SCALING,     IDC_RADIO_SCALE_OFF,
                            IDC_RADIO_FPS,          IDC_RADIO_FSP,         IDC_GROUP_COPIES,
                            IDC_GROUP_PRINTINGAREA, IDC_RADIO_ALL,         IDC_RADIO_SA,
                            IDC_BUTTON_PRINT,       (UINT)IDCANCEL,        IDC_BUTTON_PAGE_SETTING,
                            IDC_COMBO_SIZE,         IDC_COMBO_SOURCE})
                          changed += ruled(id) ? 1 : 0;
                      // Only the number is compared, so a failure does not name the control. A
                      // control added to the list above changes both numbers.
                      EXPECT_EQ(c.listsToo ? 20 : 18, changed) << c.face;
                      // Elsewhere the lists keep the template's font.
                      EXPECT_EQ(!c.listsToo, shown.GetDlgItem(IDC_COMBO_SIZE)->GetFont() ==
                                                 shown.GetDialogFont());
                      Click(shown, IDCANCEL);
                  });
        SetSystemVersion50Query(previous);
    }
}

// A first print on the test scheduler's default queue: the size list shows
// the queue's own paper, which the preview's page has the shape of.
TEST(PrintPreviewDlgWindow, AFirstPrintShowsTheDefaultQueuesOwnPaper)
{
    REQUIRE_TEST_SCHEDULER(folder);
    auto english = Language("ENGLISH");
    auto picture =
        PrintFixtures::RawPicture(std::string(PLENNIX_RES_SOURCE_DIR) + "start_book.raw");
    ASSERT_NE(nullptr, picture);
    // This test goes through the real CUPS spooler instead of the recording one, and no record is
    // loaded, so the paper has to come from the queue.
    CPrintPreviewDlg dialog(english.get(), nullptr, std::make_shared<CCupsSpooler>());
    ASSERT_TRUE(dialog.SetImage(IMAGE_SLOT_FULL, picture.get()));
    RunDialog(dialog,
              [](CPrintPreviewDlg& shown)
              {
                  EXPECT_EQ("A4", Selected(shown, IDC_COMBO_SIZE));
                  EXPECT_FALSE(shown.GetDlgItem(IDC_COMBO_SOURCE)->IsWindowEnabled());
                  const CBitmap* page = shown.GetPreviewWnd().GetBitmap();
                  ASSERT_NE(nullptr, page);
                  // 210 x 297 mm, to within a pixel of the preview.
                  EXPECT_NEAR(297.0 / 210.0, (double)page->GetHeight() / page->GetWidth(), 0.01);
                  QCoreApplication::processEvents();
                  EXPECT_FALSE(
                      GrabScreenshot(shown.GetWidget(), "print_preview_first_print").isNull());
                  Click(shown, IDCANCEL);
              });
}

TEST(PrintPreviewDlgWindow, ScreenshotsOfARealPicturePortraitAndLandscape)
{
    auto english = Language("ENGLISH");
    auto picture =
        PrintFixtures::RawPicture(std::string(PLENNIX_RES_SOURCE_DIR) + "start_book.raw");
    ASSERT_NE(nullptr, picture);
    CPrintPreviewDlg dialog(english.get(), nullptr, PrintFixtures::Spooler({"P"}));
    ASSERT_TRUE(dialog.SetImage(IMAGE_SLOT_FULL, picture.get()));
    // A second print: the lists show the saved paper and tray.
    _PRINTER_SETUP setup = ValidRecord("P", 1);
    ASSERT_TRUE(dialog.SetPrintInfo(&setup));
    PrinterSetupRelease(setup);
    RunDialog(
        dialog,
        [](CPrintPreviewDlg& shown)
        {
            // The loaded record opens the dialog in landscape and full-size photo, so both choices
            // have to be clicked for the portrait page.
            Click(shown, IDC_RADIO_PORTRAIT);
            Click(shown, IDC_RADIO_FPS);
            ExpectPreviewCentred(shown);
            const CBitmap* portrait = shown.GetPreviewWnd().GetBitmap();
            ASSERT_NE(nullptr, portrait);
            EXPECT_GT(portrait->GetHeight(), portrait->GetWidth());
            // A quarter is a low bar on purpose, because grey, black and white pixels inside the
            // picture are not counted. A page of 300 x 424 needs more than 31800 coloured ones.
            EXPECT_GT(PicturePixels(*portrait), portrait->GetWidth() * portrait->GetHeight() / 4)
                << "fitted to the paper, the picture fills most of the page";
            QCoreApplication::processEvents();
            EXPECT_FALSE(GrabScreenshot(shown.GetWidget(), "print_preview_portrait").isNull());

            Click(shown, IDC_RADIO_LANDSCAPE);
            ExpectPreviewCentred(shown);
            // Asked for again rather than reusing the portrait pointer, since the new orientation
            // needs a page of another shape.
            const CBitmap* landscape = shown.GetPreviewWnd().GetBitmap();
            EXPECT_GT(landscape->GetWidth(), landscape->GetHeight());
            QCoreApplication::processEvents();
            EXPECT_FALSE(GrabScreenshot(shown.GetWidget(), "print_preview_landscape").isNull());

            // Every shown control lies in the window; none overlaps another
            // but a group box and what it frames (the lists' rectangles are
            // their open lists').
            RECT client;
            shown.GetClientRect(&client);
            std::vector<CWnd*> children = shown.GetChildren();
            // Group boxes surround other controls and a combo box reports the rectangle of its
            // open list, so overlaps with either are expected.
            auto isGroupOrList = [](CWnd* wnd)
            {
                auto* button = dynamic_cast<CButton*>(wnd);
                return (button && button->IsGroupBox()) || dynamic_cast<CComboBox*>(wnd);
            };
            for (size_t i = 0; i < children.size(); ++i)
            {
                if (!children[i]->IsWindowVisible())
                    continue;
                const RECT a = InClient(shown, *children[i]);
                EXPECT_GE(a.left, 0);
                EXPECT_GE(a.top, 0);
                EXPECT_LE(a.right, client.right) << children[i]->GetDlgCtrlID();
                // Starting after i compares each pair once and never a control with itself.
                for (size_t j = i + 1; j < children.size(); ++j)
                {
                    if (!children[j]->IsWindowVisible() || isGroupOrList(children[i]) ||
                        isGroupOrList(children[j]))
                        continue;
                    const RECT b = InClient(shown, *children[j]);
                    const int frame = IDC_STATIC_PREVIEW;
                    const int idA = children[i]->GetDlgCtrlID(), idB = children[j]->GetDlgCtrlID();
                    // The preview lies inside its frame.
                    if (idA == frame || idB == frame)
                        continue;
                    // The strict comparisons let controls touch: one from 10 to 50 and one from 50
                    // to 90 do not overlap, because 50 < 50 is false. Both directions must overlap
                    // for the check to fail.
                    EXPECT_FALSE(a.left < b.right && b.left < a.right && a.top < b.bottom &&
                                 b.top < a.bottom)
                        << idA << " and " << idB;
                }
            }
            Click(shown, IDCANCEL);
        });
}
