#pragma once
// The program holds several full-size pictures and replaces them on every
// step; with the allocator's defaults each picture-sized block is a fresh
// mapping whose pages fault in one by one and are given back at once.
// Keeping large blocks in the heap lets the next picture reuse pages that
// are already there.

namespace Platform
{
// Call once at start-up, before pictures are made. False when the allocator
// refused a setting (nothing else changes then).
bool KeepPictureMemory();
} // namespace Platform
