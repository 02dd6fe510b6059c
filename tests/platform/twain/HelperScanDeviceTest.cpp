// The reading of a scan through the helper, with the helper played by the
// test: its answers are outside input, so a damaged one fails the scan with
// a condition and ends the helper, a frame refused on its parameters has no
// line asked for, and a helper that goes quiet, or does not hear a cancel,
// is given up.
#include "platform/twain/HelperScanDevice.h"

#include "FakeScannerHelper.h"
#include "RawScanHeader.h"
#include "platform/twain/ScanPayload.h"
#include "platform/twain/ScanReplies.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>

namespace
{
using namespace std::chrono_literals;

// A grey frame of 10 pixels and 2 lines, as a helper announces it.
SScanFrameStart Grey(int pixels = 10, int bytesPerLine = 10, int depth = 8, int format = 0)
{
    SScanFrameStart start;
    start.m_kFrame.m_iFormat = format;
    start.m_kFrame.m_iPixelsPerLine = pixels;
    start.m_kFrame.m_iBytesPerLine = bytesPerLine;
    start.m_kFrame.m_iLines = 2;
    start.m_kFrame.m_iDepth = depth;
    start.m_iDpi = 75;
    return start;
}

std::vector<uint8_t> Bytes(std::function<void(CScanPayloadWriter&)> build)
{
    CScanPayloadWriter writer;
    build(writer);
    return writer.Take();
}

std::vector<uint8_t> Data(size_t length, IScanDevice::ERead how = IScanDevice::READ_DATA)
{
    const std::vector<uint8_t> bytes(length, 0x80);
    return EncodeScanData(how, TWCC_SUCCESS, bytes.data(), length);
}

// One scan read through a helper the test plays.
struct SScanRig
{
    explicit SScanRig(std::chrono::milliseconds idleLimit = 20s) : idle(idleLimit)
    {
        // The helper the device is open in, started by a first request.
        helper = fake.Client().Send(SCAN_OPEN, {}, 0, 0ms, nullptr).m_uiHelper;
        SScanMessage request;
        EXPECT_TRUE(fake.NextRequest(request));
        fake.Answer(SCAN_SETTINGS, request.m_uiId, EncodeScanSettings(0, SScanSettings()));
        device =
            std::make_unique<CHelperScanDevice>(fake.Client(), helper, idle, progress.m_bCancel);
        result = std::async(std::launch::async,
                            [this] { return ReadScanFrames(*device, limits, progress, frames); });
    }
    ~SScanRig()
    {
        // A test that failed half-way must not leave the reading waiting.
        fake.Client().End(helper);
        if (result.valid())
            result.wait();
    }

    // The next request, which must be of this kind; its id.
    uint32_t Expect(uint16_t type)
    {
        SScanMessage request;
        EXPECT_TRUE(fake.NextRequest(request));
        EXPECT_EQ(type, request.m_usType);
        return request.m_uiId;
    }
    TW_UINT16 Result()
    {
        EXPECT_EQ(std::future_status::ready, result.wait_for(20s));
        return result.get();
    }

    const std::chrono::milliseconds idle;
    CFakeScannerHelper fake;
    uint64_t helper = 0;
    SScanLimits limits;
    SScanProgress progress;
    std::vector<SScanFrame> frames;
    std::unique_ptr<CHelperScanDevice> device;
    std::future<TW_UINT16> result;
};
} // namespace

// A well-formed scan: the frame's start, its bytes as asked, its end.
TEST(HelperScanDevice, ReadsTheFramesAsTheHelperAnswers)
{
    SScanRig rig;
    rig.fake.Answer(SCAN_FRAME, rig.Expect(SCAN_START), EncodeScanFrame(TWCC_SUCCESS, Grey()));
    rig.fake.Answer(SCAN_DATA, rig.Expect(SCAN_READ), Data(20));
    rig.fake.Answer(SCAN_DATA, rig.Expect(SCAN_READ), Data(0, IScanDevice::READ_END));
    EXPECT_EQ(TWCC_SUCCESS, rig.Result());
    ASSERT_EQ(1u, rig.frames.size());
    EXPECT_EQ(20u, rig.frames[0].m_kData.size());
    EXPECT_EQ(75, rig.device->GetDpi());
    rig.device->End();
    rig.Expect(SCAN_END);
}

