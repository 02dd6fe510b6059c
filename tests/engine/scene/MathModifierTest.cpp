/*
 * Checks how CMathModifier lets a node O be pulled by a lagging spring point: a step moves the
 * point, limits its lag and turns a pivot node toward it, which carries O along. SRig builds the
 * small scene; the tests write world matrices and modifier fields directly, call UpdateTransform
 * with a time, then read back matrices, spring state and history. A step runs only if enough time
 * has passed since the previous call. A test that places the spring point by hand and then steps
 * calls MakeStale first, because a fresh start puts the point at O.
 */
#include "engine/scene/MathModifier.h"

#include "SceneExtTestUtil.h"
#include "engine/core/Node.h"
#include "engine/core/StreamRoundTrip.h"
#include "engine/core/TestClasses.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace SceneExtTest;

namespace
{
// Stiffness and damping are 0 and the mass is 1, so gravity and the two limits are all that act. A
// test that wants a pull sets the stiffness on the stored record afterwards.
CMathModifier::SpringRecord Spring(float fGravity, float fMaxDistance, float fMaxAngle)
{
    CMathModifier::SpringRecord kRecord;
    kRecord.m_fGravity = fGravity;
    kRecord.m_fMaxDistance = fMaxDistance;
    kRecord.m_fStiffness = 0.0f;
    kRecord.m_fDamping = 0.0f;
    kRecord.m_fMass = 1.0f;
    kRecord.m_fMaxAngle = fMaxAngle;
    return kRecord;
}

// "LowerTorso" root with a pivot node and the moved node O, which carries the
// modifier. World matrices are set by hand: the modifier reads them as the
// world update leaves them.
struct SRig
{
    // The root is held by the smart pointer and the rest hangs below it, so the plain pointers
    // stay valid as long as the rig lives.
    SmartPointer<CNode> m_spkRoot = new CNode;
    CNode* m_pkPivot = new CNode;
    CNode* m_pkO = new CNode;
    CMathModifier* m_pkModifier = new CMathModifier;
    explicit SRig(const char* pcRootName = "LowerTorso")
    {
        m_spkRoot->SetName(pcRootName);
        m_pkPivot->SetName("pivot");
        // The order of attachment matters: the stream test finds the pivot as child 0 and O as
        // child 1.
        m_spkRoot->AttachChild(m_pkPivot);
        m_spkRoot->AttachChild(m_pkO);
        m_pkO->AttachModifier(m_pkModifier);
    }
    // Writes the world matrix alone. No scene update may run between this and UpdateTransform, or
    // it could overwrite the placement.
    void PlaceO(float fX, float fY, float fZ) { m_pkO->m_kWorldMatrix = Translation(fX, fY, fZ); }
    // Leaves the fresh start behind, as after earlier steps.
    void MakeStale() { m_pkModifier->PushHistory({1.0f, Matrix4::IDENTITY}, {}, {}); }
    Vector3 O() const { return TranslationOf(m_pkO->m_kWorldMatrix); }
};

void ExpectNear(const Vector3& rkActual, const Vector3& rkExpected, float fTolerance = 1e-4f)
{
    EXPECT_NEAR(rkActual.x, rkExpected.x, fTolerance);
    EXPECT_NEAR(rkActual.y, rkExpected.y, fTolerance);
    EXPECT_NEAR(rkActual.z, rkExpected.z, fTolerance);
}
} // namespace

TEST(MathModifierTest, MassScaleTable)
{
    // The expected value is the square of the ratio 66.6666 / 33.3: 2.002 * 2.002 = 4.008.
    EXPECT_NEAR(CMathModifier::MassScale(33.3f), 4.008f, 0.001f);
    EXPECT_NEAR(CMathModifier::MassScale(66.6666f), 1.0f, 1e-6f);
    EXPECT_NEAR(CMathModifier::MassScale(80.0f), 66.6666f / 80.0f, 1e-6f); // 0.7 to 1: g
    // Here the ratio is 0.333, below 0.7, and the scale is no longer the ratio itself.
    EXPECT_NEAR(CMathModifier::MassScale(200.0f), 0.733f, 0.001f);
}

