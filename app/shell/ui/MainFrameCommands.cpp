// The main frame's commands: every command reaches the frame's logic, which
// runs it only when its rule allows; the enabling pass of menus and keys
// asks the same rules. Also the menus' texts, the hand-over of a second
// start and the focus moved between the panes.

#include "app/shell/ui/MainFrame.h"

#include "localization/Localization.h"
#include "platform/ui/UiApplication.h"

namespace
{
// The menu bar's popups by position, and the keys of their texts.
constexpr const char* POPUP_KEYS[] = {"ID_POPUP_FILE", "ID_POPUP_EDIT", "ID_POPUP_VIEW",
                                      "ID_POPUP_HELP"};
} // namespace

BOOL CMainFrame::OnCmdMsg(UINT nID, UINT nCode)
{
    // Commands the frame does not know (the framework's editing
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
    // A table that was not read from the language file keeps the built-in
    // texts everywhere.
    if (!m_kContext.m_bLanguageLoaded || !m_kContext.m_pTable)
        return;
    RetextMenus();
    RetextControlBars();
}

void CMainFrame::RetextControlBars()
{
    // The status bar's texts are the file's, in any language; a change of
    // language may bring another font, so they are measured again.
    m_kStatusBar.Refresh();
    RetextToolBar();
}

void CMainFrame::RetextMenus()
{
    // Texts go in as the language has them: "&" marks the mnemonic and what
    // follows "\t" is only shown; the keys stay those of table 124.
    CKDLocalization* table = m_kContext.m_pTable;
    CMenu* menu = GetMenu();
    if (!menu)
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

void CMainFrame::RetextToolBar()
{
    CKDLocalization* table = m_kContext.m_pTable;
    if (!table || !m_wndToolBar.IsWindow())
        return;
    const bool board = IsWhiteboardMode();
    for (const SToolBarTip& tip : ToolBarTips(board))
        m_wndToolBar.SetToolTipText(tip.m_uiCommand, table->GetString(tip.m_pcKey));
    // The enhancement button's label follows the menu item's text of the
    // language file; the built-in string stays when the file was not read.
    if (m_kContext.m_bLanguageLoaded)
    {
        const std::string label = StripMnemonics(
            ToolBarButtonLabel(table->GetString(board ? "ID_EDIT_ZV" : "ID_EDIT_QR")));
        if (!label.empty())
            m_wndToolBar.SetButtonLabel(TOOLBAR_LABEL_INDEX, label);
    }
}

bool CMainFrame::IsModalWindowUp() const
{
    return CUiApplication::IsModalActive();
}

void CMainFrame::OnHandOver(const std::string& path)
{
    // The second start brought the window up on the original system; here
    // the running instance does it itself.
    BringToFront();
    if (!path.empty())
        OnCopyData(path);
}

void CMainFrame::OnHandOverRefusedForVisit()
{
    BringToFront();
    TellVisitRefusal();
}

void CMainFrame::ActivateNextPane(bool previous)
{
    if (m_kSplitter.IsWindow() && m_kSplitter.CanActivateNext(previous ? TRUE : FALSE))
        m_kSplitter.ActivateNext(previous ? TRUE : FALSE);
}
