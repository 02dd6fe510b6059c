#include "app/shell/ScanCommands.h"

#include "app/shell/TwainTestUtil.h"
#include "engine/core/Image.h"
#include "platform/twain/SaneManager.h"
#include "platform/twain/SaneSession.h"
#include "platform/twain/SaneSource.h"
#include "support/TestScanners.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>

namespace
{
class ScanCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        script.dib = SmallDib();
        unlink(CTwainSource::GetScanFilePath().c_str());
    }

    CTwainSource::ManagerFactory Factory()
    {
        return [this] { return std::make_unique<CScriptedManager>(script); };
    }

    STwainScript script;
    CTwainFrameRecorder frame{script};
    CScanCommands commands{frame, Factory()};
};
} // namespace

// The frame's creation asks whether a scanner is there.
TEST_F(ScanCommandsTest, CreationAsksForADefaultSource)
{
    commands.OnCreate();
    EXPECT_TRUE(commands.HasScannerSource());
    EXPECT_EQ(std::vector<std::string>({"OpenManager", "GetDefaultSource"}), script.log);

    STwainScript none;
    none.answers["GetDefaultSource"] = TWRC_FAILURE;
    CTwainFrameRecorder owner(none);
    CScanCommands without(owner, [&none] { return std::make_unique<CScriptedManager>(none); });
    without.OnCreate();
    EXPECT_FALSE(without.HasScannerSource());
}

// Without a scanner, Scan Image says so and leaves the frame alone.
TEST_F(ScanCommandsTest, ScanImageWithoutAScannerSaysSo)
{
    script.answers["GetDefaultSource"] = TWRC_FAILURE;
    commands.OnCreate();
    commands.OnScanImage();
    EXPECT_TRUE(script.Has("message ID_MESSAGE_TWAIN"));
    EXPECT_FALSE(script.Has("frame off"));
    EXPECT_FALSE(script.Has("ui off"));
}

