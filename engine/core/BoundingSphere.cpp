/*
 * Computes bounding spheres, either by growing one to hold a second or by fitting one to a set of
 * points. Sums run in double and are narrowed to float when stored.
 */
#include "engine/core/BoundingSphere.h"

#include <cmath>

void BoundingSphere::Merge(const BoundingSphere& kOther)
{
    const Vector3 kC1 = m_kCenter;
    const Vector3 kC2 = kOther.m_kCenter;
    const double r1 = m_fRadius;
    const double r2 = kOther.m_fRadius;
    const double dX = (double)kC1.x - kC2.x;
    const double dY = (double)kC1.y - kC2.y;
    const double dZ = (double)kC1.z - kC2.z;
    const double dDistSq = dX * dX + dY * dY + dZ * dZ;
    const double dDelta = r2 - r1;

    // Compares squares to avoid a root; it holds when one sphere lies inside the other, equal ones
    // included.
    if (dDistSq <= dDelta * dDelta)
    {
        // One sphere holds the other: keep the larger.
        if (dDelta >= 0.0)
            *this = kOther;
        return;
    }

    // With radii 1 and 3 and centres at 0 and 10 on an axis, the scale is (10 - 2) * 0.5 / 10 =
    // 0.4. The centre becomes 10 - 10 * 0.4 = 6 and the radius (10 + 4) * 0.5 = 7, spanning -1 to
    // 13.
    const double dDist = std::sqrt(dDistSq);
    if (dDist > 1e-6)
    {
        // Midpoint of the two far ends along the centre line.
        const double dScale = (dDist - dDelta) * 0.5 / dDist;
        m_kCenter = Vector3((float)(kC2.x + dX * dScale), (float)(kC2.y + dY * dScale),
                            (float)(kC2.z + dZ * dScale));
    }
    m_fRadius = (float)((dDist + r1 + r2) * 0.5);
}

void BoundingSphere::ComputeFromPoints(int iCount, const Vector3* akPoint)
{
    if (iCount <= 0 || !akPoint)
    {
        m_kCenter = Vector3::ZERO;
        m_fRadius = 0.0f;
        return;
    }

    Vector3 kMin = akPoint[0];
    Vector3 kMax = akPoint[0];
    for (int i = 1; i < iCount; i++)
    {
        for (int k = 0; k < 3; k++)
        {
            const float f = akPoint[i][k];
            if (f < kMin[k])
                kMin[k] = f;
            if (f > kMax[k])
                kMax[k] = f;
        }
    }
    for (int k = 0; k < 3; k++)
        m_kCenter[k] = (float)(((double)kMin[k] + kMax[k]) * 0.5);

    // Distances are taken from the centre as rounded to float, so the radius allows for that
    // rounding.
    double dMaxSq = 0.0;
    for (int i = 0; i < iCount; i++)
    {
        const double dX = (double)akPoint[i].x - m_kCenter.x;
        const double dY = (double)akPoint[i].y - m_kCenter.y;
        const double dZ = (double)akPoint[i].z - m_kCenter.z;
        const double dSq = dX * dX + dY * dY + dZ * dZ;
        if (dSq > dMaxSq)
            dMaxSq = dSq;
    }
    m_fRadius = (float)std::sqrt(dMaxSq);
}
