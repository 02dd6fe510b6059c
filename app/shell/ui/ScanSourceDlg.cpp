/*
 * Lets the user pick a scanner from a device list whose look-up may still be running. OnInitDialog
 * starts a look-up if there has been none, and a timer then calls Update, which compares the
 * device list's state with what is shown and changes only what differs. m_kListed mirrors the rows
 * of the list box, so a row number is also an index into it. m_kWanted carries the preferred
 * device by name across refills, and m_kChosen is set only when OnOK accepts a row.
 */
#include "app/shell/ui/ScanSourceDlg.h"

#include "app/res/ResourceIds.h"
#include "app/shell/ui/ScanTexts.h"
#include "platform/ui/ListBox.h"

namespace
{
// Order counts: the same devices in another order are a different list, since rows are matched to
// devices by position.
bool SameDevices(const std::vector<SScanDevice>& a, const std::vector<SScanDevice>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (a[i].m_kName != b[i].m_kName || a[i].m_kVendor != b[i].m_kVendor ||
            a[i].m_kModel != b[i].m_kModel || a[i].m_kType != b[i].m_kType)
            return false;
    return true;
}
} // namespace

// current is the name of the device to select first, if the look-up finds it.
CScanSourceDlg::CScanSourceDlg(IScanDeviceList& devices, const std::string& current,
                               const CKDLocalization* table, CWnd* parent)
    : CDialog(IDD_SCAN_SOURCE, parent), m_kDevices(devices), m_pTable(table), m_kWanted(current)
{
}

// Vendor "V", model "M" and name "n" give "V M (n)"; with neither vendor nor model the line is
// just "n". The name tells two scanners of the same model apart.
std::string CScanSourceDlg::DeviceLine(const SScanDevice& device)
{
    std::string line = device.m_kVendor;
    if (!device.m_kModel.empty())
        line += (line.empty() ? "" : " ") + device.m_kModel;
    if (line.empty())
        return device.m_kName;
    return line + " (" + device.m_kName + ")";
}

BOOL CScanSourceDlg::OnInitDialog()
{
    ApplyScanDialogTexts(*this, m_pTable);

    // Remembers the user's pick by name, since its row may change when the list is refilled.
    SetCommandHandler(IDC_SCANSOURCE_LIST, LBN_SELCHANGE,
                      [this]
                      {
                          auto* list = static_cast<CListBox*>(GetDlgItem(IDC_SCANSOURCE_LIST));
                          const int selected = list->GetCurSel();
                          if (selected >= 0 && selected < (int)m_kListed.size())
                              m_kWanted = m_kListed[(size_t)selected].m_kName;
                          Update();
                      });
    SetCommandHandler(IDC_SCANSOURCE_LIST, LBN_DBLCLK, [this] { OnOK(); });
    // Update runs at once so that the status and the buttons need not wait for the next timer
    // tick.
    SetCommandHandler(IDC_SCANSOURCE_REFRESH, BN_CLICKED,
                      [this]
                      {
                          m_kDevices.Refresh();
                          Update();
                      });

    // Nobody asked yet: the dialog starts the look-up itself.
    if (!m_kDevices.IsKnown() && !m_kDevices.IsLookingUp())
        m_kDevices.Refresh();
    Update();
    SetTimer(POLL_TIMER, POLL_MS);
    return CDialog::OnInitDialog();
}

// Selects the wanted device, or the first row when it is not there, or nothing in an empty list.
// The fallback does not touch m_kWanted: with "b" wanted, a list of "a" and "c" selects "a", and a
// later one with "b" selects "b" again.
void CScanSourceDlg::Fill(const std::vector<SScanDevice>& devices)
{
    auto* list = static_cast<CListBox*>(GetDlgItem(IDC_SCANSOURCE_LIST));
    m_kListed = devices;
    list->ResetContent();
    int selected = m_kListed.empty() ? -1 : 0;
    for (size_t i = 0; i < m_kListed.size(); i++)
    {
        list->AddString(DeviceLine(m_kListed[i]));
        if (m_kListed[i].m_kName == m_kWanted)
            selected = (int)i;
    }
    list->SetCurSel(selected);
}

void CScanSourceDlg::Update()
{
    const bool looking = m_kDevices.IsLookingUp();
    const bool known = m_kDevices.IsKnown();
    // A list known from before stays shown while a new look-up runs.
    std::vector<SScanDevice> devices = known ? m_kDevices.GetDevices() : std::vector<SScanDevice>();
    // Refilling resets the list box, so it is done only on a change and not at every tick.
    if (!SameDevices(devices, m_kListed))
        Fill(devices);

    std::string status;
    // The order matters: a running look-up comes before any result, and the two failures come
    // before the plain "none found". With devices listed and no look-up running the status is
    // empty.
    if (looking)
        status = ScanText(m_pTable, "IDS_SCANSOURCE_LOOKING", "Looking for scanners...");
    else if (known && m_kListed.empty() && m_kDevices.HasStartFailed())
        status = ScanText(m_pTable, "IDS_SCANSOURCE_NOSUPPORT",
                          "The scanner support could not be started.");
    else if (known && m_kListed.empty() && m_kDevices.HasSearchFailed())
        status = ScanText(m_pTable, "IDS_SCANSOURCE_FAILED",
                          "The search for scanners did not finish. Search again to try once more.");
    else if (known && m_kListed.empty())
        status = ScanText(m_pTable, "IDS_SCANSOURCE_NONE", "No scanner found.");
    if (GetDlgItemText(IDC_SCANSOURCE_STATUS) != status)
        SetDlgItemText(IDC_SCANSOURCE_STATUS, status);

    auto* list = static_cast<CListBox*>(GetDlgItem(IDC_SCANSOURCE_LIST));
    // OK depends on a selected row alone, so a device from an earlier list can be taken while a
    // new look-up runs.
    EnableDlgItem(IDOK, list->GetCurSel() >= 0);
    EnableDlgItem(IDC_SCANSOURCE_REFRESH, !looking);
}

// Also reached by a double click, so the selection is checked here again; without a valid row the
// dialog stays open. m_kChosen is set before EndDialog, ready for the caller.
void CScanSourceDlg::OnOK()
{
    auto* list = static_cast<CListBox*>(GetDlgItem(IDC_SCANSOURCE_LIST));
    const int selected = list ? list->GetCurSel() : -1;
    if (selected < 0 || selected >= (int)m_kListed.size())
        return;
    m_kChosen = m_kListed[(size_t)selected].m_kName;
    KillTimer(POLL_TIMER);
    EndDialog(IDOK);
}

LRESULT CScanSourceDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && wParam == POLL_TIMER)
    {
        Update();
        return 0;
    }
    // Covers the ways of closing that do not pass through OnOK, which stops the timer itself.
    if (message == WM_DESTROY)
        KillTimer(POLL_TIMER);
    return CDialog::WindowProc(message, wParam, lParam);
}
