#pragma once
// The few system metrics the program asks for: scroll-bar thickness (the
// thickness of the bars this layer shows), the double-click box and time, and
// the screen size.

#include "platform/ui/Messages.h"

int GetSystemMetrics(int nIndex);
UINT GetDoubleClickTime();