// However a scan ends, the frame and its menus and bars come back exactly
// once; only a written picture is announced; only a failure has a message.
TEST_F(ScanCommandsTest, EveryEndGivesTheFrameBackOnce)
{
    struct SCase
    {
        const char* what;
        const char* call;
        TW_UINT16 answer;
        TW_UINT16 condition;
        TW_UINT16 event; // the dialog's news, once the scan runs
        const char* message;
        bool picture;
        TW_UINT16 closeCondition = TWCC_SUCCESS; // why the source asks to close
    };
    const SCase cases[] = {
        {"picture", "", 0, 0, MSG_XFERREADY, nullptr, true},
        {"dialog cancelled", "", 0, 0, MSG_CLOSEDSREQ, nullptr, false},
        {"device not opened, told later", "", 0, 0, MSG_CLOSEDSREQ, "ID_MESSAGE_SCAN_NODEVICE",
         false, TWCC_NODS},
        {"scan cancelled", "NativeTransfer", TWRC_CANCEL, 0, MSG_XFERREADY, nullptr, false},
        {"scanner lost", "NativeTransfer", TWRC_FAILURE, TWCC_IOERROR, MSG_XFERREADY,
         "ID_MESSAGE_SCAN_IOERROR", false},
        {"cancelled before the dialog", "EnableSource", TWRC_CANCEL, 0, MSG_NULL, nullptr, false},
        {"dialog not shown", "EnableSource", TWRC_FAILURE, TWCC_BUMMER, MSG_NULL,
         "ID_MESSAGE_SCAN_FAILED", false},
        {"scanner busy", "OpenSource", TWRC_FAILURE, TWCC_BUSY, MSG_NULL, "ID_MESSAGE_SCAN_BUSY",
         false},
        {"scanner gone", "OpenSource", TWRC_FAILURE, TWCC_NODS, MSG_NULL,
         "ID_MESSAGE_SCAN_NODEVICE", false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        STwainScript run;
        run.dib = SmallDib();
        run.answers[c.call] = c.answer;
        run.conditions[c.call] = c.condition;
        CTwainFrameRecorder owner(run);
        CScanCommands scan(owner, [&run] { return std::make_unique<CScriptedManager>(run); });
        scan.OnCreate();
        scan.OnScanImage();
        EXPECT_EQ(1, run.Count("frame off"));
        EXPECT_EQ(1, run.Count("ui off"));
        run.event = c.event;
        run.closeCondition = c.closeCondition;
        for (int i = 0; i < 3; i++)
            scan.ProcessMessage(0, 0, 0);
        EXPECT_EQ(1, run.Count("frame on"));
        EXPECT_EQ(1, run.Count("ui on"));
        EXPECT_EQ(c.picture ? 1 : 0, run.Count("image ready"));
        int messages = 0;
        for (const std::string& entry : run.log)
            messages += entry.rfind("message ", 0) == 0;
        EXPECT_EQ(c.message ? 1 : 0, messages);
        if (c.message)
        {
            EXPECT_TRUE(run.Has(std::string("message ") + c.message));
        }
        struct stat st;
        EXPECT_EQ(c.picture, lstat(CTwainSource::GetScanFilePath().c_str(), &st) == 0);
        EXPECT_EQ(c.picture, !scan.GetScanner()->GetScanPath().empty());
        EXPECT_FALSE(scan.GetScanner()->IsSourceOpen());
        scan.OnDestroy();
    }
}

// Scan Image starts with a fresh scanner: the old one closes its manager
// first.
TEST_F(ScanCommandsTest, ScanImageReplacesTheScanner)
{
    commands.OnCreate();
    script.log.clear();
    commands.OnScanImage();
    ASSERT_GE(script.log.size(), 2u);
    EXPECT_EQ("CloseManager", script.log[0]);
    EXPECT_EQ("OpenManager", script.log[1]);
    EXPECT_NE(nullptr, commands.GetScanner());
    commands.OnDestroy();
    EXPECT_EQ(nullptr, commands.GetScanner());
    EXPECT_TRUE(script.Has("CloseSource"));
    EXPECT_EQ("CloseManager", script.log.back());
}

// Select Scanner Source runs the selection and asks for the default again.
TEST_F(ScanCommandsTest, SelectSourceUpdatesWhetherAScannerIsThere)
{
    script.answers["GetDefaultSource"] = TWRC_FAILURE;
    commands.OnCreate();
    EXPECT_FALSE(commands.HasScannerSource());
    script.answers.erase("GetDefaultSource");
    commands.OnSelectSource();
    EXPECT_TRUE(script.Has("UserSelectSource"));
    EXPECT_TRUE(commands.HasScannerSource());
}

// A device list that comes in later is asked about again and the frame told,
// but not while a source is open, whose identity the question would replace.
TEST_F(ScanCommandsTest, ALaterDeviceListIsAskedAbout)
{
    script.answers["GetDefaultSource"] = TWRC_FAILURE;
    commands.OnCreate();
    EXPECT_FALSE(commands.HasScannerSource());
    script.answers.erase("GetDefaultSource");
    script.sourcesChanged = true;
    EXPECT_TRUE(commands.ProcessMessage(0, 0, 0));
    EXPECT_TRUE(commands.HasScannerSource());
    EXPECT_EQ(1, script.Count("sources changed"));

    commands.OnScanImage();
    int asked = script.Count("GetDefaultSource");
    script.sourcesChanged = true;
    commands.ProcessMessage(0, 0, 0);
    EXPECT_EQ(asked, script.Count("GetDefaultSource"));
    EXPECT_EQ(1, script.Count("sources changed"));
}

namespace
{
using namespace std::chrono_literals;

// The frame over SANE's test device. Its scan dialog shows at once; once the
// device has answered it sets what the test asks, and once those settings
// are answered it presses Scan. Wake-ups are counted so that the test hands
// the frame's messages to the scanner as the frame's message loop would.
class CTestDeviceFrame : public CTwainFrameRecorder
{
public:
    using CTwainFrameRecorder::CTwainFrameRecorder;
    void PostSourceEvent() override
    {
        std::lock_guard<std::mutex> guard(lock);
        wakes++;
        changed.notify_all();
    }
    bool ShowSourceDialog(IScanSource& source) override
    {
        shown = &source;
        Drive();
        return true;
    }
    void HideSourceDialog() override { shown = nullptr; }
    void UpdateSourceDialog() override { Drive(); }
    std::string GetStoredSource() override { return stored; }
    bool WaitForWake(int count)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, 120s, [&] { return wakes >= count; });
    }

    // What the dialog sets before it presses Scan: by default colour and a
    // picture that differs from place to place, so that rows and channels
    // out of order would show.
    std::string mode = "Color";
    int resolution = 75;
    std::vector<std::pair<std::string, std::string>> options = {{"test-picture", "Color pattern"}};
    std::string stored;
    std::mutex lock;
    std::condition_variable changed;
    int wakes = 0;

private:
    void Drive()
    {
        // As our dialog: nothing to press for a device that could not be opened.
        TW_UINT16 failure = TWCC_SUCCESS;
        CSaneSource* opened = dynamic_cast<CSaneSource*>(shown);
        if (!shown || shown->IsWaiting() || scanned || (opened && opened->HasOpenFailed(failure)))
            return;
        if (!configured)
        {
            configured = true;
            if (!mode.empty())
            {
                EXPECT_TRUE(shown->SetMode(mode));
            }
            if (resolution)
            {
                EXPECT_TRUE(shown->SetResolution(resolution));
            }
            CSaneSource* device = dynamic_cast<CSaneSource*>(shown);
            EXPECT_TRUE(device != nullptr);
            for (const auto& option : options)
                EXPECT_TRUE(device && device->SetOption(option.first, option.second))
                    << option.first;
            if (shown->IsWaiting())
                return; // the answers come as wake-ups
        }
        scanned = true;
        EXPECT_FALSE(shown->TakeRefused());
        EXPECT_TRUE(shown->Scan());
    }

    IScanSource* shown = nullptr;
    bool configured = false;
    bool scanned = false;
};

