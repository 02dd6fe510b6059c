/*
 * Checks the 4x4 matrix from its memory layout up to point transforms. Compose builds most inputs
 * from optional rotation, translation and scale pointers, Matrix4Multiply and Matrix4Inverse
 * combine them, and Vector3TransformCoord shows the effect on a point. These three functions write
 * to their first argument and return a reference to it, which the tests confirm by comparing
 * addresses. The output may be the same object as an input, and several tests rely on that.
 */
#include "engine/core/Matrix4.h"

#include "engine/core/EngineMath.h"
#include "engine/core/MathTestUtil.h"
#include "engine/core/Matrix3.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Matrix4, LayoutIsSixteenFloatsRowByRow)
{
    const Matrix4 kM(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    float afRaw[16];
    // Reads the object as raw floats, so element [r][c] has to sit at index 4 * r + c. The 14 at
    // [3][1] is raw index 13.
    std::memcpy(afRaw, &kM, sizeof(afRaw));
    for (int i = 0; i < 16; i++)
        EXPECT_EQ((float)(i + 1), afRaw[i]);
    EXPECT_EQ(14.0f, kM[3][1]);
}

TEST(Matrix4, ComposeScalesRotationRowsAndPutsTranslationLast)
{
    EXPECT_EQ(Matrix4::IDENTITY, Matrix4::Compose(nullptr, nullptr, nullptr));

    const Matrix3 kR(0, 1, 0, -1, 0, 0, 0, 0, 1);
    const Vector3 kT(5, 6, 7);
    const Vector3 kS(2, 3, 4);
    // The scale multiplies whole rows of the rotation: (0, 1, 0) * 2 and (-1, 0, 0) * 3. This
    // scales before rotating, and the translation row stays unscaled.
    EXPECT_EQ(Matrix4(0, 2, 0, 0, -3, 0, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1),
              Matrix4::Compose(&kR, &kT, &kS));
    EXPECT_EQ(Matrix4(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1),
              Matrix4::Compose(nullptr, nullptr, &kS));
    EXPECT_EQ(Matrix4(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1),
              Matrix4::Compose(&kR, &kT, nullptr));
}

TEST(Matrix4, MultiplyAppliesTheLeftFactorFirst)
{
    // local x parent: scale, then move.
    const Vector3 kS(2, 2, 2);
    const Vector3 kT(10, 0, 0);
    const Matrix4 kScale = Matrix4::Compose(nullptr, nullptr, &kS);
    const Matrix4 kMove = Matrix4::Compose(nullptr, &kT, nullptr);
    Matrix4 kOut;
    EXPECT_EQ(&kOut, &Matrix4Multiply(kOut, kScale, kMove));
    Vector3 kP;
    Vector3TransformCoord(kP, Vector3(1, 1, 1), kOut);
    // x is 1 * 2 + 10 = 12. Moving first would give (1 + 10) * 2 = 22.
    EXPECT_EQ(Vector3(12, 2, 2), kP);

    // The output may be either factor.
    Matrix4 kA = kScale;
    // Entries of the factor are still needed after the first results are known, so the product
    // cannot be written straight over it.
    Matrix4Multiply(kA, kA, kMove);
    EXPECT_EQ(kOut, kA);
    Matrix4 kB = kMove;
    Matrix4Multiply(kB, kScale, kB);
    EXPECT_EQ(kOut, kB);
}

TEST(Matrix4, InverseUndoesTheTransform)
{
    // The axis (0.6, 0, 0.8) already has length 1, so it needs no normalizing.
    const Matrix3 kR = Matrix3::FromAxisAngle(Vector3(0.6f, 0.0f, 0.8f), 1.1f);
    const Vector3 kT(3, -4, 5);
    const Vector3 kS(2, 0.5f, 3);
    const Matrix4 kM = Matrix4::Compose(&kR, &kT, &kS);
    Matrix4 kInv;
    EXPECT_EQ(&kInv, &Matrix4Inverse(kInv, kM));
    Matrix4 kProduct;
    ExpectNear(Matrix4::IDENTITY, Matrix4Multiply(kProduct, kInv, kM), 1e-5f);
    ExpectNear(Matrix4::IDENTITY, Matrix4Multiply(kProduct, kM, kInv), 1e-5f);

    Vector3 kP;
    Vector3TransformCoord(kP, Vector3(1, 2, 3), kM);
    // The point is input and output at once, so its old coordinates must be read before the first
    // one is overwritten.
    Vector3TransformCoord(kP, kP, kInv);
    ExpectNear(Vector3(1, 2, 3), kP, 1e-5f);

    // In place.
    Matrix4 kSame = kM;
    Matrix4Inverse(kSame, kSame);
    // A tolerance of zero asks for the same values as the inverse written to a separate matrix.
    ExpectNear(kInv, kSame, 0.0f);
}

TEST(Matrix4, InverseOfASingularMatrixLeavesTheOutputAsItWas)
{
    const Vector3 kFlat(1, 0, 1);
    const Matrix4 kSingular = Matrix4::Compose(nullptr, nullptr, &kFlat);
    // The zero y scale makes the determinant 0. Sixteen different values in the output reveal even
    // a partial write before the refusal.
    const Matrix4 kBefore(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    Matrix4 kOut = kBefore;
    EXPECT_EQ(&kOut, &Matrix4Inverse(kOut, kSingular));
    EXPECT_EQ(kBefore, kOut);
}

TEST(Matrix4, TransformCoordDividesByW)
{
    struct SCase
    {
        Matrix4 kM;
        Vector3 kIn;
        Vector3 kExpected;
    };
    // A point enters with w = 1 and the result is divided by the w that comes out. In the
    // projection case (2, 4, 8) gets w = 8 and becomes (0.25, 0.5, 1). In the last case (2 + 4, 2
    // + 6, 2 + 8) is divided by 2, giving (3, 4, 5).
    const SCase akCases[] = {
        {Matrix4::IDENTITY, Vector3(1, 2, 3), Vector3(1, 2, 3)},
        {Matrix4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -3, 1), Vector3(1, 2, 3),
         Vector3::ZERO},
        // w = z: a perspective projection onto z = 1
        {Matrix4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0), Vector3(2, 4, 8),
         Vector3(0.25f, 0.5f, 1)},
        // a uniform w of 2 halves everything, translation included
        {Matrix4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 6, 8, 2), Vector3(2, 2, 2),
         Vector3(3, 4, 5)},
    };
    for (const SCase& c : akCases)
    {
        Vector3 kOut;
        EXPECT_EQ(&kOut, &Vector3TransformCoord(kOut, c.kIn, c.kM));
        EXPECT_EQ(c.kExpected, kOut);
    }
}
