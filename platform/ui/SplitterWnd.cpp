/*
 * Arranges child panes in a grid with gaps between them and lets the user drag the bars in those
 * gaps. m_vecCols and m_vecRows hold the state of both axes: the setters and a drag change the
 * ideal sizes, and RecalcLayout turns these into starts and current sizes, which painting, cell
 * rectangles and hit tests then read. Setting sizes or showing a column does not lay out the
 * panes, so the caller has to run RecalcLayout afterwards. WindowProc drives a drag from press to
 * release through m_nTrackIndex, the cell before the dragged bar, which is negative when idle.
 */
#include "platform/ui/SplitterWnd.h"

#include "platform/ui/Cursor.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/SystemMetrics.h"

#include <algorithm>

CSplitterWnd::CSplitterWnd() = default;

BOOL CSplitterWnd::CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle, UINT nID)
{
    if (pParentWnd == nullptr || nRows < 1 || nCols < 1 || nRows > MAX_PANES || nCols > MAX_PANES)
        return FALSE;
    // Filled before Create, so that a WM_SIZE arriving during creation finds the grid.
    m_vecRows.assign((size_t)nRows, SRowColInfo());
    m_vecCols.assign((size_t)nCols, SRowColInfo());
    m_vecScaleToFit.assign((size_t)(nRows * nCols), SIZE{0, 0});
    RECT rc;
    pParentWnd->GetClientRect(&rc);
    return Create(nullptr, "", dwStyle | WS_CHILD, rc, pParentWnd, nID);
}

// Each row owns MAX_PANES ids, so row 1, column 2 is the first id plus MAX_PANES plus 2.
// CreateStatic refuses more columns than that, since their ids would run into the next row's.
int CSplitterWnd::IdFromRowCol(int row, int col) const
{
    return (int)AFX_IDW_PANE_FIRST + row * MAX_PANES + col;
}

// Panes are not stored but looked up by child id, so a window becomes a pane by being created
// under the id from IdFromRowCol. The answer is null while a cell has none.
CWnd* CSplitterWnd::GetPane(int row, int col) const
{
    if (row < 0 || col < 0 || row >= GetRowCount() || col >= GetColumnCount())
        return nullptr;
    return GetDlgItem(IdFromRowCol(row, col));
}

// Stored only, until the next RecalcLayout. The minimum limits dragging; LayoutAxis does not apply
// it and may make the column narrower.
void CSplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin)
{
    if (col < 0 || col >= GetColumnCount())
        return;
    m_vecCols[(size_t)col].nIdealSize = std::max(0, cxIdeal);
    m_vecCols[(size_t)col].nMinSize = std::max(0, cxMin);
}

void CSplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const
{
    cxCur = cxMin = 0;
    if (col < 0 || col >= GetColumnCount())
        return;
    cxCur = m_vecCols[(size_t)col].nCurSize;
    cxMin = m_vecCols[(size_t)col].nMinSize;
}

void CSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin)
{
    if (row < 0 || row >= GetRowCount())
        return;
    m_vecRows[(size_t)row].nIdealSize = std::max(0, cyIdeal);
    m_vecRows[(size_t)row].nMinSize = std::max(0, cyMin);
}

void CSplitterWnd::GetRowInfo(int row, int& cyCur, int& cyMin) const
{
    cyCur = cyMin = 0;
    if (row < 0 || row >= GetRowCount())
        return;
    cyCur = m_vecRows[(size_t)row].nCurSize;
    cyMin = m_vecRows[(size_t)row].nMinSize;
}

void CSplitterWnd::ShowColumn(int col, BOOL bShow)
{
    if (col < 0 || col >= GetColumnCount())
        return;
    // The ideal size is kept while the column is hidden, so it comes back at its former width.
    m_vecCols[(size_t)col].bShown = bShow != FALSE;
    for (int row = 0; row < GetRowCount(); ++row)
    {
        if (CWnd* pPane = GetPane(row, col))
            pPane->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
    }
}

