#pragma once
// The cursors of the display window's tools by id: the standard IDC_ shapes
// or the cursors of the resource library, registered with the window layer
// the first time they are asked for.

#include "platform/ui/Cursor.h"

// Null when the id is neither a standard shape nor a cursor of the loaded
// resource library.
HCURSOR LoadToolCursor(UINT id);
