#include "localization/UnicodeTextReader.h"

#include "platform/win/FileBytes.h"
#include "platform/win/TextUtf16.h"

#include <unistd.h>

#include <algorithm>

namespace
{
constexpr char16_t CR = 0x0D;
constexpr char16_t LF = 0x0A;
constexpr char32_t REPLACEMENT = 0xFFFD;

// Windows-1252 bytes 0x80..0x9F; the five unassigned bytes map to the C1
// control of the same number, as the system's conversion does.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
} // namespace

CUnicodeTextReader::CUnicodeTextReader(const std::string& path)
{
    FILE* file = nullptr;
    EFileRead result = FILE_READ_MISSING;
    SFileFacts facts;
    const int fd = OpenRegularFile(path.c_str(), MAX_FILE_BYTES, result, &facts);
    if (fd >= 0)
    {
        m_uiLimit = (uint64_t)facts.m_iSize;
        file = fdopen(fd, "rb");
        if (!file)
            close(fd);
    }
    Open(file);
}

CUnicodeTextReader::CUnicodeTextReader(FILE* file)
{
    Open(file);
}

CUnicodeTextReader::~CUnicodeTextReader()
{
    if (m_pkFile)
        fclose(m_pkFile);
}

void CUnicodeTextReader::Open(FILE* file)
{
    m_pkFile = file;
    m_bFirstLine = true;
    if (!m_pkFile)
    {
        m_bEOF = true;
        return;
    }

    BYTE mark[3] = {0, 0, 0};
    size_t n = ReadBytes(mark, 2);
    if (n == 2 && mark[0] == 0xFF && mark[1] == 0xFE)
    {
        m_eEncoding = ENCODING_UTF16_LE;
        return;
    }
    if (n == 2 && mark[0] == 0xFE && mark[1] == 0xFF)
    {
        m_eEncoding = ENCODING_UTF16_BE;
        return;
    }
    if (n == 2 && mark[0] == 0xEF && mark[1] == 0xBB && ReadBytes(mark + 2, 1) == 1 &&
        mark[2] == 0xBF)
    {
        m_eEncoding = ENCODING_UTF8;
        return;
    }
    // No mark: the bytes read belong to the first line.
    m_eEncoding = ENCODING_ANSI;
    if (fseek(m_pkFile, 0, SEEK_SET) != 0)
        m_bEOF = true;
    m_uiRead = 0;
}

size_t CUnicodeTextReader::ReadBytes(BYTE* bytes, size_t count)
{
    if (m_uiRead >= m_uiLimit)
        return 0;
    const size_t n =
        fread(bytes, 1, (size_t)std::min<uint64_t>(count, m_uiLimit - m_uiRead), m_pkFile);
    m_uiRead += n;
    return n;
}

bool CUnicodeTextReader::ReadByte(BYTE& b)
{
    if (m_bEOF)
        return false;
    if (m_iBufferIndex >= m_iBufferCount)
    {
        m_iBufferCount = (int)ReadBytes(m_aucBuffer, sizeof(m_aucBuffer));
        m_iBufferIndex = 0;
        if (m_iBufferCount <= 0)
        {
            m_iBufferCount = 0;
            m_bEOF = true;
            return false;
        }
    }
    b = m_aucBuffer[m_iBufferIndex++];
    return true;
}

// One character in the file's encoding; in ANSI one byte, converted when the
// line is complete. False at end of file, also in the middle of a character.
bool CUnicodeTextReader::ReadChar(char16_t& c)
{
    c = 0;
    BYTE b0, b1, b2;
    switch (m_eEncoding)
    {
    case ENCODING_UTF16_LE:
        if (!ReadByte(b0) || !ReadByte(b1))
            return false;
        c = (char16_t)(b0 | (b1 << 8));
        return true;
    case ENCODING_UTF16_BE:
        if (!ReadByte(b0) || !ReadByte(b1))
            return false;
        c = (char16_t)((b0 << 8) | b1);
        return true;
    case ENCODING_UTF8:
        if (!ReadByte(b0))
            return false;
        if (b0 < 0x80)
        {
            c = b0;
        }
        else if ((b0 & 0xE0) == 0xC0)
        {
            if (!ReadByte(b1))
                return false;
            c = (char16_t)(((b0 & 0x1F) << 6) | (b1 & 0x3F));
        }
        else if ((b0 & 0xF0) == 0xE0)
        {
            if (!ReadByte(b1) || !ReadByte(b2))
                return false;
            c = (char16_t)(((b0 & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (b2 & 0x3F));
        }
        else
        {
            // A stray continuation byte or a lead of four bytes or more; what
            // follows is read as leads of its own.
            c = (char16_t)REPLACEMENT;
        }
        return true;
    case ENCODING_ANSI:
    default:
        if (!ReadByte(b0))
            return false;
        c = b0;
        return true;
    }
}

KDString CUnicodeTextReader::ToUtf8(const std::u16string& units) const
{
    if (m_eEncoding != ENCODING_ANSI)
        return Utf16ToUtf8(units);
    // A byte of the Windows code page stands for one character of the Basic
    // Multilingual Plane, never a surrogate.
    std::u16string characters = units;
    for (char16_t& c : characters)
        if (c >= 0x80 && c < 0xA0)
            c = kCp1252High[c - 0x80];
    return Utf16ToUtf8(characters);
}

bool CUnicodeTextReader::ReadLine(KDString& line)
{
    if (m_bEOF)
        return false;

    char16_t c = 0;
    bool ok;
    if (m_bHasPushBack)
    {
        c = m_usPushBack;
        m_bHasPushBack = false;
        ok = true;
    }
    else
    {
        ok = ReadChar(c);
    }

    // The pushed-back character ends the previous line; CR LF counts as one.
    if (!m_bFirstLine && ok)
    {
        if (c == CR)
        {
            ok = ReadChar(c);
            if (ok && c == LF)
                ok = ReadChar(c);
        }
        else if (c == LF)
        {
            ok = ReadChar(c);
        }
    }
    m_bFirstLine = false;

    std::u16string units;
    while (ok && c != CR && c != LF)
    {
        units += c;
        ok = ReadChar(c);
    }
    if (ok)
    {
        m_usPushBack = c;
        m_bHasPushBack = true;
    }
    line = ToUtf8(units);
    return true;
}
