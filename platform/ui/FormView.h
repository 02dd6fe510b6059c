#pragma once
// CFormView: a form from a dialog template in a pane: a child window with
// the template's controls that scrolls them when the pane is smaller than
// the form.
//
// - The scroll range is the template's size in pixels (SetScrollSizes
//   changes it, with the page and line steps: a tenth of the total and a
//   tenth of that, as MFC's scroll views take by default). The bars appear
//   only while something is out of sight (WS_HSCROLL / WS_VSCROLL from
//   PreCreateWindow allow them).
// - WM_HSCROLL/WM_VSCROLL of the window's own bars reach OnHScroll/OnVScroll
//   (pScrollBar null); a subclass may act first and then call the base,
//   which moves the position (line, page, thumb, ends; kept within the range)
//   and moves every child by the change (ScrollWindow). Messages of child
//   controls (a trackbar's) carry the control and scroll nothing. The mouse
//   wheel becomes line messages of the vertical bar, so a subclass sees every
//   move.
// - A resize keeps the position within the new range.
// - WM_INITIALUPDATE, which the frame sends after creation and after each new
//   document, runs OnInitialUpdate (default: data exchange into the
//   controls).
// - The focus given to the form goes on to its first control that takes it
//   (a tab stop, visible and enabled).

#include "platform/ui/DialogWnd.h"

class CFormView : public CDialogWnd
{
public:
    explicit CFormView(UINT nIDTemplate);
    ~CFormView() override;

    // The template is looked for as CDialog looks for it; FALSE, logged,
    // when it is missing (GetCreateError says why).
    virtual BOOL Create(CWnd* pParentWnd, const RECT& rect, UINT nID,
                        DWORD dwStyle = WS_CHILD | WS_VISIBLE);
    // Adjusts the style before the window is made (scroll bars, borders).
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs) { return TRUE; }
    virtual void OnInitialUpdate();

    // Zero page or line sizes take the defaults.
    void SetScrollSizes(SIZE sizeTotal, SIZE sizePage = SIZE{0, 0}, SIZE sizeLine = SIZE{0, 0});
    SIZE GetTotalSize() const { return m_sizeTotal; }
    SIZE GetPageSize() const { return m_sizePage; }
    SIZE GetLineSize() const { return m_sizeLine; }
    POINT GetScrollPosition() const;
    void ScrollToPosition(POINT pt);
    // Moves every child by (dx, dy) and repaints.
    void ScrollWindow(int dx, int dy);

    UINT GetTemplateIdRequested() const { return m_nIDTemplate; }
    const std::string& GetCreateError() const { return m_strCreateError; }

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;
    void OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;
    void OnSize(UINT nType, int cx, int cy) override;

private:
    void UpdateBars();
    void ScrollBar(int nBar, UINT nSBCode);

    UINT m_nIDTemplate;
    SIZE m_sizeTotal = {0, 0};
    SIZE m_sizePage = {0, 0};
    SIZE m_sizeLine = {0, 0};
    bool m_bPageDefault = true;
    bool m_bLineDefault = true;
    bool m_bUpdatingBars = false;
    std::string m_strCreateError;
};