TEST(MathModifierTest, UpdatesCloserThanTheRateLimitNeverStep)
{
    SRig kRig;
    kRig.m_pkModifier->AddRecord(Spring(1, 100, 10), kRig.m_pkPivot, nullptr, nullptr);
    kRig.PlaceO(1, 2, 3);
    // The calls are 10 apart. The gap is measured from the last call and not from the last step,
    // so 20 does not add up to a step although no step has run since 0.
    for (float fTime : {0.0f, 10.0f, 20.0f})
    {
        SCOPED_TRACE(fTime);
        EXPECT_EQ(kRig.m_pkModifier->UpdateTransform(fTime), 1);
        // The last time moves on even when the call makes no step.
        EXPECT_EQ(kRig.m_pkModifier->m_fLastTime, fTime);
        EXPECT_EQ(kRig.m_pkModifier->m_akHistory1[0].m_fTime, 0.0f);
        // A fresh start would have copied O's place (1, 2, 3) into the point, so a zero point
        // shows that no step ran.
        EXPECT_EQ(kRig.m_pkModifier->m_kSpringPoint, Vector3::ZERO);
    }
}

TEST(MathModifierTest, FreshStartThenRestThenGravityPulls)
{
    SRig kRig;
    kRig.m_pkModifier->AddRecord(Spring(1, 100, 10), kRig.m_pkPivot, nullptr, nullptr);
    kRig.PlaceO(0, 10, 0);
    CMathModifier& rkModifier = *kRig.m_pkModifier;

    rkModifier.UpdateTransform(16.7f); // fresh: the point starts at O
    // With an empty history there is no earlier motion to continue, so the point takes O's
    // position and the lag starts at zero.
    EXPECT_EQ(rkModifier.m_kSpringPoint, Vector3(0, 10, 0));
    EXPECT_EQ(rkModifier.m_akHistory1[0].m_fTime, 16.7f);
    EXPECT_EQ(kRig.O(), Vector3(0, 10, 0));

    rkModifier.UpdateTransform(33.4f); // at rest: only gravity remains
    // The acceleration is known in this step but the velocity is still zero, so the point stays at
    // 10 until the next step.
    EXPECT_EQ(rkModifier.m_kSpringAccel, Vector3(0, -1, 0));
    EXPECT_EQ(rkModifier.m_kSpringPoint, Vector3(0, 10, 0));
    EXPECT_EQ(kRig.O(), Vector3(0, 10, 0));

    rkModifier.UpdateTransform(50.1f); // the point falls by the velocity; the pivot turns
    EXPECT_EQ(rkModifier.m_kSpringVelocity, Vector3(0, -1, 0));
    // The history runs from newest to oldest: 50.1 at index 0, 33.4 at index 1 and 16.7 at index
    // 2.
    EXPECT_EQ(rkModifier.m_akHistory1[1].m_fTime, 33.4f);
    EXPECT_EQ(rkModifier.m_akHistory1[2].m_fTime, 16.7f);
    // Straight down toward the pivot: no turn, so O is not moved.
    EXPECT_EQ(kRig.O(), Vector3(0, 10, 0));
    ExpectNear(rkModifier.m_kSpringPoint, Vector3(0, 9, 0));
}

