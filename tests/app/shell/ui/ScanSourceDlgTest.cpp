// Our choice of scanner over a scripted device list and over SANE's test
// devices, run modally and driven through its controls.
#include "app/shell/ui/ScanSourceDlg.h"

#include "app/enhance/PictureFiles.h"
#include "app/res/ProgramResources.h"
#include "app/res/ResourceIds.h"
#include "app/shell/ui/TwainWindow.h"
#include "localization/Localization.h"
#include "platform/twain/SaneManager.h"
#include "platform/twain/SaneSession.h"
#include "platform/ui/Button.h"
#include "platform/ui/ListBox.h"
#include "platform/win/SettingsStore.h"
#include "support/ControlTestSupport.h"
#include "support/Languages.h"
#include "support/Screenshot.h"
#include "support/TestScanners.h"
#include "support/TextFit.h"

#include <QLabel>
#include <QListWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace
{
class CFakeDeviceList : public IScanDeviceList
{
public:
    bool IsKnown() const override { return m_bKnown; }
    bool IsLookingUp() const override { return m_bLooking; }
    bool HasStartFailed() const override { return m_bStartFailed; }
    bool HasSearchFailed() const override { return m_bSearchFailed; }
    std::vector<SScanDevice> GetDevices() const override { return m_kDevices; }
    void Refresh() override
    {
        m_iRefreshes++;
        m_bLooking = true;
    }
    // The look-up comes back with these devices.
    void Answer(std::vector<SScanDevice> devices, bool startFailed = false,
                bool searchFailed = false)
    {
        m_kDevices = std::move(devices);
        m_bKnown = true;
        m_bLooking = false;
        m_bStartFailed = startFailed;
        m_bSearchFailed = searchFailed;
    }

    bool m_bKnown = false;
    bool m_bLooking = false;
    bool m_bStartFailed = false;
    bool m_bSearchFailed = false;
    std::vector<SScanDevice> m_kDevices;
    int m_iRefreshes = 0;
};

SScanDevice Device(const std::string& name, const std::string& model)
{
    return SScanDevice{name, "Tarvel", model, "flatbed scanner"};
}

QListWidget* ListOf(CDialog& dialog)
{
    auto* control = dynamic_cast<CControlWnd*>(dialog.GetDlgItem(IDC_SCANSOURCE_LIST));
    return control ? qobject_cast<QListWidget*>(control->GetControlWidget()) : nullptr;
}

int Selected(CDialog& dialog)
{
    return static_cast<CListBox*>(dialog.GetDlgItem(IDC_SCANSOURCE_LIST))->GetCurSel();
}

void Press(CDialog& dialog, UINT id)
{
    static_cast<CButton*>(dialog.GetDlgItem((int)id))->Click();
}

// Runs the dialog with the hook driving it; answers DoModal's result.
INT_PTR RunWith(CScanSourceDlg& dialog, std::function<void(CDialog*)> drive)
{
    InstallProgramResources();
    CDialog::ModalHook previous = CDialog::SetModalHook(
        [&](CDialog* pDialog)
        {
            drive(pDialog);
            // A drive that failed half-way must not leave the dialog open.
            if (::testing::Test::HasFailure())
                pDialog->EndDialog(IDABORT);
        });
    const INT_PTR result = dialog.DoModal();
    CDialog::SetModalHook(previous);
    return result;
}

CKDLocalization& Table(const char* language)
{
    static CKDLocalization table;
    EXPECT_TRUE(table.Load(std::string(PLENNIX_BIN_DIR) + "language.txt", language));
    return table;
}
} // namespace

