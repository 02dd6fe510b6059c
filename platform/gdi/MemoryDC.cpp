/*
 * Draws lines, shapes, fills and block transfers in software on a 24- or 32-bit pixel surface,
 * which is either a buffer the context allocates itself or memory lent by the caller. Public calls
 * take logical coordinates, move them to device pixels by the window and viewport origins, and
 * hand them to the line, stroke and fill helpers. Pen and brush drawing ends in one per-pixel
 * routine that clips and applies the raster operation, while block transfers clip first and then
 * work on whole rows. Shapes are built so that a pixel is combined once, because under modes such
 * as not-xor a second pass would undo the first. A surface must be created or attached before
 * anything shows; without one the shape calls fail or draw nothing.
 */
#include "platform/gdi/MemoryDC.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <numbers>

namespace
{
// Own pixel buffers stay below 2 GiB, as a DIB section does.
constexpr long long MAX_OWNED_BYTES = 0x7FFFFFFFLL;

// Pen patterns in pixels, alternating on and off, for one-pixel pens.
constexpr int DASH_PATTERN[] = {18, 6};
constexpr int DOT_PATTERN[] = {3, 3};
constexpr int DASHDOT_PATTERN[] = {9, 6, 3, 6};
constexpr int DASHDOTDOT_PATTERN[] = {9, 3, 3, 3, 3, 3};

// A binary raster operation on one channel: R2 code - 1 is the truth table
// over (pen bit, destination bit), bit (2 * P + D).
inline BYTE Rop2(int iRop, BYTE p, BYTE d)
{
    // R2_NOTXORPEN is 10, so t is 9: bits 0 and 3 give (~p & ~d) | (p & d), the inverse of xor.
    // R2_COPYPEN gives 12, bits 2 and 3, which reduces to p.
    int t = iRop - 1;
    unsigned r = 0;
    if (t & 1)
        r |= ~p & ~d;
    if (t & 2)
        r |= ~p & d;
    if (t & 4)
        r |= p & ~d;
    if (t & 8)
        r |= p & d;
    // The complements were taken on promoted ints, so the bits above the low eight are dropped
    // here.
    return (BYTE)r;
}

// A ternary raster operation on one channel: the code is the truth table over
// (pattern, source, destination), bit (4 * P + 2 * S + D).
inline BYTE Rop3(BYTE ucCode, BYTE p, BYTE s, BYTE d)
{
    // Builds the result as a sum of minterms, one for each set bit of the code. For 0xCC the set
    // bits are 2, 3, 6 and 7, the ones whose index has the source bit set, so the result is s.
    unsigned r = 0;
    for (int i = 0; i < 8; ++i)
    {
        if (!(ucCode & (1 << i)))
            continue;
        unsigned m = (i & 4) ? p : (BYTE)~p;
        m &= (i & 2) ? s : (BYTE)~s;
        m &= (i & 1) ? d : (BYTE)~d;
        r |= m;
    }
    return (BYTE)r;
}

// ceil(a / b) for b > 0.
inline long long CeilDiv(__int128 a, __int128 b)
{
    // Integer division truncates towards zero, which already is the ceiling for negative values:
    // -7 / 2 gives -3. Just a positive value with a remainder needs the extra one: 7 / 2 gives 3,
    // then 4.
    __int128 q = a / b;
    if (a % b != 0 && a > 0)
        ++q;
    return (long long)q;
}

// The drawing code writes whole bytes for blue, green and red, so just the two depths with one
// byte per channel qualify.
bool SurfaceValid(const SDCSurface& s)
{
    return s.pBits != nullptr && s.nWidth > 0 && s.nHeight > 0 &&
           (s.nBitsPerPixel == 24 || s.nBitsPerPixel == 32);
}

// The first and one-past-last byte a surface spans.
void SurfaceSpan(const SDCSurface& s, uintptr_t& uStart, uintptr_t& uEnd)
{
    // With a negative stride row 0 has the highest address and the last row the lowest. Three rows
    // at stride -8 start 16 bytes before pBits and end one row's bytes after it.
    long long iRowBytes = (long long)s.nWidth * (s.nBitsPerPixel / 8);
    long long iFirst = s.nStride < 0 ? (long long)(s.nHeight - 1) * s.nStride : 0;
    long long iLast = s.nStride < 0 ? 0 : (long long)(s.nHeight - 1) * s.nStride;
    uStart = (uintptr_t)s.pBits + (uintptr_t)(intptr_t)iFirst;
    uEnd = (uintptr_t)s.pBits + (uintptr_t)(intptr_t)iLast + (uintptr_t)iRowBytes;
}
} // namespace

