#pragma once
// Line reader of the language file. A byte-order mark selects UTF-16 (either
// byte order) or UTF-8; a file without one is read in the ANSI code page,
// which here is always Windows-1252. Lines end at CR LF, a lone CR or a lone
// LF and come back as UTF-8.

#include "localization/KDString.h"
#include "platform/win/WinTypes.h"

#include <cstdint>
#include <cstdio>
#include <string>

class CUnicodeTextReader
{
public:
    enum Encoding
    {
        ENCODING_ANSI,
        ENCODING_UTF16_BE,
        ENCODING_UTF16_LE,
        ENCODING_UTF8
    };

    static constexpr UINT ANSI_CODE_PAGE = 1252;
    // The language file holds a few thousand rows in sixteen languages,
    // some hundred kilobytes; a file beyond this is not that file.
    static constexpr uint64_t MAX_FILE_BYTES = 16u << 20;

    // Opens the file for reading without waiting (a FIFO or a device in its
    // place never holds the caller) and reads no more of it than its size
    // when opened. A path that is not a regular file of at most
    // MAX_FILE_BYTES, or cannot be opened, leaves the reader at end of file
    // at once.
    explicit CUnicodeTextReader(const std::string& path);
    // Reads an already opened stream and closes it when destroyed.
    explicit CUnicodeTextReader(FILE* file);
    ~CUnicodeTextReader();

    CUnicodeTextReader(const CUnicodeTextReader&) = delete;
    CUnicodeTextReader& operator=(const CUnicodeTextReader&) = delete;

    // The next line without its line end. False, with line untouched, only
    // when the end of the file had already been reached before the call.
    bool ReadLine(KDString& line);
    bool IsEOF() const { return m_bEOF; }
    Encoding GetEncoding() const { return m_eEncoding; }

private:
    void Open(FILE* file);
    size_t ReadBytes(BYTE* bytes, size_t count);
    bool ReadByte(BYTE& b);
    bool ReadChar(char16_t& c);
    KDString ToUtf8(const std::u16string& units) const;

    FILE* m_pkFile = nullptr;
    // Bytes the file may still give.
    uint64_t m_uiLimit = UINT64_MAX;
    uint64_t m_uiRead = 0;
    Encoding m_eEncoding = ENCODING_ANSI;
    BYTE m_aucBuffer[1024];
    int m_iBufferCount = 0;
    int m_iBufferIndex = 0;
    bool m_bEOF = false;
    bool m_bFirstLine = true;
    char16_t m_usPushBack = 0;
    bool m_bHasPushBack = false;
};
