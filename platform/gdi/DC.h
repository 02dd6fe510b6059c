#pragma once
// The device-context interface that the renderer, the mouse tools and the
// windows draw through, shaped as MFC's CDC: objects are selected in and the
// previous one is handed back, the current position belongs to the context,
// and coordinates are logical (a logical point p lands on the device point
// p - window origin + viewport origin).
//
// CDC keeps the state every context shares (selected pen and brush, mix mode,
// background, origins, current position); a concrete context supplies the
// drawing. CMemoryDC draws into pixel rows, CRecordingDC writes down calls.

#include "platform/gdi/Brush.h"
#include "platform/gdi/Pen.h"

// Pixels a context draws into: top-down rows of 24-bit BGR or 32-bit BGRA.
// Row y starts at pBits + y * nStride (a negative stride walks up in memory).
struct SDCSurface
{
    BYTE* pBits = nullptr;
    int nWidth = 0;
    int nHeight = 0;
    int nStride = 0;
    int nBitsPerPixel = 0;
};

class CDC
{
public:
    CDC();
    virtual ~CDC() = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // Objects. Selecting returns the previously selected object; a null or
    // empty object is refused with nullptr and changes nothing. The context
    // draws with a copy of the object's attributes taken at selection.
    virtual CPen* SelectObject(CPen* pPen);
    virtual CBrush* SelectObject(CBrush* pBrush);
    CGdiObject* SelectObject(CGdiObject* pObject);
    // Selects a stock pen or brush; returns the previous object of that kind.
    CGdiObject* SelectStockObject(int nIndex);
    CPen* GetCurrentPen() const { return m_pPen; }
    CBrush* GetCurrentBrush() const { return m_pBrush; }

    // Modes. SetROP2 answers the previous mode, or 0 for a mode outside
    // R2_BLACK..R2_WHITE (which is refused). The mix mode applies to pens and
    // brushes in LineTo, Rectangle and Ellipse; SetPixel and the fills
    // (FillSolidRect, FillRect, FrameRect) always copy, as block transfers do.
    virtual int SetROP2(int nDrawMode);
    int GetROP2() const { return m_iRop2; }
    // TRANSPARENT or OPAQUE (the start); with OPAQUE the gaps of a styled pen
    // are painted in the background colour.
    virtual int SetBkMode(int nBkMode);
    int GetBkMode() const { return m_iBkMode; }
    virtual COLORREF SetBkColor(COLORREF crColor);
    COLORREF GetBkColor() const { return m_kBkColor; }
    virtual COLORREF SetTextColor(COLORREF crColor);
    COLORREF GetTextColor() const { return m_kTextColor; }

    // Coordinates. Each setter answers the previous origin.
    virtual POINT SetWindowOrg(int x, int y);
    POINT SetWindowOrg(POINT pt) { return SetWindowOrg(pt.x, pt.y); }
    POINT OffsetWindowOrg(int nWidth, int nHeight);
    POINT GetWindowOrg() const { return m_ptWindowOrg; }
    virtual POINT SetViewportOrg(int x, int y);
    POINT SetViewportOrg(POINT pt) { return SetViewportOrg(pt.x, pt.y); }
    POINT GetViewportOrg() const { return m_ptViewportOrg; }
    void LPtoDP(POINT* pPoints, int nCount = 1) const;
    void DPtoLP(POINT* pPoints, int nCount = 1) const;

    // Lines. MoveTo answers the previous position and restarts the pattern of
    // a styled pen; LineTo draws up to but not including the end point, which
    // becomes the current position.
    virtual POINT MoveTo(int x, int y);
    POINT MoveTo(POINT pt) { return MoveTo(pt.x, pt.y); }
    POINT GetCurrentPosition() const { return m_ptCurrent; }
    virtual BOOL LineTo(int x, int y) = 0;
    BOOL LineTo(POINT pt) { return LineTo(pt.x, pt.y); }

    // Figures in a bounding box whose right and bottom edges are excluded;
    // filled with the brush and outlined with the pen.
    virtual BOOL Rectangle(int x1, int y1, int x2, int y2) = 0;
    BOOL Rectangle(const RECT* pRect);
    virtual BOOL Ellipse(int x1, int y1, int x2, int y2) = 0;
    BOOL Ellipse(const RECT* pRect);

    // Fills, right and bottom edges excluded.
    virtual void FillSolidRect(const RECT* pRect, COLORREF crColor) = 0;
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF crColor);
    virtual void FillRect(const RECT* pRect, CBrush* pBrush) = 0;
    // A one-pixel border inside the rectangle, in the brush's colour.
    virtual void FrameRect(const RECT* pRect, CBrush* pBrush) = 0;

    // Block transfer of w by h pixels from the source context (logical
    // coordinates of each context) with a ternary raster operation.
    virtual BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                        DWORD dwRop) = 0;

    // SetPixel writes the colour as it is (no mix mode) and answers it, or
    // CLR_INVALID outside the pixels; GetPixel answers CLR_INVALID there.
    virtual COLORREF SetPixel(int x, int y, COLORREF crColor) = 0;
    COLORREF SetPixel(POINT pt, COLORREF crColor) { return SetPixel(pt.x, pt.y, crColor); }
    virtual COLORREF GetPixel(int x, int y) const = 0;
    COLORREF GetPixel(POINT pt) const { return GetPixel(pt.x, pt.y); }

    // Text, UTF-8, nCount bytes (-1: up to the terminating zero). Glyphs need
    // the fonts of the window layer, which serves text through the hook below;
    // without a hook nothing is drawn and 0 is answered.
    virtual int DrawText(const char* pszText, int nCount, RECT* pRect, UINT nFormat) = 0;

    // The pixels of the context, for block transfers; false when it has none.
    virtual bool GetSurface(SDCSurface& rkSurface) const = 0;

    // The window layer installs this to draw text into a context: it gets the
    // context (surface, origins, text colour and background mode) and the
    // DrawText arguments and answers as DrawText does.
    using DrawTextHook = int (*)(CDC* pDC, const char* pszText, int nCount, RECT* pRect,
                                 UINT nFormat);
    static void SetDrawTextHook(DrawTextHook pfnHook);
    static DrawTextHook GetDrawTextHook();

protected:
    // The attributes of the selected objects, as copied at selection.
    int m_iPenStyle;
    int m_iPenWidth;
    COLORREF m_kPenColor;
    bool m_bBrushHollow;
    COLORREF m_kBrushColor;

    // Position in the pattern of a styled pen, in pixels along the line;
    // carried from one LineTo to the next, restarted by MoveTo.
    long long m_iStylePos = 0;
    POINT m_ptCurrent = {0, 0};

private:
    CPen* m_pPen;
    CBrush* m_pBrush;
    int m_iRop2 = R2_COPYPEN;
    int m_iBkMode = OPAQUE;
    COLORREF m_kBkColor = RGB(255, 255, 255);
    COLORREF m_kTextColor = RGB(0, 0, 0);
    POINT m_ptWindowOrg = {0, 0};
    POINT m_ptViewportOrg = {0, 0};
};
