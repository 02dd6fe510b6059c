#include "platform/twain/SaneSource.h"

#include "platform/twain/HelperScanDevice.h"
#include "platform/twain/SaneTestUtil.h"
#include "platform/twain/ScannerClient.h"
#include "support/TestScanners.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>

namespace
{
using namespace std::chrono_literals;

class SaneSourceTest : public ::testing::Test
{
protected:
    void SetUp() override { UseTestScanners(); }

    // A device opened in a helper of its own; the helper has answered.
    std::unique_ptr<CSaneSource> Open(const char* name = "test:0",
                                      const SScanLimits& limits = SScanLimits())
    {
        SScanDevice device{name, "Noname", "frontend-tester", "virtual device"};
        auto source = CSaneSource::Open(
            device, [this] { m_wake.Post(); }, limits);
        EXPECT_TRUE(WaitUntil([&] { return !source->IsOpening(); }));
        TW_UINT16 condition = TWCC_BUMMER;
        EXPECT_FALSE(source->HasOpenFailed(condition)) << condition;
        return source;
    }

    // Sets an option and waits for the scanner's answer; true when taken.
    static bool Set(CSaneSource& source, const std::string& name, const std::string& value)
    {
        if (!source.SetOption(name, value))
            return false;
        EXPECT_TRUE(WaitUntil([&] { return !source.IsWaiting(); }));
        return !source.TakeRefused();
    }

    // A slow scan, let run until its first bytes are in, so that what stops
    // it meets a device that is reading.
    void StartSlowScan(CSaneSource& source)
    {
        ASSERT_TRUE(Set(source, "resolution", "600"));
        ASSERT_TRUE(Set(source, "read-limit", "true"));
        ASSERT_TRUE(Set(source, "read-limit-size", "1000"));
        ASSERT_TRUE(Set(source, "read-delay", "true"));
        ASSERT_TRUE(Set(source, "read-delay-duration", "200000"));
        ASSERT_TRUE(source.Scan());
        ASSERT_TRUE(WaitUntil([&] { return source.GetProgress() > 0; }));
        ASSERT_TRUE(source.IsScanning());
    }

    // Scans and waits for the worker's word that the scan ended.
    TW_UINT16 ScanAndTake(CSaneSource& source, std::vector<uint8_t>& dib, TW_UINT16& condition)
    {
        EXPECT_TRUE(source.Scan());
        EXPECT_TRUE(WaitUntil([&] { return source.HasEnded(); }));
        return source.TakeBitmap(dib, condition);
    }

    CWakeCounter m_wake;
};

uint32_t Le32(const std::vector<uint8_t>& dib, size_t at)
{
    return dib[at] | dib[at + 1] << 8 | dib[at + 2] << 16 | (uint32_t)dib[at + 3] << 24;
}

// Whether the process has gone and been collected.
bool Gone(pid_t pid)
{
    return WaitUntil([pid] { return kill(pid, 0) != 0; });
}
} // namespace

