/*
 * Keeps one process-wide picture of buttons, modifiers and other keys, written by the setters and
 * read by the queries. Buttons, Shift, Ctrl and Alt have fields of their own, and GetKeyState
 * answers from those, so SetKeyDown with VK_SHIFT does not change what it reports for Shift.
 */
#include "platform/ui/InputState.h"

UINT CInputState::s_uButtons = 0;
bool CInputState::s_bShift = false;
bool CInputState::s_bControl = false;
bool CInputState::s_bAlt = false;
std::set<int> CInputState::s_setKeys;

void CInputState::SetButtons(UINT uButtons)
{
    // Other flags, such as MK_SHIFT, are dropped so that GetMouseKeyFlags takes them from the
    // modifiers alone.
    s_uButtons = uButtons & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON);
}

UINT CInputState::GetButtons()
{
    return s_uButtons;
}

void CInputState::SetModifiers(bool bShift, bool bControl, bool bAlt)
{
    s_bShift = bShift;
    s_bControl = bControl;
    s_bAlt = bAlt;
}

void CInputState::SetKeyDown(int nVirtKey, bool bDown)
{
    if (bDown)
        s_setKeys.insert(nVirtKey);
    else
        s_setKeys.erase(nVirtKey);
}

UINT CInputState::GetMouseKeyFlags()
{
    return s_uButtons | (s_bShift ? MK_SHIFT : 0) | (s_bControl ? MK_CONTROL : 0);
}

SHORT CInputState::GetKeyState(int nVirtKey)
{
    bool bDown;
    switch (nVirtKey)
    {
    case VK_LBUTTON:
        bDown = (s_uButtons & MK_LBUTTON) != 0;
        break;
    case VK_RBUTTON:
        bDown = (s_uButtons & MK_RBUTTON) != 0;
        break;
    case VK_MBUTTON:
        bDown = (s_uButtons & MK_MBUTTON) != 0;
        break;
    case VK_SHIFT:
        bDown = s_bShift;
        break;
    case VK_CONTROL:
        bDown = s_bControl;
        break;
    case VK_MENU:
        bDown = s_bAlt;
        break;
    default:
        bDown = s_setKeys.count(nVirtKey) != 0;
        break;
    }
    // 0x8000 as a SHORT is -32768, so a test for less than zero works.
    return bDown ? (SHORT)0x8000 : (SHORT)0;
}

void CInputState::Reset()
{
    s_uButtons = 0;
    s_bShift = s_bControl = s_bAlt = false;
    s_setKeys.clear();
}
