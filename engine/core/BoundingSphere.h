#pragma once
// Bounding sphere of a geometry or a subtree: centre and radius.

#include "engine/core/Vector3.h"

class BoundingSphere
{
public:
    Vector3 m_kCenter;
    float m_fRadius = 0.0f;

    BoundingSphere() = default;
    BoundingSphere(const Vector3& kCenter, float fRadius) : m_kCenter(kCenter), m_fRadius(fRadius)
    {
    }

    // Grows this sphere to the smallest sphere along the centre line that
    // holds both; a sphere that already holds the other is kept as it is.
    void Merge(const BoundingSphere& kOther);

    // Centre = middle of the points' axis-aligned box, radius = the farthest
    // point's distance from it. No points give centre zero and radius 0.
    void ComputeFromPoints(int iCount, const Vector3* akPoint);
};
