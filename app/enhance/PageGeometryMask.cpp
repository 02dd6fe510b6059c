// The page mask: everything outside a quadrangle becomes white, and its
// sides are faded so that the page does not end in a jagged step.

#include "app/enhance/PageGeometry.h"

#include "app/enhance/Quadrangle.h"
#include "platform/parallel/WorkerPool.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

int CPageGeometry::AngleToSide(int angle)
{
    if ((angle >= 0 && angle <= 44) || (angle >= 315 && angle <= 359))
        return SIDE_BIT_TOP;
    if (angle >= 45 && angle <= 134)
        return SIDE_BIT_LEFT;
    if (angle >= 135 && angle <= 224)
        return SIDE_BIT_BOTTOM;
    if (angle >= 225 && angle <= 314)
        return SIDE_BIT_RIGHT;
    return angle;
}

bool CPageGeometry::MaskOutsideQuad(const CPixelBuffer& source, CPixelBuffer& target,
                                    const POINT quad[4])
{
    if (source.m_iFormat != PF_BGR24 || target.m_iFormat != PF_BGR24 ||
        source.m_iWidth != target.m_iWidth || source.m_iHeight != target.m_iHeight)
        return false;
    CBlockLock sourceLock(source.m_uiBlock);
    CBlockLock targetLock(target.m_uiBlock);
    SBgrView src, dst;
    if (!BgrViewOf(source, sourceLock, src) || !BgrViewOf(target, targetLock, dst))
        return false;
    MaskOutsideQuad(src, dst, quad);
    return true;
}

namespace
{

// Walks the fade of the side from p to q over a w x h picture: blend(x, y,
// weight) for each pixel the fade moves toward white, in the order it does
// so. Pixels on the picture's outer rows and columns are left alone.
template <class Blend> void WalkEdgeFade(int w, int h, POINT p, POINT q, Blend blend)
{
    if (p.x == q.x || p.y == q.y)
        return;
    const int e = CPageGeometry::AngleToSide((int)(SegmentAngle(p, q) + 0.5f));
    // The right and bottom sides have the outside at +1 across the side, the
    // others at -1 (a direction that rounds up to 360 is the same as 0).
    const bool plusSide = e == CPageGeometry::SIDE_BIT_RIGHT || e == CPageGeometry::SIDE_BIT_BOTTOM;
    const int64_t dx = (int64_t)q.x - p.x, dy = (int64_t)q.y - p.y;
    const bool majorY = std::llabs(dy) >= std::llabs(dx);
    const int64_t f = majorY ? std::llabs(dy) : std::llabs(dx);
    const int64_t g = majorY ? std::llabs(dx) : std::llabs(dy);
    const int sMaj = (majorY ? dy : dx) < 0 ? -1 : 1;
    const int sMin = (majorY ? dx : dy) < 0 ? -1 : 1;
    const float k = 1.0f / (2.0f * std::sqrt((float)f * (float)f + (float)g * (float)g));
    const float twoThirds = 2.0f / 3.0f;
    const float c = 2.0f * (float)f * k;

    auto visit = [&](int64_t x, int64_t y, float weight)
    {
        if (x <= 0 || x >= w || y <= 0 || y >= h)
            return;
        blend((int)x, (int)y, weight);
    };

    int64_t x = p.x, y = p.y;
    int64_t t = 2 * g - f;
    int64_t dist = 0;
    for (int64_t step = 0; step < f; ++step)
    {
        const float kw = k * (float)dist;
        const float u = twoThirds * kw;
        visit(x, y, u * u);
        float v;
        if (plusSide)
            v = twoThirds * (sMin <= 0 ? c + kw : c - kw);
        else
            v = twoThirds * (sMin < 0 ? c - kw : c + kw);
        const int off = plusSide ? 1 : -1;
        if (majorY)
            visit(x + off, y, v * v);
        else
            visit(x, y + off, v * v);

        if (t < 0)
        {
            dist = t + f;
            t += 2 * g;
        }
        else
        {
            dist = t - f;
            t += 2 * g - 2 * f;
            if (majorY)
                x += sMin;
            else
                y += sMin;
        }
        if (majorY)
            y += sMaj;
        else
            x += sMaj;
    }
}

// The fade's step: the source value moved toward white by the weight.
inline void BlendToWhite(const BYTE* s, BYTE* t, float weight)
{
    for (int ch = 0; ch < 3; ++ch)
    {
        const int v = (int)(weight * (float)(255 - s[ch]) + (float)s[ch]);
        t[ch] = (BYTE)std::clamp(v, 0, 255);
    }
}

} // namespace

