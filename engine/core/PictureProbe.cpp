#include "engine/core/PictureProbe.h"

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
    if (p == 0 || !GifNextDescriptor(d, n, p, iWidth, iHeight) || iWidth == 0 || iHeight == 0)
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

bool GifNextDescriptor(const unsigned char* d, size_t n, size_t& rp, int64_t& riWidth,
                       int64_t& riHeight)
{
    while (rp < n)
    {
        int c = d[rp++];
        if (c == 0x3B)
            return false;
        if (c == 0x21)
        {
            if (rp >= n)
                return false;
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
        if (rp + 9 > n)
            return false;
        riWidth = Le16(d + rp + 4);
        riHeight = Le16(d + rp + 6);
        const unsigned char ucFlags = d[rp + 8];
        rp += 9;
        if (ucFlags & 0x80)
        {
            const size_t uiTable = (size_t)3 << ((ucFlags & 7) + 1);
            if (uiTable > n - rp)
                return false;
            rp += uiTable;
        }
        return true;
    }
    return false;
}
