/*
 * Works out which part of a zoomed canvas the window shows and keeps that part as pixels in an
 * off-screen bitmap. Window size, canvas size and zoom meet in UpdateZoom, which derives the image
 * rectangle and scroll ranges, so it has to run after any of them changes and before UpdateView.
 * Scrolling then changes just the positions, and UpdateView compares them with those of the last
 * render to choose between moving pixels and marking a full render as pending. GetImageBitmap
 * carries out a pending render, and drawing of the canvas goes through RenderLocked. The image
 * lock is recursive because these methods call one another while holding it.
 */
#include "app/shell/DisplayView.h"

#include "platform/ui/Messages.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
// Must stay in ascending order, since both step searches stop at the first match. The ends equal
// GetMinZoom and GetMaxZoom, so stepping and clamping agree on the limits.
const std::array<float, CDisplayView::ZOOM_STEP_COUNT> kZoomSteps = {
    0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 16.0f};

// The zoomed length rounded down, so 333 pixels at 0.5 give 166.
int TruncZoomed(int size, float zoom)
{
    const float f = (float)size * zoom;
    // Written as a negation so that NaN also ends as 0.
    if (!(f > 0.0f))
        return 0;
    // As a float this limit is 2^31, one more than an int holds; converting such a value to int
    // would be undefined.
    if (f >= 2147483647.0f)
        return 2147483647;
    return (int)f;
}

// Rectangles that do not meet give left >= right or top >= bottom, which RenderLocked takes as
// nothing to draw.
RECT Intersect(const RECT& a, const RECT& b)
{
    RECT r = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
    return r;
}
} // namespace

CDisplayView::CDisplayView(int storage) : m_kCanvas(storage)
{
    for (SCROLLINFO& s : m_akScroll)
    {
        s = SCROLLINFO();
        s.fMask = SIF_ALL;
    }
}

const std::array<float, CDisplayView::ZOOM_STEP_COUNT>& CDisplayView::GetZoomSteps()
{
    return kZoomSteps;
}

// From 1.2 the step found is 1.0 and the answer 1.5. At 16 the search starts at 3.0 and gives 16
// again; a zoom below 0.1 matches no step and comes back unchanged.
float CDisplayView::GetNextZoomIn(float zoom)
{
    // The step after the largest step not above the zoom, searched from the
    // second-to-last step down.
    for (int i = ZOOM_STEP_COUNT - 2; i >= 0; i--)
    {
        if (kZoomSteps[i] <= zoom)
            return kZoomSteps[i + 1];
    }
    return zoom;
}

float CDisplayView::GetNextZoomOut(float zoom)
{
    // The step before the first step, from the second on, not below the zoom.
    for (int i = 1; i < ZOOM_STEP_COUNT; i++)
    {
        if (kZoomSteps[i] >= zoom)
            return kZoomSteps[i - 1];
    }
    return zoom;
}

float CDisplayView::ClampZoom(float zoom)
{
    if (!(zoom >= GetMinZoom())) // NaN becomes the minimum as well
        return GetMinZoom();
    if (zoom > GetMaxZoom())
        return GetMaxZoom();
    return zoom;
}

float CDisplayView::ComputeFitZoom(int canvasWidth, int canvasHeight, float minZoom,
                                   float maxZoom) const
{
    // An empty canvas has nothing to fit.
    if (canvasWidth <= 0 || canvasHeight <= 0)
        return 1.0f;
    // The tighter side decides: a 1600x900 canvas in an 800x600 window gives min(0.5, 0.67) = 0.5.
    float f = std::min((float)m_iWindowWidth / (float)canvasWidth,
                       (float)m_iWindowHeight / (float)canvasHeight);
    if (maxZoom > 0.0f && f >= maxZoom)
        f = maxZoom;
    if (minZoom > 0.0f && f <= minZoom)
        f = minZoom;
    // Tested after the limits, so the 1.0 returned here can lie outside them. A 10000x2 canvas in
    // a 500x500 window fits at 0.05, which would leave a tenth of a pixel of height.
    if (f * (float)canvasWidth < 1.0f || f * (float)canvasHeight < 1.0f)
        return 1.0f;
    return f;
}

