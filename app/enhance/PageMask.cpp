// The full-size operations of CPageGeometry: quadrangle mask with faded
// edges, fold-shadow reduction and the angles and boxes of the de-skew.

#include "app/enhance/PageMask.h"

#include "app/enhance/PageGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Whitens a picture outside a quadrangle and softens its slanted sides, lifts the dark band along
// a fold through a tone curve, and works out how far a quadrangle leans and the box it fills once
// turned. The mask and the shadow lift both clip the quadrangle's bounding box to the picture and
// walk it row by row with the inside test. The mask runs first and the four side fades draw over
// it, reading unmasked pixels. The shadow lift instead weighs each pixel by its distances to the
// fold and to the band's long sides.
inline int64_t Cross(POINT p, POINT q, int64_t x, int64_t y)
{
    return (int64_t)(q.x - p.x) * (y - p.y) - (int64_t)(q.y - p.y) * (x - p.x);
}

// Half the absolute cross product of the diagonals: the area of a quadrangle.
inline int64_t QuadArea(const POINT q[4])
{
    // The square (0,0), (10,0), (10,10), (0,10) gives 100 + 100 = 200, halved to 100.
    const int64_t v = (int64_t)(q[1].y - q[3].y) * (q[0].x - q[2].x) -
                      (int64_t)(q[0].y - q[2].y) * (q[1].x - q[3].x);
    return (v < 0 ? -v : v) >> 1;
}

// Per-row walk of the inside test: a pixel is inside when the four triangles
// it makes with the sides add up to the area, give or take 4.
struct CInsideTest
{
    // Only the pointer is kept, so the four corners must outlive the test. The crosses and steps
    // have no values until StartRow has run.
    const POINT* m_pq;
    int64_t m_iArea;
    int64_t m_aiCross[4];
    int64_t m_aiStep[4];

    CInsideTest(const POINT q[4]) : m_pq(q), m_iArea(QuadArea(q)) {}
    void StartRow(int x, int y)
    {
        for (int i = 0; i < 4; ++i)
        {
            const POINT a = m_pq[i], b = m_pq[(i + 1) % 4];
            // Doubled area of the triangle (pixel, a, b); linear along a row.
            m_aiCross[i] = (int64_t)(a.x - x) * (b.y - y) - (int64_t)(b.x - x) * (a.y - y);
            // Moving x by 1 changes the cross by a.y - b.y, so Next needs four additions instead
            // of eight products.
            m_aiStep[i] = (int64_t)a.y - b.y;
        }
    }
    bool Inside() const
    {
        int64_t sum = 0;
        for (int i = 0; i < 4; ++i)
            sum += (m_aiCross[i] < 0 ? -m_aiCross[i] : m_aiCross[i]) >> 1;
        // For the 10 x 10 square, (5,5) gives 4 x 25 = 100 and is inside, while (11,5) gives 25 +
        // 5 + 25 + 55 = 110 and is outside. The tolerance absorbs the halves lost by the shifts.
        const int64_t d = sum - m_iArea;
        return d > -4 && d < 4;
    }
    void Next()
    {
        for (int i = 0; i < 4; ++i)
            m_aiCross[i] += m_aiStep[i];
    }
};

} // namespace

// Compares the turns at corners 1 and 3 and fails only when they have opposite signs. A turn of
// zero, from three points in line, agrees with either sign.
bool IsQuadConvex(const POINT p[4])
{
    // 32-bit turns, wrapping rather than overflowing on wild points.
    auto d = [](LONG a, LONG b) { return (int64_t)a - b; };
    const int32_t c1 =
        (int32_t)(d(p[1].x, p[0].x) * d(p[2].y, p[1].y) - d(p[1].y, p[0].y) * d(p[2].x, p[1].x));
    const int32_t c3 =
        (int32_t)(d(p[0].y, p[3].y) * d(p[3].x, p[2].x) - d(p[0].x, p[3].x) * d(p[3].y, p[2].y));
    return !((c1 > 0 && c3 < 0) || (c1 < 0 && c3 > 0));
}

