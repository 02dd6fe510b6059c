// The detection copy of a loaded picture: its near-white margins trimmed and
// the rest reduced to fit the detection box.

#include "app/enhance/PageGeometry.h"

#include <algorithm>
#include <cstring>

namespace
{

// A margin strip is near-white while at least 96 % of its channel values
// are 245 or more.
constexpr int BRIGHT_VALUE = 245, BRIGHT_PERCENT = 96;
// At most 10 pixels of margin go from each side.
constexpr int MAX_TRIM = 10;
// The detection copy fits 640 x 480, or 480 x 640 when upright or square.
constexpr int64_t BOX_LONG = 640, BOX_SHORT = 480;

} // namespace

bool CPageGeometry::MakeThumbnail(const CPixelBuffer& source, CPixelBuffer& thumbnail)
{
    // The copy may be asked for in place of its own source.
    CPixelBuffer own;
    const CPixelBuffer* from = &source;
    if (&source == &thumbnail)
    {
        if (!PixelBufferCopy(&own, &source))
            return false;
        from = &own;
    }
    bool done = false;
    {
        CBlockLock sourceLock(from->m_uiBlock);
        SBgrView src;
        if (BgrViewOf(*from, sourceLock, src))
        {
            ComputeTrims(src);
            const int cutW = src.m_iWidth - m_aiTrim[0] - m_aiTrim[2];
            const int cutH = src.m_iHeight - m_aiTrim[1] - m_aiTrim[3];
            int w, h;
            ThumbnailSize(src.m_iWidth, src.m_iHeight, w, h);
            if (PixelBufferCreate(&thumbnail, w, h, PF_BGR24, 0))
            {
                CBlockLock targetLock(thumbnail.m_uiBlock);
                SBgrView dst;
                if (BgrViewOf(thumbnail, targetLock, dst))
                {
                    const BYTE* cut = src.At(m_aiTrim[0], m_aiTrim[1]);
                    if (w == cutW && h == cutH)
                    {
                        for (int y = 0; y < h; ++y)
                            memcpy(dst.Row(y), cut + (ptrdiff_t)y * src.m_iStride, (size_t)w * 3);
                        done = true;
                    }
                    else
                    {
                        // Resampled straight from the trimmed rows: the same
                        // picture as cutting them out first, without the copy.
                        done = ZoomResample(cutW, cutH, 3, cut, w, h, dst.m_pucPixels,
                                            src.m_iStride, dst.m_iStride) != 0;
                    }
                }
            }
        }
    }
    PixelBufferDestroy(&own);
    return done;
}

void CPageGeometry::StripHistogram(const SBgrView& source, const RECT& strip,
                                   unsigned int histogram[3][256]) const
{
    memset(histogram, 0, sizeof(unsigned int) * 3 * 256);
    for (int y = strip.top; y <= strip.bottom; ++y)
    {
        const BYTE* p = source.At(strip.left, y);
        for (int x = strip.left; x <= strip.right; ++x, p += 3)
        {
            histogram[0][p[0]]++;
            histogram[1][p[1]]++;
            histogram[2][p[2]]++;
        }
    }
}

int CPageGeometry::BrightPercent(const unsigned int histogram[3][256], int64_t pixels) const
{
    if (pixels <= 0)
        return 0;
    int64_t count = 0;
    for (int c = 0; c < 3; ++c)
        for (int v = BRIGHT_VALUE; v < 256; ++v)
            count += histogram[c][v];
    return (int)(count * 100 / (pixels * 3));
}

void CPageGeometry::ComputeTrims(const SBgrView& source)
{
    for (int& t : m_aiTrim)
        t = 0;
    const int w = source.m_iWidth, h = source.m_iHeight;
    // Too small to analyse: nothing is trimmed, so no strip leaves the picture.
    if (source.IsEmpty() || w < MIN_ANALYSED_SIZE || h < MIN_ANALYSED_SIZE)
        return;
    unsigned int histogram[3][256];
    for (int side = 0; side < 4; ++side)
    {
        int trim = MAX_TRIM;
        for (int n = 1; n <= MAX_TRIM + 1; ++n)
        {
            // Left, top, right, bottom: the order the trims are kept in.
            RECT strip;
            switch (side)
            {
            case 0:
                strip = {0, 0, n - 1, h - 1};
                break;
            case 1:
                strip = {0, 0, w - 1, n - 1};
                break;
            case 2:
                strip = {w - n, 0, w - 1, h - 1};
                break;
            default:
                strip = {0, h - n, w - 1, h - 1};
                break;
            }
            StripHistogram(source, strip, histogram);
            const int64_t pixels =
                (int64_t)(strip.right - strip.left + 1) * (strip.bottom - strip.top + 1);
            if (BrightPercent(histogram, pixels) < BRIGHT_PERCENT)
            {
                trim = n - 1;
                break;
            }
        }
        m_aiTrim[side] = trim;
    }
}

void CPageGeometry::ThumbnailSize(int64_t width, int64_t height, int& thumbWidth, int& thumbHeight)
{
    thumbWidth = thumbHeight = 0;
    if (width <= 0 || height <= 0)
        return;
    const int64_t boxW = height < width ? BOX_LONG : BOX_SHORT;
    const int64_t boxH = height < width ? BOX_SHORT : BOX_LONG;
    int64_t f = boxW * height <= width * boxH ? boxW * 100 / width : boxH * 100 / height;
    f = std::clamp<int64_t>(f, 1, 100);
    int64_t w = width * f / 100, h = height * f / 100;
    // A picture so long that even 1 percent overflows the box is fitted to it.
    if (w > boxW || h > boxH)
    {
        if (boxW * height <= width * boxH)
        {
            w = boxW;
            h = height * boxW / width;
        }
        else
        {
            h = boxH;
            w = width * boxH / height;
        }
    }
    thumbWidth = (int)std::max<int64_t>(w, 1);
    thumbHeight = (int)std::max<int64_t>(h, 1);
}
