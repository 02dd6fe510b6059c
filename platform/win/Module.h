#pragma once
// Loading a shared library by its full path, as the system loads its resource
// and helper modules from the program's folder. A bare file name is refused
// so that no search path is ever consulted.

#include <string>

namespace Platform
{
typedef void* HMODULE;

// The module at path, or null. path must name a folder ("/" in it).
HMODULE LoadModule(const std::string& path);

// The address of an exported symbol, or null.
void* GetModuleSymbol(HMODULE module, const char* name);

// Unloads a module that LoadModule gave; null is ignored.
bool FreeModule(HMODULE module);

// Why the last LoadModule or GetModuleSymbol on this thread failed.
std::string GetModuleError();

// The system's text for an errno value, as the user sees it.
std::string FormatSystemMessage(int code);
} // namespace Platform
