/*
 * Does the arithmetic of 3x3 rotations for row vectors, so in A * B the turn of A is applied
 * first. Operands are widened to double, and a value is rounded to float only when the finished
 * element is stored. Elements are reached through operator[], which returns a bare pointer to a
 * row with no range check, so row indices must be 0 to 2.
 */
#include "engine/core/Matrix3.h"

#include "engine/core/Matrix4.h"

#include <cmath>

Matrix3::Matrix3(const Vector3& kRow0, const Vector3& kRow1, const Vector3& kRow2)
{
    SetRow(0, kRow0);
    SetRow(1, kRow1);
    SetRow(2, kRow2);
}

Vector3 Matrix3::GetRow(int iRow) const
{
    const float* pfRow = (*this)[iRow];
    return Vector3(pfRow[0], pfRow[1], pfRow[2]);
}

void Matrix3::SetRow(int iRow, const Vector3& kRow)
{
    float* pfRow = (*this)[iRow];
    pfRow[0] = kRow.x;
    pfRow[1] = kRow.y;
    pfRow[2] = kRow.z;
}

// Compares exactly, with no tolerance: 0 equals -0, and a matrix holding a NaN is unequal even to
// itself.
bool Matrix3::operator==(const Matrix3& kM) const
{
    for (int i = 0; i < 9; i++)
        if (m_af[i] != kM.m_af[i])
            return false;
    return true;
}

Matrix3 Matrix3::operator*(const Matrix3& kM) const
{
    const Matrix3& a = *this;
    Matrix3 kResult;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            kResult[i][j] = (float)((double)a[i][0] * kM[0][j] + (double)a[i][1] * kM[1][j] +
                                    (double)a[i][2] * kM[2][j]);
    return kResult;
}

Vector3 operator*(const Vector3& kV, const Matrix3& kM)
{
    Vector3 kResult;
    for (int j = 0; j < 3; j++)
        kResult[j] =
            (float)((double)kV.x * kM[0][j] + (double)kV.y * kM[1][j] + (double)kV.z * kM[2][j]);
    return kResult;
}

// Rodrigues' formula with the angle in radians. For axis (0, 0, 1) and a quarter turn, c = 0, s =
// 1 and t = 1, so row 0 is (0, 1, 0) and x turns into y. The axis is not normalized here; another
// length gives a matrix that is no rotation.
Matrix3 Matrix3::FromAxisAngle(const Vector3& kAxis, float fAngle)
{
    const double c = std::cos((double)fAngle);
    const double s = std::sin((double)fAngle);
    const double t = 1.0 - c;
    const double x = kAxis.x;
    const double y = kAxis.y;
    const double z = kAxis.z;
    return Matrix3((float)(c + t * x * x), (float)(t * x * y + s * z), (float)(t * x * z - s * y),
                   (float)(t * x * y - s * z), (float)(c + t * y * y), (float)(t * y * z + s * x),
                   (float)(t * x * z + s * y), (float)(t * y * z - s * x), (float)(c + t * z * z));
}

Matrix3 Matrix3::Inverse() const
{
    const Matrix3& m = *this;
    double a[3][3];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            a[i][j] = m[i][j];

    // Cofactors, laid out transposed: the adjugate.
    double adj[3][3];
    // The cofactors' minus signs are folded into the order of the two products, so nothing is
    // negated afterwards.
    adj[0][0] = a[1][1] * a[2][2] - a[2][1] * a[1][2];
    adj[0][1] = a[2][1] * a[0][2] - a[0][1] * a[2][2];
    adj[0][2] = a[0][1] * a[1][2] - a[1][1] * a[0][2];
    adj[1][0] = a[2][0] * a[1][2] - a[1][0] * a[2][2];
    adj[1][1] = a[0][0] * a[2][2] - a[2][0] * a[0][2];
    adj[1][2] = a[1][0] * a[0][2] - a[0][0] * a[1][2];
    adj[2][0] = a[2][1] * a[1][0] - a[2][0] * a[1][1];
    adj[2][1] = a[2][0] * a[0][1] - a[0][0] * a[2][1];
    adj[2][2] = a[0][0] * a[1][1] - a[1][0] * a[0][1];

    // Expands along row 0, reusing the adjugate's first column.
    const double dDet = a[0][0] * adj[0][0] + a[0][1] * adj[1][0] + a[0][2] * adj[2][0];
    // The limit is absolute, so scale counts: a uniform scale of 0.004 has determinant 6.4e-8 and
    // gives ZERO.
    if (std::fabs(dDet) <= (double)1.1920929e-7f)
        return ZERO;

    Matrix3 kResult;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            kResult[i][j] = (float)(adj[i][j] / dDet);
    return kResult;
}

Matrix3 Matrix3::NormalizeRows(const Matrix4& kM)
{
    Matrix3 kResult;
    // Row (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8). Rows are scaled one by one and not
    // made perpendicular, so shear and mirroring remain.
    for (int i = 0; i < 3; i++)
    {
        const double x = kM[i][0];
        const double y = kM[i][1];
        const double z = kM[i][2];
        const double dLength = std::sqrt(x * x + y * y + z * z);
        // A degenerate (zero-scaled) row has no direction; keep it zero
        // rather than fill it with NaN.
        const double dInv = dLength != 0.0 ? 1.0 / dLength : 0.0;
        kResult[i][0] = (float)(x * dInv);
        kResult[i][1] = (float)(y * dInv);
        kResult[i][2] = (float)(z * dInv);
    }
    return kResult;
}
