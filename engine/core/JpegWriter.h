#pragma once
// JPEG files written straight from our 8-bit rows through libjpeg, the
// library ImageMagick's JPEG coder drives, with the settings that coder
// chooses: byte for byte the file it writes for the same picture and
// quality, without its 16-bit copy of the picture (more than twice the size
// of ours) and the per-pixel conversions to and from it. The settings:
// - a picture whose every pixel is grey is written as one grey component,
//   else as three;
// - the standard tables scaled to the quality, all components at full
//   resolution from quality 90 on, libjpeg's default sampling below;
// - the fast integer transform up to quality 90, the accurate one above;
// - Huffman tables made for the picture (the coder's choice whenever its
//   memory limit holds the picture, which the program's limits ensure);
// - a JFIF header with the resolution in dots per inch.
//
// A picture worth splitting is written in bands of rows on every core; the
// bytes are the same as written in one pass.

#include "engine/core/PixelBuffer.h"

#include <vector>

// True for what this writer covers: 24-bit pixels, a quality of 1 to 100
// and a resolution of 1 to 65535 dpi each way. Anything else goes through
// ImageMagick.
bool JpegWriterCovers(const CPixelBuffer* pBuffer, int iQuality);

// The file's bytes; false, with rkBytes empty, for a picture the writer
// does not cover, one libjpeg refuses (a side above 65500) or when memory
// runs out.
bool JpegEncode(const CPixelBuffer* pBuffer, int iQuality, std::vector<unsigned char>& rkBytes);

// Pictures this process has written in bands, so that a test knows which
// way its picture went.
unsigned long JpegBandEncodes();
