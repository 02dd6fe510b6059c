// The main frame's logic: creation, layout, the state after a load, the
// command table's rules and the command handlers. The panel visit is in
// MainFrameCorePanel.cpp, closing and the hand-over in MainFrameCoreShell.cpp.

#include "app/shell/MainFrameCore.h"

#include "app/enhance/QRZVAppView.h"
#include "app/shell/PrintAreaTool.h"
#include "app/shell/QRZVAppDoc.h"
#include "app/shell/StatusTexts.h"
#include "engine/core/Image.h"
#include "platform/gdi/GdiTypes.h"

#include <algorithm>

namespace
{

// The items UpdateMenuState greys while no picture is loaded.
constexpr UINT PICTURE_ITEMS[] = {
    ID_FILE_SAVE,           ID_FILE_SAVE_AS,      ID_FILE_PRINT,
    ID_FILE_PRINT_PREVIEW,  ID_FILE_PRINT_SETUP,  ID_EDIT_RCW,
    ID_EDIT_RCCW,           ID_EDIT_SELPRINTAREA, ID_EDIT_ADJCOLORLV,
    ID_EDIT_ADJCOLORBLANCE, ID_EDIT_QR,           ID_VIEW_ZOOMIN,
    ID_VIEW_ZOOMOUT,        ID_VIEW_FITTOSCR,     ID_VIEW_ACTUALSIZE,
    ID_VIEW_HANDTOOL,       ID_EDIT_ZV,           ID_VIEW_SELECT,
};

} // namespace

CMainFrameCore::CMainFrameCore(bool whiteboardMode) : m_bWhiteboard(whiteboardMode) {}

// Any host may be null; the methods here test a pointer before they call through it.
void CMainFrameCore::Attach(const SHosts& hosts)
{
    m_kHosts = hosts;
}

void CMainFrameCore::OnSplitterCreated()
{
    // The ready flag is still 0 here, so the RecalcLayout inside ShowPanel passes no computed
    // layout. The flag is set last, and layouts are computed from the next call on.
    ShowPanel(m_bPanelShown);
    if (m_kHosts.m_pWindow)
        m_kHosts.m_pWindow->SetSplitterDragFlag(1);
    m_bSplitterReady = 1;
}

void CMainFrameCore::OnCreated(const RECT& viewClient)
{
    // This rectangle is what PictureExceedsDisplay measures a picture against.
    m_rcDisplay = viewClient;
    m_bCreated = 1;
}

// ---------------------------------------------------------------------------
// Services the view calls

void CMainFrameCore::UpdateStatusBar(const CFileStatus& file, KD::CImage* picture, float zoom)
{
    if (m_kHosts.m_pWindow)
        m_kHosts.m_pWindow->UpdateStatusBar(file, picture, zoom);
}

void CMainFrameCore::SetWindowTitle(const std::string& title)
{
    if (m_kHosts.m_pWindow)
        m_kHosts.m_pWindow->SetWindowTitle(title);
}

// The flag is stored first because RecalcLayout computes the columns from it; the frame is
// repainted once the new layout is in place.
void CMainFrameCore::ShowPanel(BOOL show)
{
    m_bPanelShown = show ? 1 : 0;
    IFrameWindow* window = m_kHosts.m_pWindow;
    if (window)
        window->ShowPanelColumn(m_bPanelShown != 0);
    RecalcLayout(TRUE);
    if (window)
        window->InvalidateFrame();
}

bool CMainFrameCore::PictureExceedsDisplay() const
{
    const CQRZVAppView* view = m_kHosts.m_pView;
    if (!view || !view->m_pOriginalImage)
        return false;
    const CPixelBuffer& px = view->m_pOriginalImage->m_kPixels;
    // One side that is too large is enough, and an exact match still fits. In an 800 by 600 area,
    // a picture of 801 by 100 exceeds it and one of 800 by 600 does not.
    return m_rcDisplay.right - m_rcDisplay.left < px.m_iWidth ||
           m_rcDisplay.bottom - m_rcDisplay.top < px.m_iHeight;
}

