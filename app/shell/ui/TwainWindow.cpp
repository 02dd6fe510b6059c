/*
 * Works with one current scan dialog, plus the dialog hidden last, which is kept until another one
 * is hidden. ShowSourceDialog and the destructor both go through HideSourceDialog, so the window
 * is destroyed in one place. The stored source is looked up in memory first and in the profile
 * second. RunSelectDialog only hands back a choice; the caller has to pass it to SetStoredSource.
 */
#include "app/shell/ui/TwainWindow.h"

#include "app/shell/ui/ScanDlg.h"
#include "app/shell/ui/ScanSourceDlg.h"
#include "platform/win/SettingsStore.h"

CTwainWindow::CTwainWindow(CWnd* owner, const CKDLocalization* table, CSettingsStore* profile,
                           std::function<void()> onSourceEvent)
    : m_pOwner(owner), m_pTable(table), m_pProfile(profile), m_kWake(std::move(onSourceEvent))
{
}

CTwainWindow::~CTwainWindow()
{
    HideSourceDialog();
}

void CTwainWindow::PostSourceEvent()
{
    m_kWake.Post();
}

bool CTwainWindow::ShowSourceDialog(IScanSource& source)
{
    HideSourceDialog();
    // Held locally until its window exists: a failed Create frees it here and leaves m_spScanDlg
    // null, as the previous dialog is already hidden.
    auto dialog = std::make_unique<CScanDlg>(source, m_pTable);
    if (!dialog->Create(m_pOwner))
        return false;
    // Owned windows share their owner's disabling; the dialog is the one
    // window the user works in while the frame waits for the scan.
    dialog->EnableWindow(TRUE);
    m_spScanDlg = std::move(dialog);
    return true;
}

void CTwainWindow::HideSourceDialog()
{
    if (!m_spScanDlg)
        return;
    if (m_spScanDlg->IsWindow())
        m_spScanDlg->DestroyWindow();
    // The move frees the dialog retired before this one and leaves m_spScanDlg null, so
    // GetScanDialog reports none at once.
    m_spRetired = std::move(m_spScanDlg);
}

void CTwainWindow::UpdateSourceDialog()
{
    if (m_spScanDlg && m_spScanDlg->IsWindow())
        m_spScanDlg->OnSourceChanged();
}

CScanDlg* CTwainWindow::GetScanDialog() const
{
    return m_spScanDlg.get();
}

bool CTwainWindow::RunSelectDialog(IScanDeviceList& devices, const std::string& current,
                                   std::string& chosen)
{
    CScanSourceDlg dialog(devices, current, m_pTable, m_pOwner);
    // OK with nothing chosen counts as a cancel, and chosen is then left untouched.
    if (dialog.DoModal() != IDOK || dialog.GetChosen().empty())
        return false;
    chosen = dialog.GetChosen();
    return true;
}

std::string CTwainWindow::GetStoredSource()
{
    // This run's choice stands even when the profile could not take it.
    if (!m_kChosen.empty())
        return m_kChosen;
    std::string stored;
    if (m_pProfile && m_pProfile->GetString(PROFILE_SECTION, PROFILE_SOURCE, stored))
        return stored;
    return std::string();
}

void CTwainWindow::SetStoredSource(const std::string& name)
{
    m_kChosen = name;
    if (m_pProfile)
        m_pProfile->WriteString(PROFILE_SECTION, PROFILE_SOURCE, name);
}

void CTwainWindow::EnableOwnerWindow(bool enable)
{
    if (m_pOwner && m_pOwner->IsWindow())
        m_pOwner->EnableWindow(enable ? TRUE : FALSE);
    if (m_spScanDlg && m_spScanDlg->IsWindow())
        m_spScanDlg->EnableWindow(TRUE);
}
