// The frame's side of scanning: the scanner made with the frame, Scan Image
// after the save question, Select Scanner Source, and the acquisition's calls
// to the frame.

#include "app/enhance/QRZVAppView.h"
#include "app/shell/MainFrameCore.h"
#include "app/shell/QRZVAppDoc.h"

// Connects the scanner object with the window's side of scanning, passing window messages one way
// and the scanner's requests the other. AttachScanner must come first; until then the commands
// return early and the forwarders do nothing or answer false or an empty string.
// m_bHasScannerSource is a cached copy of HasScannerSource(), read again after the scanner has
// handled a message or a command. The destructor detaches while the frame's members still exist,
// so a call from the closing scanner still finds its window pointer.
CMainFrameCore::~CMainFrameCore()
{
    DetachScanner();
}

void CMainFrameCore::AttachScanner(ITwainFrameWindow* window, CTwainSource::ManagerFactory factory)
{
    // A second attach replaces the first, and attaching a null window leaves the frame detached
    // instead of keeping the old scanner.
    DetachScanner();
    if (!window)
        return;
    m_pTwainWindow = window;
    m_pScanCommands = std::make_unique<CScanCommands>(*this, std::move(factory));
    m_pScanCommands->OnCreate();
    m_bHasScannerSource = m_pScanCommands->HasScannerSource() ? 1 : 0;
}

void CMainFrameCore::DetachScanner()
{
    // The manager is closed first: no thread wakes the window's side after.
    m_pScanCommands.reset();
    m_pTwainWindow = nullptr;
    m_bHasScannerSource = 0;
}

bool CMainFrameCore::ProcessScannerMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_pScanCommands)
        return false;
    const bool handled = m_pScanCommands->ProcessMessage(message, wParam, lParam) != FALSE;
    // Tested again after the call: if the scanner was detached meanwhile, the flag keeps the 0 set
    // by DetachScanner.
    if (m_pScanCommands)
        m_bHasScannerSource = m_pScanCommands->HasScannerSource() ? 1 : 0;
    return handled;
}

void CMainFrameCore::OnScanImage()
{
    if (!m_pScanCommands)
        return;
    CFrameWaitCursor wait(m_kHosts.m_pWindow);
    CQRZVAppView* view = m_kHosts.m_pView;
    CQRZVAppDoc* document = m_kHosts.m_pDocument;
    // Only a modified picture is offered for saving, and a false answer stops the scan before it
    // starts. Without a view or a document the scan goes ahead unasked.
    if (view && view->m_bModified && document && !document->OnSaveDocument(document->m_strPathName))
        return;
    m_pScanCommands->OnScanImage();
    m_bHasScannerSource = m_pScanCommands->HasScannerSource() ? 1 : 0;
}

void CMainFrameCore::OnSelectSource()
{
    if (!m_pScanCommands)
        return;
    m_pScanCommands->OnSelectSource();
    // Runs whatever the outcome of the selection, so flag and toolbar match the scanner's present
    // state.
    OnTwainSourcesChanged();
}

void CMainFrameCore::PostSourceEvent()
{
    // From any thread; the window's side is set before the scanner is made
    // and cleared only after its manager closed.
    if (m_pTwainWindow)
        m_pTwainWindow->PostSourceEvent();
}

bool CMainFrameCore::ShowSourceDialog(IScanSource& source)
{
    return m_pTwainWindow && m_pTwainWindow->ShowSourceDialog(source);
}

void CMainFrameCore::HideSourceDialog()
{
    if (m_pTwainWindow)
        m_pTwainWindow->HideSourceDialog();
}

void CMainFrameCore::UpdateSourceDialog()
{
    if (m_pTwainWindow)
        m_pTwainWindow->UpdateSourceDialog();
}

bool CMainFrameCore::RunSelectDialog(IScanDeviceList& devices, const std::string& current,
                                     std::string& chosen)
{
    // Without a window's side the answer is false and chosen is left untouched.
    return m_pTwainWindow && m_pTwainWindow->RunSelectDialog(devices, current, chosen);
}

std::string CMainFrameCore::GetStoredSource()
{
    return m_pTwainWindow ? m_pTwainWindow->GetStoredSource() : std::string();
}

void CMainFrameCore::SetStoredSource(const std::string& name)
{
    if (m_pTwainWindow)
        m_pTwainWindow->SetStoredSource(name);
}

void CMainFrameCore::EnableFrameWindow(bool enable)
{
    if (m_pTwainWindow)
        m_pTwainWindow->EnableOwnerWindow(enable);
}

void CMainFrameCore::OnTwainImageReady()
{
    // With no scanner there is no path to read, so the message is dropped and nothing opens.
    CTwainSource* scanner = m_pScanCommands ? m_pScanCommands->GetScanner() : nullptr;
    if (scanner)
        OpenScan(scanner->GetScanPath());
}

void CMainFrameCore::ShowTwainMessage(const std::string& textKey,
                                      const std::vector<std::string>& args)
{
    if (m_kHosts.m_pMessages)
        m_kHosts.m_pMessages->ShowMessage(textKey, args, "ID_TITTLE_NAME",
                                          MB_OK | MB_ICONINFORMATION);
}

void CMainFrameCore::OnTwainSourcesChanged()
{
    // && binds tighter than ?:, so a missing scanner gives 0 and is never dereferenced.
    m_bHasScannerSource = m_pScanCommands && m_pScanCommands->HasScannerSource() ? 1 : 0;
    // The toolbar shows Scan Image's state at once.
    if (m_kHosts.m_pWindow)
        m_kHosts.m_pWindow->UpdateToolBar();
}
