#pragma once
// Quadrangle warp and free rotation: a picture drawn through the triangle
// rasteriser as a quadrangle of two triangles, each mapped affinely.

#include "engine/core/PixelBuffer.h"

#include <cstdint>

// Maps the quadrangle of the source given by pfCorners (8 floats: top-left,
// bottom-left, bottom-right, top-right, each (x, y) as a fraction of the
// source size) onto an upright picture whose width and height are the
// lengths of the top and left edges, rounded up. bSampling draws bilinear,
// otherwise box-sampled. A NULL target or the source itself means in place.
// False without pixels, for a quadrangle with no width or height (refused
// before the target is touched) or when the target cannot be created.
bool PixelBufferWarpQuad(CPixelBuffer* pSource, const float* pfCorners, bool bSampling,
                         CPixelBuffer* pTarget);

// Turns the picture about pfCentre (2 floats, source pixels) by fAngle
// radians (positive turns clockwise on screen, y growing downward) into a
// picture of the same size and format. Pixels the turned picture does not
// cover hold uiFill (the fill rule of PixelBufferFill). A NULL target or the
// source itself means in place.
bool PixelBufferRotate(CPixelBuffer* pSource, const float* pfCentre, float fAngle, bool bSampling,
                       CPixelBuffer* pTarget, uint32_t uiFill);
