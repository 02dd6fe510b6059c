// The main frame's commands: every command reaches the frame's logic, which
// runs it only when its rule allows; the enabling pass of menus and keys
// asks the same rules. Also the menus' texts and the hand-over of a second
// start.

#include "app/shell/ui/MainFrame.h"

#include "app/shell/Localization.h"

namespace
{
// The menu bar's popups by position, and the keys of their texts.
constexpr const char* POPUP_KEYS[] = {"ID_POPUP_FILE", "ID_POPUP_EDIT", "ID_POPUP_VIEW",
                                      "ID_POPUP_HELP"};
} // namespace

BOOL CMainFrame::OnCmdMsg(UINT nID, UINT nCode)
{
    // Commands the frame does not know (the framework's editing and pane
    // keys) were refused by the enabling pass already.
    if (!FindFrameCommand(nID))
        return CFrameWnd::OnCmdMsg(nID, nCode);
    CMainFrameCore::OnCommand(nID);
    return TRUE;
}

void CMainFrame::OnUpdateCmdUI(CCmdUI* pCmdUI)
{
    const SFrameCommand* command = FindFrameCommand(pCmdUI->m_nID);
    if (!command)
    {
        pCmdUI->Enable(FALSE);
        return;
    }
    pCmdUI->Enable(CMainFrameCore::IsCommandEnabled(pCmdUI->m_nID) ? TRUE : FALSE);
    if (command->m_eCheck != CHECK_NONE)
        pCmdUI->SetCheck(IsCommandChecked(pCmdUI->m_nID) ? 1 : 0);
}

void CMainFrame::OnChangeLanguage()
{
    CKDLocalization* table = m_kContext.m_pTable;
    CMenu* menu = GetMenu();
    if (!m_kContext.m_bLanguageLoaded || !table || !menu)
        return;
    for (UINT i = 0; i < std::size(POPUP_KEYS) && i < menu->GetMenuItemCount(); ++i)
    {
        const std::string text = table->GetString(POPUP_KEYS[i]);
        if (!text.empty())
            menu->SetMenuItemText(i, text, MF_BYPOSITION);
    }
    // Items the menu does not have are skipped.
    for (const SFrameCommand* command = GetFrameCommands(); command->m_uiId; ++command)
    {
        if (!*command->m_pcTextKey ||
            menu->GetMenuState(command->m_uiId, MF_BYCOMMAND) == MENU_ITEM_NOT_FOUND)
            continue;
        const std::string text = table->GetString(command->m_pcTextKey);
        if (!text.empty())
            menu->SetMenuItemText(command->m_uiId, text, MF_BYCOMMAND);
    }
    DrawMenuBar();
}

void CMainFrame::OnHandOver(const std::string& path)
{
    // The second start brought the window up on the original system; here
    // the running instance does it itself.
    BringToFront();
    if (!path.empty())
        OnCopyData(path);
}
