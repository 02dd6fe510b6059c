/*
 * Four-float vector arithmetic that treats w like the other components, with no special role in
 * sums, scaling or division. Scalar-first multiplication and the compound operators hand over to
 * the member binary operators, so rounding is decided in one place.
 */
#include "engine/core/Vector4.h"

#include "engine/core/EngineMath.h"

float& Vector4::operator[](int i)
{
    switch (i)
    {
    case 0:
        return x;
    case 1:
        return y;
    case 2:
        return z;
    // Every index other than 0 to 2 lands on w, including negative ones.
    default:
        return w;
    }
}

float Vector4::operator[](int i) const
{
    // The cast selects the non-const overload; without it this call would recurse forever. Nothing
    // is written through the reference.
    return const_cast<Vector4&>(*this)[i];
}

Vector4 Vector4::operator+(const Vector4& kV) const
{
    return Vector4((float)((double)x + kV.x), (float)((double)y + kV.y), (float)((double)z + kV.z),
                   (float)((double)w + kV.w));
}

Vector4 Vector4::operator-(const Vector4& kV) const
{
    return Vector4((float)((double)x - kV.x), (float)((double)y - kV.y), (float)((double)z - kV.z),
                   (float)((double)w - kV.w));
}

Vector4 Vector4::operator*(float fScalar) const
{
    const double d = fScalar;
    return Vector4((float)(x * d), (float)(y * d), (float)(z * d), (float)(w * d));
}

Vector4 operator*(float fScalar, const Vector4& kV)
{
    return kV * fScalar;
}

Vector4 Vector4::operator/(float fScalar) const
{
    if (fScalar == 0.0f)
        return Vector4(Math::MAX_REAL, Math::MAX_REAL, Math::MAX_REAL, Math::MAX_REAL);
    const double dInv = 1.0 / fScalar;
    return Vector4((float)(x * dInv), (float)(y * dInv), (float)(z * dInv), (float)(w * dInv));
}

Vector4& Vector4::operator+=(const Vector4& kV)
{
    *this = *this + kV;
    return *this;
}

Vector4& Vector4::operator*=(float fScalar)
{
    *this = *this * fScalar;
    return *this;
}
