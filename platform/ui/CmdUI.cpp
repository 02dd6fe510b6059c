/*
 * Records the handler's answers and passes them on to the menu item, if there is one.
 */
#include "platform/ui/CmdUI.h"

#include "platform/ui/Menu.h"

void CCmdUI::Enable(BOOL bOn)
{
    m_bEnableChanged = true;
    m_bEnabled = bOn != FALSE;
    if (m_pMenu != nullptr)
        m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (m_bEnabled ? MF_ENABLED : MF_GRAYED));
}

void CCmdUI::SetCheck(int nCheck)
{
    m_bCheckChanged = true;
    m_nCheck = nCheck;
    if (m_pMenu != nullptr)
        m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
}

void CCmdUI::SetText(const std::string& strText)
{
    // Without a menu the text is dropped; unlike the other two answers, no field keeps it.
    if (m_pMenu != nullptr)
        m_pMenu->SetMenuItemText(m_nIndex, strText, MF_BYPOSITION);
}