BOOL CSplitterWnd::IsColumnShown(int col) const
{
    return col >= 0 && col < GetColumnCount() && m_vecCols[(size_t)col].bShown;
}

// Goes row by row and from left to right, which is the order ActivateNext steps through.
std::vector<CWnd*> CSplitterWnd::ShownPanes() const
{
    std::vector<CWnd*> vecPanes;
    for (int row = 0; row < GetRowCount(); ++row)
        for (int col = 0; col < GetColumnCount(); ++col)
            if (IsColumnShown(col))
                if (CWnd* pPane = GetPane(row, col))
                    vecPanes.push_back(pPane);
    return vecPanes;
}

// The focus may lie deep inside a pane, so this climbs from the focused window to the ancestor
// that is a direct child of the splitter. Null means the focus is elsewhere.
CWnd* CSplitterWnd::GetActivePane() const
{
    for (CWnd* pWnd = CWnd::GetFocus(); pWnd != nullptr; pWnd = pWnd->GetParent())
        if (pWnd->GetParent() == this)
            return pWnd;
    return nullptr;
}

BOOL CSplitterWnd::CanActivateNext(BOOL) const
{
    return ShownPanes().size() > 1 ? TRUE : FALSE;
}

void CSplitterWnd::ActivateNext(BOOL bPrev)
{
    const std::vector<CWnd*> vecPanes = ShownPanes();
    if (vecPanes.size() < 2)
        return;
    const size_t nCount = vecPanes.size();
    auto it = std::find(vecPanes.begin(), vecPanes.end(), GetActivePane());
    size_t nNext;
    // With no shown pane active, moving forward starts at the first pane and moving back at the
    // last.
    if (it == vecPanes.end())
        nNext = bPrev ? nCount - 1 : 0;
    else
    {
        const size_t nAt = (size_t)(it - vecPanes.begin());
        // Adding nCount first keeps the unsigned index from dropping below zero: from 0 of 3
        // panes, back gives (0 + 3 - 1) % 3 = 2.
        nNext = bPrev ? (nAt + nCount - 1) % nCount : (nAt + 1) % nCount;
    }
    vecPanes[nNext]->SetFocus();
}

void CSplitterWnd::SetScaleToFitSize(int row, int col, SIZE sizeTotal)
{
    if (row < 0 || col < 0 || row >= GetRowCount() || col >= GetColumnCount())
        return;
    // Indexed row by row: with 2 columns, row 1 and column 0 is entry 2. The size is kept even
    // when the cell has no pane yet or one that does not take it.
    m_vecScaleToFit[(size_t)(row * GetColumnCount() + col)] = sizeTotal;
    if (auto* pPane = dynamic_cast<IScaleToFitPane*>(GetPane(row, col)))
        pPane->SetScaleToFitSize(sizeTotal);
}

SIZE CSplitterWnd::GetScaleToFitSize(int row, int col) const
{
    if (row < 0 || col < 0 || row >= GetRowCount() || col >= GetColumnCount())
        return SIZE{0, 0};
    return m_vecScaleToFit[(size_t)(row * GetColumnCount() + col)];
}

// Places cells one after another, and the last shown one takes what remains. With a total of 300,
// a gap of 4 and ideals of 100 and 50, the first cell gets 0..100 and the second starts at 104
// with 196, whatever its ideal. A hidden cell takes neither size nor gap.
void CSplitterWnd::LayoutAxis(std::vector<SRowColInfo>& vecInfo, int nTotal, int nGap)
{
    int nLastShown = -1;
    for (size_t i = 0; i < vecInfo.size(); ++i)
    {
        if (vecInfo[i].bShown)
            nLastShown = (int)i;
    }
    int nAt = 0;
    for (size_t i = 0; i < vecInfo.size(); ++i)
    {
        SRowColInfo& rkInfo = vecInfo[i];
        rkInfo.nStart = nAt;
        if (!rkInfo.bShown)
        {
            rkInfo.nCurSize = 0;
            continue;
        }
        if ((int)i == nLastShown)
            rkInfo.nCurSize = std::max(0, nTotal - nAt);
        else
        {
            // Only the current size is cut to the space left; the ideal survives, so the cell
            // regains it when the window grows. The added gap can push nAt past nTotal, hence the
            // inner limit at zero.
            rkInfo.nCurSize = std::clamp(rkInfo.nIdealSize, 0, std::max(0, nTotal - nAt));
            nAt += rkInfo.nCurSize + nGap;
        }
    }
}