// The device's modes and resolutions come with the answer to the opening; a
// setting is sent, and what the scanner offers then comes with its answer. A
// setting it refuses is told once.
TEST_F(SaneSourceTest, OffersModesAndResolutions)
{
    SScanDevice device{"test:0", "Noname", "frontend-tester", "virtual device"};
    auto source = CSaneSource::Open(
        device, [this] { m_wake.Post(); }, SScanLimits());
    ASSERT_TRUE(source);
    EXPECT_EQ("Noname frontend-tester", source->GetDeviceLabel());
    // Opening answers at once; nothing to choose until the helper answers,
    // and the window is woken then.
    EXPECT_TRUE(WaitUntil([&] { return !source->IsOpening(); }));
    EXPECT_TRUE(m_wake.WaitFor(1));
    EXPECT_TRUE(source->TakeSettingsChanged());
    EXPECT_FALSE(source->TakeSettingsChanged());
    EXPECT_EQ(std::vector<std::string>({"Gray", "Color"}), source->GetModes());
    EXPECT_EQ("Gray", source->GetMode());
    EXPECT_TRUE(source->SetMode("Color"));
    EXPECT_TRUE(WaitUntil([&] { return !source->IsWaiting(); }));
    EXPECT_EQ("Color", source->GetMode());
    EXPECT_FALSE(source->TakeRefused());
    EXPECT_TRUE(source->TakeSettingsChanged());
    EXPECT_FALSE(source->SetMode("Infrared"));
    EXPECT_EQ("Color", source->GetMode());

    // The device takes 1 to 1200 dpi: the usual steps within it are offered.
    std::vector<int> dpi = source->GetResolutions();
    EXPECT_EQ(std::vector<int>({50, 75, 100, 150, 200, 240, 300, 400, 600, 1200}), dpi);
    EXPECT_EQ(50, source->GetResolution());
    EXPECT_TRUE(source->SetResolution(300));
    EXPECT_TRUE(WaitUntil([&] { return !source->IsWaiting(); }));
    EXPECT_EQ(300, source->GetResolution());
    EXPECT_FALSE(source->SetResolution(333));
    EXPECT_EQ(300, source->GetResolution());

    EXPECT_FALSE(Set(*source, "no-such-option", "1"));
    EXPECT_FALSE(Set(*source, "depth", "eight"));
    EXPECT_FALSE(Set(*source, "mode", std::string(300, 'x')));
    EXPECT_FALSE(source->TakeRefused()); // told once
    EXPECT_EQ("Color", source->GetMode());
    EXPECT_TRUE(Set(*source, "depth", "16"));
}

// A device that is not there: the opening answers at once, the failure
// comes with the helper's answer, and the source offers nothing.
TEST_F(SaneSourceTest, OpeningAMissingDeviceFails)
{
    SScanDevice device{"nosuchbackend:0", "", "", ""};
    auto source = CSaneSource::Open(
        device, [this] { m_wake.Post(); }, SScanLimits());
    ASSERT_TRUE(source);
    ASSERT_TRUE(m_wake.WaitFor(1));
    TW_UINT16 condition = TWCC_SUCCESS;
    EXPECT_TRUE(source->HasOpenFailed(condition));
    EXPECT_EQ(TWCC_NODS, condition);
    EXPECT_FALSE(source->IsOpening());
    EXPECT_FALSE(source->Scan());
    EXPECT_FALSE(source->SetOption("mode", "Color"));
    EXPECT_TRUE(source->GetModes().empty());
}

// Every kind of frame the test device sends ends as a bitmap of the size the
// image information gives, with the test picture's colour.
TEST_F(SaneSourceTest, ScansEveryKindIntoABitmap)
{
    struct SCase
    {
        const char* what;
        std::vector<std::pair<std::string, std::string>> options;
        int bits;
        uint8_t firstByte;
    };
    const SCase cases[] = {
        {"grey 8", {{"mode", "Gray"}, {"depth", "8"}, {"test-picture", "Solid black"}}, 8, 0},
        {"grey 16", {{"mode", "Gray"}, {"depth", "16"}, {"test-picture", "Solid white"}}, 8, 255},
        {"line art black",
         {{"mode", "Gray"}, {"depth", "1"}, {"test-picture", "Solid black"}},
         1,
         0x00},
        {"line art white",
         {{"mode", "Gray"}, {"depth", "1"}, {"test-picture", "Solid white"}},
         1,
         0xFF},
        {"colour 8", {{"mode", "Color"}, {"depth", "8"}, {"test-picture", "Solid white"}}, 24, 255},
        {"colour 16",
         {{"mode", "Color"}, {"depth", "16"}, {"test-picture", "Solid white"}},
         24,
         255},
        {"three-pass",
         {{"mode", "Color"},
          {"three-pass", "true"},
          {"three-pass-order", "GBR"},
          {"test-picture", "Solid white"}},
         24,
         255},
        {"hand scanner",
         {{"mode", "Gray"}, {"hand-scanner", "true"}, {"test-picture", "Solid white"}},
         8,
         255},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto source = Open();
        ASSERT_TRUE(source);
        for (const auto& option : c.options)
            ASSERT_TRUE(Set(*source, option.first, option.second)) << option.first;
        std::vector<uint8_t> dib;
        TW_UINT16 condition = TWCC_BUMMER;
        ASSERT_EQ(TWRC_XFERDONE, ScanAndTake(*source, dib, condition));
        EXPECT_EQ(TWCC_SUCCESS, condition);
        STwImageInfo info;
        ASSERT_TRUE(source->GetImageInfo(info));
        EXPECT_EQ(c.bits, info.m_sBitsPerPixel);
        EXPECT_EQ(50, info.m_iXResolution);
        ASSERT_GT(info.m_iImageWidth, 0);
        ASSERT_GT(info.m_iImageLength, 0);

        ASSERT_GE(dib.size(), 40u);
        int32_t width = (int32_t)Le32(dib, 4);
        int32_t height = (int32_t)Le32(dib, 8);
        EXPECT_EQ(info.m_iImageWidth, width);
        EXPECT_EQ(info.m_iImageLength, height);
        EXPECT_EQ(c.bits, dib[14]);
        size_t table = c.bits == 24 ? 0 : 4u << c.bits;
        size_t row = ((size_t)c.bits * width + 31) / 32 * 4;
        ASSERT_EQ(40 + table + row * height, dib.size());
        EXPECT_EQ(c.firstByte, dib[40 + table]);
        EXPECT_EQ(c.firstByte, dib[40 + table + row * (height - 1)]);
    }
}

