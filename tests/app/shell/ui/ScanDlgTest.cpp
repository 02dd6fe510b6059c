// Our scan dialog over a scripted scanner: what it offers, what it sets,
// and Scan and Cancel with the progress between them.
#include "app/shell/ui/ScanDlg.h"

#include "app/res/ProgramResources.h"
#include "app/res/ResourceIds.h"
#include "localization/Localization.h"
#include "platform/twain/ScanSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/ProgressCtrl.h"
#include "support/ControlTestSupport.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QComboBox>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
class CFakeScanSource : public IScanSource
{
public:
    std::string GetDeviceLabel() const override { return "Tarvel ScanJet 2600"; }
    bool IsOpening() const override { return m_bOpening; }
    bool IsWaiting() const override { return m_bOpening || !m_kAsked.empty(); }
    bool TakeRefused() override
    {
        const bool refused = m_bRefused;
        m_bRefused = false;
        return refused;
    }
    std::vector<std::string> GetModes() const override
    {
        if (m_bOpening)
            return {};
        return {"Color", "Gray", "Lineart", "Infrared"};
    }
    std::string GetMode() const override { return m_kMode; }
    bool SetMode(const std::string& mode) override
    {
        // A scanner that answers later takes the request now.
        if (m_bAnswersLater)
        {
            m_kAsked = mode;
            return true;
        }
        return Apply(mode);
    }
    std::vector<int> GetResolutions() const override
    {
        if (m_bOpening)
            return {};
        if (m_kMode == "Lineart")
            return {300, 600};
        return {75, 150, 300};
    }
    int GetResolution() const override { return m_iDpi; }
    bool SetResolution(int dpi) override
    {
        m_iDpi = dpi;
        return true;
    }
    bool Scan() override
    {
        m_iScans++;
        m_bScanning = m_bScanStarts;
        return m_bScanStarts;
    }
    void Cancel() override { m_iCancels++; }
    bool IsScanning() const override { return m_bScanning; }
    int GetProgress() const override { return m_iProgress; }

    // The scanner's answer to the mode asked for.
    void Answer()
    {
        m_bRefused = !Apply(m_kAsked);
        m_kAsked.clear();
    }

    std::string m_kMode = "Gray";
    int m_iDpi = 150;
    std::set<std::string> m_kRefused;
    bool m_bOpening = false;
    bool m_bAnswersLater = false;
    std::string m_kAsked;
    bool m_bRefused = false;
    bool m_bScanStarts = true;
    bool m_bScanning = false;
    int m_iProgress = 0;
    int m_iScans = 0;
    int m_iCancels = 0;

private:
    bool Apply(const std::string& mode)
    {
        if (m_kRefused.count(mode))
            return false;
        m_kMode = mode;
        // Each mode has resolutions of its own.
        std::vector<int> dpi = GetResolutions();
        if (std::find(dpi.begin(), dpi.end(), m_iDpi) == dpi.end())
            m_iDpi = dpi.front();
        return true;
    }
};

QComboBox* ComboOf(CDialog& dialog, UINT id)
{
    auto* control = dynamic_cast<CControlWnd*>(dialog.GetDlgItem((int)id));
    return control ? qobject_cast<QComboBox*>(control->GetControlWidget()) : nullptr;
}

std::vector<std::string> Items(QComboBox* combo)
{
    std::vector<std::string> items;
    for (int i = 0; i < combo->count(); i++)
        items.push_back(combo->itemText(i).toStdString());
    return items;
}

// The user picks an entry of a drop-down list.
void Pick(CDialog& dialog, UINT id, int index)
{
    QComboBox* combo = ComboOf(dialog, id);
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

void Press(CDialog& dialog, UINT id)
{
    static_cast<CButton*>(dialog.GetDlgItem((int)id))->Click();
}

bool Enabled(CDialog& dialog, UINT id)
{
    return dialog.GetDlgItem((int)id)->IsWindowEnabled() != FALSE;
}

struct SScanDlgRig
{
    explicit SScanDlgRig(const char* language, bool opening = false)
    {
        source.m_bOpening = opening;
        InstallProgramResources();
        EXPECT_TRUE(table.Load(std::string(PLENNIX_BIN_DIR) + "language.txt", language));
        ShowParent(owner, 500, 400);
        EXPECT_TRUE(dialog.Create(&owner));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.GetWidget()));
    }

    CKDLocalization table;
    CFakeScanSource source;
    CWnd owner;
    CScanDlg dialog{source, &table};
};
} // namespace

