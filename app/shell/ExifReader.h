#pragma once
// Reads the horizontal and vertical resolution that a camera or scanner wrote
// into the EXIF block of a JPEG file: a walk of the JPEG markers up to the
// APP1 segment, then of the TIFF directories inside it.

#include "platform/win/WinTypes.h"

#include <cstdio>
#include <string>
#include <vector>

class CExifReader
{
public:
    static constexpr int MAX_APP1_LENGTH = 99999;
    static constexpr WORD TAG_X_RESOLUTION = 282;
    static constexpr WORD TAG_Y_RESOLUTION = 283;
    // Resolution units: 2 inches (the default), 3 centimetres.
    static constexpr WORD TAG_RESOLUTION_UNIT = 296;

    CExifReader();
    virtual ~CExifReader();

    // 1 when an EXIF APP1 segment was found and its directories were walked,
    // 0 otherwise. The path is UTF-8.
    int Read(const std::string& path);
    // The same over an open stream, read from its current position; the
    // stream stays open.
    int Read(FILE* file);
    // The same over a file's bytes already in memory.
    int Read(const BYTE* data, size_t size);

    // Dots per inch from the first image directory of the last Read; -1 when
    // it held none (or only a zero denominator).
    int GetXResolution() const;
    int GetYResolution() const;

private:
    int ReadStream();
    bool ReadByte(BYTE& b);
    bool SeekTo(long position);
    WORD Get16(size_t at) const;
    DWORD Get32(size_t at) const;
    void WalkDirectories();
    bool ReadRational(DWORD offset, DWORD count, DWORD& num, DWORD& den) const;

    FILE* m_pkFile = nullptr;
    long m_lBase = 0;
    long m_lPosition = 0;
    BYTE m_aucWindow[12];
    std::vector<BYTE> m_kBuffer;
    // Where the TIFF data starts in m_kBuffer and how many bytes it has.
    size_t m_uiTiffStart = 0;
    size_t m_uiTiffSize = 0;
    int m_iByteOrder = 0;

    DWORD m_uiDirectory = 0;
    WORD m_usEntryCount = 0;
    DWORD m_uiNextDirectory = 0;

    WORD m_usTag = 0;
    WORD m_usType = 0;
    DWORD m_uiCount = 0;
    DWORD m_uiValue = 0;

    int m_iXResolution = -1;
    int m_iYResolution = -1;
    bool m_bXFound = false;
    bool m_bYFound = false;
};
