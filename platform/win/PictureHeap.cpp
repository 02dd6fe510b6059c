#include "platform/win/PictureHeap.h"

#include <malloc.h>

namespace Platform
{
bool KeepPictureMemory()
{
    // Large blocks come from the heap rather than from their own mappings,
    // and up to 1 GiB of freed heap is kept for the next picture.
    return mallopt(M_MMAP_MAX, 0) == 1 && mallopt(M_TRIM_THRESHOLD, 1 << 30) == 1;
}
} // namespace Platform
