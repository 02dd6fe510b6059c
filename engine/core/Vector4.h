#pragma once
// Four-component float vector: particle colours (r, g, b, a) and any other
// four-float record. Sums and products are formed in double, stored as float.

class Vector4
{
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vector4() = default;
    constexpr Vector4(float fX, float fY, float fZ, float fW) : x(fX), y(fY), z(fZ), w(fW) {}

    // Component i (0 to 3) as x, y, z, w.
    float& operator[](int i);
    float operator[](int i) const;

    bool operator==(const Vector4& kV) const
    {
        return x == kV.x && y == kV.y && z == kV.z && w == kV.w;
    }
    bool operator!=(const Vector4& kV) const { return !(*this == kV); }

    Vector4 operator+(const Vector4& kV) const;
    Vector4 operator-(const Vector4& kV) const;
    Vector4 operator-() const { return Vector4(-x, -y, -z, -w); }
    Vector4 operator*(float fScalar) const;
    // As for Vector3: a zero divisor gives Math::MAX_REAL in every component.
    Vector4 operator/(float fScalar) const;
    Vector4& operator+=(const Vector4& kV);
    Vector4& operator*=(float fScalar);

    static const Vector4 ZERO;
    static const Vector4 UNIT_X;
    static const Vector4 UNIT_Y;
    static const Vector4 UNIT_Z;
    static const Vector4 UNIT_W;
};

Vector4 operator*(float fScalar, const Vector4& kV);

inline constexpr Vector4 Vector4::ZERO{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Vector4 Vector4::UNIT_X{1.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Vector4 Vector4::UNIT_Y{0.0f, 1.0f, 0.0f, 0.0f};
inline constexpr Vector4 Vector4::UNIT_Z{0.0f, 0.0f, 1.0f, 0.0f};
inline constexpr Vector4 Vector4::UNIT_W{0.0f, 0.0f, 0.0f, 1.0f};

static_assert(sizeof(Vector4) == 16, "Vector4 is streamed as 4 raw floats");
