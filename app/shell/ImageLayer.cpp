/*
 * Draws picture layers in two ways: at native scale onto a 32-bit composite with an integer
 * "over", and zoomed onto a 24-bit target with supersampling. Both paths first clip a box in
 * canvas pixels, return success when nothing is left of it, and only then touch pixels through
 * RunOnPixels. Plain and background layers share these routines and differ in a flag telling
 * whether the pixels carry their own alpha. That flag has to agree with the stored format, which
 * is why each class converts to its own format when it takes a picture.
 */
#include "app/shell/ImageLayer.h"

#include "platform/parallel/WorkerPool.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
// Float to int by truncation toward zero, kept inside a range where the
// coordinate arithmetic below cannot overflow.
int TruncToInt(float f)
{
    constexpr float limit = 1073741824.0f; // 2^30
    // NaN is the only value unequal to itself. It has to go before the cast, which is undefined
    // for NaN and for values outside int's range.
    if (!(f == f))
        return 0;
    if (f >= limit)
        return 1 << 30;
    if (f <= -limit)
        return -(1 << 30);
    return (int)f;
}

int Clamp255(int i)
{
    return i < 0 ? 0 : (i > 255 ? 255 : i);
}

// One sample over a target channel: a = 0 keeps the target, a = 255 takes
// the source, otherwise the target moves (a + 1) / 256 of the way.
inline int BlendChannel(int target, int source, int alpha)
{
    // The general formula is not neutral at 0, because the shift rounds a negative difference
    // down: target 200 and source 100 would give 199.
    if (alpha == 0)
        return target;
    if (alpha == 255)
        return source;
    // Target 100, source 200, alpha 127: 128 * 100 >> 8 is 50, so the result is 150.
    return target + (((alpha + 1) * (source - target)) >> 8);
}

// Source row advance: integer steps with a float fraction carried.
struct CStepper
{
    // The fraction starts in [0, 1) and each added fraction is below 1, so their sum stays under 2
    // and a single carry in Advance is enough.
    int iPos;
    float fFrac;
    void Advance(int step, float stepFrac)
    {
        iPos += step;
        fFrac += stepFrac;
        if (fFrac >= 1.0f)
        {
            iPos++;
            fFrac -= 1.0f;
        }
    }
};

// Any value other than PS_TEMPFILE falls back to the heap, so a layer holds one of two known
// storage kinds.
int StorageOf(int storage)
{
    return storage == PS_TEMPFILE ? PS_TEMPFILE : PS_HEAP;
}

// Narrows the box to the caller's rectangle, when there is one; false when
// nothing is left to draw.
bool ClipToRect(const RECT* rect, int64_t& l, int64_t& t, int64_t& r, int64_t& b)
{
    if (rect)
    {
        // The box only ever shrinks here. Its edges are 64-bit so that callers can add an offset
        // and a size without overflow.
        l = std::max<int64_t>(l, rect->left);
        t = std::max<int64_t>(t, rect->top);
        r = std::min<int64_t>(r, rect->right);
        b = std::min<int64_t>(b, rect->bottom);
    }
    return l < r && t < b;
}
} // namespace

int LayerSupersampling(float zoom)
{
    const float step = 1.0f / zoom;
    const float samples = step * 1.9f;
    // The negated test also sends NaN and positive infinity to 16, keeping them away from the
    // cast.
    if (!(samples < 16.0f))
        return 16;
    // Zoom 1 gives 1.9 and so 1 sample; zoom 0.5 gives 3.8 and so 3; zoom 0.25 gives 7.6 and so 7.
    // Enlarged views fall below 1 and are raised to it.
    const int n = (int)samples;
    return n < 1 ? 1 : n;
}

