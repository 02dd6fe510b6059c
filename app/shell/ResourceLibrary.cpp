/*
 * Loads a shared library, takes its cursor table and answers lookups by id from that table. The
 * module handle and the table pointer are set together, after the table has passed its checks, and
 * cleared together, so a loaded module implies a usable table. A failed load leaves both null, and
 * a later call tries again.
 */
#include "app/shell/ResourceLibrary.h"

#include "platform/win/SystemPaths.h"

#include <cstdio>

const char* const KDRESOURCE_FILE_NAME = "libKDResource.so";

namespace
{
void NoticeToStandardError(const std::string& text, const std::string& caption)
{
    fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

ResourceNoticeProc g_pfnNotice = NoticeToStandardError;
Platform::HMODULE g_hResourceModule = nullptr;
const KDCursorTable* g_pkCursors = nullptr;
std::string g_kLoadError;

// Frees the library when the program ends.
class CResourceLoader
{
public:
    virtual ~CResourceLoader() { FreeResourceLibrary(); }
};
// Defined after the globals above, so it is destroyed before g_kLoadError. If the library was
// freed earlier, this last free does nothing.
CResourceLoader g_kResourceLoader;
} // namespace

void SetResourceNotice(ResourceNoticeProc notice)
{
    // Null brings back the standard error notice, so LoadResourceLibrary can call g_pfnNotice
    // without a check.
    g_pfnNotice = notice ? notice : NoticeToStandardError;
}

bool LoadResourceLibrary(const std::string& folder)
{
    if (g_hResourceModule)
        return true;

    std::string path = folder.empty() ? Platform::GetProgramFolder() : folder;
    if (path.back() != '/')
        path += '/';
    path += KDRESOURCE_FILE_NAME;

    // The loader's own words say what is wrong: a missing file, a damaged
    // one, one built for another machine.
    Platform::HMODULE module = Platform::LoadModule(path);
    const KDCursorTable* table = nullptr;
    std::string why = module ? std::string() : Platform::GetModuleError();
    if (module)
    {
        auto get =
            (KDGetCursorTableProc)Platform::GetModuleSymbol(module, KD_GET_CURSOR_TABLE_NAME);
        table = get ? get() : nullptr;
        // A library of another make or version is as good as none.
        if (!table || table->version != KD_RESOURCE_VERSION || (table->count && !table->cursors))
        {
            // A missing symbol is explained by the loader, an unfit table by a text made here.
            // Both the text and the table checks come before FreeModule, because the table lies in
            // the library's memory.
            why = get ? path + ": no cursor table of version " +
                            std::to_string((int)KD_RESOURCE_VERSION)
                      : Platform::GetModuleError();
            Platform::FreeModule(module);
            module = nullptr;
            table = nullptr;
        }
    }
    if (!module)
    {
        g_kLoadError = why.empty() ? "cannot load " + path : why;
        g_pfnNotice(g_kLoadError, "Error");
        return false;
    }
    g_kLoadError.clear();
    g_hResourceModule = module;
    g_pkCursors = table;
    return true;
}

void FreeResourceLibrary()
{
    if (!g_hResourceModule)
        return;
    // The table goes away with the module, so its pointer is dropped first and later lookups
    // return null.
    g_pkCursors = nullptr;
    Platform::FreeModule(g_hResourceModule);
    g_hResourceModule = nullptr;
}

std::string GetResourceLibraryError()
{
    return g_kLoadError;
}

Platform::HMODULE GetResourceModule()
{
    return g_hResourceModule;
}

// Searches from the front, so the first entry wins if an id occurs twice. The result points into
// the table itself.
const KDCursorImage* LoadResourceCursor(UINT id)
{
    if (!g_pkCursors)
        return nullptr;
    for (uint32_t i = 0; i < g_pkCursors->count; ++i)
    {
        if (g_pkCursors->cursors[i].id == id)
            return &g_pkCursors->cursors[i];
    }
    return nullptr;
}