void CPageGeometry::MaskOutsideQuad(const SBgrView& source, const SBgrView& target,
                                    const POINT quad[4])
{
    if (source.IsEmpty() || target.IsEmpty())
        return;
    const int w = std::min(source.m_iWidth, target.m_iWidth);
    const int h = std::min(source.m_iHeight, target.m_iHeight);
    // The fades read the picture as it was before the mask. In place, the
    // few pixels they read are kept aside first, in the order they are
    // read, instead of a copy of the whole picture.
    const bool inPlace = source.m_pucPixels == target.m_pucPixels;
    std::vector<BYTE> kept;
    if (inPlace)
        for (int i = 0; i < 4; ++i)
            WalkEdgeFade(w, h, quad[i], quad[(i + 1) % 4],
                         [&](int x, int y, float)
                         {
                             const BYTE* s = source.At(x, y);
                             kept.insert(kept.end(), s, s + 3);
                         });

    int left = quad[0].x, right = quad[0].x, top = quad[0].y, bottom = quad[0].y;
    for (int i = 1; i < 4; ++i)
    {
        left = std::min<int>(left, quad[i].x), right = std::max<int>(right, quad[i].x);
        top = std::min<int>(top, quad[i].y), bottom = std::max<int>(bottom, quad[i].y);
    }
    const CQuadInsideTest inside(quad);
    // Each row depends on its own pixels only: bands of rows run on the
    // workers.
    Platform::ForEachBand(h, (int64_t)w * 3,
                          [&](int first, int end)
                          {
                              CQuadInsideTest test = inside;
                              for (int y = first; y < end; ++y)
                              {
                                  BYTE* out = target.Row(y);
                                  const BYTE* in = source.Row(y);
                                  if (y < top || y > bottom)
                                  {
                                      memset(out, 255, (size_t)w * 3);
                                      continue;
                                  }
                                  const int x0 = std::max(left, 0), x1 = std::min(right, w - 1);
                                  if (x0 > x1)
                                  {
                                      memset(out, 255, (size_t)w * 3);
                                      continue;
                                  }
                                  memset(out, 255, (size_t)x0 * 3);
                                  test.StartRow(x0, y);
                                  for (int x = x0; x <= x1; ++x, test.Next())
                                  {
                                      if (test.Inside())
                                      {
                                          if (!inPlace)
                                              memcpy(out + 3 * x, in + 3 * x, 3);
                                      }
                                      else
                                          memset(out + 3 * x, 255, 3);
                                  }
                                  memset(out + 3 * (x1 + 1), 255, (size_t)(w - 1 - x1) * 3);
                              }
                          });
    if (!inPlace)
    {
        for (int i = 0; i < 4; ++i)
            FadeQuadEdge(source, target, quad[i], quad[(i + 1) % 4]);
        return;
    }
    size_t next = 0;
    for (int i = 0; i < 4; ++i)
        WalkEdgeFade(w, h, quad[i], quad[(i + 1) % 4],
                     [&](int x, int y, float weight)
                     {
                         BlendToWhite(&kept[next], target.At(x, y), weight);
                         next += 3;
                     });
}

void CPageGeometry::FadeQuadEdge(const SBgrView& source, const SBgrView& target, POINT p, POINT q)
{
    const int w = std::min(source.m_iWidth, target.m_iWidth);
    const int h = std::min(source.m_iHeight, target.m_iHeight);
    WalkEdgeFade(w, h, p, q,
                 [&](int x, int y, float weight)
                 { BlendToWhite(source.At(x, y), target.At(x, y), weight); });
}
