#pragma once
// Picture dimensions read from the first bytes of a BMP, JPEG or GIF file,
// without decoding it, so that a picture that is too large is refused before
// any pixel memory is taken. The bytes are walked as the decoders walk them
// (engine/core/PictureProbe.h), so the size found is the size they would
// allocate; the kind is told by the bytes, never by the extension.

#include <cstddef>
#include <cstdint>

enum ImageHeaderType
{
    IMAGE_HEADER_NONE = 0,
    IMAGE_HEADER_JPEG = 1,
    IMAGE_HEADER_BMP = 2,
    IMAGE_HEADER_GIF = 3,
};

struct SImageHeader
{
    int m_iType = IMAGE_HEADER_NONE;
    int64_t m_iWidth = 0;
    int64_t m_iHeight = 0;
};

// False for bytes that do not hold a complete BMP, JPEG or GIF header; the
// walk never reads past them and takes time in proportion to them.
bool ReadImageHeader(const unsigned char* data, size_t size, SImageHeader& header);
// The same for a file, read once within the largest picture file's size; a
// file that is not a regular file is refused without waiting.
bool ReadImageHeader(const char* path, SImageHeader& header);
