#pragma once
// Picture files through ImageMagick's MagickCore: only the BMP, JPEG and GIF
// coders ever run, chosen by this code from the file's bytes (reading) or the
// path's extension (writing), never by ImageMagick from the path.

#include "engine/core/PixelBuffer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The program's own picture limits: the most pixels a picture may have,
// and the longest side, the longest every type the program writes can hold
// (a JPEG's). MagickLimits() holds every picture to them.
constexpr int64_t MAGICK_MAX_PIXELS = 17500000;
constexpr int64_t MAGICK_MAX_SIDE = 65500;
// Most frames an animation may have.
constexpr int MAGICK_MAX_FRAMES = 4096;

// One set of limits for every picture, read or written, whatever its type:
// the program's own, which are also set as the image library's at start-up;
// where the system's policy for the library holds it to less, the program
// holds every picture to that too, so that a picture read can be written in
// every type and the library never refuses one the program takes.
struct SMagickLimits
{
    int64_t m_iMaxWidth;
    int64_t m_iMaxHeight;
    int64_t m_iMaxPixels;
    // An animation's frames: how many, and their pixels together.
    int m_iMaxFrames;
    int64_t m_iMaxFramePixels;
};
// The limits (the library is started for them).
const SMagickLimits& MagickLimits();
// True for a picture of that size within MagickLimits().
bool MagickPictureFits(int64_t iWidth, int64_t iHeight);
// The largest file a picture within those limits could need: eight bytes a
// pixel (twice a 32-bit BMP; quality-100 JPEG of noise stays well below) and
// a megabyte for headers, tables and markers. Larger files are refused
// before a byte of them is read.
constexpr uint64_t MAGICK_MAX_FILE_BYTES = (uint64_t)MAGICK_MAX_PIXELS * 8 + (1u << 20);

struct _Image;

// Reads the first frame of a BMP, JPEG or GIF file into the buffer as
// PF_BGRA32 (the file has alpha) or PF_BGR24, with its resolution in dpi.
// False, with the buffer as it was, for anything else, a damaged file or a
// picture beyond MagickLimits().
bool MagickReadFile(CPixelBuffer* pBuffer, const char* pcPath);
// The same from a file's bytes already in memory.
bool MagickReadBytes(CPixelBuffer* pBuffer, const unsigned char* pucData, size_t uiSize);

// An ImageMagick image of a PF_BGRA32 or PF_BGR24 buffer with its dpi as
// resolution; NULL for other formats or beyond MagickLimits(). The caller
// destroys it (DestroyImage).
_Image* MagickMakeImage(const CPixelBuffer* pBuffer);

// Writes the buffer as JPEG (.jpg, .jpeg, .jpe), BMP (.bmp) or GIF (.gif),
// any case (PictureTypes.h); another extension, or a picture beyond
// MagickLimits(), is refused before anything is written. A quality of 0..100 applies to JPEG;
// a negative one keeps ImageMagick's default.
bool MagickWriteFile(CPixelBuffer* pBuffer, const char* pcPath, int iQuality);

// Resizes a 24- or 32-bit buffer with ImageMagick's default filter; the
// target is (re)created in the source's format. Source and target are
// both held to MagickLimits().
bool MagickZoom(CPixelBuffer* pSource, int iWidth, int iHeight, CPixelBuffer* pTarget);

// Starts the image library once for the process; later calls do nothing.
void MagickEnsureStarted();
// A whole picture file's bytes, for decoding from memory, read once:
// false (no bytes) for a missing, empty or unreadable file, one that is not
// a regular file, or one larger than MAGICK_MAX_FILE_BYTES.
bool MagickReadFileBytes(const char* pcPath, std::vector<unsigned char>& rkData);
