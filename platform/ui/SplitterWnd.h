#pragma once
// A static splitter, shaped as MFC's CSplitterWnd: a child window cut into
// rows and columns of panes with bars between them. The panes are child
// windows that the caller creates in the splitter with the ids of
// IdFromRowCol; the splitter only places them.
//
// Layout (RecalcLayout, run on every WM_SIZE): along each axis the shown
// columns (rows) take their ideal sizes from the left (top), each followed
// by a gap of m_cxSplitterGap (m_cySplitterGap) pixels where the bar is; the
// last shown column (row) takes what is left, never less than 0. A pane
// fills its cell less m_cxBorder / m_cyBorder on each side, where its border
// is drawn. A hidden column takes no room and no gap, and its panes are
// hidden.
//
// Drawing (WM_PAINT) goes through OnDrawSplitter, once for each bar (the gap
// widened by m_cxBorderShare / m_cyBorderShare on both sides) and, with
// borders, once for each pane's border; a null device context asks for the
// rectangle to be invalidated instead.
//
// A left press on a bar drags it (the pointer shows the sizing cursor over a
// bar; the hit zone is at least m_cxSplitter / m_cySplitter wide) and sets
// the ideal size of the column (row) before it, not below its minimum; with
// SetSwallowBarPresses the press is taken and nothing moves. A subclass can
// also take the mouse messages in its WindowProc.
//
// Where this differs from MFC: panes are not created by the splitter, the
// defaults are a bar and gap of 7 and no borders, and a pane that can be
// scaled to fit (IScaleToFitPane) is told its scale-to-fit size through
// SetScaleToFitSize.

#include "platform/ui/Wnd.h"

#include <vector>

class CDC;

// A pane that can show its content scaled to a given size, without scroll
// bars (a form or scroll view).
class IScaleToFitPane
{
public:
    virtual ~IScaleToFitPane() = default;
    virtual void SetScaleToFitSize(SIZE sizeTotal) = 0;
};

class CSplitterWnd : public CWnd
{
public:
    enum ESplitType
    {
        splitBox,
        splitBar,
        splitIntersection,
        splitBorder
    };

    static constexpr int MAX_PANES = 16;

    CSplitterWnd();

    // nRows by nCols panes (1..16 each) in a child window of pParentWnd
    // covering its client area.
    BOOL CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                      UINT nID = AFX_IDW_PANE_FIRST);

    int GetRowCount() const { return (int)m_vecRows.size(); }
    int GetColumnCount() const { return (int)m_vecCols.size(); }
    // The id a pane must have: AFX_IDW_PANE_FIRST + row * 16 + column.
    int IdFromRowCol(int row, int col) const;
    // The child with the pane's id; null when there is none.
    CWnd* GetPane(int row, int col) const;

    void SetColumnInfo(int col, int cxIdeal, int cxMin);
    // The size of the last layout, and the minimum.
    void GetColumnInfo(int col, int& cxCur, int& cxMin) const;
    void SetRowInfo(int row, int cyIdeal, int cyMin);
    void GetRowInfo(int row, int& cyCur, int& cyMin) const;

    void ShowColumn(int col, BOOL bShow);
    BOOL IsColumnShown(int col) const;

    // The pane holding the keyboard focus (the focus may be in one of its
    // children); null when the focus is elsewhere.
    CWnd* GetActivePane() const;
    // The next (previous) pane in row order, skipping hidden columns and
    // wrapping around, takes the focus, as the next and previous pane
    // commands do; from outside the panes the first (last) one does.
    BOOL CanActivateNext(BOOL bPrev = FALSE) const;
    void ActivateNext(BOOL bPrev = FALSE);

    // Tells the pane its scale-to-fit size (when it is an IScaleToFitPane)
    // and keeps it; {0, 0} before any.
    void SetScaleToFitSize(int row, int col, SIZE sizeTotal);
    SIZE GetScaleToFitSize(int row, int col) const;

    // The left presses on bars are taken and do nothing.
    void SetSwallowBarPresses(bool bSwallow) { m_bSwallowBarPresses = bSwallow; }
    bool GetSwallowBarPresses() const { return m_bSwallowBarPresses; }

    // Places the panes by the rules above and repaints the bars.
    virtual void RecalcLayout();

    // The cell of a pane (its border included) in the last layout; FALSE for
    // a hidden or unknown cell.
    BOOL GetCellRect(int row, int col, RECT* pRect) const;
    // The bars of the last layout, as drawn.
    std::vector<RECT> GetBarRects() const;
    // The column whose right-hand bar is under the point (-1: none), the
    // row whose lower bar is (-1: none).
    int HitTestColumnBar(POINT point) const;
    int HitTestRowBar(POINT point) const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    virtual void OnDrawSplitter(CDC* pDC, ESplitType nType, const RECT& rect);

    // Bar width and height (the hit zone), the share of the panes' borders
    // the bar covers, the gap between panes, and the panes' borders.
    int m_cxSplitter = 7;
    int m_cySplitter = 7;
    int m_cxBorderShare = 0;
    int m_cyBorderShare = 0;
    int m_cxSplitterGap = 7;
    int m_cySplitterGap = 7;
    int m_cxBorder = 0;
    int m_cyBorder = 0;

private:
    struct SRowColInfo
    {
        int nIdealSize = 0;
        int nMinSize = 0;
        int nCurSize = 0;
        // Where the cell starts in the last layout.
        int nStart = 0;
        bool bShown = true;
    };

    static void LayoutAxis(std::vector<SRowColInfo>& vecInfo, int nTotal, int nGap);
    // The panes of the shown columns, in row order.
    std::vector<CWnd*> ShownPanes() const;
    static int HitTestAxis(const std::vector<SRowColInfo>& vecInfo, int nAt, int nGap, int nZone);
    void OnPaint();
    bool OnButtonDown(POINT point);
    void OnMouseMove(POINT point);
    void EndTracking();

    std::vector<SRowColInfo> m_vecRows;
    std::vector<SRowColInfo> m_vecCols;
    std::vector<SIZE> m_vecScaleToFit;
    bool m_bSwallowBarPresses = false;
    // A bar being dragged: column (or row) index, the axis, and where in
    // the bar it was taken.
    int m_nTrackIndex = -1;
    bool m_bTrackColumn = true;
    int m_nTrackOffset = 0;
    POINT m_ptLastMouse = {-1, -1};
};