TEST(MathModifierTest, TheLagIsLimitedToTheMaxDistance)
{
    SRig kRig;
    // There is no pivot here, so O cannot be turned and the distance limit is seen alone.
    kRig.m_pkModifier->AddRecord(Spring(0, 2, 10), nullptr, nullptr, nullptr);
    kRig.PlaceO(1, 1, 1);
    // Must come before the step, or a fresh start would replace the point set on the next line.
    kRig.MakeStale();
    kRig.m_pkModifier->m_kSpringPoint = Vector3(1, 1, 11);
    kRig.m_pkModifier->UpdateTransform(20.0f);
    // The point was 10 away from O along z. The limit of 2 brings it to 1 + 2 = 3.
    ExpectNear(kRig.m_pkModifier->m_kSpringPoint, Vector3(1, 1, 3));
    // The spring pulls back by the clamped displacement.
    ExpectNear(kRig.m_pkModifier->m_kSpringAccel, Vector3(0, 0, 0));
    // Stiffness 0.5 times the clamped lag of 2 gives a pull of 1 toward O, divided by the mass
    // scale for the 20 since the last call. The unclamped lag of 10 would give 5.
    kRig.m_pkModifier->m_kSpringRecords[0].m_fStiffness = 0.5f;
    kRig.m_pkModifier->m_kSpringPoint = Vector3(1, 1, 11);
    kRig.m_pkModifier->UpdateTransform(40.0f);
    ExpectNear(kRig.m_pkModifier->m_kSpringAccel,
               Vector3(0, 0, -1.0f / CMathModifier::MassScale(20.0f)));
}

TEST(MathModifierTest, ThePivotTurnsByAtMostTheMaxAngle)
{
    SRig kRig;
    kRig.m_pkModifier->AddRecord(Spring(0, 100, 10), kRig.m_pkPivot, nullptr, nullptr);
    kRig.PlaceO(10, 0, 0);
    kRig.MakeStale();
    // The point lies 30 degrees from O's direction, seen from the pivot.
    const float fRadians = 0.017453292f;
    // Both O and the point lie 10 from the pivot at the origin. Their distance is about 5.2, well
    // under the limit of 100, so only the angle limit acts.
    kRig.m_pkModifier->m_kSpringPoint =
        Vector3(10.0f * std::cos(30 * fRadians), 10.0f * std::sin(30 * fRadians), 0);
    kRig.m_pkModifier->UpdateTransform(20.0f);

    float fC = std::cos(10 * fRadians);
    float fS = std::sin(10 * fRadians);
    // 30 degrees are wanted and 10 allowed, so O moves on its circle to about (9.848, 1.736, 0).
    // The point is brought to the same place and does not keep the other 20 degrees.
    ExpectNear(kRig.O(), Vector3(10 * fC, 10 * fS, 0));
    ExpectNear(kRig.m_pkModifier->m_kSpringPoint, Vector3(10 * fC, 10 * fS, 0));
    // The rows hold the turned axes: row 0 is the x axis after 10 degrees about z, row 1 the y
    // axis.
    const Matrix4& rkPivot = kRig.m_pkPivot->m_kWorldMatrix;
    ExpectNear(Vector3(rkPivot[0][0], rkPivot[0][1], rkPivot[0][2]), Vector3(fC, fS, 0), 1e-5f);
    ExpectNear(Vector3(rkPivot[1][0], rkPivot[1][1], rkPivot[1][2]), Vector3(-fS, fC, 0), 1e-5f);
    ExpectNear(Vector3(rkPivot[2][0], rkPivot[2][1], rkPivot[2][2]), Vector3(0, 0, 1), 1e-5f);

    // A non-spatial pivot: the spring runs, nothing turns and O stays.
    SRig kOther;
    // The smart pointer keeps the object alive while the modifier's list refers to it.
    SmartPointer<CTestObject> spkNotSpatial = new CTestObject;
    kOther.m_pkModifier->AddRecord(Spring(0, 100, 10), spkNotSpatial, nullptr, nullptr);
    kOther.PlaceO(10, 0, 0);
    kOther.MakeStale();
    // Again about 30 degrees from O on the circle of 10, so a usable pivot would have moved O.
    kOther.m_pkModifier->m_kSpringPoint = Vector3(8.66f, 5, 0);
    kOther.m_pkModifier->UpdateTransform(20.0f);
    EXPECT_EQ(kOther.O(), Vector3(10, 0, 0));
    EXPECT_EQ(kOther.m_pkModifier->m_akHistory1[0].m_fTime, 20.0f);
    // With no pivot matrix to record, the new history entry carries the identity.
    EXPECT_EQ(kOther.m_pkModifier->m_akHistory1[0].m_kWorld, Matrix4::IDENTITY);
}

