/*
 * Answers two questions about control points, whether a quadrangle turns opposite ways at two
 * facing corners and which way a segment points, using only the arguments.
 */
#include "app/enhance/Quadrangle.h"

#include <cmath>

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

float SegmentAngle(POINT p, POINT q)
{
    // Screen y grows downward, so dy is p minus q: (0,0) to (10,-10) gives about 45 degrees.
    const int dy = p.y - q.y, dx = q.x - p.x;
    if (dy == 0)
        return 0.0f;
    if (dx == 0)
        return dy > 0 ? 90.0f : 270.0f;
    const float m = AtanDegrees(std::fabs((float)dy / (float)dx));
    if (dx > 0 && dy > 0)
        return m;
    if (dx < 0 && dy > 0)
        return 180.0f - m;
    if (dx < 0)
        return 180.0f + m;
    return 360.0f - m;
}
