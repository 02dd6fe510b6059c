/*
 * Checks the scalar math wrappers for exact float results where the rounding is part of the
 * contract, and with a small tolerance elsewhere. The expected values are worked out in double
 * from the standard library and then narrowed.
 */
#include "engine/core/EngineMath.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(EngineMath, ConstantsFollowPiFromAtan)
{
    const double dPi = 4.0 * std::atan2(1.0, 1.0);
    EXPECT_EQ(dPi, MathD::PI);
    EXPECT_EQ((float)dPi, Math::PI);
    // Doubling and halving a float of this size lose no bits, so exact equality holds here.
    EXPECT_EQ(2.0f * Math::PI, Math::TWO_PI);
    EXPECT_EQ(Math::PI / 2.0f, Math::HALF_PI);
    EXPECT_FLOAT_EQ((float)(1.0 / dPi), Math::INV_PI);
    EXPECT_FLOAT_EQ((float)(0.5 / dPi), Math::INV_TWO_PI);
    EXPECT_FLOAT_EQ((float)(180.0 / dPi), Math::RAD_TO_DEG);
    // The float degree factor is pi times 1/180 rounded to float, not pi/180.
    float fOneOver180 = 0.0055555557f;
    EXPECT_EQ(Math::PI * fOneOver180, Math::DEG_TO_RAD);
    EXPECT_EQ(dPi * (1.0 / 180.0), MathD::DEG_TO_RAD);
    EXPECT_EQ(180.0 / dPi, MathD::RAD_TO_DEG);
    EXPECT_EQ(2.0 * dPi, MathD::TWO_PI);
    EXPECT_EQ(3.4028235e38f, Math::MAX_REAL);
}

TEST(EngineMath, ACosClampsOutsideItsDomain)
{
    struct SCase
    {
        float fIn;
        float fExpected;
    };
    // Input beyond [-1, 1], where std::acos would give NaN, is treated as the nearest end: 1.5
    // gives 0 and -2 gives pi.
    const SCase akCases[] = {
        {1.5f, 0.0f},
        {1.0f, 0.0f},
        {-2.0f, Math::PI},
        {-1.0f, Math::PI},
        {0.0f, Math::HALF_PI},
        {0.5f, (float)std::acos(0.5)},
        {-0.5f, (float)std::acos(-0.5)},
    };
    for (const SCase& c : akCases)
        EXPECT_EQ(c.fExpected, Math::ACos(c.fIn)) << c.fIn;
}

TEST(EngineMath, MinAndMaxBreakTiesTowardsTheSecondArgument)
{
    EXPECT_EQ(1.0f, Math::Min(1.0f, 2.0f));
    EXPECT_EQ(1.0f, Math::Min(2.0f, 1.0f));
    EXPECT_EQ(2.0f, Math::Max(1.0f, 2.0f));
    EXPECT_EQ(2.0f, Math::Max(2.0f, 1.0f));
    // +0 and -0 compare equal: which one comes back shows the tie rule.
    EXPECT_TRUE(std::signbit(Math::Min(0.0f, -0.0f)));
    // With the arguments swapped, the second one is +0. The sign bit has to be read because
    // EXPECT_EQ would take both zeros as equal.
    EXPECT_FALSE(std::signbit(Math::Min(-0.0f, 0.0f)));
    EXPECT_TRUE(std::signbit(Math::Max(0.0f, -0.0f)));
    EXPECT_FALSE(std::signbit(Math::Max(-0.0f, 0.0f)));
}

TEST(EngineMath, ScalarFunctionsRoundFromDouble)
{
    // The function is evaluated in double and rounded once to float. A float version of it may
    // differ in the last bit and fail the exact comparison.
    EXPECT_EQ((float)std::sin((double)0.7f), Math::Sin(0.7f));
    EXPECT_EQ((float)std::cos((double)0.7f), Math::Cos(0.7f));
    EXPECT_EQ((float)std::sqrt(2.0), Math::Sqrt(2.0f));
    EXPECT_EQ(3.5f, Math::FAbs(-3.5f));
    const float fNeg = -2.25f;
    EXPECT_EQ(2.25f, Math::Abs(fNeg));
    EXPECT_EQ(2.25f, Math::Abs(2.25f));
}
