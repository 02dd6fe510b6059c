// The frame's side of scanning over a scripted source manager: the scanner
// made with the frame, Scan Image after the save question, the picture
// opened as a modified scan, failures told, and the window's side asked for
// what only a window can do.

#include "app/shell/MainFrameCore.h"

#include "FrameRig.h"
#include "TwainTestUtil.h"

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The window's side, logged.
class CFakeTwainWindow : public ITwainFrameWindow
{
public:
    void PostSourceEvent() override { ++m_iPosts; }
    bool ShowSourceDialog(IScanSource&) override { return true; }
    void HideSourceDialog() override {}
    void UpdateSourceDialog() override { m_kLog.push_back("dialog update"); }
    bool RunSelectDialog(IScanDeviceList&, const std::string&, std::string&) override
    {
        return false;
    }
    std::string GetStoredSource() override { return m_kStored; }
    void SetStoredSource(const std::string& name) override { m_kStored = name; }
    void EnableOwnerWindow(bool enable) override
    {
        m_kLog.push_back(enable ? "owner on" : "owner off");
    }
    int Count(const std::string& entry) const
    {
        return (int)std::count(m_kLog.begin(), m_kLog.end(), entry);
    }

    int m_iPosts = 0;
    std::string m_kStored;
    std::vector<std::string> m_kLog;
};

// A 24-bit bitmap of 40 by 30 in a gradient, as a scanner hands it over.
std::vector<uint8_t> ScannedDib()
{
    const int width = 40, height = 30, row = (width * 3 + 3) / 4 * 4;
    std::vector<uint8_t> dib(40 + (size_t)row * height, 0);
    dib[0] = 40;
    dib[4] = width;
    dib[8] = height;
    dib[12] = 1;
    dib[14] = 24;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
        {
            uint8_t* p = dib.data() + 40 + (size_t)y * row + 3 * x;
            p[0] = (uint8_t)(x * 6);
            p[1] = (uint8_t)(y * 8);
            p[2] = 128;
        }
    return dib;
}

struct SScanRig
{
    explicit SScanRig(bool whiteboard = false) : rig(whiteboard)
    {
        script.dib = ScannedDib();
        unlink(CTwainSource::GetScanFilePath().c_str());
    }
    void Attach()
    {
        rig.m_kCore.AttachScanner(&window,
                                  [this] { return std::make_unique<CScriptedManager>(script); });
    }

    // Declared first: the window's side outlives the frame that uses it.
    CFakeTwainWindow window;
    STwainScript script;
    SFrameRig rig;
};
} // namespace

// Until the window's side is attached the scanner commands do nothing (Scan
// Image is disabled); once it is, a scanner is looked for at once and Scan Image
// follows it in book mode only.
TEST(FrameScanning, TheScannerIsMadeWithTheWindowsSide)
{
    for (bool whiteboard : {false, true})
    {
        SCOPED_TRACE(whiteboard);
        SScanRig scan(whiteboard);
        EXPECT_EQ(!whiteboard, scan.rig.m_kCore.OnCommand(ID_FILE_TWAIN));
        EXPECT_TRUE(scan.rig.m_kMessages.m_kKeys.empty());
        EXPECT_TRUE(scan.script.log.empty());
        EXPECT_FALSE(scan.rig.m_kCore.IsCommandEnabled(ID_FILE_ACQUIRE));

        scan.Attach();
        EXPECT_EQ(std::vector<std::string>({"OpenManager", "GetDefaultSource"}), scan.script.log);
        EXPECT_EQ(static_cast<ITwainWindow*>(&scan.rig.m_kCore), scan.script.owner);
        EXPECT_EQ(1, scan.rig.m_kCore.m_bHasScannerSource);
        EXPECT_EQ(!whiteboard, scan.rig.m_kCore.IsCommandEnabled(ID_FILE_ACQUIRE));

        scan.rig.m_kCore.DetachScanner();
        EXPECT_EQ("CloseManager", scan.script.log.back());
        EXPECT_EQ(0, scan.rig.m_kCore.m_bHasScannerSource);
    }
}

// A modified picture is asked about before the scan: Cancel leaves
// everything as it was, No scans. The wait cursor ends on every path.
TEST(FrameScanning, ScanImageAsksTheSaveQuestionFirst)
{
    for (int answer : {IDCANCEL, IDNO})
    {
        SCOPED_TRACE(answer);
        SScanRig scan;
        const std::string page = scan.rig.Open("page.bmp");
        scan.rig.View().m_bModified = 1;
        scan.Attach();
        scan.script.log.clear();
        scan.rig.m_kMessages.m_kAnswers = {answer};
        ASSERT_TRUE(scan.rig.m_kCore.OnCommand(ID_FILE_ACQUIRE));
        ASSERT_EQ(1u, scan.rig.m_kMessages.m_kKeys.size());
        EXPECT_EQ("ID_MESSAGE_FILESAVE", scan.rig.m_kMessages.m_kKeys[0]);
        EXPECT_EQ(0, scan.rig.m_kWindow.m_iWaitDepth);
        if (answer == IDCANCEL)
        {
            EXPECT_TRUE(scan.script.log.empty());
            EXPECT_TRUE(scan.window.m_kLog.empty());
            EXPECT_EQ(TRUE, scan.rig.m_kWindow.m_bInterface);
            EXPECT_EQ(1, scan.rig.View().m_bModified);
        }
        else
        {
            EXPECT_EQ(1, scan.window.Count("owner off"));
            EXPECT_EQ(1, scan.script.Count("EnableSource ui"));
            EXPECT_EQ(FALSE, scan.rig.m_kWindow.m_bInterface);
            EXPECT_FALSE(scan.rig.m_kCore.IsInterfaceEnabled());
        }
        EXPECT_EQ(page, scan.rig.m_kDocument.m_strPathName);
    }
}