// Resets the command flags for a new picture or for none. UpdateMenuState comes last because it
// passes the flags on to the menu and toolbar. When nothing is loaded, the fit, actual-size and
// hand flags keep their old values, which does no harm since their rules also require a loaded
// picture.
void CMainFrameCore::SetDocumentLoaded(BOOL loaded)
{
    m_bDocumentLoaded = loaded ? 1 : 0;
    if (loaded)
    {
        // A picture larger than the display area was fitted.
        const bool fitted = PictureExceedsDisplay();
        // Exactly one of the two is offered: a fitted picture can go to actual size, and a picture
        // already at actual size can be fitted.
        m_bFitEnabled = fitted ? 0 : 1;
        m_bActualSizeEnabled = fitted ? 1 : 0;
        m_bHandEnabled = 0;
        // A result committed on the last picture says nothing of this one.
        m_bResultCommitted = 0;
    }
    m_nRotation = 0;
    m_bCancelled = 0;
    m_bZoomInEnabled = 1;
    m_bZoomOutEnabled = 1;
    UpdateMenuState();
}

void CMainFrameCore::UpdateMenuState()
{
    IFrameWindow* window = m_kHosts.m_pWindow;
    // Without a picture only the menu items are greyed; tools and check marks are not touched.
    if (!m_bDocumentLoaded)
    {
        if (window)
            for (UINT id : PICTURE_ITEMS)
                window->SetMenuItemState(id, MENU_ITEM_GRAYED);
        return;
    }
    const bool fileWaiting = m_kHosts.m_pApp && m_kHosts.m_pApp->IsOpenAtStart();
    if (window)
        for (UINT id : PICTURE_ITEMS)
        {
            // While the application reports a file opened at start, the Save item keeps the state
            // it has.
            if (id == ID_FILE_SAVE && fileWaiting)
                continue;
            // Select starts out disabled because its rule also needs a point step, which a loaded
            // picture alone does not give.
            window->SetMenuItemState(id,
                                     id == ID_VIEW_SELECT ? MENU_ITEM_DISABLED : MENU_ITEM_ENABLED);
        }
    // Both tools are switched off before the marks are synchronised, so that the marks show the
    // new flags. PrintAreaOff comes second and leaves the display without a primary tool.
    HandToolOff();
    PrintAreaOff();
    SyncCheckMarks();
}

void CMainFrameCore::ReinitialisePanel()
{
    if (m_kHosts.m_pPanel)
        m_kHosts.m_pPanel->OnInitialUpdate();
}

// ---------------------------------------------------------------------------
// Layout

SFrameLayout CMainFrameCore::ComputeLayout(bool whiteboardMode, const SFrameMetrics& metrics,
                                           bool panelShown)
{
    // Works from its arguments alone and changes nothing in the frame. Fields not set here keep
    // the defaults of SFrameLayout.
    SFrameLayout layout;
    layout.m_bPanelShown = panelShown;
    layout.m_iRow = metrics.m_iFrameHeight;
    // Without the panel, column 0 takes the whole frame width.
    if (!panelShown)
    {
        layout.m_iColumn0 = metrics.m_iFrameWidth;
        return layout;
    }
    // The height at which the panel counts as scrolled depends on the mode; a frame exactly at the
    // limit is still scrolled.
    const int limit = whiteboardMode ? BOARD_SCROLLED_HEIGHT : BOOK_SCROLLED_HEIGHT;
    const int panel = metrics.m_iFrameHeight <= limit ? PANEL_WIDTH_SCROLLED : PANEL_WIDTH;
    // A client area narrower than panel and splitter together would give a negative width, so it
    // is held at 0.
    layout.m_iColumn0 = std::max(0, metrics.m_iClientWidth - panel - SPLITTER_SPACE);
    // The scrolled width affects column 0 only; column 1 gets PANEL_WIDTH at either height.
    layout.m_iColumn1 = PANEL_WIDTH;
    layout.m_kPanelScale = SIZE{layout.m_iColumn0, metrics.m_iFrameHeight};
    return layout;
}

void CMainFrameCore::RecalcLayout(BOOL notify)
{
    IFrameWindow* window = m_kHosts.m_pWindow;
    if (!window)
        return;
    // Until the splitter is ready there are no columns to size, so the window is given a null
    // layout.
    if (!m_bSplitterReady)
    {
        window->ApplyLayout(nullptr, notify);
        return;
    }
    const SFrameLayout layout = ComputeLayout(m_bWhiteboard, window->GetMetrics(), m_bPanelShown);
    window->ApplyLayout(&layout, notify);
}

