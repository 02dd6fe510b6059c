#pragma once
// Files that ship beside the program (the language file, the resource
// library, the settings the build writes) are found from the running
// program's own path, never through a search path.

#include <string>

// The folder of the running program with a trailing '/', followed by
// pcName when it is given. UTF-8, '/' as separator.
std::string GetModuleFolderPath(const char* pcName = nullptr);
