/*
 * Tests a modifier that turns its node so that a chosen axis points at a target. Each record names
 * the axes and a start time, and parallel lists hold the target and the up object for it.
 * UpdateTransform picks the record for the given time, reads the world matrices of node and
 * target, and writes the rotation to both the world and the local matrix of the node. Most tests
 * set world matrices by hand and call it directly, while one runs it through a full tree update.
 * The last test covers streaming, copying and relinking of the object lists.
 */
#include "engine/scene/LookAtModifier.h"

#include "SceneExtTestUtil.h"
#include "engine/core/EngineMath.h"
#include "engine/core/Matrix3.h"
#include "engine/core/Node.h"
#include "engine/core/StreamRoundTrip.h"
#include "engine/core/TestClasses.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace SceneExtTest;

namespace
{
// Axes are passed as floats that number the matrix rows: in the cases below, 1 stands for the y
// row and 2 for the z row.
CLookAtModifier::LookAtRecord Record(float fAim, float fUp, float fSide, float fTime)
{
    CLookAtModifier::LookAtRecord kRecord;
    kRecord.m_fAimAxis = fAim;
    kRecord.m_fUpAxis = fUp;
    kRecord.m_fSideAxis = fSide;
    kRecord.m_fTime = fTime;
    return kRecord;
}

// Takes the upper left 3x3 part, so the translation in row 3 does not enter the comparison.
Matrix3 Rotation(const Matrix4& rkM)
{
    return Matrix3(rkM[0][0], rkM[0][1], rkM[0][2], rkM[1][0], rkM[1][1], rkM[1][2], rkM[2][0],
                   rkM[2][1], rkM[2][2]);
}

void ExpectRowsNear(const Matrix3& rkActual, const Matrix3& rkExpected)
{
    // Compares element by element with a tolerance, since normalising the axes leaves small
    // rounding errors.
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(rkActual[i][j], rkExpected[i][j], 1e-5f) << "row " << i << " col " << j;
    }
}

// A root with the aiming node S and a target node; S carries the modifier.
struct SScene
{
    // The root keeps the tree alive, and the raw pointers are valid only as long as it is.
    SmartPointer<CNode> m_spkRoot = new CNode;
    CNode* m_pkSelf = new CNode;
    CNode* m_pkTarget = new CNode;
    CLookAtModifier* m_pkModifier = new CLookAtModifier;
    SScene()
    {
        m_pkSelf->SetName("self");
        m_pkTarget->SetName("target");
        // The order matters: the streaming test finds the aiming node as child 0 and the target as
        // child 1.
        m_spkRoot->AttachChild(m_pkSelf);
        m_spkRoot->AttachChild(m_pkTarget);
        m_pkSelf->AttachModifier(m_pkModifier);
    }
    void PlaceTarget(float fX, float fY, float fZ)
    {
        // Writes the world matrix directly, as the tests using this run no tree update that would
        // derive it from the local one.
        m_pkTarget->m_kWorldMatrix = Translation(fX, fY, fZ);
    }
};
} // namespace

TEST(LookAtModifierTest, AimingFramesOfTheTwoCombinations)
{
    // In the second case the target lies on +x, so row 2, the aim axis, becomes (1,0,0). Row 1
    // stays up at (0,1,0), and row 0 is the cross product of row 1 and row 2, which is (0,0,-1).
    // In the other two cases the target already lies on the aim axis, which gives the identity.
    struct SCase
    {
        float fAim, fUp;
        Vector3 kTarget;
        Matrix3 kExpected;
    } akCases[] = {
        {2, 1, Vector3(0, 0, 10), Matrix3::IDENTITY},
        {2, 1, Vector3(10, 0, 0), Matrix3(0, 0, -1, 0, 1, 0, 1, 0, 0)},
        {1, 2, Vector3(0, 10, 0), Matrix3::IDENTITY},
    };
    for (const SCase& rkCase : akCases)
    {
        SCOPED_TRACE(testing::Message()
                     << "aim " << rkCase.fAim << " target x " << rkCase.kTarget.x);
        SScene kScene;
        kScene.m_pkModifier->AddRecord(Record(rkCase.fAim, rkCase.fUp, 0, 0), kScene.m_pkTarget,
                                       nullptr);
        kScene.PlaceTarget(rkCase.kTarget.x, rkCase.kTarget.y, rkCase.kTarget.z);
        kScene.m_pkSelf->m_kWorldMatrix[3][1] = 0.0f;
        EXPECT_EQ(kScene.m_pkModifier->UpdateTransform(0.0f), 1);
        ExpectRowsNear(Rotation(kScene.m_pkSelf->m_kWorldMatrix), rkCase.kExpected);
        // The root is not turned, so the local rotation equals the world rotation.
        ExpectRowsNear(Rotation(kScene.m_pkSelf->m_kMatrix), rkCase.kExpected);
    }
}

