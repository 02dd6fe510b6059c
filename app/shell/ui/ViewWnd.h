#pragma once
// The main view's window: the left pane of the frame's splitter, with the
// display window over its whole client area. Its size goes to the view
// (which keeps the frame's display rectangle and the display window in step
// with it), files dropped on it or on the display window go to the view's
// drop handling, and the display window's notices (everything above
// WM_USER) reach the view.

#include "platform/ui/Wnd.h"

class CQRZVAppView;

class CViewWnd : public CWnd
{
public:
    static constexpr const char* WINDOW_CLASS = "QRZVAppViewWnd";

    // A child of the parent with the id; the view is set once it exists.
    BOOL Create(CWnd* parent, const RECT& rect, UINT id);
    void SetView(CQRZVAppView* view) { m_pView = view; }
    CQRZVAppView* GetView() const { return m_pView; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CQRZVAppView* m_pView = nullptr;
};
