// The page-setting dialog on the template of the built libQuorrel.so, over
// made-up printers.
#include "printpreview/PrintDlg.h"

#include "localization/Localization.h"
#include "platform/ui/Button.h"
#include "printpreview/quorrel/QuorrelIds.h"
#include "support/DialogDriving.h"
#include "support/PrintFixtures.h"
#include "support/Screenshot.h"
#include "support/TextFit.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Each test gets two made-up printers and a pair of given blocks naming P. The given blocks belong
// to the fixture, which frees them in TearDown; new blocks that a dialog hands back are freed by
// the test that receives them.
class PrintDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_hQuorrel = LoadResourceModule(std::string(PLENNIX_BIN_DIR) + QUORREL_FILE_NAME);
        ASSERT_NE(nullptr, m_hQuorrel) << GetResourceModuleError();
        m_spSpooler = PrintFixtures::Spooler({"P"});
        // Q differs from P in its driver and has a single paper source, so that switching printers
        // shows in the dialog's texts and lists.
        SFakePrinter other = CFakeSpooler::MakePrinter("Q");
        other.strDriver = "Other Driver";
        other.kCaps.kSources = {{"Cassette", (WORD)DMBIN_CASSETTE, "cassette"}};
        m_spSpooler->m_kPrinters.push_back(other);
        m_pGivenMode = DevModeCreate("P", {});
        m_pGivenNames = DevNamesCreate("Fake Printer Driver", "P", "fake:P", m_nGivenNamesBytes);
    }
    void TearDown() override
    {
        free(m_pGivenMode);
        free(m_pGivenNames);
        FreeResourceModule(m_hQuorrel);
    }

    // A dialog as the print-preview dialog makes it.
    void Prepare(CPrintDlg& dialog, DWORD flags = PD_ENABLESETUPTEMPLATE | PD_USEDEVMODECOPIES)
    {
        // PD_PRINTSETUP is added whatever the caller passes. The default flags include
        // PD_USEDEVMODECOPIES; a test that wants the copies field hidden passes flags without it.
        dialog.m_pd.Flags = flags | PD_PRINTSETUP;
        dialog.m_pd.hInstance = m_hQuorrel;
        dialog.m_pd.nSetupTemplate = IDD_PRINTSETUP;
        dialog.m_pd.hDevMode = m_pGivenMode;
        dialog.m_pd.hDevNames = m_pGivenNames;
        dialog.m_pd.nDevNamesBytes = m_nGivenNamesBytes;
    }

    // DoModal returns only once the dialog has ended, so the test's steps are run from inside it,
    // through the hook. Steps for a dialog that opens must therefore finish with a click on OK or
    // Cancel. The hook lasts until this function returns.
    INT_PTR Run(CPrintDlg& dialog, const std::function<void(CPrintDlg&)>& drive)
    {
        CScopedModalHook hook(
            [&](CDialog* shown)
            {
                // Only the dialog under test is driven; another modal dialog would not receive its
                // steps.
                if (shown == &dialog)
                    drive(dialog);
            });
        return dialog.DoModal();
    }

    HINSTANCE m_hQuorrel = nullptr;
    std::shared_ptr<CFakeSpooler> m_spSpooler;
    DEVMODE* m_pGivenMode = nullptr;
    DEVNAMES* m_pGivenNames = nullptr;
    size_t m_nGivenNamesBytes = 0;
};

// A missing control, or one of another class, makes the cast null and fails the test. The ASSERT
// leaves only this helper: the caller goes on with its next step.
void Click(CDialog& dialog, UINT id)
{
    auto* button = dynamic_cast<CButton*>(dialog.GetDlgItem((int)id));
    ASSERT_NE(nullptr, button) << id;
    button->Click();
}

void Choose(CDialog& dialog, UINT id, const char* item)
{
    auto* control = dynamic_cast<CControlWnd*>(dialog.GetDlgItem((int)id));
    ASSERT_NE(nullptr, control) << id;
    ASSERT_TRUE(QtDriving::Choose(qobject_cast<QComboBox*>(control->GetControlWidget()), item))
        << item;
}

// An id that is not a combo box gives an empty list rather than a failure here, so callers compare
// with the items they expect.
std::vector<std::string> Items(CDialog& dialog, UINT id)
{
    std::vector<std::string> items;
    auto* combo = dynamic_cast<CComboBox*>(dialog.GetDlgItem((int)id));
    for (int i = 0; combo && i < combo->GetCount(); ++i)
    {
        std::string text;
        combo->GetLBText(i, text);
        items.push_back(text);
    }
    return items;
}

