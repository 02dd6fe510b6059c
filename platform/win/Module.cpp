/*
 * Wraps dlopen, dlsym and dlclose and keeps the text of the last failed load or lookup per thread,
 * so it has to be read on the thread that failed. A later success does not clear it.
 */
#include "platform/win/Module.h"

#include <dlfcn.h>

#include <cstring>

namespace Platform
{
namespace
{
thread_local std::string t_kLastError;
}

HMODULE LoadModule(const std::string& path)
{
    // dlopen searches the library folders for a name without '/'. A relative path such as "./x.so"
    // passes.
    if (path.find('/') == std::string::npos)
    {
        t_kLastError = "not a full path: " + path;
        return nullptr;
    }
    // RTLD_NOW makes unresolved functions fail here rather than at their first call; RTLD_LOCAL
    // keeps the module's symbols from libraries loaded later.
    HMODULE module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
    {
        const char* why = dlerror();
        t_kLastError = why ? why : "cannot load " + path;
    }
    return module;
}

void* GetModuleSymbol(HMODULE module, const char* name)
{
    if (!module || !name)
        return nullptr;
    // Clears an older error, so that the text read below belongs to this lookup.
    dlerror();
    void* symbol = dlsym(module, name);
    if (!symbol)
    {
        const char* why = dlerror();
        t_kLastError = why ? why : std::string("no symbol ") + name;
    }
    return symbol;
}

bool FreeModule(HMODULE module)
{
    return module && dlclose(module) == 0;
}

std::string GetModuleError()
{
    return t_kLastError;
}

std::string FormatSystemMessage(int code)
{
    char buffer[256];
    // The GNU strerror_r answers a pointer that may not be buffer.
    const char* text = strerror_r(code, buffer, sizeof(buffer));
    return text ? text : "";
}
} // namespace Platform
