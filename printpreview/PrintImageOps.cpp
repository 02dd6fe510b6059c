/*
 * Stretches and blurs pixel buffers directly in memory. The stretch first cuts the request down to
 * the part visible on each axis, then copies whole pixels through a table of source columns. The
 * blur makes two running-sum passes, along the rows into a middle buffer and then down the
 * columns. When source and target are the same, both build their result in a separate buffer, so
 * that they don't read pixels they have already overwritten. The image functions at the end pass
 * on the pixel buffers of their pictures.
 */
#include "printpreview/PrintImageOps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

bool PixelBufferStretchCopy(CPixelBuffer* target, int dstX, int dstY, int dstW, int dstH,
                            const CPixelBuffer* source, int srcX, int srcY, int srcW, int srcH)
{
    if (!target || !source || target->m_iFormat != source->m_iFormat ||
        !PixelBufferHasPixels(target) || !PixelBufferHasPixels(source) || srcW <= 0 || srcH <= 0)
        return false;
    // An empty destination counts as success with nothing drawn, whereas an empty source
    // rectangle, refused above, would mean dividing by zero below.
    if (dstW <= 0 || dstH <= 0)
        return true;

    const float scaleX = (float)dstW / (float)srcW;
    const float scaleY = (float)dstH / (float)srcH;

    // Per axis, in destination scale: the first destination pixel inside the
    // buffer, and the source position it stands for. Destination pixels cut
    // off on the left (or top) move the source start with them, and a source
    // rectangle that starts outside its buffer moves the destination start.
    auto Span = [](int dst, int srcLen, int src, int srcBufLen, int dstBufLen, float scale,
                   int& dst0, int& pos0) -> int64_t
    {
        // Example with scale 2, dst -10 and src 4: origin is 8, d0 is 0 and p0 is 18, so the first
        // visible column reads source column 9, five past the start, for the ten pixels cut off.
        const int64_t origin = (int64_t)(src * scale);
        int64_t d0 = std::max(dst, 0);
        int64_t p0 = origin + (d0 - dst);
        if (p0 < 0)
        {
            // With scale 2, dst 0 and src -3, p0 is -6: the copy starts at destination pixel 6
            // from source position 0, and the six pixels before it keep their content.
            d0 -= p0;
            p0 = 0;
        }
        // A destination start too large for an int lies beyond the buffer, so the span returned is
        // negative and the limited value is not used.
        dst0 = (int)std::min<int64_t>(d0, INT32_MAX);
        pos0 = (int)std::min<int64_t>(p0, INT32_MAX);
        // What is left of the rectangle, of the source buffer and of the
        // destination buffer from there.
        return std::min({(int64_t)(srcLen * scale) - (p0 - origin),
                         (int64_t)(srcBufLen * scale) - p0, (int64_t)dstBufLen - d0});
    };
    int dx0 = 0, cx0 = 0, dy0 = 0, cy0 = 0;
    const int64_t cols =
        Span(dstX, srcW, srcX, source->m_iWidth, target->m_iWidth, scaleX, dx0, cx0);
    const int64_t rows =
        Span(dstY, srcH, srcY, source->m_iHeight, target->m_iHeight, scaleY, dy0, cy0);
    // A rectangle wholly outside either buffer is no failure; there is just nothing to copy.
    if (cols <= 0 || rows <= 0)
        return true;

    if (source == target)
    {
        // Subtracting dx0 and dy0 moves the visible part to the temporary's corner and keeps the
        // source positions: dstX 30 with dx0 30 becomes 0. The nested call has two different
        // buffers, so it doesn't come back into this branch.
        CPixelBuffer temp = PixelBufferShellOf(target);
        temp.m_sStorage = PS_HEAP;
        if (!PixelBufferCreate(&temp, (int)cols, (int)rows, target->m_iFormat, 0))
            return false;
        // The same walk into the temporary at its origin, then one blit.
        const bool done = PixelBufferStretchCopy(&temp, dstX - dx0, dstY - dy0, dstW, dstH, source,
                                                 srcX, srcY, srcW, srcH) &&
                          PixelBufferBlit(target, dx0, dy0, &temp, 0, 0, (int)cols, (int)rows);
        // Reached whether or not the copy and the blit worked, so the temporary is released either
        // way.
        PixelBufferDestroy(&temp);
        return done;
    }

    const float stepX = 1.0f / scaleX;
    const float stepY = 1.0f / scaleY;
    // Every row uses the same source columns, so they are worked out once. Enlarging 2.5 times,
    // positions 0 to 4 take columns 0, 0, 0, 1, 1.
    std::vector<int> columns((size_t)cols);
    for (int64_t i = 0; i < cols; ++i)
    {
        const int col = (int)std::floor((float)(cx0 + i) * stepX);
        // Rounding in the float product could give an index just past the last column, which would
        // read outside the row.
        columns[(size_t)i] = std::clamp(col, 0, source->m_iWidth - 1);
    }

    // The locks last until the function returns, because src and dst point into the locked blocks.
    CBlockLock srcLock(source->m_uiBlock);
    CBlockLock dstLock(target->m_uiBlock);
    const unsigned char* src = srcLock.GetPointer(source->m_pucPixels);
    unsigned char* dst = dstLock.GetPointer(target->m_pucPixels);
    if (!src || !dst)
        return false;
    // One pixel size serves both buffers, since their formats were found equal above.
    const int bpp = source->m_iBytesPerPixel;
    for (int64_t j = 0; j < rows; ++j)
    {
        const int row =
            std::clamp((int)std::floor((float)(cy0 + j) * stepY), 0, source->m_iHeight - 1);
        const unsigned char* srcRow = src + (size_t)row * source->m_iStride;
        // The offsets are computed as size_t, so a large picture can't overflow an int.
        unsigned char* out = dst + (size_t)(dy0 + j) * target->m_iStride + (size_t)dx0 * bpp;
        for (int64_t i = 0; i < cols; ++i, out += bpp)
            memcpy(out, srcRow + (size_t)columns[(size_t)i] * bpp, (size_t)bpp);
    }
    return true;
}

