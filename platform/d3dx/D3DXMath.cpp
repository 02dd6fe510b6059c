/*
 * Composes and inverts 4x4 transforms, moves points through them and blends rotations. The four
 * functions share no state and do not call each other. Each one finishes reading its inputs, or
 * copies them to locals, before it first writes to pOut, and this order is what lets the output be
 * an input. The returned pointer is pOut, so calls can be nested, but the inverse may return null.
 */
#include "platform/d3dx/D3DXMath.h"

#include <cmath>

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* pOut, const D3DXMATRIX* pA, const D3DXMATRIX* pB)
{
    // Built in a local so that pOut may alias either factor.
    D3DXMATRIX kResult;
    for (int i = 0; i < 4; i++)
    {
        for (int j = 0; j < 4; j++)
        {
            // Row i of A times column j of B. With row vectors v x (A x B) = (v x A) x B, so pA is
            // the transform applied first.
            float fSum = pA->m[i][0] * pB->m[0][j];
            fSum += pA->m[i][1] * pB->m[1][j];
            fSum += pA->m[i][2] * pB->m[2][j];
            fSum += pA->m[i][3] * pB->m[3][j];
            kResult.m[i][j] = fSum;
        }
    }
    *pOut = kResult;
    return pOut;
}

D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* pOut, float* pDeterminant, const D3DXMATRIX* pM)
{
    double a[4][4];
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            a[i][j] = pM->m[i][j];

    // Laplace expansion along the first two rows: 2x2 minors of the upper
    // rows (s) paired with the complementary minors of the lower rows (c).
    // Double precision keeps the cancellation in the minors harmless.
    const double s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
    // s0 to s5 take the column pairs 01, 02, 03, 12, 13, 23, and c0 to c5 take the same pairs in
    // the lower rows.
    const double s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
    const double s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
    const double s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
    const double s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
    const double s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];

    const double c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
    const double c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
    const double c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
    const double c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
    const double c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
    const double c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];

    // Paired indices add up to 5, so each product covers all four columns. For the identity s0 =
    // c5 = 1 and the rest are 0, giving 1.
    const double dDet = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    if (pDeterminant)
        *pDeterminant = (float)dDet;
    // Four floats multiplied cannot overflow a double, so a non-finite determinant means the input
    // held an infinity or NaN.
    if (dDet == 0.0 || !std::isfinite(dDet))
        return nullptr;

    const double dInv = 1.0 / dDet;
    double b[4][4];
    // The transposed cofactors over the determinant: columns 0 and 1 use the lower minors c,
    // columns 2 and 3 the upper minors s. For diag(2, 4, 5, 1), c5 = 5 and the determinant is 40,
    // so b[0][0] = 4 * 5 / 40 = 0.5.
    b[0][0] = (a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3) * dInv;
    b[0][1] = (-a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3) * dInv;
    b[0][2] = (a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3) * dInv;
    b[0][3] = (-a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3) * dInv;

    b[1][0] = (-a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1) * dInv;
    b[1][1] = (a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1) * dInv;
    b[1][2] = (-a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1) * dInv;
    b[1][3] = (a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1) * dInv;

    b[2][0] = (a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0) * dInv;
    b[2][1] = (-a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0) * dInv;
    b[2][2] = (a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0) * dInv;
    b[2][3] = (-a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0) * dInv;

    b[3][0] = (-a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0) * dInv;
    b[3][1] = (a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0) * dInv;
    b[3][2] = (-a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0) * dInv;
    b[3][3] = (a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0) * dInv;

    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            pOut->m[i][j] = (float)b[i][j];
    return pOut;
}

D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM)
{
    const float x = pV->x;
    const float y = pV->y;
    const float z = pV->z;
    float afR[4];
    // The implied w of 1 adds the translation row unscaled. With a fourth column of (0, 0, 0, 1)
    // afR[3] is 1 and the division changes nothing.
    for (int j = 0; j < 4; j++)
        afR[j] = x * pM->m[0][j] + y * pM->m[1][j] + z * pM->m[2][j] + pM->m[3][j];
    pOut->x = afR[0] / afR[3];
    pOut->y = afR[1] / afR[3];
    pOut->z = afR[2] / afR[3];
    return pOut;
}

D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ1,
                                    const D3DXQUATERNION* pQ2, float t)
{
    float fDot = pQ1->x * pQ2->x + pQ1->y * pQ2->y + pQ1->z * pQ2->z + pQ1->w * pQ2->w;
    // q and -q are the same rotation; take the one on the shorter arc.
    float fSign = 1.0f;
    if (fDot < 0.0f)
    {
        fDot = -fDot;
        fSign = -1.0f;
    }

    // t is not clamped; values outside 0..1 extrapolate.
    float fW1 = 1.0f - t;
    float fW2 = t;
    // Below this distance sin(theta) is too small to divide by; the arc is
    // then indistinguishable from the chord.
    if (1.0f - fDot > 0.001f)
    {
        // fDot lies in 0..0.999 here, so acos stays in its domain and the sine is at least about
        // 0.04. With fDot = 0 and t = 0.5 both weights are 0.707.
        const float fTheta = std::acos(fDot);
        const float fSinTheta = std::sin(fTheta);
        fW1 = std::sin((1.0f - t) * fTheta) / fSinTheta;
        fW2 = std::sin(t * fTheta) / fSinTheta;
    }
    // Applied after the branch, so the linear weights take the shorter arc too.
    fW2 *= fSign;

    const D3DXQUATERNION q1 = *pQ1;
    const D3DXQUATERNION q2 = *pQ2;
    pOut->x = fW1 * q1.x + fW2 * q2.x;
    pOut->y = fW1 * q1.y + fW2 * q2.y;
    pOut->z = fW1 * q1.z + fW2 * q2.z;
    pOut->w = fW1 * q1.w + fW2 * q2.w;
    return pOut;
}
