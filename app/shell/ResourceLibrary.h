#pragma once
// The resource library KDResource beside the program: loaded once at
// start-up from the program's folder, it supplies the cursors of the display
// window and its tools. When it cannot be loaded the user is told why, once,
// and start-up goes on; every cursor is then empty.

#include "app/res/KDResource.h"
#include "platform/win/Module.h"
#include "platform/win/WinTypes.h"

#include <string>

// The library's file name in the program's folder.
extern const char* const KDRESOURCE_FILE_NAME;

// Shows a failure to the user: text, caption; the icon is information. The
// window layer installs the message box; until then the notice goes to the
// standard error stream.
typedef void (*ResourceNoticeProc)(const std::string& text, const std::string& caption);
void SetResourceNotice(ResourceNoticeProc notice);

// Loads folder + KDRESOURCE_FILE_NAME (the program's folder when folder is
// empty) unless it is loaded already. On failure the notice shows why (the
// loader's own words: missing, damaged, of another make) under the caption
// "Error".
bool LoadResourceLibrary(const std::string& folder = std::string());
void FreeResourceLibrary();
// Why the last load failed; empty after a successful one.
std::string GetResourceLibraryError();

// The loaded library, or null.
Platform::HMODULE GetResourceModule();

// The cursor with the given id, or null when the library is missing or has
// no such cursor. The image belongs to the library: copy it before
// FreeResourceLibrary.
const KDCursorImage* LoadResourceCursor(UINT id);
