// The document: opening, the Open command, the framework's new document and
// the close request. Saving is in QRZVAppDocSave.cpp.

#include "app/shell/QRZVAppDoc.h"

#include "app/enhance/QRZVAppView.h"
#include "app/shell/DesktopFolder.h"
#include "app/shell/FrameCommands.h"
#include "engine/core/PictureTypes.h"
#include "localization/Localization.h"

#include <sys/stat.h>
#include <unistd.h>

namespace
{

// What the framework's open checks first: a file that can be read. A folder
// or a pipe would only hang the picture decoder.
bool IsReadableFile(const std::string& path)
{
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           access(path.c_str(), R_OK) == 0;
}

} // namespace

CQRZVAppDoc::CQRZVAppDoc() : m_kDesktop(FindDesktopFolder) {}

CQRZVAppDoc::~CQRZVAppDoc()
{
    if (m_kHosts.m_pLocalization)
        m_kHosts.m_pLocalization->RemoveListener(this);
}

void CQRZVAppDoc::Attach(const SHosts& hosts)
{
    if (m_kHosts.m_pLocalization)
        m_kHosts.m_pLocalization->RemoveListener(this);
    m_kHosts = hosts;
    if (m_kHosts.m_pLocalization)
        m_kHosts.m_pLocalization->AddListener(this);
}

std::string CQRZVAppDoc::Text(const char* key) const
{
    return m_kHosts.m_pLocalization ? m_kHosts.m_pLocalization->GetString(key) : std::string();
}

int CQRZVAppDoc::Ask(const std::string& key, const std::vector<std::string>& args, UINT flags)
{
    if (!m_kHosts.m_pMessages)
        return IDCANCEL;
    const int before = m_bDialogShowing;
    m_bDialogShowing = 1;
    const int answer = m_kHosts.m_pMessages->ShowMessage(key, args, "ID_TITTLE_NAME", flags);
    m_bDialogShowing = before;
    return answer;
}

bool CQRZVAppDoc::IsModified() const
{
    return m_kHosts.m_pView && m_kHosts.m_pView->m_bModified;
}

// ---------------------------------------------------------------------------
// Opening

BOOL CQRZVAppDoc::OnNewDocument()
{
    m_strPathName.clear();
    // The picture was saved or the user chose to drop the changes; either way
    // nothing is pending any more, and a later save question has no path.
    if (m_kHosts.m_pView)
        m_kHosts.m_pView->m_bModified = 0;
    return TRUE;
}