TEST(MathModifierTest, CasesThatMoveNothing)
{
    struct SCase
    {
        const char* pcWhat;
        const char* pcRoot;
        int iMode;
        float fMass;
        bool bMoves;
    } akCases[] = {
        {"spring", "LowerTorso", CMathModifier::MM_SPRING, 1.0f, true},
        {"name ignores case", "lowerTORSO", CMathModifier::MM_SPRING, 1.0f, true},
        {"no LowerTorso ancestor", "Torso", CMathModifier::MM_SPRING, 1.0f, false},
        {"mode none", "LowerTorso", CMathModifier::MM_NONE, 1.0f, false},
        {"record of mass 0", "LowerTorso", CMathModifier::MM_SPRING, 0.0f, false},
    };
    // Each case gets its own rig, so no spring state or history passes from one to the next.
    for (const SCase& rkCase : akCases)
    {
        SCOPED_TRACE(rkCase.pcWhat);
        SRig kRig(rkCase.pcRoot);
        CMathModifier::SpringRecord kRecord = Spring(0, 100, 10);
        ASSERT_TRUE(kRig.m_pkModifier->AddRecord(kRecord, kRig.m_pkPivot, nullptr, nullptr));
        // A stream may still bring a record of mass 0.
        kRig.m_pkModifier->m_kSpringRecords[0].m_fMass = rkCase.fMass;
        kRig.m_pkModifier->m_iMathMode = rkCase.iMode;
        kRig.PlaceO(10, 0, 0);
        kRig.MakeStale();
        // The point is 90 degrees from O as seen from the pivot, so any step that runs to its end
        // must move O.
        kRig.m_pkModifier->m_kSpringPoint = Vector3(0, 10, 0);
        // The result is 1 whether or not anything moved, so callers cannot use it to detect a
        // step.
        EXPECT_EQ(kRig.m_pkModifier->UpdateTransform(20.0f), 1);
        EXPECT_EQ(kRig.O() != Vector3(10, 0, 0), rkCase.bMoves);
        // Dividing by a mass of 0 would leave an infinity or NaN here, and it would stay in the
        // spring state.
        EXPECT_TRUE(std::isfinite(kRig.m_pkModifier->m_kSpringAccel.x));
    }
    CMathModifier kModifier;
    CMathModifier::SpringRecord kMassless = Spring(0, 1, 1);
    kMassless.m_fMass = 0.0f;
    EXPECT_FALSE(kModifier.AddRecord(kMassless, nullptr, nullptr, nullptr));
    EXPECT_TRUE(kModifier.m_kSpringRecords.empty());
    EXPECT_EQ(kModifier.UpdateTransform(20.0f), 1) << "no records";
}

TEST(MathModifierTest, GoingBackToTimeZeroResets)
{
    SRig kRig;
    kRig.m_pkModifier->AddRecord(Spring(1, 100, 10), kRig.m_pkPivot, nullptr, nullptr);
    kRig.PlaceO(0, 10, 0);
    kRig.m_pkModifier->UpdateTransform(20.0f);
    kRig.m_pkModifier->UpdateTransform(40.0f);
    ASSERT_EQ(kRig.m_pkModifier->m_akHistory1[0].m_fTime, 40.0f);
    // Returning to time 0 clears the history and the spring point, so a restarted animation does
    // not inherit the old lag.
    kRig.m_pkModifier->UpdateTransform(0.0f);
    EXPECT_EQ(kRig.m_pkModifier->m_akHistory1[0].m_fTime, 0.0f);
    EXPECT_EQ(kRig.m_pkModifier->m_akHistory1[1].m_fTime, 0.0f);
    EXPECT_EQ(kRig.m_pkModifier->m_kSpringPoint, Vector3::ZERO);
    EXPECT_EQ(kRig.m_pkModifier->m_fLastTime, 0.0f);
    // The next step is fresh again.
    kRig.m_pkModifier->UpdateTransform(20.0f);
    // The point jumps to O instead of moving there from zero, and the velocity is zero, just as on
    // the very first step.
    EXPECT_EQ(kRig.m_pkModifier->m_kSpringPoint, Vector3(0, 10, 0));
    EXPECT_EQ(kRig.m_pkModifier->m_kSpringVelocity, Vector3::ZERO);
}