void CSplitterWnd::RecalcLayout()
{
    if (!IsWindow() || m_vecCols.empty())
        return;
    RECT rc;
    GetClientRect(&rc);
    LayoutAxis(m_vecCols, rc.right, m_cxSplitterGap);
    LayoutAxis(m_vecRows, rc.bottom, m_cySplitterGap);
    for (int row = 0; row < GetRowCount(); ++row)
    {
        for (int col = 0; col < GetColumnCount(); ++col)
        {
            CWnd* pPane = GetPane(row, col);
            RECT rcCell;
            if (pPane == nullptr || !GetCellRect(row, col, &rcCell))
                continue;
            const int nLeft = rcCell.left + m_cxBorder;
            const int nTop = rcCell.top + m_cyBorder;
            // The pane sits inside the cell's border; in a cell smaller than its two borders the
            // size would turn negative.
            pPane->MoveWindow(nLeft, nTop, std::max<int>(0, rcCell.right - m_cxBorder - nLeft),
                              std::max<int>(0, rcCell.bottom - m_cyBorder - nTop));
        }
    }
    Invalidate();
}

// Answers client coordinates from the last layout, with right and bottom exclusive. Hidden rows
// and columns give FALSE and leave the rectangle untouched.
BOOL CSplitterWnd::GetCellRect(int row, int col, RECT* pRect) const
{
    if (pRect == nullptr || row < 0 || col < 0 || row >= GetRowCount() || col >= GetColumnCount() ||
        !m_vecCols[(size_t)col].bShown || !m_vecRows[(size_t)row].bShown)
        return FALSE;
    const SRowColInfo& rkColInfo = m_vecCols[(size_t)col];
    const SRowColInfo& rkRowInfo = m_vecRows[(size_t)row];
    *pRect = {rkColInfo.nStart, rkRowInfo.nStart, rkColInfo.nStart + rkColInfo.nCurSize,
              rkRowInfo.nStart + rkRowInfo.nCurSize};
    return TRUE;
}

std::vector<RECT> CSplitterWnd::GetBarRects() const
{
    std::vector<RECT> vecBars;
    RECT rc;
    GetClientRect(&rc);
    // A bar follows every shown column (row) but the last shown one.
    auto AddBars = [&](const std::vector<SRowColInfo>& vecInfo, bool bColumns)
    {
        int nLastShown = -1;
        for (size_t i = 0; i < vecInfo.size(); ++i)
        {
            if (vecInfo[i].bShown)
                nLastShown = (int)i;
        }
        for (int i = 0; i < nLastShown; ++i)
        {
            const SRowColInfo& rkInfo = vecInfo[(size_t)i];
            if (!rkInfo.bShown)
                continue;
            const int nStart = rkInfo.nStart + rkInfo.nCurSize;
            // The bar also covers the border share on both sides: a cell ending at 100 with a gap
            // of 4 and a share of 1 gives 99..105.
            if (bColumns)
                vecBars.push_back({nStart - m_cxBorderShare, 0,
                                   nStart + m_cxSplitterGap + m_cxBorderShare, rc.bottom});
            else
                vecBars.push_back({0, nStart - m_cyBorderShare, rc.right,
                                   nStart + m_cySplitterGap + m_cyBorderShare});
        }
    };
    AddBars(m_vecCols, true);
    AddBars(m_vecRows, false);
    return vecBars;
}

