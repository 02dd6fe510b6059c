#pragma once
// The installer utility's own record of registered type libraries: a text
// file with one canonical path per line, shared between processes under a
// file lock.

#include "platform/win/WinTypes.h"

#include <cstdint>
#include <string>

// Environment variable naming the folder that holds the list.
constexpr const char* TYPELIB_FOLDER_VARIABLE = "OSTRELLA_DATA_DIR";
// File name of the list inside that folder.
constexpr const char* TYPELIB_LIST_NAME = "typelibs.list";
// Largest list read or written: 4,096 entries of the longest path a system
// allows, far beyond any real installation.
constexpr uint64_t TYPELIB_LIST_MAX_BYTES = 4096ull * 4097ull;
// How long a registration waits for another one to let go of the list.
constexpr int TYPELIB_LOCK_WAIT_MS = 10000;

// The list's folder: $OSTRELLA_DATA_DIR when set and non-empty, else
// Ostrella under $XDG_DATA_HOME (when absolute) or ~/.local/share. Empty when
// no home can be found.
std::string GetTypeLibFolder();

// Checks that rawPath names a type library (a file that begins with "MSFT" or
// "SLTG") and records its canonical path once in the list kept in folder.
// S_OK when recorded or already there; E_INVALIDARG for a null path or one
// the list cannot hold; TYPE_E_CANTLOADLIBRARY for a missing file or one
// that is no type library; TYPE_E_REGISTRYACCESS when the list cannot be
// read or written, is larger than TYPELIB_LIST_MAX_BYTES (or would become
// so), or stays locked by another registration for lockWaitMs. A refused
// list is left as it was.
HRESULT RegisterTypeLibraryIn(const char* rawPath, const std::string& folder,
                              int lockWaitMs = TYPELIB_LOCK_WAIT_MS);