// The scanner made with the frame, once the device list is in.
void WaitForTheTestDevice(CScanCommands& commands)
{
    commands.OnCreate();
    CSaneSession::Get()->WaitForLookup();
    for (int i = 0; i < 3 && !commands.HasScannerSource(); i++)
        commands.ProcessMessage(0, 0, 0);
}

// Hands the frame's messages to the scanner until the frame has its
// interface back.
void RunTheScan(CScanCommands& commands, CTestDeviceFrame& frame, STwainScript& script)
{
    for (int wake = 1; script.Count("ui on") == 0 && frame.WaitForWake(wake); wake++)
        commands.ProcessMessage(0, 0, 0);
}
} // namespace

// A real scan: SANE's test device in the helper, our dialog, the worker, the
// bitmap, the file in the private folder; the engine's image reads it back
// as the picture the scanner sent.
TEST(ScanCommandsSane, ScansFromTheTestDeviceIntoAPictureTheEngineReads)
{
    UseTestScanners();
    STwainScript script;
    CTestDeviceFrame frame(script);
    CScanCommands commands(frame);
    WaitForTheTestDevice(commands);
    ASSERT_TRUE(commands.HasScannerSource());

    commands.OnScanImage();
    ASSERT_TRUE(commands.GetScanner()->IsSourceEnabled());
    RunTheScan(commands, frame, script);
    ASSERT_TRUE(script.Has("image ready"));
    EXPECT_EQ(1, script.Count("ui on"));
    EXPECT_FALSE(script.Has("message ID_MESSAGE_SCAN_FAILED"));

    const std::string path = commands.GetScanner()->GetScanPath();
    struct stat st;
    ASSERT_EQ(0, lstat(path.c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(file.size(), 54u);
    const int width = file[18] | file[19] << 8;
    const int height = file[22] | file[23] << 8;
    const size_t row = ((size_t)width * 3 + 3) / 4 * 4;

    KD::CImage image;
    ASSERT_TRUE(image.LoadFile(path.c_str()));
    ASSERT_EQ(width, image.m_kPixels.m_iWidth);
    ASSERT_EQ(height, image.m_kPixels.m_iHeight);
    EXPECT_EQ(75, image.m_kPixels.m_iDpiX);
    CBlockLock lock(image.m_kPixels.m_uiBlock);
    const unsigned char* pixels = lock.GetPointer(image.m_kPixels.m_pucPixels);
    ASSERT_NE(nullptr, pixels);
    const int bytes = image.m_kPixels.m_iBytesPerPixel;
    ASSERT_GE(bytes, 3);
    // The file's rows run bottom-up in B, G, R; the image's top-down.
    int checked = 0;
    std::set<uint32_t> colours;
    for (int y : {0, height / 3, height / 2, height - 1})
        for (int x : {0, width / 4, width / 2, width - 1})
        {
            const uint8_t* fromFile = file.data() + 54 + (size_t)(height - 1 - y) * row + 3 * x;
            const unsigned char* fromImage =
                pixels + (size_t)y * image.m_kPixels.m_iStride + (size_t)x * bytes;
            EXPECT_EQ(fromFile[0], fromImage[0]) << x << "," << y;
            EXPECT_EQ(fromFile[1], fromImage[1]) << x << "," << y;
            EXPECT_EQ(fromFile[2], fromImage[2]) << x << "," << y;
            colours.insert(fromImage[0] | fromImage[1] << 8 | fromImage[2] << 16);
            checked++;
        }
    EXPECT_EQ(16, checked);
    EXPECT_GT(colours.size(), 2u);
    lock.Unlock();

    commands.OnDestroy();
    EXPECT_NE(0, lstat(path.c_str(), &st)); // the scan's file goes with its scanner
}

// A three-pass scanner that does not tell the height, sending a picture of
// 5196 x 8031 pixels, more than the view opens: the scan is refused as too
// large, as soon as its first frame passes the largest picture, and the
// frame is given back with the reason, which names the most pixels the view
// opens.
TEST(ScanCommandsSane, AScanLargerThanTheViewOpensIsRefused)
{
    UseTestScanners();
    STwainScript script;
    CTestDeviceFrame frame(script);
    frame.resolution = 1200;
    // The device's reader paced, so that the scan's end finds it waiting
    // between writes, where the backend's cancel may stop it safely.
    frame.options = {{"three-pass", "true"}, {"hand-scanner", "true"},
                     {"read-limit", "true"}, {"read-limit-size", "65536"},
                     {"read-delay", "true"}, {"read-delay-duration", "1000"}};
    CScanCommands commands(frame);
    WaitForTheTestDevice(commands);
    ASSERT_TRUE(commands.HasScannerSource());

    commands.OnScanImage();
    ASSERT_TRUE(commands.GetScanner()->IsSourceEnabled());
    RunTheScan(commands, frame, script);
    EXPECT_TRUE(script.Has("message ID_MESSAGE_SCAN_TOOLARGE"));
    EXPECT_EQ(std::vector<std::vector<std::string>>{{std::to_string(ScannerLimits().m_lMaxPixels)}},
              script.messageArgs);
    EXPECT_FALSE(script.Has("image ready"));
    EXPECT_EQ(1, script.Count("ui on"));
    commands.OnDestroy();
}

// A scanner that fails in the helper: the scan is given up with the message
// of its own failure, the frame given back once, and nothing opened. A read
// that blocks, sending nothing for the idle limit (made short: at whatever
// step it ends, the scan ends the same way), is a scanner gone quiet; an
// opening that does not answer within its limit (a few seconds, where the
// helper is long in the backend's opening) is a scanner that could not be
// opened; a helper that crashes while a child its backend forked holds its
// socket is a failed scan, told at once, long before the idle limit. No row
// waits for a limit it keeps at the usual length.
TEST(ScanCommandsSane, AScannerThatFailsInTheHelperIsGivenUpWithItsMessage)
{
    const struct
    {
        const char* device;
        std::chrono::milliseconds idleLimit;
        std::chrono::milliseconds openLimit;
        const char* message;
    } rows[] = {
        {"plennixstall:deaf", 300ms, SCAN_OPEN_LIMIT, "ID_MESSAGE_SCAN_NODATA"},
        {"plennixstall:opens-never", SCAN_IDLE_LIMIT, 3s, "ID_MESSAGE_SCAN_NODEVICE"},
        {"plennixstall:crashes+child", SCAN_IDLE_LIMIT, SCAN_OPEN_LIMIT, "ID_MESSAGE_SCAN_FAILED"},
    };
    UseTestScanners();
    CStallScanners stall;
    CSaneSession::Get()->Refresh();
    CSaneSession::Get()->WaitForLookup();
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.device);
        STwainScript script;
        CTestDeviceFrame frame(script);
        frame.stored = row.device;
        frame.mode.clear();
        frame.resolution = 0;
        frame.options.clear();
        CScanCommands commands(frame,
                               [&row]
                               {
                                   SScanLimits limits;
                                   limits.m_kIdleLimit = row.idleLimit;
                                   limits.m_kOpenLimit = row.openLimit;
                                   return CreateSaneManager(limits);
                               });
        WaitForTheTestDevice(commands);
        ASSERT_TRUE(commands.HasScannerSource());

        const auto started = std::chrono::steady_clock::now();
        commands.OnScanImage();
        ASSERT_TRUE(commands.GetScanner()->IsSourceEnabled());
        RunTheScan(commands, frame, script);
        EXPECT_LT(std::chrono::steady_clock::now() - started, SCAN_IDLE_LIMIT / 2);
        EXPECT_TRUE(script.Has(std::string("message ") + row.message));
        EXPECT_EQ(1, script.Count("message " + std::string(row.message)));
        EXPECT_FALSE(script.Has("image ready"));
        EXPECT_EQ(1, script.Count("frame on"));
        EXPECT_EQ(1, script.Count("ui on"));
        commands.OnDestroy();
    }
}

