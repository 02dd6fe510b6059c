#pragma once
// Mouse cursors by id. The standard shapes answer to the IDC_ ids; cursors
// of the program's resource library are registered under their resource ids
// by whoever loads the library and are then loaded by id like any resource.
// SetCursor sets the shape over the window that has the mouse (the capture
// window, else the one the last mouse message went to); a null cursor hides
// the pointer there, as on Win32.

#include "platform/win/WinTypes.h"

class CCursor;
typedef const CCursor* HCURSOR;

constexpr UINT IDC_ARROW = 32512;
constexpr UINT IDC_IBEAM = 32513;
constexpr UINT IDC_WAIT = 32514;
constexpr UINT IDC_CROSS = 32515;
constexpr UINT IDC_UPARROW = 32516;
constexpr UINT IDC_SIZENWSE = 32642;
constexpr UINT IDC_SIZENESW = 32643;
constexpr UINT IDC_SIZEWE = 32644;
constexpr UINT IDC_SIZENS = 32645;
constexpr UINT IDC_SIZEALL = 32646;
constexpr UINT IDC_NO = 32648;
constexpr UINT IDC_HAND = 32649;
constexpr UINT IDC_APPSTARTING = 32650;

// One of the IDC_ shapes; null for an unknown id.
HCURSOR LoadStandardCursor(UINT nIDCursor);
// A cursor registered under a resource id; null when none is.
HCURSOR LoadCursor(UINT nIDResource);
// Registers (or replaces) the cursor of a resource id from top-down 32-bit
// BGRA rows (stride nWidth * 4) and its hot spot. Null for a bad image.
HCURSOR RegisterCursor(UINT nIDResource, const BYTE* pBgra, int nWidth, int nHeight, int xHotSpot,
                       int yHotSpot);
// Forgets every registered resource cursor (the library went away).
void UnregisterCursors();

// Answers the cursor set before.
HCURSOR SetCursor(HCURSOR hCursor);
HCURSOR GetCursor();

// The standard id of a cursor, or its resource id; 0 for null.
UINT GetCursorId(HCURSOR hCursor);
bool IsStandardCursor(HCURSOR hCursor);

// The hourglass over the whole program while it lives (nests).
class CWaitCursor
{
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    // Puts it back after something (a message box) took it away.
    void Restore();

private:
    bool m_bActive = false;
};

// A modal loop (a dialog, a message box) started under the wait cursor
// shows the ordinary pointer over its windows while it lives; the wait
// cursor comes back when it ends. Nothing happens when no wait cursor is on.
class CModalCursorScope
{
public:
    CModalCursorScope();
    ~CModalCursorScope();
    CModalCursorScope(const CModalCursorScope&) = delete;
    CModalCursorScope& operator=(const CModalCursorScope&) = delete;

private:
    bool m_bActive = false;
};
