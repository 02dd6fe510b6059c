#pragma once
// The notices of the display window and of its mouse tools. Tools send them
// to their display window, which passes everything above WM_USER on to its
// parent; all are sent, never posted.

#include "platform/win/WinTypes.h"

// Mouse events a tool has handled: wParam the key flags, lParam the client
// point (x in the low 16 bits, y in the high 16 bits).
constexpr UINT WM_TOOL_MOUSEMOVE = WM_USER + 2;
constexpr UINT WM_TOOL_LBUTTONDOWN = WM_USER + 3;
constexpr UINT WM_TOOL_LBUTTONUP = WM_USER + 4;
constexpr UINT WM_TOOL_LBUTTONDBLCLK = WM_USER + 5;
constexpr UINT WM_TOOL_RBUTTONDOWN = WM_USER + 6;
constexpr UINT WM_TOOL_RBUTTONUP = WM_USER + 7;

// The display window scrolled by its bars (wParam and lParam 0).
constexpr UINT WM_DISPLAY_HSCROLL = WM_USER + 15;
constexpr UINT WM_DISPLAY_VSCROLL = WM_USER + 16;

// The print-area tool (lParam 0; wParam 0 except for TOOSMALL, which carries
// the minimum size in picture pixels).
constexpr UINT WM_PRINTAREA_ADDED = WM_USER + 19;
constexpr UINT WM_PRINTAREA_REMOVED = WM_USER + 20;
constexpr UINT WM_PRINTAREA_CLEARED = WM_USER + 21;
constexpr UINT WM_PRINTAREA_TOOSMALL = WM_USER + 22;
constexpr UINT WM_PRINTAREA_LIMIT = WM_USER + 23;
