#pragma once
// Memory for pictures. A full-size picture is a block of tens of megabytes,
// made and dropped at every step; taken from the allocator's heap, freed
// blocks stay behind (or come back in pieces that later pictures cannot
// use), and taken as fresh mappings, every 4 KB page faults in on its own.
// Large blocks are therefore mappings of their own, returned whole when
// freed, and asked to be backed by huge pages, so that a picture faults in
// by the 2 MB page; small ones come from the heap.

#include <cstddef>

namespace Platform
{
// Blocks from this size on are mappings of their own.
constexpr size_t PICTURE_MAPPING_BYTES = 2u << 20;

// The alignment of every block AllocatePictureMemory gives.
constexpr size_t PICTURE_MEMORY_ALIGN = 64;

// A block of uiBytes so aligned, all zero when bZeroed; NULL when
// there is no memory (or for 0 bytes).
void* AllocatePictureMemory(size_t uiBytes, bool bZeroed);
// Frees a block of AllocatePictureMemory, or any block of malloc,
// posix_memalign or calloc; nothing for NULL.
void FreePictureMemory(void* pv);
// True when the block is a mapping of its own.
bool IsPictureMapping(const void* pv);

// Call once at start-up, before pictures are made: the other large blocks
// (the image library's coder buffers) stay in the heap for the next
// picture instead of being fresh mappings each time. False when the
// allocator refused a setting (nothing else changes then).
bool KeepPictureMemory();
} // namespace Platform
