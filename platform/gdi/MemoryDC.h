#pragma once
// The software device context: draws into top-down rows of 24-bit BGR or
// 32-bit BGRA pixels, its own or the caller's, with GDI's conventions:
// - LineTo lights the first pixel and not the last; a one-pixel line takes
//   one pixel per step of its longer axis, and where the line passes exactly
//   half-way between two pixels the upper one (x-major) or the left one
//   (y-major) is taken.
// - Rectangle and Ellipse stay inside the box with its right and bottom edges
//   excluded (for one-pixel pens; a box given the wrong way round is turned
//   the right way first): the brush fills the inside, the pen draws
//   the outline, every pixel touched once so that the mix mode applies once.
//   With a null pen Rectangle fills one pixel less to the right and bottom.
// - Pens wider than one pixel draw with a round nib centred on the line (the
//   outline of a figure is centred on its one-pixel outline). PS_INSIDEFRAME
//   draws as PS_SOLID.
// - Styled pens (one pixel wide) repeat: dash 18 on 6 off, dot 3 on 3 off,
//   dash-dot 9/6/3/6, dash-dot-dot 9/3/3/3/3/3; a wider pen stretches the
//   pattern by its width. With the OPAQUE background mode the gaps are painted
//   in the background colour.
// - Colours are COLORREF 0x00BBGGRR, written as B, G, R bytes; drawing leaves
//   the alpha byte of 32-bit pixels alone (a block transfer with SRCCOPY
//   copies it, or sets 255 from a 24-bit source).
// - Everything is clipped to the pixels; coordinates far outside cost no more
//   than the visible part.

#include "platform/gdi/DC.h"

#include <vector>

class CMemoryDC : public CDC
{
public:
    CMemoryDC() = default;
    ~CMemoryDC() override = default;

    // Own pixels: width x height, rows padded to 4 bytes, all bytes 0.
    // False for a bad size or depth or when memory runs out; the context
    // then keeps the pixels it had (so does a refused Attach).
    BOOL Create(int nWidth, int nHeight, int nBitsPerPixel);
    // The caller's pixels, which must outlive the context or its Detach. The
    // stride's magnitude must hold a row; a negative stride walks up in
    // memory (pBits is the top row of a bottom-up bitmap).
    BOOL Attach(BYTE* pBits, int nWidth, int nHeight, int nStride, int nBitsPerPixel);
    // Lets go of the pixels (own pixels are freed).
    void Detach();

    bool HasPixels() const { return m_surface.pBits != nullptr; }
    BYTE* GetBits() const { return m_surface.pBits; }
    int GetWidth() const { return m_surface.nWidth; }
    int GetHeight() const { return m_surface.nHeight; }
    int GetStride() const { return m_surface.nStride; }
    int GetBitsPerPixel() const { return m_surface.nBitsPerPixel; }

    using CDC::Ellipse;
    using CDC::FillSolidRect;
    using CDC::GetPixel;
    using CDC::LineTo;
    using CDC::Rectangle;
    using CDC::SetPixel;

    BOOL LineTo(int x, int y) override;
    BOOL Rectangle(int x1, int y1, int x2, int y2) override;
    BOOL Ellipse(int x1, int y1, int x2, int y2) override;
    void FillSolidRect(const RECT* pRect, COLORREF crColor) override;
    void FillRect(const RECT* pRect, CBrush* pBrush) override;
    void FrameRect(const RECT* pRect, CBrush* pBrush) override;
    BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                DWORD dwRop) override;
    COLORREF SetPixel(int x, int y, COLORREF crColor) override;
    COLORREF GetPixel(int x, int y) const override;
    // Served by the window layer's hook (see CDC); without it nothing is drawn.
    int DrawText(const char* pszText, int nCount, RECT* pRect, UINT nFormat) override;
    bool GetSurface(SDCSurface& rkSurface) const override;

private:
    using Coord = long long;

    BYTE* PixelAt(Coord x, Coord y) const;
    void Plot(Coord x, Coord y, COLORREF kColor, int iRop);
    void FillDeviceRect(Coord l, Coord t, Coord r, Coord b, COLORREF kColor, int iRop);
    bool IsPatternOn(long long iPos, int iUnit) const;
    void PlotPen(Coord x, Coord y, bool bOn);
    void PlotPenAt(Coord x, Coord y, long long iPos, int iUnit);
    void ThinLine(Coord x0, Coord y0, Coord x1, Coord y1, long long iStylePos);
    // pFill, when given, is a device rectangle (l, t, r, b) whose pixels
    // outside the stroke take the brush, so that no pixel is touched twice.
    void WideStroke(const Coord* pPts, int nPoints, long long iStylePos,
                    const Coord* pFill = nullptr);
    Coord ToDeviceX(Coord x) const;
    Coord ToDeviceY(Coord y) const;

    SDCSurface m_surface;
    std::vector<BYTE> m_vecOwned;
};
