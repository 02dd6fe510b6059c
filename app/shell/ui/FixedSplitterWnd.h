#pragma once
// The main frame's splitter of two panes whose bar is never dragged. Its
// drag flag says whether the panel column is out of the way (1) or shown
// (0): only with the flag set does the bar react to the mouse and show the
// splitter cursors, and the gap beside the panel is 5 pixels while the flag
// is 0 and 1 pixel otherwise.

#include "platform/ui/SplitterWnd.h"

// To the splitter: set the gap from the drag flag (no re-layout).
constexpr UINT WM_SPLITTER_SET_GAP = WM_USER + 1;

class CFixedSplitterWnd : public CSplitterWnd
{
public:
    static constexpr int BAR_SIZE = 7;
    static constexpr int GAP_PANEL_HIDDEN = 1;
    static constexpr int GAP_PANEL_SHOWN = 5;

    CFixedSplitterWnd();

    void SetDragFlag(int drag) { m_bDrag = drag ? 1 : 0; }
    int GetDragFlag() const { return m_bDrag; }
    int GetGap() const { return m_cxSplitterGap; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnDrawSplitter(CDC* pDC, ESplitType nType, const RECT& rect) override;

private:
    int m_bDrag = 0;
};
