#include "engine/core/PictureProbe.h"

#include <algorithm>
#include <cstring>

namespace
{
uint32_t Le16(const unsigned char* p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8;
}
uint32_t Le32(const unsigned char* p)
{
    return Le16(p) | Le16(p + 2) << 16;
}
uint32_t Be16(const unsigned char* p)
{
    return (uint32_t)p[0] << 8 | (uint32_t)p[1];
}

// JPEG marker codes.
constexpr int JPEG_TEM = 0x01;
constexpr int JPEG_DHT = 0xC4;
constexpr int JPEG_DAC = 0xCC;
constexpr int JPEG_SOI = 0xD8;
constexpr int JPEG_EOI = 0xD9;
constexpr int JPEG_SOS = 0xDA;
constexpr int JPEG_DQT = 0xDB;
constexpr int JPEG_DNL = 0xDC;
constexpr int JPEG_DRI = 0xDD;
constexpr int JPEG_COM = 0xFE;

// The frame headers the JPEG library decodes: baseline, extended and
// progressive, with Huffman or arithmetic coding.
bool IsDecodedFrame(int m)
{
    return m == 0xC0 || m == 0xC1 || m == 0xC2 || m == 0xC9 || m == 0xCA;
}
// The frame headers it refuses (lossless, hierarchical, the reserved JPG).
bool IsRefusedFrame(int m)
{
    return m >= 0xC0 && m <= 0xCF && m != JPEG_DHT && m != JPEG_DAC && !IsDecodedFrame(m);
}
bool IsRestart(int m)
{
    return m >= 0xD0 && m <= 0xD7;
}
// Segments with a length that the library reads or skips.
bool IsLengthSegment(int m)
{
    return m == JPEG_DHT || m == JPEG_DAC || m == JPEG_DQT || m == JPEG_DRI || m == JPEG_DNL ||
           (m >= 0xE0 && m <= 0xEF) || m == JPEG_COM;
}

// The next marker from rp on, found as the library's marker reader finds it:
// bytes that are not 0xFF are passed over, a run of 0xFF is one, and 0xFF
// followed by 0x00 is stuffing, not a marker. rp moves past the code; -1 at
// the end of the data.
int NextMarker(const unsigned char* d, size_t n, size_t& rp)
{
    for (;;)
    {
        while (rp < n && d[rp] != 0xFF)
            ++rp;
        while (rp < n && d[rp] == 0xFF)
            ++rp;
        if (rp >= n)
            return -1;
        const int m = d[rp++];
        if (m != 0)
            return m;
    }
}

// Past a segment whose length field starts at rp, as its reader consumes it;
// false for a length the library refuses. A length below 2 leaves only the
// field read for the segments it skips, and is an error for its tables.
bool SkipSegment(const unsigned char* d, size_t n, int m, size_t& rp)
{
    if (rp + 2 > n)
        return false;
    const uint32_t uiLength = Be16(d + rp);
    const bool bTable = m == JPEG_DHT || m == JPEG_DAC || m == JPEG_DQT || m == JPEG_DRI;
    if (uiLength < 2)
    {
        if (bTable)
            return false;
        rp += 2;
        return true;
    }
    if (m == JPEG_DRI && uiLength != 4)
        return false;
    rp += uiLength;
    return true;
}

bool ProbeJpeg(const unsigned char* d, size_t n, SPictureProbe& rkProbe)
{
    size_t p = 2;
    for (;;)
    {
        const int m = NextMarker(d, n, p);
        if (m < 0)
            return false;
        if (IsDecodedFrame(m))
        {
            // Length, 8-bit precision, height, width, components and three
            // bytes for each component.
            if (p + 8 > n)
                return false;
            const uint32_t uiLength = Be16(d + p);
            const int iComponents = d[p + 7];
            if (d[p + 2] != 8 || iComponents == 0 || uiLength != 8u + 3u * iComponents ||
                p + uiLength > n)
                return false;
            rkProbe.m_iHeight = Be16(d + p + 3);
            rkProbe.m_iWidth = Be16(d + p + 5);
            rkProbe.m_uiEnd = p + uiLength;
            return true;
        }
        if (IsRefusedFrame(m) || m == JPEG_SOI || m == JPEG_SOS || m == JPEG_EOI)
            return false;
        if (IsRestart(m) || m == JPEG_TEM)
            continue;
        if (!IsLengthSegment(m) || !SkipSegment(d, n, m, p))
            return false;
    }
}

bool ProbeBmp(const unsigned char* d, size_t n, SPictureProbe& rkProbe)
{
    if (n < 18)
        return false;
    const uint32_t uiInfoSize = Le32(d + 14);
    int64_t iWidth, iHeight;
    if (uiInfoSize == 12)
    {
        if (n < 22)
            return false;
        iWidth = (int16_t)Le16(d + 18);
        iHeight = (int16_t)Le16(d + 20);
    }
    else
    {
        // The sizes of the later headers, OS/2 2.x included.
        if (uiInfoSize < 16 || uiInfoSize > 124 || n < 26)
            return false;
        iWidth = (int32_t)Le32(d + 18);
        iHeight = (int32_t)Le32(d + 22);
    }
    // A negative height is a picture stored top-down.
    if (iWidth <= 0 || iHeight == 0)
        return false;
    rkProbe.m_iWidth = iWidth;
    rkProbe.m_iHeight = iHeight < 0 ? -iHeight : iHeight;
    rkProbe.m_uiEnd = 14 + (size_t)uiInfoSize;
    return true;
}

bool ProbeGif(const unsigned char* d, size_t n, SPictureProbe& rkProbe)
{
    size_t p = GifFirstBlock(d, n);
    int64_t iWidth = 0, iHeight = 0;
    if (p == 0 || GifNextDescriptor(d, n, p, iWidth, iHeight) != GIF_BLOCK_IMAGE || iWidth == 0 ||
        iHeight == 0)
        return false;
    rkProbe.m_iWidth = iWidth;
    rkProbe.m_iHeight = iHeight;
    rkProbe.m_uiEnd = p;
    return true;
}
} // namespace