TEST(LookAtModifierTest, TheRecordInUseFollowsTheTime)
{
    SScene kScene;
    CNode* pkSecond = new CNode;
    kScene.m_spkRoot->AttachChild(pkSecond);
    kScene.PlaceTarget(0, 0, 10);
    pkSecond->m_kWorldMatrix = Translation(10, 0, 0);
    kScene.m_pkModifier->AddRecord(Record(2, 1, 0, 0.0f), kScene.m_pkTarget, nullptr);
    kScene.m_pkModifier->AddRecord(Record(2, 1, 0, 5.0f), pkSecond, nullptr);
    // The latest record whose time has been reached is used, so 4 still gives record 0 and 5 gives
    // record 1. Time -1 lies before both and falls back to record 0, also when it follows a later
    // time.
    struct SCase
    {
        float fTime;
        int iRecord;
    } akCases[] = {{4.0f, 0}, {5.0f, 1}, {9.0f, 1}, {-1.0f, 0}};
    for (const SCase& rkCase : akCases)
    {
        SCOPED_TRACE(rkCase.fTime);
        kScene.m_pkModifier->UpdateTransform(rkCase.fTime);
        EXPECT_EQ(kScene.m_pkModifier->m_iCurrentRecord, rkCase.iRecord);
        // Row 2 is the aim axis. Record 0 aims along z and should have its 1 in column 2, record 1
        // aims along x and should have it in column 0.
        EXPECT_NEAR(kScene.m_pkSelf->m_kWorldMatrix[2][rkCase.iRecord == 0 ? 2 : 0], 1.0f, 1e-6f);
    }
}

TEST(LookAtModifierTest, StepsItCannotTakeChangeNothing)
{
    // A quarter turn about z with an offset of (3,4,5). It differs from the identity and from an
    // aimed frame, so a write to the matrix would show up in the exact comparison.
    const Matrix4 kTurned(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1);
    // This object is not a spatial one, so it has no world matrix to aim at or to take an up
    // direction from.
    SmartPointer<CTestObject> spkNotSpatial = new CTestObject;
    struct SCase
    {
        const char* pcWhat;
        float fAim, fUp, fSide;
        bool bTarget;      // list a target at all
        CObject* pkTarget; // none: the scene's target node
        CObject* pkUp;
    } akCases[] = {
        {"aim 0", 0, 1, 2, true, nullptr, nullptr},
        {"aim 2 up 0", 2, 0, 1, true, nullptr, nullptr},
        {"side out of range", 2, 1, 5, true, nullptr, nullptr},
        {"no target list", 2, 1, 0, false, nullptr, nullptr},
        {"non-spatial target", 2, 1, 0, true, spkNotSpatial.Get(), nullptr},
        {"non-spatial up", 2, 1, 0, true, nullptr, spkNotSpatial.Get()},
    };
    for (const SCase& rkCase : akCases)
    {
        SCOPED_TRACE(rkCase.pcWhat);
        SScene kScene;
        kScene.PlaceTarget(10, 0, 0);
        CObject* pkTarget = rkCase.pkTarget ? rkCase.pkTarget : kScene.m_pkTarget;
        // The record is added with its target even when the case wants none, and the list is
        // emptied afterwards. That leaves a record without a matching entry.
        kScene.m_pkModifier->AddRecord(Record(rkCase.fAim, rkCase.fUp, rkCase.fSide, 0), pkTarget,
                                       rkCase.pkUp);
        if (!rkCase.bTarget)
            kScene.m_pkModifier->m_kLookAtTargets.clear();
        kScene.m_pkSelf->m_kWorldMatrix = kTurned;
        kScene.m_pkSelf->m_kMatrix = kTurned;
        // The return value is 1 here as well, so it does not tell whether the node was turned.
        EXPECT_EQ(kScene.m_pkModifier->UpdateTransform(0.0f), 1);
        EXPECT_EQ(kScene.m_pkSelf->m_kWorldMatrix, kTurned);
        EXPECT_EQ(kScene.m_pkSelf->m_kMatrix, kTurned);
    }

    // A missing target entry for the record in use: the list is shorter.
    SScene kShort;
    kShort.m_pkModifier->AddRecord(Record(2, 1, 0, 0), kShort.m_pkTarget, nullptr);
    kShort.m_pkModifier->AddRecord(Record(2, 1, 0, 1), kShort.m_pkTarget, nullptr);
    // Two records now share one target entry. Time 2 selects record 1, which has no target, and
    // the node stays as it was.
    kShort.m_pkModifier->m_kLookAtTargets.resize(1);
    kShort.m_pkModifier->m_kLookAtUps.clear(); // a missing up counts as none
    kShort.m_pkSelf->m_kWorldMatrix = kTurned;
    kShort.m_pkModifier->UpdateTransform(2.0f);
    EXPECT_EQ(kShort.m_pkSelf->m_kWorldMatrix, kTurned);
    kShort.PlaceTarget(0, 0, 10);
    // Puts the node back at the origin, so that the target at (0,0,10) lies straight ahead on z.
    kShort.m_pkSelf->m_kWorldMatrix = Matrix4::IDENTITY;
    // Time 0.5 selects record 0, whose target entry is still there, so aiming works despite the
    // empty up list.
    kShort.m_pkModifier->UpdateTransform(0.5f);
    ExpectRowsNear(Rotation(kShort.m_pkSelf->m_kWorldMatrix), Matrix3::IDENTITY);
}

