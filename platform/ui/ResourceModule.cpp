/*
 * Keeps the list of resource modules and answers lookups by numeric id from their tables. A handle
 * is the address of a list entry, and the public functions compare it with the list before reading
 * through it. Built-in tables and loaded libraries enter the same list, but only libraries can
 * leave it. Searches by id alone try the current module and then the instance handle. All state
 * sits in one object without a lock.
 */
#include "platform/ui/ResourceModule.h"

#include "platform/ui/UiLog.h"
#include "platform/win/Module.h"

#include <algorithm>
#include <memory>
#include <vector>

struct SResourceModule
{
    std::string strName;
    const SResourceTable* pTable = nullptr;
    // Null for a table built into the program, which is how FreeResourceModule tells it from a
    // library.
    Platform::HMODULE hLibrary = nullptr;
};

namespace
{
struct SModules
{
    // Each module is allocated on its own, so its address, which is the handle, stays the same
    // when the vector grows or another module is erased.
    std::vector<std::unique_ptr<SResourceModule>> vecModules;
    HINSTANCE hInstance = nullptr;
    HINSTANCE hResource = nullptr;
    std::string strLastError;
};

SModules& Modules()
{
    // Built on the first call, so a table can be registered even while other static objects are
    // still being constructed.
    static SModules kModules;
    return kModules;
}

bool IsKnown(HINSTANCE hModule)
{
    if (hModule == nullptr)
        return false;
    // Compares addresses without reading through hModule, so a handle whose module has been freed
    // can still be passed in.
    for (const auto& pModule : Modules().vecModules)
    {
        if (pModule.get() == hModule)
            return true;
    }
    return false;
}

bool TableFits(const SResourceTable* pTable)
{
    // The version comes first, because the layout of the remaining fields can be relied on only
    // when it matches. After this check the lookups loop up to a count without testing the array
    // pointer again.
    if (pTable == nullptr || pTable->nVersion != RESOURCE_TABLE_VERSION)
        return false;
    return (pTable->nDialogs == 0 || pTable->ppDialogs != nullptr) &&
           (pTable->nBitmaps == 0 || pTable->pBitmaps != nullptr) &&
           (pTable->nStrings == 0 || pTable->pStrings != nullptr) &&
           (pTable->nIcons == 0 || pTable->pIcons != nullptr);
}

void Fail(const std::string& strText)
{
    // The text stays until the next failure; a later success does not clear it.
    Modules().strLastError = strText;
    UiLogError(strText);
}

// Asks the same lookup that will later fetch the resource, so an entry that lookup skips, such as
// a bitmap without data, does not count as held. Other resource types are reported as not held.
bool Holds(HINSTANCE hModule, UINT nId, UINT nType)
{
    switch (nType)
    {
    case RT_DIALOG:
        return FindDialogTemplate(hModule, nId) != nullptr;
    case RT_BITMAP:
        return FindBitmapResource(hModule, nId) != nullptr;
    case RT_GROUP_ICON:
        return !FindIconResources(hModule, nId).empty();
    case RT_STRING:
    {
        std::string str;
        return LoadResourceString(hModule, nId, str) != FALSE;
    }
    default:
        return false;
    }
}
} // namespace

HINSTANCE RegisterResourceTable(const SResourceTable* pTable, const std::string& strName)
{
    if (!TableFits(pTable))
    {
        Fail("resource table of " + strName + " is missing or of another version");
        return nullptr;
    }
    auto pModule = std::make_unique<SResourceModule>();
    pModule->strName = strName;
    pModule->pTable = pTable;
    // Taken before the move below, which leaves pModule null.
    HINSTANCE hModule = pModule.get();
    Modules().vecModules.push_back(std::move(pModule));
    return hModule;
}

HINSTANCE LoadResourceModule(const std::string& strPath)
{
    Platform::HMODULE hLibrary = Platform::LoadModule(strPath);
    if (hLibrary == nullptr)
    {
        Fail("cannot load resource module " + strPath + ": " + Platform::GetModuleError());
        return nullptr;
    }
    auto pfnTable = reinterpret_cast<ResourceTableProc>(
        Platform::GetModuleSymbol(hLibrary, RESOURCE_TABLE_SYMBOL));
    // A library without the exported function is treated like one with an unfitting table.
    const SResourceTable* pTable = pfnTable != nullptr ? pfnTable() : nullptr;
    if (!TableFits(pTable))
    {
        // No module refers to the library yet, so it is released here. pTable may point into it
        // and is not read afterwards.
        Platform::FreeModule(hLibrary);
        Fail("resource module " + strPath + " has no resource table of version " +
             std::to_string(RESOURCE_TABLE_VERSION));
        return nullptr;
    }
    auto pModule = std::make_unique<SResourceModule>();
    pModule->strName = strPath;
    pModule->pTable = pTable;
    pModule->hLibrary = hLibrary;
    HINSTANCE hModule = pModule.get();
    Modules().vecModules.push_back(std::move(pModule));
    return hModule;
}