// The helper's answers as outside input: each damaged one fails the scan
// with a condition, and one that is no answer at all ends the helper. A
// frame its parameters refuse has none of its lines asked for: the next
// thing the helper hears is the scan's end.
TEST(HelperScanDevice, ADamagedAnswerFailsTheScan)
{
    const SScanFrameStart good = Grey();
    const struct
    {
        const char* what;
        std::vector<uint8_t> frame; // the answer to the start
        std::vector<uint8_t> data;  // the answer to the first read, if one is asked
        uint16_t dataType;          // its type
        TW_UINT16 condition;        // how the scan ends
        bool helperEnded;
    } rows[] = {
        {"a frame cut short",
         Bytes([](CScanPayloadWriter& w) { w.PutU16(0); }),
         {},
         0,
         TWCC_BUMMER,
         true},
        {"a frame with a flag that is neither",
         Bytes(
             [](CScanPayloadWriter& w)
             {
                 w.PutU16(0);
                 for (int value : {0, 10, 10, 2, 8})
                     w.PutI32(value);
                 w.PutU8(7);
                 w.PutI32(75);
             }),
         {},
         0,
         TWCC_BUMMER,
         true},
        {"a frame of no width", EncodeScanFrame(0, Grey(0, 10)), {}, 0, TWCC_BADFRAME, false},
        {"lines too short for their pixels",
         EncodeScanFrame(0, Grey(100, 50)),
         {},
         0,
         TWCC_BADFRAME,
         false},
        {"a depth of 3 bits", EncodeScanFrame(0, Grey(10, 10, 3)), {}, 0, TWCC_BADFRAME, false},
        {"a format SANE does not have",
         EncodeScanFrame(0, Grey(10, 10, 8, 9)),
         {},
         0,
         TWCC_BADFRAME,
         false},
        {"a condition of the helper's own making",
         EncodeScanFrame(999, good),
         {},
         0,
         TWCC_BUMMER,
         false},
        {"more bytes than the read asked for", EncodeScanFrame(0, good), Data(SCAN_READ_CHUNK + 1),
         SCAN_DATA, TWCC_BUMMER, true},
        {"a read of no known kind", EncodeScanFrame(0, good),
         Bytes(
             [](CScanPayloadWriter& w)
             {
                 w.PutU8(9);
                 w.PutU16(0);
                 w.PutU32(0);
             }),
         SCAN_DATA, TWCC_BUMMER, true},
        {"an end that brings bytes", EncodeScanFrame(0, good),
         Bytes(
             [](CScanPayloadWriter& w)
             {
                 w.PutU8(IScanDevice::READ_END);
                 w.PutU16(0);
                 w.PutU32(2);
                 w.PutU8(1);
                 w.PutU8(1);
             }),
         SCAN_DATA, TWCC_BUMMER, true},
        {"more bytes than the frame announced", EncodeScanFrame(0, good), Data(30), SCAN_DATA,
         TWCC_BADFRAME, false},
        {"a frame's start for an answer to a read", EncodeScanFrame(0, good),
         EncodeScanFrame(0, good), SCAN_FRAME, TWCC_BUMMER, true},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        SScanRig rig;
        rig.fake.Answer(SCAN_FRAME, rig.Expect(SCAN_START), row.frame);
        if (row.dataType)
            rig.fake.Answer(row.dataType, rig.Expect(SCAN_READ), row.data);
        EXPECT_EQ(row.condition, rig.Result());
        if (row.helperEnded)
        {
            EXPECT_TRUE(rig.fake.SeesTheEnd());
            continue;
        }
        rig.device->End();
        rig.Expect(SCAN_END);
    }
}

// A header that announces far more than any answer holds ends the helper
// without a byte of it held.
TEST(HelperScanDevice, AnAnswerAnnouncingGigabytesEndsTheHelper)
{
    SScanRig rig;
    rig.fake.Answer(SCAN_FRAME, rig.Expect(SCAN_START), EncodeScanFrame(0, Grey()));
    const uint32_t id = rig.Expect(SCAN_READ);
    rig.fake.Write(RawScanHeader(0xFFFFFFF0u, SCAN_DATA, id));
    EXPECT_EQ(TWCC_BUMMER, rig.Result());
    EXPECT_TRUE(rig.fake.SeesTheEnd());
}

// A helper that brings nothing for the idle limit is given up: the scan
// ends with TWCC_NODATA and the helper is ended. The limit is short, so it
// may end the start (this thread answers it late on a busy machine) or the
// read after it: either way the scan ends alike.
TEST(HelperScanDevice, AQuietHelperIsGivenUpAtTheIdleLimit)
{
    SScanRig rig(300ms);
    rig.fake.Answer(SCAN_FRAME, rig.Expect(SCAN_START), EncodeScanFrame(0, Grey()));
    EXPECT_EQ(TWCC_NODATA, rig.Result());
    EXPECT_TRUE(rig.fake.SeesTheEnd());
}

// A cancel under a read is told to the helper at once; a helper that does
// not answer within the grace is ended, and the reading stops, long before
// the idle limit would have ended it.
TEST(HelperScanDevice, ACancelIsToldAtOnceAndNotWaitedForLong)
{
    SScanRig rig;
    rig.fake.Answer(SCAN_FRAME, rig.Expect(SCAN_START), EncodeScanFrame(0, Grey()));
    rig.Expect(SCAN_READ);
    const auto cancelled = std::chrono::steady_clock::now();
    rig.progress.m_bCancel = true;
    rig.device->Interrupt();
    rig.Expect(SCAN_CANCEL);
    rig.Result();
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled, rig.idle / 2);
    EXPECT_TRUE(rig.fake.SeesTheEnd());
}
