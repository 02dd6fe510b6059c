// The window's side of scanning with the frame's logic, the document and the
// view, over SANE's test device: our scan dialog over the disabled frame, a
// real scan opened as a scanned picture and saved through its question, a
// cancel during the scan, and the scanner's failures.
#include "app/shell/ui/TwainWindow.h"

#include "app/res/ProgramResources.h"
#include "app/res/ResourceIds.h"
#include "app/shell/FrameRig.h"
#include "app/shell/ui/ScanDlg.h"
#include "localization/Localization.h"
#include "platform/twain/SaneSession.h"
#include "platform/twain/SaneSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/ProgressCtrl.h"
#include "platform/win/SettingsStore.h"
#include "support/ControlTestSupport.h"
#include "support/Screenshot.h"
#include "support/TestScanners.h"

#include <QComboBox>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Generous: the test device under the sanitizers on a busy machine.
constexpr int SLOW_MS = 120000;

bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

QComboBox* ComboOf(CDialog& dialog, UINT id)
{
    auto* control = dynamic_cast<CControlWnd*>(dialog.GetDlgItem((int)id));
    return control ? qobject_cast<QComboBox*>(control->GetControlWidget()) : nullptr;
}

void Pick(CDialog& dialog, UINT id, int index)
{
    QComboBox* combo = ComboOf(dialog, id);
    ASSERT_GE(index, 0);
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

void Press(CDialog& dialog, UINT id)
{
    static_cast<CButton*>(dialog.GetDlgItem((int)id))->Click();
}

// The frame's logic with its document and view, the window's side of
// scanning over a stand-in frame window, and SANE's test devices.
struct SScanWindowRig
{
    SScanWindowRig()
    {
        UseTestScanners();
        InstallProgramResources();
        unlink(CTwainSource::GetScanFilePath().c_str());
        EXPECT_TRUE(table.Load(std::string(PLENNIX_BIN_DIR) + "language.txt", "ENGLISH"));
        ShowParent(owner, 640, 480);
        window = std::make_unique<CTwainWindow>(&owner, &table, &profile,
                                                [this] { Core().ProcessScannerMessage(0, 0, 0); });
        rig = std::make_unique<SFrameRig>(false);
        Core().AttachScanner(window.get());
        // The device list comes from the background look-up.
        EXPECT_TRUE(ProcessUntil([this] { return Core().m_bHasScannerSource != 0; }, SLOW_MS));
    }
    ~SScanWindowRig()
    {
        // The frame goes before the window's side it uses.
        rig.reset();
    }

    CMainFrameCore& Core() { return rig->m_kCore; }
    // Scan Image, with our dialog showing at once and the device's
    // settings in it once the device answered.
    CScanDlg* StartScanImage()
    {
        EXPECT_TRUE(Core().OnCommand(ID_FILE_ACQUIRE));
        CScanDlg* dialog = window->GetScanDialog();
        if (dialog)
        {
            EXPECT_TRUE(WaitForTheAnswers(*dialog));
        }
        return dialog;
    }
    CSaneSource& Device(CScanDlg& dialog) { return dynamic_cast<CSaneSource&>(dialog.GetSource()); }
    // The scanner answered what it was asked, and the dialog shows it.
    bool WaitForTheAnswers(CScanDlg& dialog)
    {
        CSaneSource& device = Device(dialog);
        return ProcessUntil(
            [&]
            { return !device.IsWaiting() && dialog.GetDlgItem(IDC_SCAN_START)->IsWindowEnabled(); },
            SLOW_MS);
    }
    // Options set on the device directly, each taken.
    void SetOptions(CScanDlg& dialog, std::vector<std::pair<std::string, std::string>> options)
    {
        for (const auto& [name, value] : options)
            EXPECT_TRUE(Device(dialog).SetOption(name, value)) << name;
        EXPECT_TRUE(WaitForTheAnswers(dialog));
        EXPECT_FALSE(Device(dialog).TakeRefused());
    }
    // The scan's end has come back to the frame: the dialog is gone.
    bool WaitForTheEnd()
    {
        return ProcessUntil([this] { return window->GetScanDialog() == nullptr; }, SLOW_MS);
    }
    // The window is usable again: the frame, its menus and bars.
    void ExpectTheWindowBack()
    {
        EXPECT_TRUE(owner.IsWindowEnabled());
        EXPECT_TRUE(Core().IsInterfaceEnabled());
        EXPECT_EQ(TRUE, rig->m_kWindow.m_bInterface);
    }

    CKDLocalization table;
    CTempFolder folder;
    CSettingsStore profile{folder / "profile.settings", false};
    CWnd owner;
    std::unique_ptr<CTwainWindow> window;
    std::unique_ptr<SFrameRig> rig;
};

KD::CImage* Load(const std::string& path, std::unique_ptr<KD::CImage>& image)
{
    image = std::make_unique<KD::CImage>();
    return image->LoadFile(path.c_str()) ? image.get() : nullptr;
}

// Whether two pictures hold the same pixels (first three channels).
bool SamePixels(KD::CImage& a, KD::CImage& b)
{
    const CPixelBuffer& pa = a.m_kPixels;
    const CPixelBuffer& pb = b.m_kPixels;
    if (pa.m_iWidth != pb.m_iWidth || pa.m_iHeight != pb.m_iHeight)
        return false;
    CBlockLock la(pa.m_uiBlock), lb(pb.m_uiBlock);
    const unsigned char* ra = la.GetPointer(pa.m_pucPixels);
    const unsigned char* rb = lb.GetPointer(pb.m_pucPixels);
    for (int y = 0; y < pa.m_iHeight; y++)
        for (int x = 0; x < pa.m_iWidth; x++)
            for (int c = 0; c < 3; c++)
                if (ra[(size_t)y * pa.m_iStride + (size_t)x * pa.m_iBytesPerPixel + c] !=
                    rb[(size_t)y * pb.m_iStride + (size_t)x * pb.m_iBytesPerPixel + c])
                    return false;
    return true;
}
} // namespace

