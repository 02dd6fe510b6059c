/*
 * Checks 3x3 products, axis-angle rotations, inverses and row normalization under the row-vector
 * convention, where the vector stands on the left and row i is the image of axis i. Small whole
 * numbers and powers of two are compared exactly, while results that pass through sines or roots
 * go through ExpectNear. FromAxisAngle also supplies matrices to the inverse and normalization
 * tests, so a change in it can show up there too.
 */
#include "engine/core/Matrix3.h"

#include "engine/core/EngineMath.h"
#include "engine/core/MathTestUtil.h"
#include "engine/core/Matrix4.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

TEST(Matrix3, ProductTakesRowsOfTheLeftFactor)
{
    const Matrix3 kA(1, 2, 0, 0, 1, 3, 2, 0, 1);
    const Matrix3 kB(0, 1, 0, 1, 0, 0, 0, 0, 2);
    // row i of A x B = sum over k of A[i][k] x row k of B
    EXPECT_EQ(Matrix3(2, 1, 0, 1, 0, 6, 0, 2, 2), kA * kB);
    // Swapping the factors changes the result: row 0 of kB is (0, 1, 0), which picks row 1 of kA,
    // (0, 1, 3).
    EXPECT_EQ(Matrix3(0, 1, 3, 1, 2, 0, 4, 0, 2), kB * kA);
    EXPECT_EQ(kA, kA * Matrix3::IDENTITY);
    EXPECT_EQ(Matrix3::ZERO, kA * Matrix3::ZERO);
}

TEST(Matrix3, RowVectorsConstructAndReadBack)
{
    const Matrix3 kM(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9));
    EXPECT_EQ(Matrix3(1, 2, 3, 4, 5, 6, 7, 8, 9), kM);
    EXPECT_EQ(6.0f, kM[1][2]);
    EXPECT_EQ(Vector3(7, 8, 9), kM.GetRow(2));
}

TEST(Matrix3, FromAxisAngleRows)
{
    const float fS3 = (float)(1.0 / std::sqrt(3.0));
    struct SCase
    {
        Vector3 kAxis;
        float fAngle;
        Matrix3 kExpected;
    };
    const SCase akCases[] = {
        // A quarter turn about z takes x to y in row-vector form.
        {Vector3::UNIT_Z, Math::HALF_PI, Matrix3(0, 1, 0, -1, 0, 0, 0, 0, 1)},
        {Vector3::UNIT_X, Math::HALF_PI, Matrix3(1, 0, 0, 0, 0, 1, 0, -1, 0)},
        {Vector3::UNIT_Y, Math::HALF_PI, Matrix3(0, 0, -1, 0, 1, 0, 1, 0, 0)},
        {Vector3::UNIT_Z, Math::PI, Matrix3(-1, 0, 0, 0, -1, 0, 0, 0, 1)},
        {Vector3::UNIT_X, 0.0f, Matrix3::IDENTITY},
        // A third of a turn about the diagonal cycles the axes x -> y -> z.
        {Vector3(fS3, fS3, fS3), 2.0f * Math::PI / 3.0f, Matrix3(0, 1, 0, 0, 0, 1, 1, 0, 0)},
    };
    for (const SCase& c : akCases)
        ExpectNear(c.kExpected, Matrix3::FromAxisAngle(c.kAxis, c.fAngle));

    // A general axis: the axis itself is left where it is.
    Vector3 kAxis(1, -2, 2);
    // (1, -2, 2) has length 3, so the unit axis is (1/3, -2/3, 2/3).
    kAxis.Normalize();
    const Matrix3 kR = Matrix3::FromAxisAngle(kAxis, 0.7f);
    ExpectNear(kAxis, kAxis * kR);
    const float fC = std::cos(0.7f);
    // Two entries are checked against the rotation formula itself. The sine term has a plus sign
    // in [0][1], which agrees with the quarter turn about z in the table.
    EXPECT_NEAR(fC + (1 - fC) * kAxis.x * kAxis.x, kR[0][0], 1e-6f);
    EXPECT_NEAR((1 - fC) * kAxis.x * kAxis.y + std::sin(0.7f) * kAxis.z, kR[0][1], 1e-6f);
}

