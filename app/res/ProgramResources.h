#pragma once
// The program's own resources, built into it: dialog templates
// (DialogTemplates.cpp), bitmaps and icons (Bitmaps.cpp, PNG files drawn by
// the make_*.py scripts) and strings. InstallProgramResources registers them as the
// program's module (the instance handle) at start-up.

#include "platform/ui/ResourceModule.h"

#include <span>

// The program's table; the same object on every call.
const SResourceTable& GetProgramResourceTable();
// Registers the table once and makes it the instance handle; answers it.
HINSTANCE InstallProgramResources();

// The parts of the table.
std::span<const SDialogTemplate* const> ProgramDialogTemplates();
std::span<const SBitmapResource> ProgramBitmaps();
std::span<const SStringResource> ProgramStrings();
std::span<const SIconResource> ProgramIcons();

// The operation panels' form templates (PanelTemplates.cpp).
const SDialogTemplate& BookPanelTemplate();
const SDialogTemplate& BoardPanelTemplate();
