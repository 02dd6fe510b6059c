#include "app/shell/ui/ScanDlg.h"

#include "app/res/ResourceIds.h"
#include "app/shell/ui/ScanTexts.h"
#include "platform/twain/ScanSource.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ProgressCtrl.h"

#include <algorithm>

CScanDlg::CScanDlg(IScanSource& source, const CKDLocalization* table)
    : m_kSource(source), m_pTable(table)
{
}

std::string CScanDlg::Text(const char* key, const char* fallback) const
{
    return ScanText(m_pTable, key, fallback);
}

BOOL CScanDlg::Create(CWnd* owner)
{
    if (!CDialog::Create(IDD_SCAN, owner))
        return FALSE;
    // Centred over the owner's window, as a source's own dialog opens.
    RECT own, over;
    GetWindowRect(&own);
    const int width = own.right - own.left;
    const int height = own.bottom - own.top;
    if (owner && owner->IsWindow())
    {
        owner->GetWindowRect(&over);
        MoveWindow(over.left + (over.right - over.left - width) / 2,
                   over.top + (over.bottom - over.top - height) / 2, width, height, FALSE);
    }
    ShowWindow(SW_SHOW);
    return TRUE;
}

BOOL CScanDlg::OnInitDialog()
{
    ApplyScanDialogTexts(*this, m_pTable);
    SetDlgItemText(IDC_SCAN_DEVICE, m_kSource.GetDeviceLabel());
    // Asked before the lists are filled: an answer that comes in between
    // leaves them disabled until the owner passes it on.
    const bool waiting = m_kSource.IsWaiting();
    const bool opening = waiting && m_kSource.IsOpening();
    SetDlgItemText(IDC_SCAN_STATUS, opening ? LookingText() : ReadyText());
    static_cast<CProgressCtrl*>(GetDlgItem(IDC_SCAN_PROGRESS))->SetRange32(0, 100);

    FillModes();
    FillResolutions();
    EnableSettings(!waiting);
    // The focus goes to the first setting once the scanner answered, as it
    // would have at once.
    if (waiting)
        m_iFocusKept = IDC_SCAN_MODE;
    SetCommandHandler(IDC_SCAN_MODE, CBN_SELCHANGE, [this] { OnModeChanged(); });
    SetCommandHandler(IDC_SCAN_RESOLUTION, CBN_SELCHANGE, [this] { OnResolutionChanged(); });
    SetCommandHandler(IDC_SCAN_START, BN_CLICKED, [this] { OnOK(); });
    return CDialog::OnInitDialog();
}

void CScanDlg::FillModes()
{
    auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_SCAN_MODE));
    m_kModes = m_kSource.GetModes();
    combo->ResetContent();
    const std::string current = m_kSource.GetMode();
    int selected = -1;
    for (size_t i = 0; i < m_kModes.size(); i++)
    {
        combo->AddString(ScanModeText(m_pTable, m_kModes[i]));
        if (m_kModes[i] == current)
            selected = (int)i;
    }
    combo->SetCurSel(selected);
    EnableDlgItem(IDC_SCAN_MODE, m_kModes.size() > 1 && !m_bScanStarted);
}

void CScanDlg::FillResolutions()
{
    auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_SCAN_RESOLUTION));
    m_kResolutions = m_kSource.GetResolutions();
    combo->ResetContent();
    const int current = m_kSource.GetResolution();
    int selected = -1;
    for (size_t i = 0; i < m_kResolutions.size(); i++)
    {
        combo->AddString(ScanDpiText(m_pTable, m_kResolutions[i]));
        if (m_kResolutions[i] == current)
            selected = (int)i;
    }
    combo->SetCurSel(selected);
    EnableDlgItem(IDC_SCAN_RESOLUTION, m_kResolutions.size() > 1 && !m_bScanStarted);
}

std::string CScanDlg::LookingText() const
{
    return Text("IDS_SCANSOURCE_LOOKING", "Looking for scanners...");
}

std::string CScanDlg::ReadyText() const
{
    return Text("IDS_SCAN_READY", "Place the page on the scanner and press Scan.");
}

void CScanDlg::ShowRefused()
{
    SetDlgItemText(IDC_SCAN_STATUS,
                   Text("IDS_SCAN_REFUSED", "The scanner did not accept this setting."));
}

void CScanDlg::OnModeChanged()
{
    auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_SCAN_MODE));
    const int selected = combo->GetCurSel();
    if (m_bScanStarted || m_kSource.IsWaiting() || selected < 0 || selected >= (int)m_kModes.size())
        return;
    if (!m_kSource.SetMode(m_kModes[(size_t)selected]))
    {
        ShowRefused();
        FillModes();
        FillResolutions();
        return;
    }
    // The mode the scanner has now, and the resolutions it offers with it,
    // once it answered.
    OnSourceChanged();
}

void CScanDlg::OnResolutionChanged()
{
    auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_SCAN_RESOLUTION));
    const int selected = combo->GetCurSel();
    if (m_bScanStarted || m_kSource.IsWaiting() || selected < 0 ||
        selected >= (int)m_kResolutions.size())
        return;
    if (!m_kSource.SetResolution(m_kResolutions[(size_t)selected]))
    {
        ShowRefused();
        FillResolutions();
        return;
    }
    OnSourceChanged();
}