TEST(Matrix3, InverseOfARegularMatrix)
{
    const Matrix3 akCases[] = {
        Matrix3(2, 0, 1, 1, 3, 0, 0, 1, 4),
        Matrix3::FromAxisAngle(Vector3::UNIT_Y, 0.9f),
        Matrix3(0, 1, 0, 0, 0, 1, 1, 0, 0),
    };
    for (const Matrix3& kM : akCases)
    {
        // Both orders are checked, since a wrong inverse could pass one of them within the
        // tolerance. The first matrix has determinant 2 * 12 + 1 * 1 = 25.
        ExpectNear(Matrix3::IDENTITY, kM * kM.Inverse(), 1e-6f);
        ExpectNear(Matrix3::IDENTITY, kM.Inverse() * kM, 1e-6f);
    }
    // Powers of two have exact float reciprocals, so no tolerance is needed here.
    EXPECT_EQ(Matrix3(0.5f, 0, 0, 0, 0.25f, 0, 0, 0, 2),
              Matrix3(2, 0, 0, 0, 4, 0, 0, 0, 0.5f).Inverse());
}

TEST(Matrix3, InverseBelowTheDeterminantThresholdIsZero)
{
    struct SCase
    {
        Matrix3 kM;
        bool bZero;
    };
    // The magnitude of the determinant is compared with FLT_EPSILON, about 1.19e-7, and the bound
    // itself still counts as singular. So 1e-8 gives the zero matrix and 1e-6 is inverted.
    const SCase akCases[] = {
        {Matrix3(1e-4f, 0, 0, 0, 1e-4f, 0, 0, 0, 1), true},    // det 1e-8
        {Matrix3(FLT_EPSILON, 0, 0, 0, 1, 0, 0, 0, 1), true},  // det exactly at the threshold
        {Matrix3(-FLT_EPSILON, 0, 0, 0, 1, 0, 0, 0, 1), true}, // negative, same size
        {Matrix3(1, 2, 3, 2, 4, 6, 0, 1, 0), true},            // rank 2
        {Matrix3(2 * FLT_EPSILON, 0, 0, 0, 1, 0, 0, 0, 1), false},
        {Matrix3(1e-3f, 0, 0, 0, 1e-3f, 0, 0, 0, 1), false}, // det 1e-6
    };
    for (const SCase& c : akCases)
    {
        const Matrix3 kInv = c.kM.Inverse();
        if (c.bZero)
            EXPECT_EQ(Matrix3::ZERO, kInv);
        else
            ExpectNear(Matrix3::IDENTITY, c.kM * kInv, 1e-5f);
    }
}

TEST(Matrix3, NormalizeRowsStripsScale)
{
    const Matrix3 kR = Matrix3::FromAxisAngle(Vector3::UNIT_Z, 0.5f);
    const Vector3 kScale(2, 3, 0.25f);
    const Vector3 kTranslate(9, 9, 9);
    const Matrix4 kM = Matrix4::Compose(&kR, &kTranslate, &kScale);
    // Compose multiplies the unit rows of kR by 2, 3 and 0.25, so dividing by the row lengths
    // gives kR back. The translation lies in the fourth row and must not affect the result.
    ExpectNear(kR, Matrix3::NormalizeRows(kM));
}

TEST(Matrix3, NormalizeRowsKeepsAZeroScaledRowZero)
{
    const Vector3 kScale(2, 0, 1);
    const Matrix4 kM = Matrix4::Compose(nullptr, nullptr, &kScale);
    const Matrix3 kN = Matrix3::NormalizeRows(kM);
    // Row 1 has length 0, and dividing by it would fill the row with NaN. It stays zero while row
    // 0 is still scaled from 2 to 1.
    EXPECT_EQ(Matrix3(1, 0, 0, 0, 0, 0, 0, 0, 1), kN);
}
