// De-skew of the full-size picture: a turn about the mean of the page's
// corners, by the detected skew or by the most tilted side of the quadrangle.

#include "app/enhance/PageGeometry.h"

#include "app/enhance/Quadrangle.h"
#include "engine/core/EngineMath.h"
#include "engine/core/WarpQuad.h"

#include <algorithm>
#include <cmath>

namespace
{

bool TurnAboutQuad(CPixelBuffer& image, const POINT quad[4], float angle, RECT* box)
{
    const int cx = (quad[0].x + quad[1].x + quad[2].x + quad[3].x) / 4;
    const int cy = (quad[0].y + quad[1].y + quad[2].y + quad[3].y) / 4;
    const float centre[2] = {(float)cx, (float)cy};
    // In place: the turn is built beside the picture and takes its place
    // only when it is done, so a failed turn leaves the picture as it was.
    const bool done = PixelBufferRotate(&image, centre, angle, true, nullptr, 0xFFFFFFFFu);
    if (done && box)
        *box = CPageGeometry::TurnedQuadBox(quad, angle);
    return done;
}

float Radians(float degrees)
{
    return (float)(degrees * MathD::PI / 180.0);
}

} // namespace

bool CPageGeometry::DeskewByDetectedAngle(CPixelBuffer& image, const POINT quad[4], RECT* box)
{
    return TurnAboutQuad(image, quad, Radians(m_fSkew), box);
}

bool CPageGeometry::DeskewByQuadEdges(CPixelBuffer& image, const POINT quad[4], RECT* box)
{
    return TurnAboutQuad(image, quad, Radians(QuadEdgeDeviation(quad)), box);
}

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
        if (i == 0)
            box = {tx, ty, tx, ty};
        box.left = std::min<LONG>(box.left, tx), box.right = std::max<LONG>(box.right, tx);
        box.top = std::min<LONG>(box.top, ty), box.bottom = std::max<LONG>(box.bottom, ty);
    }
    return box;
}