int PictureKindOf(const unsigned char* d, size_t n)
{
    if (!d)
        return PICTURE_NONE;
    if (n >= 2 && d[0] == 'B' && d[1] == 'M')
        return PICTURE_BMP;
    if (n >= 3 && d[0] == 0xFF && d[1] == JPEG_SOI && d[2] == 0xFF)
        return PICTURE_JPEG;
    if (n >= 6 && (std::memcmp(d, "GIF87a", 6) == 0 || std::memcmp(d, "GIF89a", 6) == 0))
        return PICTURE_GIF;
    return PICTURE_NONE;
}

bool ProbePicture(const unsigned char* d, size_t n, SPictureProbe& rkProbe)
{
    rkProbe = SPictureProbe();
    const int iKind = PictureKindOf(d, n);
    bool bFound = false;
    if (iKind == PICTURE_JPEG)
        bFound = ProbeJpeg(d, n, rkProbe);
    else if (iKind == PICTURE_BMP)
        bFound = ProbeBmp(d, n, rkProbe);
    else if (iKind == PICTURE_GIF)
        bFound = ProbeGif(d, n, rkProbe);
    if (!bFound || rkProbe.m_iWidth < 1 || rkProbe.m_iHeight < 1)
    {
        rkProbe = SPictureProbe();
        return false;
    }
    rkProbe.m_iKind = iKind;
    return true;
}

bool JpegRunsToEnd(const unsigned char* d, size_t n, size_t uiFrom)
{
    size_t p = uiFrom;
    for (;;)
    {
        const int m = NextMarker(d, n, p);
        if (m < 0)
            return false;
        if (m == JPEG_EOI)
            return true;
        if (IsDecodedFrame(m) || IsRefusedFrame(m) || m == JPEG_SOI)
            return false;
        if (IsRestart(m) || m == JPEG_TEM)
            continue;
        if (m == JPEG_SOS)
        {
            if (p + 2 > n || Be16(d + p) < 2)
                return false;
            p += Be16(d + p);
            // Entropy-coded data: 0xFF followed by 0x00 is a stuffed byte and
            // by a restart marker goes on; any other marker ends the scan.
            while (p < n)
            {
                if (d[p] != 0xFF)
                {
                    ++p;
                    continue;
                }
                size_t q = p;
                while (q < n && d[q] == 0xFF)
                    ++q;
                if (q < n && (d[q] == 0 || IsRestart(d[q])))
                {
                    p = q + 1;
                    continue;
                }
                break;
            }
            continue;
        }
        if (!IsLengthSegment(m) || !SkipSegment(d, n, m, p))
            return false;
    }
}

size_t GifFirstBlock(const unsigned char* d, size_t n)
{
    if (!d || n < 13)
        return 0;
    size_t p = 13;
    if (d[10] & 0x80)
        p += (size_t)3 << ((d[10] & 7) + 1);
    return p <= n ? p : 0;
}

