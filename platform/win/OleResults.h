#pragma once
// Result codes of type-library loading and registration, with the values the
// callers of the installer utility already know.

#include "platform/win/WinTypes.h"

// The file could not be loaded as a type library.
constexpr HRESULT TYPE_E_CANTLOADLIBRARY = (HRESULT)0x80029C4Au;
// The registration could not be written.
constexpr HRESULT TYPE_E_REGISTRYACCESS = (HRESULT)0x8002801Cu;
