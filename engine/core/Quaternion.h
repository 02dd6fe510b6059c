#pragma once
// Rotation quaternion, stored w first: (w, x, y, z). Conversions follow the
// row-vector convention of Matrix3.

#include "engine/core/Matrix3.h"

class Quaternion
{
public:
    float w = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float fW, float fX, float fY, float fZ) : w(fW), x(fX), y(fY), z(fZ) {}

    float W() const { return w; }
    float X() const { return x; }
    float Y() const { return y; }
    float Z() const { return z; }

    // Component i in storage order: 0 w, 1 x, 2 y, 3 z.
    float& operator[](int i);
    float operator[](int i) const;

    bool operator==(const Quaternion& kQ) const
    {
        return w == kQ.w && x == kQ.x && y == kQ.y && z == kQ.z;
    }
    bool operator!=(const Quaternion& kQ) const { return !(*this == kQ); }

    Matrix3 ToRotationMatrix() const;
    static Quaternion FromRotationMatrix(const Matrix3& kM);

    // Spherical interpolation from q1 (t = 0) to q2 (t = 1) along the shorter
    // arc, through the platform library. out may be q1 or q2. Returns out.
    static Quaternion& Slerp(Quaternion& kOut, float fT, const Quaternion& kQ1,
                             const Quaternion& kQ2);

    static const Quaternion IDENTITY;
    static const Quaternion ZERO;
};

inline constexpr Quaternion Quaternion::IDENTITY{1.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Quaternion Quaternion::ZERO{0.0f, 0.0f, 0.0f, 0.0f};

static_assert(sizeof(Quaternion) == 16, "Quaternion is streamed as 4 raw floats");
