/*
 * Keeps a row of panes, places them from left to right and paints them. A change of a pane's id,
 * style or width runs LayoutPanes, which stores each pane's rectangle; painting and GetItemRect
 * only read the stored ones. A new text or icon leaves the layout alone and repaints just its
 * pane. The height follows from the font and the minimum height and is handed to the parent when
 * that is a CFrameWnd.
 */
#include "platform/ui/StatusBar.h"

#include "platform/ui/Bitmap.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/ResourceModule.h"
#include "platform/ui/SystemMetrics.h"

#include <algorithm>

CStatusBar::CStatusBar() = default;
CStatusBar::~CStatusBar() = default;

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    if (pParentWnd == nullptr)
        return FALSE;
    RECT rcParent;
    pParentWnd->GetClientRect(&rcParent);
    // The height of 1 is provisional: the font can be measured only once the window exists, so
    // CalcHeight runs after the creation. Under a parent that is not a CFrameWnd nothing here
    // replaces it.
    const RECT rc = {0, 0, rcParent.right, 1};
    if (!CWnd::Create(nullptr, "", dwStyle | WS_CHILD, rc, pParentWnd, nID))
        return FALSE;
    if (auto* pFrame = dynamic_cast<CFrameWnd*>(pParentWnd))
    {
        if (!pFrame->AddControlBar(this, CBRS_ALIGN_BOTTOM, CalcHeight()))
        {
            // When the frame refuses the bar, the window just made is removed, so a failed Create
            // leaves none behind.
            DestroyWindow();
            return FALSE;
        }
    }
    return TRUE;
}

// ---------------------------------------------------------------------------
// Panes

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount)
{
    // A count of 0 is valid, even with a null array, and removes all panes.
    if (nIDCount < 0 || (nIDCount > 0 && lpIDArray == nullptr))
        return FALSE;
    // The new panes are built aside and replace the old ones as a whole, so earlier styles, icons
    // and texts do not carry over.
    std::vector<SPane> vecPanes((size_t)nIDCount);
    for (int i = 0; i < nIDCount; ++i)
    {
        SPane& rkPane = vecPanes[(size_t)i];
        rkPane.nID = lpIDArray[i];
        if (rkPane.nID != ID_SEPARATOR)
        {
            std::string strText;
            // A string that cannot be loaded is no failure: the pane stays, with no text and a
            // content width of 0.
            if (AfxLoadString(rkPane.nID, strText))
                rkPane.strText = strText;
            rkPane.cxWidth = GetTextWidth(rkPane.strText);
        }
    }
    m_vecPanes = std::move(vecPanes);
    LayoutPanes();
    Invalidate(TRUE);
    return TRUE;
}

// Answers the first match, so of several separators only the leftmost is found; -1 when there is
// none.
int CStatusBar::CommandToIndex(UINT nIDFind) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_vecPanes[(size_t)i].nID == nIDFind)
            return i;
    return -1;
}

// ID_SEPARATOR also answers a bad index, so the result alone does not tell whether the pane
// exists.
UINT CStatusBar::GetItemID(int nIndex) const
{
    return IsValidIndex(nIndex) ? m_vecPanes[(size_t)nIndex].nID : ID_SEPARATOR;
}

void CStatusBar::GetItemRect(int nIndex, RECT* pRect) const
{
    if (pRect)
        *pRect = IsValidIndex(nIndex) ? m_vecPanes[(size_t)nIndex].rc : RECT{0, 0, 0, 0};
}

void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const
{
    if (!IsValidIndex(nIndex))
    {
        nID = ID_SEPARATOR;
        nStyle = SBPS_NORMAL;
        cxWidth = 0;
        return;
    }
    const SPane& rkPane = m_vecPanes[(size_t)nIndex];
    nID = rkPane.nID;
    nStyle = rkPane.nStyle;
    cxWidth = rkPane.cxWidth;
}

void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth)
{
    if (!IsValidIndex(nIndex))
        return;
    SPane& rkPane = m_vecPanes[(size_t)nIndex];
    rkPane.nID = nID;
    rkPane.nStyle = nStyle;
    // This is the width of the content alone; LayoutPanes adds the edges on both sides.
    rkPane.cxWidth = std::max(0, cxWidth);
    LayoutPanes();
    Invalidate(TRUE);
}

UINT CStatusBar::GetPaneStyle(int nIndex) const
{
    return IsValidIndex(nIndex) ? m_vecPanes[(size_t)nIndex].nStyle : SBPS_NORMAL;
}

void CStatusBar::SetPaneStyle(int nIndex, UINT nStyle)
{
    if (!IsValidIndex(nIndex))
        return;
    // The style may add or remove SBPS_STRETCH, which moves the panes after this one, so the whole
    // row is laid out again.
    m_vecPanes[(size_t)nIndex].nStyle = nStyle;
    LayoutPanes();
    Invalidate(TRUE);
}

