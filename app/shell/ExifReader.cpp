#include "app/shell/ExifReader.h"

#include <cstring>
#include <set>

namespace
{
// A directory chain longer than this is not a real file.
constexpr int MAX_DIRECTORIES = 1024;
// The length field, "Exif", two zero bytes and the 8-byte TIFF header.
constexpr int MIN_APP1_LENGTH = 16;
constexpr WORD UNIT_CENTIMETRE = 3;
} // namespace

CExifReader::CExifReader() = default;

CExifReader::~CExifReader() = default;

int CExifReader::GetXResolution() const
{
    return m_bXFound ? m_iXResolution : -1;
}

int CExifReader::GetYResolution() const
{
    return m_bYFound ? m_iYResolution : -1;
}

int CExifReader::Read(const std::string& path)
{
    m_bXFound = m_bYFound = false;
    m_iXResolution = m_iYResolution = -1;
    FILE* file = fopen(path.c_str(), "rb");
    if (!file)
        return 0;
    int result = Read(file);
    fclose(file);
    return result;
}

int CExifReader::Read(FILE* file)
{
    m_bXFound = m_bYFound = false;
    m_iXResolution = m_iYResolution = -1;
    if (!file)
        return 0;
    m_pkFile = file;
    int result = ReadStream();
    m_pkFile = nullptr;
    m_kBuffer.clear();
    return result;
}

int CExifReader::Read(const BYTE* data, size_t size)
{
    m_bXFound = m_bYFound = false;
    m_iXResolution = m_iYResolution = -1;
    if (!data || size == 0)
        return 0;
    // The walk reads through a stream; over memory it costs no file access.
    FILE* file = fmemopen(const_cast<BYTE*>(data), size, "rb");
    if (!file)
        return 0;
    const int result = Read(file);
    fclose(file);
    return result;
}

bool CExifReader::ReadByte(BYTE& b)
{
    int c = fgetc(m_pkFile);
    if (c == EOF)
        return false;
    b = (BYTE)c;
    ++m_lPosition;
    return true;
}

bool CExifReader::SeekTo(long position)
{
    if (position < 0 || fseek(m_pkFile, m_lBase + position, SEEK_SET) != 0)
        return false;
    m_lPosition = position;
    return true;
}

WORD CExifReader::Get16(size_t at) const
{
    const BYTE* p = m_kBuffer.data() + m_uiTiffStart + at;
    return m_iByteOrder == 0 ? (WORD)(p[0] | (p[1] << 8)) : (WORD)((p[0] << 8) | p[1]);
}

DWORD CExifReader::Get32(size_t at) const
{
    const BYTE* p = m_kBuffer.data() + m_uiTiffStart + at;
    if (m_iByteOrder == 0)
        return (DWORD)p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24);
    return ((DWORD)p[0] << 24) | ((DWORD)p[1] << 16) | ((DWORD)p[2] << 8) | (DWORD)p[3];
}

int CExifReader::ReadStream()
{
    long base = ftell(m_pkFile);
    if (base < 0)
        return 0;
    m_lBase = base;
    m_lPosition = 0;

    // Start of image.
    BYTE b0, b1;
    if (!ReadByte(b0) || !ReadByte(b1) || b0 != 0xFF || b1 != 0xD8)
        return 0;

    // Walk the segments up to APP1; only the kinds that may precede it are
    // stepped over.
    long app1 = -1;
    while (app1 < 0)
    {
        BYTE code;
        if (!ReadByte(code))
            return 0;
        if (code == 0xFF)
        {
            if (!ReadByte(code))
                return 0;
            if (code == 0xE1)
            {
                app1 = m_lPosition - 4;
                break;
            }
        }
        switch (code)
        {
        case 0xC0:
        case 0xC4:
        case 0xDA:
        case 0xDB:
        case 0xDD:
        case 0xE0:
        case 0xE2:
        case 0xE3:
        case 0xED:
        case 0xEE:
        {
            long lengthAt = m_lPosition;
            BYTE hi, lo;
            if (!ReadByte(hi) || !ReadByte(lo))
                return 0;
            if (!SeekTo(lengthAt + hi * 256 + lo))
                return 0;
            break;
        }
        default:
            return 0;
        }
    }

    // The 12-byte window: two bytes before the marker, the marker, the
    // length and "Exif" with its two zero bytes.
    if (!SeekTo(app1))
        return 0;
    for (BYTE& b : m_aucWindow)
    {
        if (!ReadByte(b))
            return 0;
    }
    int length = m_aucWindow[4] * 256 + m_aucWindow[5];
    if (length > MAX_APP1_LENGTH)
        return 0;
    if (memcmp(m_aucWindow + 6, "Exif\0\0", 6) != 0)
        return 0;
    if (length < MIN_APP1_LENGTH)
        return 0;

    // The segment from its length field on.
    if (!SeekTo(m_lPosition - 8))
        return 0;
    m_kBuffer.assign((size_t)length, 0);
    if (fread(m_kBuffer.data(), 1, (size_t)length, m_pkFile) != (size_t)length)
    {
        fputs("End of file found unexpectedly while reading APP1 data.\n", stdout);
        fputs("ERROR\n", stdout);
        return 0;
    }
    m_lPosition += length;
    m_uiTiffStart = 8;
    m_uiTiffSize = (size_t)length - 8;

    WalkDirectories();
    return 1;
}