void GifSkipSubBlocks(const unsigned char* d, size_t n, size_t& rp)
{
    while (rp < n)
    {
        const size_t uiLength = d[rp++];
        if (uiLength == 0)
            return;
        rp = uiLength < n - rp ? rp + uiLength : n;
    }
}

int GifNextDescriptor(const unsigned char* d, size_t n, size_t& rp, int64_t& riWidth,
                      int64_t& riHeight)
{
    while (rp < n)
    {
        int c = d[rp++];
        if (c == 0x3B)
            return GIF_BLOCK_END;
        if (c == 0x21)
        {
            // An extension without its label is an error to the reader.
            if (rp >= n)
                return GIF_BLOCK_BROKEN;
            c = d[rp++];
            // The reader takes an application extension's first sub-block
            // whatever its length, even the empty one, then skips
            // sub-blocks; every other extension is skipped by its
            // sub-blocks.
            if (c == 0xFF && rp < n)
            {
                const size_t uiLength = d[rp++];
                rp = uiLength < n - rp ? rp + uiLength : n;
            }
            GifSkipSubBlocks(d, n, rp);
            // The label is what the reader tests next: ',' starts an image.
        }
        if (c != 0x2C)
            continue;
        // A descriptor or colour table cut short reads as a size of 0 or a
        // table the data cannot fill: the reader refuses the file.
        if (rp + 9 > n)
            return GIF_BLOCK_BROKEN;
        riWidth = Le16(d + rp + 4);
        riHeight = Le16(d + rp + 6);
        const unsigned char ucFlags = d[rp + 8];
        rp += 9;
        if (ucFlags & 0x80)
        {
            const size_t uiTable = (size_t)3 << ((ucFlags & 7) + 1);
            if (uiTable > n - rp)
                return GIF_BLOCK_BROKEN;
            rp += uiTable;
        }
        return GIF_BLOCK_IMAGE;
    }
    return GIF_BLOCK_END;
}

namespace
{
// Codes of at most this many bits, so at most GIF_CODES of them.
constexpr int GIF_MAX_CODE_BITS = 12;
constexpr size_t GIF_CODES = (size_t)1 << GIF_MAX_CODE_BITS;

// The image data's codes as the reader's decoder takes them: it reads a
// sub-block only when the next code needs bits beyond those it holds, and
// keeps the last two bytes of the one before. An empty, cut or missing
// sub-block ends its input.
class CGifCodes
{
public:
    CGifCodes(const unsigned char* d, size_t n, size_t uiPos) : m_d(d), m_n(n), m_uiPos(uiPos) {}

    // The next code of iBits bits, lowest bit first; -1 when the input ends
    // first.
    int Next(int iBits)
    {
        while (m_uiBit + (size_t)iBits > 8 * m_uiCount && !m_bEnd)
        {
            m_aucBytes[0] = m_aucBytes[m_uiCount - 2];
            m_aucBytes[1] = m_aucBytes[m_uiCount - 1];
            m_uiBit -= 8 * (m_uiCount - 2);
            m_uiCount = 2;
            size_t uiRead = 0;
            if (m_uiPos < m_n)
            {
                const size_t uiLength = m_d[m_uiPos++];
                const size_t uiThere = uiLength < m_n - m_uiPos ? uiLength : m_n - m_uiPos;
                memcpy(m_aucBytes + 2, m_d + m_uiPos, uiThere);
                m_uiPos += uiThere;
                if (uiThere == uiLength)
                    uiRead = uiLength;
            }
            if (uiRead > 0)
                m_uiCount += uiRead;
            else
                m_bEnd = true;
        }
        if (m_uiBit + (size_t)iBits > 8 * m_uiCount)
            return -1;
        int iCode = 0;
        for (int i = 0; i < iBits; i++, m_uiBit++)
            iCode |= ((m_aucBytes[m_uiBit / 8] >> (m_uiBit % 8)) & 1) << i;
        return iCode;
    }