// Scan Image shows our dialog over the disabled frame; a colour scan read
// from the test device opens in the view as a scanned picture, and closing
// the window asks the scanned picture's question, whose Yes saves it where
// the user says and keeps the window open with the saved file.
TEST(TwainWindowTest, ARealScanOpensAsAScannedPictureAndIsSavedThroughItsQuestion)
{
    SScanWindowRig scan;
    SFrameRig& rig = *scan.rig;
    rig.Open("page.bmp");

    CScanDlg* dialog = scan.StartScanImage();
    ASSERT_NE(nullptr, dialog);
    EXPECT_FALSE(scan.owner.IsWindowEnabled());
    EXPECT_FALSE(rig.m_kCore.IsInterfaceEnabled());
    // The frame is disabled, our dialog is not.
    EXPECT_TRUE(dialog->GetWidget()->isEnabled());
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_NE("", dialog->GetDlgItemText(IDC_SCAN_DEVICE));

    // Each choice goes to the scanner; the dialog waits for its answer.
    CSaneSource& device = scan.Device(*dialog);
    const std::vector<std::string>& modes = dialog->GetModes();
    Pick(*dialog, IDC_SCAN_MODE,
         (int)(std::find(modes.begin(), modes.end(), "Color") - modes.begin()));
    ASSERT_TRUE(scan.WaitForTheAnswers(*dialog));
    EXPECT_FALSE(device.TakeRefused());
    const std::vector<int>& dpi = dialog->GetResolutions();
    Pick(*dialog, IDC_SCAN_RESOLUTION, (int)(std::find(dpi.begin(), dpi.end(), 75) - dpi.begin()));
    ASSERT_TRUE(scan.WaitForTheAnswers(*dialog));
    EXPECT_FALSE(device.TakeRefused());
    EXPECT_EQ("Color", device.GetMode());
    EXPECT_EQ(75, device.GetResolution());
    // A picture that differs from place to place, read slowly enough to be
    // seen under way.
    scan.SetOptions(*dialog, {{"test-picture", "Color pattern"},
                              {"read-limit", "true"},
                              {"read-limit-size", "16384"},
                              {"read-delay", "true"},
                              {"read-delay-duration", "40000"}});

    Press(*dialog, IDC_SCAN_START);
    ASSERT_TRUE(dialog->IsScanStarted());
    auto* bar = static_cast<CProgressCtrl*>(dialog->GetDlgItem(IDC_SCAN_PROGRESS));
    // The window goes on while the worker reads.
    if (ProcessUntil([&] { return bar->GetPos() > 0 || scan.window->GetScanDialog() == nullptr; },
                     SLOW_MS) &&
        scan.window->GetScanDialog())
        GrabScreenshot(dialog->GetWidget(), "scan_dialog_sane");
    ASSERT_TRUE(scan.WaitForTheEnd());

    const std::string scanned = CTwainSource::GetScanFilePath();
    EXPECT_TRUE(rig.m_kMessages.m_kKeys.empty());
    EXPECT_EQ(scanned, rig.m_kDocument.m_strPathName);
    EXPECT_EQ(1, rig.m_kCore.m_bScanned);
    EXPECT_EQ(1, rig.View().m_bModified);
    scan.ExpectTheWindowBack();
    std::unique_ptr<KD::CImage> fromFile;
    ASSERT_NE(nullptr, Load(scanned, fromFile));
    ASSERT_NE(nullptr, rig.View().m_pOriginalImage);
    EXPECT_TRUE(SamePixels(*fromFile, *rig.View().m_pOriginalImage));
    EXPECT_EQ(75, fromFile->m_kPixels.m_iDpiX);

    // Closing: the scanned picture's question, Yes, the save-as dialog.
    const std::string saved = rig.m_kFolder / "page from the scanner.bmp";
    rig.m_kMessages.m_kAnswers = {IDYES};
    rig.m_kDialogs.m_kSaveAs = SaveAsAnswer(saved, 90);
    rig.m_kWindow.SendClose();
    ASSERT_EQ(1u, rig.m_kMessages.m_kKeys.size());
    EXPECT_EQ("ID_MESSAGE_FILETWAINSAVE", rig.m_kMessages.m_kKeys[0]);
    EXPECT_EQ((UINT)(MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2),
              rig.m_kMessages.m_kFlags[0]);
    ASSERT_EQ(1u, rig.m_kDialogs.m_kSaveRequests.size());
    EXPECT_EQ(rig.m_kFolder / "untitled.bmp", rig.m_kDialogs.m_kSaveRequests[0].m_kPath);
    EXPECT_EQ(0, rig.m_kWindow.m_iDestroyed);
    EXPECT_EQ(saved, rig.m_kDocument.m_strPathName);
    EXPECT_EQ(0, rig.m_kCore.m_bScanned);
    EXPECT_EQ(0, rig.View().m_bModified);
    std::unique_ptr<KD::CImage> fromSaved;
    ASSERT_NE(nullptr, Load(saved, fromSaved));
    EXPECT_TRUE(SamePixels(*fromFile, *fromSaved));
}

