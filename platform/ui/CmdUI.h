#pragma once
// The command-enabling pass. Before a command runs, whatever its source (a
// menu item, an accelerator, a toolbar button, a WM_COMMAND the program
// sends itself), and before a popup opens, the frame is asked about the
// command through a CCmdUI: its handler calls Enable, SetCheck or SetText,
// and what it leaves alone stays as it was. A disabled command does nothing.
//
// While a popup opens, m_pMenu and m_nIndex name the item, and the calls
// change it at once; a toolbar can derive its own CCmdUI for its buttons.

#include "platform/ui/Messages.h"

#include <string>

class CMenu;

class CCmdUI
{
public:
    virtual ~CCmdUI() = default;

    virtual void Enable(BOOL bOn = TRUE);
    // 0 unchecked, 1 checked.
    virtual void SetCheck(int nCheck = 1);
    virtual void SetText(const std::string& strText);

    UINT m_nID = 0;
    CMenu* m_pMenu = nullptr;
    UINT m_nIndex = 0;

    // What the handler said.
    bool m_bEnableChanged = false;
    bool m_bEnabled = true;
    bool m_bCheckChanged = false;
    int m_nCheck = 0;
};