// The scan's end comes as a wake-up: the picture opens as the document, a
// modified scan, with the window and its menus given back and the dialog
// gone; a failure says why and opens nothing. A picture refused as too
// large is told the view's limit that refused it.
TEST(FrameScanning, TheScansEndGivesTheWindowBack)
{
    const SScanLimits limits = ScannerLimits();
    const struct
    {
        const char* what;
        TW_UINT16 transfer;
        TW_UINT16 condition;
        const char* message;
        int64_t limit; // the number the message names; 0: none
    } rows[] = {
        {"picture", TWRC_XFERDONE, 0, nullptr, 0},
        {"scanner lost", TWRC_FAILURE, TWCC_IOERROR, "ID_MESSAGE_SCAN_IOERROR", 0},
        {"fewer lines than announced", TWRC_FAILURE, TWCC_SHORTFRAME, "ID_MESSAGE_SCAN_INCOMPLETE",
         0},
        {"cancelled at the device", TWRC_FAILURE, TWCC_DEVICECANCEL, "ID_MESSAGE_SCAN_DEVICECANCEL",
         0},
        {"cancelled by the user", TWRC_CANCEL, 0, nullptr, 0},
        {"a side longer than the view opens", TWRC_FAILURE, TWCC_SIDETOOLONG,
         "ID_MESSAGE_SCAN_SIDETOOLONG", limits.m_lMaxSide},
        {"more pixels than the view opens", TWRC_FAILURE, TWCC_TOOLARGE, "ID_MESSAGE_SCAN_TOOLARGE",
         limits.m_lMaxPixels},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        SScanRig scan;
        const std::string page = scan.rig.Open("page.bmp");
        scan.Attach();
        scan.script.answers["NativeTransfer"] = row.transfer;
        scan.script.conditions["NativeTransfer"] = row.condition;
        ASSERT_TRUE(scan.rig.m_kCore.OnCommand(ID_FILE_ACQUIRE));
        scan.rig.m_kMessages.m_kKeys.clear();

        // A wake-up that is not the source's changes nothing.
        EXPECT_FALSE(scan.rig.m_kCore.ProcessScannerMessage(0, 0, 0));
        EXPECT_FALSE(scan.rig.m_kCore.IsInterfaceEnabled());
        scan.script.event = MSG_XFERREADY;
        EXPECT_TRUE(scan.rig.m_kCore.ProcessScannerMessage(0, 0, 0));

        EXPECT_EQ(1, scan.window.Count("owner on"));
        EXPECT_EQ(1, scan.script.Count("DisableSource"));
        EXPECT_TRUE(scan.rig.m_kCore.IsInterfaceEnabled());
        EXPECT_EQ(TRUE, scan.rig.m_kWindow.m_bInterface);
        const std::string scanned = CTwainSource::GetScanFilePath();
        struct stat st;
        if (row.transfer == TWRC_XFERDONE)
        {
            EXPECT_TRUE(scan.rig.m_kMessages.m_kKeys.empty());
            EXPECT_EQ(scanned, scan.rig.m_kDocument.m_strPathName);
            EXPECT_EQ(1, scan.rig.m_kCore.m_bScanned);
            EXPECT_EQ(1, scan.rig.View().m_bModified);
            ASSERT_NE(nullptr, scan.rig.View().m_pOriginalImage);
            EXPECT_EQ(40, scan.rig.View().m_pOriginalImage->m_kPixels.m_iWidth);
        }
        else
        {
            if (row.message)
            {
                ASSERT_EQ(1u, scan.rig.m_kMessages.m_kKeys.size());
                EXPECT_EQ(row.message, scan.rig.m_kMessages.m_kKeys[0]);
                EXPECT_EQ("ID_TITTLE_NAME", scan.rig.m_kMessages.m_kCaptions[0]);
                EXPECT_EQ((UINT)(MB_OK | MB_ICONINFORMATION), scan.rig.m_kMessages.m_kFlags[0]);
                std::vector<std::string> named;
                if (row.limit)
                    named.push_back(std::to_string(row.limit));
                EXPECT_EQ(named, scan.rig.m_kMessages.m_kArgs[0]);
            }
            else
                EXPECT_TRUE(scan.rig.m_kMessages.m_kKeys.empty());
            EXPECT_EQ(page, scan.rig.m_kDocument.m_strPathName);
            EXPECT_EQ(0, scan.rig.m_kCore.m_bScanned);
            EXPECT_NE(0, lstat(scanned.c_str(), &st));
        }
    }
}