// Answers the index of the cell before the bar, the one a drag resizes, or -1. With a gap of 4 and
// a zone of 8 the zone widens by 2 on each side, so a cell ending at 100 is hit from 98 to 105.
// Where zones overlap, the first one wins.
int CSplitterWnd::HitTestAxis(const std::vector<SRowColInfo>& vecInfo, int nAt, int nGap, int nZone)
{
    int nLastShown = -1;
    for (size_t i = 0; i < vecInfo.size(); ++i)
    {
        if (vecInfo[i].bShown)
            nLastShown = (int)i;
    }
    // The zone is the gap, widened evenly to the bar width when it is wider.
    const int nWiden = std::max(0, nZone - nGap) / 2;
    for (int i = 0; i < nLastShown; ++i)
    {
        const SRowColInfo& rkInfo = vecInfo[(size_t)i];
        if (!rkInfo.bShown)
            continue;
        const int nStart = rkInfo.nStart + rkInfo.nCurSize - nWiden;
        const int nEnd = rkInfo.nStart + rkInfo.nCurSize + nGap + nWiden;
        if (nAt >= nStart && nAt < nEnd)
            return i;
    }
    return -1;
}

int CSplitterWnd::HitTestColumnBar(POINT point) const
{
    RECT rc;
    GetClientRect(&rc);
    // The axis test sees only x, so a point above or below the client area must be turned away
    // here.
    if (point.y < 0 || point.y >= rc.bottom)
        return -1;
    return HitTestAxis(m_vecCols, point.x, m_cxSplitterGap, m_cxSplitter);
}

int CSplitterWnd::HitTestRowBar(POINT point) const
{
    RECT rc;
    GetClientRect(&rc);
    if (point.x < 0 || point.x >= rc.right)
        return -1;
    return HitTestAxis(m_vecRows, point.y, m_cySplitterGap, m_cySplitter);
}

