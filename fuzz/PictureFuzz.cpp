// Feeds arbitrary bytes to the picture readers as a picture file's contents:
// the view's header probe, the decoder and the animated-frame reader. Every
// picture decoded must have the size the probe found for it, and an
// animation's first frame too; any other size traps. The picture is decoded
// twice, on one thread and split into bands on three (JPEG files in bands
// of rows, each band skipping the rows before it): both must give the same
// answer and the same pixels. A GIF's frames, as the image library's own
// decoder makes them, must be the frames the walk before it found, in
// number and size; a walk that refuses a file the decoder reads traps too.

#include "app/enhance/ImageHeader.h"
#include "engine/core/Image.h"
#include "engine/core/MagickIO.h"
#include "engine/core/PictureProbe.h"
#include "engine/scene/MagickFrames.h"
#include "platform/parallel/WorkerPool.h"
#include "support/GifBytes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
bool LoadOn(int threads, const uint8_t* data, size_t size, KD::CImage& picture)
{
    Platform::SetSplitThreshold(threads > 1 ? 0 : -1);
    Platform::SetWorkerThreads(threads);
    return picture.LoadMemory(data, size);
}

bool SamePixels(const CPixelBuffer& a, const CPixelBuffer& b)
{
    if (a.m_iWidth != b.m_iWidth || a.m_iHeight != b.m_iHeight || a.m_iFormat != b.m_iFormat ||
        a.m_iBytesPerPixel != b.m_iBytesPerPixel)
        return false;
    CBlockLock lockA(a.m_uiBlock), lockB(b.m_uiBlock);
    const unsigned char* rowA = lockA.GetPointer(a.m_pucPixels);
    const unsigned char* rowB = lockB.GetPointer(b.m_pucPixels);
    if (!rowA || !rowB)
        return false;
    const size_t bytes = (size_t)a.m_iWidth * (size_t)a.m_iBytesPerPixel;
    for (int y = 0; y < a.m_iHeight; y++, rowA += a.m_iStride, rowB += b.m_iStride)
        if (memcmp(rowA, rowB, bytes) != 0)
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SImageHeader header;
    const bool probed = ReadImageHeader(data, size, header);

    KD::CImage picture, split;
    const bool loaded = LoadOn(1, data, size, picture);
    if (LoadOn(3, data, size, split) != loaded ||
        (loaded && !SamePixels(picture.m_kPixels, split.m_kPixels)))
        __builtin_trap();
    Platform::SetWorkerThreads(0);
    Platform::SetSplitThreshold(-1);
    if (loaded)
    {
        const CPixelBuffer& pixels = picture.m_kPixels;
        if (!probed || pixels.m_iWidth != header.m_iWidth || pixels.m_iHeight != header.m_iHeight)
            __builtin_trap();
        if (!MagickPictureFits(pixels.m_iWidth, pixels.m_iHeight))
            __builtin_trap();
    }

    if (PictureKindOf(data, size) == PICTURE_GIF)
    {
        std::vector<SGifFrameSize> walked;
        const SMagickLimits& limits = MagickLimits();
        const int walk = GifWalkFrames(data, size, limits.m_iMaxFrames, limits.m_iMaxPixels,
                                       limits.m_iMaxFramePixels, walked);
        std::vector<std::pair<int64_t, int64_t>> found, decoded;
        for (const SGifFrameSize& frame : walked)
            found.emplace_back(frame.m_iWidth, frame.m_iHeight);
        if (walk != GIF_WALK_BEYOND && TestGif::DecodedFrames(data, size, decoded) &&
            (walk != GIF_WALK_READ || found != decoded))
            __builtin_trap();
    }

    std::vector<SMagickFrame> frames;
    const unsigned long misses = MagickFrameWalkMisses();
    const bool framesRead = MagickReadFramesBytes(data, size, PS_HEAP, frames);
    if (MagickFrameWalkMisses() != misses)
        __builtin_trap();
    if (framesRead)
    {
        if (frames.empty() || frames.size() > (size_t)MagickLimits().m_iMaxFrames ||
            !frames[0].spkImage)
            __builtin_trap();
        const CPixelBuffer& first = frames[0].spkImage->m_kPixels;
        if (!probed || first.m_iWidth != header.m_iWidth || first.m_iHeight != header.m_iHeight)
            __builtin_trap();
    }
    return 0;
}
