#pragma once
// The reading of one scan's frames, apart from the device that gives them
// (the scanner helper's in HelperScanDevice.cpp; stubs in the tests): one frame, or the red,
// green and blue frames of a three-pass scanner, each checked before a byte
// of it is read. The whole scan is bounded by the largest picture the
// program takes, its pixels and its sides, at the frames' own depth, so
// that a scanner that does not tell the height holds no more memory than
// such a picture; a scanner that goes quiet is given up after a while. A
// cancel is heard between reads.

#include "platform/twain/ScanFrames.h"
#include "platform/twain/TwainTypes.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// How long a scanner may send nothing before its scan is given up; far
// beyond any lamp's warming up.
constexpr std::chrono::milliseconds SCAN_IDLE_LIMIT{60000};
// How long opening a device may take; a network connect or a firmware upload takes seconds.
constexpr std::chrono::milliseconds SCAN_OPEN_LIMIT{60000};
// The most bytes asked of the device at once.
constexpr size_t SCAN_READ_CHUNK = 64 * 1024;

// The scanner as the reading sees it.
class IScanDevice
{
public:
    enum ERead
    {
        READ_DATA,  // ruiLength bytes, none when the scanner has none yet
        READ_END,   // the frame is complete
        READ_FAILED // the condition tells why
    };
    virtual ~IScanDevice() = default;
    // Starts the next frame: its format, line, width, height (-1 when not
    // known) and depth into rkFrame, and whether it is the scan's last.
    // TWCC_SUCCESS or why it could not start.
    virtual TW_UINT16 StartFrame(SScanFrame& rkFrame, bool& rbLast) = 0;
    // At most uiMax bytes of the frame under way.
    virtual ERead Read(uint8_t* pucBuffer, size_t uiMax, size_t& ruiLength,
                       TW_UINT16& rusCondition) = 0;
};

struct SScanLimits
{
    // The largest picture the program takes, in pixels, and its longest
    // side (width or height); 0: only the bitmap's own bound
    // (SCAN_MAX_DIB_BYTES for the whole scan).
    int64_t m_lMaxPixels = 0;
    int64_t m_lMaxSide = 0;
    std::chrono::milliseconds m_kIdleLimit = SCAN_IDLE_LIMIT;
    std::chrono::milliseconds m_kOpenLimit = SCAN_OPEN_LIMIT;
};

// Shared with the window while a scan is read: its stop, and how far it is.
struct SScanProgress
{
    std::atomic<bool> m_bCancel{false};
    std::atomic<int64_t> m_lRead{0};
    // The bytes of the whole scan, or -1 while they are not known.
    std::atomic<int64_t> m_lExpected{-1};
};

// Reads every frame of the scan into rkFrames. kOnFirstFrame (when set)
// hears of the first frame's parameters before any of its bytes are read.
// TWCC_SUCCESS when the last frame ended or the scan was cancelled (the
// progress's cancel flag tells which); otherwise the device's condition,
// TWCC_BADFRAME for frames that do not make one scan, TWCC_SIDETOOLONG for
// a width or height beyond the side limit, TWCC_TOOLARGE for more pixels
// than the limit, TWCC_LOWMEMORY beyond the bitmap's bound, TWCC_NODATA for
// a scanner that sent nothing for the idle limit. A width, or a height the
// scanner tells, beyond a limit is refused before any line is read; a
// frame of unknown height ends as soon as it passes one.
TW_UINT16 ReadScanFrames(IScanDevice& rkDevice, const SScanLimits& kLimits,
                         SScanProgress& rkProgress, std::vector<SScanFrame>& rkFrames,
                         const std::function<void(const SScanFrame&)>& kOnFirstFrame = nullptr);

// The lines of the frame's width that the largest picture holds (lMaxPixels
// over 0), or -1 without a limit.
int64_t ScanFrameMaxLines(const SScanFrame& kFrame, int64_t lMaxPixels);
