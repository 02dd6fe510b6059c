#include "platform/twain/ScanFrames.h"

#include <cstring>
#include <new>

namespace
{
constexpr size_t DIB_HEADER_BYTES = 40;
// Longest line a scanner may announce; far above any page at any
// resolution, low enough that line arithmetic cannot overflow.
constexpr int64_t MAX_LINE_BYTES = (int64_t)1 << 28;

int FrameChannels(const SScanFrame& kFrame)
{
    return kFrame.m_iFormat == SCAN_FRAME_RGB ? 3 : 1;
}

// The bytes one line needs for its pixels; each channel of a 1-bit RGB
// line fills whole bytes.
int64_t NeededLineBytes(const SScanFrame& kFrame)
{
    return FrameChannels(kFrame) * (((int64_t)kFrame.m_iPixelsPerLine * kFrame.m_iDepth + 7) / 8);
}

// Sample s of a line as 8 bits: 16-bit samples keep their high byte, a set
// 1-bit sample is full intensity.
inline uint8_t Sample8(const uint8_t* pucLine, int iDepth, size_t s)
{
    switch (iDepth)
    {
    case 8:
        return pucLine[s];
    case 16:
    {
        uint16_t us;
        memcpy(&us, pucLine + 2 * s, 2);
        return (uint8_t)(us >> 8);
    }
    default:
        return (pucLine[s >> 3] >> (7 - (s & 7)) & 1) ? 255 : 0;
    }
}

// Channel c of pixel x of an RGB line as 8 bits. Samples of 8 and 16 bits
// come pixel by pixel; 1-bit ones as a byte of red, one of green and one of
// blue for each 8 pixels.
inline uint8_t RgbSample8(const uint8_t* pucLine, int iDepth, size_t x, int c)
{
    if (iDepth == 1)
        return (pucLine[3 * (x >> 3) + (size_t)c] >> (7 - (x & 7)) & 1) ? 255 : 0;
    return Sample8(pucLine, iDepth, 3 * x + (size_t)c);
}

void PutLe16(uint8_t* p, uint16_t v)
{
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}

void PutLe32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        p[i] = (uint8_t)(v >> (8 * i));
}

// Lines a frame holds: as announced, or as many whole lines as arrived.
// Fewer bytes than announced is a short frame; more is a frame that does
// not match its own parameters.
TW_UINT16 FrameLines(const SScanFrame& kFrame, int64_t& rlLines)
{
    int64_t lAnnounced = (int64_t)kFrame.m_iBytesPerLine * kFrame.m_iLines;
    if (kFrame.m_iLines > 0)
    {
        if ((int64_t)kFrame.m_kData.size() < lAnnounced)
            return TWCC_SHORTFRAME;
        if ((int64_t)kFrame.m_kData.size() > lAnnounced)
            return TWCC_BADFRAME;
        rlLines = kFrame.m_iLines;
        return TWCC_SUCCESS;
    }
    rlLines = (int64_t)kFrame.m_kData.size() / kFrame.m_iBytesPerLine;
    return rlLines > 0 ? TWCC_SUCCESS : TWCC_SHORTFRAME;
}

int DibBits(const SScanFrame& kFirst)
{
    if (kFirst.m_iFormat != SCAN_FRAME_GRAY)
        return 24;
    return kFirst.m_iDepth == 1 ? 1 : 8;
}

int64_t DibRowBytes(int iBits, int64_t lWidth)
{
    return (iBits * lWidth + 31) / 32 * 4;
}

int32_t PixelsPerMetre(int iDpi)
{
    return iDpi > 0 ? (int32_t)(((int64_t)iDpi * 10000 + 127) / 254) : 0;
}
} // namespace

