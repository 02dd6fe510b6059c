#include "platform/d3dx/D3DXMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

D3DXMATRIX Make(std::initializer_list<float> kValues)
{
    D3DXMATRIX kM;
    auto it = kValues.begin();
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            kM.m[i][j] = *it++;
    return kM;
}

const D3DXMATRIX A = Make({1, 2, 0, 1, 0, 1, 3, 0, 2, 0, 1, 0, 1, 1, 1, 1});
const D3DXMATRIX B = Make({0, 1, 0, 2, 1, 0, 0, 0, 0, 0, 2, 1, 3, 0, 1, 1});
const D3DXMATRIX A_TIMES_B = Make({5, 1, 1, 3, 1, 0, 6, 3, 0, 2, 2, 5, 4, 1, 3, 4});

void ExpectMatrixEq(const D3DXMATRIX& kExpected, const D3DXMATRIX& kActual, float fTol = 0.0f)
{
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            EXPECT_NEAR(kExpected.m[i][j], kActual.m[i][j], fTol) << "at " << i << "," << j;
}

const D3DXMATRIX IDENTITY = Make({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});

} // namespace

TEST(D3DXMatrixMultiply, RowByColumnInTheGivenOrder)
{
    D3DXMATRIX kOut;
    EXPECT_EQ(&kOut, D3DXMatrixMultiply(&kOut, &A, &B));
    ExpectMatrixEq(A_TIMES_B, kOut);
}

TEST(D3DXMatrixMultiply, OutputMayBeEitherFactor)
{
    D3DXMATRIX kLeft = A;
    D3DXMatrixMultiply(&kLeft, &kLeft, &B);
    ExpectMatrixEq(A_TIMES_B, kLeft);

    D3DXMATRIX kRight = B;
    D3DXMatrixMultiply(&kRight, &A, &kRight);
    ExpectMatrixEq(A_TIMES_B, kRight);

    // Squaring in place: both factors and the output are one matrix.
    D3DXMATRIX kSquare = A;
    D3DXMATRIX kExpected;
    D3DXMatrixMultiply(&kExpected, &A, &A);
    D3DXMatrixMultiply(&kSquare, &kSquare, &kSquare);
    ExpectMatrixEq(kExpected, kSquare);
}

TEST(D3DXMatrixInverse, InverseTimesMatrixIsIdentity)
{
    const D3DXMATRIX akCases[] = {
        // scale and translation
        Make({2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0.5f, 0, 10, -20, 30, 1}),
        // rotation of 90 degrees about z with translation
        Make({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1}),
        // a general matrix with a projective column
        Make({2, 0, 1, 0, 1, 3, 0, 0, 0, 1, 4, 1, 5, -2, 3, 1}),
        // a permutation, which needs pivoting in a naive elimination
        Make({0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0}),
        A,
    };
    for (const D3DXMATRIX& kM : akCases)
    {
        D3DXMATRIX kInv;
        ASSERT_EQ(&kInv, D3DXMatrixInverse(&kInv, nullptr, &kM));
        D3DXMATRIX kProduct;
        D3DXMatrixMultiply(&kProduct, &kInv, &kM);
        ExpectMatrixEq(IDENTITY, kProduct, 1e-5f);
        D3DXMatrixMultiply(&kProduct, &kM, &kInv);
        ExpectMatrixEq(IDENTITY, kProduct, 1e-5f);
    }
}

TEST(D3DXMatrixInverse, ReportsDeterminantAndMayWorkInPlace)
{
    D3DXMATRIX kM = Make({2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0.5f, 0, 10, -20, 30, 1});
    float fDet = 0.0f;
    ASSERT_EQ(&kM, D3DXMatrixInverse(&kM, &fDet, &kM));
    EXPECT_FLOAT_EQ(4.0f, fDet);
    ExpectMatrixEq(Make({0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 2, 0, -5, 5, -60, 1}), kM, 1e-6f);
}