// The test device's colour pattern in 1-bit colour, 157 pixels a line at 50
// dpi, so that the last byte of each channel is part padding: the one-pass
// frame, a byte of each channel for every 8 pixels, makes the same bitmap as
// the three frames of a three-pass scan, pixel for pixel, with all eight
// colours in it.
TEST_F(SaneSourceTest, OneBitColourIsTheSameInOnePassAndInThree)
{
    std::vector<uint8_t> dibs[2];
    for (bool three : {false, true})
    {
        SCOPED_TRACE(three ? "three-pass" : "one pass");
        auto source = Open();
        ASSERT_TRUE(source);
        for (const auto& option : std::vector<std::pair<std::string, std::string>>{
                 {"mode", "Color"},
                 {"depth", "1"},
                 {"test-picture", "Color pattern"},
                 {"three-pass", three ? "true" : "false"}})
            ASSERT_TRUE(Set(*source, option.first, option.second)) << option.first;
        TW_UINT16 condition = TWCC_BUMMER;
        ASSERT_EQ(TWRC_XFERDONE, ScanAndTake(*source, dibs[three], condition));
        EXPECT_EQ(TWCC_SUCCESS, condition);
        ASSERT_GE(dibs[three].size(), 40u);
        EXPECT_EQ(24, dibs[three][14]);
    }
    const std::vector<uint8_t>& onePass = dibs[0];
    const std::vector<uint8_t>& threePass = dibs[1];
    const int32_t width = (int32_t)Le32(onePass, 4);
    const int32_t height = (int32_t)Le32(onePass, 8);
    EXPECT_EQ(157, width);
    ASSERT_GT(height, 0);
    ASSERT_EQ(std::vector<uint8_t>(onePass.begin(), onePass.begin() + 40),
              std::vector<uint8_t>(threePass.begin(), threePass.begin() + 40));
    const size_t row = ((size_t)width * 3 + 3) / 4 * 4;
    ASSERT_EQ(40 + row * height, onePass.size());
    ASSERT_EQ(onePass.size(), threePass.size());

    int wrong = 0;
    std::string first;
    std::set<uint32_t> colours;
    for (int32_t y = 0; y < height; y++)
        for (int32_t x = 0; x < width; x++)
        {
            const size_t at = 40 + (size_t)y * row + 3 * (size_t)x;
            const uint32_t one = onePass[at] | onePass[at + 1] << 8 | onePass[at + 2] << 16;
            const uint32_t three = threePass[at] | threePass[at + 1] << 8 | threePass[at + 2] << 16;
            colours.insert(three);
            if (one != three && wrong++ == 0)
                first = std::to_string(x) + "," + std::to_string(height - 1 - y);
        }
    EXPECT_EQ(0, wrong) << "of " << width * height << " pixels differ, the first at " << first;
    EXPECT_EQ(8u, colours.size());
}

