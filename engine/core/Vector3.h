#pragma once
// Three-component float vector, used as a row vector (v x M).
// Sums and products are formed in double and stored as float.

class Vector3
{
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float fX, float fY, float fZ) : x(fX), y(fY), z(fZ) {}

    // Component i (0 to 2) as x, y, z.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    bool operator==(const Vector3& kV) const { return x == kV.x && y == kV.y && z == kV.z; }
    bool operator!=(const Vector3& kV) const { return !(*this == kV); }

    Vector3 operator+(const Vector3& kV) const;
    Vector3 operator-(const Vector3& kV) const;
    Vector3 operator-() const { return Vector3(-x, -y, -z); }
    Vector3 operator*(float fScalar) const;
    // A zero divisor gives Math::MAX_REAL in every component; otherwise the
    // vector is multiplied by the reciprocal.
    Vector3 operator/(float fScalar) const;
    Vector3& operator+=(const Vector3& kV);
    Vector3& operator-=(const Vector3& kV);
    Vector3& operator*=(float fScalar);

    float Dot(const Vector3& kV) const;
    // this x kV = (y*oz - z*oy, z*ox - x*oz, x*oy - y*ox)
    Vector3 Cross(const Vector3& kV) const;
    float Length() const;
    // Scales to unit length unless the length is 0; returns the length
    // before scaling.
    float Normalize();

    static const Vector3 ZERO;
    static const Vector3 UNIT_X;
    static const Vector3 UNIT_Y;
    static const Vector3 UNIT_Z;
    static const Vector3 ONE;
};

Vector3 operator*(float fScalar, const Vector3& kV);

inline constexpr Vector3 Vector3::ZERO{0.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::UNIT_X{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::UNIT_Y{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 Vector3::UNIT_Z{0.0f, 0.0f, 1.0f};
inline constexpr Vector3 Vector3::ONE{1.0f, 1.0f, 1.0f};

static_assert(sizeof(Vector3) == 12, "Vector3 is streamed as 3 raw floats");
