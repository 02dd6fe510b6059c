#include "platform/twain/ScanReader.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <thread>

namespace
{
// A single-pass scanner sends one frame, a three-pass one three.
constexpr size_t MAX_FRAMES = 3;
// Pauses between empty reads: short at first, so that a scanner that is
// only slow loses no time, then longer, so that a quiet one costs nothing;
// never so long that a cancel waits for it.
constexpr std::chrono::milliseconds FIRST_PAUSE{1};
constexpr std::chrono::milliseconds LONGEST_PAUSE{50};

// Reads one frame to its end, holding at most uiLimit bytes of it; a frame
// that brings more answers usOverLimit.
TW_UINT16 ReadFrame(IScanDevice& rkDevice, const SScanLimits& kLimits, SScanProgress& rkProgress,
                    size_t uiLimit, TW_UINT16 usOverLimit, SScanFrame& rkFrame)
{
    std::vector<uint8_t>& rkData = rkFrame.m_kData;
    auto tLastData = std::chrono::steady_clock::now();
    std::chrono::milliseconds kPause = FIRST_PAUSE;
    try
    {
        std::vector<uint8_t> kChunk(SCAN_READ_CHUNK);
        for (;;)
        {
            if (rkProgress.m_bCancel)
                return TWCC_SUCCESS;
            size_t uiLength = 0;
            TW_UINT16 usCondition = TWCC_BUMMER;
            const IScanDevice::ERead eRead =
                rkDevice.Read(kChunk.data(), kChunk.size(), uiLength, usCondition);
            if (eRead == IScanDevice::READ_END)
                return TWCC_SUCCESS;
            if (eRead != IScanDevice::READ_DATA)
                return usCondition != TWCC_SUCCESS ? usCondition : (TW_UINT16)TWCC_BUMMER;
            if (uiLength > kChunk.size())
                return TWCC_BADFRAME;
            if (uiLength == 0)
            {
                if (std::chrono::steady_clock::now() - tLastData >= kLimits.m_kIdleLimit)
                    return TWCC_NODATA;
                std::this_thread::sleep_for(kPause);
                kPause = std::min(kPause * 2, LONGEST_PAUSE);
                continue;
            }
            if (uiLength > uiLimit - rkData.size())
                return usOverLimit;
            // Grown by doubling, but never past the limit.
            if (rkData.capacity() - rkData.size() < uiLength)
                rkData.reserve(
                    std::min(uiLimit, std::max(rkData.size() + uiLength, 2 * rkData.capacity())));
            rkData.insert(rkData.end(), kChunk.begin(), kChunk.begin() + (ptrdiff_t)uiLength);
            rkProgress.m_lRead += (int64_t)uiLength;
            tLastData = std::chrono::steady_clock::now();
            kPause = FIRST_PAUSE;
        }
    }
    catch (const std::bad_alloc&)
    {
        return TWCC_LOWMEMORY;
    }
}
} // namespace

int64_t ScanFrameMaxLines(const SScanFrame& kFrame, int64_t lMaxPixels)
{
    if (lMaxPixels <= 0)
        return -1;
    return kFrame.m_iPixelsPerLine > 0 ? lMaxPixels / kFrame.m_iPixelsPerLine : 0;
}

TW_UINT16 ReadScanFrames(IScanDevice& rkDevice, const SScanLimits& kLimits,
                         SScanProgress& rkProgress, std::vector<SScanFrame>& rkFrames,
                         const std::function<void(const SScanFrame&)>& kOnFirstFrame)
{
    rkFrames.clear();
    size_t uiTotal = 0;
    bool bLast = false;
    while (!bLast && !rkProgress.m_bCancel)
    {
        if (rkFrames.size() == MAX_FRAMES)
            return TWCC_BADFRAME;
        SScanFrame kFrame;
        TW_UINT16 usCondition = rkDevice.StartFrame(kFrame, bLast);
        if (usCondition != TWCC_SUCCESS)
            return usCondition;
        kFrame.m_kData.clear();
        usCondition = CheckScanFrameFormat(kFrame);
        if (usCondition != TWCC_SUCCESS)
            return usCondition;

        // Each frame holds at most the lines of the largest picture of its
        // width, so the three frames of a three-pass scan together hold at
        // most that picture; all frames together stay within the bitmap's
        // bound. The sides are judged first: a line too long is known
        // before the height is.
        const int64_t lMaxSide = kLimits.m_lMaxSide;
        if (lMaxSide > 0 && (kFrame.m_iPixelsPerLine > lMaxSide || kFrame.m_iLines > lMaxSide))
            return TWCC_SIDETOOLONG;
        const int64_t lMaxLines = ScanFrameMaxLines(kFrame, kLimits.m_lMaxPixels);
        if (lMaxLines == 0 || (lMaxLines > 0 && kFrame.m_iLines > lMaxLines))
            return TWCC_TOOLARGE;
        const size_t uiLeft = SCAN_MAX_DIB_BYTES - uiTotal;
        const size_t uiExpected = ScanFrameExpectedBytes(kFrame);
        if (uiExpected > uiLeft)
            return TWCC_LOWMEMORY;
        size_t uiLimit = uiExpected;
        TW_UINT16 usOverLimit = TWCC_BADFRAME; // more than it announced
        if (uiExpected == 0)
        {
            // Cut at the fewer lines of the two limits, and refused with
            // the one that cut it.
            int64_t lCutLines = lMaxLines;
            TW_UINT16 usCut = TWCC_TOOLARGE;
            if (lMaxSide > 0 && (lCutLines < 0 || lMaxSide < lCutLines))
            {
                lCutLines = lMaxSide;
                usCut = TWCC_SIDETOOLONG;
            }
            const size_t uiPicture =
                lCutLines > 0 ? (size_t)lCutLines * (size_t)kFrame.m_iBytesPerLine : SIZE_MAX;
            uiLimit = std::min(uiPicture, uiLeft);
            usOverLimit = uiPicture <= uiLeft ? usCut : (TW_UINT16)TWCC_LOWMEMORY;
        }

        if (rkFrames.empty())
        {
            const int64_t lPasses = kFrame.m_iFormat >= SCAN_FRAME_RED ? 3 : 1;
            rkProgress.m_lExpected = uiExpected ? (int64_t)uiExpected * lPasses : -1;
            if (kOnFirstFrame)
                kOnFirstFrame(kFrame);
        }
        try
        {
            kFrame.m_kData.reserve(uiExpected);
        }
        catch (const std::bad_alloc&)
        {
            return TWCC_LOWMEMORY;
        }
        usCondition = ReadFrame(rkDevice, kLimits, rkProgress, uiLimit, usOverLimit, kFrame);
        uiTotal += kFrame.m_kData.size();
        rkFrames.push_back(std::move(kFrame));
        if (usCondition != TWCC_SUCCESS)
            return usCondition;
    }
    return TWCC_SUCCESS;
}
