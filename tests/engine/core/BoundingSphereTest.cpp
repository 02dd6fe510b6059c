/*
 * Pins down how a bounding sphere is built and grown: its default value, the merging of two
 * spheres, and the fitting of one to a list of points. Merging is checked by a table of relative
 * positions and then by geometry, since the merged sphere must reach exactly to the far side of
 * both inputs. Fitting starts from spheres that already hold other values, so anything left over
 * would show.
 */
#include "engine/core/BoundingSphere.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(BoundingSphere, DefaultIsAPointAtTheOrigin)
{
    const BoundingSphere kS;
    EXPECT_EQ(Vector3::ZERO, kS.m_kCenter);
    EXPECT_EQ(0.0f, kS.m_fRadius);
}

TEST(BoundingSphere, MergeCases)
{
    struct SCase
    {
        const char* pcName;
        BoundingSphere kThis;
        BoundingSphere kOther;
        Vector3 kCenter;
        float fRadius;
    };
    // Where neither sphere holds the other, the new radius is (distance + both radii) / 2, and the
    // centre moves towards the other sphere by the growth in radius. The first row gives (4 + 1 +
    // 1) / 2 = 3 and a shift of 3 - 1 = 2. Where one holds the other, touching included (3 + 2 =
    // 5), the larger sphere is the result.
    const SCase akCases[] = {
        {"apart, equal radii", {Vector3(0, 0, 0), 1}, {Vector3(4, 0, 0), 1}, Vector3(2, 0, 0), 3},
        {"overlapping, this larger",
         {Vector3(0, 0, 0), 2},
         {Vector3(3, 0, 0), 1},
         Vector3(1, 0, 0),
         3},
        {"overlapping, other larger",
         {Vector3(0, 0, 3), 1},
         {Vector3(0, 0, 0), 2},
         Vector3(0, 0, 1),
         3},
        {"other inside this", {Vector3(0, 0, 0), 5}, {Vector3(1, 1, 1), 1}, Vector3(0, 0, 0), 5},
        {"other touching from inside",
         {Vector3(0, 0, 0), 5},
         {Vector3(3, 0, 0), 2},
         Vector3(0, 0, 0),
         5},
        {"this inside other", {Vector3(1, 1, 1), 1}, {Vector3(0, 0, 0), 5}, Vector3(0, 0, 0), 5},
        {"same centre, other larger",
         {Vector3(2, 2, 2), 1},
         {Vector3(2, 2, 2), 3},
         Vector3(2, 2, 2),
         3},
        {"same sphere", {Vector3(1, 2, 3), 4}, {Vector3(1, 2, 3), 4}, Vector3(1, 2, 3), 4},
        {"two points", {Vector3(0, -3, 0), 0}, {Vector3(0, 3, 0), 0}, Vector3(0, 0, 0), 3},
    };
    for (const SCase& c : akCases)
    {
        BoundingSphere kS = c.kThis;
        kS.Merge(c.kOther);
        EXPECT_NEAR(c.kCenter.x, kS.m_kCenter.x, 1e-6f) << c.pcName;
        EXPECT_NEAR(c.kCenter.y, kS.m_kCenter.y, 1e-6f) << c.pcName;
        EXPECT_NEAR(c.kCenter.z, kS.m_kCenter.z, 1e-6f) << c.pcName;
        EXPECT_NEAR(c.fRadius, kS.m_fRadius, 1e-6f) << c.pcName;
    }
}

TEST(BoundingSphere, MergedSphereHoldsBothAlongTheCentreLine)
{
    BoundingSphere kS(Vector3(1, 2, 3), 1.5f);
    const BoundingSphere kOther(Vector3(-2, 6, 3), 0.5f);
    // The centres are 5 apart, so the radius becomes (5 + 1.5 + 0.5) / 2 = 3.5 and the centre
    // moves 2 along (-0.6,0.8,0) to (-0.2,3.6,3).
    kS.Merge(kOther);
    // the far ends: (1,2,3) + 1.5 * (0.6,-0.8,0) and (-2,6,3) - 0.5 * (0.6,-0.8,0)
    const Vector3 kFar1(1.9f, 0.8f, 3.0f);
    const Vector3 kFar2(-2.3f, 6.4f, 3.0f);
    EXPECT_NEAR(kS.m_fRadius, (kFar1 - kS.m_kCenter).Length(), 1e-5f);
    EXPECT_NEAR(kS.m_fRadius, (kFar2 - kS.m_kCenter).Length(), 1e-5f);
    EXPECT_NEAR(3.5f, kS.m_fRadius, 1e-6f);
}

TEST(BoundingSphere, ComputeFromPointsUsesTheBoxCentre)
{
    BoundingSphere kS(Vector3(9, 9, 9), 9);
    const Vector3 akPoints[] = {Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(0, 4, 0),
                                Vector3(1, 1, 0)};
    kS.ComputeFromPoints(4, akPoints);
    // The box runs from (0,0,0) to (2,4,0). Its corners lie sqrt(1 + 4) from the centre, while
    // (1,1,0) is only 1 away and does not count.
    EXPECT_EQ(Vector3(1, 2, 0), kS.m_kCenter);
    EXPECT_FLOAT_EQ(std::sqrt(5.0f), kS.m_fRadius);

    // The box centre, not the mean: a cluster on one side does not pull it.
    const Vector3 akSkewed[] = {Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(0, 0, 0),
                                Vector3(0, 0, 10)};
    // The mean would be z = 2.5 and need a radius of 7.5.
    kS.ComputeFromPoints(4, akSkewed);
    EXPECT_EQ(Vector3(0, 0, 5), kS.m_kCenter);
    EXPECT_EQ(5.0f, kS.m_fRadius);

    kS.ComputeFromPoints(1, akPoints + 2);
    EXPECT_EQ(Vector3(0, 4, 0), kS.m_kCenter);
    EXPECT_EQ(0.0f, kS.m_fRadius);
}

TEST(BoundingSphere, ComputeFromNoPointsIsEmpty)
{
    const int aiCounts[] = {0, -1};
    for (int iCount : aiCounts)
    {
        // The old centre and radius must be cleared, not kept, although the pointer passed is
        // valid.
        BoundingSphere kS(Vector3(9, 9, 9), 9);
        const Vector3 kPoint(1, 1, 1);
        kS.ComputeFromPoints(iCount, &kPoint);
        EXPECT_EQ(Vector3::ZERO, kS.m_kCenter);
        EXPECT_EQ(0.0f, kS.m_fRadius);
    }
}