BOOL CStatusBar::SetPaneText(int nIndex, const std::string& strText, BOOL bUpdate)
{
    if (!IsValidIndex(nIndex))
        return FALSE;
    SPane& rkPane = m_vecPanes[(size_t)nIndex];
    // An unchanged text costs no repaint. A changed one does not alter the pane's width, which
    // stays as SetIndicators or SetPaneInfo left it.
    if (rkPane.strText == strText)
        return TRUE;
    rkPane.strText = strText;
    if (bUpdate)
        InvalidateRect(&rkPane.rc, TRUE);
    return TRUE;
}

std::string CStatusBar::GetPaneText(int nIndex) const
{
    return IsValidIndex(nIndex) ? m_vecPanes[(size_t)nIndex].strText : std::string();
}

BOOL CStatusBar::SetPaneIcon(int nIndex, UINT nIDBitmap)
{
    if (!IsValidIndex(nIndex))
        return FALSE;
    SPane& rkPane = m_vecPanes[(size_t)nIndex];
    // The old icon goes before the new one is loaded, so a failed load leaves the pane without an
    // icon and answers FALSE; id 0 just removes it and answers TRUE.
    rkPane.nIcon = 0;
    rkPane.pIcon.reset();
    bool bDone = true;
    if (nIDBitmap != 0)
    {
        auto pIcon = std::make_shared<CBitmap>();
        if (pIcon->LoadBitmap(nIDBitmap))
        {
            rkPane.nIcon = nIDBitmap;
            rkPane.pIcon = std::move(pIcon);
        }
        else
            bDone = false;
    }
    InvalidateRect(&rkPane.rc, TRUE);
    return bDone;
}

UINT CStatusBar::GetPaneIcon(int nIndex) const
{
    return IsValidIndex(nIndex) ? m_vecPanes[(size_t)nIndex].nIcon : 0;
}

// Measuring needs the window's device context, so without a window the width is 0. SetIndicators
// therefore has to follow Create for its texts to get their room.
int CStatusBar::GetTextWidth(const std::string& strText)
{
    if (!IsWindow() || strText.empty())
        return 0;
    CClientDC dc(this);
    CFont* pOld = dc.SelectObject(GetFont());
    const int cx = (int)dc.GetTextExtent(strText).cx;
    dc.SelectObject(pOld);
    return cx;
}

// ---------------------------------------------------------------------------
// Height and layout

void CStatusBar::SetMinHeight(int nHeight)
{
    // A negative height counts as 0, which leaves the height to the font.
    m_nMinHeight = std::max(0, nHeight);
    UpdateFrameHeight();
    LayoutPanes();
    Invalidate(TRUE);
}

int CStatusBar::CalcHeight()
{
    int nText = 0;
    if (IsWindow())
    {
        CClientDC dc(this);
        CFont* pOld = dc.SelectObject(GetFont());
        TEXTMETRIC tm;
        if (dc.GetTextMetrics(&tm))
            nText = (int)tm.tmHeight;
        dc.SelectObject(pOld);
    }
    // The minimum wins only when it is larger. If CY_PANE_EDGE were 3 and CY_TOP_BORDER 2, a text
    // height of 16 would need 24: a minimum of 20 gives 24, one of 30 gives 30.
    return std::max(m_nMinHeight, nText + 2 * CY_PANE_EDGE + CY_TOP_BORDER);
}

void CStatusBar::UpdateFrameHeight()
{
    // Does nothing when the parent is null or not a CFrameWnd.
    if (auto* pFrame = dynamic_cast<CFrameWnd*>(GetParent()))
        pFrame->SetControlBarHeight(this, CalcHeight());
}

void CStatusBar::LayoutPanes()
{
    RECT rcClient = {0, 0, 0, 0};
    if (IsWindow())
        GetClientRect(&rcClient);
    // The gap after the last pane is counted too. With an edge of 4 and a gap of 2, contents of
    // 100 and 50 need 110 + 60 = 170; in a client width of 300 that leaves 130, so a stretching
    // first pane spans 0 to 238 and the second 240 to 298.
    int nTotal = 0;
    for (const SPane& rkPane : m_vecPanes)
        nTotal += rkPane.cxWidth + 2 * CX_PANE_EDGE + CX_PANE_GAP;
    // The first stretching pane takes what the others leave.
    int nExtra = std::max(0, (int)rcClient.right - nTotal);
    int x = 0;
    for (SPane& rkPane : m_vecPanes)
    {
        int cx = rkPane.cxWidth + 2 * CX_PANE_EDGE;
        // Further stretching panes keep their own width. When the panes need more than the client
        // width nothing shrinks, and the row runs past the right edge.
        if ((rkPane.nStyle & SBPS_STRETCH) && nExtra > 0)
        {
            cx += nExtra;
            nExtra = 0;
        }
        // In a client area lower than the top border the pane gets height 0, never a negative one,
        // and OnPaint skips it.
        rkPane.rc = RECT{x, CY_TOP_BORDER, x + cx, std::max((int)rcClient.bottom, CY_TOP_BORDER)};
        x += cx + CX_PANE_GAP;
    }
}

