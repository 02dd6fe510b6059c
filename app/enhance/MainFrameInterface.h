#pragma once
// The main frame as the view and the operation panels see it: the state
// members they read and write and the services they call. The frame derives
// from this; tests use a recording double.

#include "app/enhance/ColorAdjustment.h"
#include "platform/win/FileStatus.h"
#include "platform/win/WinTypes.h"

#include <string>

namespace KD
{
class CImage;
}

class IMainFrame
{
public:
    virtual ~IMainFrame() = default;

    // Applies m_kColor to the picture in place; false when an operation
    // failed (the picture is then as the failed step left it).
    virtual bool ApplyColorSettings(KD::CImage* picture)
    {
        return ApplyColorAdjustment(m_kColor, picture);
    }
    virtual void UpdateStatusBar(const CFileStatus& file, KD::CImage* picture, float zoom) = 0;
    virtual void SetDocumentLoaded(BOOL loaded) = 0;
    virtual void SetWindowTitle(const std::string& title) = 0;
    // Re-lays the splitter's panes after the view changed size.
    virtual void RecalcLayout() = 0;
    virtual bool IsCreated() const = 0;
    // Shows or hides the panel column (the panels hide themselves after Ok
    // and Cancel).
    virtual void ShowPanel(BOOL show) = 0;
    // A panel message (WM_PANEL_RESET_POINTS .. WM_PANEL_BOOK_STYLE), sent
    // by the panels and the compare button; always answers 0.
    virtual LRESULT OnPanelMessage(UINT message, WPARAM wParam) = 0;

    ColorAdjustment m_kColor;
    RECT m_rcDisplay = {0, 0, 0, 0};

    // Control points.
    int m_bRestoreSavedPoints = 0;
    int m_nRotation = 0;        // clockwise quarter turns, -3..3
    int m_nRotateDirection = 0; // 1 clockwise, 0 counter-clockwise

    // Zoom commands, written by the view's zoom update.
    int m_bHandEnabled = 0;
    int m_bFitEnabled = 1;
    int m_bActualSizeEnabled = 0;
    int m_bZoomInEnabled = 1;
    int m_bZoomOutEnabled = 1;

    int m_bColorDialogOpen = 0;
    int m_bPanelShown = 0;

    // Panel visit, read by the picture rules of a rotation; the panels read
    // which visit is open and count their Next presses here.
    int m_bResultCommitted = 0;
    int m_bProcessRan = 0;
    int m_bCancelled = 0;
    int m_bBookPanelOpen = 0;
    int m_bBoardPanelOpen = 0;
    int m_nNextCount = 0;
};
