#pragma once
// The print-preview library's own string table.

#include "platform/win/WinTypes.h"

#include <string>

constexpr UINT IDS_PREVIEW_WIDTH = 1;  // "800": the preview copies' bounds
constexpr UINT IDS_PREVIEW_HEIGHT = 2; // "600"
constexpr UINT IDS_PRODUCT_NAME = 3;   // "Plennix": caption of the no-printer message

// The string of the id, empty for an unknown one.
std::string LoadHalveskString(UINT id);
