#pragma once
// Picture files through ImageMagick's MagickCore: only the BMP, JPEG and GIF
// coders ever run, chosen by this code from the file's bytes (reading) or the
// path's extension (writing), never by ImageMagick from the path.

#include "engine/core/PixelBuffer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The program's picture limits, which the reader holds every picture to: the
// most pixels a picture may have, and the longest side one may have (a
// single row of that many pixels).
constexpr int64_t MAGICK_MAX_PIXELS = 17500000;
constexpr int64_t MAGICK_MAX_SIDE = MAGICK_MAX_PIXELS;
// Most frames an animation may have.
constexpr int MAGICK_MAX_FRAMES = 4096;
// The largest file a picture within those limits could need: eight bytes a
// pixel (twice a 32-bit BMP; quality-100 JPEG of noise stays well below) and
// a megabyte for headers, tables and markers. Larger files are refused
// before a byte of them is read.
constexpr uint64_t MAGICK_MAX_FILE_BYTES = (uint64_t)MAGICK_MAX_PIXELS * 8 + (1u << 20);

struct _Image;

// Reads the first frame of a BMP, JPEG or GIF file into the buffer as
// PF_BGRA32 (the file has alpha) or PF_BGR24, with its resolution in dpi.
// False, with the buffer as it was, for anything else, a damaged file or a
// picture beyond the limits above.
bool MagickReadFile(CPixelBuffer* pBuffer, const char* pcPath);
// The same from a file's bytes already in memory.
bool MagickReadBytes(CPixelBuffer* pBuffer, const unsigned char* pucData, size_t uiSize);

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
// A whole picture file's bytes, for decoding from memory, read once:
// false (no bytes) for a missing, empty or unreadable file, one that is not
// a regular file, or one larger than MAGICK_MAX_FILE_BYTES.
bool MagickReadFileBytes(const char* pcPath, std::vector<unsigned char>& rkData);