LRESULT CSplitterWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message)
    {
    case WM_SIZE:
        RecalcLayout();
        break;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        // The paint fills everything the panes leave.
        return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (OnButtonDown(point))
            return 0;
        break;
    case WM_MOUSEMOVE:
        OnMouseMove(point);
        return 0;
    case WM_LBUTTONUP:
        if (m_nTrackIndex >= 0)
        {
            // Ends before the capture is released, as the release can bring WM_CAPTURECHANGED;
            // ending twice does no harm.
            EndTracking();
            ReleaseCapture();
            return 0;
        }
        break;
    case WM_CAPTURECHANGED:
        // Losing the capture to another window stops the drag too, and the size reached so far
        // stays.
        EndTracking();
        break;
    case WM_SETCURSOR:
        // This message carries no mouse position, so the last one seen is tested. During a drag
        // the column shape set here can be corrected by OnMouseMove.
        if (m_nTrackIndex >= 0 || HitTestColumnBar(m_ptLastMouse) >= 0)
        {
            ::SetCursor(LoadStandardCursor(IDC_SIZEWE));
            return TRUE;
        }
        if (HitTestRowBar(m_ptLastMouse) >= 0)
        {
            ::SetCursor(LoadStandardCursor(IDC_SIZENS));
            return TRUE;
        }
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// Answers true when the press belongs to a bar and must not reach the default handling. Where a
// column bar crosses a row bar, the column bar wins.
bool CSplitterWnd::OnButtonDown(POINT point)
{
    m_ptLastMouse = point;
    const int nCol = HitTestColumnBar(point);
    const int nRow = nCol < 0 ? HitTestRowBar(point) : -1;
    if (nCol < 0 && nRow < 0)
        return false;
    // Such a press is taken but starts no drag, so the bars stay where they are.
    if (m_bSwallowBarPresses)
        return true;
    m_bTrackColumn = nCol >= 0;
    m_nTrackIndex = m_bTrackColumn ? nCol : nRow;
    const SRowColInfo& rkInfo = m_bTrackColumn ? m_vecCols[(size_t)nCol] : m_vecRows[(size_t)nRow];
    // Remembers where in the bar it was gripped, so that it does not jump to the pointer: a press
    // at 102 on a cell ending at 100 gives 2.
    m_nTrackOffset = (m_bTrackColumn ? point.x : point.y) - (rkInfo.nStart + rkInfo.nCurSize);
    SetCapture();
    return true;
}

void CSplitterWnd::OnMouseMove(POINT point)
{
    m_ptLastMouse = point;
    // WM_SETCURSOR came before this point was known: the shape follows here.
    if ((m_nTrackIndex >= 0 && m_bTrackColumn) ||
        (m_nTrackIndex < 0 && HitTestColumnBar(point) >= 0))
        ::SetCursor(LoadStandardCursor(IDC_SIZEWE));
    else if (m_nTrackIndex >= 0 || HitTestRowBar(point) >= 0)
        ::SetCursor(LoadStandardCursor(IDC_SIZENS));
    if (m_nTrackIndex < 0)
        return;
    // The bar follows the pointer; the cell before it takes the new size.
    std::vector<SRowColInfo>& vecInfo = m_bTrackColumn ? m_vecCols : m_vecRows;
    SRowColInfo& rkInfo = vecInfo[(size_t)m_nTrackIndex];
    // With an offset of 2, a pointer at 122 puts the cell's end at 120. Only the minimum is
    // applied here; LayoutAxis sets the upper limit.
    const int nAt = (m_bTrackColumn ? point.x : point.y) - m_nTrackOffset;
    const int nSize = std::max(rkInfo.nMinSize, nAt - rkInfo.nStart);
    // The current size is compared as well, so an ideal size that was stored but never laid out
    // still takes effect.
    if (nSize != rkInfo.nIdealSize || nSize != rkInfo.nCurSize)
    {
        rkInfo.nIdealSize = nSize;
        RecalcLayout();
    }
}

// Leaves the capture alone, because this also runs when the capture has already been lost.
void CSplitterWnd::EndTracking()
{
    m_nTrackIndex = -1;
}

void CSplitterWnd::OnPaint()
{
    CPaintDC dc(this);
    RECT rc;
    GetClientRect(&rc);
    // The background goes first, then the bars, then the frames, which must stay visible where a
    // bar reaches into a cell.
    dc.FillSolidRect(&rc, GetSysColor(COLOR_BTNFACE));
    for (const RECT& rcBar : GetBarRects())
        OnDrawSplitter(&dc, splitBar, rcBar);
    if (m_cxBorder <= 0 && m_cyBorder <= 0)
        return;
    for (int row = 0; row < GetRowCount(); ++row)
    {
        for (int col = 0; col < GetColumnCount(); ++col)
        {
            RECT rcCell;
            if (GetCellRect(row, col, &rcCell))
                OnDrawSplitter(&dc, splitBorder, rcCell);
        }
    }
}

void CSplitterWnd::OnDrawSplitter(CDC* pDC, ESplitType nType, const RECT& rect)
{
    // Without a device context nothing can be drawn, so the area is marked for the next paint
    // instead.
    if (pDC == nullptr)
    {
        InvalidateRect(&rect);
        return;
    }
    switch (nType)
    {
    case splitBorder:
    {
        // A sunken frame: shadow above and left, highlight below and right.
        const COLORREF kShadow = GetSysColor(COLOR_BTNSHADOW);
        const COLORREF kLight = GetSysColor(COLOR_BTNHIGHLIGHT);
        const int cx = rect.right - rect.left;
        const int cy = rect.bottom - rect.top;
        // The edges share their corner pixels, and the later highlight takes the top right and
        // bottom left ones.
        pDC->FillSolidRect(rect.left, rect.top, cx, 1, kShadow);
        pDC->FillSolidRect(rect.left, rect.top, 1, cy, kShadow);
        pDC->FillSolidRect(rect.left, rect.bottom - 1, cx, 1, kLight);
        pDC->FillSolidRect(rect.right - 1, rect.top, 1, cy, kLight);
        break;
    }
    default:
        pDC->FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
        break;
    }
}
