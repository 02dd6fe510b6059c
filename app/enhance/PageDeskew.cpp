// De-skew of the full-size picture: a turn about the mean of the page's
// corners, by the detected skew or by the most tilted side of the quadrangle.

#include "app/enhance/PageGeometry.h"

#include "engine/core/WarpQuad.h"

#include <cmath>

namespace
{

bool TurnAboutQuad(CPixelBuffer& image, const POINT quad[4], float angle, RECT* box)
{
    const int cx = (quad[0].x + quad[1].x + quad[2].x + quad[3].x) / 4;
    const int cy = (quad[0].y + quad[1].y + quad[2].y + quad[3].y) / 4;
    const float centre[2] = {(float)cx, (float)cy};
    // Into a temporary, copied back: a failed turn leaves the picture as it was.
    CPixelBuffer turned;
    const bool done = PixelBufferRotate(&image, centre, angle, true, &turned, 0xFFFFFFFFu) &&
                      PixelBufferCopy(&image, &turned);
    PixelBufferDestroy(&turned);
    if (done && box)
        *box = CPageGeometry::TurnedQuadBox(quad, angle);
    return done;
}

float Radians(float degrees)
{
    return (float)(degrees * 3.14159265358979323846 / 180.0);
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