// Select Scanner Source finds a scanner where none was, and the toolbar's
// buttons are brought up to date; a device list that comes in later does the same. The choice
// and the wake-ups reach the window's side.
TEST(FrameScanning, ANewScannerEnablesScanImage)
{
    SScanRig scan;
    scan.script.answers["GetDefaultSource"] = TWRC_FAILURE;
    scan.Attach();
    EXPECT_FALSE(scan.rig.m_kCore.IsCommandEnabled(ID_FILE_ACQUIRE));

    scan.script.answers.erase("GetDefaultSource");
    const int updates = scan.rig.m_kWindow.m_iToolBarUpdates;
    ASSERT_TRUE(scan.rig.m_kCore.OnCommand(ID_FILE_TWAIN));
    EXPECT_TRUE(scan.script.Has("UserSelectSource"));
    EXPECT_TRUE(scan.rig.m_kCore.IsCommandEnabled(ID_FILE_ACQUIRE));
    EXPECT_GT(scan.rig.m_kWindow.m_iToolBarUpdates, updates);

    SScanRig later;
    later.script.answers["GetDefaultSource"] = TWRC_FAILURE;
    later.Attach();
    later.script.answers.erase("GetDefaultSource");
    later.script.sourcesChanged = true;
    EXPECT_TRUE(later.rig.m_kCore.ProcessScannerMessage(0, 0, 0));
    EXPECT_TRUE(later.rig.m_kCore.IsCommandEnabled(ID_FILE_ACQUIRE));
    EXPECT_GT(later.rig.m_kWindow.m_iToolBarUpdates, 0);

    ITwainWindow& owner = *later.script.owner;
    owner.PostSourceEvent();
    EXPECT_EQ(1, later.window.m_iPosts);
    owner.SetStoredSource("test:1");
    EXPECT_EQ("test:1", later.window.m_kStored);
    EXPECT_EQ("test:1", owner.GetStoredSource());
    owner.UpdateSourceDialog();
    EXPECT_EQ(1, later.window.Count("dialog update"));
}

// A device that could not be opened: Scan Image went ahead at once, and the
// device's answer comes later as a close request that says why. The window
// is given back and the reason shown, as for a failed scan; nothing opens.
TEST(FrameScanning, ADeviceThatCannotBeOpenedSaysWhyWhenItsAnswerComes)
{
    SScanRig scan;
    const std::string page = scan.rig.Open("page.bmp");
    scan.Attach();
    ASSERT_TRUE(scan.rig.m_kCore.OnCommand(ID_FILE_ACQUIRE));
    EXPECT_FALSE(scan.rig.m_kCore.IsInterfaceEnabled());
    EXPECT_TRUE(scan.rig.m_kMessages.m_kKeys.empty());

    scan.script.event = MSG_CLOSEDSREQ;
    scan.script.closeCondition = TWCC_BUSY;
    EXPECT_TRUE(scan.rig.m_kCore.ProcessScannerMessage(0, 0, 0));
    EXPECT_EQ(1, scan.window.Count("owner on"));
    EXPECT_TRUE(scan.rig.m_kCore.IsInterfaceEnabled());
    EXPECT_TRUE(scan.script.Has("CloseSource"));
    ASSERT_EQ(1u, scan.rig.m_kMessages.m_kKeys.size());
    EXPECT_EQ("ID_MESSAGE_SCAN_BUSY", scan.rig.m_kMessages.m_kKeys[0]);
    EXPECT_EQ("ID_TITTLE_NAME", scan.rig.m_kMessages.m_kCaptions[0]);
    EXPECT_EQ((UINT)(MB_OK | MB_ICONINFORMATION), scan.rig.m_kMessages.m_kFlags[0]);
    EXPECT_EQ(page, scan.rig.m_kDocument.m_strPathName);
    EXPECT_EQ(0, scan.rig.m_kCore.m_bScanned);
}

// The frame going while our dialog shows closes the source (the dialog goes
// with it) and the manager.
TEST(FrameScanning, DetachingClosesTheScan)
{
    SScanRig scan;
    scan.Attach();
    ASSERT_TRUE(scan.rig.m_kCore.OnCommand(ID_FILE_ACQUIRE));
    scan.rig.m_kCore.DetachScanner();
    EXPECT_EQ(1, scan.script.Count("DisableSource"));
    EXPECT_TRUE(scan.script.Has("CloseSource"));
    EXPECT_EQ("CloseManager", scan.script.log.back());
    EXPECT_EQ(nullptr, scan.rig.m_kCore.GetScanCommands());
}
