/*
 * Converts rotations between quaternion and matrix form, gives indexed access to the components
 * and interpolates between two rotations. Both conversions work in double and narrow to float at
 * the end. They share one sign convention, so for a unit quaternion FromRotationMatrix undoes
 * ToRotationMatrix up to the overall sign.
 */
#include "engine/core/Quaternion.h"

#include "platform/d3dx/D3DXMath.h"

#include <cmath>

float& Quaternion::operator[](int i)
{
    // An index other than 0, 1 or 2 yields z, negative ones included.
    switch (i)
    {
    case 0:
        return w;
    case 1:
        return x;
    case 2:
        return y;
    default:
        return z;
    }
}

float Quaternion::operator[](int i) const
{
    return const_cast<Quaternion&>(*this)[i];
}

Matrix3 Quaternion::ToRotationMatrix() const
{
    const double dW = w;
    const double dX = x;
    const double dY = y;
    const double dZ = z;
    const double xx = 2.0 * dX * dX;
    const double yy = 2.0 * dY * dY;
    const double zz = 2.0 * dZ * dZ;
    const double xy = 2.0 * dX * dY;
    const double xz = 2.0 * dX * dZ;
    const double yz = 2.0 * dY * dZ;
    const double wx = 2.0 * dW * dX;
    const double wy = 2.0 * dW * dY;
    const double wz = 2.0 * dW * dZ;
    // The formula presumes unit length. For 90 degrees about z, w = z = 0.7071 makes zz and wz 1,
    // so the first row is (0, 1, 0) and the second (-1, 0, 0).
    return Matrix3((float)(1.0 - yy - zz), (float)(xy + wz), (float)(xz - wy), (float)(xy - wz),
                   (float)(1.0 - xx - zz), (float)(yz + wx), (float)(xz + wy), (float)(yz - wx),
                   (float)(1.0 - xx - yy));
}

Quaternion Quaternion::FromRotationMatrix(const Matrix3& kM)
{
    double m[3][3];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            m[i][j] = kM[i][j];

    const double dTrace = m[0][0] + m[1][1] + m[2][2];
    // For a unit quaternion the trace is 4ww - 1, so a positive trace means r = 2|w| is above 1
    // and the division is well conditioned.
    if (dTrace > 0.0)
    {
        const double r = std::sqrt(dTrace + 1.0);
        const double h = 0.5 / r;
        return Quaternion((float)(r * 0.5), (float)(h * (m[1][2] - m[2][1])),
                          (float)(h * (m[2][0] - m[0][2])), (float)(h * (m[0][1] - m[1][0])));
    }

    // Work from the largest diagonal element so that r stays well away from 0.
    static const int s_aiNext[3] = {1, 2, 0};
    int i = m[1][1] > m[0][0] ? 1 : 0;
    if (!(m[2][2] <= m[i][i]))
        i = 2;
    const int j = s_aiNext[i];
    const int k = s_aiNext[j];

    // Here r is twice the size of component i. A half turn about x has the diagonal (1, -1, -1): i
    // = 0, r = 2, x = 1 and w = 0.
    const double r = std::sqrt(m[i][i] - m[j][j] - m[k][k] + 1.0);
    const double h = 0.5 / r;
    double adXYZ[3];
    adXYZ[i] = r * 0.5;
    adXYZ[j] = h * (m[i][j] + m[j][i]);
    adXYZ[k] = h * (m[i][k] + m[k][i]);
    return Quaternion((float)(h * (m[j][k] - m[k][j])), (float)adXYZ[0], (float)adXYZ[1],
                      (float)adXYZ[2]);
}

Quaternion& Quaternion::Slerp(Quaternion& kOut, float fT, const Quaternion& kQ1,
                              const Quaternion& kQ2)
{
    // The platform library keeps w last.
    const D3DXQUATERNION kP1 = {kQ1.x, kQ1.y, kQ1.z, kQ1.w};
    const D3DXQUATERNION kP2 = {kQ2.x, kQ2.y, kQ2.z, kQ2.w};
    D3DXQUATERNION kResult;
    D3DXQuaternionSlerp(&kResult, &kP1, &kP2, fT);
    // Both inputs were copied above, which is why kOut may alias either.
    kOut = Quaternion(kResult.w, kResult.x, kResult.y, kResult.z);
    return kOut;
}