bool CDisplayView::SetWindowSize(int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_kImageLock);
    if (width == m_iWindowWidth && height == m_iWindowHeight && !m_kBitmapBytes.empty())
        return true;
    // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16.
    const int64_t stride = ((int64_t)width * 3 + 3) & ~(int64_t)3;
    const int64_t byteCount = stride * height + 4;
    if (stride > 0x7fffffff || byteCount > 0x7fffffff)
        return false;
    std::vector<unsigned char> bytes;
    try
    {
        bytes.assign((size_t)byteCount, 0);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    // The new storage is swapped in only once it is allocated, so a failure above leaves the old
    // bitmap and size intact. The old bytes are freed on return, so the bitmap has to be wrapped
    // around the new ones here.
    m_kBitmapBytes.swap(bytes);
    PixelBufferWrap(&m_kBitmap, width, height, PF_BGR24, 1, m_kBitmapBytes.data());
    m_iWindowWidth = width;
    m_iWindowHeight = height;
    // The new buffer is all zeros, so the next UpdateView must not move pixels from it.
    m_bRendered = false;
    return true;
}

void CDisplayView::SetScrollBarSize(int vertWidth, int horzHeight)
{
    m_iVertBarWidth = std::max(vertWidth, 0);
    m_iHorzBarHeight = std::max(horzHeight, 0);
}

int CDisplayView::ZoomedWidthAt(float zoom) const
{
    return TruncZoomed(m_kCanvas.GetWidth(), zoom);
}

int CDisplayView::ZoomedHeightAt(float zoom) const
{
    return TruncZoomed(m_kCanvas.GetHeight(), zoom);
}

int CDisplayView::GetZoomedWidth() const
{
    return ZoomedWidthAt(m_fZoom);
}

int CDisplayView::GetZoomedHeight() const
{
    return ZoomedHeightAt(m_fZoom);
}

void CDisplayView::GetImageRect(float zoom, int* outX, int* outY, int* outWidth,
                                int* outHeight) const
{
    int w = m_iWindowWidth;
    int h = m_iWindowHeight;
    const int zw = ZoomedWidthAt(zoom);
    const int zh = ZoomedHeightAt(zoom);
    // The horizontal bar takes height first, and the vertical test uses what is left. With a
    // 500x400 window, 16-pixel bars and a 600x390 zoomed canvas, the height drops to 384, so 390
    // no longer fits and the width becomes 484.
    if (m_bScrollBarsShown && zw > w)
        h -= m_iHorzBarHeight;
    if (m_bScrollBarsShown && zh > h)
        w -= m_iVertBarWidth;
    w = std::max(w, 0);
    h = std::max(h, 0);
    int x, y, width, height;
    if (zw > w)
    {
        x = 0;
        width = w;
    }
    else
    {
        width = zw;
        x = (w - zw) / 2;
    }
    if (zh > h)
    {
        y = 0;
        height = h;
    }
    else
    {
        height = zh;
        y = (h - zh) / 2;
    }
    if (outX)
        *outX = x;
    if (outY)
        *outY = y;
    if (outWidth)
        *outWidth = width;
    if (outHeight)
        *outHeight = height;
}

RECT CDisplayView::GetImageRect() const
{
    return m_kImageRect;
}

