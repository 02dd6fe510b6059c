/*
 * Checks quaternion construction, conversion to and from rotation matrices, and spherical
 * interpolation. Expected values come from a local half-angle formula, so the class is compared
 * with independent arithmetic and with Matrix3's own axis-angle conversion. Two comparison helpers
 * divide the work: one ignores overall sign and suits matrix conversions, the other compares
 * components as they stand and suits interpolation results whose sign is fixed.
 */
#include "engine/core/Quaternion.h"

#include "engine/core/EngineMath.h"
#include "engine/core/MathTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// The axis must have unit length, since it is scaled but not normalised here. Sine and cosine are
// taken in double and narrowed once at the end.
Quaternion FromAxisAngle(const Vector3& kAxis, float fAngle)
{
    const double s = std::sin(fAngle * 0.5);
    return Quaternion((float)std::cos(fAngle * 0.5), (float)(kAxis.x * s), (float)(kAxis.y * s),
                      (float)(kAxis.z * s));
}

// q and -q are one rotation.
void ExpectSameRotation(const Quaternion& kE, const Quaternion& kA, float fTol = 1e-6f)
{
    // A negative dot product means the two lie in opposite hemispheres, so the actual value is
    // flipped before its components are compared.
    const float fSign = (kE.w * kA.w + kE.x * kA.x + kE.y * kA.y + kE.z * kA.z) < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(kE.w, fSign * kA.w, fTol);
    EXPECT_NEAR(kE.x, fSign * kA.x, fTol);
    EXPECT_NEAR(kE.y, fSign * kA.y, fTol);
    EXPECT_NEAR(kE.z, fSign * kA.z, fTol);
}

void ExpectNearQ(const Quaternion& kE, const Quaternion& kA, float fTol = 1e-6f)
{
    EXPECT_NEAR(kE.w, kA.w, fTol);
    EXPECT_NEAR(kE.x, kA.x, fTol);
    EXPECT_NEAR(kE.y, kA.y, fTol);
    EXPECT_NEAR(kE.z, kA.z, fTol);
}

} // namespace

TEST(Quaternion, StoredWFirst)
{
    const Quaternion kQ(1, 2, 3, 4);
    EXPECT_EQ(1.0f, kQ.W());
    EXPECT_EQ(2.0f, kQ.X());
    EXPECT_EQ(3.0f, kQ.Y());
    EXPECT_EQ(4.0f, kQ.Z());
    EXPECT_EQ(1.0f, kQ[0]);
    EXPECT_EQ(4.0f, kQ[3]);
    EXPECT_EQ(Quaternion(1, 0, 0, 0), Quaternion::IDENTITY);
}

TEST(Quaternion, IdentityConvertsBothWays)
{
    EXPECT_EQ(Quaternion(1, 0, 0, 0), Quaternion::FromRotationMatrix(Matrix3::IDENTITY));
    EXPECT_EQ(Matrix3::IDENTITY, Quaternion::IDENTITY.ToRotationMatrix());
}

TEST(Quaternion, HalfTurnAboutZTakesTheLargestDiagonalBranch)
{
    const Matrix3 kM = Matrix3::FromAxisAngle(Vector3::UNIT_Z, Math::PI);
    // A half turn about Z has the diagonal (-1, -1, 1), so the trace is -1. The assertion makes
    // sure the matrix really avoids the positive-trace case.
    ASSERT_LT(kM[0][0] + kM[1][1] + kM[2][2], 0.0f);
    ExpectSameRotation(Quaternion(0, 0, 0, 1), Quaternion::FromRotationMatrix(kM));
}

TEST(Quaternion, MatrixConversionsAgreeWithAxisAngle)
{
    // Small angles take the trace branch; half turns about each axis take
    // the branch of that axis's diagonal element.
    struct SCase
    {
        Vector3 kAxis;
        float fAngle;
    };
    // Length is 3, so normalising gives (2/3, -1/3, 2/3).
    Vector3 kOblique(2, -1, 2);
    kOblique.Normalize();
    const SCase akCases[] = {
        {Vector3::UNIT_Z, Math::HALF_PI},
        {Vector3::UNIT_X, 0.3f},
        {kOblique, 1.2f},
        {Vector3::UNIT_X, 3.0f},
        {Vector3::UNIT_Y, 3.0f},
        {Vector3::UNIT_Z, 3.0f},
        {kOblique, 3.1f},
        {Vector3(0.6f, 0.8f, 0), 2.9f},
    };
    for (const SCase& c : akCases)
    {
        const Quaternion kQ = FromAxisAngle(c.kAxis, c.fAngle);
        const Matrix3 kM = Matrix3::FromAxisAngle(c.kAxis, c.fAngle);
        ExpectNear(kM, kQ.ToRotationMatrix(), 1e-6f);
        ExpectSameRotation(kQ, Quaternion::FromRotationMatrix(kM), 1e-6f);
    }
}

TEST(Quaternion, SlerpEndpointsAndHalfway)
{
    const Quaternion kQ1 = Quaternion::IDENTITY;
    const Quaternion kQ2 = FromAxisAngle(Vector3::UNIT_Z, Math::HALF_PI);
    Quaternion kOut;
    EXPECT_EQ(&kOut, &Quaternion::Slerp(kOut, 0.0f, kQ1, kQ2));
    ExpectNearQ(kQ1, kOut);
    Quaternion::Slerp(kOut, 1.0f, kQ1, kQ2);
    ExpectNearQ(kQ2, kOut);
    // w stays first on the way back from the platform's (x, y, z, w).
    Quaternion::Slerp(kOut, 0.5f, kQ1, kQ2);
    ExpectNearQ(FromAxisAngle(Vector3::UNIT_Z, Math::HALF_PI * 0.5f), kOut);

    const Quaternion kA = FromAxisAngle(Vector3::UNIT_X, 0.4f);
    const Quaternion kB = FromAxisAngle(Vector3::UNIT_X, 1.2f);
    Quaternion::Slerp(kOut, 0.25f, kA, kB);
    // A quarter of the way from 0.4 to 1.2 radians is 0.4 + 0.25 * 0.8 = 0.6.
    ExpectNearQ(FromAxisAngle(Vector3::UNIT_X, 0.6f), kOut);
}

TEST(Quaternion, SlerpTowardsANegatedKeyTakesTheShortArc)
{
    const Quaternion kQ1 = Quaternion::IDENTITY;
    const Quaternion kQ2 = FromAxisAngle(Vector3::UNIT_Y, 1.0f);
    const Quaternion kNeg(-kQ2.w, -kQ2.x, -kQ2.y, -kQ2.z);
    Quaternion kOut;
    Quaternion::Slerp(kOut, 0.5f, kQ1, kNeg);
    ExpectSameRotation(FromAxisAngle(Vector3::UNIT_Y, 0.5f), kOut);
    // The helper above accepts either sign, so this separately pins the result to the first key's
    // hemisphere.
    EXPECT_GT(kOut.w, 0.0f);
}
