/*
 * Runs a top-level window whose messages arrive at WindowProc, which hands creation, size, close,
 * command and popup messages to virtual handlers and passes what they leave to CWnd. Create only
 * parks the menu id; the menu is loaded and attached while WM_CREATE is handled, before OnCreate
 * can make the pane. Layout works from one list of bars and stores the remaining rectangle for the
 * pane. Commands pass through two maps keyed by id, one that enables and one that runs, and the
 * same update handlers serve popups about to open. Placement is read from and written to the Qt
 * window state.
 */
#include "platform/ui/FrameWnd.h"

#include "platform/ui/PreTranslate.h"
#include "platform/ui/WndWidget.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>

#include <algorithm>

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd()
{
    // The Qt bar is a child of the widget, which the base class still looks after at this point,
    // so the link is cut before m_pMenu is destroyed.
    if (m_pMenu)
        m_pMenu->Detach();
}

BOOL CFrameWnd::Create(const char* pszClassName, const std::string& strWindowName, DWORD dwStyle,
                       const RECT& rect, CWnd* pParentWnd, UINT nIDMenu)
{
    // Both checks come before anything is changed, so a refused call leaves an existing window and
    // its menu as they were.
    if (IsWindow() || (nIDMenu != 0 && FindMenuTemplate(nIDMenu) == nullptr))
        return FALSE;
    InstallForeignInputRouting();
    // Parked for the WM_CREATE case of WindowProc, which runs inside the base Create below. It
    // goes back to 0 afterwards, and the base gets 0 as its own last argument because this number
    // names a menu, not a child window.
    m_nIDPendingMenu = nIDMenu;
    const BOOL bCreated =
        CWnd::Create(pszClassName, strWindowName, dwStyle & ~WS_CHILD, rect, pParentWnd, 0);
    // A failed creation does not keep the menu it loaded.
    if (!bCreated && nIDMenu != 0)
        m_pMenu.reset();
    m_nIDPendingMenu = 0;
    return bCreated;
}

void CFrameWnd::SetMenu(std::unique_ptr<CMenu> pMenu)
{
    // The old menu must let go of the bar before the assignment below destroys it.
    if (m_pMenu)
        m_pMenu->Detach();
    m_pMenu = std::move(pMenu);
    AttachMenu();
}

void CFrameWnd::AttachMenu()
{
    // Without a window the menu is only kept; WM_CREATE calls this method again once there is a
    // widget to carry the bar.
    if (m_pWidget == nullptr)
        return;
    QWidget* pBar = m_pWidget->m_pTopBar;
    if (!m_pMenu || !m_pMenu->IsMenu())
    {
        if (pBar != nullptr)
        {
            // The bar may be the one delivering the command that removed it.
            pBar->hide();
            pBar->deleteLater();
            // deleteLater leaves the bar alive until control is back in the event loop, so the
            // pointer is cleared now; otherwise GetMenuBarWidget would still return the removed
            // bar.
            m_pWidget->m_pTopBar = nullptr;
            LayoutClient();
        }
        return;
    }
    // A menu bar that is already there is reused, so replacing one menu by another only repeats
    // the Attach below.
    auto* pMenuBar = qobject_cast<QMenuBar*>(pBar);
    if (pMenuBar == nullptr)
    {
        pMenuBar = new QMenuBar(m_pWidget);
        // The bar stays in the window, not in a desktop-wide menu.
        pMenuBar->setNativeMenuBar(false);
        pMenuBar->show();
        m_pWidget->m_pTopBar = pMenuBar;
    }
    m_pMenu->Attach(pMenuBar, this);
    LayoutClient();
}

void CFrameWnd::DrawMenuBar()
{
    if (QWidget* pBar = GetMenuBarWidget())
        pBar->update();
}

QWidget* CFrameWnd::GetMenuBarWidget() const
{
    return m_pWidget != nullptr ? m_pWidget->m_pTopBar.data() : nullptr;
}

BOOL CFrameWnd::LoadAccelTable(UINT nIDResource)
{
    HACCEL hAccel = LoadAccelerators(nIDResource);
    // A failed load leaves the table that was in use before.
    if (hAccel == nullptr)
        return FALSE;
    m_hAccelTable = hAccel;
    return TRUE;
}