void CScanDlg::OnSourceChanged()
{
    // A scan under way keeps the settings it started with.
    if (m_bScanStarted || m_bCancelling)
        return;
    // Asked before the lists are filled, as when the dialog starts; while a
    // setting is not answered the lists keep the user's choice.
    const bool waiting = m_kSource.IsWaiting();
    const bool opening = waiting && m_kSource.IsOpening();
    const bool refused = m_kSource.TakeRefused();
    if (opening)
        SetDlgItemText(IDC_SCAN_STATUS, LookingText());
    else if (refused)
        ShowRefused();
    else if (GetDlgItemText(IDC_SCAN_STATUS) == LookingText())
        SetDlgItemText(IDC_SCAN_STATUS, ReadyText());
    if (!waiting)
    {
        FillModes();
        FillResolutions();
    }
    EnableSettings(!waiting);
}

void CScanDlg::EnableSettings(bool enable)
{
    // A setting that has the focus hands it on as it is disabled, in the
    // end to Cancel, where Enter would stop what the user is about to
    // start: while the scanner answers, the focus is kept to go back after.
    const bool waiting = !enable && !m_bScanStarted && !m_bCancelling;
    for (int id : {IDC_SCAN_MODE, IDC_SCAN_RESOLUTION, IDC_SCAN_START})
        if (waiting && m_iFocusKept == 0 && CWnd::GetFocus() == GetDlgItem(id))
            m_iFocusKept = id;
    EnableDlgItem(IDC_SCAN_MODE, enable && m_kModes.size() > 1);
    EnableDlgItem(IDC_SCAN_RESOLUTION, enable && m_kResolutions.size() > 1);
    EnableDlgItem(IDC_SCAN_START, enable);
    if (!enable || m_iFocusKept == 0)
        return;
    CWnd* kept = GetDlgItem(m_iFocusKept);
    m_iFocusKept = 0;
    // Only a focus the disabling moved on, or lost: one the user took to
    // another window meanwhile stays there.
    CWnd* focus = CWnd::GetFocus();
    bool moved = focus == nullptr;
    for (int id :
         {(int)IDC_SCAN_MODE, (int)IDC_SCAN_RESOLUTION, (int)IDC_SCAN_START, (int)IDCANCEL})
        moved = moved || focus == GetDlgItem(id);
    if (!moved)
        return;
    GotoDlgCtrl(kept && kept->IsWindowEnabled() ? kept : GetDlgItem(IDC_SCAN_START));
}

void CScanDlg::OnOK()
{
    if (m_bScanStarted || m_bCancelling || m_kSource.IsWaiting())
        return;
    if (!m_kSource.Scan())
    {
        SetDlgItemText(IDC_SCAN_STATUS, Text("IDS_SCAN_NOSTART",
                                             "The scan could not be started. Please try again."));
        return;
    }
    m_bScanStarted = true;
    EnableSettings(false);
    SetDlgItemText(IDC_SCAN_STATUS, Text("IDS_SCAN_SCANNING", "Scanning..."));
    // Enter now reaches Cancel, the one button left.
    GotoDlgCtrl(GetDlgItem(IDCANCEL));
    ShowProgress();
    SetTimer(PROGRESS_TIMER, POLL_MS);
}

void CScanDlg::OnCancel()
{
    if (m_bCancelling)
        return;
    m_bCancelling = true;
    // Once only: the source ends the scan or closes, and the owner then
    // hides the dialog.
    EnableSettings(false);
    EnableDlgItem(IDCANCEL, FALSE);
    if (m_bScanStarted && m_kSource.IsScanning())
        SetDlgItemText(IDC_SCAN_STATUS, Text("IDS_SCAN_CANCELLING", "Stopping the scan..."));
    m_kSource.Cancel();
}

void CScanDlg::ShowProgress()
{
    auto* bar = static_cast<CProgressCtrl*>(GetDlgItem(IDC_SCAN_PROGRESS));
    const bool scanning = m_kSource.IsScanning();
    // A stopped scan keeps the bar where it stopped.
    if (!scanning && m_bCancelling)
        return;
    const int percent = scanning ? m_kSource.GetProgress() : 100;
    if (percent < 0)
    {
        // The scanner did not say how long the page is: an empty range
        // shows that the scan runs without claiming how far.
        bar->SetRange32(0, 0);
        return;
    }
    int lower = 0, upper = 0;
    bar->GetRange(lower, upper);
    if (upper != 100)
        bar->SetRange32(0, 100);
    bar->SetPos(std::clamp(percent, 0, 100));
}

LRESULT CScanDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && wParam == PROGRESS_TIMER)
    {
        ShowProgress();
        if (!m_kSource.IsScanning())
            KillTimer(PROGRESS_TIMER);
        return 0;
    }
    if (message == WM_DESTROY)
        KillTimer(PROGRESS_TIMER);
    return CDialog::WindowProc(message, wParam, lParam);
}
