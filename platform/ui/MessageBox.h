#pragma once
// Win32's message box: a modal box with a text, a caption, a set of buttons
// and an icon (MB_ flags), answering the ID of the button pressed. Tests (and
// any code that must not block) install a responder that answers in place of
// the box.

#include "platform/win/WinTypes.h"

#include <functional>
#include <string>

class CWnd;

// Buttons.
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
constexpr UINT MB_YESNOCANCEL = 0x0003;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_RETRYCANCEL = 0x0005;
constexpr UINT MB_TYPEMASK = 0x000F;
// Icons.
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x0040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0x00F0;

// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

using MessageBoxResponder =
    std::function<int(const std::string& strText, const std::string& strCaption, UINT nType)>;

// Shows the box modally over the owner's window (none: over nothing) and
// answers the button's ID; closing the box answers IDCANCEL where there is a
// Cancel button and the only button's ID otherwise. An empty caption is
// "Error", as on Win32. 0 when no widget application runs.
int MessageBox(CWnd* pOwner, const std::string& strText, const std::string& strCaption, UINT nType);
// Answers in place of every box while set; answers the responder it replaces.
MessageBoxResponder SetMessageBoxResponder(MessageBoxResponder responder);
