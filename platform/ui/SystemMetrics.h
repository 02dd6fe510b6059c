#pragma once
// The few system metrics the program asks for: scroll-bar thickness (the
// thickness of the bars this layer shows), the double-click box and time, the
// screen size, and the colours of the user interface.

#include "platform/ui/Messages.h"

int GetSystemMetrics(int nIndex);
UINT GetDoubleClickTime();

// The colours of the user interface, from the style's palette once the
// application exists (Win32's classic colours before).
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
// Black for an index not listed.
COLORREF GetSysColor(int nIndex);
