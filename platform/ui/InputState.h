#pragma once
// Which mouse buttons and keys are down, as the window layer last saw them in
// the input it delivered. Mouse tools ask this to learn that a button was
// released while they were not looking (a drag that ends outside, a timer
// that outlives the press).

#include "platform/ui/Messages.h"

#include <set>

class CInputState
{
public:
    // Mouse buttons as MK_LBUTTON | MK_RBUTTON | MK_MBUTTON.
    static void SetButtons(UINT uButtons);
    static UINT GetButtons();
    static void SetModifiers(bool bShift, bool bControl, bool bAlt);
    static void SetKeyDown(int nVirtKey, bool bDown);
    // MK_ flags of the buttons and of Shift and Ctrl, as mouse messages carry.
    static UINT GetMouseKeyFlags();
    // Win32's answer: the high bit (a negative value) when the key is down.
    static SHORT GetKeyState(int nVirtKey);
    // Everything up (tests, and a window layer that starts over).
    static void Reset();

private:
    static UINT s_uButtons;
    static bool s_bShift;
    static bool s_bControl;
    static bool s_bAlt;
    static std::set<int> s_setKeys;
};

inline SHORT GetKeyState(int nVirtKey)
{
    return CInputState::GetKeyState(nVirtKey);
}
inline SHORT GetAsyncKeyState(int nVirtKey)
{
    return CInputState::GetKeyState(nVirtKey);
}