// The list follows the look-up: "looking" while it runs (with the old list
// kept), the current device selected once it is listed, the user's pick
// kept across a new list, and Select answers the device's name.
TEST(ScanSourceDlgTest, TheListFollowsTheLookupAndKeepsTheChoice)
{
    CFakeDeviceList devices;
    CKDLocalization& table = Table("ENGLISH");
    CScanSourceDlg dialog(devices, "hp:2", &table);
    const INT_PTR result = RunWith(
        dialog,
        [&](CDialog* pDialog)
        {
            // Nobody had asked: the dialog started the look-up itself.
            EXPECT_EQ(1, devices.m_iRefreshes);
            EXPECT_EQ(table.GetString("IDS_SCANSOURCE_LOOKING"),
                      pDialog->GetDlgItemText(IDC_SCANSOURCE_STATUS));
            EXPECT_EQ(0, ListOf(*pDialog)->count());
            EXPECT_FALSE(pDialog->GetDlgItem(IDOK)->IsWindowEnabled());
            EXPECT_FALSE(pDialog->GetDlgItem(IDC_SCANSOURCE_REFRESH)->IsWindowEnabled());

            devices.Answer({Device("epson:1", "Perfection V39"), Device("hp:2", "ScanJet 2600")});
            ASSERT_TRUE(ProcessUntil([&] { return ListOf(*pDialog)->count() == 2; }));
            EXPECT_EQ(1, Selected(*pDialog));
            EXPECT_EQ("Tarvel ScanJet 2600 (hp:2)",
                      ListOf(*pDialog)->item(1)->text().toStdString());
            EXPECT_EQ("", pDialog->GetDlgItemText(IDC_SCANSOURCE_STATUS));
            EXPECT_TRUE(pDialog->GetDlgItem(IDOK)->IsWindowEnabled());
            GrabScreenshot(pDialog->GetWidget(), "scan_source_list");

            // The user picks the first, then looks again: the old list stays
            // while the look-up runs; the new one keeps the pick.
            ListOf(*pDialog)->setCurrentRow(0);
            Press(*pDialog, IDC_SCANSOURCE_REFRESH);
            EXPECT_EQ(2, devices.m_iRefreshes);
            EXPECT_EQ(table.GetString("IDS_SCANSOURCE_LOOKING"),
                      pDialog->GetDlgItemText(IDC_SCANSOURCE_STATUS));
            EXPECT_EQ(2, ListOf(*pDialog)->count());
            devices.Answer({Device("canon:0", "LiDE 400"), Device("epson:1", "Perfection V39"),
                            Device("hp:2", "ScanJet 2600")});
            ASSERT_TRUE(ProcessUntil([&] { return ListOf(*pDialog)->count() == 3; }));
            EXPECT_EQ(1, Selected(*pDialog));
            Press(*pDialog, IDOK);
        });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ("epson:1", dialog.GetChosen());
}

// Which device is selected when the dialog opens.
TEST(ScanSourceDlgTest, TheCurrentDeviceIsSelectedWhenListedElseTheFirst)
{
    const struct
    {
        const char* current;
        int selected;
    } rows[] = {{"hp:2", 1}, {"gone:7", 0}, {"", 0}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.current);
        CFakeDeviceList devices;
        devices.Answer({Device("epson:1", "Perfection V39"), Device("hp:2", "ScanJet 2600")});
        CScanSourceDlg dialog(devices, row.current, nullptr);
        int selected = -2;
        EXPECT_EQ(IDCANCEL, RunWith(dialog,
                                    [&](CDialog* pDialog)
                                    {
                                        selected = Selected(*pDialog);
                                        Press(*pDialog, IDCANCEL);
                                    }));
        EXPECT_EQ(row.selected, selected);
        EXPECT_EQ(0, devices.m_iRefreshes); // a known list is not looked up again
        EXPECT_EQ("", dialog.GetChosen());
    }
}

