// The fold shadow: the dark band along a book's fold is lifted through a
// curve, fully on the fold line and not at all at the band's long sides.

#include "app/enhance/PageGeometry.h"

#include "app/enhance/Quadrangle.h"
#include "platform/parallel/WorkerPool.h"

#include <algorithm>
#include <cmath>

namespace
{

// The shadow curve lifts the value 40 to 60 at strength 0 and to 200 at
// strength 100: to int(strength x 1.396 + 60.5).
constexpr int SHADOW_VALUE = 40;
constexpr float LIFT_PER_STRENGTH = 1.396f, LIFT_AT_ZERO = 60.5f;

} // namespace

void CPageGeometry::BuildShadowCurve(BYTE curve[256], int a, int b)
{
    // The parabola through (0, 0), (a, b) and (255, 255).
    if (a <= 0 || a >= 255)
    {
        for (int i = 0; i < 256; ++i)
            curve[i] = (BYTE)i;
        return;
    }
    const float c = (float)(b - a) / (float)(a * (a - 255));
    const float d = (float)b / (float)a - c * (float)a;
    for (int i = 0; i < 256; ++i)
    {
        const float v = (float)i * (d + c * (float)i);
        curve[i] = (BYTE)(v <= 0.0f ? 0 : (v >= 255.0f ? 255 : (int)v));
    }
}

void CPageGeometry::ReduceFoldShadow(CPixelBuffer& image, const POINT foldLine[2],
                                     const POINT band[4], int strength)
{
    CBlockLock lock(image.m_uiBlock);
    SBgrView view;
    if (BgrViewOf(image, lock, view))
        ReduceFoldShadow(view, foldLine, band, strength);
}

void CPageGeometry::ReduceFoldShadow(const SBgrView& image, const POINT foldLine[2],
                                     const POINT band[4], int strength)
{
    if (image.IsEmpty())
        return;
    BYTE curve[256];
    BuildShadowCurve(curve, SHADOW_VALUE,
                     (int)((float)strength * LIFT_PER_STRENGTH + LIFT_AT_ZERO));

    auto sq = [](POINT a, POINT b)
    { return (int64_t)(b.x - a.x) * (b.x - a.x) + (int64_t)(b.y - a.y) * (b.y - a.y); };
    const int64_t side[4] = {sq(band[0], band[1]), sq(band[1], band[2]), sq(band[2], band[3]),
                             sq(band[3], band[0])};
    const int first = side[1] <= side[0] ? 1 : 0;
    const int second = side[3] <= side[2] ? 3 : 2;
    const int shortest = side[second] <= side[first] ? second : first;
    POINT a0, a1, b0, b1;
    if (shortest == 1 || shortest == 3)
        a0 = band[0], a1 = band[1], b0 = band[3], b1 = band[2];
    else
        a0 = band[0], a1 = band[3], b0 = band[1], b1 = band[2];
    const int64_t la = (int64_t)std::sqrt((double)sq(a0, a1));
    const int64_t lb = (int64_t)std::sqrt((double)sq(b0, b1));
    const int64_t lf = (int64_t)std::sqrt((double)sq(foldLine[0], foldLine[1]));
    // A side of no length gives no distances to weigh by.
    if (la == 0 || lb == 0 || lf == 0)
        return;

    int left = band[0].x, right = band[0].x, top = band[0].y, bottom = band[0].y;
    for (int i = 1; i < 4; ++i)
    {
        left = std::min<int>(left, band[i].x), right = std::max<int>(right, band[i].x);
        top = std::min<int>(top, band[i].y), bottom = std::max<int>(bottom, band[i].y);
    }
    left = std::max(left, 0), top = std::max(top, 0);
    right = std::min(right, image.m_iWidth - 1), bottom = std::min(bottom, image.m_iHeight - 1);
    if (left > right || top > bottom)
        return;

    // Each pixel is lifted from its own value alone: bands of rows run on
    // the workers.
    const CQuadInsideTest inside(band);
    Platform::ForEachBand(
        bottom - top + 1, (int64_t)(right - left + 1) * 3,
        [&](int first, int end)
        {
            CQuadInsideTest test = inside;
            for (int y = top + first; y < top + end; ++y)
            {
                BYTE* row = image.Row(y);
                test.StartRow(left, y);
                for (int x = left; x <= right; ++x, test.Next())
                {
                    if (!test.Inside())
                        continue;
                    const int64_t da = std::llabs(Cross(a0, a1, x, y) / la);
                    const int64_t db = std::llabs(Cross(b0, b1, x, y) / lb);
                    const int64_t df = std::llabs(Cross(foldLine[0], foldLine[1], x, y) / lf);
                    const int64_t edge = std::min(da, db);
                    // On a fold line that touches a long side the lift is full.
                    const float weight =
                        df + edge == 0 ? 1.0f : 1.0f - (float)df / (float)(df + edge);
                    BYTE* px = row + 3 * x;
                    for (int ch = 0; ch < 3; ++ch)
                    {
                        const int v = px[ch];
                        const int lifted = (int)(weight * (float)(curve[v] - v) + (float)v);
                        px[ch] = (BYTE)std::clamp(lifted, 0, 255);
                    }
                }
            }
        });
}