// A search for scanners that does not finish (its helper crashes in the
// look-up, or it runs out: the limit made short once the backend is in it)
// hides no scanner: the frame is told of it, Scan Image stays enabled for
// the stored scanner, and it scans.
TEST(ScanCommandsSane, AFailedSearchLeavesTheStoredScannerToScan)
{
    UseTestScanners();
    CSaneSession* session = CSaneSession::Get();
    // A list known before, so that the frame's own look-up does not run
    // into the stalling backend's.
    session->EnsureLookup();
    session->WaitForLookup();
    for (bool crashes : {true, false})
    {
        SCOPED_TRACE(crashes ? "the look-up crashes" : "the look-up runs out");
        CStallScanners stall(CStallScanners::HELD);
        if (crashes)
            stall.CrashTheLookUp();
        STwainScript script;
        CTestDeviceFrame frame(script);
        frame.stored = "test:0";
        CScanCommands commands(frame);
        WaitForTheTestDevice(commands);
        ASSERT_TRUE(commands.HasScannerSource());

        ASSERT_TRUE(stall.StartLookUp());
        if (!crashes)
            session->LimitRunningLookup(300ms);
        session->WaitForLookup();
        ASSERT_TRUE(session->HasSearchFailed());
        EXPECT_TRUE(commands.ProcessMessage(0, 0, 0));
        EXPECT_EQ(1, script.Count("sources changed"));
        EXPECT_TRUE(commands.HasScannerSource());

        commands.OnScanImage();
        ASSERT_TRUE(commands.GetScanner()->IsSourceEnabled());
        RunTheScan(commands, frame, script);
        EXPECT_TRUE(script.Has("image ready"));
        EXPECT_FALSE(script.Has("message ID_MESSAGE_SCAN_FAILED"));
        commands.OnDestroy();
    }
}