// ---------------------------------------------------------------------------
// The command table's rules

bool CMainFrameCore::IsCommandEnabled(UINT id) const
{
    // The answer is worked out from the current flags at each call, so a handler only has to
    // change a flag to enable or disable a command. An id that is not in the table counts as
    // disabled, which also makes OnCommand refuse it.
    const SFrameCommand* command = FindFrameCommand(id);
    if (!command)
        return false;
    const bool loaded = m_bDocumentLoaded != 0;
    const bool noPanel = m_bPanelShown == 0;
    switch (command->m_eRule)
    {
    case RULE_ALWAYS:
        return true;
    case RULE_NO_PANEL:
        return noPanel;
    case RULE_LOADED_NO_PANEL:
        return loaded && noPanel;
    case RULE_SAVE:
        // Saving also needs a view whose picture has been modified.
        return loaded && noPanel && m_kHosts.m_pView && m_kHosts.m_pView->m_bModified;
    case RULE_BOOK_PANEL:
        return !m_bWhiteboard && loaded && noPanel;
    case RULE_BOARD_PANEL:
        return m_bWhiteboard && loaded && noPanel;
    case RULE_FIT:
        return loaded && m_bFitEnabled;
    case RULE_ACTUAL_SIZE:
        return loaded && m_bActualSizeEnabled;
    case RULE_ZOOM_IN:
        return loaded && m_bZoomInEnabled;
    case RULE_ZOOM_OUT:
        return loaded && m_bZoomOutEnabled;
    case RULE_HAND:
        return loaded && m_bHandEnabled;
    case RULE_SELECT:
        // Either mode's point step will do here; the mode itself is not asked.
        return loaded && IsPointStep();
    case RULE_SCANNER_SOURCE:
        return !m_bWhiteboard && noPanel;
    case RULE_SCAN:
        return !m_bWhiteboard && noPanel && m_bHasScannerSource;
    case RULE_PANES:
        return !noPanel;
    }
    // A rule without a case above leaves its command disabled.
    return false;
}

bool CMainFrameCore::IsCommandChecked(UINT id) const
{
    const SFrameCommand* command = FindFrameCommand(id);
    if (!command)
        return false;
    switch (command->m_eCheck)
    {
    case CHECK_NONE:
        return false;
    case CHECK_HAND_TOOL:
        // Two of the flags are inverted: m_bPointToolActive is 0 while the hand tool is on, and
        // m_bPrintAreaOff is 0 while print-area selection is on.
        return m_bPointToolActive == 0;
    case CHECK_SELECT:
        return m_bSelectChecked != 0;
    case CHECK_PRINT_AREA:
        return m_bPrintAreaOff == 0;
    }
    return false;
}

// The rule is tested again here, so a disabled command is refused however it was sent. The marks
// are synchronised after the handler, which may have changed the flags. True means that the
// command was allowed and routed, not that its handler achieved anything.
bool CMainFrameCore::OnCommand(UINT id)
{
    if (!IsCommandEnabled(id))
        return false;
    RouteCommand(id);
    SyncCheckMarks();
    return true;
}

void CMainFrameCore::SyncCheckMarks()
{
    if (!m_kHosts.m_pWindow)
        return;
    // The command table ends with an entry whose id is 0. Commands without a check rule are passed
    // over, so their marks are not touched.
    for (const SFrameCommand* command = GetFrameCommands(); command->m_uiId; ++command)
        if (command->m_eCheck != CHECK_NONE)
            m_kHosts.m_pWindow->CheckCommand(command->m_uiId, IsCommandChecked(command->m_uiId));
    // The toolbar's buttons, enabled and checked, follow at once.
    m_kHosts.m_pWindow->UpdateToolBar();
}