// Allocates a zero-filled buffer, black in all channels, with row 0 first in memory. On failure
// the previous surface stays in place, because the members change after the allocation has
// succeeded.
BOOL CMemoryDC::Create(int nWidth, int nHeight, int nBitsPerPixel)
{
    if (nWidth < 1 || nHeight < 1 || (nBitsPerPixel != 24 && nBitsPerPixel != 32))
        return FALSE;
    // Rows padded to 4 bytes.
    long long iStride = ((long long)nWidth * nBitsPerPixel + 31) / 32 * 4;
    // Three 24-bit pixels need 72 bits, which round up to a 12-byte row. The arithmetic is done in
    // long long so that large sizes are refused here instead of wrapping round.
    if (iStride > MAX_OWNED_BYTES || iStride * nHeight > MAX_OWNED_BYTES)
        return FALSE;
    std::vector<BYTE> vecPixels;
    try
    {
        vecPixels.assign((size_t)(iStride * nHeight), 0);
    }
    catch (const std::bad_alloc&)
    {
        return FALSE;
    }
    // The surface points into m_vecOwned, so the buffer must be swapped in before its address is
    // taken, and the vector must not be resized while the surface is in use.
    m_vecOwned.swap(vecPixels);
    m_surface = {m_vecOwned.data(), nWidth, nHeight, (int)iStride, nBitsPerPixel};
    return TRUE;
}

// Borrows the caller's pixels: nothing here copies or frees them, so they must outlive their use
// by this context. pBits addresses row 0, and a negative stride means that later rows lie at lower
// addresses.
BOOL CMemoryDC::Attach(BYTE* pBits, int nWidth, int nHeight, int nStride, int nBitsPerPixel)
{
    if (pBits == nullptr || nWidth < 1 || nHeight < 1 ||
        (nBitsPerPixel != 24 && nBitsPerPixel != 32))
        return FALSE;
    long long iRowBytes = (long long)nWidth * (nBitsPerPixel / 8);
    // Widened before the negation, since the smallest int has no positive counterpart.
    long long iStride = nStride < 0 ? -(long long)nStride : nStride;
    // A stride shorter than a row would make neighbouring rows overlap; this also refuses a stride
    // of zero.
    if (iStride < iRowBytes)
        return FALSE;
    // Swapping with an empty temporary gives the memory back, where clear() would keep the
    // capacity. A failed attach returns before this point and leaves the old surface alone.
    std::vector<BYTE>().swap(m_vecOwned);
    m_surface = {pBits, nWidth, nHeight, nStride, nBitsPerPixel};
    return TRUE;
}

void CMemoryDC::Detach()
{
    m_surface = SDCSurface();
    std::vector<BYTE>().swap(m_vecOwned);
}

bool CMemoryDC::GetSurface(SDCSurface& rkSurface) const
{
    // The pixel address handed out is borrowed and goes stale once this context creates, attaches
    // or detaches a surface.
    rkSurface = m_surface;
    return HasPixels();
}

CMemoryDC::Coord CMemoryDC::ToDeviceX(Coord x) const
{
    // With a window origin of 100 and a viewport origin of 10, logical 105 becomes device 15.
    // There is no scaling, so sizes and the order of edges survive the conversion.
    return x - GetWindowOrg().x + GetViewportOrg().x;
}

CMemoryDC::Coord CMemoryDC::ToDeviceY(Coord y) const
{
    return y - GetWindowOrg().y + GetViewportOrg().y;
}

BYTE* CMemoryDC::PixelAt(Coord x, Coord y) const
{
    // The null result for a point off the surface is what clips single pixels, so callers test it
    // before they touch memory.
    if (!HasPixels() || x < 0 || y < 0 || x >= m_surface.nWidth || y >= m_surface.nHeight)
        return nullptr;
    return m_surface.pBits + (ptrdiff_t)y * m_surface.nStride +
           (ptrdiff_t)x * (m_surface.nBitsPerPixel / 8);
}

void CMemoryDC::Plot(Coord x, Coord y, COLORREF kColor, int iRop)
{
    BYTE* p = PixelAt(x, y);
    if (p == nullptr)
        return;
    // Channels are stored blue, green, red, the reverse of a COLORREF. In a 32-bit pixel the
    // fourth byte is left as it was.
    BYTE b = GetBValue(kColor), g = GetGValue(kColor), r = GetRValue(kColor);
    if (iRop == R2_COPYPEN)
    {
        p[0] = b;
        p[1] = g;
        p[2] = r;
        return;
    }
    p[0] = Rop2(iRop, b, p[0]);
    p[1] = Rop2(iRop, g, p[1]);
    p[2] = Rop2(iRop, r, p[2]);
}

// Right and bottom are exclusive. Clamping first keeps a huge rectangle from looping over pixels
// that would be rejected one by one.
void CMemoryDC::FillDeviceRect(Coord l, Coord t, Coord r, Coord b, COLORREF kColor, int iRop)
{
    if (!HasPixels())
        return;
    l = std::max<Coord>(l, 0);
    t = std::max<Coord>(t, 0);
    r = std::min<Coord>(r, m_surface.nWidth);
    b = std::min<Coord>(b, m_surface.nHeight);
    for (Coord y = t; y < b; ++y)
        for (Coord x = l; x < r; ++x)
            Plot(x, y, kColor, iRop);
}