BOOL CFrameWnd::AddControlBar(CWnd* pBar, DWORD dwAlign, int nHeight)
{
    // The pointer is only compared with the live children, not followed, before it is accepted.
    const std::vector<CWnd*> vecChildren = GetChildren();
    if (pBar == nullptr ||
        std::find(vecChildren.begin(), vecChildren.end(), pBar) == vecChildren.end() ||
        (dwAlign != CBRS_ALIGN_TOP && dwAlign != CBRS_ALIGN_BOTTOM))
        return FALSE;
    // Adding a bar a second time moves it to the end of the order with its new side and height,
    // rather than placing it twice.
    RemoveControlBar(pBar);
    m_vecBars.push_back({pBar, dwAlign, std::max(0, nHeight)});
    RecalcLayout();
    return TRUE;
}

BOOL CFrameWnd::SetControlBarHeight(CWnd* pBar, int nHeight)
{
    for (SBar& rkBar : m_vecBars)
    {
        if (rkBar.pWnd == pBar)
        {
            rkBar.nHeight = std::max(0, nHeight);
            RecalcLayout();
            return TRUE;
        }
    }
    return FALSE;
}

void CFrameWnd::RemoveControlBar(CWnd* pBar)
{
    // Nothing is laid out here. The freed room goes to the pane at the next RecalcLayout, which
    // AddControlBar runs itself after adding the bar again.
    m_vecBars.erase(std::remove_if(m_vecBars.begin(), m_vecBars.end(),
                                   [pBar](const SBar& rkBar) { return rkBar.pWnd == pBar; }),
                    m_vecBars.end());
}

void CFrameWnd::GetPaneRect(RECT* pRect) const
{
    if (pRect != nullptr)
        *pRect = m_rcPane;
}

void CFrameWnd::RecalcLayout(BOOL bNotify)
{
    // Moving a child can lead back here. The nested call returns at once, so it cannot erase
    // entries of m_vecBars while the loop below walks them.
    if (m_bInRecalcLayout || !IsWindow())
        return;
    m_bInRecalcLayout = true;
    RECT rc;
    GetClientRect(&rc);
    const int nWidth = rc.right;
    // Bars that were destroyed are forgotten; only live children count.
    const std::vector<CWnd*> vecChildren = GetChildren();
    // This has to come before the loop, which calls through the stored pointers; here they are
    // only compared.
    m_vecBars.erase(std::remove_if(m_vecBars.begin(), m_vecBars.end(),
                                   [&](const SBar& rkBar) {
                                       return std::find(vecChildren.begin(), vecChildren.end(),
                                                        rkBar.pWnd) == vecChildren.end();
                                   }),
                    m_vecBars.end());
    for (const SBar& rkBar : m_vecBars)
    {
        if ((rkBar.pWnd->GetStyle() & WS_VISIBLE) == 0)
            continue;
        // A bar gets no more than what is left. With a client height of 100, a top bar of 30 takes
        // 0 to 30, a bottom bar of 80 is cut to 70 and sits at 30, and the pane is left with
        // height 0.
        const int nHeight = std::min<int>(rkBar.nHeight, std::max<LONG>(0, rc.bottom - rc.top));
        if (rkBar.dwAlign == CBRS_ALIGN_TOP)
        {
            rkBar.pWnd->MoveWindow(0, rc.top, nWidth, nHeight);
            rc.top += nHeight;
        }
        else
        {
            rc.bottom -= nHeight;
            rkBar.pWnd->MoveWindow(0, rc.bottom, nWidth, nHeight);
        }
    }
    // Stored before the pane is moved, so a size handler of the pane that asks GetPaneRect gets
    // the new rectangle. The pane is found by its id each time, so a replacement with the same id
    // needs no registration.
    m_rcPane = rc;
    if (CWnd* pPane = GetDlgItem((int)AFX_IDW_PANE_FIRST))
        pPane->MoveWindow(&m_rcPane);
    m_bInRecalcLayout = false;
}

BOOL CFrameWnd::IsCommandEnabled(UINT nID)
{
    CCmdUI kState;
    kState.m_nID = nID;
    OnUpdateCmdUI(&kState);
    return kState.m_bEnabled ? TRUE : FALSE;
}

void CFrameWnd::SetCommandHandler(UINT nID, CommandHandler fnHandler)
{
    if (fnHandler)
        m_mapCommands[nID] = std::move(fnHandler);
    else
        m_mapCommands.erase(nID);
}

void CFrameWnd::SetUpdateHandler(UINT nID, UpdateHandler fnHandler)
{
    if (fnHandler)
        m_mapUpdates[nID] = std::move(fnHandler);
    else
        m_mapUpdates.erase(nID);
}