TEST(LookAtModifierTest, LocalRotationUnderATurnedParentGivesTheFrame)
{
    SmartPointer<CNode> spkRoot = new CNode;
    CNode* pkParent = new CNode;
    CNode* pkSelf = new CNode;
    CNode* pkTarget = new CNode;
    // The target first: the ordered update then places it before S aims.
    spkRoot->AttachChild(pkTarget);
    spkRoot->AttachChild(pkParent);
    pkParent->AttachChild(pkSelf);
    // A quarter turn about y, scaled by 2 and moved; the target ahead at x.
    pkParent->m_kMatrix = Matrix4(0, 0, -2, 0, 0, 2, 0, 0, 2, 0, 0, 0, 1, 2, 3, 1);
    // The node has no offset of its own and sits at the parent's position (1,2,3). The target at
    // (20,2,3) is then 19 units away along +x.
    pkTarget->m_kMatrix = Translation(20, 2, 3);
    CLookAtModifier* pkModifier = new CLookAtModifier;
    pkModifier->AddRecord(Record(2, 1, 0, 0), pkTarget, nullptr);
    pkSelf->AttachModifier(pkModifier);
    spkRoot->UpdateSubtree(0.0f, true);

    Matrix3 kM = Rotation(pkSelf->m_kWorldMatrix);
    // The expected rows have unit length: the parent's scale of 2 does not remain in the aimed
    // rotation.
    ExpectRowsNear(kM, Matrix3(0, 0, -1, 0, 1, 0, 1, 0, 0));
    // The world rotation is the local one times the parent's. The parent's rows are normalised
    // first, because only its turn belongs in that product. Here the parent's turn already equals
    // the wanted frame, so the local rotation works out as the identity.
    Matrix3 kParent = Matrix3::NormalizeRows(pkParent->m_kWorldMatrix);
    ExpectRowsNear(Rotation(pkSelf->m_kMatrix) * kParent, kM);
    // The translation row stays as composed.
    EXPECT_EQ(TranslationOf(pkSelf->m_kWorldMatrix), Vector3(1, 2, 3));
}