BOOL FreeResourceModule(HINSTANCE hModule)
{
    SModules& rkModules = Modules();
    auto it = std::find_if(rkModules.vecModules.begin(), rkModules.vecModules.end(),
                           [hModule](const auto& p) { return p.get() == hModule; });
    if (it == rkModules.vecModules.end() || (*it)->hLibrary == nullptr)
        return FALSE;
    // Both handles are cleared before the entry goes, so neither is left pointing at a freed
    // module. Clearing hResource makes AfxGetResourceHandle fall back to the instance handle.
    if (rkModules.hResource == hModule)
        rkModules.hResource = nullptr;
    if (rkModules.hInstance == hModule)
        rkModules.hInstance = nullptr;
    // Unloaded while the entry still holds the library handle. Templates, bitmaps and icons found
    // in this module point into the library's data and must no longer be used.
    Platform::FreeModule((*it)->hLibrary);
    rkModules.vecModules.erase(it);
    return TRUE;
}

std::string GetResourceModuleError()
{
    return Modules().strLastError;
}

std::string GetResourceModuleName(HINSTANCE hModule)
{
    // The name is the one given at registration or, for a library, the path it was loaded from.
    return IsKnown(hModule) ? hModule->strName : std::string();
}

HINSTANCE AfxGetInstanceHandle()
{
    return Modules().hInstance;
}

void AfxSetInstanceHandle(HINSTANCE hInstance)
{
    Modules().hInstance = IsKnown(hInstance) ? hInstance : nullptr;
}

HINSTANCE AfxGetResourceHandle()
{
    SModules& rkModules = Modules();
    return rkModules.hResource != nullptr ? rkModules.hResource : rkModules.hInstance;
}

void AfxSetResourceHandle(HINSTANCE hResource)
{
    // Null or an unknown handle clears the setting, which makes the instance handle current again.
    Modules().hResource = IsKnown(hResource) ? hResource : nullptr;
}

HINSTANCE AfxFindResourceHandle(UINT nId, UINT nType)
{
    HINSTANCE hCurrent = AfxGetResourceHandle();
    if (hCurrent != nullptr && Holds(hCurrent, nId, nType))
        return hCurrent;
    HINSTANCE hInstance = AfxGetInstanceHandle();
    // When no separate resource module is set, both handles are the same, and the second search is
    // skipped.
    if (hInstance != nullptr && hInstance != hCurrent && Holds(hInstance, nId, nType))
        return hInstance;
    return nullptr;
}

const SDialogTemplate* FindDialogTemplate(HINSTANCE hModule, UINT nId)
{
    if (!IsKnown(hModule))
        return nullptr;
    const SResourceTable* pTable = hModule->pTable;
    for (UINT i = 0; i < pTable->nDialogs; ++i)
    {
        const SDialogTemplate* pDialog = pTable->ppDialogs[i];
        // The first entry with the id wins; empty slots in the pointer array are passed over.
        if (pDialog != nullptr && pDialog->nId == nId)
            return pDialog;
    }
    return nullptr;
}

const SBitmapResource* FindBitmapResource(HINSTANCE hModule, UINT nId)
{
    if (!IsKnown(hModule))
        return nullptr;
    const SResourceTable* pTable = hModule->pTable;
    for (UINT i = 0; i < pTable->nBitmaps; ++i)
    {
        const SBitmapResource& rkBitmap = pTable->pBitmaps[i];
        // An entry without data counts as absent, so a later one with the same id can still be
        // found.
        if (rkBitmap.nId == nId && rkBitmap.pData != nullptr && rkBitmap.nSize > 0)
            return &rkBitmap;
    }
    return nullptr;
}

std::vector<const SIconResource*> FindIconResources(HINSTANCE hModule, UINT nId)
{
    std::vector<const SIconResource*> vecImages;
    if (!IsKnown(hModule))
        return vecImages;
    const SResourceTable* pTable = hModule->pTable;
    for (UINT i = 0; i < pTable->nIcons; ++i)
    {
        const SIconResource& rkImage = pTable->pIcons[i];
        // Goes on after a match, unlike the other lookups, because each size of an icon is an
        // entry of its own under the same id.
        if (rkImage.nId == nId && rkImage.pData != nullptr && rkImage.nSize > 0)
            vecImages.push_back(&rkImage);
    }
    return vecImages;
}

BOOL LoadResourceString(HINSTANCE hModule, UINT nId, std::string& str)
{
    if (!IsKnown(hModule))
        return FALSE;
    const SResourceTable* pTable = hModule->pTable;
    for (UINT i = 0; i < pTable->nStrings; ++i)
    {
        const SStringResource& rkEntry = pTable->pStrings[i];
        if (rkEntry.nId == nId && rkEntry.pszText != nullptr)
        {
            // The only place str is written, so a failed lookup leaves the caller's text as it
            // was.
            str = rkEntry.pszText;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL AfxLoadString(UINT nId, std::string& str)
{
    HINSTANCE hModule = AfxFindResourceHandle(nId, RT_STRING);
    return hModule != nullptr && LoadResourceString(hModule, nId, str);
}
