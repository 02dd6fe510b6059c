#pragma once
// GIF files byte by byte for the tests of the picture readers: a screen, an
// image descriptor, image data of a run of one colour, sub-blocks, and the
// frames ImageMagick's own decoder makes of a file.

#include "engine/core/MagickIO.h"
#include "support/ByteWriter.h"

#include <magick/MagickCore.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace TestGif
{
// "GIF89a", a 1 x 1 screen and a global table of two colours.
inline std::vector<uint8_t> Screen()
{
    return {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
}

// An image descriptor at (0, 0) without a colour table of its own.
inline void PutDescriptor(std::vector<uint8_t>& out, uint32_t width, uint32_t height)
{
    out.insert(out.end(), {0x2C, 0, 0, 0, 0});
    TestBytes::PutLe16(out, width);
    TestBytes::PutLe16(out, height);
    out.push_back(0);
}

// The bytes as sub-blocks of at most blockSize bytes, and the empty one.
inline void PutSubBlocks(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes,
                         size_t blockSize = 255)
{
    for (size_t at = 0; at < bytes.size(); at += blockSize)
    {
        const size_t n = bytes.size() - at < blockSize ? bytes.size() - at : blockSize;
        out.push_back((uint8_t)n);
        out.insert(out.end(), bytes.begin() + (long)at, bytes.begin() + (long)(at + n));
    }
    out.push_back(0);
}

// The LZW codes, packed, of `pixels` pixels of colour 0 with code size 2
// (which the caller writes before them): a clear code, then each code the
// string before it and one pixel more, as an encoder makes them, until the
// table is full, then its longest string again and again, and the end code.
// The code widths grow as the decoder's table does.
inline std::vector<uint8_t> ZeroRunCodes(int64_t pixels)
{
    std::vector<uint8_t> out;
    uint64_t bits = 0;
    int held = 0;
    auto put = [&](uint32_t code, int width)
    {
        bits |= (uint64_t)code << held;
        for (held += width; held >= 8; held -= 8, bits >>= 8)
            out.push_back((uint8_t)bits);
    };
    const uint32_t clear = 4, end = 5;
    int width = 3;
    uint32_t slot = 6, limit = 8;
    put(clear, width);
    put(0, width);
    for (int64_t left = pixels - 1; left > 0;)
    {
        // Code k (from 6 on) stands for k - 4 pixels; 0 for one.
        const uint32_t longest = slot < 4096 ? slot : 4095;
        const int64_t length = (int64_t)longest - 4;
        const uint32_t code = left >= length ? longest : left >= 2 ? (uint32_t)left + 4 : 0;
        put(code, width);
        left -= left >= length ? length : left;
        if (slot < 4096 && ++slot >= limit && width < 12)
        {
            width++;
            limit <<= 1;
        }
    }
    put(end, width);
    if (held > 0)
        out.push_back((uint8_t)bits);
    return out;
}

// What ImageMagick's own GIF decoder makes of the bytes, past every check
// of ours (under the limits the program sets it): each frame's width and
// height, and the severity of its complaint (0 for none).
inline int DecodeWithLibrary(const uint8_t* data, size_t size,
                             std::vector<std::pair<int64_t, int64_t>>& frames)
{
    frames.clear();
    MagickEnsureStarted();
    ImageInfo* info = AcquireImageInfo();
    ExceptionInfo* exception = AcquireExceptionInfo();
    CopyMagickString(info->magick, "GIF", MaxTextExtent);
    info->affirm = MagickTrue;
    Image* list = BlobToImage(info, data, size, exception);
    for (Image* frame = list; frame; frame = GetNextImageInList(frame))
        frames.emplace_back((int64_t)frame->columns, (int64_t)frame->rows);
    const int severity = list || exception->severity ? (int)exception->severity : ErrorException;
    if (list)
        DestroyImageList(list);
    DestroyImageInfo(info);
    DestroyExceptionInfo(exception);
    return severity;
}

// The frames the decoder reads, or false (and none) when it fails.
inline bool DecodedFrames(const uint8_t* data, size_t size,
                          std::vector<std::pair<int64_t, int64_t>>& frames)
{
    if (DecodeWithLibrary(data, size, frames) < ErrorException)
        return true;
    frames.clear();
    return false;
}
} // namespace TestGif
