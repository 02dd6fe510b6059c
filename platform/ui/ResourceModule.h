#pragma once
// Resource modules, the HINSTANCE of this layer. A module is a table of
// resources: dialog templates, bitmaps (BMP or PNG file bytes), icons (PNG
// images, one per size) and strings,
// each under its numeric id. The program's own table is built into it and
// registered at start-up as the instance handle; a shared library beside the
// program (the print-preview library, a template library) carries a table of
// its own and is loaded by full path, its table found through the exported C
// function RESOURCE_TABLE_SYMBOL.
//
// As in MFC, the current resource module (AfxGetResourceHandle) is where
// templates, bitmaps and strings are looked for first, then the instance
// handle (AfxFindResourceHandle); code that needs a library's resources makes
// it current for a while and puts the program's back.

#include "platform/ui/DialogTemplate.h"

#include <cstddef>
#include <string>
#include <vector>

struct SBitmapResource
{
    UINT nId = 0;
    const BYTE* pData = nullptr;
    size_t nSize = 0;
};

// One image of an icon: PNG file bytes, clear where the icon is. The images
// under one id are the icon's sizes.
struct SIconResource
{
    UINT nId = 0;
    const BYTE* pData = nullptr;
    size_t nSize = 0;
};

struct SStringResource
{
    UINT nId = 0;
    const char* pszText = nullptr;
};

constexpr UINT RESOURCE_TABLE_VERSION = 2;

// Every pointer may be null with its count 0. The data must outlive the
// module (static data of the program or of the library).
struct SResourceTable
{
    UINT nVersion = RESOURCE_TABLE_VERSION;
    const SDialogTemplate* const* ppDialogs = nullptr;
    UINT nDialogs = 0;
    const SBitmapResource* pBitmaps = nullptr;
    UINT nBitmaps = 0;
    const SStringResource* pStrings = nullptr;
    UINT nStrings = 0;
    const SIconResource* pIcons = nullptr;
    UINT nIcons = 0;
};

// What a library exports: extern "C" const SResourceTable* <symbol>(void).
using ResourceTableProc = const SResourceTable* (*)();
constexpr const char* RESOURCE_TABLE_SYMBOL = "PlennixResourceTable";

// Resource kinds, with Win32's numbers.
constexpr UINT RT_BITMAP = 2;
constexpr UINT RT_DIALOG = 5;
constexpr UINT RT_STRING = 6;
constexpr UINT RT_GROUP_ICON = 14;

struct SResourceModule;
typedef SResourceModule* HINSTANCE;

// A table built into the program: the module lives as long as the program.
// Null for a null table or one of another version.
HINSTANCE RegisterResourceTable(const SResourceTable* pTable, const std::string& strName);
// A library by its full path (a bare name is refused, as no search path is
// consulted). Null, with the reason logged and kept for
// GetResourceModuleError, when it cannot be loaded or has no fitting table.
HINSTANCE LoadResourceModule(const std::string& strPath);
// Unloads a loaded library; a module that was current stops being so (the
// instance handle takes its place). FALSE for a built-in or unknown module.
BOOL FreeResourceModule(HINSTANCE hModule);
std::string GetResourceModuleError();
std::string GetResourceModuleName(HINSTANCE hModule);

// The program's own module, and the current one (the program's until set).
HINSTANCE AfxGetInstanceHandle();
void AfxSetInstanceHandle(HINSTANCE hInstance);
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hResource);
// The current module when it holds the resource, else the instance handle
// when it does; null when neither does.
HINSTANCE AfxFindResourceHandle(UINT nId, UINT nType);

// Lookups in one module; null (or FALSE) when it lacks the resource.
const SDialogTemplate* FindDialogTemplate(HINSTANCE hModule, UINT nId);
const SBitmapResource* FindBitmapResource(HINSTANCE hModule, UINT nId);
// The images of an icon, in the table's order; empty when there are none.
std::vector<const SIconResource*> FindIconResources(HINSTANCE hModule, UINT nId);
BOOL LoadResourceString(HINSTANCE hModule, UINT nId, std::string& str);
// A string from the current module or the instance handle.
BOOL AfxLoadString(UINT nId, std::string& str);