// Tells whether a pattern position falls on a dash or in a gap, with the pattern stretched by
// iUnit. For a dotted pen and unit 2 the runs are 6 on and 6 off, so position 7 is in the gap and
// position 12 starts the next dot. Styles without a pattern are on everywhere.
bool CMemoryDC::IsPatternOn(long long iPos, int iUnit) const
{
    const int* pPattern = nullptr;
    int nCount = 0;
    switch (m_iPenStyle)
    {
    case PS_DASH:
        pPattern = DASH_PATTERN;
        nCount = 2;
        break;
    case PS_DOT:
        pPattern = DOT_PATTERN;
        nCount = 2;
        break;
    case PS_DASHDOT:
        pPattern = DASHDOT_PATTERN;
        nCount = 4;
        break;
    case PS_DASHDOTDOT:
        pPattern = DASHDOTDOT_PATTERN;
        nCount = 6;
        break;
    default:
        return true;
    }
    long long iPeriod = 0;
    for (int i = 0; i < nCount; ++i)
        iPeriod += (long long)pPattern[i] * iUnit;
    // The remainder of a negative position is negative; adding the period once more brings it into
    // 0 to iPeriod - 1.
    long long iAt = ((iPos % iPeriod) + iPeriod) % iPeriod;
    for (int i = 0; i < nCount; ++i)
    {
        long long iLen = (long long)pPattern[i] * iUnit;
        if (iAt < iLen)
            return (i % 2) == 0;
        iAt -= iLen;
    }
    return true;
}

// Gaps are painted in the background colour under the same raster operation when the mode is
// opaque, and leave the destination alone when it is transparent.
void CMemoryDC::PlotPen(Coord x, Coord y, bool bOn)
{
    if (bOn)
        Plot(x, y, m_kPenColor, GetROP2());
    else if (GetBkMode() == OPAQUE)
        Plot(x, y, GetBkColor(), GetROP2());
}

void CMemoryDC::PlotPenAt(Coord x, Coord y, long long iPos, int iUnit)
{
    PlotPen(x, y, IsPatternOn(iPos, iUnit));
}

// One-pixel line from (x0, y0) up to but not including (x1, y1), in device
// pixels: one pixel per step of the longer axis, the other coordinate
// rounded with halves going to the smaller value (the diamond rule).
void CMemoryDC::ThinLine(Coord x0, Coord y0, Coord x1, Coord y1, long long iStylePos)
{
    if (!HasPixels())
        return;
    Coord dx = x1 - x0, dy = y1 - y0;
    Coord adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    if (adx == 0 && ady == 0)
        return;
    // An exact diagonal counts as x-major, so there is one pixel per column as well as per row.
    bool bXMajor = adx >= ady;
    Coord iLen = bXMajor ? adx : ady;
    Coord iMajor0 = bXMajor ? x0 : y0;
    int iStep = (bXMajor ? dx : dy) < 0 ? -1 : 1;
    Coord iLimit = bXMajor ? m_surface.nWidth : m_surface.nHeight;
    // Only the steps whose major coordinate lies on the pixels.
    Coord iFirst, iLast;
    // Solves for the steps that land on the surface instead of walking the whole line. Going right
    // from x = -5, the first step is 5; going left from x = 105 on a surface 100 wide, it is 6.
    if (iStep > 0)
    {
        iFirst = -iMajor0;
        iLast = iLimit - 1 - iMajor0;
    }
    else
    {
        iFirst = iMajor0 - (iLimit - 1);
        iLast = iMajor0;
    }
    iFirst = std::max<Coord>(iFirst, 0);
    // Stopping at iLen - 1 leaves out the end point, so a line that continues from there does not
    // draw the joint twice.
    iLast = std::min<Coord>(iLast, iLen - 1);
    Coord dMinor = bXMajor ? dy : dx;
    Coord iMinor0 = bXMajor ? y0 : x0;
    for (Coord i = iFirst; i <= iLast; ++i)
    {
        // Steps count from the unclipped start, so clipping shifts neither slope nor pattern. From
        // (0,0) to (4,2) the y values are 0, 0, 1, 1: at step 1 the offset is exactly one half and
        // goes to the smaller value.
        Coord iMajor = iMajor0 + iStep * i;
        // Exact minor offset dMinor * i / iLen, rounded as ceil(v - 1/2).
        Coord iMinor = iMinor0 + CeilDiv((__int128)2 * dMinor * i - iLen, (__int128)2 * iLen);
        Coord x = bXMajor ? iMajor : iMinor;
        Coord y = bXMajor ? iMinor : iMajor;
        if (m_iPenStyle == PS_SOLID || m_iPenStyle == PS_INSIDEFRAME)
            Plot(x, y, m_kPenColor, GetROP2());
        else
            PlotPenAt(x, y, iStylePos + i, 1);
    }
}

