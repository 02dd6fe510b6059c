#pragma once
// The main frame's status bar: one empty owner-drawn pane until the first
// file is shown, then six panes for good: the file type's icon, the file's
// name, its size, the picture's size and type, the modification time and
// the zoom. Owner-drawn panes are handed to the owner's draw interface.

#include "app/shell/StatusTexts.h"
#include "platform/ui/StatusBar.h"

// Draws an owner-drawn pane of the status bar.
class IStatusBarDraw
{
public:
    virtual ~IStatusBarDraw() = default;
    virtual void DrawStatusPane(DRAWITEMSTRUCT* item) = 0;
};

class CMainStatusBar : public CStatusBar
{
public:
    static constexpr UINT STATUS_BAR_ID = AFX_IDW_STATUS_BAR;
    static constexpr UINT ID_INDICATOR_ICON = 59142;
    static constexpr UINT ID_INDICATOR_TEXT = 59143;
    static constexpr int FILE_PANE_COUNT = 6;
    static constexpr int ICON_PANE_WIDTH = 16;

    // A child of the frame, docked at its bottom, with its one pane.
    BOOL Create(CWnd* parent, IStatusBarDraw* owner);
    void SetOwner(IStatusBarDraw* owner) { m_pOwner = owner; }

    // Switches to the six file panes the first time; false when that fails
    // (the next call tries again).
    bool EnsureFilePanes();
    bool HasFilePanes() const { return m_bFilePanes; }
    // Each text pane takes its text and the width of it; the icon pane the
    // file type's icon. Needs the file panes.
    void ShowFields(const SStatusFields& fields);
    // Measures and shows the last fields again (a change of language or font).
    void Refresh();

protected:
    void DrawItem(DRAWITEMSTRUCT* pDrawItem) override;

private:
    IStatusBarDraw* m_pOwner = nullptr;
    bool m_bFilePanes = false;
    bool m_bHasFields = false;
    SStatusFields m_kFields;
};
