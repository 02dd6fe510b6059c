// The panel visit: opening the mode's panel and the panel messages, each
// turned into the view's calls in a fixed order, with the visit's flags.

#include "app/shell/MainFrameCore.h"

#include "app/enhance/QRZVAppView.h"

void CMainFrameCore::SaveViewPoints()
{
    CQRZVAppView* view = m_kHosts.m_pView;
    if (!view)
        return;
    if (m_bWhiteboard)
        view->SaveBoardPoints();
    else
        view->SaveBookPoints();
}

// ---------------------------------------------------------------------------
// Opening the panel (Book Enhancement or Whiteboard Enhancement)

void CMainFrameCore::OnOpenPanel()
{
    CQRZVAppView* view = m_kHosts.m_pView;
    IDisplayTarget* display = m_kHosts.m_pDisplay;
    IOperationPanel* panel = m_kHosts.m_pPanel;
    if (!view)
        return;
    CFrameWaitCursor wait(m_kHosts.m_pWindow);
    if (display)
        display->ShowScrollBars(FALSE);
    // Working := loaded, with the colour settings, shown.
    view->OpenPanelPictures();
    HandToolOff();
    PrintAreaOff();
    if (!m_bWhiteboard)
    {
        m_nDetectedStyle = view->GetBookStyle();
        if (m_bCancelled)
            m_nCurrentStyle = m_nOpenStyle;
        else if (!m_bResultCommitted)
            m_nCurrentStyle = m_nOpenStyle = m_nDetectedStyle;
        else
            m_nOpenStyle = m_nCurrentStyle;
        if (panel)
            panel->SetBookStyle(m_nOpenStyle);
    }
    // A cancelled visit makes the view put back the points saved before its
    // first edit.
    m_bRestoreSavedPoints = m_bCancelled;
    if (m_bWhiteboard)
        view->ApplyBoardQuad();
    else
        view->ApplyBookPoints(m_nOpenStyle);
    if (panel)
        panel->ApplyRememberedOptions();
    SplitterDrag(0);
    m_bSelectChecked = 1;
    m_bPanelShown = m_bPanelShown ? 0 : 1;
    ShowPanel(m_bPanelShown);
    if (display)
    {
        if (PictureExceedsDisplay())
            display->ZoomToFit(nullptr, nullptr);
        else
        {
            const float one = 1.0f;
            display->SetZoom(&one);
        }
    }
    if (m_bWhiteboard)
        m_bBoardPointStep = 1;
    else
        m_bBookPointStep = 1;
    m_bProcessRan = 0;
    m_bCancelled = 0;
    m_bRestoreSavedPoints = 0;
    m_bBackFromOptions = 0;
    m_bNextDone = 0;
    m_nResetCount = 0;
    m_nNextCount = 0;
    if (m_bWhiteboard)
        m_bBoardPanelOpen = 1;
    else
        m_bBookPanelOpen = 1;
    view->m_bPrintAreaSet = 0;
    view->UpdateZoomCommands();
    UpdateStatusBar(view->m_kFileStatus, view->m_pWorkingImage,
                    display ? display->GetZoom() : 1.0f);
}

// ---------------------------------------------------------------------------
// Panel messages

LRESULT CMainFrameCore::OnPanelMessage(UINT message, WPARAM wParam)
{
    CQRZVAppView* view = m_kHosts.m_pView;
    if (!view)
        return 0;
    switch (message)
    {
    case WM_PANEL_RESET_POINTS:
        OnResetPoints();
        break;
    case WM_PANEL_CANCEL:
        OnPanelCancel();
        break;
    case WM_PANEL_NEXT:
        OnPanelNext();
        break;
    case WM_PANEL_TEMPLATE:
        if (m_bWhiteboard)
            OnPanelProcess();
        break;
    case WM_PANEL_PROCESS:
        OnPanelProcess();
        break;
    case WM_COMPARE_DOWN:
        view->ShowImage(CQRZVAppView::IMAGE_WORKING);
        break;
    case WM_COMPARE_UP:
        view->ShowImage(CQRZVAppView::IMAGE_RESULT);
        break;
    case WM_PANEL_RESET_OPTIONS:
        OnResetOptions();
        break;
    case WM_PANEL_PREVIOUS:
        OnPanelPrevious();
        break;
    case WM_PANEL_OK:
        OnPanelOk();
        break;
    case WM_PANEL_BOOK_STYLE:
        OnBookStyle(wParam);
        break;
    default:
        break;
    }
    SyncCheckMarks();
    return 0;
}

void CMainFrameCore::OnResetPoints()
{
    CQRZVAppView* view = m_kHosts.m_pView;
    IOperationPanel* panel = m_kHosts.m_pPanel;
    const bool reinitialised = panel && panel->ArePointsReinitialised();
    // Only the first Reset keeps the points it replaces, so that Cancel can
    // put back the ones from before the visit's edits.
    const bool snapshot = m_nResetCount == 0 && !reinitialised;
    // Committed := processed, result := loaded, working := loaded with the
    // colour settings, shown; the points do not touch the pictures, so they
    // are taken up afterwards.
    view->ResetPointsPictures();
    if (snapshot)
        SaveViewPoints();
    if (m_bWhiteboard)
        view->SetDefaultBoardQuad();
    else
    {
        view->InitBookPoints();
        view->OrientBookPoints();
    }
    m_bRestoreSavedPoints = 0;
    if (m_bWhiteboard)
        view->ApplyBoardQuad();
    else
    {
        if (panel)
            panel->SetBookStyle(m_nDetectedStyle);
        view->ApplyBookPoints(m_nDetectedStyle);
        m_nCurrentStyle = m_nDetectedStyle;
    }
    m_bRestoreSavedPoints = 1;
    ++m_nResetCount;
}