// A pen wider than one pixel along a polyline of device points: every pixel
// whose centre (nudged a hair right and down, so that a width-2 line covers
// two rows, not three) lies within half the width of a segment, once.
void CMemoryDC::WideStroke(const Coord* pPts, int nPoints, long long iStylePos, const Coord* pFill)
{
    if (!HasPixels() || nPoints < 2)
        return;
    const double fRadius = m_iPenWidth / 2.0;
    const double fRadius2 = fRadius * fRadius;
    // For width 2 along y = 5 the radius is 1: rows 4 and 5 are 63/64 or less away, while row 6 is
    // 65/64 away and drops out. Without the nudge rows 4 and 6 would both lie at exactly 1.
    const double fNudge = 1.0 / 64.0;
    Coord l = pPts[0], r = pPts[0], t = pPts[1], b = pPts[1];
    for (int i = 1; i < nPoints; ++i)
    {
        l = std::min(l, pPts[2 * i]);
        r = std::max(r, pPts[2 * i]);
        t = std::min(t, pPts[2 * i + 1]);
        b = std::max(b, pPts[2 * i + 1]);
    }
    // The margin exceeds the radius, so the scanned box holds the whole stroke, round ends
    // included, before it is cut to the surface.
    Coord iMargin = m_iPenWidth / 2 + 2;
    l = std::max<Coord>(l - iMargin, 0);
    t = std::max<Coord>(t - iMargin, 0);
    r = std::min<Coord>(r + iMargin, m_surface.nWidth - 1);
    b = std::min<Coord>(b + iMargin, m_surface.nHeight - 1);

    // A segment as start point and direction vector, with its squared length for projection, its
    // longer-axis length for the pattern, and the pattern position at which it begins.
    struct SSegment
    {
        double ax, ay, ex, ey, fLen2, fMajor;
        long long iStart;
    };
    std::vector<SSegment> vecSegs;
    long long iPos = iStylePos;
    for (int i = 0; i + 1 < nPoints; ++i)
    {
        Coord dx = pPts[2 * i + 2] - pPts[2 * i], dy = pPts[2 * i + 3] - pPts[2 * i + 1];
        // The pattern advances by the longer axis, the same measure thin lines use. Repeated
        // points add no segment and no distance.
        Coord iMajor = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
        if (iMajor == 0)
            continue;
        double ex = (double)dx, ey = (double)dy;
        vecSegs.push_back({(double)pPts[2 * i], (double)pPts[2 * i + 1], ex, ey, ex * ex + ey * ey,
                           (double)iMajor, iPos});
        iPos += iMajor;
    }
    if (vecSegs.empty())
    {
        // A figure that shrank to a point still shows the nib; a line of no
        // length shows nothing.
        if (pFill == nullptr)
            return;
        vecSegs.push_back({(double)pPts[0], (double)pPts[1], 0.0, 0.0, 0.0, 0.0, iStylePos});
    }
    bool bStyled = m_iPenStyle != PS_SOLID && m_iPenStyle != PS_INSIDEFRAME;
    for (Coord y = t; y <= b; ++y)
    {
        for (Coord x = l; x <= r; ++x)
        {
            double px = (double)x + fNudge, py = (double)y + fNudge;
            bool bStroked = false;
            for (const SSegment& s : vecSegs)
            {
                double u = 0.0;
                // Projects the pixel onto the segment and clamps to its ends, so the nearest point
                // may be an end point; this is what rounds the caps and joins.
                if (s.fLen2 > 0.0)
                    u = std::clamp(((px - s.ax) * s.ex + (py - s.ay) * s.ey) / s.fLen2, 0.0, 1.0);
                double qx = s.ax + u * s.ex - px, qy = s.ay + u * s.ey - py;
                if (qx * qx + qy * qy > fRadius2)
                    continue;
                if (bStyled)
                    PlotPenAt(x, y, s.iStart + (long long)(u * s.fMajor), m_iPenWidth);
                else
                    Plot(x, y, m_kPenColor, GetROP2());
                // The first segment in reach takes the pixel and the search stops, so overlapping
                // segments at a corner do not combine it twice. A gap of a styled pen counts as
                // stroked too, so the brush does not show through it.
                bStroked = true;
                break;
            }
            // pFill is left, top, right, bottom with the last two exclusive. The brush gets just
            // the pixels the pen did not claim.
            if (!bStroked && pFill != nullptr && !m_bBrushHollow && x >= pFill[0] &&
                y >= pFill[1] && x < pFill[2] && y < pFill[3])
                Plot(x, y, m_kBrushColor, GetROP2());
        }
    }
}

