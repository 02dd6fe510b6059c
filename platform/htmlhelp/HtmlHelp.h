#pragma once
// The system's HTML help call, over the window layer's help window
// (platform/ui/HelpWindow.h): help is a folder of HTML pages shipped beside
// the program, shown in a window of the program's own. Only pages inside
// the topic's folder are ever followed; nothing is run.

#include "platform/win/WinTypes.h"

#include <cstdint>
#include <string>

class CHelpWindow;
class CWnd;

typedef uintptr_t DWORD_PTR;

// Commands, at the system's numbers.
constexpr UINT HH_DISPLAY_TOPIC = 0x0000;
constexpr UINT HH_CLOSE_ALL = 0x0012;

// HH_DISPLAY_TOPIC: shows the page strFile (an HTML file; its folder holds
// the pages that may be followed) in the help window over pCaller and
// answers the window; a page that is not there answers null and shows
// nothing. HH_CLOSE_ALL closes the help window and answers null. dwData is
// not used by either. Other commands answer null.
CHelpWindow* HtmlHelp(CWnd* pCaller, const std::string& strFile, UINT uCommand, DWORD_PTR dwData);
