// The frame's services behind its later commands: Print, the two colour
// dialogs, Help Contents, About and Check for Updates.

#include "app/shell/ui/MainFrame.h"

#include "app/enhance/QRZVAppView.h"
#include "app/shell/ui/AboutDlg.h"
#include "app/shell/ui/ColorDialogRunner.h"
#include "app/shell/ui/HelpContents.h"
#include "app/shell/ui/PrintCommand.h"
#include "platform/ui/FdWatcher.h"
#include "platform/win/ModuleFolderPath.h"
#include "platform/win/SettingsStore.h"

#include <fcntl.h>
#include <unistd.h>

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
                 m_bPrintAreaMode != 0},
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
    if (m_aiUpdateWake[0] < 0)
    {
        if (pipe2(m_aiUpdateWake, O_CLOEXEC | O_NONBLOCK) != 0)
        {
            m_aiUpdateWake[0] = m_aiUpdateWake[1] = -1;
            return;
        }
        m_pUpdateWatcher =
            std::make_unique<CFdWatcher>(m_aiUpdateWake[0], [this]() { OnUpdateCheckDone(); });
    }
    const int wake = m_aiUpdateWake[1];
    const std::string machine = m_kContext.m_kMachineSettings.empty()
                                    ? CSettingsStore::GetMachinePath()
                                    : m_kContext.m_kMachineSettings;
    const std::string key =
        m_kContext.m_kProductKey.empty() ? CSettingsStore::PRODUCT_KEY : m_kContext.m_kProductKey;
    if (!m_pUpdateCheck)
        m_pUpdateCheck = std::make_unique<CUpdateCheck>();
    // One check at a time; the worker only writes a byte when it is done.
    m_pUpdateCheck->Start(key, MachineSettingReader(machine),
                          [wake]()
                          {
                              const char byte = 1;
                              [[maybe_unused]] const ssize_t n = write(wake, &byte, 1);
                          });
}

void CMainFrame::OnUpdateCheckDone()
{
    char buffer[16];
    while (read(m_aiUpdateWake[0], buffer, sizeof(buffer)) > 0)
    {
    }
    SKDResult result;
    if (!m_pUpdateCheck || !m_pUpdateCheck->TakeResult(result) || !m_kContext.m_pMessages)
        return;
    const SUpdateMessage message = GetUpdateMessage(result);
    m_kContext.m_pMessages->ShowMessage(message.textKey, message.args, "ID_TITTLE_NAME",
                                        MB_OK | message.icon);
}