bool LayerDrawScaled(CPixelBuffer* target, const POINT& origin, float zoom, const RECT* rect,
                     CPixelBuffer* source, int placeX, int placeY, int alpha)
{
    if (!target || !source || target->m_iFormat != PF_BGR24 || !PixelBufferHasPixels(target))
        return false;
    if (!(zoom > 0.0f) || !std::isfinite(zoom))
        return false;
    // An empty source is not an error: there is nothing to draw, so the target stays as it is and
    // the call succeeds.
    if (!PixelBufferHasPixels(source) || source->m_iWidth < 1 || source->m_iHeight < 1)
        return true;
    if (source->m_iFormat != PF_BGRA32 && source->m_iFormat != PF_BGR24)
        return false;
    // A negative alpha reads the fourth byte of each source pixel, which a 24-bit picture does not
    // have.
    if (alpha < 0 && source->m_iFormat != PF_BGRA32)
        return false;
    if (alpha == 0)
        return true; // every sample keeps the target

    // Region in zoomed-canvas pixels: the target, the rect and the source's
    // zoomed extent.
    const int zx = TruncToInt((float)placeX * zoom);
    const int zy = TruncToInt((float)placeY * zoom);
    const int zw = TruncToInt((float)source->m_iWidth * zoom);
    const int zh = TruncToInt((float)source->m_iHeight * zoom);
    // With zoom 0.5, a picture 100 wide placed at 10 covers zoomed columns 5 to 55. A target 200
    // wide with its origin at 20 then draws columns 20 to 55, a region of 35.
    int64_t l = std::max<int64_t>(origin.x, zx);
    int64_t t = std::max<int64_t>(origin.y, zy);
    int64_t r = std::min<int64_t>((int64_t)origin.x + target->m_iWidth, (int64_t)zx + zw);
    int64_t b = std::min<int64_t>((int64_t)origin.y + target->m_iHeight, (int64_t)zy + zh);
    if (!ClipToRect(rect, l, t, r, b))
        return true;
    const int regionW = (int)(r - l);
    const int regionH = (int)(b - t);

    const float step = 1.0f / zoom;
    const int n = LayerSupersampling(zoom);
    // The n samples of a target pixel are spread evenly over the source pixels it covers: at zoom
    // 0.5 the step is 2 and n is 3, so samples lie about 0.67 source pixels apart.
    const float subStep = step / (float)n;
    const int wholeSubStep = TruncToInt(subStep);
    const float subFrac = subStep - (float)wholeSubStep;

    // Converts the clipped edge back to source pixels. It cannot be negative, since l is at least
    // zx; in the example above it is (20 - 5) * 2 = 30.
    const float startX = (float)(l - zx) * step;
    const float startY = (float)(t - zy) * step;
    const int srcBpp = source->m_iBytesPerPixel;
    const int maxX = source->m_iWidth - 1;
    const int maxY = source->m_iHeight - 1;

    // Every target row steps through the same sample columns, and the
    // samples of a row come from the same source rows whatever the column:
    // both are stepped once here. A float step may carry a sample one pixel
    // past the edge; it reads the edge pixel instead.
    std::vector<int> columns((size_t)regionW * n);
    {
        // At zoom 2 the step is 0.5 with one sample, so a start of 0 yields source columns 0, 0,
        // 1, 1 and each pixel is shown twice.
        CStepper x{TruncToInt(startX), startX - (float)TruncToInt(startX)};
        for (int& column : columns)
        {
            // Kept as a byte offset within a row, ready to add to a row pointer.
            column = std::clamp(x.iPos, 0, maxX) * srcBpp;
            x.Advance(wholeSubStep, subFrac);
        }
    }
    std::vector<int> rows((size_t)regionH * n);
    {
        CStepper y{TruncToInt(startY), startY - (float)TruncToInt(startY)};
        for (int& row : rows)
        {
            // Kept as a row number, unlike the columns; the stride is applied when the row is
            // read.
            row = std::clamp(y.iPos, 0, maxY);
            y.Advance(wholeSubStep, subFrac);
        }
    }
    // A sample at full alpha takes the source's colour whatever the target.
    const bool opaque = alpha == 255;

    return RunOnPixels(
        source, target,
        [&](const unsigned char* src, unsigned char* dst)
        {
            const size_t dstX = (size_t)(l - origin.x) * 3;
            const size_t dstY = (size_t)(t - origin.y);
            // Runs for several bands at once, so it writes only its own target rows and keeps its
            // sums local; the column and row tables are only read.
            auto drawRows = [&](int first, int end)
            {
                // n > 1: each sample is blended over the target pixel as it
                // was, and the target pixel becomes the integer average of
                // its n x n blends.
                std::vector<int> sums(n > 1 ? (size_t)regionW * 3 : 0);
                // At most 256 samples of at most 255 each, so a sum stays within 65280.
                const int samples = n * n;
                for (int ty = first; ty < end; ty++)
                {
                    unsigned char* dstRow = dst + (dstY + ty) * target->m_iStride + dstX;
                    if (n == 1)
                    {
                        // With one sample per pixel the tables are indexed directly by target row
                        // and column, and the blend can go straight into the target.
                        const unsigned char* row = src + (size_t)rows[ty] * source->m_iStride;
                        unsigned char* d = dstRow;
                        for (int tx = 0; tx < regionW; tx++, d += 3)
                        {
                            const unsigned char* s = row + columns[tx];
                            const int a = alpha >= 0 ? alpha : s[3];
                            for (int c = 0; c < 3; c++)
                                d[c] = (unsigned char)BlendChannel(d[c], s[c], a);
                        }
                        continue;
                    }
                    std::fill(sums.begin(), sums.end(), 0);
                    for (int sy = 0; sy < n; sy++)
                    {
                        const unsigned char* row =
                            src + (size_t)rows[(size_t)ty * n + sy] * source->m_iStride;
                        // Each sample row walks the whole column table again, n entries per target
                        // pixel, while the sums keep accumulating across the n rows.
                        const int* column = columns.data();
                        int* sum = sums.data();
                        if (opaque)
                        {
                            for (int tx = 0; tx < regionW; tx++, sum += 3)
                                for (int sx = 0; sx < n; sx++)
                                {
                                    const unsigned char* s = row + *column++;
                                    sum[0] += s[0];
                                    sum[1] += s[1];
                                    sum[2] += s[2];
                                }
                            continue;
                        }
                        // The target row is read on all n passes and must stay unwritten until the
                        // averages are stored below; otherwise later samples would blend over
                        // earlier results.
                        const unsigned char* d = dstRow;
                        for (int tx = 0; tx < regionW; tx++, d += 3, sum += 3)
                            for (int sx = 0; sx < n; sx++)
                            {
                                const unsigned char* s = row + *column++;
                                const int a = alpha >= 0 ? alpha : s[3];
                                for (int c = 0; c < 3; c++)
                                    sum[c] += BlendChannel(d[c], s[c], a);
                            }
                    }
                    for (int i = 0; i < regionW * 3; i++)
                        dstRow[i] = (unsigned char)(sums[i] / samples);
                }
            };
            // Target rows are apart from each other: bands of them run on the
            // workers.
            Platform::ForEachBand(regionH, (int64_t)regionW * n * n * srcBpp, drawRows);
            return true;
        });
}

