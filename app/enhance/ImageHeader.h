#pragma once
// Picture dimensions read from the first bytes of a BMP, JPEG or GIF file,
// without decoding it, so that a picture that is too large is refused before
// any pixel memory is taken. The kind is told by the bytes, as the decoder
// tells it, never by the extension.

#include <cstdint>
#include <cstdio>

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

// False for a file that cannot be read or whose header is not a complete
// BMP, JPEG or GIF header; every read is bounded by the file's size.
bool ReadImageHeader(const char* path, SImageHeader& header);
bool ReadImageHeader(FILE* file, SImageHeader& header);