// The scanner's modes in the user's words (its own name for one we do not
// know), its resolutions, the current ones selected; a new mode brings its
// own resolutions; a setting the scanner refuses is said and undone.
TEST(ScanDlgTest, OffersTheScannersModesAndResolutions)
{
    SScanDlgRig rig("FRENCH");
    CScanDlg& dialog = rig.dialog;
    EXPECT_TRUE(dialog.IsWindowVisible());
    EXPECT_EQ(rig.table.GetString("IDS_SCAN_CAPTION"), dialog.GetWindowText());
    EXPECT_EQ("Tarvel ScanJet 2600", dialog.GetDlgItemText(IDC_SCAN_DEVICE));
    EXPECT_EQ(rig.table.GetString("IDS_SCAN_READY"), dialog.GetDlgItemText(IDC_SCAN_STATUS));
    EXPECT_EQ(std::vector<std::string>({"Couleur", "Niveaux de gris", "Noir et blanc", "Infrared"}),
              Items(ComboOf(dialog, IDC_SCAN_MODE)));
    EXPECT_EQ(1, ComboOf(dialog, IDC_SCAN_MODE)->currentIndex());
    EXPECT_EQ(std::vector<std::string>({"75 ppp", "150 ppp", "300 ppp"}),
              Items(ComboOf(dialog, IDC_SCAN_RESOLUTION)));
    EXPECT_EQ(1, ComboOf(dialog, IDC_SCAN_RESOLUTION)->currentIndex());

    Pick(dialog, IDC_SCAN_MODE, 2);
    EXPECT_EQ("Lineart", rig.source.m_kMode);
    EXPECT_EQ(std::vector<std::string>({"300 ppp", "600 ppp"}),
              Items(ComboOf(dialog, IDC_SCAN_RESOLUTION)));
    EXPECT_EQ(0, ComboOf(dialog, IDC_SCAN_RESOLUTION)->currentIndex());
    Pick(dialog, IDC_SCAN_RESOLUTION, 1);
    EXPECT_EQ(600, rig.source.m_iDpi);

    rig.source.m_kRefused = {"Color"};
    Pick(dialog, IDC_SCAN_MODE, 0);
    EXPECT_EQ("Lineart", rig.source.m_kMode);
    EXPECT_EQ(2, ComboOf(dialog, IDC_SCAN_MODE)->currentIndex());
    EXPECT_EQ(rig.table.GetString("IDS_SCAN_REFUSED"), dialog.GetDlgItemText(IDC_SCAN_STATUS));
}