TEST(D3DXMatrixInverse, SingularMatrixGivesNullAndLeavesOutputAlone)
{
    const D3DXMATRIX akSingular[] = {
        Make({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
        // row 1 = 2 x row 0
        Make({1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 0, 0, 0, 1, 1}),
        // a zero scale on one axis
        Make({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1}),
    };
    for (const D3DXMATRIX& kM : akSingular)
    {
        D3DXMATRIX kOut = B;
        float fDet = 1.0f;
        EXPECT_EQ(nullptr, D3DXMatrixInverse(&kOut, &fDet, &kM));
        EXPECT_EQ(0.0f, fDet);
        ExpectMatrixEq(B, kOut);
    }
}

TEST(D3DXVec3TransformCoord, AppliesTranslationAndDividesByW)
{
    struct SCase
    {
        D3DXMATRIX kM;
        D3DXVECTOR3 kIn;
        D3DXVECTOR3 kExpected;
    };
    const SCase akCases[] = {
        // translation row: w stays 1
        {Make({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1}), {1, 2, 3}, {11, 22, 33}},
        // rotation of 90 degrees about z in row-vector form: x goes to y
        {Make({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), {1, 0, 0}, {0, 1, 0}},
        // perspective: w = z, so (2, 4, 8) projects to (0.25, 0.5, 1)
        {Make({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0}), {2, 4, 8}, {0.25f, 0.5f, 1}},
        // the fourth column scales w: (1, 1, 1, 1) x M has w = 4
        {Make({2, 0, 0, 1, 0, 2, 0, 1, 0, 0, 2, 1, 2, 2, 2, 1}), {1, 1, 1}, {1, 1, 1}},
    };
    for (const SCase& c : akCases)
    {
        D3DXVECTOR3 kOut;
        EXPECT_EQ(&kOut, D3DXVec3TransformCoord(&kOut, &c.kIn, &c.kM));
        EXPECT_FLOAT_EQ(c.kExpected.x, kOut.x);
        EXPECT_FLOAT_EQ(c.kExpected.y, kOut.y);
        EXPECT_FLOAT_EQ(c.kExpected.z, kOut.z);
    }
}

TEST(D3DXVec3TransformCoord, OutputMayBeTheInput)
{
    const D3DXMATRIX kM = Make({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1});
    D3DXVECTOR3 kV = {1, 2, 3};
    D3DXVec3TransformCoord(&kV, &kV, &kM);
    EXPECT_FLOAT_EQ(3.0f, kV.x);
    EXPECT_FLOAT_EQ(7.0f, kV.y);
    EXPECT_FLOAT_EQ(10.0f, kV.z);
}

namespace
{

// Rotation by fAngle about z, (x, y, z, w).
D3DXQUATERNION AboutZ(float fAngle)
{
    return {0.0f, 0.0f, std::sin(fAngle * 0.5f), std::cos(fAngle * 0.5f)};
}

void ExpectQuatNear(const D3DXQUATERNION& kE, const D3DXQUATERNION& kA, float fTol = 1e-6f)
{
    EXPECT_NEAR(kE.x, kA.x, fTol);
    EXPECT_NEAR(kE.y, kA.y, fTol);
    EXPECT_NEAR(kE.z, kA.z, fTol);
    EXPECT_NEAR(kE.w, kA.w, fTol);
}

const float HALF_PI = 1.5707964f;

} // namespace

TEST(D3DXQuaternionSlerp, EndpointsAndHalfway)
{
    const D3DXQUATERNION kQ1 = AboutZ(0.0f);
    const D3DXQUATERNION kQ2 = AboutZ(HALF_PI);
    D3DXQUATERNION kOut;

    EXPECT_EQ(&kOut, D3DXQuaternionSlerp(&kOut, &kQ1, &kQ2, 0.0f));
    ExpectQuatNear(kQ1, kOut);
    D3DXQuaternionSlerp(&kOut, &kQ1, &kQ2, 1.0f);
    ExpectQuatNear(kQ2, kOut);
    // Halfway along the arc is the rotation by half the angle, still of unit
    // length (a plain lerp would give a shorter quaternion here).
    D3DXQuaternionSlerp(&kOut, &kQ1, &kQ2, 0.5f);
    ExpectQuatNear(AboutZ(HALF_PI * 0.5f), kOut);
    D3DXQuaternionSlerp(&kOut, &kQ1, &kQ2, 0.25f);
    ExpectQuatNear(AboutZ(HALF_PI * 0.25f), kOut);
}

TEST(D3DXQuaternionSlerp, TakesTheShorterArc)
{
    // -q2 is the same rotation as q2; interpolating towards it must not go
    // the long way round through the opposite hemisphere.
    const D3DXQUATERNION kQ1 = AboutZ(0.0f);
    const D3DXQUATERNION kQ2 = AboutZ(HALF_PI);
    const D3DXQUATERNION kNegQ2 = {-kQ2.x, -kQ2.y, -kQ2.z, -kQ2.w};
    D3DXQUATERNION kDirect;
    D3DXQUATERNION kFlipped;
    D3DXQuaternionSlerp(&kDirect, &kQ1, &kQ2, 0.5f);
    D3DXQuaternionSlerp(&kFlipped, &kQ1, &kNegQ2, 0.5f);
    ExpectQuatNear(kDirect, kFlipped);
}

TEST(D3DXQuaternionSlerp, NearlyParallelInputsStayFinite)
{
    const D3DXQUATERNION kQ1 = AboutZ(0.3f);
    const D3DXQUATERNION kQ2 = AboutZ(0.3f + 1e-4f);
    const float afT[] = {0.0f, 0.5f, 1.0f};
    for (float fT : afT)
    {
        D3DXQUATERNION kOut;
        D3DXQuaternionSlerp(&kOut, &kQ1, &kQ1, fT);
        ExpectQuatNear(kQ1, kOut);
        D3DXQuaternionSlerp(&kOut, &kQ1, &kQ2, fT);
        ExpectQuatNear(AboutZ(0.3f + 1e-4f * fT), kOut, 1e-5f);
    }
}

TEST(D3DXQuaternionSlerp, OutputMayBeAnInput)
{
    const D3DXQUATERNION kQ1 = AboutZ(0.0f);
    D3DXQUATERNION kQ2 = AboutZ(HALF_PI);
    D3DXQuaternionSlerp(&kQ2, &kQ1, &kQ2, 0.5f);
    ExpectQuatNear(AboutZ(HALF_PI * 0.5f), kQ2);
}
