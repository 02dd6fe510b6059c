#pragma once
// The windows the main frame's logic drives, as small interfaces: the frame
// window itself with its splitter, menus and bars, and the operation panel
// as the frame sees it. The window layer implements them; tests use doubles.

#include "app/enhance/PanelControls.h"
#include "app/enhance/PanelMessages.h"
#include "platform/win/FileStatus.h"
#include "platform/win/WinTypes.h"

#include <string>

namespace KD
{
class CImage;
}

// How a menu item is offered (the enabling rules refine it when a menu
// opens).
constexpr int MENU_ITEM_ENABLED = 0;
constexpr int MENU_ITEM_GRAYED = 1;
constexpr int MENU_ITEM_DISABLED = 2; // refused but not drawn grey

// The sizes the layout rule reads, in pixels.
struct SFrameMetrics
{
    int m_iFrameWidth = 0; // the frame window, borders included
    int m_iFrameHeight = 0;
    int m_iClientWidth = 0; // the frame's client area
};

// The splitter as the layout rule sets it.
struct SFrameLayout
{
    bool m_bPanelShown = false;
    int m_iColumn0 = 0; // the view's column
    int m_iColumn1 = 0; // the panel's column (only with the panel shown)
    int m_iRow = 0;
    SIZE m_kPanelScale = {}; // scale-to-fit size of the panel pane (panel shown)
};

// The frame window, its splitter, menus, bars and cursor.
class IFrameWindow
{
public:
    virtual ~IFrameWindow() = default;

    virtual SFrameMetrics GetMetrics() const = 0;
    // Sets the splitter (null: the splitter is not touched), lays out its
    // panes and runs the frame's own layout of bars and client.
    virtual void ApplyLayout(const SFrameLayout* layout, bool notify) = 0;
    // Shows or hides the splitter's right pane.
    virtual void ShowPanelColumn(bool show) = 0;
    virtual void InvalidateFrame() = 0;
    // The splitter's drag flag; WM_USER+1 to the splitter then sets its gap
    // from the flag (5 while 0, 1 while 1).
    virtual void SetSplitterDragFlag(int drag) = 0;
    virtual void SendSplitterGapMessage() = 0;

    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;

    // A command's state in the menus and on the toolbar.
    virtual void SetMenuItemState(UINT id, int state) = 0;
    virtual void CheckCommand(UINT id, bool checked) = 0;
    // The toolbar's buttons take their commands' states now.
    virtual void UpdateToolBar() = 0;
    // The four menu popups, the toolbar and the view, while a scanner's own
    // dialog runs.
    virtual void EnableInterface(bool enable) = 0;

    virtual void SetWindowTitle(const std::string& title) = 0;
    virtual void UpdateStatusBar(const CFileStatus& file, KD::CImage* picture, float zoom) = 0;

    // Brings the window to the top (restored when minimised).
    virtual void BringToFront() = 0;
    // WM_COMMAND to the frame itself: routed as any command, so that its
    // enabling rule applies.
    virtual void SendCommand(UINT id) = 0;
    // WM_CLOSE to the frame itself.
    virtual void SendClose() = 0;
    // WM_CLOSE to the frame once the message being handled now has returned
    // to the event loop: a close held while a pipeline ran must not destroy
    // the windows whose handlers are still on the stack.
    virtual void CloseWhenIdle() = 0;
    // The framework's close: stores the placement and destroys the window.
    virtual void DestroyFrame() = 0;
    // The keyboard focus to the splitter's next (previous) shown pane.
    virtual void ActivateNextPane(bool previous) = 0;
};

// The frame window's wait cursor for a scope.
class CFrameWaitCursor
{
public:
    explicit CFrameWaitCursor(IFrameWindow* window) : m_pWindow(window)
    {
        if (m_pWindow)
            m_pWindow->BeginWaitCursor();
    }
    ~CFrameWaitCursor()
    {
        if (m_pWindow)
            m_pWindow->EndWaitCursor();
    }
    CFrameWaitCursor(const CFrameWaitCursor&) = delete;
    CFrameWaitCursor& operator=(const CFrameWaitCursor&) = delete;

private:
    IFrameWindow* m_pWindow;
};

// The mode's operation panel as the frame sees it (book or whiteboard; the
// calls of the other mode do nothing).
class IOperationPanel
{
public:
    virtual ~IOperationPanel() = default;

    // Book: the style radios show the style (1..3; others only stored).
    virtual void SetBookStyle(int style) = 0;
    // The option controls take the values remembered at the panel's last Ok.
    virtual void ApplyRememberedOptions() = 0;
    virtual BookEnhanceOptions GetBookOptions() const = 0;
    virtual BoardEnhanceOptions GetBoardOptions() const = 0;
    // Set when Next found the points unacceptable and started them afresh.
    virtual bool ArePointsReinitialised() const = 0;
    // The panel's Cancel button: WM_PANEL_CANCEL to the frame, then it hides.
    virtual void OnCancel() = 0;
    // 1 control points, 2 options.
    virtual int GetStep() const = 0;
    // The progress controls and the style radios, by control id.
    virtual void ShowControl(int id, bool show) = 0;
    virtual void EnableControl(int id, bool enable) = 0;
    virtual void EnableWindow(BOOL enable) = 0;
    // Defaults and remembered options back to their initial values (after
    // every successful open).
    virtual void OnInitialUpdate() = 0;
};