void CMainFrameCore::OnPanelCancel()
{
    CQRZVAppView* view = m_kHosts.m_pView;
    IOperationPanel* panel = m_kHosts.m_pPanel;
    m_bCancelled = 1;
    // The points from before this visit's edits are kept for the next visit,
    // unless an earlier step already kept them.
    if (!m_bNextDone && !m_bRestoreSavedPoints && !m_bBackFromOptions &&
        !(panel && panel->ArePointsReinitialised()))
        SaveViewPoints();
    if (m_bWhiteboard)
        m_bBoardPanelOpen = 0;
    else
        m_bBookPanelOpen = 0;
    // Working := loaded, committed or processed by the visit's flags, with
    // the colour settings, shown.
    view->CancelPictures();
    SplitterDrag(1);
    m_bBoardPointStep = 0;
    m_bBookPointStep = 0;
    m_bSelectChecked = 0;
}

void CMainFrameCore::OnPanelNext()
{
    CQRZVAppView* view = m_kHosts.m_pView;
    // Result := loaded (whiteboard: masked to the quadrangle), colours, shown.
    view->NextPictures();
    if (m_bWhiteboard)
        m_bBoardPointStep = 0;
    else
        m_bBookPointStep = 0;
    m_bSelectChecked = 0;
    m_bBackFromOptions = 0;
    m_bRestoreSavedPoints = 0;
    m_bNextDone = 1;
    if (m_bPointToolActive)
        ActivatePrimary();
}

void CMainFrameCore::OnPanelProcess()
{
    CQRZVAppView* view = m_kHosts.m_pView;
    IOperationPanel* panel = m_kHosts.m_pPanel;
    // The panel is disabled while a pipeline runs; a second run never
    // starts inside the first.
    if (view->IsPipelineRunning())
        return;
    {
        CFrameWaitCursor wait(m_kHosts.m_pWindow);
        m_bProcessRan = 1;
        if (panel)
            panel->EnableWindow(FALSE);
        if (m_bWhiteboard)
        {
            if (panel)
            {
                panel->ShowControl(IDC_BOARD_HIDDEN_EDIT, false);
                panel->ShowControl(IDC_BOARD_PROGRESS, true);
                panel->ShowControl(IDC_BOARD_PROGRESS_TEXT, true);
            }
            const BoardEnhanceOptions options =
                panel ? panel->GetBoardOptions() : BoardEnhanceOptions();
            view->ProcessBoard(options.m_nBrightness, options.m_nBackground, options.m_nDetail,
                               options.m_bThickerStrokes);
            if (panel)
            {
                panel->ShowControl(IDC_BOARD_HIDDEN_EDIT, false);
                panel->ShowControl(IDC_BOARD_PROGRESS, false);
                panel->ShowControl(IDC_BOARD_PROGRESS_TEXT, false);
            }
        }
        else
        {
            if (panel)
            {
                panel->ShowControl(IDC_BOOK_PROGRESS, true);
                panel->ShowControl(IDC_BOOK_PROGRESS_TEXT, true);
            }
            const BookEnhanceOptions options =
                panel ? panel->GetBookOptions() : BookEnhanceOptions();
            view->ProcessBook(options.m_bShadowReduction, options.m_nShadowStrength,
                              options.m_bDeskew, options.m_bCrop, options.m_bAutoResize,
                              m_nCurrentStyle);
            if (panel)
            {
                panel->ShowControl(IDC_BOOK_PROGRESS, false);
                panel->ShowControl(IDC_BOOK_PROGRESS_TEXT, false);
            }
        }
        if (panel)
            panel->EnableWindow(TRUE);
    }
    if (m_bPointToolActive)
        ActivatePrimary();
    // A close that came while the pipeline ran is carried out once the
    // panel's own handler, which sent this message, has returned too.
    if (m_bClosePending)
    {
        m_bClosePending = 0;
        if (m_kHosts.m_pWindow)
            m_kHosts.m_pWindow->CloseWhenIdle();
    }
}

void CMainFrameCore::OnResetOptions()
{
    // Result := loaded (whiteboard: masked again), colours, shown.
    m_kHosts.m_pView->ResetOptionsPictures();
}

void CMainFrameCore::OnPanelPrevious()
{
    CQRZVAppView* view = m_kHosts.m_pView;
    // Working := loaded, colours, shown.
    view->PreviousPictures();
    if (m_bWhiteboard)
    {
        view->ApplyBoardQuad();
        m_bBoardPointStep = 1;
    }
    else
    {
        view->ApplyBookPoints(m_nCurrentStyle);
        m_bBookPointStep = 1;
    }
    m_bSelectChecked = 1;
    m_bPointToolActive = 1;
    m_bBackFromOptions = 1;
    m_bNextDone = 0;
    m_nResetCount = 0;
}

void CMainFrameCore::OnPanelOk()
{
    m_bResultCommitted = 1;
    // Working := processed, colours, shown; committed := processed; result
    // := loaded; the picture is modified.
    m_kHosts.m_pView->OkPictures();
    SplitterDrag(1);
    m_bBoardPointStep = 0;
    m_bBookPointStep = 0;
    if (m_bWhiteboard)
        m_bBoardPanelOpen = 0;
    else
        m_bBookPanelOpen = 0;
    m_bSelectChecked = 0;
}

void CMainFrameCore::OnBookStyle(WPARAM style)
{
    // A style outside 1..3 is not a style: the current one stays.
    if (m_bWhiteboard || style < (WPARAM)BOOK_STYLE_OPEN || style > (WPARAM)BOOK_STYLE_FOLD_ONLY)
        return;
    m_kHosts.m_pView->ChangeBookStyle(m_nCurrentStyle, (int)style);
    m_nCurrentStyle = (int)style;
}
