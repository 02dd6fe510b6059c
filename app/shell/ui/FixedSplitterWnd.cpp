/*
 * Filters mouse messages before the base splitter sees them, and paints bars and borders flat in
 * the button-face colour. The drag flag steers both. The gap follows the flag at
 * WM_SPLITTER_SET_GAP and again at a draw with a DC; changing the flag alone leaves the gap as it
 * was.
 */
#include "app/shell/ui/FixedSplitterWnd.h"

#include "platform/gdi/DC.h"
#include "platform/ui/SystemMetrics.h"

CFixedSplitterWnd::CFixedSplitterWnd()
{
    m_cxSplitter = m_cySplitter = BAR_SIZE;
    m_cxBorderShare = m_cyBorderShare = 0;
    m_cxSplitterGap = m_cySplitterGap = GAP_PANEL_HIDDEN;
    SetSwallowBarPresses(true);
}

LRESULT CFixedSplitterWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // The bar is never dragged.
        return 0;
    case WM_MOUSEMOVE:
        if (!m_bDrag)
            return 0;
        break;
    case WM_SETCURSOR:
        // FALSE reports that no cursor was set here, and the base class is not asked.
        if (!m_bDrag)
            return FALSE;
        break;
    case WM_SPLITTER_SET_GAP:
        m_cxSplitterGap = m_bDrag ? GAP_PANEL_HIDDEN : GAP_PANEL_SHOWN;
        return 0;
    default:
        break;
    }
    return CSplitterWnd::WindowProc(message, wParam, lParam);
}

void CFixedSplitterWnd::OnDrawSplitter(CDC* pDC, ESplitType nType, const RECT& rect)
{
    // Without a DC the call only marks the rectangle for repainting and leaves the gap alone.
    if (!pDC)
    {
        InvalidateRect(&rect, FALSE);
        return;
    }
    if (!m_bDrag)
        m_cxSplitterGap = GAP_PANEL_SHOWN;
    else
        CSplitterWnd::OnDrawSplitter(pDC, nType, rect);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // A bar is filled whole, which covers what the base class drew there while the flag is set.
    if (nType == splitBar)
        pDC->FillSolidRect(&rect, face);
    else if (nType == splitBorder)
    {
        // Two frames of one pixel: the rectangle and the one inside it.
        RECT frame = rect;
        for (int ring = 0; ring < 2; ++ring)
        {
            const int cx = frame.right - frame.left, cy = frame.bottom - frame.top;
            // A 2 by 2 rectangle gets one ring: the inset makes it 0 by 0, and the loop stops.
            if (cx <= 0 || cy <= 0)
                break;
            pDC->FillSolidRect(frame.left, frame.top, cx, 1, face);
            pDC->FillSolidRect(frame.left, frame.bottom - 1, cx, 1, face);
            pDC->FillSolidRect(frame.left, frame.top, 1, cy, face);
            pDC->FillSolidRect(frame.right - 1, frame.top, 1, cy, face);
            frame = {frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1};
        }
    }
    if (m_bDrag)
        m_cxSplitterGap = GAP_PANEL_HIDDEN;
}