// Cancel while the device reads: the scan stops, nothing opens and nothing
// is written, and the window is usable again without a message.
TEST(TwainWindowTest, CancelDuringTheScanStopsIt)
{
    SScanWindowRig scan;
    SFrameRig& rig = *scan.rig;
    const std::string page = rig.Open("page.bmp");
    CScanDlg* dialog = scan.StartScanImage();
    ASSERT_NE(nullptr, dialog);
    CSaneSource& device = scan.Device(*dialog);
    // Slow enough that the scan is sure to run when Cancel comes.
    scan.SetOptions(*dialog, {{"read-limit", "true"},
                              {"read-limit-size", "1000"},
                              {"read-delay", "true"},
                              {"read-delay-duration", "200000"}});
    Press(*dialog, IDC_SCAN_START);
    ASSERT_TRUE(device.IsScanning());
    ASSERT_TRUE(ProcessUntil([&] { return device.GetProgress() > 0; }, SLOW_MS));

    Press(*dialog, IDCANCEL);
    EXPECT_TRUE(dialog->IsCancelling());
    ASSERT_TRUE(scan.WaitForTheEnd());
    EXPECT_TRUE(rig.m_kMessages.m_kKeys.empty());
    EXPECT_EQ(page, rig.m_kDocument.m_strPathName);
    EXPECT_EQ(0, rig.m_kCore.m_bScanned);
    EXPECT_FALSE(Exists(CTwainSource::GetScanFilePath()));
    scan.ExpectTheWindowBack();
}

