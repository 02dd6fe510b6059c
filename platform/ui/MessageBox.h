#pragma once
// Win32's message box: a modal box with a text, a caption, a set of buttons
// and an icon (MB_ flags), answering the ID of the button pressed. Tests (and
// any code that must not block) install a responder that answers in place of
// the box.

#include "platform/win/MessageBoxCodes.h"
#include "platform/win/WinTypes.h"

#include <functional>
#include <string>

class CWnd;

using MessageBoxResponder =
    std::function<int(const std::string& strText, const std::string& strCaption, UINT nType)>;

// Shows the box modally over the owner's window (none: over nothing; while
// another modal window blocks the owner's, over that window) and answers
// the button's ID; closing the box answers IDCANCEL where there is a Cancel
// button and the only button's ID otherwise. An empty caption is "Error", as
// on Win32. 0 when no widget application runs.
int MessageBox(CWnd* pOwner, const std::string& strText, const std::string& strCaption, UINT nType);
// Answers in place of every box while set; answers the responder it replaces.
MessageBoxResponder SetMessageBoxResponder(MessageBoxResponder fnResponder);