BOOL CMemoryDC::LineTo(int x, int y)
{
    // The current position and the pattern position advance before any early return, so they stay
    // right for the next line even with a null pen or no surface.
    POINT ptFrom = m_ptCurrent;
    m_ptCurrent = {x, y};
    long long iStylePos = m_iStylePos;
    Coord dx = (Coord)x - ptFrom.x, dy = (Coord)y - ptFrom.y;
    m_iStylePos += std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
    if (!HasPixels())
        return FALSE;
    if (m_iPenStyle == PS_NULL)
        return TRUE;
    Coord x0 = ToDeviceX(ptFrom.x), y0 = ToDeviceY(ptFrom.y);
    Coord x1 = ToDeviceX(x), y1 = ToDeviceY(y);
    if (m_iPenWidth <= 1)
    {
        ThinLine(x0, y0, x1, y1, iStylePos);
    }
    else
    {
        Coord aPts[] = {x0, y0, x1, y1};
        WideStroke(aPts, 2, iStylePos);
    }
    return TRUE;
}

BOOL CMemoryDC::Rectangle(int x1, int y1, int x2, int y2)
{
    if (!HasPixels())
        return FALSE;
    // Corners may come in any order; afterwards l and t are inclusive, r and b exclusive.
    Coord l = ToDeviceX(std::min(x1, x2)), r = ToDeviceX(std::max(x1, x2));
    Coord t = ToDeviceY(std::min(y1, y2)), b = ToDeviceY(std::max(y1, y2));
    if (l == r || t == b)
        return TRUE;
    if (m_iPenStyle == PS_NULL)
    {
        // Without an outline the fill stops one pixel short on the right and
        // at the bottom, as GDI's does.
        if (!m_bBrushHollow)
            FillDeviceRect(l, t, r - 1, b - 1, m_kBrushColor, GetROP2());
        return TRUE;
    }
    if (m_iPenWidth > 1)
    {
        // The stroke runs through the centres of the outermost pixels, hence r - 1 and b - 1, and
        // returns to its first point to close the figure. The fill box starts inside that path,
        // and the stroke wins where the two overlap.
        Coord aPts[] = {l, t, r - 1, t, r - 1, b - 1, l, b - 1, l, t};
        Coord aFill[] = {l + 1, t + 1, r - 1, b - 1};
        WideStroke(aPts, 5, 0, aFill);
        return TRUE;
    }
    if (!m_bBrushHollow)
        FillDeviceRect(l + 1, t + 1, r - 1, b - 1, m_kBrushColor, GetROP2());
    // The outline clockwise from the top-left corner, each pixel once, the
    // pen's pattern running on round it.
    long long iPos = 0;
    // Each side starts just past the corner the previous one drew. A 4 by 3 box gives 4 pixels on
    // top, 2 on the right, 3 at the bottom and 1 on the left: 10 in all, round 2 inner ones. The
    // nested tests stop boxes one pixel high or wide from being traced back over themselves.
    ThinLine(l, t, r, t, iPos);
    iPos += r - l;
    if (b - 1 > t)
    {
        ThinLine(r - 1, t + 1, r - 1, b, iPos);
        iPos += b - 1 - t;
        if (r - 1 > l)
        {
            ThinLine(r - 2, b - 1, l - 1, b - 1, iPos);
            iPos += r - 1 - l;
            if (b - 2 > t)
                ThinLine(l, b - 2, l, t, iPos);
        }
    }
    return TRUE;
}

