/*
 * Checks Vector3's arithmetic, products, length and its product with a Matrix3 against values
 * worked by hand. EXPECT_EQ compares floats exactly, which works because those inputs are whole
 * numbers or fractions a float holds exactly. EXPECT_FLOAT_EQ is kept for results such as 0.6 that
 * must be rounded. The tests share no state, so they can run in any order.
 */
#include "engine/core/Vector3.h"

#include "engine/core/EngineMath.h"
#include "engine/core/Matrix3.h"

#include <gtest/gtest.h>

TEST(Vector3, DivisionByZeroGivesLargestFloat)
{
    const Vector3 kV = Vector3(1, 2, 3) / 0.0f;
    EXPECT_EQ(3.4028235e38f, kV.x);
    EXPECT_EQ(3.4028235e38f, kV.y);
    EXPECT_EQ(3.4028235e38f, kV.z);
    // Negative zero is zero too.
    EXPECT_EQ(Vector3(Math::MAX_REAL, Math::MAX_REAL, Math::MAX_REAL), Vector3(-1, 0, 1) / -0.0f);
    EXPECT_EQ(Vector3(0.5f, 1.0f, 1.5f), Vector3(1, 2, 3) / 2.0f);
    // Dividing by -0.25 multiplies by -4. The third component becomes -0, which must still compare
    // equal to 0.
    EXPECT_EQ(Vector3(-4, 8, 0), Vector3(1, -2, 0) / -0.25f);
}

TEST(Vector3, ArithmeticIsComponentWise)
{
    const Vector3 kA(1, 2, 3);
    const Vector3 kB(4, -5, 6);
    EXPECT_EQ(Vector3(5, -3, 9), kA + kB);
    EXPECT_EQ(Vector3(-3, 7, -3), kA - kB);
    EXPECT_EQ(Vector3(-1, -2, -3), -kA);
    EXPECT_EQ(Vector3(2, 4, 6), kA * 2.0f);
    EXPECT_EQ(Vector3(2, 4, 6), 2.0f * kA);
    Vector3 kC = kA;
    kC *= -3.0f;
    EXPECT_EQ(Vector3(-3, -6, -9), kC);
    kC += kB;
    EXPECT_EQ(Vector3(1, -11, -3), kC);
    // Worked out: 4 - 10 + 18 = 12.
    EXPECT_EQ(1.0f * 4 - 2.0f * 5 + 3.0f * 6, kA.Dot(kB));
}

TEST(Vector3, CrossFollowsTheRightHandRule)
{
    struct SCase
    {
        Vector3 kA;
        Vector3 kB;
        Vector3 kExpected;
    };
    const SCase akCases[] = {
        {Vector3::UNIT_X, Vector3::UNIT_Y, Vector3::UNIT_Z},
        {Vector3::UNIT_Y, Vector3::UNIT_Z, Vector3::UNIT_X},
        {Vector3::UNIT_Z, Vector3::UNIT_X, Vector3::UNIT_Y},
        {Vector3::UNIT_Y, Vector3::UNIT_X, Vector3(0, 0, -1)},
        {Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(-3, 6, -3)},
        {Vector3(2, 4, 6), Vector3(1, 2, 3), Vector3::ZERO},
    };
    // The last case crosses parallel vectors, which must give exactly zero: its x is 4 * 3 - 6 * 2
    // = 0.
    for (const SCase& c : akCases)
        EXPECT_EQ(c.kExpected, c.kA.Cross(c.kB));
}

TEST(Vector3, NormalizeScalesToUnitLengthAndReturnsTheLength)
{
    Vector3 kV(3, 0, 4);
    EXPECT_EQ(5.0f, kV.Length());
    EXPECT_EQ(5.0f, kV.Normalize());
    EXPECT_FLOAT_EQ(0.6f, kV.x);
    EXPECT_EQ(0.0f, kV.y);
    EXPECT_FLOAT_EQ(0.8f, kV.z);
    EXPECT_FLOAT_EQ(1.0f, kV.Length());

    Vector3 kZero;
    // A zero vector has no direction, so Normalize reports 0 and leaves it unchanged instead of
    // filling it with NaN.
    EXPECT_EQ(0.0f, kZero.Normalize());
    EXPECT_EQ(Vector3::ZERO, kZero);
}

TEST(Vector3, LengthHoldsWhereFloatSquaresWouldOverflow)
{
    // 3e20 squared overflows a float; the sum is formed in double.
    EXPECT_FLOAT_EQ(5e20f, Vector3(3e20f, 4e20f, 0).Length());
    Vector3 kV(0, 3e20f, 4e20f);
    kV.Normalize();
    EXPECT_FLOAT_EQ(0.6f, kV.y);
}

TEST(Vector3, TimesMatrix3SumsDownTheColumns)
{
    const Matrix3 kM(1, 2, 3, 4, 5, 6, 7, 8, 9);
    // component j = x M[0][j] + y M[1][j] + z M[2][j]
    EXPECT_EQ(Vector3(1, 2, 3), Vector3::UNIT_X * kM);
    EXPECT_EQ(Vector3(7, 8, 9), Vector3::UNIT_Z * kM);
    // First component: 1 * 1 + 2 * 4 + 3 * 7 = 30.
    EXPECT_EQ(Vector3(30, 36, 42), Vector3(1, 2, 3) * kM);
}