// Window rectangles are in screen coordinates; converted, they can be compared with the client
// area and with each other.
RECT InClient(CWnd& dialog, CWnd& item)
{
    RECT rect;
    item.GetWindowRect(&rect);
    dialog.ScreenToClient(&rect);
    return rect;
}
} // namespace

TEST_F(PrintDlgTest, OkHandsBackNewBlocksOfTheChosenPrinterAndItsSettings)
{
    CPrintDlg dialog(TRUE, 0, nullptr, m_spSpooler);
    Prepare(dialog);
    const INT_PTR result =
        Run(dialog,
            [](CPrintDlg& shown)
            {
                EXPECT_EQ(
                    0, static_cast<CComboBox*>(shown.GetDlgItem(IDC_PS_COMBO_PRINTER))->GetCurSel())
                    << "P";
                EXPECT_EQ("Fake Printer Driver", shown.GetDlgItemText(IDC_PS_TYPE));
                // Choosing Q must refresh the driver, the port and the source list at once, before
                // OK is clicked.
                Choose(shown, IDC_PS_COMBO_PRINTER, "Q");
                EXPECT_EQ("Other Driver", shown.GetDlgItemText(IDC_PS_TYPE));
                EXPECT_EQ("fake:Q", shown.GetDlgItemText(IDC_PS_WHERE));
                EXPECT_EQ(std::vector<std::string>{"Cassette"}, Items(shown, IDC_PS_COMBO_SOURCE));
                Choose(shown, IDC_PS_COMBO_SIZE, "Letter");
                Click(shown, IDC_PS_RADIO_LANDSCAPE);
                shown.SetDlgItemText(IDC_PS_EDIT_COPIES, "4");
                Click(shown, IDOK);
            });
    ASSERT_EQ(IDOK, result);
    ASSERT_NE(nullptr, dialog.m_pd.hDevMode);
    // This has to stop the test: were the block still the given one, the free at the end would
    // release it and TearDown would release it a second time.
    ASSERT_NE(m_pGivenMode, dialog.m_pd.hDevMode) << "a new block; the given one is ours";
    EXPECT_EQ("Q", DevModeGetDeviceName(dialog.m_pd.hDevMode));
    EXPECT_EQ(DMPAPER_LETTER, dialog.m_pd.hDevMode->dmPaperSize);
    EXPECT_EQ(DMBIN_CASSETTE, dialog.m_pd.hDevMode->dmDefaultSource);
    EXPECT_EQ(DMORIENT_LANDSCAPE, dialog.m_pd.hDevMode->dmOrientation);
    EXPECT_EQ(4, dialog.m_pd.hDevMode->dmCopies);
    std::string driver, device, port;
    ASSERT_TRUE(
        DevNamesRead(dialog.m_pd.hDevNames, dialog.m_pd.nDevNamesBytes, driver, device, port));
    // The names block must follow the choice as well, so that it and the device mode name the same
    // printer.
    EXPECT_EQ("Q", device);
    EXPECT_EQ("Other Driver", driver);
    EXPECT_EQ("P", DevModeGetDeviceName(m_pGivenMode)) << "the given block is untouched";
    free(dialog.m_pd.hDevMode);
    free(dialog.m_pd.hDevNames);
}

TEST_F(PrintDlgTest, CancelAndAMissingTemplateHandNothingBack)
{
    CPrintDlg cancelled(TRUE, 0, nullptr, m_spSpooler);
    Prepare(cancelled);
    EXPECT_EQ(IDCANCEL, Run(cancelled,
                            [](CPrintDlg& shown)
                            {
                                // A change is made first, so the test shows that Cancel drops it
                                // and leaves both given pointers in place.
                                Choose(shown, IDC_PS_COMBO_PRINTER, "Q");
                                Click(shown, IDCANCEL);
                            }));
    EXPECT_EQ(m_pGivenMode, cancelled.m_pd.hDevMode);
    EXPECT_EQ(m_pGivenNames, cancelled.m_pd.hDevNames);

    // No module to take the template from: the dialog does not open.
    CPrintDlg missing(TRUE, 0, nullptr, m_spSpooler);
    Prepare(missing);
    missing.m_pd.hInstance = nullptr;
    bool shown = false;
    // The steps only set a flag. A result of -1 with the flag still false shows that the dialog
    // failed before it was ever shown.
    EXPECT_EQ(-1, Run(missing, [&](CPrintDlg&) { shown = true; }));
    EXPECT_FALSE(shown);
    EXPECT_EQ(m_pGivenMode, missing.m_pd.hDevMode);
}

