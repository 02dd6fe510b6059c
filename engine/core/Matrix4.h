#pragma once
// 4x4 float transform in the platform library's layout: 16 floats, row-major,
// row vectors (v x M), translation in the fourth row; world = local x parent.
// The layout is exactly 16 consecutive floats (64 bytes) so that streams can
// copy it raw.

#include "engine/core/Vector3.h"

class Matrix3;

class Matrix4
{
public:
    constexpr Matrix4() = default;
    constexpr Matrix4(float f00, float f01, float f02, float f03, float f10, float f11, float f12,
                      float f13, float f20, float f21, float f22, float f23, float f30, float f31,
                      float f32, float f33)
        : m_af{f00, f01, f02, f03, f10, f11, f12, f13, f20, f21, f22, f23, f30, f31, f32, f33}
    {
    }

    // M[i][j]: row i, column j.
    float* operator[](int iRow) { return &m_af[4 * iRow]; }
    const float* operator[](int iRow) const { return &m_af[4 * iRow]; }

    // The 16 floats row by row.
    float* Data() { return m_af; }
    const float* Data() const { return m_af; }

    bool operator==(const Matrix4& kM) const;
    bool operator!=(const Matrix4& kM) const { return !(*this == kM); }

    // Rows 0 to 2 = the rotation's rows times scale x, y, z, fourth column 0;
    // row 3 = (tx, ty, tz, 1). A null rotation, translation or scale stands for
    // Matrix3::IDENTITY, Vector3::ZERO and Vector3::ONE.
    static Matrix4 Compose(const Matrix3* pkRotate, const Vector3* pkTranslate,
                           const Vector3* pkScale);

    static const Matrix4 ZERO;
    static const Matrix4 IDENTITY;

private:
    float m_af[16] = {};
};

static_assert(sizeof(Matrix4) == 64, "Matrix4 is streamed as 16 raw floats");

// out = a x b; out may be a or b. Returns out.
Matrix4& Matrix4Multiply(Matrix4& kOut, const Matrix4& kA, const Matrix4& kB);

// out = the inverse of m; out may be m. Returns out. A matrix without inverse
// leaves out as it was (the platform library's behaviour); callers do not test.
Matrix4& Matrix4Inverse(Matrix4& kOut, const Matrix4& kM);

// The point (x, y, z, 1) times m, divided by the resulting w; out may be v.
// Returns out.
Vector3& Vector3TransformCoord(Vector3& kOut, const Vector3& kV, const Matrix4& kM);

inline constexpr Matrix4 Matrix4::ZERO{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                       0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Matrix4 Matrix4::IDENTITY{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                                           0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