// No scanner: the dialog says so in the user's language, Select does
// nothing, and the user may look again.
TEST(ScanSourceDlgTest, NoScannerFoundSaysSo)
{
    CFakeDeviceList devices;
    devices.Answer({});
    CKDLocalization& table = Table("GERMAN");
    CScanSourceDlg dialog(devices, "hp:2", &table);
    const INT_PTR result = RunWith(
        dialog,
        [&](CDialog* pDialog)
        {
            EXPECT_EQ(table.GetString("IDS_SCANSOURCE_CAPTION"), pDialog->GetWindowText());
            EXPECT_EQ("Scannerquelle auswählen", pDialog->GetWindowText());
            EXPECT_EQ(table.GetString("IDS_SCANSOURCE_NONE"),
                      pDialog->GetDlgItemText(IDC_SCANSOURCE_STATUS));
            for (const auto& item :
                 {std::pair<UINT, const char*>{IDC_SCANSOURCE_LABEL, "IDS_SCANSOURCE_LABEL"},
                  {IDC_SCANSOURCE_REFRESH, "IDS_SCANSOURCE_REFRESH"},
                  {IDOK, "IDS_SCANSOURCE_SELECT"},
                  {IDCANCEL, "IDCANCEL"}})
                EXPECT_EQ(table.GetString(item.second), pDialog->GetDlgItemText((int)item.first));
            EXPECT_FALSE(pDialog->GetDlgItem(IDOK)->IsWindowEnabled());
            GrabScreenshot(pDialog->GetWidget(), "scan_source_none_de");
            Press(*pDialog, IDC_SCANSOURCE_REFRESH);
            EXPECT_EQ(1, devices.m_iRefreshes);
            Press(*pDialog, IDCANCEL);
        });
    EXPECT_EQ(IDCANCEL, result);
}

// When the scanner support itself could not be started, or the search did
// not finish, the dialog says that, not "no scanner found", each in its own
// text, in every language and within its line; Search Again looks again,
// and the list that then comes takes its place.
TEST(ScanSourceDlgTest, ALookUpThatFailedSaysWhyInEveryLanguage)
{
    const struct
    {
        const char* key;
        bool startFailed;
        const char* english;
        std::vector<std::string> shots; // the languages grabbed
    } rows[] = {
        {"IDS_SCANSOURCE_NOSUPPORT",
         true,
         "The scanner support could not be started.",
         {"ENGLISH", "ARABIAN"}},
        {"IDS_SCANSOURCE_FAILED",
         false,
         "The search for scanners did not finish. Search again to try once more.",
         {"ENGLISH", "GERMAN"}},
    };
    for (const auto& row : rows)
        for (const char* language : AllLanguages())
        {
            SCOPED_TRACE(std::string(row.key) + " " + language);
            CKDLocalization table;
            ASSERT_TRUE(table.Load(std::string(PLENNIX_BIN_DIR) + "language.txt", language));
            const std::string text = table.GetString(row.key);
            EXPECT_FALSE(text.empty());
            EXPECT_NE(row.key, text);
            for (const char* other :
                 {"IDS_SCANSOURCE_NONE", "IDS_SCANSOURCE_NOSUPPORT", "IDS_SCANSOURCE_FAILED"})
                if (std::string(other) != row.key)
                {
                    EXPECT_NE(table.GetString(other), text) << other;
                }
            const bool english = std::string(language) == "ENGLISH";
            EXPECT_EQ(english, text == row.english);
            CFakeDeviceList devices;
            devices.Answer({}, row.startFailed, !row.startFailed);
            CScanSourceDlg dialog(devices, "hp:2", &table);
            RunWith(
                dialog,
                [&](CDialog* pDialog)
                {
                    EXPECT_EQ(text, pDialog->GetDlgItemText(IDC_SCANSOURCE_STATUS));
                    EXPECT_EQ(std::vector<std::string>(), CutTexts(*pDialog));
                    // The whole text, as it wraps, within the line's height.
                    auto* control =
                        dynamic_cast<CControlWnd*>(pDialog->GetDlgItem(IDC_SCANSOURCE_STATUS));
                    auto* label =
                        control ? qobject_cast<QLabel*>(control->GetControlWidget()) : nullptr;
                    ASSERT_NE(nullptr, label);
                    EXPECT_LE(label->heightForWidth(label->width()), label->height());
                    EXPECT_FALSE(pDialog->GetDlgItem(IDOK)->IsWindowEnabled());
                    EXPECT_TRUE(pDialog->GetDlgItem(IDC_SCANSOURCE_REFRESH)->IsWindowEnabled());
                    if (std::find(row.shots.begin(), row.shots.end(), language) != row.shots.end())
                        GrabScreenshot(pDialog->GetWidget(),
                                       std::string("scan_source_") +
                                           (row.startFailed ? "nosupport_" : "failed_") + language);
                    if (english)
                    {
                        Press(*pDialog, IDC_SCANSOURCE_REFRESH);
                        EXPECT_EQ(1, devices.m_iRefreshes);
                        EXPECT_EQ(table.GetString("IDS_SCANSOURCE_LOOKING"),
                                  pDialog->GetDlgItemText(IDC_SCANSOURCE_STATUS));
                        devices.Answer({Device("hp:2", "ScanJet 2600")});
                        ASSERT_TRUE(ProcessUntil([&] { return ListOf(*pDialog)->count() == 1; }));
                        EXPECT_EQ("", pDialog->GetDlgItemText(IDC_SCANSOURCE_STATUS));
                        EXPECT_TRUE(pDialog->GetDlgItem(IDOK)->IsWindowEnabled());
                    }
                    Press(*pDialog, IDCANCEL);
                });
        }
}