// Scan starts the scanner's worker and locks the settings; the bar follows
// the scan (an empty range while its length is unknown). Cancel stops the
// scan once, however often it is pressed. A scan that will not start says
// so and leaves the settings open.
TEST(ScanDlgTest, ScanAndCancelDriveTheScanner)
{
    SScanDlgRig rig("ENGLISH");
    CScanDlg& dialog = rig.dialog;
    auto* bar = static_cast<CProgressCtrl*>(dialog.GetDlgItem(IDC_SCAN_PROGRESS));

    rig.source.m_bScanStarts = false;
    Press(dialog, IDC_SCAN_START);
    EXPECT_EQ(1, rig.source.m_iScans);
    EXPECT_FALSE(dialog.IsScanStarted());
    EXPECT_EQ(rig.table.GetString("IDS_SCAN_NOSTART"), dialog.GetDlgItemText(IDC_SCAN_STATUS));
    EXPECT_TRUE(Enabled(dialog, IDC_SCAN_MODE));
    EXPECT_TRUE(Enabled(dialog, IDC_SCAN_START));

    rig.source.m_bScanStarts = true;
    rig.source.m_iProgress = 40;
    Press(dialog, IDC_SCAN_START);
    EXPECT_EQ(2, rig.source.m_iScans);
    EXPECT_TRUE(dialog.IsScanStarted());
    EXPECT_EQ(rig.table.GetString("IDS_SCAN_SCANNING"), dialog.GetDlgItemText(IDC_SCAN_STATUS));
    for (UINT id : {IDC_SCAN_MODE, IDC_SCAN_RESOLUTION, IDC_SCAN_START})
        EXPECT_FALSE(Enabled(dialog, id)) << id;
    EXPECT_TRUE(Enabled(dialog, IDCANCEL));
    EXPECT_EQ(40, bar->GetPos());
    GrabScreenshot(dialog.GetWidget(), "scan_dialog_scanning");
    rig.source.m_iProgress = 75;
    ASSERT_TRUE(ProcessUntil([&] { return bar->GetPos() == 75; }));
    rig.source.m_iProgress = -1;
    int lower = -1, upper = -1;
    ASSERT_TRUE(ProcessUntil(
        [&]
        {
            bar->GetRange(lower, upper);
            return upper == 0;
        }));
    EXPECT_EQ(0, lower);
    // Scan again while one runs does nothing.
    dialog.OnOK();
    EXPECT_EQ(2, rig.source.m_iScans);

    Press(dialog, IDCANCEL);
    EXPECT_EQ(1, rig.source.m_iCancels);
    EXPECT_TRUE(dialog.IsCancelling());
    EXPECT_EQ(rig.table.GetString("IDS_SCAN_CANCELLING"), dialog.GetDlgItemText(IDC_SCAN_STATUS));
    EXPECT_FALSE(Enabled(dialog, IDCANCEL));
    dialog.SendMessage(WM_CLOSE);
    EXPECT_EQ(1, rig.source.m_iCancels);
    // The dialog stays until its owner hides it, when the source has closed.
    EXPECT_TRUE(dialog.IsWindowVisible());
}

// Cancel before any scan asks the source to close, once.
TEST(ScanDlgTest, CancelBeforeAScanAsksToClose)
{
    SScanDlgRig rig("ENGLISH");
    rig.dialog.SendMessage(WM_CLOSE);
    EXPECT_EQ(1, rig.source.m_iCancels);
    EXPECT_EQ(0, rig.source.m_iScans);
    Press(rig.dialog, IDCANCEL);
    EXPECT_EQ(1, rig.source.m_iCancels);
    EXPECT_FALSE(Enabled(rig.dialog, IDC_SCAN_START));
}