BOOL CMemoryDC::Ellipse(int x1, int y1, int x2, int y2)
{
    if (!HasPixels())
        return FALSE;
    Coord l = ToDeviceX(std::min(x1, x2)), r = ToDeviceX(std::max(x1, x2));
    Coord t = ToDeviceY(std::min(y1, y2)), b = ToDeviceY(std::max(y1, y2));
    if (l == r || t == b)
        return TRUE;
    // The ellipse through the pixel centres of the box's outermost pixels,
    // grown by half a pixel so that those pixels are inside.
    const double cx = ((double)l + (double)r - 1.0) / 2.0;
    // A box from 0 to 5 has its centre at 2 and a radius of 2.5, so the middle row covers pixels 0
    // to 4.
    const double cy = ((double)t + (double)b - 1.0) / 2.0;
    const double ra = ((double)r - (double)l) / 2.0;
    const double rb = ((double)b - (double)t) / 2.0;
    const bool bNullPen = m_iPenStyle == PS_NULL;
    const bool bWide = !bNullPen && m_iPenWidth > 1;
    const bool bStyled = !bNullPen && m_iPenStyle != PS_SOLID && m_iPenStyle != PS_INSIDEFRAME;
    const int iUnit = std::max(m_iPenWidth, 1);
    // A wide pen is centred on the one-pixel outline: its outer edge lies
    // (width - 1) / 2 outside, its inner edge (width + 1) / 2 inside.
    const double fGrow = bWide ? (m_iPenWidth - 1) / 2.0 : 0.0;
    const double fShrink = bWide ? (m_iPenWidth + 1) / 2.0 : 0.0;
    const double oa = ra + fGrow, ob = rb + fGrow;
    const double ia = ra - fShrink, ib = rb - fShrink;
    // Turns an angle into a distance along the outline, exact for a circle and approximate for
    // other ellipses. The lower bound keeps the radius positive for tiny boxes.
    const double fMeanRadius = std::max(0.5, (ra + rb) / 2.0 - 0.5);

    // Solves the ellipse equation for one row and returns the pixel centres inside it as an
    // inclusive range. It fails when the row misses the ellipse or a radius is not positive, as
    // happens when a wide pen swallows the whole inside.
    auto RowSpan = [](Coord y, double fcx, double fcy, double fa, double fb, Coord& lo,
                      Coord& hi) -> bool
    {
        if (fa <= 0.0 || fb <= 0.0)
            return false;
        double v = ((double)y - fcy) / fb;
        double k = 1.0 - v * v;
        if (k < 0.0)
            return false;
        double fHalf = fa * std::sqrt(k);
        lo = (Coord)std::ceil(fcx - fHalf);
        hi = (Coord)std::floor(fcx + fHalf);
        return lo <= hi;
    };
    auto PlotOutline = [&](Coord x, Coord y)
    {
        if (!bStyled)
        {
            Plot(x, y, m_kPenColor, GetROP2());
            return;
        }
        // Pattern position: arc length from the rightmost point, turning
        // towards the top.
        double fAngle = std::atan2(cy - (double)y, (double)x - cx);
        // atan2 returns values from -pi to pi; shifting the negative ones makes the position grow
        // steadily through a full turn.
        if (fAngle < 0.0)
            fAngle += 2.0 * std::numbers::pi;
        PlotPenAt(x, y, (long long)(fAngle * fMeanRadius), iUnit);
    };

    // One spare row on either side absorbs rounding; rows outside the ellipse are rejected by the
    // span test.
    Coord yTop = std::max<Coord>((Coord)std::floor(cy - ob) - 1, 0);
    Coord yBottom = std::min<Coord>((Coord)std::ceil(cy + ob) + 1, m_surface.nHeight - 1);
    for (Coord y = yTop; y <= yBottom; ++y)
    {
        Coord lo, hi;
        if (!RowSpan(y, cx, cy, oa, ob, lo, hi))
            continue;
        // Inside part of the row (brush) in [ilo, ihi].
        Coord ilo = 1, ihi = 0;
        if (bNullPen)
        {
            ilo = lo;
            ihi = hi;
        }
        else if (bWide)
        {
            if (!RowSpan(y, cx, cy, ia, ib, ilo, ihi))
                ilo = 1, ihi = 0;
        }
        else
        {
            // A pixel is outline when a 4-neighbour lies outside.
            Coord ulo, uhi, dlo, dhi;
            // In a 5 by 5 box row 0 spans 1 to 3 and rows 1 and 2 span 0 to 4, so row 1 is brush
            // from 1 to 3 and outline at 0 and 4. If the row above or below misses the ellipse,
            // the inside stays empty and the whole row is outline.
            if (RowSpan(y - 1, cx, cy, ra, rb, ulo, uhi) &&
                RowSpan(y + 1, cx, cy, ra, rb, dlo, dhi))
            {
                ilo = std::max({lo + 1, ulo, dlo});
                ihi = std::min({hi - 1, uhi, dhi});
            }
        }
        // Columns are clipped after the inner range is known; clipping lo and hi earlier would
        // draw a false outline along the surface edge.
        Coord xFrom = std::max<Coord>(lo, 0), xTo = std::min<Coord>(hi, m_surface.nWidth - 1);
        for (Coord x = xFrom; x <= xTo; ++x)
        {
            if (x >= ilo && x <= ihi)
            {
                if (!m_bBrushHollow)
                    Plot(x, y, m_kBrushColor, GetROP2());
            }
            else if (!bNullPen)
            {
                PlotOutline(x, y);
            }
        }
    }
    return TRUE;
}

// Unlike the outlined shapes, this ignores the current raster operation, and a rectangle with
// reversed edges draws nothing instead of being put in order. The top byte of the colour is masked
// off.
void CMemoryDC::FillSolidRect(const RECT* pRect, COLORREF crColor)
{
    if (pRect == nullptr || pRect->right <= pRect->left || pRect->bottom <= pRect->top)
        return;
    FillDeviceRect(ToDeviceX(pRect->left), ToDeviceY(pRect->top), ToDeviceX(pRect->right),
                   ToDeviceY(pRect->bottom), crColor & 0x00FFFFFF, R2_COPYPEN);
}