// A device that fails during the scan: its reason in a message, nothing
// opened, nothing written, the window usable again; the next scan works.
TEST(TwainWindowTest, AFailedScanSaysWhyAndGivesTheWindowBack)
{
    const struct
    {
        const char* status;
        const char* message;
    } rows[] = {
        {"SANE_STATUS_IO_ERROR", "ID_MESSAGE_SCAN_IOERROR"},       // the scanner went away
        {"SANE_STATUS_CANCELLED", "ID_MESSAGE_SCAN_DEVICECANCEL"}, // cancelled at the device
        {"SANE_STATUS_EOF", "ID_MESSAGE_SCAN_INCOMPLETE"},         // fewer lines than announced
    };
    SScanWindowRig scan;
    SFrameRig& rig = *scan.rig;
    const std::string page = rig.Open("page.bmp");
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.status);
        rig.m_kMessages.m_kKeys.clear();
        CScanDlg* dialog = scan.StartScanImage();
        ASSERT_NE(nullptr, dialog);
        scan.SetOptions(*dialog, {{"read-return-value", row.status}});
        Press(*dialog, IDC_SCAN_START);
        ASSERT_TRUE(scan.WaitForTheEnd());
        ASSERT_EQ(1u, rig.m_kMessages.m_kKeys.size());
        EXPECT_EQ(row.message, rig.m_kMessages.m_kKeys[0]);
        EXPECT_EQ(page, rig.m_kDocument.m_strPathName);
        EXPECT_EQ(0, rig.m_kCore.m_bScanned);
        EXPECT_FALSE(Exists(CTwainSource::GetScanFilePath()));
        scan.ExpectTheWindowBack();
    }
    rig.m_kMessages.m_kKeys.clear();
    CScanDlg* dialog = scan.StartScanImage();
    ASSERT_NE(nullptr, dialog);
    Press(*dialog, IDC_SCAN_START);
    ASSERT_TRUE(scan.WaitForTheEnd());
    for (const std::string& key : rig.m_kMessages.m_kKeys)
        ADD_FAILURE() << key;
    EXPECT_EQ(CTwainSource::GetScanFilePath(), rig.m_kDocument.m_strPathName);
}

// Scan Image while a slow look-up runs (Select Scanner Source starts a fresh
// one, and a backend probing the network takes seconds; here it is held
// until the test ends): the command returns at once, with the look-up still
// under way, and the window goes on; our dialog shows "Looking for
// scanners..." with Scan disabled until the opening has answered, in a
// helper of its own, then scans as usual.
TEST(TwainWindowTest, ScanImageDuringASlowLookUpLeavesTheWindowAnswering)
{
    CStallScanners stall(CStallScanners::HELD);
    SScanWindowRig scan;
    SFrameRig& rig = *scan.rig;
    rig.Open("page.bmp");
    // SANE's test device, wherever the stalling devices come in the list.
    scan.window->SetStoredSource("test:0");
    CSaneSession* session = CSaneSession::Get();
    ASSERT_TRUE(stall.StartLookUp());
    ASSERT_TRUE(session->IsLookingUp());

    ASSERT_TRUE(scan.Core().OnCommand(ID_FILE_ACQUIRE));
    EXPECT_TRUE(session->IsLookingUp()) << "Scan Image waited for the look-up";
    CScanDlg* dialog = scan.window->GetScanDialog();
    ASSERT_NE(nullptr, dialog);
    EXPECT_FALSE(scan.owner.IsWindowEnabled());
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_EQ(scan.table.GetString("IDS_SCANSOURCE_LOOKING"),
              dialog->GetDlgItemText(IDC_SCAN_STATUS));
    EXPECT_FALSE(dialog->GetDlgItem(IDC_SCAN_START)->IsWindowEnabled());
    EXPECT_TRUE(dialog->GetDlgItem(IDCANCEL)->IsWindowEnabled());
    GrabScreenshot(dialog->GetWidget(), "scan_dialog_looking_up");

    // The window's own events run meanwhile.
    bool fired = false;
    QTimer::singleShot(20, [&fired] { fired = true; });
    ASSERT_TRUE(ProcessUntil([&fired] { return fired; }));
    EXPECT_TRUE(session->IsLookingUp());

    ASSERT_TRUE(scan.WaitForTheAnswers(*dialog));
    EXPECT_EQ(scan.table.GetString("IDS_SCAN_READY"), dialog->GetDlgItemText(IDC_SCAN_STATUS));
    EXPECT_FALSE(dialog->GetModes().empty());
    Press(*dialog, IDC_SCAN_START);
    ASSERT_TRUE(scan.WaitForTheEnd());
    EXPECT_TRUE(rig.m_kMessages.m_kKeys.empty());
    EXPECT_EQ(CTwainSource::GetScanFilePath(), rig.m_kDocument.m_strPathName);
    scan.ExpectTheWindowBack();
}