// Degrees from p to q, growing toward smaller y: from (0,0), (10,-10) lies at 45 and (10,10) at
// 315. A level segment gives 0 in both directions, and so do two equal points.
float SegmentAngle(POINT p, POINT q)
{
    const int dy = p.y - q.y, dx = q.x - p.x;
    if (dy == 0)
        return 0.0f;
    if (dx == 0)
        return dy > 0 ? 90.0f : 270.0f;
    const float m =
        (float)(std::atan(std::fabs((float)dy / (float)dx)) * 180.0 * 0.31830987732601135);
    if (dx > 0 && dy > 0)
        return m;
    if (dx < 0 && dy > 0)
        return 180.0f - m;
    if (dx < 0)
        return 180.0f + m;
    return 360.0f - m;
}

int CPageGeometry::AngleToSide(int angle)
{
    if ((angle >= 0 && angle <= 44) || (angle >= 315 && angle <= 359))
        return 2;
    if (angle >= 45 && angle <= 134)
        return 1;
    if (angle >= 135 && angle <= 224)
        return 8;
    if (angle >= 225 && angle <= 314)
        return 4;
    // Only values outside 0 to 359 get here, so what is returned cannot be mistaken for one of the
    // four codes.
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

void CPageGeometry::MaskOutsideQuad(const SBgrView& source, const SBgrView& target,
                                    const POINT quad[4])
{
    if (source.IsEmpty() || target.IsEmpty())
        return;
    const int w = std::min(source.m_iWidth, target.m_iWidth);
    const int h = std::min(source.m_iHeight, target.m_iHeight);
    // In place: the fades read the picture as it was before the mask.
    std::vector<BYTE> own;
    SBgrView src = source;
    // The mask whitens pixels just outside the sides that the fades still need in their old
    // colour. Only views starting at the same pixel are recognised as in place.
    if (source.m_pucPixels == target.m_pucPixels)
    {
        own.resize((size_t)w * h * 3);
        for (int y = 0; y < h; ++y)
            memcpy(&own[(size_t)y * w * 3], source.Row(y), (size_t)w * 3);
        src.m_pucPixels = own.data();
        src.m_iWidth = w;
        src.m_iHeight = h;
        src.m_iStride = w * 3;
    }

    int left = quad[0].x, right = quad[0].x, top = quad[0].y, bottom = quad[0].y;
    for (int i = 1; i < 4; ++i)
    {
        left = std::min<int>(left, quad[i].x), right = std::max<int>(right, quad[i].x);
        top = std::min<int>(top, quad[i].y), bottom = std::max<int>(bottom, quad[i].y);
    }
    CInsideTest test(quad);
    for (int y = 0; y < h; ++y)
    {
        BYTE* out = target.Row(y);
        const BYTE* in = src.Row(y);
        if (y < top || y > bottom)
        {
            memset(out, 255, (size_t)w * 3);
            continue;
        }
        const int x0 = std::max(left, 0), x1 = std::min(right, w - 1);
        // A quadrangle wholly left or right of the picture leaves no columns. Without this exit
        // the fill lengths below could turn negative and wrap to huge sizes.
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
                memcpy(out + 3 * x, in + 3 * x, 3);
            else
                memset(out + 3 * x, 255, 3);
        }
        memset(out + 3 * (x1 + 1), 255, (size_t)(w - 1 - x1) * 3);
    }
    // The fades must follow the mask, which would otherwise overwrite them. They expect the
    // corners clockwise as seen with y growing downward: top side rightward, right side downward,
    // and so on. In the reverse order the faded neighbour would fall inside the page.
    for (int i = 0; i < 4; ++i)
        FadeQuadEdge(src, target, quad[i], quad[(i + 1) % 4]);
}

