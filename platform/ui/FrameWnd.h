#pragma once
// The frame window, shaped as MFC's CFrameWnd: a top-level window with a
// menu bar, control bars docked along its top and bottom edges and one pane
// (the child window with id AFX_IDW_PANE_FIRST) filling the rest of its
// client area.
//
// - Creation: WM_CREATE reaches OnCreate, whose default runs OnCreateClient
//   (where the pane is made); FALSE or -1 fails the creation. The menu
//   resource given to Create is on the window before WM_CREATE, so the
//   client area never includes the menu bar.
// - Layout: WM_SIZE runs RecalcLayout, which places the visible bars in the
//   order they were added (top bars downwards from the top, bottom bars
//   upwards from the bottom) and gives the pane what is left.
// - Commands: WM_COMMAND whose code is 0 (menu, toolbar button, the
//   program) or 1 (accelerator) is first put to the enabling pass
//   (OnUpdateCmdUI, CmdUI.h); a command found disabled is dropped. Then
//   OnCmdMsg runs it: handlers set with SetCommandHandler, or the frame's own
//   defaults (FRAME_CMD_EXIT sends WM_CLOSE). Other codes, and commands
//   nothing handled, go on to the window's message handlers.
// - WM_INITMENUPOPUP runs the enabling pass over the items of the popup
//   about to open.
// - Keys: the frame's PreTranslateMessage tries its accelerator table
//   (LoadAccelTable) on every key message of the frame and its children
//   before they are delivered.
// - WM_CLOSE reaches OnClose; the default (and a WM_CLOSE handler that does
//   not refuse) destroys the window.
// - Placement: the 44-byte record of WindowPlacement.h. Rectangles are the
//   window's own (client area and menu bar), without the window manager's
//   decoration, on the screen.

#include "platform/ui/Accelerator.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/Menu.h"
#include "platform/ui/WindowPlacement.h"
#include "platform/ui/Wnd.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

// Where a control bar sits.
constexpr DWORD CBRS_ALIGN_TOP = 0x1000;
constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
// The framework's exit command; by default it closes the frame.
constexpr UINT FRAME_CMD_EXIT = 57665;

class CFrameWnd : public CWnd
{
public:
    using CommandHandler = std::function<void()>;
    using UpdateHandler = std::function<void(CCmdUI* pCmdUI)>;

    CFrameWnd();
    ~CFrameWnd() override;

    // A top-level frame (WS_CHILD is ignored). For a frame the last argument
    // is a menu resource shown as its menu bar (0: none); a menu resource
    // that does not exist fails the creation.
    BOOL Create(const char* pszClassName, const std::string& strWindowName, DWORD dwStyle,
                const RECT& rect, CWnd* pParentWnd = nullptr, UINT nIDMenu = 0) override;

    // The menu bar. The frame owns its menu; null removes the bar.
    void SetMenu(std::unique_ptr<CMenu> pMenu);
    CMenu* GetMenu() const { return m_pMenu.get(); }
    // Shows what changed in the menu (Qt shows it at once; kept for the
    // program's calls).
    void DrawMenuBar();
    // The Qt menu bar, for tests; null without a menu.
    QWidget* GetMenuBarWidget() const;

    // The accelerator resource tried on the frame's key messages.
    BOOL LoadAccelTable(UINT nIDResource);
    HACCEL GetAccelTable() const { return m_hAccelTable; }

    // Control bars: any child window of the frame, docked at the top or the
    // bottom (CBRS_ALIGN_) with a height; a hidden bar takes no room, and a
    // bar counts only while it is a live child of the frame. FALSE for a
    // window that is not the frame's child.
    BOOL AddControlBar(CWnd* pBar, DWORD dwAlign, int nHeight);
    BOOL SetControlBarHeight(CWnd* pBar, int nHeight);
    void RemoveControlBar(CWnd* pBar);
    // The part of the client area the pane gets.
    void GetPaneRect(RECT* pRect) const;
    virtual void RecalcLayout(BOOL bNotify = TRUE);

    // The enabling pass for one command: TRUE unless the frame disables it.
    BOOL IsCommandEnabled(UINT nID);
    // The same pass as a control bar runs it over its buttons.
    void UpdateCmdUI(CCmdUI* pCmdUI) { OnUpdateCmdUI(pCmdUI); }
    // Per-command handlers (an empty one removes it).
    void SetCommandHandler(UINT nID, CommandHandler fnHandler);
    void SetUpdateHandler(UINT nID, UpdateHandler fnHandler);

    // Placement. Set refuses a record whose length is not 44 or whose
    // rectangle is empty or beyond 16-bit coordinates; the rectangle is
    // fitted to the screens (FitPlacementRect: shrunk and moved into the
    // available area), and refused when that area cannot hold the frame's
    // minimum size. The visibility does not change: a hidden frame takes the
    // state when it is shown.
    BOOL GetWindowPlacement(WINDOWPLACEMENT* pPlacement) const;
    BOOL SetWindowPlacement(const WINDOWPLACEMENT* pPlacement);
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    // Brings the frame above the other windows and activates it.
    void SetForegroundWindow();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    virtual int OnCreate(CREATESTRUCT* pCreate);
    virtual BOOL OnCreateClient(CREATESTRUCT* pCreate);
    virtual void OnSize(UINT nType, int cx, int cy);
    virtual void OnClose();
    // TRUE when the command was taken (run, or dropped as disabled).
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // Runs command nID; TRUE when something handled it.
    virtual BOOL OnCmdMsg(UINT nID, UINT nCode);
    // Answers for one command; the default asks the update handlers.
    virtual void OnUpdateCmdUI(CCmdUI* pCmdUI);
    virtual void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);

    HACCEL m_hAccelTable = nullptr;

private:
    struct SBar
    {
        CWnd* pWnd;
        DWORD dwAlign;
        int nHeight;
    };

    void AttachMenu();

    std::unique_ptr<CMenu> m_pMenu;
    UINT m_nIDPendingMenu = 0;
    std::vector<SBar> m_vecBars;
    RECT m_rcPane = {0, 0, 0, 0};
    bool m_bInRecalcLayout = false;
    std::map<UINT, CommandHandler> m_mapCommands;
    std::map<UINT, UpdateHandler> m_mapUpdates;
};
