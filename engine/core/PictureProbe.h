#pragma once
// The size of a BMP, JPEG or GIF picture from its first bytes, found the way
// the decoders find it, so that a size checked here is the size they go on
// to allocate:
//   JPEG  markers as the JPEG library reads them: bytes between markers that
//         are not 0xFF are passed over, and so is 0xFF followed by 0x00;
//         the first frame header (baseline, extended or progressive, Huffman
//         or arithmetic) gives the size.
//   GIF   blocks as ImageMagick's reader takes them: stray bytes are passed
//         over, extensions are skipped by their sub-blocks, and an extension
//         labelled ',' is followed by an image descriptor; a frame's image
//         data is read as its LZW decoder reads it, only as far as the
//         frame's pixels need, and the blocks go on from there.
//   BMP   the width and height of the info header, signed as the reader takes
//         them (16 bits in the 12-byte header, 32 bits otherwise).
// The kind comes from the bytes, never from a name. Every walk is bounded by
// the data and moves forward on every step.

#include <cstddef>
#include <cstdint>
#include <vector>

enum EPictureKind
{
    PICTURE_NONE = 0,
    PICTURE_JPEG = 1,
    PICTURE_BMP = 2,
    PICTURE_GIF = 3,
};

struct SPictureProbe
{
    int m_iKind = PICTURE_NONE;
    int64_t m_iWidth = 0;
    int64_t m_iHeight = 0;
    // Where the walk stopped: just past the JPEG frame header or the GIF
    // image descriptor and its colour table.
    size_t m_uiEnd = 0;
};

// The kind the bytes begin with (BMP "BM", JPEG FF D8 FF, GIF87a / GIF89a).
int PictureKindOf(const unsigned char* pucData, size_t uiSize);

// False (probe cleared) for anything but a complete header of one of the
// three kinds with a size of at least 1 x 1 that its decoder would accept.
bool ProbePicture(const unsigned char* pucData, size_t uiSize, SPictureProbe& rkProbe);

// JPEG: whether the markers from uiFrom on (past the frame header) run to an
// end-of-image marker as the decoder would read them, scans included.
bool JpegRunsToEnd(const unsigned char* pucData, size_t uiSize, size_t uiFrom);

// GIF: what the reader's block loop finds next.
enum EGifBlock
{
    GIF_BLOCK_IMAGE = 0,  // an image descriptor and its colour table
    GIF_BLOCK_END = 1,    // the trailer or the end of the data
    GIF_BLOCK_BROKEN = 2, // a block cut short, which the reader refuses
};
// GIF: the next image descriptor from rkPos on, as the reader's block loop
// finds it; rkPos moves past the descriptor and its local colour table.
int GifNextDescriptor(const unsigned char* pucData, size_t uiSize, size_t& rkPos, int64_t& riWidth,
                      int64_t& riHeight);
// GIF: past the sub-blocks that start at rkPos (up to and past the empty
// one, or to the end of the data).
void GifSkipSubBlocks(const unsigned char* pucData, size_t uiSize, size_t& rkPos);
// GIF: where the blocks start, past the screen descriptor and the global
// colour table; 0 when the data is too short for them.
size_t GifFirstBlock(const unsigned char* pucData, size_t uiSize);

struct SGifFrameSize
{
    int64_t m_iWidth;
    int64_t m_iHeight;
};

enum EGifWalk
{
    GIF_WALK_READ = 0,    // the frames the reader makes, resources allowing
    GIF_WALK_REFUSED = 1, // the reader refuses the file
    GIF_WALK_BEYOND = 2,  // the walk stopped at a limit
};
// GIF: every frame the reader makes of the bytes, in order, found as it
// finds them: its block loop, and each frame's image data read as its LZW
// decoder reads it, code by code and only as far as the frame's pixels
// need, so that the loop may take up again inside the frame's sub-blocks.
// REFUSED where the reader fails (a block cut short, a frame of no pixels,
// a code size above 12, data that ends before a frame is full, no frame);
// BEYOND, with the frames before it, at a frame of more than iMaxPixels
// pixels, beyond iMaxFrames frames or iMaxTotal pixels in all, so that the
// walk's own work stays within what the reader may do.
int GifWalkFrames(const unsigned char* pucData, size_t uiSize, int iMaxFrames, int64_t iMaxPixels,
                  int64_t iMaxTotal, std::vector<SGifFrameSize>& rkFrames);