void CMemoryDC::FillRect(const RECT* pRect, CBrush* pBrush)
{
    if (pRect == nullptr || pBrush == nullptr || !pBrush->IsCreated() || pBrush->IsHollow())
        return;
    if (!pBrush->IsPattern())
    {
        FillSolidRect(pRect, pBrush->GetColor());
        return;
    }
    if (pRect->right <= pRect->left || pRect->bottom <= pRect->top)
        return;
    // The pattern is anchored at the device origin, whatever the logical one.
    Coord l = std::max<Coord>(0, ToDeviceX(pRect->left));
    Coord t = std::max<Coord>(0, ToDeviceY(pRect->top));
    Coord r = std::min<Coord>(m_surface.nWidth, ToDeviceX(pRect->right));
    Coord b = std::min<Coord>(m_surface.nHeight, ToDeviceY(pRect->bottom));
    // The brush is asked by device position, so patterned fills that touch line up without a seam.
    // Clipping has already made both coordinates non-negative.
    for (Coord y = t; y < b; ++y)
        for (Coord x = l; x < r; ++x)
            Plot(x, y, pBrush->GetPatternPixel(x, y), R2_COPYPEN);
}

void CMemoryDC::FrameRect(const RECT* pRect, CBrush* pBrush)
{
    if (pRect == nullptr || pBrush == nullptr || !pBrush->IsCreated() || pBrush->IsHollow())
        return;
    if (pRect->right <= pRect->left || pRect->bottom <= pRect->top)
        return;
    Coord l = ToDeviceX(pRect->left), r = ToDeviceX(pRect->right);
    Coord t = ToDeviceY(pRect->top), b = ToDeviceY(pRect->bottom);
    // The frame is one pixel wide, lies inside the rectangle and uses the brush's plain colour
    // even if it has a pattern. The strips overlap at the corners, which is harmless because the
    // copy mode gives the same result twice.
    COLORREF k = pBrush->GetColor();
    FillDeviceRect(l, t, r, t + 1, k, R2_COPYPEN);
    FillDeviceRect(l, b - 1, r, b, k, R2_COPYPEN);
    FillDeviceRect(l, t, l + 1, b, k, R2_COPYPEN);
    FillDeviceRect(r - 1, t, r, b, k, R2_COPYPEN);
}