// A device that reports a failure ends the scan with its reason, and no
// picture; a scan that ends before its announced lines is incomplete. A read
// the device calls invalid is a failed scan, not a device that is missing.
TEST_F(SaneSourceTest, DeviceFailuresEndTheScanWithTheirReason)
{
    const std::pair<const char*, TW_UINT16> cases[] = {
        {"SANE_STATUS_IO_ERROR", TWCC_IOERROR}, {"SANE_STATUS_JAMMED", TWCC_PAPERJAM},
        {"SANE_STATUS_NO_DOCS", TWCC_NOMEDIA},  {"SANE_STATUS_COVER_OPEN", TWCC_COVEROPEN},
        {"SANE_STATUS_DEVICE_BUSY", TWCC_BUSY}, {"SANE_STATUS_ACCESS_DENIED", TWCC_DENIED},
        {"SANE_STATUS_NO_MEM", TWCC_LOWMEMORY}, {"SANE_STATUS_CANCELLED", TWCC_DEVICECANCEL},
        {"SANE_STATUS_EOF", TWCC_SHORTFRAME},   {"SANE_STATUS_INVAL", TWCC_BUMMER},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        auto source = Open();
        ASSERT_TRUE(source);
        ASSERT_TRUE(Set(*source, "read-return-value", c.first));
        std::vector<uint8_t> dib;
        TW_UINT16 condition = TWCC_SUCCESS;
        EXPECT_EQ(TWRC_FAILURE, ScanAndTake(*source, dib, condition));
        EXPECT_EQ(c.second, condition);
        EXPECT_EQ(c.second, source->GetEndCondition());
        EXPECT_FALSE(source->WasCancelled());
        EXPECT_TRUE(dib.empty());
    }
}

// A slow scan is stopped by Cancel: it ends as cancelled. While it runs the
// options cannot change and the dialog reads the values it had. The next
// source scans as usual.
TEST_F(SaneSourceTest, CancelStopsARunningScan)
{
    {
        auto source = Open();
        ASSERT_TRUE(source);
        StartSlowScan(*source);
        EXPECT_FALSE(source->Scan());
        EXPECT_FALSE(source->SetMode("Color"));
        EXPECT_FALSE(source->SetOption("depth", "16"));
        EXPECT_EQ("Gray", source->GetMode());
        EXPECT_EQ(600, source->GetResolution());
        EXPECT_LT(source->GetProgress(), 100);

        const int before = m_wake.Count();
        source->Cancel();
        ASSERT_TRUE(m_wake.WaitFor(before + 1));
        std::vector<uint8_t> dib;
        TW_UINT16 condition = TWCC_BUMMER;
        EXPECT_TRUE(source->WasCancelled());
        EXPECT_EQ(TWRC_CANCEL, source->TakeBitmap(dib, condition));
        EXPECT_TRUE(dib.empty());
        // Taken once.
        EXPECT_EQ(TWRC_FAILURE, source->TakeBitmap(dib, condition));
    }
    auto next = Open();
    ASSERT_TRUE(next);
    std::vector<uint8_t> dib;
    TW_UINT16 condition = TWCC_BUMMER;
    EXPECT_EQ(TWRC_XFERDONE, ScanAndTake(*next, dib, condition));
}

// Closing while a scan runs stops it; the device can be opened again.
TEST_F(SaneSourceTest, ClosingStopsARunningScan)
{
    {
        auto source = Open();
        ASSERT_TRUE(source);
        StartSlowScan(*source);
    }
    auto again = Open();
    ASSERT_TRUE(again);
    std::vector<uint8_t> dib;
    TW_UINT16 condition = TWCC_BUMMER;
    EXPECT_EQ(TWRC_XFERDONE, ScanAndTake(*again, dib, condition));
}

// The dialog's Cancel with no scan running asks for the source to close.
TEST_F(SaneSourceTest, CancelWithoutAScanAsksToClose)
{
    auto source = Open();
    ASSERT_TRUE(source);
    const int before = m_wake.Count();
    EXPECT_FALSE(source->TakeCloseRequest());
    source->Cancel();
    EXPECT_EQ(before + 1, m_wake.Count());
    EXPECT_TRUE(source->TakeCloseRequest());
    EXPECT_FALSE(source->TakeCloseRequest());
}

