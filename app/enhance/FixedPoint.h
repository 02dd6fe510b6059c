#pragma once
// Signed 16.16 fixed-point helpers of the whiteboard kernels (0x10000 is 1.0).

#include <cstdint>

// floor(|a| |b| / 65536), negated when exactly one operand is negative, so the
// product truncates toward zero. Exact: the 64-bit product equals the sum of
// the 16-bit half products.
inline int32_t FixedMul(int32_t a, int32_t b)
{
    uint64_t ua = a < 0 ? 0u - (uint64_t)(int64_t)a : (uint64_t)a;
    uint64_t ub = b < 0 ? 0u - (uint64_t)(int64_t)b : (uint64_t)b;
    uint32_t r = (uint32_t)((ua * ub) >> 16);
    if ((a < 0) != (b < 0))
        r = 0u - r;
    return (int32_t)r;
}

// Quotient in 16.16. The integer part comes first; the fraction is found bit by
// bit against a divisor that is halved (and so truncated) after each bit, which
// is what the levelling curves were tuned on. The walk ends as soon as the
// remainder is used up: a divisor halved down to 0 must not set stray bits.
inline int32_t FixedDiv(int32_t a, int32_t b)
{
    if (a == 0 || b == 0)
        return 0;
    uint32_t ua = a < 0 ? 0u - (uint32_t)a : (uint32_t)a;
    uint32_t ub = b < 0 ? 0u - (uint32_t)b : (uint32_t)b;
    uint32_t q = ua / ub;
    uint32_t g = ua % ub;
    uint32_t frac = 0;
    uint32_t d = ub;
    for (int bit = 16; bit >= 0 && g != 0; --bit)
    {
        if (g > d)
        {
            frac |= 1u << bit;
            g -= d;
        }
        else if (g == d)
        {
            frac |= 1u << bit;
            break;
        }
        d >>= 1;
    }
    uint32_t r = (q << 16) + frac;
    if ((a < 0) != (b < 0))
        r = 0u - r;
    return (int32_t)r;
}
