/*
 * Arithmetic for three-float vectors, rounding each component to float once per operation. The
 * compound operators assign the result of the binary ones, so both forms round alike and v -= v
 * reads its operand before x changes. Normalize divides by what Length returns.
 */
#include "engine/core/Vector3.h"

#include "engine/core/EngineMath.h"

#include <cmath>

Vector3 Vector3::operator+(const Vector3& kV) const
{
    return Vector3((float)((double)x + kV.x), (float)((double)y + kV.y), (float)((double)z + kV.z));
}

Vector3 Vector3::operator-(const Vector3& kV) const
{
    return Vector3((float)((double)x - kV.x), (float)((double)y - kV.y), (float)((double)z - kV.z));
}

Vector3 Vector3::operator*(float fScalar) const
{
    const double d = fScalar;
    return Vector3((float)(x * d), (float)(y * d), (float)(z * d));
}

Vector3 operator*(float fScalar, const Vector3& kV)
{
    return kV * fScalar;
}

Vector3 Vector3::operator/(float fScalar) const
{
    // Negative zero also compares equal here, and the signs of x, y and z play no part in the
    // result.
    if (fScalar == 0.0f)
        return Vector3(Math::MAX_REAL, Math::MAX_REAL, Math::MAX_REAL);
    const double dInv = 1.0 / fScalar;
    return Vector3((float)(x * dInv), (float)(y * dInv), (float)(z * dInv));
}

Vector3& Vector3::operator+=(const Vector3& kV)
{
    *this = *this + kV;
    return *this;
}

Vector3& Vector3::operator-=(const Vector3& kV)
{
    *this = *this - kV;
    return *this;
}

Vector3& Vector3::operator*=(float fScalar)
{
    *this = *this * fScalar;
    return *this;
}

float Vector3::Dot(const Vector3& kV) const
{
    return (float)((double)x * kV.x + (double)y * kV.y + (double)z * kV.z);
}

Vector3 Vector3::Cross(const Vector3& kV) const
{
    return Vector3((float)((double)y * kV.z - (double)z * kV.y),
                   (float)((double)z * kV.x - (double)x * kV.z),
                   (float)((double)x * kV.y - (double)y * kV.x));
}

float Vector3::Length() const
{
    // Squaring in double keeps large components finite: 1e30 squared is 1e60, beyond float range.
    return (float)std::sqrt((double)x * x + (double)y * y + (double)z * z);
}

float Vector3::Normalize()
{
    const float fLength = Length();
    // A zero vector stays unchanged and returns 0, while (3, 0, 4) returns 5 and becomes about
    // (0.6, 0, 0.8).
    if (fLength != 0.0f)
    {
        const double dInv = 1.0 / fLength;
        x = (float)(x * dInv);
        y = (float)(y * dInv);
        z = (float)(z * dInv);
    }
    return fLength;
}