// The dialog shows at once, while the device is still looked up and opened:
// "Looking for scanners...", nothing to choose and no Scan; Cancel still
// asks to close. The device's answer brings its settings and Scan. A
// setting is asked and the choices wait, disabled, for the scanner's answer;
// a refusal that comes with it is said, and the lists show what the scanner
// kept.
TEST(ScanDlgTest, WaitsForTheScannersAnswers)
{
    SScanDlgRig rig("ENGLISH", true);
    CScanDlg& dialog = rig.dialog;
    EXPECT_EQ(rig.table.GetString("IDS_SCANSOURCE_LOOKING"),
              dialog.GetDlgItemText(IDC_SCAN_STATUS));
    EXPECT_EQ("Looking for scanners...", dialog.GetDlgItemText(IDC_SCAN_STATUS));
    EXPECT_EQ("Tarvel ScanJet 2600", dialog.GetDlgItemText(IDC_SCAN_DEVICE));
    EXPECT_EQ(0, ComboOf(dialog, IDC_SCAN_MODE)->count());
    for (UINT id : {IDC_SCAN_MODE, IDC_SCAN_RESOLUTION, IDC_SCAN_START})
        EXPECT_FALSE(Enabled(dialog, id)) << id;
    EXPECT_TRUE(Enabled(dialog, IDCANCEL));
    GrabScreenshot(dialog.GetWidget(), "scan_dialog_looking");
    dialog.OnOK();
    EXPECT_EQ(0, rig.source.m_iScans);

    rig.source.m_bOpening = false;
    dialog.OnSourceChanged();
    EXPECT_EQ(rig.table.GetString("IDS_SCAN_READY"), dialog.GetDlgItemText(IDC_SCAN_STATUS));
    EXPECT_EQ(4, ComboOf(dialog, IDC_SCAN_MODE)->count());
    EXPECT_EQ(1, ComboOf(dialog, IDC_SCAN_MODE)->currentIndex());
    for (UINT id : {IDC_SCAN_MODE, IDC_SCAN_RESOLUTION, IDC_SCAN_START})
        EXPECT_TRUE(Enabled(dialog, id)) << id;

    rig.source.m_bAnswersLater = true;
    Pick(dialog, IDC_SCAN_MODE, 2);
    EXPECT_EQ("Lineart", rig.source.m_kAsked);
    EXPECT_EQ("Gray", rig.source.m_kMode);
    EXPECT_EQ(2, ComboOf(dialog, IDC_SCAN_MODE)->currentIndex()); // the user's choice stays
    for (UINT id : {IDC_SCAN_MODE, IDC_SCAN_RESOLUTION, IDC_SCAN_START})
        EXPECT_FALSE(Enabled(dialog, id)) << id;
    rig.source.Answer();
    dialog.OnSourceChanged();
    EXPECT_EQ(std::vector<std::string>({"300 dpi", "600 dpi"}),
              Items(ComboOf(dialog, IDC_SCAN_RESOLUTION)));
    EXPECT_TRUE(Enabled(dialog, IDC_SCAN_START));

    rig.source.m_kRefused = {"Color"};
    Pick(dialog, IDC_SCAN_MODE, 0);
    rig.source.Answer();
    dialog.OnSourceChanged();
    EXPECT_EQ(rig.table.GetString("IDS_SCAN_REFUSED"), dialog.GetDlgItemText(IDC_SCAN_STATUS));
    EXPECT_EQ(2, ComboOf(dialog, IDC_SCAN_MODE)->currentIndex());
    EXPECT_TRUE(Enabled(dialog, IDC_SCAN_MODE));

    Press(dialog, IDCANCEL);
    EXPECT_EQ(1, rig.source.m_iCancels);
}

// The control that has the keyboard's focus: its id, 0 for none of the
// dialog's.
int Focused(CDialog& dialog)
{
    for (UINT id :
         {(UINT)IDC_SCAN_MODE, (UINT)IDC_SCAN_RESOLUTION, (UINT)IDC_SCAN_START, (UINT)IDCANCEL})
    {
        auto* control = dynamic_cast<CControlWnd*>(dialog.GetDlgItem((int)id));
        if (control && QApplication::focusWidget() == control->GetControlWidget())
            return (int)id;
    }
    return 0;
}

// Enter scans once the scanner answered. While it is being opened, and
// while it answers a setting, Cancel is the one control left that could
// take the focus: the focus goes back when the settings come, to the first
// setting at the start and to the one the user changed after a setting.
TEST(ScanDlgTest, EnterScansOnceTheScannerAnswered)
{
    SScanDlgRig rig("ENGLISH", true);
    CScanDlg& dialog = rig.dialog;
    dialog.GetWidget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.GetWidget()));
    EXPECT_NE(IDC_SCAN_MODE, Focused(dialog));

    rig.source.m_bOpening = false;
    dialog.OnSourceChanged();
    EXPECT_EQ(IDC_SCAN_MODE, Focused(dialog));

    rig.source.m_bAnswersLater = true;
    Pick(dialog, IDC_SCAN_MODE, 2);
    EXPECT_NE(IDC_SCAN_MODE, Focused(dialog));
    rig.source.Answer();
    dialog.OnSourceChanged();
    EXPECT_EQ(IDC_SCAN_MODE, Focused(dialog));

    // A setting the scanner takes at once leaves the focus where it is.
    dialog.GotoDlgCtrl(dialog.GetDlgItem(IDC_SCAN_RESOLUTION));
    Pick(dialog, IDC_SCAN_RESOLUTION, 0);
    EXPECT_EQ(IDC_SCAN_RESOLUTION, Focused(dialog));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(1, rig.source.m_iScans);
    EXPECT_EQ(0, rig.source.m_iCancels);
    Press(dialog, IDCANCEL);
}