BOOL CMemoryDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                       DWORD dwRop)
{
    if (!HasPixels() || nWidth < 0 || nHeight < 0)
        return FALSE;
    const BYTE ucCode = (BYTE)((dwRop >> 16) & 0xFF);
    // An operand matters if flipping its bit changes the truth table, so the half with the bit set
    // is shifted onto the other half and compared. For SRCCOPY, 0xCC, the source halves are 0x33
    // and 0 and differ; for PATCOPY, 0xF0, both are 0x30, so no source is needed.
    const bool bUsesSource = ((ucCode & 0xCC) >> 2) != (ucCode & 0x33);
    const bool bUsesPattern = ((ucCode & 0xF0) >> 4) != (ucCode & 0x0F);
    SDCSurface kSrc;
    // The source is checked just when the operation reads it, so fills such as BLACKNESS accept a
    // null source context.
    if (bUsesSource && (pSrcDC == nullptr || !pSrcDC->GetSurface(kSrc) || !SurfaceValid(kSrc)))
        return FALSE;
    if (nWidth == 0 || nHeight == 0)
        return TRUE;
    // A hollow brush gives no pattern to paint with.
    if (bUsesPattern && m_bBrushHollow)
        return TRUE;

    Coord dx = ToDeviceX(x), dy = ToDeviceY(y);
    Coord w = nWidth, h = nHeight;
    Coord sx = 0, sy = 0;
    if (bUsesSource)
    {
        // The source position is converted with the source context's own origins, not with those
        // of the destination.
        sx = (Coord)xSrc - pSrcDC->GetWindowOrg().x + pSrcDC->GetViewportOrg().x;
        sy = (Coord)ySrc - pSrcDC->GetWindowOrg().y + pSrcDC->GetViewportOrg().y;
    }
    // Clip against the destination, then the source, moving both together.
    auto Clip = [&](Coord& a, Coord& iOther, Coord& iCount, Coord iLimit)
    {
        // With a at -3 and a count of 10, the other side moves on by 3 and 7 pixels remain. The
        // count can drop to zero or below, which is tested once after all the clipping.
        if (a < 0)
        {
            iOther -= a;
            iCount += a;
            a = 0;
        }
        if (a + iCount > iLimit)
            iCount = iLimit - a;
    };
    Clip(dx, sx, w, m_surface.nWidth);
    Clip(dy, sy, h, m_surface.nHeight);
    if (bUsesSource)
    {
        Clip(sx, dx, w, kSrc.nWidth);
        Clip(sy, dy, h, kSrc.nHeight);
    }
    if (w <= 0 || h <= 0)
        return TRUE;

    const int iDstBytes = m_surface.nBitsPerPixel / 8;
    int iSrcBytes = 0;
    const BYTE* pSrcRow0 = nullptr;
    ptrdiff_t iSrcStride = 0;
    std::vector<BYTE> vecCopy;
    if (bUsesSource)
    {
        iSrcBytes = kSrc.nBitsPerPixel / 8;
        pSrcRow0 = kSrc.pBits + (ptrdiff_t)sy * kSrc.nStride + (ptrdiff_t)sx * iSrcBytes;
        iSrcStride = kSrc.nStride;
        uintptr_t uSrcStart, uSrcEnd, uDstStart, uDstEnd;
        SurfaceSpan(kSrc, uSrcStart, uSrcEnd);
        SurfaceSpan(m_surface, uDstStart, uDstEnd);
        // Compares byte ranges rather than contexts, so two contexts over the same memory are
        // caught as well. Blocks that merely share a span cost an unneeded copy but still come out
        // right.
        if (uSrcStart < uDstEnd && uDstStart < uSrcEnd)
        {
            // Same pixels on both sides: read from a copy so that moving a
            // block onto itself cannot smear.
            size_t uRowBytes = (size_t)(w * iSrcBytes);
            vecCopy.resize(uRowBytes * (size_t)h);
            for (Coord iRow = 0; iRow < h; ++iRow)
                std::memcpy(vecCopy.data() + (size_t)iRow * uRowBytes,
                            pSrcRow0 + (ptrdiff_t)iRow * iSrcStride, uRowBytes);
            // The copy is packed and runs top-down, so the stride changes with the pointer,
            // whatever the direction of the source rows.
            pSrcRow0 = vecCopy.data();
            iSrcStride = (ptrdiff_t)uRowBytes;
        }
    }

    // The pattern operand is the brush's single colour, in the byte order of the pixels.
    const BYTE aPat[3] = {GetBValue(m_kBrushColor), GetGValue(m_kBrushColor),
                          GetRValue(m_kBrushColor)};
    for (Coord iRow = 0; iRow < h; ++iRow)
    {
        BYTE* pDst = PixelAt(dx, dy + iRow);
        const BYTE* pSrc = bUsesSource ? pSrcRow0 + (ptrdiff_t)iRow * iSrcStride : nullptr;
        // A plain copy at equal depth moves whole rows, fourth byte included. memcpy needs
        // separate ranges, which the copy made above for overlapping surfaces ensures.
        if (ucCode == 0xCC && iSrcBytes == iDstBytes)
        {
            std::memcpy(pDst, pSrc, (size_t)(w * iDstBytes));
            continue;
        }
        for (Coord iCol = 0; iCol < w; ++iCol)
        {
            BYTE* d = pDst + iCol * iDstBytes;
            const BYTE* s = pSrc ? pSrc + iCol * iSrcBytes : nullptr;
            // When there is no source a zero stands in for it; the result does not depend on that
            // value, as the truth table was tested for it.
            for (int c = 0; c < 3; ++c)
                d[c] = Rop3(ucCode, aPat[c], s ? s[c] : 0, d[c]);
            // A 24-bit source copied to 32 bits has no fourth byte to give, so 255 is written.
            // Other raster operations leave the destination's fourth byte unchanged.
            if (ucCode == 0xCC && iDstBytes == 4)
                d[3] = iSrcBytes == 4 ? s[3] : 255;
        }
    }
    return TRUE;
}

COLORREF CMemoryDC::SetPixel(int x, int y, COLORREF crColor)
{
    Coord dx = ToDeviceX(x), dy = ToDeviceY(y);
    if (PixelAt(dx, dy) == nullptr)
        return CLR_INVALID;
    // With the top byte cleared, a returned colour cannot be mistaken for CLR_INVALID, which
    // reports a point off the surface.
    crColor &= 0x00FFFFFF;
    Plot(dx, dy, crColor, R2_COPYPEN);
    return crColor;
}

COLORREF CMemoryDC::GetPixel(int x, int y) const
{
    const BYTE* p = PixelAt(ToDeviceX(x), ToDeviceY(y));
    if (p == nullptr)
        return CLR_INVALID;
    // Puts the stored blue, green, red order back into a COLORREF. White reads as 0x00FFFFFF and
    // so stays distinct from CLR_INVALID.
    return RGB(p[2], p[1], p[0]);
}

int CMemoryDC::DrawText(const char* pszText, int nCount, RECT* pRect, UINT nFormat)
{
    // Glyphs come from the window layer's fonts; until it installs its hook
    // there is no text to draw.
    DrawTextHook pfnHook = GetDrawTextHook();
    // The surface is not tested here, so the hook can be called on a context without pixels. Its
    // return value is passed on, and 0 means that no hook was called or that the hook itself
    // returned 0.
    if (pfnHook == nullptr || pszText == nullptr || pRect == nullptr)
        return 0;
    return pfnHook(this, pszText, nCount, pRect, nFormat);
}