// ---------------------------------------------------------------------------
// CImageLayer

CImageLayer::CImageLayer(int storage) : m_iStorage(StorageOf(storage))
{
    m_kImage.m_sStorage = (int16_t)m_iStorage;
}

CImageLayer::~CImageLayer()
{
    PixelBufferDestroy(&m_kImage);
}

// The storage kind is not copied, as Clone hands it to the new layer's constructor. The fields are
// set before the pixels, so a failed copy leaves a half-filled layer that Clone discards.
bool CImageLayer::CopyInto(CImageLayer* layer) const
{
    layer->m_bHidden = m_bHidden;
    layer->m_ucOpacity = m_ucOpacity;
    layer->m_iX = m_iX;
    layer->m_iY = m_iY;
    layer->m_iId = m_iId;
    return layer->CopyPixels(&m_kImage);
}

bool CImageLayer::CopyPixels(const CPixelBuffer* pixels)
{
    if (!pixels)
        return false;
    // An empty source counts as a valid state to copy, whereas a null pointer is refused and
    // leaves the layer alone.
    if (!PixelBufferHasPixels(pixels))
    {
        PixelBufferDestroy(&m_kImage);
        return true;
    }
    return PixelBufferStore(&m_kImage, m_iStorage, pixels->m_iWidth, pixels->m_iHeight,
                            pixels->m_iFormat,
                            [pixels](CPixelBuffer* made) { return PixelBufferCopy(made, pixels); });
}