// ---------------------------------------------------------------------------
// Painting

void CStatusBar::DrawItem(DRAWITEMSTRUCT*) {}

void CStatusBar::DrawIcon(CDC& dc, const CBitmap& rkIcon, const RECT& rcInside) const
{
    const int cy = rcInside.bottom - rcInside.top;
    // Centres the icon: 16 rows in a height of 20 start 2 below the top. A taller icon starts at
    // the top, and the loop bounds cut it off below and on the right.
    const int y0 = rcInside.top + std::max(0, (cy - rkIcon.GetHeight()) / 2);
    for (int y = 0; y < rkIcon.GetHeight() && y0 + y < rcInside.bottom; ++y)
        for (int x = 0; x < rkIcon.GetWidth() && rcInside.left + x < rcInside.right; ++x)
        {
            const COLORREF kColor = rkIcon.GetPixel(x, y);
            if (kColor != ICON_TRANSPARENT)
                dc.SetPixel(rcInside.left + x, y0 + y, kColor);
        }
}

void CStatusBar::OnPaint()
{
    // WindowProc does not pass WM_PAINT on, so this object is what validates the window; without
    // it the message would keep coming.
    CPaintDC dc(this);
    RECT rc;
    GetClientRect(&rc);
    dc.FillSolidRect(&rc, GetSysColor(COLOR_BTNFACE));
    CFont* pOld = dc.SelectObject(GetFont());
    dc.SetBkMode(TRANSPARENT);
    const COLORREF kShadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF kLight = GetSysColor(COLOR_BTNHIGHLIGHT);
    for (size_t i = 0; i < m_vecPanes.size(); ++i)
    {
        const SPane& rkPane = m_vecPanes[i];
        const RECT& rcPane = rkPane.rc;
        const int cx = rcPane.right - rcPane.left;
        const int cy = rcPane.bottom - rcPane.top;
        if (cx <= 0 || cy <= 0)
            continue;
        if (!(rkPane.nStyle & SBPS_NOBORDERS))
        {
            // Sunken: shadow above and left; popped out: the other way round.
            const bool bOut = (rkPane.nStyle & SBPS_POPOUT) != 0;
            const COLORREF kTopLeft = bOut ? kLight : kShadow;
            const COLORREF kBottomRight = bOut ? kShadow : kLight;
            // The order matters at the corners: the bottom and right lines come last and so own
            // the top right and bottom left pixels.
            dc.FillSolidRect(rcPane.left, rcPane.top, cx, 1, kTopLeft);
            dc.FillSolidRect(rcPane.left, rcPane.top, 1, cy, kTopLeft);
            dc.FillSolidRect(rcPane.left, rcPane.bottom - 1, cx, 1, kBottomRight);
            dc.FillSolidRect(rcPane.right - 1, rcPane.top, 1, cy, kBottomRight);
        }
        RECT rcInside = {rcPane.left + CX_PANE_EDGE, rcPane.top + CY_PANE_EDGE / 2,
                         rcPane.right - CX_PANE_EDGE, rcPane.bottom - CY_PANE_EDGE / 2};
        if (rkPane.pIcon)
        {
            DrawIcon(dc, *rkPane.pIcon, rcInside);
            rcInside.left += rkPane.pIcon->GetWidth() + CX_PANE_EDGE;
        }
        if (rkPane.nStyle & SBPS_OWNERDRAW)
        {
            // The owner gets the room right of the icon, with the bar's font already selected. The
            // device context is valid only during the call, and the pane's own text is not drawn.
            DRAWITEMSTRUCT kItem;
            kItem.CtlID = (UINT)GetDlgCtrlID();
            kItem.itemID = (UINT)i;
            kItem.pDC = &dc;
            kItem.rcItem = rcInside;
            DrawItem(&kItem);
            continue;
        }
        if (rkPane.strText.empty())
            continue;
        dc.SetTextColor(
            GetSysColor((rkPane.nStyle & SBPS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
        // DT_VCENTER works only together with DT_SINGLELINE; DT_NOPREFIX shows an ampersand as it
        // is.
        dc.DrawText(rkPane.strText, &rcInside, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    dc.SelectObject(pOld);
}

LRESULT CStatusBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SIZE:
        LayoutPanes();
        Invalidate(TRUE);
        break;
    case WM_SETFONT:
    {
        // The base class takes the font first, because the height below is measured with what
        // GetFont answers. The panes' content widths are not measured again.
        const LRESULT lResult = CWnd::WindowProc(message, wParam, lParam);
        UpdateFrameHeight();
        LayoutPanes();
        return lResult;
    }
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        // The paint fills the whole bar.
        return 1;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
