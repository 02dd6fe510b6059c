#pragma once
// Quadrangle helpers shared by the page mask, the de-skew and the operation
// panels' check of their control points.

#include "platform/win/WinTypes.h"

// Convexity check of a control-point quadrangle (top-left, top-right,
// bottom-right, bottom-left): refused only when the turns at the second and
// fourth corners have opposite signs.
bool IsQuadConvex(const POINT points[4]);
// Direction of the segment from p to q in degrees, counter-clockwise on the
// screen, 0..360.
float SegmentAngle(POINT p, POINT q);
