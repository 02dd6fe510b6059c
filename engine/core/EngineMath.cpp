/*
 * Evaluates the float functions through the double versions of the standard library and narrows
 * the result.
 */
#include "engine/core/EngineMath.h"

#include <cmath>

float Math::Sin(float fValue)
{
    return (float)std::sin((double)fValue);
}

float Math::Cos(float fValue)
{
    return (float)std::cos((double)fValue);
}

float Math::Sqrt(float fValue)
{
    return (float)std::sqrt((double)fValue);
}

float Math::FAbs(float fValue)
{
    return (float)std::fabs((double)fValue);
}

float Math::ACos(float fValue)
{
    // A NaN fails both tests and reaches std::acos, which returns NaN.
    if (fValue <= -1.0f)
        return PI;
    if (fValue >= 1.0f)
        return 0.0f;
    return (float)std::acos((double)fValue);
}
