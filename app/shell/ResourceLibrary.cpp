#include "app/shell/ResourceLibrary.h"

#include "platform/win/SystemPaths.h"

#include <cerrno>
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

// Frees the library when the program ends.
class CResourceLoader
{
public:
    virtual ~CResourceLoader() { FreeResourceLibrary(); }
};
CResourceLoader g_kResourceLoader;
} // namespace

void SetResourceNotice(ResourceNoticeProc notice)
{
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

    Platform::HMODULE module = Platform::LoadModule(path);
    const KDCursorTable* table = nullptr;
    if (module)
    {
        auto get =
            (KDGetCursorTableProc)Platform::GetModuleSymbol(module, KD_GET_CURSOR_TABLE_NAME);
        table = get ? get() : nullptr;
        // A library of another make or version is as good as none.
        if (!table || table->version != KD_RESOURCE_VERSION || (table->count && !table->cursors))
        {
            Platform::FreeModule(module);
            module = nullptr;
            table = nullptr;
        }
    }
    if (!module)
    {
        g_pfnNotice(Platform::FormatSystemMessage(ENOENT), "Error");
        return false;
    }
    g_hResourceModule = module;
    g_pkCursors = table;
    return true;
}

void FreeResourceLibrary()
{
    if (!g_hResourceModule)
        return;
    g_pkCursors = nullptr;
    Platform::FreeModule(g_hResourceModule);
    g_hResourceModule = nullptr;
}

Platform::HMODULE GetResourceModule()
{
    return g_hResourceModule;
}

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