// Does no enable test of its own; OnCommand has done it. Ids without a case are ignored.
void CMainFrameCore::RouteCommand(UINT id)
{
    CQRZVAppDoc* document = m_kHosts.m_pDocument;
    switch (id)
    {
    case ID_FILE_NEW:
        if (document)
            document->OnFileNew();
        break;
    case ID_FILE_OPEN:
        if (document)
            document->OnFileOpen();
        break;
    case ID_FILE_SAVE:
        if (document)
            document->OnFileSave();
        break;
    case ID_FILE_SAVE_AS:
        if (document)
            document->OnFileSaveAs();
        break;
    case ID_APP_EXIT:
        // The framework's exit closes the main window.
        SendClose();
        break;
    case ID_EDIT_QR:
    case ID_EDIT_ZV:
        OnOpenPanel();
        break;
    case ID_EDIT_RCW:
        OnRotate(true);
        break;
    case ID_EDIT_RCCW:
        OnRotate(false);
        break;
    case ID_VIEW_ZOOMIN:
        OnZoomStep(true);
        break;
    case ID_VIEW_ZOOMOUT:
        OnZoomStep(false);
        break;
    case ID_VIEW_ACTUALSIZE:
        OnActualSize();
        break;
    case ID_VIEW_FITTOSCR:
        OnFitToScreen();
        break;
    case ID_VIEW_HANDTOOL:
        OnHandTool();
        break;
    case ID_VIEW_SELECT:
        OnSelect();
        break;
    case ID_EDIT_SELPRINTAREA:
        OnSelectPrintArea();
        break;
    case ID_FILE_PRINT:
        OnPrint();
        break;
    case ID_FILE_PRINT_SETUP:
        OnPrintSetup();
        break;
    case ID_FILE_PRINT_PREVIEW:
        OnPrintPreview();
        break;
    case ID_FILE_MRU_FILE1:
        OnRecentFile();
        break;
    case ID_EDIT_ADJCOLORLV:
        OnAdjustColorLevel();
        break;
    case ID_EDIT_ADJCOLORBLANCE:
        OnAdjustColorBalance();
        break;
    case ID_HELP_CONTENT:
        OnHelpContents();
        break;
    case ID_APP_QR_ABOUT:
    case ID_APP_ZV_ABOUT:
        OnAbout();
        break;
    case ID_CHECK_FOR_UPDATE:
        OnCheckForUpdate();
        break;
    case ID_NEXT_PANE:
    case ID_PREV_PANE:
        if (m_kHosts.m_pWindow)
            m_kHosts.m_pWindow->ActivateNextPane(id == ID_PREV_PANE);
        break;
    case ID_FILE_ACQUIRE:
        OnScanImage();
        break;
    case ID_FILE_TWAIN:
        OnSelectSource();
        break;
    default:
        break;
    }
}

void CMainFrameCore::OnRecentFile()
{
    IShellApp* app = m_kHosts.m_pApp;
    CQRZVAppView* view = m_kHosts.m_pView;
    CQRZVAppDoc* document = m_kHosts.m_pDocument;
    if (!app || !view || !document)
        return;
    // Only the newest entry, index 0, is served. The path is kept in a local string because the
    // list may change before the entry is opened.
    const std::string path = app->GetRecentFile(0);
    if (path.empty())
        return;
    // A modified picture goes through the document's save step first; if that returns false, the
    // present picture stays and nothing is opened.
    if (view->m_bModified && !document->OnSaveDocument(document->m_strPathName))
        return;
    // An entry that cannot be opened is taken off the list, so it is not offered again.
    if (!app->OpenDocumentFile(path))
        app->RemoveRecentFile(0);
}

void CMainFrameCore::SetFileTypeFromName(const std::string& name)
{
    m_nFileType = FileTypeFromName(name, m_nFileType);
}

// ---------------------------------------------------------------------------
// Small pieces the handlers share

bool CMainFrameCore::IsVisitOpen() const
{
    // Each mode has its own panel flag, and only the flag of the mode in use counts.
    return m_bWhiteboard ? m_bBoardPanelOpen != 0 : m_bBookPanelOpen != 0;
}

bool CMainFrameCore::IsPointStep() const
{
    return m_bBookPointStep || m_bBoardPointStep;
}

void CMainFrameCore::ActivatePrimary()
{
    if (m_kHosts.m_pDisplay)
        m_kHosts.m_pDisplay->ActivatePrimaryTool();
}

