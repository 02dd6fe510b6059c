#pragma once
// 3x3 float matrix, row-major, acting on row vectors (v x M). Used for
// rotations; sums and products are formed in double and stored as float.

#include "engine/core/Vector3.h"

class Matrix4;

class Matrix3
{
public:
    constexpr Matrix3() = default;
    constexpr Matrix3(float f00, float f01, float f02, float f10, float f11, float f12, float f20,
                      float f21, float f22)
        : m_af{f00, f01, f02, f10, f11, f12, f20, f21, f22}
    {
    }
    // From three row vectors.
    Matrix3(const Vector3& kRow0, const Vector3& kRow1, const Vector3& kRow2);

    // M[i][j]: row i, column j.
    float* operator[](int iRow) { return &m_af[3 * iRow]; }
    const float* operator[](int iRow) const { return &m_af[3 * iRow]; }

    Vector3 GetRow(int iRow) const;
    void SetRow(int iRow, const Vector3& kRow);

    bool operator==(const Matrix3& kM) const;
    bool operator!=(const Matrix3& kM) const { return !(*this == kM); }

    // Row i of A x B = sum over k of A[i][k] x row k of B.
    Matrix3 operator*(const Matrix3& kM) const;

    // Rotation by fAngle about the unit axis, right-handed for row vectors.
    static Matrix3 FromAxisAngle(const Vector3& kAxis, float fAngle);

    // Adjugate over determinant; Matrix3::ZERO when |det| <= 1.1920929e-7.
    Matrix3 Inverse() const;

    // The upper-left 3x3 of kM with each row scaled to unit length: the
    // rotation of a transform without its scale. A row of length 0 stays 0.
    static Matrix3 NormalizeRows(const Matrix4& kM);

    static const Matrix3 ZERO;
    static const Matrix3 IDENTITY;

private:
    float m_af[9] = {};
};

// Component j = sum over k of v[k] x M[k][j].
Vector3 operator*(const Vector3& kV, const Matrix3& kM);

inline constexpr Matrix3 Matrix3::ZERO{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Matrix3 Matrix3::IDENTITY{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};

static_assert(sizeof(Matrix3) == 36, "Matrix3 is streamed as 9 raw floats");
