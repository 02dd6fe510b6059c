#include "platform/win/PictureHeap.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define PICTURE_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define PICTURE_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define PICTURE_POISON(p, n) ((void)(p), (void)(n))
#define PICTURE_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace Platform
{
namespace
{
// Huge pages come whole only at this alignment.
constexpr size_t HUGE_PAGE = 2u << 20;
constexpr size_t PAGE = 4096;

// The mappings handed out, by block address: the mapping's start and length.
struct SMapping
{
    uintptr_t m_uiStart;
    size_t m_uiLength;
};

std::mutex& MappingsLock()
{
    static std::mutex s_kLock;
    return s_kLock;
}

std::map<uintptr_t, SMapping>& Mappings()
{
    // Never destroyed: a picture freed by another object's destructor at
    // exit still finds it.
    static auto* s_pMappings = new std::map<uintptr_t, SMapping>;
    return *s_pMappings;
}

size_t RoundUp(size_t v, size_t to)
{
    return (v + to - 1) / to * to;
}

void* MapBlock(size_t uiBytes)
{
    if (uiBytes > SIZE_MAX / 2)
        return nullptr;
    // Over-allocated by a huge page so that the block can start on one; the
    // spare head and tail go straight back.
    const size_t uiLength = RoundUp(uiBytes, PAGE);
    const size_t uiReserve = uiLength + HUGE_PAGE;
    void* pvBase =
        mmap(nullptr, uiReserve, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pvBase == MAP_FAILED)
        return nullptr;
    const uintptr_t uiBase = (uintptr_t)pvBase;
    const uintptr_t uiStart = RoundUp(uiBase, HUGE_PAGE);
    if (uiStart > uiBase)
        munmap(pvBase, uiStart - uiBase);
    const uintptr_t uiEnd = uiBase + uiReserve;
    if (uiEnd > uiStart + uiLength)
        munmap((void*)(uiStart + uiLength), uiEnd - (uiStart + uiLength));
    // Without transparent huge pages the block still works, by 4 KB pages.
    madvise((void*)uiStart, uiLength, MADV_HUGEPAGE);
    // The sanitizer of the test build sees the page's slack after the block
    // as out of bounds, as it would after a heap block.
    PICTURE_POISON((void*)(uiStart + uiBytes), uiLength - uiBytes);
    std::lock_guard<std::mutex> kGuard(MappingsLock());
    try
    {
        Mappings()[uiStart] = SMapping{uiStart, uiLength};
    }
    catch (...)
    {
        munmap((void*)uiStart, uiLength);
        return nullptr;
    }
    return (void*)uiStart;
}
} // namespace

void* AllocatePictureMemory(size_t uiBytes, bool bZeroed)
{
    if (uiBytes == 0)
        return nullptr;
    // A fresh mapping reads as zeros.
    if (uiBytes >= PICTURE_MAPPING_BYTES)
        return MapBlock(uiBytes);
    void* pv = nullptr;
    if (posix_memalign(&pv, PICTURE_MEMORY_ALIGN, uiBytes) != 0)
        return nullptr;
    if (bZeroed)
        memset(pv, 0, uiBytes);
    return pv;
}

void FreePictureMemory(void* pv)
{
    if (!pv)
        return;
    SMapping kMapping{0, 0};
    {
        std::lock_guard<std::mutex> kGuard(MappingsLock());
        auto it = Mappings().find((uintptr_t)pv);
        if (it != Mappings().end())
        {
            kMapping = it->second;
            Mappings().erase(it);
        }
    }
    if (kMapping.m_uiLength)
    {
        PICTURE_UNPOISON((void*)kMapping.m_uiStart, kMapping.m_uiLength);
        munmap((void*)kMapping.m_uiStart, kMapping.m_uiLength);
    }
    else
        free(pv);
}

bool IsPictureMapping(const void* pv)
{
    std::lock_guard<std::mutex> kGuard(MappingsLock());
    return Mappings().count((uintptr_t)pv) != 0;
}

bool KeepPictureMemory()
{
    // Large blocks come from the heap rather than from their own mappings,
    // and up to 1 GiB of freed heap is kept for the next picture.
    return mallopt(M_MMAP_MAX, 0) == 1 && mallopt(M_TRIM_THRESHOLD, 1 << 30) == 1;
}
} // namespace Platform
