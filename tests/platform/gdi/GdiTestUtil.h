#pragma once
// Helpers for the device-context tests: pictures of a context's pixels as
// rows of characters, so that expected drawings read as drawings.

#include "platform/gdi/MemoryDC.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace GdiTest
{
constexpr COLORREF GREY = RGB(128, 128, 128);
constexpr COLORREF BLACK = RGB(0, 0, 0);
constexpr COLORREF WHITE = RGB(255, 255, 255);
constexpr COLORREF RED = RGB(255, 0, 0);
constexpr COLORREF BLUE = RGB(0, 0, 255);

using ColorChars = std::vector<std::pair<COLORREF, char>>;

// One string per row (device pixels); a pixel whose colour is in the table
// shows its character, any other colour '?'.
inline std::vector<std::string> Picture(const CMemoryDC& dc, const ColorChars& table)
{
    std::vector<std::string> rows;
    const BYTE* pBits = dc.GetBits();
    int iBytes = dc.GetBitsPerPixel() / 8;
    for (int y = 0; y < dc.GetHeight(); ++y)
    {
        std::string row;
        for (int x = 0; x < dc.GetWidth(); ++x)
        {
            const BYTE* p = pBits + (std::ptrdiff_t)y * dc.GetStride() + x * iBytes;
            COLORREF k = RGB(p[2], p[1], p[0]);
            char c = '?';
            for (const auto& entry : table)
                if (entry.first == k)
                    c = entry.second;
            row += c;
        }
        rows.push_back(row);
    }
    return rows;
}

// The usual table: background '.', black pen '#', white brush 'o', red 'r',
// blue 'b'.
inline std::vector<std::string> Picture(const CMemoryDC& dc)
{
    return Picture(dc, {{GREY, '.'}, {BLACK, '#'}, {WHITE, 'o'}, {RED, 'r'}, {BLUE, 'b'}});
}

// A context of its own pixels, filled grey.
inline void MakeGrey(CMemoryDC& dc, int nWidth, int nHeight, int nBitsPerPixel = 24)
{
    dc.Create(nWidth, nHeight, nBitsPerPixel);
    dc.FillSolidRect(0, 0, nWidth, nHeight, GREY);
}
} // namespace GdiTest
