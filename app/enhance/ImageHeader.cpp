/*
 * Answers a picture's kind and size from its bytes. The path form reads the file, up to
 * MAGICK_MAX_FILE_BYTES, and hands the bytes to the memory form; on failure both leave the header
 * at NONE, 0 x 0.
 */
#include "app/enhance/ImageHeader.h"

#include "platform/win/FileBytes.h"
#include "engine/core/MagickIO.h"
#include "engine/core/PictureProbe.h"

#include <vector>

// The probe's kind goes into m_iType unconverted, so the values must match.
static_assert((int)IMAGE_HEADER_JPEG == (int)PICTURE_JPEG &&
                  (int)IMAGE_HEADER_BMP == (int)PICTURE_BMP &&
                  (int)IMAGE_HEADER_GIF == (int)PICTURE_GIF,
              "the header kinds are the probe's");

bool ReadImageHeader(const unsigned char* data, size_t size, SImageHeader& header)
{
    header = SImageHeader();
    SPictureProbe probe;
    if (!data || !ProbePicture(data, size, probe))
        return false;
    header.m_iType = probe.m_iKind;
    header.m_iWidth = probe.m_iWidth;
    header.m_iHeight = probe.m_iHeight;
    return true;
}

bool ReadImageHeader(const char* path, SImageHeader& header)
{
    header = SImageHeader();
    std::vector<unsigned char> bytes;
    if (ReadRegularFile(path, MAGICK_MAX_FILE_BYTES, bytes) != FILE_READ_OK)
        return false;
    return ReadImageHeader(bytes.data(), bytes.size(), header);
}