void CMainFrameCore::Check(UINT id, bool checked)
{
    if (m_kHosts.m_pWindow)
        m_kHosts.m_pWindow->CheckCommand(id, checked);
}

// The drag flag is set before the gap message goes out, so it already holds when the message is
// handled.
void CMainFrameCore::SplitterDrag(int drag)
{
    if (!m_kHosts.m_pWindow)
        return;
    m_kHosts.m_pWindow->SetSplitterDragFlag(drag);
    m_kHosts.m_pWindow->SendSplitterGapMessage();
}

// The flag value 1 means that the hand is off and the primary tool has the mouse. The mark of the
// Select command is not changed here.
void CMainFrameCore::HandToolOff()
{
    m_bPointToolActive = 1;
    Check(ID_VIEW_HANDTOOL, false);
    ActivatePrimary();
}

// Resets the flag, the mark and the display's primary tool. The print-area tool itself and
// m_bPrintAreaMode are left to OnSelectPrintArea.
void CMainFrameCore::PrintAreaOff()
{
    m_bPrintAreaOff = 1;
    Check(ID_EDIT_SELPRINTAREA, false);
    if (m_kHosts.m_pDisplay)
        m_kHosts.m_pDisplay->SetPrimaryTool(nullptr);
}

void CMainFrameCore::BeginWaitCursor()
{
    if (m_kHosts.m_pWindow)
        m_kHosts.m_pWindow->BeginWaitCursor();
}

void CMainFrameCore::EndWaitCursor()
{
    if (m_kHosts.m_pWindow)
        m_kHosts.m_pWindow->EndWaitCursor();
}

void CMainFrameCore::BringToFront()
{
    if (m_kHosts.m_pWindow)
        m_kHosts.m_pWindow->BringToFront();
}

void CMainFrameCore::SendCommand(UINT id)
{
    if (m_kHosts.m_pWindow)
        m_kHosts.m_pWindow->SendCommand(id);
}

void CMainFrameCore::SendClose()
{
    if (m_kHosts.m_pWindow)
        m_kHosts.m_pWindow->SendClose();
}

// ---------------------------------------------------------------------------
// Rotation, zoom and tools

void CMainFrameCore::OnRotate(bool clockwise)
{
    CFrameWaitCursor wait(m_kHosts.m_pWindow);
    // The view turns every picture and the points, counts the rotation and
    // picks the working picture by the visit flags.
    if (m_kHosts.m_pView)
        m_kHosts.m_pView->Rotate(clockwise);
}

void CMainFrameCore::OnZoomStep(bool in)
{
    {
        // The inner block ends the wait cursor before a tool is activated.
        CFrameWaitCursor wait(m_kHosts.m_pWindow);
        if (m_kHosts.m_pView)
            m_kHosts.m_pView->ZoomStep(in ? 1 : 0);
        if (m_kHosts.m_pDisplay)
            m_kHosts.m_pDisplay->ShowScrollBars(TRUE);
    }
    // While the hand tool is on, the primary tool is left alone, so zooming does not end the hand.
    if (m_bPointToolActive)
        ActivatePrimary();
}

void CMainFrameCore::OnActualSize()
{
    CFrameWaitCursor wait(m_kHosts.m_pWindow);
    if (m_kHosts.m_pView)
        m_kHosts.m_pView->ZoomActualSize();
    if (m_kHosts.m_pDisplay)
        m_kHosts.m_pDisplay->ShowScrollBars(TRUE);
    // The picture is now at actual size, so only fitting is left to offer. Both flags are set
    // before the view updates its zoom commands.
    m_bActualSizeEnabled = 0;
    m_bFitEnabled = 1;
    if (m_kHosts.m_pView)
        m_kHosts.m_pView->UpdateZoomCommands();
}

void CMainFrameCore::OnFitToScreen()
{
    {
        CFrameWaitCursor wait(m_kHosts.m_pWindow);
        if (m_kHosts.m_pView)
            m_kHosts.m_pView->ZoomToFit();
    }
    // A fitted picture has nothing to drag, so the hand is disabled and switched off as well; only
    // actual size remains on offer.
    m_bFitEnabled = 0;
    m_bHandEnabled = 0;
    m_bActualSizeEnabled = 1;
    m_bPointToolActive = 1;
    // During a point step, giving up the hand returns to point selection, so Select is marked
    // again. The same is done in OnHandTool.
    if (IsPointStep())
        m_bSelectChecked = 1;
    ActivatePrimary();
}

