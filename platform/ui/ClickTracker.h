#pragma once
// Win32's double-click rule for windows whose class has CS_DBLCLKS: a press
// is a double click when it follows a single press of the same button within
// the double-click time and inside the double-click box (SM_CXDOUBLECLK by
// SM_CYDOUBLECLK, centred on the first press). The press after a double click
// starts over, so a triple click is a double click and a press.
//
// Qt reports the second press and then a double-click event; the layer turns
// the press itself into WM_xBUTTONDBLCLK with this rule so that the order of
// messages is Win32's (down, up, double click, up).

#include "platform/win/WinTypes.h"

class CClickTracker
{
public:
    static constexpr int BOX_WIDTH = 4;
    static constexpr int BOX_HEIGHT = 4;

    explicit CClickTracker(unsigned long nDoubleClickTime = 500) : m_nTime(nDoubleClickTime) {}

    void SetDoubleClickTime(unsigned long nTime) { m_nTime = nTime; }

    // A press of button (any small id) at time ms and point; true when it
    // completes a double click.
    bool Press(int nButton, unsigned long nTimeMs, int x, int y);
    // Anything that breaks a click sequence (another window was clicked).
    void Reset() { m_bArmed = false; }

private:
    unsigned long m_nTime;
    bool m_bArmed = false;
    int m_nButton = 0;
    unsigned long m_nLastTime = 0;
    int m_iLastX = 0;
    int m_iLastY = 0;
};