void CPageGeometry::FadeQuadEdge(const SBgrView& source, const SBgrView& target, POINT p, POINT q)
{
    // Level and upright sides have no steps to smooth. This also keeps out p equal to q, where k
    // would divide by zero.
    if (p.x == q.x || p.y == q.y)
        return;
    const int w = std::min(source.m_iWidth, target.m_iWidth);
    const int h = std::min(source.m_iHeight, target.m_iHeight);
    const int e = AngleToSide((int)(SegmentAngle(p, q) + 0.5f));
    // Codes 4 and 8 have the outside at +1 across the side, the others at -1
    // (a direction that rounds up to 360 is the same as 0).
    const bool plusSide = e == 4 || e == 8;
    const int64_t dx = (int64_t)q.x - p.x, dy = (int64_t)q.y - p.y;
    const bool majorY = std::llabs(dy) >= std::llabs(dx);
    const int64_t f = majorY ? std::llabs(dy) : std::llabs(dx);
    const int64_t g = majorY ? std::llabs(dx) : std::llabs(dy);
    const int sMaj = (majorY ? dy : dx) < 0 ? -1 : 1;
    const int sMin = (majorY ? dx : dy) < 0 ? -1 : 1;
    const float k = 1.0f / (2.0f * std::sqrt((float)f * (float)f + (float)g * (float)g));
    const float twoThirds = 2.0f / 3.0f;
    // The perpendicular distance from the line to a pixel one step across it. For f = 4 and g = 3
    // the length is 5, k is 0.1 and c is 0.8.
    const float c = 2.0f * (float)f * k;

    auto blend = [&](int64_t x, int64_t y, float weight)
    {
        // The walk may run outside the picture, so pixels are clipped one by one. Row 0 and column
        // 0 also stay as the mask left them.
        if (x <= 0 || x >= w || y <= 0 || y >= h)
            return;
        const BYTE* s = source.At((int)x, (int)y);
        BYTE* t = target.At((int)x, (int)y);
        for (int ch = 0; ch < 3; ++ch)
        {
            const int v = (int)(weight * (float)(255 - s[ch]) + (float)s[ch]);
            t[ch] = (BYTE)std::clamp(v, 0, 255);
        }
    };

    int64_t x = p.x, y = p.y;
    // Bresenham's decision value: negative means step along the long axis only, otherwise step
    // across as well.
    int64_t t = 2 * g - f;
    int64_t dist = 0;
    // The end point q is not drawn here; the next side starts from it.
    for (int64_t step = 0; step < f; ++step)
    {
        // The signed distance from the pixel to the true line, positive when the line lies further
        // on in the minor direction. With f = 4 and g = 3 the first step goes diagonally, dist
        // becomes 2 - 4 = -2 and kw is -0.2.
        const float kw = k * (float)dist;
        const float u = twoThirds * kw;
        blend(x, y, u * u);
        // The outer neighbour's distance is c less kw when it lies on the side the line drifts to,
        // else c plus kw. It stays within 1.5, which two thirds scales to 1, so the squared weight
        // runs up to full white.
        float v;
        if (plusSide)
            v = twoThirds * (sMin <= 0 ? c + kw : c - kw);
        else
            v = twoThirds * (sMin < 0 ? c - kw : c + kw);
        const int off = plusSide ? 1 : -1;
        if (majorY)
            blend(x + off, y, v * v);
        else
            blend(x, y + off, v * v);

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

void CPageGeometry::BuildShadowCurve(BYTE curve[256], int a, int b)
{
    // The parabola through (0, 0), (a, b) and (255, 255).
    if (a <= 0 || a >= 255)
    {
        for (int i = 0; i < 256; ++i)
            curve[i] = (BYTE)i;
        return;
    }
    // The divisor is zero at a = 0 and a = 255, hence the identity curve above. For a = 40 and b =
    // 60, c is about -0.0023 and d about 1.593, so 100 becomes 136.
    const float c = (float)(b - a) / (float)(a * (a - 255));
    const float d = (float)b / (float)a - c * (float)a;
    for (int i = 0; i < 256; ++i)
    {
        const float v = (float)i * (d + c * (float)i);
        // A strong lift bends the parabola above 255 before its end: with a = 40 and b = 200, the
        // value 128 would reach about 430.
        curve[i] = (BYTE)(v <= 0.0f ? 0 : (v >= 255.0f ? 255 : (int)v));
    }
}

// If no view can be had, the image stays as it is and the caller is not told.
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
    // Strength 0 lifts the value 40 to 60, strength 50 to 130 and strength 100 to 200.
    BuildShadowCurve(curve, 40, (int)((float)strength * 1.396f + 60.5f));

    auto sq = [](POINT a, POINT b)
    { return (int64_t)(b.x - a.x) * (b.x - a.x) + (int64_t)(b.y - a.y) * (b.y - a.y); };
    const int64_t side[4] = {sq(band[0], band[1]), sq(band[1], band[2]), sq(band[2], band[3]),
                             sq(band[3], band[0])};
    const int first = side[1] <= side[0] ? 1 : 0;
    const int second = side[3] <= side[2] ? 3 : 2;
    // The shortest side marks an end of the band, so the long sides are the two that join it. For
    // (100,0), (140,0), (140,600), (100,600) it is side 2, and the long sides run from corner 0 to
    // 3 and from 1 to 2.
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

    CInsideTest test(band);
    for (int y = top; y <= bottom; ++y)
    {
        BYTE* row = image.Row(y);
        test.StartRow(left, y);
        for (int x = left; x <= right; ++x, test.Next())
        {
            if (!test.Inside())
                continue;
            // A cross product divided by the line's length is the distance to that line, here in
            // whole pixels. With long sides at x = 100 and 140 and the fold at 120, a pixel at x =
            // 110 has edge 10 and df 10, so its weight is 0.5.
            const int64_t da = std::llabs(Cross(a0, a1, x, y) / la);
            const int64_t db = std::llabs(Cross(b0, b1, x, y) / lb);
            const int64_t df = std::llabs(Cross(foldLine[0], foldLine[1], x, y) / lf);
            const int64_t edge = std::min(da, db);
            // On a fold line that touches a long side the lift is full.
            const float weight = df + edge == 0 ? 1.0f : 1.0f - (float)df / (float)(df + edge);
            BYTE* px = row + 3 * x;
            for (int ch = 0; ch < 3; ++ch)
            {
                const int v = px[ch];
                // With a curve value of 200 for 40, weight 0.5 gives 120. At a long side the
                // weight is 0 and the pixel keeps its value, so the band shows no border there.
                const int lifted = (int)(weight * (float)(curve[v] - v) + (float)v);
                px[ch] = (BYTE)std::clamp(lifted, 0, 255);
            }
        }
    }
}

// Returns the signed deviation, in degrees, of the side that leans most; on a tie the later side
// wins.
float CPageGeometry::QuadEdgeDeviation(const POINT quad[4])
{
    float dev[4];
    for (int i = 0; i < 4; ++i)
    {
        const float a = SegmentAngle(quad[i], quad[(i + 1) % 4]);
        const int n = (int)a / 45;
        // Deviation from the nearest multiple of 90 degrees.
        dev[i] = (n % 2 == 0) ? a - 45.0f * (float)n : a - 45.0f * (float)n - 45.0f;
    }
    const int first = std::fabs(dev[1]) >= std::fabs(dev[0]) ? 1 : 0;
    const int second = std::fabs(dev[3]) >= std::fabs(dev[2]) ? 3 : 2;
    return std::fabs(dev[second]) >= std::fabs(dev[first]) ? dev[second] : dev[first];
}

// The angle is in radians, unlike the degrees of QuadEdgeDeviation, and a positive one turns +x
// toward +y. That is opposite to the sense of SegmentAngle, so turning by a side's deviation
// levels it or sets it upright.
RECT CPageGeometry::TurnedQuadBox(const POINT quad[4], float angle)
{
    const int cx = (quad[0].x + quad[1].x + quad[2].x + quad[3].x) / 4;
    const int cy = (quad[0].y + quad[1].y + quad[2].y + quad[3].y) / 4;
    const double c = std::cos((double)angle), s = std::sin((double)angle);
    RECT box = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i)
    {
        const double x = quad[i].x - cx, y = quad[i].y - cy;
        const int tx = (int)(c * x - s * y) + cx;
        const int ty = (int)(c * y + s * x) + cy;
        // The first corner seeds the box; otherwise the point (0,0) would always be part of it.
        // The right and bottom values are corner positions, not one past them.
        if (i == 0)
            box = {tx, ty, tx, ty};
        box.left = std::min<LONG>(box.left, tx), box.right = std::max<LONG>(box.right, tx);
        box.top = std::min<LONG>(box.top, ty), box.bottom = std::max<LONG>(box.bottom, ty);
    }
    return box;
}