void CDisplayView::UpdateZoom(float zoom)
{
    int x, y, w, h;
    GetImageRect(zoom, &x, &y, &w, &h);
    const int zoomed[2] = {ZoomedWidthAt(zoom), ZoomedHeightAt(zoom)};
    // The old visible size must be read before the image rectangle is replaced at the end; the
    // centre is computed from it.
    const int oldVisible[2] = {m_kImageRect.right - m_kImageRect.left,
                               m_kImageRect.bottom - m_kImageRect.top};
    const int newVisible[2] = {w, h};
    for (int bar = 0; bar < 2; bar++)
    {
        SCROLLINFO& s = m_akScroll[bar];
        const int m = s.nMax;
        const int p = s.nPos;
        const int z = zoomed[bar];
        // Keep the zoomed-canvas point at the centre of the view at the centre.
        int pos = 0;
        // The old centre as a fraction of the old range is scaled to the new range, then half the
        // new view is taken off. With 500 pixels visible at position 200 of a 1000-pixel canvas,
        // going from zoom 1 to 2 gives 450 / 999 * 1999 - 250 + 0.5, so 650. A range of 0 or less
        // (no earlier zoom, or an empty canvas) starts at 0.
        if (m > 0)
            pos = (int)((float)(oldVisible[bar] / 2 + p) / (float)m * (float)(z - 1) -
                        (float)(newVisible[bar] / 2) + 0.5f);
        const int high = std::max(z - newVisible[bar], 0);
        pos = std::clamp(pos, 0, high);
        s.nMin = 0;
        // The maximum is inclusive, as scroll bars define it; an empty canvas gives -1.
        s.nMax = z - 1;
        s.nPage = (UINT)newVisible[bar];
        s.nPos = pos;
        s.nTrackPos = pos;
    }
    m_fZoom = zoom;
    m_kImageRect = RECT{x, y, x + w, y + h};
}

// Changes the position but no pixels; UpdateView brings the bitmap in line afterwards.
bool CDisplayView::Scroll(int bar, UINT code, int position)
{
    SCROLLINFO& s = m_akScroll[bar & 1];
    // Held in 64 bits so that adding or subtracting a page cannot overflow before the clamp.
    int64_t pos = s.nPos;
    switch (code)
    {
    case SB_LINEUP:
        pos -= 1;
        break;
    case SB_LINEDOWN:
        pos += 1;
        break;
    case SB_PAGEUP:
        pos -= (int64_t)s.nPage;
        break;
    case SB_PAGEDOWN:
        pos += (int64_t)s.nPage;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        pos = position;
        break;
    default:
        return false;
    }
    // The last position that still fills the page: a maximum of 1999 with a page of 500 allows
    // 1500. The lower limit is applied second, so it wins if the page exceeds the range.
    pos = std::min<int64_t>(pos, (int64_t)s.nMax - (int64_t)s.nPage + 1);
    pos = std::max<int64_t>(pos, s.nMin);
    if (pos == s.nPos)
        return false;
    s.nPos = (int)pos;
    s.nTrackPos = (int)pos;
    return true;
}

void CDisplayView::ScrollBarsTo(int x, int y)
{
    Scroll(BAR_HORZ, SB_THUMBPOSITION, std::max(x, 0));
    Scroll(BAR_VERT, SB_THUMBPOSITION, std::max(y, 0));
}

// Adding this origin to a client pixel gives the canvas pixel. With the image centred at x = 149
// and no scroll the origin is -149, so client x = 200 is canvas x = 51.
POINT CDisplayView::GetWindowOrigin() const
{
    return POINT{m_akScroll[BAR_HORZ].nPos - m_kImageRect.left,
                 m_akScroll[BAR_VERT].nPos - m_kImageRect.top};
}