    // Where the reader's block loop takes up again.
    size_t Position() const { return m_uiPos; }

private:
    const unsigned char* m_d;
    size_t m_n;
    size_t m_uiPos;
    unsigned char m_aucBytes[2 + 255] = {};
    size_t m_uiCount = 2;
    size_t m_uiBit = 16;
    bool m_bEnd = false;
};

// Walks one frame's image data from its code size on, as the reader's LZW
// decoder reads it for iPixels pixels: each code stands for a string of
// values, counted along the prefix table and handed out one pixel at a
// time; the values left when the frame is full are dropped, and so is the
// rest of the data, which the block loop reads next. rkPrefix is the
// decoder's prefix table, GIF_CODES entries. False where the decoder fails:
// a code size above 12, or data that ends before the pixels do.
bool WalkImageData(const unsigned char* d, size_t n, size_t& rp, int64_t iPixels,
                   std::vector<uint16_t>& rkPrefix)
{
    if (rp >= n || d[rp] > GIF_MAX_CODE_BITS)
        return false;
    const int iDataSize = d[rp++];
    const size_t uiMaxValue = ((size_t)1 << iDataSize) - 1;
    const size_t uiClear = uiMaxValue + 1, uiEnd = uiMaxValue + 2;
    std::fill(rkPrefix.begin(), rkPrefix.end(), 0);
    CGifCodes kCodes(d, n, rp);
    int iBits = 0;
    size_t uiLimit = 0, uiSlot = 0, uiLast = 0;
    bool bFirst = true;
    auto Reset = [&]
    {
        iBits = iDataSize + 1;
        uiLimit = (size_t)1 << iBits;
        uiSlot = uiMaxValue + 3;
        bFirst = true;
    };
    Reset();
    int64_t iLeft = iPixels;
    size_t uiStacked = 0; // values of the last code not yet handed out
    while (iLeft > 0)
    {
        if (uiStacked > 0)
        {
            const size_t uiTaken = (int64_t)uiStacked < iLeft ? uiStacked : (size_t)iLeft;
            uiStacked -= uiTaken;
            iLeft -= (int64_t)uiTaken;
            continue;
        }
        if (bFirst)
        {
            // The first code after a start or a clear is a value of its own.
            bFirst = false;
            int iCode;
            do
                iCode = kCodes.Next(iBits);
            while (iCode >= 0 && (size_t)iCode == uiClear);
            if (iCode < 0)
                return false;
            uiLast = (size_t)iCode;
            iLeft--;
            continue;
        }
        const int iCode = kCodes.Next(iBits);
        if (iCode < 0 || (size_t)iCode == uiEnd)
            return false;
        if ((size_t)iCode == uiClear)
        {
            Reset();
            continue;
        }
        // A code not yet in the table stands for the last code's string and
        // one value more.
        size_t uiValues = 1, uiValue = (size_t)iCode;
        if ((size_t)iCode >= uiSlot)
        {
            uiValues++;
            uiValue = uiLast;
        }
        for (size_t uiSteps = 0; uiValue > uiMaxValue; uiSteps++)
        {
            // A prefix chain too long (a loop) is an error to the decoder.
            if (uiSteps >= GIF_CODES + 1 || uiValue >= GIF_CODES)
                return false;
            uiValues++;
            uiValue = rkPrefix[uiValue];
        }
        if (uiSlot < GIF_CODES)
        {
            rkPrefix[uiSlot++] = (uint16_t)uiLast;
            if (uiSlot >= uiLimit && iBits < GIF_MAX_CODE_BITS)
                uiLimit = (size_t)1 << ++iBits;
        }
        uiLast = (size_t)iCode;
        uiStacked = uiValues - 1;
        iLeft--;
    }
    rp = kCodes.Position();
    return true;
}
} // namespace

int GifWalkFrames(const unsigned char* d, size_t n, int iMaxFrames, int64_t iMaxPixels,
                  int64_t iMaxTotal, std::vector<SGifFrameSize>& rkFrames)
{
    rkFrames.clear();
    size_t p = GifFirstBlock(d, n);
    if (p == 0)
        return GIF_WALK_REFUSED;
    std::vector<uint16_t> kPrefix(GIF_CODES);
    int64_t iTotal = 0;
    for (;;)
    {
        int64_t iWidth = 0, iHeight = 0;
        const int iBlock = GifNextDescriptor(d, n, p, iWidth, iHeight);
        if (iBlock == GIF_BLOCK_END)
            break;
        if (iBlock == GIF_BLOCK_BROKEN || iWidth == 0 || iHeight == 0)
            return GIF_WALK_REFUSED;
        const int64_t iPixels = iWidth * iHeight;
        if ((int64_t)rkFrames.size() >= iMaxFrames || iPixels > iMaxPixels ||
            iPixels > iMaxTotal - iTotal)
            return GIF_WALK_BEYOND;
        rkFrames.push_back(SGifFrameSize{iWidth, iHeight});
        iTotal += iPixels;
        if (!WalkImageData(d, n, p, iPixels, kPrefix))
            return GIF_WALK_REFUSED;
    }
    return rkFrames.empty() ? GIF_WALK_REFUSED : GIF_WALK_READ;
}
