// Feeds arbitrary bytes to the picture readers as a picture file's contents:
// the view's header probe, the decoder and the animated-frame reader. Every
// picture decoded must have the size the probe found for it, and an
// animation's first frame too; any other size traps.

#include "app/enhance/ImageHeader.h"
#include "engine/core/Image.h"
#include "engine/core/MagickIO.h"
#include "engine/scene/MagickFrames.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SImageHeader header;
    const bool probed = ReadImageHeader(data, size, header);

    KD::CImage picture;
    if (picture.LoadMemory(data, size))
    {
        const CPixelBuffer& pixels = picture.m_kPixels;
        if (!probed || pixels.m_iWidth != header.m_iWidth || pixels.m_iHeight != header.m_iHeight)
            __builtin_trap();
        if ((int64_t)pixels.m_iWidth * pixels.m_iHeight > MAGICK_MAX_PIXELS)
            __builtin_trap();
    }

    std::vector<SMagickFrame> frames;
    if (MagickReadFramesBytes(data, size, PS_HEAP, frames))
    {
        if (frames.empty() || frames.size() > (size_t)MAGICK_MAX_FRAMES || !frames[0].spkImage)
            __builtin_trap();
        const CPixelBuffer& first = frames[0].spkImage->m_kPixels;
        if (!probed || first.m_iWidth != header.m_iWidth || first.m_iHeight != header.m_iHeight)
            __builtin_trap();
    }
    return 0;
}
