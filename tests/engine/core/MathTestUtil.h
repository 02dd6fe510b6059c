/*
 * Compares vectors and matrices component by component within an absolute tolerance, 1e-6 by
 * default. A mismatch is a non-fatal failure, so one call can report several components, and the
 * matrix forms add the row and column of the entry that differs.
 */
#pragma once
// Tolerant comparisons for the math tests.

#include "engine/core/Matrix3.h"
#include "engine/core/Matrix4.h"
#include "engine/core/Vector3.h"

#include <gtest/gtest.h>

inline void ExpectNear(const Vector3& kE, const Vector3& kA, float fTol = 1e-6f)
{
    EXPECT_NEAR(kE.x, kA.x, fTol);
    EXPECT_NEAR(kE.y, kA.y, fTol);
    EXPECT_NEAR(kE.z, kA.z, fTol);
}

inline void ExpectNear(const Matrix3& kE, const Matrix3& kA, float fTol = 1e-6f)
{
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            EXPECT_NEAR(kE[i][j], kA[i][j], fTol) << "at " << i << "," << j;
}

inline void ExpectNear(const Matrix4& kE, const Matrix4& kA, float fTol = 1e-6f)
{
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            EXPECT_NEAR(kE[i][j], kA[i][j], fTol) << "at " << i << "," << j;
}