TEST(MathModifierTest, StreamsListsAndRecordsButNotTheSpringState)
{
    SRig kRig;
    // Left without a name on purpose: the relinking check at the end depends on it.
    CNode* pkSecond = new CNode;
    kRig.m_spkRoot->AttachChild(pkSecond);
    CMathModifier::SpringRecord kRecord = Spring(2, 3, 4);
    kRecord.m_fTime = 1.5f;
    kRecord.m_fCarried = 9.0f;
    kRig.m_pkModifier->AddRecord(kRecord, kRig.m_pkPivot, pkSecond, nullptr);
    kRig.m_pkModifier->m_kSpringPoint = Vector3(1, 2, 3);
    kRig.m_pkModifier->m_iMathMode = CMathModifier::MM_NONE;

    EXPECT_EQ(kRig.m_pkModifier->GetDiskUsed(), 24 + 13 + 29 + 16 + 12 + 32);
    ExpectDiskUsedMatchesSave(*kRig.m_pkModifier);
    // The whole tree is saved from the root, so that the links to the pivot and the second node
    // lead to their loaded copies.
    SmartPointer<CNode> spkLoaded = RoundTrip<CNode>(kRig.m_spkRoot);
    ASSERT_TRUE(spkLoaded);
    CNode* pkO = KdDynamicCast<CNode>(spkLoaded->GetChild(1).Get());
    ASSERT_NE(pkO, nullptr);
    CMathModifier* pkLoaded = KdDynamicCast<CMathModifier>(pkO->GetFirstModifier());
    ASSERT_NE(pkLoaded, nullptr);
    EXPECT_EQ(pkLoaded->m_kMathObjects1, std::vector<CObject*>{spkLoaded->GetChild(0).Get()});
    EXPECT_EQ(pkLoaded->m_kMathObjects2, std::vector<CObject*>{spkLoaded->GetChild(2).Get()});
    // A null link is kept as an entry, so the three lists stay in step with the records by index.
    EXPECT_EQ(pkLoaded->m_kMathObjects3, std::vector<CObject*>{nullptr});
    ASSERT_EQ(pkLoaded->m_kSpringRecords.size(), 1u);
    EXPECT_EQ(pkLoaded->m_kSpringRecords[0].m_fMaxAngle, 4.0f);
    EXPECT_EQ(pkLoaded->m_kSpringRecords[0].m_fTime, 1.5f);
    EXPECT_EQ(pkLoaded->m_kSpringRecords[0].m_fCarried, 9.0f);
    // The saved modifier had the point at (1, 2, 3) and the mode MM_NONE. Neither is in the
    // stream, so the loaded one has a zero point and MM_SPRING.
    EXPECT_EQ(pkLoaded->m_kSpringPoint, Vector3::ZERO);
    EXPECT_EQ(pkLoaded->m_iMathMode, CMathModifier::MM_SPRING);

    // A copy keeps the spring state; relinking by name finds the pivot node.
    SmartPointer<CObject> spkCopy = kRig.m_pkModifier->Clone();
    CMathModifier* pkCopy = KdDynamicCast<CMathModifier>(spkCopy.Get());
    ASSERT_NE(pkCopy, nullptr);
    EXPECT_EQ(pkCopy->m_kSpringPoint, Vector3(1, 2, 3));
    // The copy is pointed at another tree: each entry is looked up by name below the given root.
    EXPECT_TRUE(pkCopy->RelinkByName(spkLoaded));
    EXPECT_EQ(pkCopy->m_kMathObjects1[0], spkLoaded->GetChild(0).Get());
    // An unnamed entry searches with no name: the first node, the root itself.
    EXPECT_EQ(pkCopy->m_kMathObjects2[0], spkLoaded.Get());
    EXPECT_TRUE(pkCopy->RelinkByName(nullptr));
    // The entry is set to null but not removed, and the call still returns true.
    EXPECT_EQ(pkCopy->m_kMathObjects1[0], nullptr) << "no root: nothing is found";
}