// The last of the count rationals at offset that has a non-zero
// denominator; those past the data are not there.
bool CExifReader::ReadRational(DWORD offset, DWORD count, DWORD& num, DWORD& den) const
{
    if ((uint64_t)offset + 8 > m_uiTiffSize)
        return false;
    uint64_t inData = (m_uiTiffSize - offset) / 8;
    uint64_t last = count < inData ? count : inData;
    for (uint64_t i = last; i-- > 0;)
    {
        size_t at = offset + (size_t)(8 * i);
        if (Get32(at + 4) != 0)
        {
            num = Get32(at);
            den = Get32(at + 4);
            return true;
        }
    }
    return false;
}

void CExifReader::WalkDirectories()
{
    const BYTE* tiff = m_kBuffer.data() + m_uiTiffStart;
    if (tiff[0] == 'I' && tiff[1] == 'I')
        m_iByteOrder = 0;
    else if (tiff[0] == 'M' && tiff[1] == 'M')
        m_iByteOrder = 1;

    // Values of the first directory only: the next one describes the
    // thumbnail.
    WORD unit = 2;
    DWORD xNum = 0, xDen = 0, yNum = 0, yDen = 0;

    std::set<DWORD> visited;
    m_uiDirectory = Get32(4);
    for (int index = 0; m_uiDirectory != 0 && index < MAX_DIRECTORIES; ++index)
    {
        if (!visited.insert(m_uiDirectory).second)
            break;
        uint64_t at = m_uiDirectory;
        if (at + 2 > m_uiTiffSize)
            break;
        m_usEntryCount = Get16((size_t)at);
        uint64_t entries = at + 2;
        uint64_t next = entries + 12ull * m_usEntryCount;

        if (index == 0)
        {
            for (int k = 0; k < m_usEntryCount; ++k)
            {
                size_t e = (size_t)(entries + 12ull * k);
                if (e + 12 > m_uiTiffSize)
                    break;
                m_usTag = Get16(e);
                m_usType = Get16(e + 2);
                m_uiCount = Get32(e + 4);
                m_uiValue = Get32(e + 8);
                if (m_usTag == TAG_X_RESOLUTION || m_usTag == TAG_Y_RESOLUTION)
                {
                    bool x = m_usTag == TAG_X_RESOLUTION;
                    (x ? m_bXFound : m_bYFound) = true;
                    // The rational itself is kept so that a centimetre value
                    // converts without losing its fraction.
                    if (x)
                        ReadRational(m_uiValue, m_uiCount, xNum, xDen);
                    else
                        ReadRational(m_uiValue, m_uiCount, yNum, yDen);
                }
                else if (m_usTag == TAG_RESOLUTION_UNIT)
                {
                    unit = Get16(e + 8);
                }
            }
        }

        if (next + 4 > m_uiTiffSize)
            break;
        m_uiNextDirectory = Get32((size_t)next);
        m_uiDirectory = m_uiNextDirectory;
    }

    auto toDpi = [unit](DWORD num, DWORD den) -> int
    {
        // Inches divide as integers; centimetres convert at 2.54 to the inch,
        // rounded to the nearest dot.
        uint64_t dpi = unit == UNIT_CENTIMETRE
                           ? ((uint64_t)num * 254 + (uint64_t)den * 50) / ((uint64_t)den * 100)
                           : num / den;
        return dpi > (uint64_t)INT32_MAX ? INT32_MAX : (int)dpi;
    };
    if (xDen != 0)
        m_iXResolution = toDpi(xNum, xDen);
    if (yDen != 0)
        m_iYResolution = toDpi(yNum, yDen);
}