BOOL CFrameWnd::GetWindowPlacement(WINDOWPLACEMENT* pPlacement) const
{
    if (pPlacement == nullptr || m_pWidget == nullptr)
        return FALSE;
    const Qt::WindowStates kState = m_pWidget->windowState();
    QRect rcNormal = m_pWidget->geometry();
    // If Qt has no usable normal rectangle, the current geometry stands in for it.
    if (kState & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
    {
        // The rectangle the window goes back to when restored.
        const QRect rcRestored = m_pWidget->normalGeometry();
        if (rcRestored.isValid() && !rcRestored.isEmpty())
            rcNormal = rcRestored;
    }
    WINDOWPLACEMENT kPlacement;
    if (kState & Qt::WindowMinimized)
    {
        // A minimized window that was maximized before keeps that in the flags, and
        // SetWindowPlacement turns it back into both states. Full screen alone is reported as
        // normal.
        kPlacement.showCmd = SW_SHOWMINIMIZED;
        if (kState & Qt::WindowMaximized)
            kPlacement.flags |= WPF_RESTORETOMAXIMIZED;
    }
    else if (kState & Qt::WindowMaximized)
        kPlacement.showCmd = SW_SHOWMAXIMIZED;
    else
        kPlacement.showCmd = SW_SHOWNORMAL;
    // RECT's right and bottom lie one past the last pixel, while QRect::right() is the last pixel
    // itself. With left 100 and width 800, right() would give 899; the sum gives 900.
    kPlacement.rcNormalPosition = {rcNormal.left(), rcNormal.top(),
                                   rcNormal.left() + rcNormal.width(),
                                   rcNormal.top() + rcNormal.height()};
    *pPlacement = kPlacement;
    return TRUE;
}

BOOL CFrameWnd::SetWindowPlacement(const WINDOWPLACEMENT* pPlacement)
{
    if (pPlacement == nullptr || m_pWidget == nullptr ||
        pPlacement->length != WINDOWPLACEMENT_BYTES)
        return FALSE;
    // Bounded by the screens as they are now: a window larger than its
    // screen would be as large to paint, and one off every screen lost.
    std::vector<RECT> vecAreas;
    for (QScreen* pScreen : QGuiApplication::screens())
    {
        const QRect rcArea = pScreen->availableGeometry();
        vecAreas.push_back({rcArea.left(), rcArea.top(), rcArea.left() + rcArea.width(),
                            rcArea.top() + rcArea.height()});
    }
    const QSize kMin = m_pWidget->minimumSize();
    RECT rc;
    // The last check that can refuse the record; up to here the window has not been touched.
    if (!FitPlacementRect(pPlacement->rcNormalPosition, vecAreas, SIZE{kMin.width(), kMin.height()},
                          rc))
        return FALSE;
    const QRect rcNormal(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
    Qt::WindowStates kState = Qt::WindowNoState;
    switch (pPlacement->showCmd)
    {
    case SW_SHOWMAXIMIZED:
        kState = Qt::WindowMaximized;
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        kState = Qt::WindowMinimized;
        if (pPlacement->flags & WPF_RESTORETOMAXIMIZED)
            kState |= Qt::WindowMaximized;
        break;
    // Any other showCmd, including a hiding one, means the normal state.
    default:
        break;
    }
    // The normal rectangle is set in the normal state, then the state.
    if (m_pWidget->windowState() != Qt::WindowNoState)
        m_pWidget->setWindowState(Qt::WindowNoState);
    m_pWidget->setGeometry(rcNormal);
    if (kState != Qt::WindowNoState)
        m_pWidget->setWindowState(kState);
    LayoutClient();
    return TRUE;
}

BOOL CFrameWnd::IsIconic() const
{
    return m_pWidget != nullptr && m_pWidget->isMinimized();
}

BOOL CFrameWnd::IsZoomed() const
{
    return m_pWidget != nullptr && m_pWidget->isMaximized();
}

void CFrameWnd::SetForegroundWindow()
{
    if (m_pWidget == nullptr)
        return;
    m_pWidget->raise();
    m_pWidget->activateWindow();
}

LRESULT CFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CREATE:
        if (m_nIDPendingMenu != 0)
        {
            auto pMenu = std::make_unique<CMenu>();
            // Returning -1 fails the creation before OnCreate runs, so no pane is made for a frame
            // without its menu.
            if (!pMenu->LoadMenu(m_nIDPendingMenu))
                return -1;
            m_pMenu = std::move(pMenu);
        }
        AttachMenu();
        return OnCreate(reinterpret_cast<CREATESTRUCT*>(lParam));
    case WM_SIZE:
        OnSize((UINT)wParam, (int)LOWORD((uintptr_t)lParam), (int)HIWORD((uintptr_t)lParam));
        return 0;
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_COMMAND:
        if (OnCommand(wParam, lParam))
            return 0;
        break;
    case WM_INITMENUPOPUP:
        OnInitMenuPopup(reinterpret_cast<CMenu*>(wParam), LOWORD((uintptr_t)lParam),
                        HIWORD((uintptr_t)lParam));
        return 0;
    case WM_DESTROY:
        // The bar goes with the window, but the menu object stays with the frame, so they are
        // parted first. The message then continues to the base class.
        if (m_pMenu)
            m_pMenu->Detach();
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    // Without a table, or for other messages, FALSE lets the message be delivered as usual.
    if (pMsg == nullptr || m_hAccelTable == nullptr ||
        (pMsg->message != WM_KEYDOWN && pMsg->message != WM_CHAR))
        return FALSE;
    return TranslateAccelerator(this, m_hAccelTable, pMsg) != 0 ? TRUE : FALSE;
}

int CFrameWnd::OnCreate(CREATESTRUCT* pCreate)
{
    return OnCreateClient(pCreate) ? 0 : -1;
}

BOOL CFrameWnd::OnCreateClient(CREATESTRUCT* pCreate)
{
    return TRUE;
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy)
{
    // The layout comes first, so handlers that see the message afterwards find bars and pane in
    // place. The base WindowProc is called by name because the virtual one would come straight
    // back to OnSize.
    RecalcLayout();
    // Handlers set on the frame see the message too.
    CWnd::WindowProc(WM_SIZE, nType, MAKELPARAM((WORD)cx, (WORD)cy));
}

void CFrameWnd::OnClose()
{
    // A WM_CLOSE handler decides; without one the frame is destroyed.
    CWnd::WindowProc(WM_CLOSE, 0, 0);
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The low word is the command and the high word its source. An accelerator for FRAME_CMD_EXIT
    // arrives as 0x1E141: nID 57665, nCode 1.
    const UINT nID = LOWORD(wParam);
    const UINT nCode = HIWORD(wParam);
    // Control notices of other codes are not commands.
    if (nCode > 1 || nID == 0)
        return FALSE;
    // TRUE ends the message in WindowProc; FALSE would pass the disabled command on to the
    // window's message handlers.
    if (!IsCommandEnabled(nID))
        return TRUE;
    return OnCmdMsg(nID, nCode);
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, UINT nCode)
{
    // The map is asked first, so a handler set for FRAME_CMD_EXIT replaces the default below.
    auto it = m_mapCommands.find(nID);
    if (it != m_mapCommands.end())
    {
        // The handler may replace itself while it runs.
        CommandHandler fnHandler = it->second;
        fnHandler();
        return TRUE;
    }
    if (nID == FRAME_CMD_EXIT)
    {
        // Sent as a message rather than destroying the window directly, so OnClose overrides and
        // WM_CLOSE handlers still have their say.
        SendMessage(WM_CLOSE);
        return TRUE;
    }
    return FALSE;
}

void CFrameWnd::OnUpdateCmdUI(CCmdUI* pCmdUI)
{
    auto it = m_mapUpdates.find(pCmdUI->m_nID);
    if (it != m_mapUpdates.end())
    {
        // Copied for the same reason as in OnCmdMsg: the handler may replace or remove its own map
        // entry. A command without a handler leaves pCmdUI as it came.
        UpdateHandler fnHandler = it->second;
        fnHandler(pCmdUI);
    }
}

void CFrameWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu)
{
    if (pPopupMenu == nullptr || bSysMenu)
        return;
    // The count is read anew on each pass, since an update handler may change the menu.
    for (UINT i = 0; i < pPopupMenu->GetMenuItemCount(); ++i)
    {
        const UINT nID = pPopupMenu->GetMenuItemID((int)i);
        // Separators and popups have no command of their own.
        if (nID == 0 || nID == MENU_ITEM_NOT_FOUND)
            continue;
        CCmdUI kState;
        kState.m_nID = nID;
        // Menu and position tell the handler which item is being asked about; IsCommandEnabled
        // sets neither, as it only wants the enabled flag.
        kState.m_pMenu = pPopupMenu;
        kState.m_nIndex = i;
        OnUpdateCmdUI(&kState);
    }
}