TW_UINT16 CheckScanFrameFormat(const SScanFrame& kFrame)
{
    if (kFrame.m_iFormat < SCAN_FRAME_GRAY || kFrame.m_iFormat > SCAN_FRAME_BLUE)
        return TWCC_BADFRAME;
    if (kFrame.m_iDepth != 1 && kFrame.m_iDepth != 8 && kFrame.m_iDepth != 16)
        return TWCC_BADFRAME;
    if (kFrame.m_iPixelsPerLine <= 0 || kFrame.m_iLines == 0 || kFrame.m_iLines < -1)
        return TWCC_BADFRAME;
    if (kFrame.m_iBytesPerLine < NeededLineBytes(kFrame) || kFrame.m_iBytesPerLine > MAX_LINE_BYTES)
        return TWCC_BADFRAME;
    return TWCC_SUCCESS;
}

size_t ScanFrameExpectedBytes(const SScanFrame& kFrame)
{
    if (kFrame.m_iLines <= 0 || kFrame.m_iBytesPerLine <= 0)
        return 0;
    return (size_t)kFrame.m_iBytesPerLine * (size_t)kFrame.m_iLines;
}

void DescribeScanFrames(const std::vector<SScanFrame>& kFrames, int iDpi, STwImageInfo& rkInfo)
{
    rkInfo = STwImageInfo();
    if (kFrames.empty())
        return;
    const SScanFrame& kFirst = kFrames.front();
    int iBits = DibBits(kFirst);
    int64_t lLines = -1;
    if (FrameLines(kFirst, lLines) != TWCC_SUCCESS)
        lLines = kFirst.m_iLines;
    rkInfo.m_iXResolution = iDpi;
    rkInfo.m_iYResolution = iDpi;
    rkInfo.m_iImageWidth = kFirst.m_iPixelsPerLine;
    rkInfo.m_iImageLength = (int32_t)lLines;
    rkInfo.m_sSamplesPerPixel = iBits == 24 ? 3 : 1;
    rkInfo.m_sBitsPerSample = iBits == 1 ? 1 : 8;
    rkInfo.m_sBitsPerPixel = (TW_INT16)iBits;
    rkInfo.m_usPixelType = iBits == 24 ? TWPT_RGB : iBits == 8 ? TWPT_GRAY : TWPT_BW;
}