std::unique_ptr<CImageLayer> CImageLayer::Clone() const
{
    auto layer = std::make_unique<CImageLayer>(m_iStorage);
    if (!CopyInto(layer.get()))
        return nullptr;
    return layer;
}

bool CImageLayer::CompositeInto(CPixelBuffer* composite, const RECT* rect, bool pixelAlpha)
{
    if (!composite || composite->m_iFormat != PF_BGRA32 || !PixelBufferHasPixels(composite))
        return false;
    // Opacity 0 must stop here: the weight below is opacity + 1, so it would still tint the
    // composite slightly.
    if (m_bHidden || m_ucOpacity == 0 || !PixelBufferHasPixels(&m_kImage))
        return true;
    // Tested after the hidden and empty cases, so a layer that draws nothing succeeds whatever its
    // format.
    if (m_kImage.m_iFormat != (pixelAlpha ? PF_BGRA32 : PF_BGR24))
        return false;

    // A layer may start left of or above the canvas: at offset -20 and 100 wide it covers columns
    // 0 to 80, and reading starts at source column 20.
    int64_t l = std::max<int64_t>(m_iX, 0);
    int64_t t = std::max<int64_t>(m_iY, 0);
    int64_t r = std::min<int64_t>((int64_t)m_iX + m_kImage.m_iWidth, composite->m_iWidth);
    int64_t b = std::min<int64_t>((int64_t)m_iY + m_kImage.m_iHeight, composite->m_iHeight);
    if (!ClipToRect(rect, l, t, r, b))
        return true;

    return RunOnPixels(
        &m_kImage, composite,
        [&](const unsigned char* src, unsigned char* dst)
        {
            const int srcBpp = m_kImage.m_iBytesPerPixel;
            // Shifts 0..255 to 1..256, so that full opacity is exactly 256 and the shift by 8
            // loses nothing.
            const int opacity1 = m_ucOpacity + 1;
            for (int64_t y = t; y < b; y++)
            {
                const unsigned char* s =
                    src + (size_t)(y - m_iY) * m_kImage.m_iStride + (size_t)(l - m_iX) * srcBpp;
                unsigned char* d = dst + (size_t)y * composite->m_iStride + (size_t)l * 4;
                for (int64_t x = l; x < r; x++, s += srcBpp, d += 4)
                {
                    int u = opacity1;
                    if (pixelAlpha)
                    {
                        // The + 1 below would give a fully transparent pixel some weight at high
                        // opacity, so it is skipped.
                        if (s[3] == 0)
                            continue;
                        // Opacity 127 and pixel alpha 127 give 128 * 128 >> 8 = 64, a quarter. A
                        // very small product gives 0, which leaves the destination unchanged.
                        u = (opacity1 * (s[3] + 1)) >> 8;
                    }
                    // "Over" with weights u (source) and v (destination alpha + 1).
                    const int v = d[3] + 1;
                    const int uv = u * v;
                    // The combined coverage, again on the 1..256 scale. It is never below v, which
                    // is at least 1, so the division that follows is defined.
                    const int alpha1 = v + u - (uv >> 8);
                    // Dividing by the combined coverage keeps colours unmultiplied by alpha. With
                    // u 128, v 256, destination 100 and source 200: (25600 + 25600 - 12800) / 256
                    // = 150.
                    for (int c = 0; c < 3; c++)
                        d[c] = (unsigned char)Clamp255((v * d[c] + u * s[c] - ((uv * d[c]) >> 8)) /
                                                       alpha1);
                    // Takes off the 1 that was added, back to a stored alpha of 0..255.
                    d[3] = (unsigned char)Clamp255(alpha1 - 1);
                }
            }
            return true;
        });
}

