#include "platform/twain/ScanReader.h"

#include "support/TestScanners.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
typedef CStubScanner::SFrame SFrame;

// Grey, RGB and three-pass frames of 100 pixels a line.
SFrame Frame(int format, int depth, int lines, int64_t bytes)
{
    SFrame frame;
    frame.m_iFormat = format;
    frame.m_iDepth = depth;
    frame.m_iPixelsPerLine = 100;
    frame.m_iBytesPerLine = 100 * (format == SCAN_FRAME_RGB ? 3 : 1) * depth / 8;
    frame.m_iLines = lines;
    frame.m_lBytes = bytes;
    return frame;
}

std::vector<SFrame> ThreePass(int depth, int lines, int64_t redBytes, int64_t greenBytes,
                              int64_t blueBytes)
{
    return {Frame(SCAN_FRAME_RED, depth, lines, redBytes),
            Frame(SCAN_FRAME_GREEN, depth, lines, greenBytes),
            Frame(SCAN_FRAME_BLUE, depth, lines, blueBytes)};
}

size_t Held(const std::vector<SScanFrame>& frames)
{
    size_t bytes = 0;
    for (const SScanFrame& frame : frames)
        bytes += frame.m_kData.size();
    return bytes;
}
} // namespace

// The largest picture here is 100 x 40 pixels. A scanner that does not tell
// the height, above all a three-pass one, holds at most that picture at its
// frames' depth: 40 lines a frame. A height told beyond it is refused
// before a byte is read.
TEST(ScanReader, AScanHoldsNoMoreThanTheLargestPicture)
{
    constexpr int64_t MAX_PIXELS = 100 * 40;
    constexpr int64_t ENDLESS = -1;
    struct SCase
    {
        const char* what;
        std::vector<SFrame> frames;
        TW_UINT16 condition;
        size_t framesRead;
        size_t mostHeld; // bytes
    };
    const SCase cases[] = {
        {"three-pass, unknown height, each frame the largest picture's",
         ThreePass(8, -1, 4000, 4000, 4000), TWCC_SUCCESS, 3, 3 * 4000},
        {"three-pass, unknown height, without end", ThreePass(8, -1, ENDLESS, ENDLESS, ENDLESS),
         TWCC_TOOLARGE, 1, 4000},
        {"three-pass, unknown height, the last frame a line over",
         ThreePass(8, -1, 4000, 4000, 4100), TWCC_TOOLARGE, 3, 3 * 4000},
        {"three-pass of 16 bits, unknown height, without end",
         ThreePass(16, -1, ENDLESS, ENDLESS, ENDLESS), TWCC_TOOLARGE, 1, 8000},
        {"RGB, unknown height, without end",
         {Frame(SCAN_FRAME_RGB, 8, -1, ENDLESS)},
         TWCC_TOOLARGE,
         1,
         3 * 4000},
        {"grey, known height at the largest",
         {Frame(SCAN_FRAME_GRAY, 8, 40, 4000)},
         TWCC_SUCCESS,
         1,
         4000},
        {"grey, known height a line over",
         {Frame(SCAN_FRAME_GRAY, 8, 41, 4100)},
         TWCC_TOOLARGE,
         0,
         0},
        {"three-pass, known height a line over", ThreePass(8, 41, 4100, 4100, 4100), TWCC_TOOLARGE,
         0, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CStubScanner scanner(c.frames);
        SScanLimits limits;
        limits.m_lMaxPixels = MAX_PIXELS;
        SScanProgress progress;
        std::vector<SScanFrame> frames;
        int firstFrames = 0;
        EXPECT_EQ(c.condition, ReadScanFrames(scanner, limits, progress, frames,
                                              [&](const SScanFrame&) { firstFrames++; }));
        EXPECT_EQ(c.framesRead, frames.size());
        EXPECT_LE(Held(frames), c.mostHeld);
        // Nothing is asked of the scanner beyond one read past the limit.
        EXPECT_LE(scanner.Sent(), (int64_t)(c.mostHeld + SCAN_READ_CHUNK));
        EXPECT_EQ(c.framesRead > 0 ? 1 : 0, firstFrames);
        if (c.condition == TWCC_SUCCESS)
        {
            EXPECT_EQ(c.mostHeld, Held(frames));
            std::vector<uint8_t> dib;
            ASSERT_EQ(TWCC_SUCCESS, ConvertScanFrames(frames, 300, dib));
            EXPECT_EQ(40, dib[8]); // the height
        }
    }
}

// A line wider than the largest picture has pixels is refused unread; so,
// where no limit is given, is a height beyond the bitmap's bound.
TEST(ScanReader, AWidthOrHeightBeyondTheBoundsIsRefusedUnread)
{
    SFrame wide = Frame(SCAN_FRAME_GRAY, 8, -1, -1);
    wide.m_iPixelsPerLine = 5000;
    wide.m_iBytesPerLine = 5000;
    CStubScanner scanner({wide});
    SScanLimits limits;
    limits.m_lMaxPixels = 4000;
    SScanProgress progress;
    std::vector<SScanFrame> frames;
    EXPECT_EQ(TWCC_TOOLARGE, ReadScanFrames(scanner, limits, progress, frames));
    EXPECT_EQ(0, scanner.Reads());

    // No limit: a told height beyond the bitmap's bound is refused unread.
    SFrame tall = Frame(SCAN_FRAME_GRAY, 8, 1 << 30, -1);
    tall.m_iBytesPerLine = 1 << 20;
    CStubScanner tallScanner({tall});
    EXPECT_EQ(TWCC_LOWMEMORY, ReadScanFrames(tallScanner, SScanLimits(), progress, frames));
    EXPECT_EQ(0, tallScanner.Reads());
}

// The view's own limits: 15,999 pixels a side, 17.5 million pixels. A
// width, or a told height, beyond the side, or a told size beyond the
// pixels, is refused with its own condition before a line is read; up to
// each limit the scan is read whole.
TEST(ScanReader, ASideOrSizeBeyondTheViewsLimitsIsRefusedUnread)
{
    constexpr int SIDE = 15999;
    struct SCase
    {
        const char* what;
        int format;
        int width;
        int lines; // -1: not told
        TW_UINT16 condition;
    };
    const SCase cases[] = {
        {"20000 x 600: 12 million pixels, but wider than a side", SCAN_FRAME_GRAY, 20000, 600,
         TWCC_SIDETOOLONG},
        {"a pixel wider than a side", SCAN_FRAME_GRAY, SIDE + 1, 50, TWCC_SIDETOOLONG},
        {"wider than a side, height not told", SCAN_FRAME_GRAY, 20000, -1, TWCC_SIDETOOLONG},
        {"wider than a side, three-pass", SCAN_FRAME_RED, 20000, 600, TWCC_SIDETOOLONG},
        {"as wide as a side", SCAN_FRAME_RGB, SIDE, 50, TWCC_SUCCESS},
        {"a told height a line beyond a side", SCAN_FRAME_GRAY, 50, SIDE + 1, TWCC_SIDETOOLONG},
        {"a told height of a side", SCAN_FRAME_GRAY, 50, SIDE, TWCC_SUCCESS},
        {"beyond a side and the pixels", SCAN_FRAME_GRAY, 16000, 1100, TWCC_SIDETOOLONG},
        {"a line beyond the pixels", SCAN_FRAME_GRAY, 5000, 3501, TWCC_TOOLARGE},
        {"the pixels exactly", SCAN_FRAME_GRAY, 5000, 3500, TWCC_SUCCESS},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int channels = c.format == SCAN_FRAME_RGB ? 3 : 1;
        std::vector<SFrame> scan;
        for (int format : c.format == SCAN_FRAME_RED
                              ? std::vector<int>{SCAN_FRAME_RED, SCAN_FRAME_GREEN, SCAN_FRAME_BLUE}
                              : std::vector<int>{c.format})
        {
            const int64_t bytes = c.lines < 0 ? -1 : (int64_t)c.width * channels * c.lines;
            SFrame frame = Frame(format, 8, c.lines, bytes);
            frame.m_iPixelsPerLine = c.width;
            frame.m_iBytesPerLine = c.width * channels;
            scan.push_back(frame);
        }
        CStubScanner scanner(scan);
        SScanLimits limits;
        limits.m_lMaxPixels = 17500000;
        limits.m_lMaxSide = SIDE;
        SScanProgress progress;
        std::vector<SScanFrame> frames;
        int firstFrames = 0;
        EXPECT_EQ(c.condition, ReadScanFrames(scanner, limits, progress, frames,
                                              [&](const SScanFrame&) { firstFrames++; }));
        if (c.condition != TWCC_SUCCESS)
        {
            EXPECT_EQ(0, scanner.Reads());
            EXPECT_EQ(0, firstFrames);
            EXPECT_TRUE(frames.empty());
            continue;
        }
        EXPECT_EQ(1, firstFrames);
        std::vector<uint8_t> dib;
        ASSERT_EQ(TWCC_SUCCESS, ConvertScanFrames(frames, 300, dib));
        EXPECT_EQ(c.width, dib[4] | dib[5] << 8);
        EXPECT_EQ(c.lines, dib[8] | dib[9] << 8);
    }
}

// A scanner that does not tell the height is cut at a side's lines where
// those are fewer than the largest picture's of its width, and the scan is
// refused for its side; a frame that ends within them is read whole.
TEST(ScanReader, AnUntoldHeightIsCutAtTheSide)
{
    constexpr int64_t ENDLESS = -1;
    struct SCase
    {
        const char* what;
        std::vector<SFrame> frames;
        int64_t maxPixels;
        TW_UINT16 condition;
        size_t mostHeld; // bytes
    };
    // 100 pixels a line: the side's 120 lines are fewer than 4000 x 100
    // pixels' 4000 lines, more than 100 x 40 pixels' 40.
    const SCase cases[] = {
        {"grey without end",
         {Frame(SCAN_FRAME_GRAY, 8, -1, ENDLESS)},
         4000 * 100,
         TWCC_SIDETOOLONG,
         120 * 100},
        {"grey a line beyond the side",
         {Frame(SCAN_FRAME_GRAY, 8, -1, 121 * 100)},
         4000 * 100,
         TWCC_SIDETOOLONG,
         120 * 100},
        {"grey of the side's lines",
         {Frame(SCAN_FRAME_GRAY, 8, -1, 120 * 100)},
         4000 * 100,
         TWCC_SUCCESS,
         120 * 100},
        {"grey without end, no pixel limit",
         {Frame(SCAN_FRAME_GRAY, 8, -1, ENDLESS)},
         0,
         TWCC_SIDETOOLONG,
         120 * 100},
        {"RGB without end",
         {Frame(SCAN_FRAME_RGB, 8, -1, ENDLESS)},
         4000 * 100,
         TWCC_SIDETOOLONG,
         120 * 300},
        {"three-pass, the last frame beyond the side",
         ThreePass(8, -1, 120 * 100, 120 * 100, ENDLESS), 4000 * 100, TWCC_SIDETOOLONG,
         3 * 120 * 100},
        {"grey without end, the pixels fewer",
         {Frame(SCAN_FRAME_GRAY, 8, -1, ENDLESS)},
         40 * 100,
         TWCC_TOOLARGE,
         40 * 100},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CStubScanner scanner(c.frames);
        SScanLimits limits;
        limits.m_lMaxPixels = c.maxPixels;
        limits.m_lMaxSide = 120;
        SScanProgress progress;
        std::vector<SScanFrame> frames;
        EXPECT_EQ(c.condition, ReadScanFrames(scanner, limits, progress, frames));
        EXPECT_LE(Held(frames), c.mostHeld);
        EXPECT_LE(scanner.Sent(), (int64_t)(c.mostHeld + SCAN_READ_CHUNK));
        if (c.condition == TWCC_SUCCESS)
        {
            std::vector<uint8_t> dib;
            ASSERT_EQ(TWCC_SUCCESS, ConvertScanFrames(frames, 300, dib));
            EXPECT_EQ(120, dib[8]); // the height
        }
    }
}

// A scanner whose reads bring nothing, from the start or after a few
// lines, is given up once it has been quiet for the idle limit.
TEST(ScanReader, AQuietScannerIsGivenUp)
{
    for (int64_t before : {0, 300})
    {
        SCOPED_TRACE(before);
        SFrame quiet = Frame(SCAN_FRAME_GRAY, 8, -1, before);
        quiet.m_bQuietAfter = true;
        CStubScanner scanner({quiet});
        SScanLimits limits;
        limits.m_lMaxPixels = 100 * 40;
        limits.m_kIdleLimit = std::chrono::milliseconds(200);
        SScanProgress progress;
        std::vector<SScanFrame> frames;
        EXPECT_EQ(TWCC_NODATA, ReadScanFrames(scanner, limits, progress, frames));
        EXPECT_FALSE(progress.m_bCancel);
        ASSERT_EQ(1u, frames.size());
        EXPECT_EQ((size_t)before, frames[0].m_kData.size());
        EXPECT_EQ(before, progress.m_lRead);
        EXPECT_GT(scanner.Reads(), 1);
    }
}

// Cancel stops a scan that waits on a quiet scanner long before the idle
// limit.
TEST(ScanReader, CancelStopsAScanThatWaits)
{
    SFrame quiet = Frame(SCAN_FRAME_GRAY, 8, -1, 0);
    quiet.m_bQuietAfter = true;
    CStubScanner scanner({quiet});
    SScanLimits limits;
    limits.m_kIdleLimit = std::chrono::minutes(10);
    SScanProgress progress;
    std::thread cancel(
        [&]
        {
            while (scanner.Reads() < 3)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            progress.m_bCancel = true;
        });
    std::vector<SScanFrame> frames;
    EXPECT_EQ(TWCC_SUCCESS, ReadScanFrames(scanner, limits, progress, frames));
    cancel.join();
    EXPECT_TRUE(progress.m_bCancel);
}
