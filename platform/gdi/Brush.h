#pragma once
// A brush: a solid colour, hollow (BS_NULL), which fills nothing, or a
// pattern of pixels (BS_PATTERN) that FillRect tiles from the context's
// device origin, as GDI aligns a pattern to the brush origin 0, 0.

#include "platform/gdi/GdiObject.h"

#include <memory>
#include <string>
#include <vector>

class CBrush : public CGdiObject
{
public:
    CBrush() = default;
    explicit CBrush(COLORREF crColor);

    int GetObjectType() const override { return OBJ_BRUSH; }

    BOOL CreateSolidBrush(COLORREF crColor);
    // A copy of 24-bit BGR or 32-bit BGRA top-down rows becomes the pattern;
    // FALSE (the brush unchanged) for a bad size, depth or stride.
    BOOL CreatePatternBrush(const BYTE* pBits, int nWidth, int nHeight, int nStride,
                            int nBitsPerPixel);
    // WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH or
    // NULL_BRUSH (HOLLOW_BRUSH); anything else is refused.
    BOOL CreateStockObject(int nIndex);

    UINT GetStyle() const { return m_uStyle; }
    bool IsHollow() const { return m_uStyle == BS_NULL; }
    bool IsPattern() const { return m_uStyle == BS_PATTERN; }
    // A pattern brush answers its top-left pixel.
    COLORREF GetColor() const { return m_kColor; }
    // The pattern's pixel at (x, y), taken modulo its size; the colour of a
    // solid brush.
    COLORREF GetPatternPixel(long long x, long long y) const;
    int GetPatternWidth() const { return m_pPattern ? m_pPattern->nWidth : 0; }
    int GetPatternHeight() const { return m_pPattern ? m_pPattern->nHeight : 0; }

    // "brush(solid,0xBBGGRR)", "brush(pattern,WxH)", "brush(null)" or
    // "brush(empty)".
    std::string Describe() const;

    // The shared stock brushes that a device context starts with; they must
    // not be changed.
    static CBrush* GetStockBrush(int nIndex);

private:
    // Rows of B, G, R bytes, shared by copies of the brush.
    struct SPattern
    {
        int nWidth = 0;
        int nHeight = 0;
        std::vector<BYTE> vecPixels;
    };

    UINT m_uStyle = BS_SOLID;
    COLORREF m_kColor = 0;
    std::shared_ptr<const SPattern> m_pPattern;
};