void CMainFrameCore::OnHandTool()
{
    // The command is a toggle: 0 means the hand is on, so this branch switches it off and returns
    // to the primary tool.
    if (m_bPointToolActive == 0)
    {
        Check(ID_VIEW_HANDTOOL, false);
        m_bPointToolActive = 1;
        ActivatePrimary();
        if (IsPointStep())
            m_bSelectChecked = 1;
        return;
    }
    Check(ID_VIEW_HANDTOOL, true);
    m_bPointToolActive = 0;
    // Marked on, so that its handler switches print-area selection off.
    m_bPrintAreaOff = 0;
    // With the flag at 0 the call takes its switch-off branch. The other branch would start a
    // selection and set m_bPointToolActive back to 1, undoing the hand tool chosen above. The call
    // also removes the primary tool, so the point tools are shown again only after it.
    OnSelectPrintArea();
    CQRZVAppView* view = m_kHosts.m_pView;
    if (IsPointStep() && view)
    {
        if (m_bWhiteboard)
            view->ShowBoardQuadTool();
        else
            view->ShowBookTool(m_nCurrentStyle);
    }
    // The hand works as the secondary tool, so the point tool can stay set as the primary one.
    if (IDisplayTarget* display = m_kHosts.m_pDisplay)
    {
        display->UseHandTool();
        display->ActivateSecondaryTool();
    }
    // Select and the hand exclude each other, so the mark goes off.
    m_bSelectChecked = 0;
}

// Only the flags are set; the check marks follow when OnCommand synchronises them after the
// handler.
void CMainFrameCore::OnSelect()
{
    m_bSelectChecked = 1;
    m_bPointToolActive = 1;
    ActivatePrimary();
}

void CMainFrameCore::OnSelectPrintArea()
{
    IDisplayTarget* display = m_kHosts.m_pDisplay;
    IPrintAreaTool* tool = m_kHosts.m_pPrintArea;
    // This command is a toggle too: 0 means selection is on, so it is switched off here.
    // OnHandTool sets the flag to 0 on purpose to reach this branch.
    if (m_bPrintAreaOff == 0)
    {
        Check(ID_EDIT_SELPRINTAREA, false);
        m_bPrintAreaOff = 1;
        if (tool)
            tool->Disable();
        if (display)
            display->SetPrimaryTool(nullptr);
        m_bPrintAreaMode = 0;
        return;
    }
    if (display && tool)
    {
        // The tool is installed, given its parameters and activated, and areas left from an
        // earlier selection are cleared before it is enabled, so each selection starts empty.
        display->SetPrimaryTool(tool->GetTool());
        // White solid outlines with yellow dots over them.
        SPrintAreaParams params;
        params.iMinSize = PRINT_AREA_MIN_SIZE;
        params.iMode = CPrintAreaTool::MODE_OFF;
        params.iCornerMark = 0;
        params.iAreaPenStyle = PS_SOLID;
        params.iAreaPenWidth = 2;
        params.kAreaPenColor = 0xFFFFFF;
        params.iOverlayPenStyle = PS_DOT;
        params.iOverlayPenWidth = 2;
        // The lowest byte is red, so 0x00FFFF is red plus green, which is yellow.
        params.kOverlayPenColor = 0x00FFFF;
        tool->SetParams(params);
        display->ActivatePrimaryTool();
        tool->ClearAreas();
        tool->Enable();
    }
    Check(ID_EDIT_SELPRINTAREA, true);
    // Print-area selection and the hand cannot both be on, so the hand's mark is removed here and
    // its flag reset below.
    Check(ID_VIEW_HANDTOOL, false);
    m_bPrintAreaOff = 0;
    m_bPointToolActive = 1;
    m_bPrintAreaMode = 1;
    // A new selection starts with no area chosen, so the view must not go on treating an earlier
    // one as set.
    if (m_kHosts.m_pView)
        m_kHosts.m_pView->m_bPrintAreaSet = 0;
}