bool CDisplayView::UpdateView(bool full)
{
    std::lock_guard<std::recursive_mutex> lock(m_kImageLock);
    m_kLastRendered.clear();
    if (!PixelBufferHasPixels(&m_kBitmap))
        return false;
    const int w = m_kImageRect.right - m_kImageRect.left;
    const int h = m_kImageRect.bottom - m_kImageRect.top;
    const POINT pos = {m_akScroll[BAR_HORZ].nPos, m_akScroll[BAR_VERT].nPos};

    bool done = true;
    // Pixels can be reused only if the view keeps its size; after a resize the strips computed
    // below would not match what the bitmap holds.
    const bool canMove = m_bRendered && w == m_iRenderedWidth && h == m_iRenderedHeight;
    // Old minus new, so the sign is the way the pixels travel: scrolling right by 10 gives dx =
    // -10 and the picture moves left.
    const int dx = m_kRenderedPos.x - pos.x;
    const int dy = m_kRenderedPos.y - pos.y;
    if (full || !canMove || std::abs(dx) >= w || std::abs(dy) >= h)
    {
        // Left for the next reader of the bitmap, so that the updates of one
        // command (a new picture, a new zoom, a new window size) cost one
        // render between them.
        m_bRenderPending = w > 0 && h > 0;
    }
    // With a render still to come nothing valid lies in the bitmap to move:
    // that render draws the new position whole.
    else if (!m_bRenderPending && (dx != 0 || dy != 0))
    {
        // Pixel (tx, ty) takes what (tx - dx, ty - dy) showed; rows are copied
        // in the order that never overwrites a row still to be read.
        const int stride = m_kBitmap.m_iStride;
        unsigned char* bits = m_kBitmap.m_pucPixels;
        const int copyW = w - std::abs(dx);
        const int copyH = h - std::abs(dy);
        const int srcX = dx > 0 ? 0 : -dx;
        const int dstX = dx > 0 ? dx : 0;
        const int srcY = dy > 0 ? 0 : -dy;
        const int dstY = dy > 0 ? dy : 0;
        for (int i = 0; i < copyH; i++)
        {
            // With dy = 3 and a height of 100, rows 96 down to 0 go to rows 99 down to 3; for
            // upward moves the copy runs from the top. A purely horizontal move overlaps within
            // the row itself, hence memmove.
            const int row = dy > 0 ? copyH - 1 - i : i;
            std::memmove(bits + (size_t)(dstY + row) * stride + (size_t)dstX * 3,
                         bits + (size_t)(srcY + row) * stride + (size_t)srcX * 3,
                         (size_t)copyW * 3);
        }
        // The strips that came into view.
        if (dx > 0)
            done = RenderLocked(RECT{pos.x, pos.y, pos.x + dx, pos.y + h}) && done;
        else if (dx < 0)
            done = RenderLocked(RECT{pos.x + w + dx, pos.y, pos.x + w, pos.y + h}) && done;
        // A diagonal move needs both strips. They overlap in one corner, which is drawn twice, so
        // the whole uncovered L-shape is filled.
        if (dy > 0)
            done = RenderLocked(RECT{pos.x, pos.y, pos.x + w, pos.y + dy}) && done;
        else if (dy < 0)
            done = RenderLocked(RECT{pos.x, pos.y + h + dy, pos.x + w, pos.y + h}) && done;
    }
    // Recorded even when the render is only pending; RenderPending records the position and size
    // again when it draws.
    m_bRendered = true;
    m_kRenderedPos = pos;
    m_iRenderedWidth = w;
    m_iRenderedHeight = h;
    return done;
}

bool CDisplayView::RenderRect(const RECT* rect)
{
    std::lock_guard<std::recursive_mutex> lock(m_kImageLock);
    if (!PixelBufferHasPixels(&m_kBitmap))
        return false;
    if (!rect)
    {
        // The whole visible part: as a full update, left for the reader.
        const RECT visible = VisibleCanvasRect();
        m_bRenderPending = visible.left < visible.right && visible.top < visible.bottom;
        return true;
    }
    // The render still to come covers any part.
    if (m_bRenderPending)
        return true;
    // Clipped to the visible part, as pixels beyond it have no place in the image rectangle's area
    // of the bitmap.
    return RenderLocked(Intersect(*rect, VisibleCanvasRect()));
}

