// The frame and the world around it: closing, the hand-over of a second
// start, restoring the window and the scanner's messages.

#include "app/shell/MainFrameCore.h"

#include "app/enhance/QRZVAppView.h"
#include "app/shell/QRZVAppDoc.h"
#include "platform/win/SystemPaths.h"

#include <sys/stat.h>

void CMainFrameCore::OnClose()
{
    CQRZVAppView* view = m_kHosts.m_pView;
    // Never under a running pipeline: it still works on the view's pictures.
    // The close is carried out when the pipeline has returned.
    if (view && view->IsPipelineRunning())
    {
        m_bClosePending = 1;
        return;
    }
    if (view && view->m_bModified && m_kHosts.m_pDocument)
    {
        // The panel's own Cancel ends the visit and hides the column; the
        // document then asks and, unless the user cancels, closes again.
        if (IsVisitOpen() && m_kHosts.m_pPanel)
            m_kHosts.m_pPanel->OnCancel();
        m_kHosts.m_pDocument->RequestClose();
        return;
    }
    if (m_kHosts.m_pWindow)
        m_kHosts.m_pWindow->DestroyFrame();
}

bool CMainFrameCore::IsBusyForFiles() const
{
    const CQRZVAppView* view = m_kHosts.m_pView;
    const CQRZVAppDoc* document = m_kHosts.m_pDocument;
    return IsVisitOpen() || m_bColorDialogOpen || m_bPrinting ||
           (document && document->m_bDialogShowing) || m_bAboutOpen ||
           (view && view->IsPipelineRunning()) || !m_bInterfaceEnabled || IsModalWindowUp();
}

CMainFrameCore::EHandOverAnswer CMainFrameCore::JudgeHandOver(const std::string& path) const
{
    if (path.empty() || Platform::IsFolder(path) || !IsBusyForFiles())
        return TAKE_HANDOVER;
    // An open visit is told here whatever else is up: its notice goes over
    // the window that has the input. A start while the notice shows gets the
    // same answer and no second notice.
    return IsVisitOpen() ? REFUSE_WITH_NOTICE : REFUSE_BUSY;
}

void CMainFrameCore::TellVisitRefusal()
{
    CQRZVAppView* view = m_kHosts.m_pView;
    if (!IsVisitOpen() || !view || view->m_bDropBusy || !m_kHosts.m_pMessages)
        return;
    view->m_bDropBusy = 1;
    m_kHosts.m_pMessages->ShowMessage("ID_MESSAGE_MODTHREAD", {}, "ID_TITTLE_NAME",
                                      MB_OK | MB_ICONINFORMATION);
    view->m_bDropBusy = 0;
}

bool CMainFrameCore::OnCopyData(const std::string& path)
{
    if (path.empty())
        return false;
    struct stat st;
    const bool exists = stat(path.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
    {
        // File Open at that folder. While busy the folder is only kept, and
        // the next File Open starts there: no dialog opens over another, or
        // over a picture being worked on.
        if (m_kHosts.m_pApp)
            m_kHosts.m_pApp->SetStartFolder(path);
        BringToFront();
        if (!IsBusyForFiles())
            SendCommand(ID_FILE_OPEN);
        return true;
    }
    CQRZVAppView* view = m_kHosts.m_pView;
    CQRZVAppDoc* document = m_kHosts.m_pDocument;
    if (!view || !document)
        return false;
    if (IsBusyForFiles())
    {
        // Only an open visit is worth telling the user about.
        TellVisitRefusal();
        return false;
    }
    // Only an existing regular file: a pipe or a device would hang the
    // decoder.
    if (!exists || !S_ISREG(st.st_mode))
    {
        if (m_kHosts.m_pMessages)
            m_kHosts.m_pMessages->ShowMessage("ID_MESSAGE_FILECANNTOPEN", {}, "ID_TITTLE_NAME",
                                              MB_OK | MB_ICONINFORMATION);
        return false;
    }
    if (view->m_bModified && !document->OnSaveDocument(document->m_strPathName))
        return false;
    if (path != document->m_strPathName)
    {
        if (m_kHosts.m_pApp)
            m_kHosts.m_pApp->OpenDocumentFile(path);
    }
    else
        document->OnOpenDocument(path);
    return true;
}

void CMainFrameCore::OnSize(bool restoredToNormal)
{
    IOperationPanel* panel = m_kHosts.m_pPanel;
    if (!restoredToNormal || !m_bPanelShown || m_bWhiteboard || !panel || panel->GetStep() != 1)
        return;
    for (int id : {IDC_STYLE_OPEN_BOOK, IDC_STYLE_CLOSED_BOOK, IDC_STYLE_FOLD_ONLY})
        panel->EnableControl(id, true);
}

void CMainFrameCore::SetInterfaceEnabled(bool enable)
{
    m_bInterfaceEnabled = enable ? 1 : 0;
    if (m_kHosts.m_pWindow)
        m_kHosts.m_pWindow->EnableInterface(enable);
}

void CMainFrameCore::OpenScan(const std::string& scanPath)
{
    CQRZVAppView* view = m_kHosts.m_pView;
    CQRZVAppDoc* document = m_kHosts.m_pDocument;
    if (!view || !document || scanPath.empty())
        return;
    bool opened;
    if (scanPath == document->m_strPathName)
        opened = document->OnOpenDocument(scanPath) != FALSE;
    else
        opened = m_kHosts.m_pApp && m_kHosts.m_pApp->OpenScannedFile(scanPath);
    // A scan counts as unsaved; its save goes through the scan's own dialog.
    if (opened)
    {
        m_bScanned = 1;
        view->m_bModified = 1;
    }
}
