#pragma once
// Accelerator tables as Win32 has them: keys that become commands.
// TranslateAccelerator looks at one key message; when an entry matches, it
// sends WM_COMMAND (MAKEWPARAM(cmd, 1), 0) to the window and answers
// nonzero, and the caller does not deliver the message.
//
// An entry with FVIRTKEY matches WM_KEYDOWN of its virtual key when Ctrl,
// Shift and Alt are down exactly as its FCONTROL, FSHIFT and FALT say. An
// entry without FVIRTKEY is a character: it matches WM_CHAR of that
// character whatever key typed it (the numeric pad's "*" and the main
// keyboard's Shift+8 alike), with Alt as FALT says.

#include "platform/ui/Messages.h"

#include <vector>

struct MSG;
class CWnd;

constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

struct ACCEL
{
    BYTE fVirt = 0;
    WORD key = 0;
    WORD cmd = 0;
};

class CAcceleratorTable
{
public:
    explicit CAcceleratorTable(std::vector<ACCEL> vecEntries);
    const std::vector<ACCEL>& GetEntries() const { return m_vecEntries; }
    // The command of the first entry matching the message under the given
    // state of Ctrl, Shift and Alt; 0 when none matches.
    WORD Match(UINT message, WPARAM wParam, bool bControl, bool bShift, bool bAlt) const;

private:
    std::vector<ACCEL> m_vecEntries;
};

typedef const CAcceleratorTable* HACCEL;

// Registers (or replaces) the accelerator resource nID. A handle loaded
// before stays valid, with its old entries, for the life of the program.
void RegisterAcceleratorTable(UINT nID, std::vector<ACCEL> vecEntries);
// Null when no accelerator resource has the id.
HACCEL LoadAccelerators(UINT nID);
// Matches pMsg against the table with the keyboard state of the moment
// (GetKeyState); sends the command to pWnd and answers 1, or answers 0.
int TranslateAccelerator(CWnd* pWnd, HACCEL hAccel, const MSG* pMsg);