namespace
{
// One pass of running sums over lines of pixels: `lines` lines of `length`
// pixels, pixel k of line l at l * lineStep + k * pixelStep bytes.
template <int CHANNELS>
void BoxPass(const unsigned char* src, unsigned char* dst, int lines, int length,
             size_t srcLineStep, size_t srcPixelStep, size_t dstLineStep, size_t dstPixelStep,
             int radius, const std::vector<float>& reciprocal)
{
    // Each pixel costs the same whatever the radius, because the window's sum is updated rather
    // than added up anew.
    for (int l = 0; l < lines; ++l)
    {
        const unsigned char* in = src + (size_t)l * srcLineStep;
        unsigned char* out = dst + (size_t)l * dstLineStep;
        // The sums are whole numbers, which a float holds exactly up to 16,777,216, so adding and
        // subtracting builds up no error below that.
        float sum[CHANNELS] = {};
        int count = 0;
        // The window of pixel 0 holds pixels 0 .. r.
        for (int k = 0; k <= radius && k < length; ++k, ++count)
        {
            for (int c = 0; c < CHANNELS; ++c)
                sum[c] += in[(size_t)k * srcPixelStep + c];
        }
        for (int k = 0; k < length; ++k)
        {
            const float scale = reciprocal[(size_t)count];
            for (int c = 0; c < CHANNELS; ++c)
                out[(size_t)k * dstPixelStep + c] = (unsigned char)(sum[c] * scale);
            // Slide: pixel k + r + 1 enters, pixel k - r leaves.
            const int enter = k + radius + 1, leave = k - radius;
            if (enter < length)
            {
                for (int c = 0; c < CHANNELS; ++c)
                    sum[c] += in[(size_t)enter * srcPixelStep + c];
                ++count;
            }
            // A negative index was never added to the sum, so it must not be subtracted or counted
            // either.
            if (leave >= 0)
            {
                for (int c = 0; c < CHANNELS; ++c)
                    sum[c] -= in[(size_t)leave * srcPixelStep + c];
                --count;
            }
        }
    }
}

template <int CHANNELS> bool BoxBlur(CPixelBuffer* source, float radius, CPixelBuffer* target)
{
    // CHANNELS has to match the pixel size, as the passes use it as their step from pixel to
    // pixel.
    if (!source || !PixelBufferHasPixels(source) || source->m_iBytesPerPixel != CHANNELS)
        return false;
    const bool inPlace = !target || target == source;
    // Working in place, result collects the output and the source keeps its pixels until the very
    // end.
    CPixelBuffer result = PixelBufferShellOf(source);
    CPixelBuffer* output = inPlace ? &result : target;

    const int width = source->m_iWidth, height = source->m_iHeight;
    CPixelBuffer middle = PixelBufferShellOf(source);
    middle.m_sStorage = PS_HEAP;
    if (!PixelBufferCreate(&middle, width, height, source->m_iFormat, 0) ||
        !PixelBufferCreate(output, width, height, source->m_iFormat, 0))
    {
        // Either creation may have failed; result is released here even when the output goes to
        // the caller's target.
        PixelBufferDestroy(&middle);
        PixelBufferDestroy(&result);
        return false;
    }
    // The creation call is given only size and format, so the resolution is carried over
    // separately.
    output->m_iDpiX = source->m_iDpiX;
    output->m_iDpiY = source->m_iDpiY;

    // A radius of 1.6 gives 2, and 0.4 gives 0, which copies the pixels unchanged. Negative values
    // and NaN also end at 0. The limit is applied before the cast, as a float beyond the int range
    // can't be converted.
    const float rounded = radius + 0.5f;
    const int radiusPixels = rounded > 0.0f ? (int)std::min(rounded, 65536.0f) : 0;
    // The window holds at most 2r + 1 pixels and the count is used as the index: radius 2 needs
    // entries up to 5, so six in all. Entry 0 is not used.
    std::vector<float> reciprocal((size_t)2 * radiusPixels + 2, 0.0f);
    for (size_t n = 1; n < reciprocal.size(); ++n)
        reciprocal[n] = 1.0f / (float)n;

    bool done = false;
    {
        // The inner block releases the locks before the buffers are destroyed or handed over
        // below.
        CBlockLock srcLock(source->m_uiBlock);
        CBlockLock midLock(middle.m_uiBlock);
        CBlockLock outLock(output->m_uiBlock);
        const unsigned char* src = srcLock.GetPointer(source->m_pucPixels);
        unsigned char* mid = midLock.GetPointer(middle.m_pucPixels);
        unsigned char* out = outLock.GetPointer(output->m_pucPixels);
        if (src && mid && out)
        {
            BoxPass<CHANNELS>(src, mid, height, width, (size_t)source->m_iStride, CHANNELS,
                              (size_t)middle.m_iStride, CHANNELS, radiusPixels, reciprocal);
            // The same pass with the steps swapped: a line is now a column, lines lie one pixel
            // apart, and the next pixel is one stride further on.
            BoxPass<CHANNELS>(mid, out, width, height, CHANNELS, (size_t)middle.m_iStride, CHANNELS,
                              (size_t)output->m_iStride, radiusPixels, reciprocal);
            done = true;
        }
    }
    PixelBufferDestroy(&middle);
    if (!inPlace)
        return done;
    if (!done)
    {
        PixelBufferDestroy(&result);
        return false;
    }
    // Only here does the source change, after both passes have succeeded.
    return PixelBufferAdoptResult(source, &result);
}
} // namespace