// A device whose read blocks: Cancel ends the scan at once (the time is
// recorded; the test asserts only that the idle limit did not end it), as
// cancelled. One that hears the cancel (and answers within the cancel's
// grace) keeps its helper; one that does not has its helper killed and
// collected after the grace. Either way the next scan, in a fresh helper,
// reads SANE's test device.
TEST_F(SaneSourceTest, CancelEndsABlockedReadLongBeforeTheIdleLimit)
{
    for (bool hears : {true, false})
    {
        SCOPED_TRACE(hears ? "hears the cancel" : "deaf to it");
        pid_t pid = -1;
        {
            CStallScanners stall;
            auto source = Open(hears ? "plennixstall:hears-cancel" : "plennixstall:deaf");
            ASSERT_TRUE(source);
            pid = CScannerClient::Get().GetHelperPid(source->GetHelper());
            ASSERT_GT(pid, 0);
            ASSERT_TRUE(source->Scan());
            // The first line comes, then the read blocks.
            ASSERT_TRUE(WaitUntil([&] { return source->GetProgress() > 0; }));
            std::this_thread::sleep_for(50ms);
            ASSERT_TRUE(source->IsScanning());

            const auto cancelled = std::chrono::steady_clock::now();
            source->Cancel();
            ASSERT_TRUE(WaitUntil([&] { return source->HasEnded(); }));
            const auto took = std::chrono::steady_clock::now() - cancelled;
            EXPECT_LT(took, SCAN_IDLE_LIMIT / 2);
            RecordProperty(
                hears ? "cancel_heard_ms" : "cancel_deaf_ms",
                (int)std::chrono::duration_cast<std::chrono::milliseconds>(took).count());
            EXPECT_TRUE(source->WasCancelled());
            std::vector<uint8_t> dib;
            TW_UINT16 condition = TWCC_BUMMER;
            EXPECT_EQ(TWRC_CANCEL, source->TakeBitmap(dib, condition));
            if (!hears)
            {
                EXPECT_TRUE(Gone(pid));
            }
            else if (took < CHelperScanDevice::CANCEL_GRACE)
            {
                // It answered within the cancel's grace. (Past it, on a
                // machine too busy for the answer to come in time, it is
                // killed at the grace as a deaf one is.)
                EXPECT_EQ(0, kill(pid, 0)) << "the helper that heard the cancel was killed";
            }
        }
        EXPECT_TRUE(Gone(pid)); // retired with its source
        auto next = Open();
        ASSERT_TRUE(next);
        EXPECT_NE(pid, CScannerClient::Get().GetHelperPid(next->GetHelper()));
        std::vector<uint8_t> dib;
        TW_UINT16 condition = TWCC_BUMMER;
        EXPECT_EQ(TWRC_XFERDONE, ScanAndTake(*next, dib, condition));
    }
}

// A read that stays blocked with no byte for the idle limit (made short
// here) ends the scan with TWCC_NODATA, not as a cancel, and its helper is
// killed, whether or not the device hears a cancel.
TEST_F(SaneSourceTest, AReadBlockedPastTheIdleLimitEndsTheScan)
{
    SScanLimits limits;
    limits.m_kIdleLimit = 300ms;
    for (const char* name : {"plennixstall:hears-cancel", "plennixstall:deaf"})
    {
        SCOPED_TRACE(name);
        CStallScanners stall;
        auto source = Open(name, limits);
        ASSERT_TRUE(source);
        const pid_t pid = CScannerClient::Get().GetHelperPid(source->GetHelper());
        std::vector<uint8_t> dib;
        TW_UINT16 condition = TWCC_BUMMER;
        EXPECT_EQ(TWRC_FAILURE, ScanAndTake(*source, dib, condition));
        EXPECT_EQ(TWCC_NODATA, condition);
        EXPECT_FALSE(source->WasCancelled());
        EXPECT_TRUE(Gone(pid));
    }
}

