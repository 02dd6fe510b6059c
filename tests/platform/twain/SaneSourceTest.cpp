#include "platform/twain/SaneSource.h"

#include "platform/twain/SaneTestUtil.h"
#include "support/TestScanners.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace
{
class SaneSourceTest : public ::testing::Test
{
protected:
    void SetUp() override { UseTestScanners(); }

    std::unique_ptr<CSaneSource> Open(const char* name = "test:0",
                                      const SScanLimits& limits = SScanLimits())
    {
        SScanDevice device{name, "Noname", "frontend-tester", "virtual device"};
        TW_UINT16 condition = TWCC_BUMMER;
        auto source = CSaneSource::Open(
            device, [this] { m_wake.Post(); }, limits, condition);
        EXPECT_EQ(TWCC_SUCCESS, condition);
        // The test device keeps its options for the process: start alike.
        if (source)
            for (const char* option :
                 {"mode=Color", "three-pass=false", "mode=Gray", "depth=8", "resolution=50",
                  "hand-scanner=false", "test-picture=Solid black", "read-return-value=Default",
                  "read-limit=false", "read-delay=false"})
            {
                std::string text = option;
                size_t eq = text.find('=');
                EXPECT_TRUE(source->SetOption(text.substr(0, eq), text.substr(eq + 1))) << option;
            }
        return source;
    }

    // A slow scan, let run until its first bytes are in, so that what stops
    // it meets a device that is reading.
    void StartSlowScan(CSaneSource& source)
    {
        ASSERT_TRUE(source.SetResolution(600));
        ASSERT_TRUE(source.SetOption("read-limit", "true"));
        ASSERT_TRUE(source.SetOption("read-limit-size", "1000"));
        ASSERT_TRUE(source.SetOption("read-delay", "true"));
        ASSERT_TRUE(source.SetOption("read-delay-duration", "200000"));
        ASSERT_TRUE(source.Scan());
        for (int i = 0; i < 60000 && source.GetProgress() <= 0; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_GT(source.GetProgress(), 0);
        ASSERT_TRUE(source.IsScanning());
    }

    // Scans and waits for the worker's word that the scan ended.
    TW_UINT16 ScanAndTake(CSaneSource& source, std::vector<uint8_t>& dib, TW_UINT16& condition)
    {
        int before = m_wake.Count();
        EXPECT_TRUE(source.Scan());
        EXPECT_TRUE(m_wake.WaitFor(before + 1));
        EXPECT_TRUE(source.HasEnded());
        return source.TakeBitmap(dib, condition);
    }

    CWakeCounter m_wake;
};

uint32_t Le32(const std::vector<uint8_t>& dib, size_t at)
{
    return dib[at] | dib[at + 1] << 8 | dib[at + 2] << 16 | (uint32_t)dib[at + 3] << 24;
}
} // namespace

TEST_F(SaneSourceTest, OffersModesAndResolutions)
{
    auto source = Open();
    ASSERT_TRUE(source);
    EXPECT_EQ("Noname frontend-tester", source->GetDeviceLabel());
    EXPECT_EQ(std::vector<std::string>({"Gray", "Color"}), source->GetModes());
    EXPECT_EQ("Gray", source->GetMode());
    EXPECT_TRUE(source->SetMode("Color"));
    EXPECT_EQ("Color", source->GetMode());
    EXPECT_FALSE(source->SetMode("Infrared"));
    EXPECT_EQ("Color", source->GetMode());

    // The device takes 1 to 1200 dpi: the usual steps within it are offered.
    std::vector<int> dpi = source->GetResolutions();
    EXPECT_EQ(std::vector<int>({50, 75, 100, 150, 200, 240, 300, 400, 600, 1200}), dpi);
    EXPECT_EQ(50, source->GetResolution());
    EXPECT_TRUE(source->SetResolution(300));
    EXPECT_EQ(300, source->GetResolution());
    EXPECT_FALSE(source->SetResolution(333));
    EXPECT_EQ(300, source->GetResolution());

    EXPECT_FALSE(source->SetOption("no-such-option", "1"));
    EXPECT_FALSE(source->SetOption("depth", "eight"));
    EXPECT_FALSE(source->SetOption("mode", std::string(300, 'x')));
    EXPECT_TRUE(source->SetOption("depth", "16"));
}

TEST_F(SaneSourceTest, OpeningAMissingDeviceFails)
{
    SScanDevice device{"nosuchbackend:0", "", "", ""};
    TW_UINT16 condition = TWCC_SUCCESS;
    EXPECT_EQ(nullptr, CSaneSource::Open(device, nullptr, SScanLimits(), condition));
    EXPECT_EQ(TWCC_NODS, condition);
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
            ASSERT_TRUE(source->SetOption(option.first, option.second)) << option.first;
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

// A device that reports a failure ends the scan with its reason, and no
// picture; a scan that ends before its announced lines is incomplete.
TEST_F(SaneSourceTest, DeviceFailuresEndTheScanWithTheirReason)
{
    const std::pair<const char*, TW_UINT16> cases[] = {
        {"SANE_STATUS_IO_ERROR", TWCC_IOERROR}, {"SANE_STATUS_JAMMED", TWCC_PAPERJAM},
        {"SANE_STATUS_NO_DOCS", TWCC_NOMEDIA},  {"SANE_STATUS_COVER_OPEN", TWCC_COVEROPEN},
        {"SANE_STATUS_DEVICE_BUSY", TWCC_BUSY}, {"SANE_STATUS_ACCESS_DENIED", TWCC_DENIED},
        {"SANE_STATUS_NO_MEM", TWCC_LOWMEMORY}, {"SANE_STATUS_CANCELLED", TWCC_DEVICECANCEL},
        {"SANE_STATUS_EOF", TWCC_SHORTFRAME},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        auto source = Open();
        ASSERT_TRUE(source);
        ASSERT_TRUE(source->SetOption("read-return-value", c.first));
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
// options cannot change and the dialog reads the values it had.
TEST_F(SaneSourceTest, CancelStopsARunningScan)
{
    auto source = Open();
    ASSERT_TRUE(source);
    StartSlowScan(*source);
    EXPECT_FALSE(source->Scan());
    EXPECT_FALSE(source->SetMode("Color"));
    EXPECT_EQ("Gray", source->GetMode());
    EXPECT_EQ(600, source->GetResolution());
    EXPECT_LT(source->GetProgress(), 100);

    source->Cancel();
    ASSERT_TRUE(m_wake.WaitFor(1));
    std::vector<uint8_t> dib;
    TW_UINT16 condition = TWCC_BUMMER;
    EXPECT_TRUE(source->WasCancelled());
    EXPECT_EQ(TWRC_CANCEL, source->TakeBitmap(dib, condition));
    EXPECT_TRUE(dib.empty());
    // Taken once.
    EXPECT_EQ(TWRC_FAILURE, source->TakeBitmap(dib, condition));

    // The device is free for the next scan.
    source->DiscardScan();
    ASSERT_TRUE(source->SetResolution(50));
    ASSERT_TRUE(source->SetOption("read-delay", "false"));
    ASSERT_TRUE(source->SetOption("read-limit", "false"));
    EXPECT_EQ(TWRC_XFERDONE, ScanAndTake(*source, dib, condition));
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
    EXPECT_FALSE(source->TakeCloseRequest());
    source->Cancel();
    EXPECT_EQ(1, m_wake.Count());
    EXPECT_TRUE(source->TakeCloseRequest());
    EXPECT_FALSE(source->TakeCloseRequest());
}
