#pragma once
// Check states of buttons with Win32's values, shared by the window layer
// that reports them and the logic that reads them without windows (the
// panels' option records), so that both may be included together.

#include "platform/win/WinTypes.h"

constexpr UINT BST_UNCHECKED = 0;
constexpr UINT BST_CHECKED = 1;
constexpr UINT BST_INDETERMINATE = 2;
constexpr UINT BST_PUSHED = 4;