// The lock taken here ends on return, so a reader holds GetImageLock around both this call and its
// reading. A failed draw is not reported here; RenderPending called beforehand tells.
CPixelBuffer* CDisplayView::GetImageBitmap()
{
    std::lock_guard<std::recursive_mutex> lock(m_kImageLock);
    RenderPending();
    return &m_kBitmap;
}

bool CDisplayView::RenderPending()
{
    std::lock_guard<std::recursive_mutex> lock(m_kImageLock);
    if (!m_bRenderPending)
        return true;
    // Cleared before drawing, so a failed draw is not repeated until another full render is asked
    // for.
    m_bRenderPending = false;
    if (!PixelBufferHasPixels(&m_kBitmap))
        return false;
    // Drawn where the view is now, which a later scroll moves from.
    const RECT visible = VisibleCanvasRect();
    m_kRenderedPos = POINT{visible.left, visible.top};
    m_iRenderedWidth = visible.right - visible.left;
    m_iRenderedHeight = visible.bottom - visible.top;
    return RenderLocked(visible);
}

RECT CDisplayView::VisibleCanvasRect() const
{
    const POINT pos = {m_akScroll[BAR_HORZ].nPos, m_akScroll[BAR_VERT].nPos};
    return RECT{pos.x, pos.y, pos.x + (m_kImageRect.right - m_kImageRect.left),
                pos.y + (m_kImageRect.bottom - m_kImageRect.top)};
}

// The caller holds the image lock. The rectangle is in zoomed-canvas pixels, with right and bottom
// exclusive.
bool CDisplayView::RenderLocked(const RECT& rect)
{
    if (rect.left >= rect.right || rect.top >= rect.bottom)
        return true;
    m_kLastRendered.push_back(rect);
    // The canvas pixel at the scroll position lands at the bitmap's top-left corner, so strips
    // drawn after a move line up with the moved pixels.
    const POINT origin = {m_akScroll[BAR_HORZ].nPos, m_akScroll[BAR_VERT].nPos};
    return m_kCanvas.Draw(&m_kBitmap, origin, m_fZoom, &rect);
}

// Growing from 100x80 to 140x100 gives (20, 10) for anchor 4, which keeps the layers centred, and
// (40, 20) for anchor 8, which keeps them at the bottom right. Shrinking gives negative shifts.
void CDisplayView::AnchorShift(int anchor, int dw, int dh, int* outDx, int* outDy)
{
    int dx = 0, dy = 0;
    switch (anchor)
    {
    case 1:
        dx = dw / 2;
        break;
    case 2:
        dx = dw;
        break;
    case 3:
        dy = dh / 2;
        break;
    case 4:
        dx = dw / 2;
        dy = dh / 2;
        break;
    case 5:
        dx = dw;
        dy = dh / 2;
        break;
    case 6:
        dy = dh;
        break;
    case 7:
        dx = dw / 2;
        dy = dh;
        break;
    case 8:
        dx = dw;
        dy = dh;
        break;
    default:
        break;
    }
    if (outDx)
        *outDx = dx;
    if (outDy)
        *outDy = dy;
}

bool CDisplayView::SetCanvasSize(int width, int height, int anchor, int* outDx, int* outDy)
{
    if (outDx)
        *outDx = 0;
    if (outDy)
        *outDy = 0;
    if (width < 0 || height < 0)
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_kImageLock);
    int dx, dy;
    // Measured against the old canvas size, so this has to come before Resize.
    AnchorShift(anchor, width - m_kCanvas.GetWidth(), height - m_kCanvas.GetHeight(), &dx, &dy);
    if (dx != 0 || dy != 0)
        m_kCanvas.Shift(dx, dy);
    const bool done = m_kCanvas.Resize(width, height);
    // The bitmap shows the old canvas, so the next UpdateView must render in full. Scroll ranges
    // and the image rectangle follow at the next UpdateZoom.
    m_bRendered = false;
    if (outDx)
        *outDx = dx;
    if (outDy)
        *outDy = dy;
    return done;
}
