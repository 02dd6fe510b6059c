#pragma once
// Picture files through ImageMagick's MagickCore: only the BMP, JPEG and GIF
// coders ever run, chosen by this code from the file's bytes (reading) or the
// path's extension (writing), never by ImageMagick from the path.

#include "engine/core/PixelBuffer.h"

#include <vector>

struct _Image;

// Reads the first frame of a BMP, JPEG or GIF file into the buffer as
// PF_BGRA32 (the file has alpha) or PF_BGR24, with its resolution in dpi.
// False, with the buffer as it was, for anything else or a damaged file.
bool MagickReadFile(CPixelBuffer* pBuffer, const char* pcPath);

// An ImageMagick image of a PF_BGRA32 or PF_BGR24 buffer with its dpi as
// resolution; NULL for other formats. The caller destroys it (DestroyImage).
_Image* MagickMakeImage(const CPixelBuffer* pBuffer);

// Writes the buffer as JPEG (.jpg, .jpeg, .jpe), BMP (.bmp) or GIF (.gif),
// any case; another extension is refused. A quality of 0..100 applies to
// JPEG; a negative one keeps ImageMagick's default.
bool MagickWriteFile(CPixelBuffer* pBuffer, const char* pcPath, int iQuality);

// Resizes a 24- or 32-bit buffer with ImageMagick's default filter; the
// target is (re)created in the source's format.
bool MagickZoom(CPixelBuffer* pSource, int iWidth, int iHeight, CPixelBuffer* pTarget);

// Starts the image library once for the process; later calls do nothing.
void MagickEnsureStarted();
// A whole file's bytes, for decoding from memory: false for a missing,
// empty or unreadable file or one too large to hold.
bool MagickReadFileBytes(const char* pcPath, std::vector<unsigned char>& rkData);
