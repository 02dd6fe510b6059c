/*
 * Registers its window class on first use, then passes sizes, dropped files and high-numbered
 * messages to the view once SetView has supplied one.
 */
#include "app/shell/ui/ViewWnd.h"

#include "app/enhance/QRZVAppView.h"
#include "platform/ui/DropFiles.h"
#include "platform/ui/WndClass.h"

#include <string>
#include <vector>

BOOL CViewWnd::Create(CWnd* parent, const RECT& rect, UINT id)
{
    WNDCLASSINFO info;
    if (!FindWndClass(WINDOW_CLASS, info))
        RegisterWndClass(WINDOW_CLASS, CS_DBLCLKS, LoadStandardCursor(IDC_ARROW), nullptr);
    if (!CWnd::Create(WINDOW_CLASS, "", WS_CHILD | WS_VISIBLE, rect, parent, id))
        return FALSE;
    DragAcceptFiles(TRUE);
    return TRUE;
}

LRESULT CViewWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Strictly above WM_USER: WM_USER itself, and everything while no view is set, goes on to the
    // switch.
    if (m_pView && message > WM_USER)
        return m_pView->DefWindowProc(message, wParam, lParam);
    switch (message)
    {
    case WM_SIZE:
        // The low word is the width and the high word the height: 0x02580320 gives 800 by 600.
        if (m_pView)
            m_pView->OnSize(LOWORD((uintptr_t)lParam), HIWORD((uintptr_t)lParam));
        break;
    case WM_DROPFILES:
    {
        auto drop = reinterpret_cast<HDROP>(wParam);
        std::vector<std::string> paths;
        const UINT count = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i)
            paths.push_back(DragQueryFile(drop, i));
        // The names are copied by now, so the handle is released even when there is no view to
        // take them.
        DragFinish(drop);
        if (m_pView)
            m_pView->OnDropFiles(paths);
        return 0;
    }
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
