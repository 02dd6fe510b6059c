/*
 * Checks Vector4's arithmetic, constants and component order, using the step from a start value to
 * an end value divided by a life as its example.
 */
#include "engine/core/Vector4.h"

#include "engine/core/EngineMath.h"

#include <gtest/gtest.h>

TEST(Vector4, ArithmeticAndDivision)
{
    const Vector4 kStart(0, 0, 0, 1);
    const Vector4 kEnd(1, 1, 1, 1);
    EXPECT_EQ(Vector4(0.25f, 0.25f, 0.25f, 0), (kEnd - kStart) / 4.0f);
    EXPECT_EQ(Vector4(1, 1, 1, 2), kStart + kEnd);
    EXPECT_EQ(Vector4(0, 0, 0, 3), kStart * 3.0f);
    EXPECT_EQ(Vector4(0, 0, 0, 3), 3.0f * kStart);
    // A zero life gives the largest float in every component.
    const Vector4 kRate = (kEnd - kStart) / 0.0f;
    // Every difference here is 1 or, in w, 0, and 0 / 0 must not give NaN.
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(Math::MAX_REAL, kRate[i]);
}

TEST(Vector4, ConstantsAndComponentOrder)
{
    EXPECT_EQ(Vector4(0, 0, 0, 1), Vector4::UNIT_W);
    EXPECT_EQ(Vector4(0, 0, 1, 0), Vector4::UNIT_Z);
    EXPECT_EQ(Vector4(), Vector4::ZERO);
    Vector4 kV(1, 2, 3, 4);
    kV[3] = 9;
    EXPECT_EQ(9.0f, kV.w);
    EXPECT_EQ(1.0f, kV[0]);
}