bool CImageLayer::DrawInto(CPixelBuffer* composite, const RECT* rect)
{
    return CompositeInto(composite, rect, true);
}

bool CImageLayer::DrawScaledWith(CPixelBuffer* target, const POINT& origin, float zoom,
                                 const RECT* rect, bool pixelAlpha)
{
    if (!target || target->m_iFormat != PF_BGR24 || !(zoom > 0.0f))
        return false;
    if (m_bHidden || !PixelBufferHasPixels(&m_kImage))
        return true;
    // Minus one asks for each pixel's own alpha; otherwise the opacity weighs every sample, and an
    // opacity of 0 ends early in LayerDrawScaled.
    return LayerDrawScaled(target, origin, zoom, rect, &m_kImage, m_iX, m_iY,
                           pixelAlpha ? -1 : m_ucOpacity);
}

bool CImageLayer::DrawScaled(CPixelBuffer* target, const POINT& origin, float zoom,
                             const RECT* rect)
{
    return DrawScaledWith(target, origin, zoom, rect, true);
}

namespace
{
// A copy of the picture in the format, kept by the canvas's rule.
bool StoreConverted(CPixelBuffer* pixels, int storage, CPixelBuffer* image, int format)
{
    // Unlike CopyPixels, a picture without pixels is refused here and does not empty the layer.
    if (!image || !PixelBufferHasPixels(image))
        return false;
    return PixelBufferStore(pixels, storage, image->m_iWidth, image->m_iHeight, format,
                            [image, format](CPixelBuffer* made)
                            { return PixelBufferConvert(image, format, made); });
}
} // namespace

bool CImageLayer::SetImage(CPixelBuffer* image)
{
    return StoreConverted(&m_kImage, m_iStorage, image, PF_BGRA32);
}

void CImageLayer::LockImage()
{
    PixelBufferLock(&m_kImage);
}

void CImageLayer::UnlockImage()
{
    PixelBufferUnlockAll(&m_kImage);
}

// ---------------------------------------------------------------------------
// CBackgroundLayer

CBackgroundLayer::CBackgroundLayer(int storage) : CImageLayer(storage)
{
    // Sets the background apart from the plain layers' default id of 0. A clone takes over the id
    // of its source.
    m_iId = -1;
}

// Overridden so that the copy is a background layer too; a plain layer holding these 24-bit pixels
// would be refused by CompositeInto.
std::unique_ptr<CImageLayer> CBackgroundLayer::Clone() const
{
    auto layer = std::make_unique<CBackgroundLayer>(m_iStorage);
    if (!CopyInto(layer.get()))
        return nullptr;
    return layer;
}

bool CBackgroundLayer::DrawInto(CPixelBuffer* composite, const RECT* rect)
{
    return CompositeInto(composite, rect, false);
}

bool CBackgroundLayer::DrawScaled(CPixelBuffer* target, const POINT& origin, float zoom,
                                  const RECT* rect)
{
    return DrawScaledWith(target, origin, zoom, rect, false);
}

bool CBackgroundLayer::SetImage(CPixelBuffer* image)
{
    // The 24-bit format is the one CompositeInto demands when it is called without pixel alpha.
    return StoreConverted(&m_kImage, m_iStorage, image, PF_BGR24);
}