TW_UINT16 ConvertScanFrames(const std::vector<SScanFrame>& kFrames, int iDpi,
                            std::vector<uint8_t>& rkDib)
{
    rkDib.clear();
    if (kFrames.empty())
        return TWCC_BADFRAME;
    for (const SScanFrame& kFrame : kFrames)
    {
        TW_UINT16 usCheck = CheckScanFrameFormat(kFrame);
        if (usCheck != TWCC_SUCCESS)
            return usCheck;
    }

    // One grey or RGB frame, or one red, one green and one blue frame of
    // the same size in any order.
    const SScanFrame* apkPlane[3] = {nullptr, nullptr, nullptr};
    const SScanFrame& kFirst = kFrames.front();
    bool bThreePass = kFirst.m_iFormat >= SCAN_FRAME_RED;
    if (bThreePass)
    {
        if (kFrames.size() != 3)
            return TWCC_BADFRAME;
        for (const SScanFrame& kFrame : kFrames)
        {
            if (kFrame.m_iFormat < SCAN_FRAME_RED)
                return TWCC_BADFRAME;
            const SScanFrame*& rpkPlane = apkPlane[kFrame.m_iFormat - SCAN_FRAME_RED];
            if (rpkPlane || kFrame.m_iPixelsPerLine != kFirst.m_iPixelsPerLine ||
                kFrame.m_iDepth != kFirst.m_iDepth)
                return TWCC_BADFRAME;
            rpkPlane = &kFrame;
        }
    }
    else if (kFrames.size() != 1)
        return TWCC_BADFRAME;

    int64_t lHeight = 0;
    for (const SScanFrame& kFrame : kFrames)
    {
        int64_t lLines = 0;
        TW_UINT16 usLines = FrameLines(kFrame, lLines);
        if (usLines != TWCC_SUCCESS)
            return usLines;
        if (lHeight != 0 && lLines != lHeight)
            return TWCC_BADFRAME;
        lHeight = lLines;
    }

    const int64_t lWidth = kFirst.m_iPixelsPerLine;
    const int iBits = DibBits(kFirst);
    const size_t uiColours = iBits == 24 ? 0 : (size_t)1 << iBits;
    const size_t uiTable = DIB_HEADER_BYTES + 4 * uiColours;
    const int64_t lRow = DibRowBytes(iBits, lWidth);
    if (lHeight > INT32_MAX || lRow > (int64_t)SCAN_MAX_DIB_BYTES ||
        lHeight > (int64_t)(SCAN_MAX_DIB_BYTES - uiTable) / lRow)
        return TWCC_LOWMEMORY;
    const size_t uiImage = (size_t)(lRow * lHeight);
    try
    {
        rkDib.assign(uiTable + uiImage, 0);
    }
    catch (const std::bad_alloc&)
    {
        rkDib.clear();
        return TWCC_LOWMEMORY;
    }

    uint8_t* pucHeader = rkDib.data();
    PutLe32(pucHeader + 0, (uint32_t)DIB_HEADER_BYTES);
    PutLe32(pucHeader + 4, (uint32_t)lWidth);
    PutLe32(pucHeader + 8, (uint32_t)lHeight); // positive: rows run bottom-up
    PutLe16(pucHeader + 12, 1);
    PutLe16(pucHeader + 14, (uint16_t)iBits);
    PutLe32(pucHeader + 16, 0); // no compression
    PutLe32(pucHeader + 20, (uint32_t)uiImage);
    PutLe32(pucHeader + 24, (uint32_t)PixelsPerMetre(iDpi));
    PutLe32(pucHeader + 28, (uint32_t)PixelsPerMetre(iDpi));
    // Colours used 0: the whole table of 2^bits entries follows.
    uint8_t* pucTable = pucHeader + DIB_HEADER_BYTES;
    for (size_t i = 0; i < uiColours; i++)
    {
        uint8_t ucGrey = (uint8_t)(i * 255 / (uiColours - 1));
        pucTable[4 * i + 0] = ucGrey;
        pucTable[4 * i + 1] = ucGrey;
        pucTable[4 * i + 2] = ucGrey;
    }

    uint8_t* pucBits = rkDib.data() + uiTable;
    for (int64_t y = 0; y < lHeight; y++)
    {
        uint8_t* pucOut = pucBits + (lHeight - 1 - y) * lRow;
        if (iBits == 1)
        {
            // SANE's 1 is black; the table's entry 1 is white.
            const uint8_t* pucIn = kFirst.m_kData.data() + y * kFirst.m_iBytesPerLine;
            size_t uiBytes = (size_t)(lWidth + 7) / 8;
            for (size_t i = 0; i < uiBytes; i++)
                pucOut[i] = (uint8_t)~pucIn[i];
            if (lWidth % 8)
                pucOut[uiBytes - 1] &= (uint8_t)(0xFF << (8 - lWidth % 8));
        }
        else if (iBits == 8)
        {
            const uint8_t* pucIn = kFirst.m_kData.data() + y * kFirst.m_iBytesPerLine;
            for (int64_t x = 0; x < lWidth; x++)
                pucOut[x] = Sample8(pucIn, kFirst.m_iDepth, (size_t)x);
        }
        else if (!bThreePass)
        {
            const uint8_t* pucIn = kFirst.m_kData.data() + y * kFirst.m_iBytesPerLine;
            for (int64_t x = 0; x < lWidth; x++)
                for (int c = 0; c < 3; c++)
                    pucOut[3 * x + 2 - c] = RgbSample8(pucIn, kFirst.m_iDepth, (size_t)x, c);
        }
        else
        {
            for (int c = 0; c < 3; c++)
            {
                const SScanFrame& kPlane = *apkPlane[c];
                const uint8_t* pucIn = kPlane.m_kData.data() + y * kPlane.m_iBytesPerLine;
                for (int64_t x = 0; x < lWidth; x++)
                    pucOut[3 * x + 2 - c] = Sample8(pucIn, kPlane.m_iDepth, (size_t)x);
            }
        }
    }
    return TWCC_SUCCESS;
}