// A device whose opening never comes back: past the opening's limit (made
// short once the helper is in the backend) its helper is killed and the
// opening fails as a device that could not be opened.
TEST_F(SaneSourceTest, AnOpeningPastItsLimitFailsAsADeviceNotThere)
{
    CStallScanners stall;
    SScanDevice device{"plennixstall:opens-never", "", "", ""};
    auto source = CSaneSource::Open(
        device, [this] { m_wake.Post(); }, SScanLimits());
    ASSERT_TRUE(stall.WaitForOpening(*source));
    const pid_t pid = CScannerClient::Get().GetHelperPid(source->GetHelper());
    ASSERT_GT(pid, 0);
    const auto limited = std::chrono::steady_clock::now();
    CScannerClient::Get().SetRunLimit(source->GetHelper(), 300ms);
    ASSERT_TRUE(WaitUntil([&] { return !source->IsOpening(); })) << "no end to the opening";
    EXPECT_GE(std::chrono::steady_clock::now() - limited, 300ms);
    TW_UINT16 condition = TWCC_SUCCESS;
    EXPECT_TRUE(source->HasOpenFailed(condition));
    EXPECT_EQ(TWCC_NODS, condition);
    EXPECT_TRUE(m_wake.WaitFor(1));
    EXPECT_FALSE(source->Scan());
    EXPECT_TRUE(Gone(pid));
}

// A device that never answers a setting: past the opening's limit (cut short
// here once the setting is under way) its helper is killed, and the source
// fails as a device that could not be opened; the dialog waits no longer.
TEST_F(SaneSourceTest, ASettingPastItsLimitFailsAsADeviceNotThere)
{
    CStallScanners stall;
    auto source = Open("plennixstall:sets-never");
    ASSERT_TRUE(source);
    const pid_t pid = CScannerClient::Get().GetHelperPid(source->GetHelper());
    ASSERT_GT(pid, 0);
    ASSERT_EQ(std::vector<int>({75}), source->GetResolutions());
    const int before = m_wake.Count();
    ASSERT_TRUE(source->SetResolution(75));
    ASSERT_TRUE(stall.WaitForStuck([pid] { return !IsDead(pid); }));
    EXPECT_TRUE(source->IsWaiting());
    CScannerClient::Get().SetRunLimit(source->GetHelper(), 300ms);
    ASSERT_TRUE(WaitWithin(20s, [&] { return !source->IsWaiting(); })) << "no end to the setting";
    TW_UINT16 condition = TWCC_SUCCESS;
    EXPECT_TRUE(source->HasOpenFailed(condition));
    EXPECT_EQ(TWCC_NODS, condition);
    EXPECT_FALSE(source->TakeRefused());
    EXPECT_TRUE(m_wake.WaitFor(before + 1));
    EXPECT_FALSE(source->SetResolution(75));
    EXPECT_FALSE(source->Scan());
    EXPECT_TRUE(Gone(pid));
}

// Sources closed while their device is still being opened, one after the
// other as a user cancels and tries again: each helper is ended (at the
// retire grace; the time is recorded), and the program keeps none of their
// descriptors.
TEST_F(SaneSourceTest, ClosingWhileTheDeviceOpensEndsItsHelper)
{
    CStallScanners stall;
    // The helpers of the tests before have gone with their descriptors.
    ASSERT_TRUE(WaitUntil([] { return CScannerClient::Get().GetHelperPids().empty(); }));
    const std::map<int, std::string> before = Descriptors(getpid());
    std::vector<pid_t> helpers;
    std::chrono::steady_clock::time_point closed;
    for (int attempt = 0; attempt < 3; attempt++)
    {
        SScanDevice device{"plennixstall:opens-never", "", "", ""};
        auto source = CSaneSource::Open(
            device, [this] { m_wake.Post(); }, SScanLimits());
        ASSERT_TRUE(
            WaitUntil([&] { return CScannerClient::Get().GetHelperPid(source->GetHelper()) > 0; }));
        helpers.push_back(CScannerClient::Get().GetHelperPid(source->GetHelper()));
        ASSERT_TRUE(stall.WaitForOpening(*source));
        EXPECT_TRUE(source->IsOpening());
        closed = std::chrono::steady_clock::now();
        source.reset();
    }
    for (pid_t pid : helpers)
        EXPECT_TRUE(WaitUntil([pid] { return kill(pid, 0) != 0; }))
            << "helper " << pid << " outlived its source";
    EXPECT_TRUE(WaitUntil([&] { return NewDescriptors(before).empty(); }));
    for (const auto& [fd, what] : NewDescriptors(before))
        ADD_FAILURE() << "left open: " << fd << " " << what;
    RecordProperty("closed_to_gone_ms", (int)std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now() - closed)
                                            .count());
}