BOOL CQRZVAppDoc::OnOpenDocument(const std::string& path)
{
    CQRZVAppView* view = m_kHosts.m_pView;
    if (!IsReadableFile(path))
    {
        Ask("ID_MESSAGE_FILECANNTOPEN", {}, MB_OK | MB_ICONINFORMATION);
        return FALSE;
    }
    // Start-up opens the file again once the window shows.
    if (m_kHosts.m_pApp && m_kHosts.m_pApp->IsOpenAtStart())
        return TRUE;
    if (!view)
        return FALSE;
    view->m_nLoadError = CQRZVAppView::LOAD_ERR_NONE;
    if (!view->LoadImage(path))
    {
        // A picture the display cannot keep: the view's memory notice.
        if (view->m_nLoadError == CQRZVAppView::LOAD_ERR_MEMORY)
        {
            Ask("ID_MESSAGE_MEMORYLOW", {view->ModeTitle()}, MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
        const char* key = "ID_MESSAGE_FILECANNTOPEN";
        if (view->m_nLoadError == CQRZVAppView::LOAD_ERR_TOO_LARGE)
            key = "ID_MESSAGE_FILECANNTOPENMEGA";
        else if (view->m_nLoadError == CQRZVAppView::LOAD_ERR_CONVERT)
            key = "ID_MESSAGE_FILECANNTOPENCONVET";
        Ask(key, {}, MB_OK | MB_ICONINFORMATION);
        return FALSE;
    }
    m_strPathName = path;
    view->m_bModified = 0;
    if (m_kHosts.m_pFrame)
    {
        // Whatever file now is the document, it is no scan: a drop or a
        // second start's file after a scan must not be saved the scan's way
        // (the scan's own opening marks it again afterwards).
        m_kHosts.m_pFrame->SetScanned(false);
        m_kHosts.m_pFrame->ResetColorSettings();
        m_kHosts.m_pFrame->ReinitialisePanel();
    }
    return TRUE;
}

bool CQRZVAppDoc::Reopen(const std::string& path)
{
    m_bReopening = 1;
    const bool opened = OnOpenDocument(path) != FALSE;
    m_bReopening = 0;
    return opened;
}

bool CQRZVAppDoc::OpenThroughApp(const std::string& path)
{
    if (!m_kHosts.m_pApp)
        return false;
    m_bReopening = 1;
    const bool opened = m_kHosts.m_pApp->OpenDocumentFile(path);
    m_bReopening = 0;
    return opened;
}

void CQRZVAppDoc::OnFileNew()
{
    if (IsModified() && !OnSaveDocument(m_strPathName))
        return;
    OnNewDocument();
}

void CQRZVAppDoc::OnFileOpen()
{
    IDocumentFrame* frame = m_kHosts.m_pFrame;
    IShellApp* app = m_kHosts.m_pApp;
    // A scanner's dialog has the interface; a dialog of ours is already up.
    if ((frame && !frame->IsInterfaceEnabled()) || m_bDialogShowing || !m_kHosts.m_pDialogs)
        return;
    if (IsModified() && !OnSaveDocument(m_strPathName))
        return;
    SOpenDialogRequest request;
    request.m_kTitle = Text("ID_DIALOG_OPEN");
    request.m_kFilter = Text("IDS_IMAGEFILE") + PictureOpenFilterPatterns();
    if (app && app->IsOpenAtFolder())
        request.m_kInitialFolder = app->GetStartFolder();
    std::string path;
    m_bDialogShowing = 1;
    if (frame)
        frame->BeginWaitCursor();
    const bool chosen = m_kHosts.m_pDialogs->RunOpenDialog(request, path);
    if (frame)
        frame->EndWaitCursor();
    m_bDialogShowing = 0;
    // Cancelled: a start folder stays, so the next Open starts there again.
    if (!chosen || path.empty())
        return;
    if (app && app->IsOpenAtFolder())
        app->ClearStartFolder();
    // The scan mark goes only when the file really becomes the document
    // (OnOpenDocument): a file that fails to open leaves the scan as it was.
    if (m_strPathName.empty() || m_strPathName != path)
        OpenThroughApp(path);
    else
        OnOpenDocument(path);
}

// ---------------------------------------------------------------------------
// Closing

void CQRZVAppDoc::RequestClose()
{
    if (IsModified() && !OnSaveDocument(m_strPathName))
        return;
    if (m_kHosts.m_pView)
        m_kHosts.m_pView->m_bModified = 0;
    if (m_kHosts.m_pFrame)
        m_kHosts.m_pFrame->SendClose();
}

// ---------------------------------------------------------------------------
// What the view asks for dropped files

bool CQRZVAppDoc::SaveModified()
{
    return OnSaveDocument(m_strPathName) != FALSE;
}

void CQRZVAppDoc::OpenDocumentFile(const std::string& path)
{
    if (m_kHosts.m_pApp)
        m_kHosts.m_pApp->OpenDocumentFile(path);
}

void CQRZVAppDoc::ReopenDocument(const std::string& path)
{
    OnOpenDocument(path);
}

void CQRZVAppDoc::OpenFileDialogAt(const std::string& folder)
{
    if (m_kHosts.m_pApp)
        m_kHosts.m_pApp->SetStartFolder(folder);
    if (m_kHosts.m_pFrame)
    {
        m_kHosts.m_pFrame->BringToFront();
        m_kHosts.m_pFrame->SendCommand(ID_FILE_OPEN);
    }
}

void CQRZVAppDoc::BringToForeground()
{
    if (m_kHosts.m_pFrame)
        m_kHosts.m_pFrame->BringToFront();
}