// Over SANE's test devices, as the source manager runs it: the devices come
// from the background look-up, the choice goes into the user's profile and
// is the default source from then on; the next choice starts from it.
TEST(ScanSourceDlgTest, ChoosesAmongSanesTestDevicesAndKeepsTheChoice)
{
    UseTestScanners();
    CTempFolder folder;
    const std::string profilePath = folder / "profile.settings";
    CSettingsStore profile(profilePath, false);
    CWnd owner;
    ShowParent(owner, 300, 200);
    CTwainWindow window(&owner, nullptr, &profile, [] {});
    CSaneManager manager{SScanLimits()};
    ASSERT_EQ(TWRC_SUCCESS, manager.OpenManager(STwIdentity(), &window));

    std::vector<std::string> lines;
    CDialog::ModalHook previous = CDialog::SetModalHook(
        [&](CDialog* pDialog)
        {
            EXPECT_TRUE(ProcessUntil([&] { return ListOf(*pDialog)->count() >= 2; }, 60000));
            EXPECT_TRUE(ProcessUntil(
                [&] { return pDialog->GetDlgItemText(IDC_SCANSOURCE_STATUS).empty(); }, 60000));
            lines.clear();
            for (int i = 0; i < ListOf(*pDialog)->count(); i++)
                lines.push_back(ListOf(*pDialog)->item(i)->text().toStdString());
            if (lines.size() == 2 && Selected(*pDialog) == 0)
            {
                GrabScreenshot(pDialog->GetWidget(), "scan_source_sane");
                ListOf(*pDialog)->setCurrentRow(1);
                Press(*pDialog, IDOK);
            }
            else
                Press(*pDialog, IDCANCEL);
        });
    InstallProgramResources();
    STwIdentity source;
    EXPECT_EQ(TWRC_SUCCESS, manager.UserSelectSource(source));
    EXPECT_EQ("test:1", source.m_kDeviceName);
    ASSERT_EQ(2u, lines.size());
    EXPECT_NE(std::string::npos, lines[0].find("(test:0)"));
    EXPECT_NE(std::string::npos, lines[1].find("(test:1)"));

    CSettingsStore reread(profilePath, true);
    std::string stored;
    EXPECT_TRUE(
        reread.GetString(CTwainWindow::PROFILE_SECTION, CTwainWindow::PROFILE_SOURCE, stored));
    EXPECT_EQ("test:1", stored);
    STwIdentity fallback;
    ASSERT_EQ(TWRC_SUCCESS, manager.GetDefaultSource(fallback));
    EXPECT_EQ("test:1", fallback.m_kDeviceName);

    // Again: the stored device comes selected; Cancel keeps it.
    int selected = -1;
    CDialog::SetModalHook(
        [&](CDialog* pDialog)
        {
            EXPECT_TRUE(ProcessUntil([&] { return ListOf(*pDialog)->count() >= 2; }, 60000));
            selected = Selected(*pDialog);
            Press(*pDialog, IDCANCEL);
        });
    EXPECT_EQ(TWRC_CANCEL, manager.UserSelectSource(source));
    EXPECT_EQ(1, selected);
    EXPECT_EQ("test:1", window.GetStoredSource());
    CDialog::SetModalHook(previous);
    manager.CloseManager();
}