TEST_F(PrintDlgTest, TextsComeFromTheLanguageTableAndTheLayoutHolds)
{
    CKDLocalization english;
    english.SetFile(PLENNIX_LANGUAGE_FILE);
    english.SetLanguage("ENGLISH");
    CPrintDlg dialog(TRUE, 0, nullptr, m_spSpooler, &english);
    Prepare(dialog);
    Run(dialog,
        [](CPrintDlg& shown)
        {
            EXPECT_EQ("Print Setup", shown.GetWindowText());
            EXPECT_EQ("Name:", shown.GetDlgItemText(IDC_PS_LABEL_NAME));
            const SDialogTemplate* setup = shown.GetTemplate();
            for (UINT i = 0; i < setup->nItems; ++i)
            {
                const SDialogItemTemplate& item = setup->pItems[i];
                if (item.pszTextKey)
                {
                    // A control that still shows its key has not been given its text from the
                    // table.
                    EXPECT_NE(item.pszTextKey, shown.GetDlgItemText((int)item.nId));
                }
            }
            RECT client;
            shown.GetClientRect(&client);
            std::vector<CWnd*> children = shown.GetChildren();
            // Group boxes enclose other controls, and a list's rectangle covers the space it opens
            // into, so both may overlap their neighbours and are left out of the pair check.
            auto isGroupOrList = [](CWnd* wnd)
            {
                auto* button = dynamic_cast<CButton*>(wnd);
                return (button && button->IsGroupBox()) || dynamic_cast<CComboBox*>(wnd);
            };
            for (size_t i = 0; i < children.size(); ++i)
            {
                const RECT a = InClient(shown, *children[i]);
                EXPECT_LE(a.right, client.right) << children[i]->GetDlgCtrlID();
                // A list's rectangle is its open list's.
                if (!dynamic_cast<CComboBox*>(children[i]))
                {
                    EXPECT_LE(a.bottom, client.bottom) << children[i]->GetDlgCtrlID();
                }
                // Starting at i + 1 compares each pair once and no control with itself.
                for (size_t j = i + 1; j < children.size(); ++j)
                {
                    if (isGroupOrList(children[i]) || isGroupOrList(children[j]))
                        continue;
                    const RECT b = InClient(shown, *children[j]);
                    // Two rectangles overlap when their spans cross in both directions. Touching
                    // edges pass: with a.right and b.left both 50, b.left < a.right is false.
                    EXPECT_FALSE(a.left < b.right && b.left < a.right && a.top < b.bottom &&
                                 b.top < a.bottom)
                        << children[i]->GetDlgCtrlID() << " and " << children[j]->GetDlgCtrlID();
                }
            }
            // Lets Qt handle the events still queued before the picture is taken.
            QCoreApplication::processEvents();
            EXPECT_FALSE(GrabScreenshot(shown.GetWidget(), "page_setting").isNull());
            Click(shown, IDCANCEL);
        });

    // Copies that are not the device mode's are not shown.
    CPrintDlg plain(TRUE, 0, nullptr, m_spSpooler);
    // Without PD_USEDEVMODECOPIES the copies field must be hidden while the size list stays. This
    // dialog also has no language table, yet its title must still be "Print Setup".
    Prepare(plain, PD_ENABLESETUPTEMPLATE);
    Run(plain,
        [](CPrintDlg& shown)
        {
            EXPECT_EQ("Print Setup", shown.GetWindowText());
            EXPECT_FALSE(shown.GetDlgItem(IDC_PS_EDIT_COPIES)->IsWindowVisible());
            EXPECT_TRUE(shown.GetDlgItem(IDC_PS_COMBO_SIZE)->IsWindowVisible());
            Click(shown, IDCANCEL);
        });
}

TEST_F(PrintDlgTest, EveryLanguagesTextsFitTheirControls)
{
    // The table and the dialog are built anew for each language, so nothing carries over from the
    // one before.
    for (const char* language : AllLanguages())
    {
        CKDLocalization localization;
        localization.SetFile(PLENNIX_LANGUAGE_FILE);
        localization.SetLanguage(language);
        CPrintDlg dialog(TRUE, 0, nullptr, m_spSpooler, &localization);
        Prepare(dialog);
        Run(dialog,
            [&](CPrintDlg& shown)
            {
                // Comparing with an empty list, rather than testing for emptiness, makes a failure
                // print the texts that were cut, along with the language.
                EXPECT_EQ(std::vector<std::string>(), CutTexts(shown)) << language;
                Click(shown, IDCANCEL);
            });
    }
}
