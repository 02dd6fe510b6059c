#pragma once
// libjpeg makes a memory manager first whenever a compressor or a
// decompressor is made. The tests take that step over, so that they can
// have it fail as it fails when memory runs out.

// The iNth manager made from now fails (0: none fails).
void FailJpegMemoryManager(int iNth);
// Managers made since the process started.
int JpegMemoryManagersMade();
