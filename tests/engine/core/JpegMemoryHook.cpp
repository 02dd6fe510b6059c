#include "engine/core/JpegMemoryHook.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio> // jpeglib.h wants FILE and size_t declared first
#include <cstdlib>

#include <jerror.h>
#include <jpeglib.h>

namespace
{
std::atomic<int> g_iCountdown{0};
std::atomic<int> g_iMade{0};
} // namespace

void FailJpegMemoryManager(int iNth)
{
    g_iCountdown = iNth;
}

int JpegMemoryManagersMade()
{
    return g_iMade.load();
}

// libjpeg calls its own through the dynamic linker, so this one stands in
// for it; it hands over to libjpeg's unless it is to fail.
extern "C" void jinit_memory_mgr(j_common_ptr pInfo)
{
    using FInit = void (*)(j_common_ptr);
    static const FInit s_pfnLibjpeg = reinterpret_cast<FInit>(dlsym(RTLD_NEXT, "jinit_memory_mgr"));
    if (!s_pfnLibjpeg)
        abort();
    g_iMade++;
    if (g_iCountdown.load() > 0 && g_iCountdown.fetch_sub(1) == 1)
    {
        // As libjpeg's fails when its first block cannot be had.
        pInfo->err->msg_code = JERR_OUT_OF_MEMORY;
        pInfo->err->msg_parm.i[0] = 0;
        pInfo->err->error_exit(pInfo);
        abort(); // error_exit does not return
    }
    s_pfnLibjpeg(pInfo);
}
