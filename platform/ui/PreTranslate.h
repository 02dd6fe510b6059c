#pragma once
// Pre-translation of input that Qt widgets take directly. The layer's own
// windows offer their input to CWnd::PreTranslateMessage themselves; a Qt
// widget inside one of them (a control, a bar) gets its keys and wheel
// turns straight from Qt. Once this routing is installed, such a key press
// is offered first as WM_KEYDOWN and then as WM_CHAR for each character it
// types, and a wheel turn as WM_MOUSEWHEEL, to the nearest window of the
// layer and its parents; a message they take never reaches the widget.
// Popups, dialogs and other top-level Qt windows, and menu bars, are left
// alone: their keys are their own, as in Win32's menu and dialog loops.

// Idempotent; needs the Qt application (does nothing without one).
void InstallForeignInputRouting();