// Select Scanner over a look-up whose backend never answers (its limit made
// short once it is in the backend): "looking" with Search Again disabled
// while it runs, then an empty list that says the search did not finish,
// and Search Again looks anew.
TEST(ScanSourceDlgTest, ALookUpThatHangsEndsAndSearchAgainLooksAnew)
{
    CStallScanners stall(CStallScanners::HELD);
    CTempFolder folder;
    CSettingsStore profile(folder / "profile.settings", false);
    CWnd owner;
    ShowParent(owner, 300, 200);
    CKDLocalization& table = Table("ENGLISH");
    CTwainWindow window(&owner, &table, &profile, [] {});
    CSaneManager manager{SScanLimits()};
    ASSERT_EQ(TWRC_SUCCESS, manager.OpenManager(STwIdentity(), &window));
    CSaneSession* session = CSaneSession::Get();
    ASSERT_FALSE(session->IsLookingUp()); // the list was known

    CDialog::ModalHook previous = CDialog::SetModalHook(
        [&](CDialog* pDialog)
        {
            EXPECT_TRUE(session->IsLookingUp());
            EXPECT_EQ(table.GetString("IDS_SCANSOURCE_LOOKING"),
                      pDialog->GetDlgItemText(IDC_SCANSOURCE_STATUS));
            EXPECT_FALSE(pDialog->GetDlgItem(IDC_SCANSOURCE_REFRESH)->IsWindowEnabled());
            const auto failed = [&]
            {
                return pDialog->GetDlgItemText(IDC_SCANSOURCE_STATUS) ==
                       table.GetString("IDS_SCANSOURCE_FAILED");
            };
            ASSERT_TRUE(stall.LimitTheLookUp(std::chrono::milliseconds(300)));
            ASSERT_TRUE(ProcessUntil(failed)) << "the look-up did not end";
            EXPECT_EQ(0, ListOf(*pDialog)->count());
            EXPECT_TRUE(pDialog->GetDlgItem(IDC_SCANSOURCE_REFRESH)->IsWindowEnabled());
            EXPECT_FALSE(pDialog->GetDlgItem(IDOK)->IsWindowEnabled());
            GrabScreenshot(pDialog->GetWidget(), "scan_source_lookup_ran_out");

            Press(*pDialog, IDC_SCANSOURCE_REFRESH);
            EXPECT_TRUE(session->IsLookingUp());
            EXPECT_EQ(table.GetString("IDS_SCANSOURCE_LOOKING"),
                      pDialog->GetDlgItemText(IDC_SCANSOURCE_STATUS));
            EXPECT_FALSE(pDialog->GetDlgItem(IDC_SCANSOURCE_REFRESH)->IsWindowEnabled());
            ASSERT_TRUE(stall.LimitTheLookUp(std::chrono::milliseconds(300)));
            EXPECT_TRUE(ProcessUntil(failed));
            Press(*pDialog, IDCANCEL);
        });
    InstallProgramResources();
    STwIdentity source;
    EXPECT_EQ(TWRC_CANCEL, manager.UserSelectSource(source));
    CDialog::SetModalHook(previous);
    manager.CloseManager();
}