// A helper that crashes in a read while a child its backend forked holds its
// socket: its end is seen at once (the time is recorded; the test asserts
// only that the idle limit did not end it), and the scan ends as failed, not
// as a scanner that went quiet.
TEST_F(SaneSourceTest, AHelperThatCrashesInAReadEndsTheScanAtOnce)
{
    CStallScanners stall;
    SScanLimits limits;
    auto source = Open("plennixstall:crashes+child", limits);
    ASSERT_TRUE(source);
    const pid_t pid = CScannerClient::Get().GetHelperPid(source->GetHelper());
    ASSERT_GT(pid, 0);
    ASSERT_EQ(1u, stall.Children().size());
    ASSERT_TRUE(source->Scan());
    ASSERT_TRUE(WaitUntil([pid] { return IsDead(pid); }));
    const auto crashed = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitUntil([&] { return source->HasEnded(); }));
    const auto took = std::chrono::steady_clock::now() - crashed;
    EXPECT_LT(took, limits.m_kIdleLimit / 2);
    RecordProperty("crash_seen_ms",
                   (int)std::chrono::duration_cast<std::chrono::milliseconds>(took).count());
    std::vector<uint8_t> dib;
    TW_UINT16 condition = TWCC_SUCCESS;
    EXPECT_EQ(TWRC_FAILURE, source->TakeBitmap(dib, condition));
    EXPECT_EQ(TWCC_BUMMER, condition);
    EXPECT_FALSE(source->WasCancelled());
}

// Whatever way a helper ends, a child its backend forked, which holds the
// helper's socket and has no death signal (it would live ten minutes), ends
// with it, and the program keeps no descriptor of it.
TEST_F(SaneSourceTest, NoChildOfABackendOutlivesItsHelper)
{
    // Only the row that ends at the idle limit has it short: a scan that
    // must end otherwise would race it.
    const struct
    {
        const char* device;
        const char* how;
        std::chrono::milliseconds idleLimit;
        TW_UINT16 condition;
        const char* end; // as the client tells it
    } rows[] = {
        {"plennixstall:whole+child", "retired after a scan", SCAN_IDLE_LIMIT, TWCC_SUCCESS,
         "exited with status 0"},
        {"plennixstall:deaf+child", "killed at the idle limit", 300ms, TWCC_NODATA,
         "ended by signal 9 (SIGKILL)"},
        {"plennixstall:crashes+child", "crashed in a read", SCAN_IDLE_LIMIT, TWCC_BUMMER,
         "ended by signal 9 (SIGKILL)"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.how);
        CStallScanners stall;
        ASSERT_TRUE(WaitUntil([] { return CScannerClient::Get().GetHelperPids().empty(); }));
        const std::map<int, std::string> before = Descriptors(getpid());
        SScanLimits limits;
        limits.m_kIdleLimit = row.idleLimit;
        pid_t pid = -1;
        {
            auto source = Open(row.device, limits);
            ASSERT_TRUE(source);
            pid = CScannerClient::Get().GetHelperPid(source->GetHelper());
            std::vector<uint8_t> dib;
            TW_UINT16 condition = TWCC_BUMMER;
            ScanAndTake(*source, dib, condition);
            EXPECT_EQ(row.condition, condition);
        }
        ASSERT_GT(pid, 0);
        ASSERT_EQ(1u, stall.Children().size());
        const pid_t child = stall.Children()[0];
        ASSERT_TRUE(WaitUntil([pid] { return IsDead(pid); }));
        EXPECT_TRUE(WaitUntil([child] { return IsDead(child); }))
            << "the backend's child outlived its helper";
        int status = -1;
        EXPECT_TRUE(WaitUntil([&] { return CScannerClient::Get().GetExitStatus(pid, status); }));
        EXPECT_EQ(row.end, DescribeScannerHelperEnd(status));
        EXPECT_TRUE(WaitUntil([&] { return NewDescriptors(before).empty(); }));
        for (const auto& [fd, what] : NewDescriptors(before))
            ADD_FAILURE() << "left open: " << fd << " " << what;
    }
}
