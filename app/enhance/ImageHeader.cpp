#include "app/enhance/ImageHeader.h"

#include <cstdlib>
#include <cstring>

namespace
{

// Reads exactly n bytes at an offset; false past the end.
bool ReadAt(FILE* file, long offset, unsigned char* out, size_t n)
{
    if (offset < 0 || fseek(file, offset, SEEK_SET) != 0)
        return false;
    return fread(out, 1, n, file) == n;
}

uint32_t LE16(const unsigned char* p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8);
}
uint32_t LE32(const unsigned char* p)
{
    return LE16(p) | (LE16(p + 2) << 16);
}
uint32_t BE16(const unsigned char* p)
{
    return ((uint32_t)p[0] << 8) | p[1];
}

bool ReadBmp(FILE* file, SImageHeader& header)
{
    unsigned char b[26];
    if (!ReadAt(file, 0, b, 18))
        return false;
    const uint32_t infoSize = LE32(b + 14);
    int64_t w, h;
    if (infoSize == 12)
    {
        if (!ReadAt(file, 18, b + 18, 4))
            return false;
        w = (int16_t)LE16(b + 18);
        h = (int16_t)LE16(b + 20);
    }
    else if (infoSize >= 40 && infoSize <= 1024)
    {
        if (!ReadAt(file, 18, b + 18, 8))
            return false;
        w = (int32_t)LE32(b + 18);
        h = (int32_t)LE32(b + 22);
    }
    else
        return false;
    // A negative height is a top-down picture.
    if (w <= 0 || h == 0)
        return false;
    header.m_iType = IMAGE_HEADER_BMP;
    header.m_iWidth = w;
    header.m_iHeight = h < 0 ? -h : h;
    return true;
}

bool IsStartOfFrame(int marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool ReadJpeg(FILE* file, SImageHeader& header)
{
    long pos = 2;
    unsigned char b[8];
    // Each turn moves forward by at least two bytes, so the walk ends at the
    // end of the file.
    for (;;)
    {
        if (!ReadAt(file, pos, b, 2))
            return false;
        if (b[0] != 0xFF)
            return false;
        int marker = b[1];
        // Fill bytes before a marker.
        while (marker == 0xFF)
        {
            ++pos;
            if (!ReadAt(file, pos, b, 2))
                return false;
            marker = b[1];
        }
        pos += 2;
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01)
            continue;
        if (marker == 0xD9 || marker == 0xDA)
            return false; // image data or the end before any frame header
        if (!ReadAt(file, pos, b, 2))
            return false;
        const long length = (long)BE16(b);
        if (length < 2)
            return false;
        if (IsStartOfFrame(marker))
        {
            if (length < 8 || !ReadAt(file, pos + 2, b, 5))
                return false;
            const int64_t h = BE16(b + 1), w = BE16(b + 3);
            if (w == 0 || h == 0)
                return false;
            header.m_iType = IMAGE_HEADER_JPEG;
            header.m_iWidth = w;
            header.m_iHeight = h;
            return true;
        }
        pos += length;
    }
}

bool ReadGif(FILE* file, SImageHeader& header)
{
    unsigned char b[16];
    if (!ReadAt(file, 0, b, 13))
        return false;
    long pos = 13;
    if (b[10] & 0x80)
        pos += 3L * (2L << (b[10] & 7));
    // The first frame's size is what the decoder allocates.
    for (;;)
    {
        if (!ReadAt(file, pos, b, 1))
            return false;
        if (b[0] == 0x2C)
        {
            if (!ReadAt(file, pos + 1, b, 9))
                return false;
            const int64_t w = LE16(b + 4), h = LE16(b + 6);
            if (w == 0 || h == 0)
                return false;
            header.m_iType = IMAGE_HEADER_GIF;
            header.m_iWidth = w;
            header.m_iHeight = h;
            return true;
        }
        if (b[0] != 0x21)
            return false;
        pos += 2; // introducer and label
        for (;;)
        {
            if (!ReadAt(file, pos, b, 1))
                return false;
            pos += 1 + b[0];
            if (b[0] == 0)
                break;
        }
    }
}

} // namespace

bool ReadImageHeader(FILE* file, SImageHeader& header)
{
    header = SImageHeader();
    if (!file)
        return false;
    unsigned char b[6];
    if (!ReadAt(file, 0, b, 2))
        return false;
    if (b[0] == 'B' && b[1] == 'M')
        return ReadBmp(file, header);
    if (b[0] == 0xFF && b[1] == 0xD8)
        return ReadJpeg(file, header);
    if (ReadAt(file, 0, b, 6) && (memcmp(b, "GIF87a", 6) == 0 || memcmp(b, "GIF89a", 6) == 0))
        return ReadGif(file, header);
    return false;
}

bool ReadImageHeader(const char* path, SImageHeader& header)
{
    header = SImageHeader();
    if (!path)
        return false;
    FILE* file = fopen(path, "rb");
    if (!file)
        return false;
    const bool done = ReadImageHeader(file, header);
    fclose(file);
    return done;
}
