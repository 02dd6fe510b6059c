// The document's saving: the save question, Save, Save As and the save of a
// scanned picture.

#include "app/shell/QRZVAppDoc.h"

#include "app/enhance/QRZVAppView.h"
#include "engine/core/PictureTypes.h"

namespace
{

constexpr UINT QUESTION = MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2;

} // namespace

int CQRZVAppDoc::FilterIndexOf(const std::string& path)
{
    // The save filter lists the kinds in their order; anything else takes
    // the first.
    const int kind = PictureKindOfPath(path);
    return kind != PICTURE_NONE ? kind : 1;
}

bool CQRZVAppDoc::ProposedScanPath(std::string& path) const
{
    std::string folder;
    if (!m_kDesktop || !m_kDesktop(folder) || folder.empty())
        return false;
    if (folder.back() != '/')
        folder += '/';
    path = folder + SCAN_FILE_NAME;
    return true;
}

bool CQRZVAppDoc::RunSaveAs(const std::string& proposed, std::string& chosen)
{
    if (!m_kHosts.m_pDialogs)
        return false;
    SSaveAsRequest request;
    request.m_kTitle = Text("ID_DIALOG_SAVEAS");
    request.m_kFilter = PictureSaveFilter();
    request.m_kPath = proposed;
    request.m_iFilterIndex = FilterIndexOf(proposed);
    request.m_iQuality = m_nJpegQuality;
    m_bDialogShowing = 1;
    const bool confirmed = m_kHosts.m_pDialogs->RunSaveAsDialog(request);
    m_bDialogShowing = 0;
    // The quality chosen counts even when the dialog was cancelled.
    m_nJpegQuality = request.m_iQuality;
    if (!confirmed || request.m_kPath.empty())
        return false;
    chosen = request.m_kPath;
    return true;
}

void CQRZVAppDoc::SaveFailed()
{
    CQRZVAppView* view = m_kHosts.m_pView;
    if (view && view->m_bDiskFull)
    {
        view->m_bDiskFull = 0;
        Ask("ID_MESSAGE_MEMORYSAVE", {}, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    Ask("ID_MESSAGE_FILECANNTSAVE", {}, MB_OK | MB_ICONEXCLAMATION);
}

BOOL CQRZVAppDoc::SaveScanAs()
{
    CQRZVAppView* view = m_kHosts.m_pView;
    std::string proposed, chosen;
    if (!view || !ProposedScanPath(proposed))
        return FALSE;
    if (!RunSaveAs(proposed, chosen))
    {
        m_bScanSaveCancelled = 1;
        return TRUE;
    }
    m_bSkipQuestion = 1;
    view->SetJpegQuality(m_nJpegQuality);
    if (!view->SaveImage(chosen))
        return FALSE;
    view->m_bModified = 0;
    m_strPathName = chosen;
    return TRUE;
}

BOOL CQRZVAppDoc::OnSaveDocument(const std::string& path)
{
    // Whatever way this save ends, the next one asks again: a save-as that
    // failed must never turn a later save into a silent overwrite.
    struct SClearSkip
    {
        int& m_rFlag;
        ~SClearSkip() { m_rFlag = 0; }
    } clearSkip{m_bSkipQuestion};
    bool afterSaveAs = m_bSkipQuestion != 0;

    CQRZVAppView* view = m_kHosts.m_pView;
    IDocumentFrame* frame = m_kHosts.m_pFrame;
    if (!view)
        return FALSE;
    const bool scanned = frame && frame->IsScanned();
    bool saved;
    if (scanned)
    {
        if (!afterSaveAs)
        {
            const int answer = Ask("ID_MESSAGE_FILETWAINSAVE", {}, QUESTION);
            if (answer == IDNO)
                return TRUE;
            if (answer != IDYES)
                return FALSE;
        }
        if (frame)
            frame->BeginWaitCursor();
        const BOOL result = SaveScanAs();
        if (frame)
            frame->EndWaitCursor();
        if (m_bScanSaveCancelled)
        {
            m_bScanSaveCancelled = 0;
            return FALSE;
        }
        saved = result != FALSE;
        afterSaveAs = afterSaveAs || m_bSkipQuestion != 0;
    }
    else
    {
        if (!afterSaveAs)
        {
            const int answer = Ask("ID_MESSAGE_FILESAVE", {path}, QUESTION);
            if (answer == IDNO)
                return TRUE;
            if (answer != IDYES)
                return FALSE;
            // A document without a path (after New) is saved as a new file.
            if (path.empty())
                return SaveAsAndOpen(std::string()) ? TRUE : FALSE;
        }
        if (frame)
            frame->BeginWaitCursor();
        view->SetJpegQuality(m_nJpegQuality);
        saved = view->SaveImage(path);
        if (frame)
            frame->EndWaitCursor();
    }
    if (!saved)
    {
        SaveFailed();
        return FALSE;
    }
    if (afterSaveAs)
    {
        if (!scanned)
            return TRUE;
        // The saved scan becomes the open document; the caller's own
        // operation stops here.
        OpenThroughApp(m_strPathName);
        if (frame)
            frame->SetScanned(false);
        return FALSE;
    }
    Reopen(m_strPathName);
    return TRUE;
}

bool CQRZVAppDoc::SaveAsAndOpen(const std::string& proposedPath)
{
    CQRZVAppView* view = m_kHosts.m_pView;
    IDocumentFrame* frame = m_kHosts.m_pFrame;
    if (!view || m_bDialogShowing)
        return false;
    const bool scanned = frame && frame->IsScanned();
    std::string proposed = proposedPath;
    if (scanned)
    {
        if (!ProposedScanPath(proposed))
            return false;
    }
    else if (proposed.empty())
        proposed = view->m_kFileStatus.m_szFullName;
    std::string chosen;
    if (!RunSaveAs(proposed, chosen))
        return false;
    m_bSkipQuestion = 1;
    if (frame)
        frame->SetScanned(false);
    if (!OnSaveDocument(chosen))
    {
        // Still the unsaved scan it was: its next save asks the scan's way.
        if (frame && scanned)
            frame->SetScanned(true);
        return false;
    }
    view->m_bModified = 0;
    if (chosen != m_strPathName)
        OpenThroughApp(chosen);
    else
        Reopen(chosen);
    return true;
}

void CQRZVAppDoc::OnFileSaveAs()
{
    SaveAsAndOpen(std::string());
}

void CQRZVAppDoc::OnFileSave()
{
    // The framework's save: a document without a path is saved as a new file.
    if (m_strPathName.empty())
    {
        OnFileSaveAs();
        return;
    }
    OnSaveDocument(m_strPathName);
}