TEST(LookAtModifierTest, StreamsAndRelinksItsObjects)
{
    SScene kScene;
    CNode* pkUp = new CNode;
    pkUp->SetName("up");
    kScene.m_spkRoot->AttachChild(pkUp);
    CLookAtModifier::LookAtRecord kRecord = Record(1, 2, 0, 3.5f);
    // Values other than zero, so that a carried field lost in the stream would be noticed.
    kRecord.m_afCarried[1] = 8.0f;
    kRecord.m_fCarried = -2.0f;
    kScene.m_pkModifier->AddRecord(kRecord, kScene.m_pkTarget, pkUp);
    // A record without objects still takes a null entry in both lists, which keeps them aligned
    // with the records.
    kScene.m_pkModifier->AddRecord(Record(2, 1, 0, 4.0f), nullptr, nullptr);
    // The matrix list has its own length, here one entry against two records.
    kScene.m_pkModifier->m_kLookAtMatrices = {Translation(1, 2, 3)};

    ExpectDiskUsedMatchesSave(*kScene.m_pkModifier);
    // The sum is 228 bytes and depends on the two records, their object entries and the single
    // matrix added above.
    EXPECT_EQ(kScene.m_pkModifier->GetDiskUsed(), 24 + 15 + 29 + 16 + 64 + 8 + 8 + 64);
    // The whole tree is streamed, not just the modifier, so that the target and up nodes travel
    // along and the links can be resolved to them.
    SmartPointer<CNode> spkLoaded = RoundTrip<CNode>(kScene.m_spkRoot);
    ASSERT_TRUE(spkLoaded);
    CNode* pkSelf = KdDynamicCast<CNode>(spkLoaded->GetChild(0).Get());
    ASSERT_NE(pkSelf, nullptr);
    CLookAtModifier* pkLoaded = KdDynamicCast<CLookAtModifier>(pkSelf->GetFirstModifier());
    ASSERT_NE(pkLoaded, nullptr);
    ASSERT_EQ(pkLoaded->m_kLookAtTargets.size(), 2u);
    EXPECT_EQ(pkLoaded->m_kLookAtTargets[0], spkLoaded->GetChild(1).Get());
    EXPECT_EQ(pkLoaded->m_kLookAtTargets[1], nullptr);
    ASSERT_EQ(pkLoaded->m_kLookAtUps.size(), 2u);
    EXPECT_STREQ(pkLoaded->m_kLookAtUps[0]->GetName(), "up");
    ASSERT_EQ(pkLoaded->m_kLookAtRecords.size(), 2u);
    EXPECT_EQ(pkLoaded->m_kLookAtRecords[0].m_fTime, 3.5f);
    EXPECT_EQ(pkLoaded->m_kLookAtRecords[0].m_afCarried[1], 8.0f);
    EXPECT_EQ(pkLoaded->m_kLookAtRecords[0].m_fCarried, -2.0f);
    EXPECT_EQ(pkLoaded->m_kLookAtMatrices, kScene.m_pkModifier->m_kLookAtMatrices);

    // Deep copy and relink point the lists at the copies.
    CCopyMap kMap;
    SmartPointer<CNode> spkCopy = KdDynamicCast<CNode>(kScene.m_spkRoot->DeepCopy(kMap));
    ASSERT_TRUE(spkCopy);
    // Needs the map filled by the deep copy. Afterwards the lists refer to nodes of the copied
    // tree.
    spkCopy->RelinkByCopyMap(kMap);
    CLookAtModifier* pkCopy = KdDynamicCast<CLookAtModifier>(
        KdDynamicCast<CNode>(spkCopy->GetChild(0).Get())->GetFirstModifier());
    ASSERT_NE(pkCopy, nullptr);
    EXPECT_EQ(pkCopy->m_kLookAtTargets[0], spkCopy->GetChild(1).Get());
    // The up node was attached last and is therefore child 2.
    EXPECT_EQ(pkCopy->m_kLookAtUps[0], spkCopy->GetChild(2).Get());

    // By name, within another root; names not found there become none.
    SmartPointer<CNode> spkOther = new CNode;
    CNode* pkOtherTarget = new CNode;
    pkOtherTarget->SetName("target");
    spkOther->AttachChild(pkOtherTarget);
    // The search uses the names of the objects currently in the lists. The other root has a node
    // named target but none named up, so the first entry moves over and the second becomes null.
    pkCopy->RelinkByName(spkOther);
    EXPECT_EQ(pkCopy->m_kLookAtTargets[0], pkOtherTarget);
    EXPECT_EQ(pkCopy->m_kLookAtUps[0], nullptr);
}
