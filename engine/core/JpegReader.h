#pragma once
// JPEG files read straight into our 8-bit rows through libjpeg, the library
// ImageMagick's JPEG coder drives, with the settings that coder leaves as
// libjpeg sets them: the accurate integer transform, smooth upsampling of
// the colour components and, for progressive files, block smoothing. The
// same pixels as that coder gives, without its 16-bit copy of the picture
// and the conversions to and from it. Covered: grey files and colour files
// coded as YCbCr; anything else (CMYK, other colour spaces) and any file
// libjpeg has a warning about (damaged or cut data) is left to ImageMagick,
// so that such files read exactly as they did.

#include "engine/core/PixelBuffer.h"

#include <cstddef>

// Decodes the file into pBuffer, a buffer without pixels whose storage and
// row alignment the picture is made in, as PF_BGR24; false, with pBuffer
// still without pixels, for a file the reader does not cover or cannot
// read. The resolution is not read here.
bool JpegDecode(const unsigned char* pucData, size_t uiSize, CPixelBuffer* pBuffer);

// Files this process has decoded in bands of rows on several threads, so
// that a test knows which way its file went.
unsigned long JpegBandDecodes();