bool BoxBlurBgra(CPixelBuffer* src, float radius, CPixelBuffer* target)
{
    // The fourth byte is averaged just like the other three.
    return BoxBlur<4>(src, radius, target);
}

bool BoxBlurBgr(CPixelBuffer* src, float radius, CPixelBuffer* target)
{
    return BoxBlur<3>(src, radius, target);
}

bool PixelBufferBoxBlur(CPixelBuffer* src, float radius, CPixelBuffer* target)
{
    if (!src)
        return false;
    switch (src->m_iFormat)
    {
    case PF_BGRA32:
        return BoxBlurBgra(src, radius, target);
    case PF_BGR24:
        return BoxBlurBgr(src, radius, target);
    default:
        return false;
    }
}

bool ImageStretchCopy(KD::CImage* target, int dstX, int dstY, int dstW, int dstH,
                      const KD::CImage* source, int srcX, int srcY, int srcW, int srcH)
{
    // The same picture on both sides gives the same buffer address, which selects the path through
    // the temporary.
    return target && source &&
           PixelBufferStretchCopy(&target->m_kPixels, dstX, dstY, dstW, dstH, &source->m_kPixels,
                                  srcX, srcY, srcW, srcH);
}

bool ImageBoxBlur(KD::CImage* image, float radius, KD::CImage* target)
{
    // Without a target picture a null buffer is passed on, which blurs the image in place.
    return image &&
           PixelBufferBoxBlur(&image->m_kPixels, radius, target ? &target->m_kPixels : nullptr);
}
