// The frame's services behind its later commands: Print, the two colour
// dialogs, Help Contents, About and Check for Updates. Scanning is the
// logic's, over the window's side that the frame attaches at creation.

#include "app/shell/ui/MainFrame.h"

#include "app/enhance/QRZVAppView.h"
#include "app/shell/ui/AboutDlg.h"
#include "app/shell/ui/ColorDialogRunner.h"
#include "app/shell/ui/HelpContents.h"
#include "app/shell/ui/PrintCommand.h"
#include "app/shell/ui/UpdateCheckUi.h"
#include "platform/win/ModuleFolderPath.h"
#include "platform/win/SettingsStore.h"

std::string CMainFrame::ProgramFolder() const
{
    return m_kContext.m_kProgramFolder.empty() ? GetModuleFolderPath()
                                               : m_kContext.m_kProgramFolder;
}

void CMainFrame::OnPrint()
{
    CQRZVAppView* view = GetView();
    if (!view)
        return;
    // The record is kept in the user's profile between runs, when there is one.
    std::shared_ptr<CSettingsStore> profile;
    if (m_kContext.m_pProfile)
        profile = std::make_shared<CSettingsStore>(m_kContext.m_pProfile->GetPath(), false);
    CPrintCommand command(ProgramFolder(), profile);
    CFrameWaitCursor wait(this);
    command.Run({view->m_pWorkingImage, view->m_pPrintAreaImage, view->m_bPrintAreaSet != 0,
                 m_bPrintAreaMode != 0, view->ModeTitle()},
                m_kPrinterSetup, this, m_kContext.m_pTable, m_bPrinting);
}

void CMainFrame::OnAdjustColorLevel()
{
    RunColorDialogCommand(*this, this, m_kContext.m_pTable, CColorDialogModel::KIND_LEVEL);
}

void CMainFrame::OnAdjustColorBalance()
{
    RunColorDialogCommand(*this, this, m_kContext.m_pTable, CColorDialogModel::KIND_BALANCE);
}

void CMainFrame::OnHelpContents()
{
    ShowHelpContents(this, m_kContext.m_pTable, ProgramFolder());
}

void CMainFrame::OnAbout()
{
    RunAboutBox(*this, this, m_kContext.m_pTable, m_kContext.m_kMachineSettings);
}

void CMainFrame::OnCheckForUpdate()
{
    if (!m_pUpdateCheck)
    {
        const std::string machine = m_kContext.m_kMachineSettings.empty()
                                        ? CSettingsStore::GetMachinePath()
                                        : m_kContext.m_kMachineSettings;
        const std::string key = m_kContext.m_kProductKey.empty() ? CSettingsStore::PRODUCT_KEY
                                                                 : m_kContext.m_kProductKey;
        m_pUpdateCheck = std::make_unique<CUpdateCheckUi>(m_kContext.m_pMessages, key,
                                                          MachineSettingReader(machine));
    }
    // A check already under way answers once; this press adds nothing.
    m_pUpdateCheck->Run();
}
