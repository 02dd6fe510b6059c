#pragma once
// Window classes: a name with the class styles (CS_DBLCLKS, CS_OWNDC, ...),
// the cursor shown over the client area, an optional background colour
// that default erasing paints, and the icon of its top-level windows. A
// window is created in a class by name.

#include "platform/ui/Cursor.h"
#include "platform/ui/Icon.h"
#include "platform/ui/Messages.h"

#include <string>

struct WNDCLASSINFO
{
    std::string strName;
    UINT uStyle = 0;
    HCURSOR hCursor = nullptr;
    bool bHasBackground = false;
    COLORREF kBackground = 0;
    HICON hIcon = nullptr;
};

// The class of windows created without a class name: double clicks, redraw
// on resize, the arrow, no background.
constexpr const char* DEFAULT_WND_CLASS = "AfxWnd";

// FALSE for an empty name or one that is taken.
BOOL RegisterWndClass(const char* pszName, UINT nClassStyle, HCURSOR hCursor,
                      const COLORREF* pBackground, HICON hIcon = nullptr);
// A class for this combination under a made-up name (the same name for the
// same combination); the name lives as long as the program.
const char* AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr,
                                const COLORREF* pBackground = nullptr);
// Null or empty names the default class. False when no class has the name.
bool FindWndClass(const char* pszName, WNDCLASSINFO& rkInfo);
