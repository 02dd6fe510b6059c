#pragma once
// Helpers for quadrangles of control points (top-left, top-right,
// bottom-right, bottom-left, clockwise on the screen): the operation panels'
// convexity check, segment directions, and the inside walk the page mask and
// the fold shadow share.

#include "engine/core/EngineMath.h"
#include "platform/win/WinTypes.h"

#include <cmath>
#include <cstdint>

// Convexity check of a control-point quadrangle: refused only when the turns
// at the second and fourth corners have opposite signs.
bool IsQuadConvex(const POINT points[4]);
// Direction of the segment from p to q in degrees, counter-clockwise on the
// screen, 0..360.
float SegmentAngle(POINT p, POINT q);

// The arctangent of v in degrees, as the page rules measure angles.
inline float AtanDegrees(float v)
{
    return (float)(std::atan(v) * 180.0 * MathD::INV_PI_AS_WRITTEN);
}

// Doubled signed area of the triangle (p, q, (x, y)).
inline int64_t Cross(POINT p, POINT q, int64_t x, int64_t y)
{
    return (int64_t)(q.x - p.x) * (y - p.y) - (int64_t)(q.y - p.y) * (x - p.x);
}

// Half the absolute cross product of the diagonals: the area of a quadrangle.
inline int64_t QuadArea(const POINT q[4])
{
    const int64_t v = (int64_t)(q[1].y - q[3].y) * (q[0].x - q[2].x) -
                      (int64_t)(q[0].y - q[2].y) * (q[1].x - q[3].x);
    return (v < 0 ? -v : v) >> 1;
}

// Per-row walk of the inside test: a pixel is inside when the four triangles
// it makes with the sides add up to the area, give or take 4.
class CQuadInsideTest
{
public:
    explicit CQuadInsideTest(const POINT q[4]) : m_pq(q), m_iArea(QuadArea(q)) {}
    void StartRow(int x, int y)
    {
        for (int i = 0; i < 4; ++i)
        {
            const POINT a = m_pq[i], b = m_pq[(i + 1) % 4];
            // Doubled area of the triangle (pixel, a, b); linear along a row.
            m_aiCross[i] = (int64_t)(a.x - x) * (b.y - y) - (int64_t)(b.x - x) * (a.y - y);
            m_aiStep[i] = (int64_t)a.y - b.y;
        }
    }
    bool Inside() const
    {
        int64_t sum = 0;
        for (int i = 0; i < 4; ++i)
            sum += (m_aiCross[i] < 0 ? -m_aiCross[i] : m_aiCross[i]) >> 1;
        const int64_t d = sum - m_iArea;
        return d > -4 && d < 4;
    }
    void Next()
    {
        for (int i = 0; i < 4; ++i)
            m_aiCross[i] += m_aiStep[i];
    }

private:
    const POINT* m_pq;
    int64_t m_iArea;
    int64_t m_aiCross[4];
    int64_t m_aiStep[4];
};
