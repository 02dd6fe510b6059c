/*
 * Builds small node trees by hand, runs world updates, render state passes, copies or stream round
 * trips on them, and compares the results with sums worked out beforehand. Most transforms are
 * pure translations along different axes, so each coordinate of a world position tells which
 * matrix contributed it. The update tests set up matrices, links and pending flags first, then
 * call UpdateSubtree for a whole tree or UpdateWorldData for a single object. Render state tests
 * depend on list order, where a new kind goes to the head. Roots are held by smart pointers, while
 * attached children are handled through raw pointers that stay usable as long as the root lives.
 */
#include "engine/core/Spatial.h"

#include "SceneTestUtil.h"
#include "engine/core/Node.h"
#include "engine/core/Rectangle.h"
#include "engine/core/RenderStateStack.h"
#include "engine/scene/LinkControl.h"

#include <gtest/gtest.h>

using namespace SceneTest;

namespace
{
// Row 3 holds the translation, which matches products written as local x parent. Rotation and
// scale are ignored, so two different matrices can give the same result here.
Vector3 WorldTranslation(const CSpatial* pk)
{
    return Vector3(pk->m_kWorldMatrix[3][0], pk->m_kWorldMatrix[3][1], pk->m_kWorldMatrix[3][2]);
}

// Gives the holder one link key at time 0 with an end time of 100, so the update times used here
// fall inside the range. The returned pointer is borrowed: the holder's control chain keeps the
// link alive.
CLinkControl* LinkTo(CSpatial* pkHolder, CSpatial* pkTarget, const Matrix4& kOffset)
{
    CLinkControl* pkLink = new CLinkControl;
    pkLink->AddKey(0.0f, pkTarget, kOffset);
    pkLink->m_fMaxTime = 100.0f;
    EXPECT_TRUE(pkHolder->AttachControl(pkLink));
    return pkLink;
}
} // namespace

// The parent's world matrix must be ready before the child's is built: (0,5,0) x (10,0,0) gives
// (10,5,0). No pending flag may be left set once the pass is over.
TEST(SpatialWorldUpdate, ChildComposesWithParentWorld)
{
    SmartPointer<CNode> spkRoot = new CNode;
    spkRoot->UpdateSubtree(0.0f, true);
    EXPECT_EQ(spkRoot->m_kWorldMatrix, Matrix4::IDENTITY);

    CNode* pkParent = new CNode;
    CNode* pkChild = new CNode;
    spkRoot->AttachChild(pkParent);
    pkParent->AttachChild(pkChild);
    pkParent->m_kMatrix = Translation(10, 0, 0);
    pkChild->m_kMatrix = Translation(0, 5, 0);
    spkRoot->UpdateSubtree(0.0f, true);
    EXPECT_EQ(WorldTranslation(pkChild), Vector3(10, 5, 0));
    EXPECT_FALSE(pkChild->IsPending());
    EXPECT_FALSE(spkRoot->IsPending());
}

TEST(SpatialWorldUpdate, PendingParentMakesTheChildWait)
{
    SmartPointer<CNode> spkParent = new CNode;
    CRectangle* pkChild = new CRectangle(0, 0, 1, 1);
    spkParent->AttachChild(pkChild);
    // World matrices are written directly here because UpdateWorldData is called on the child
    // alone. The parent's value is taken as it stands, and (7,7,7) is a marker that shows whether
    // the child was written.
    spkParent->m_kWorldMatrix = Translation(3, 0, 0);
    pkChild->m_kWorldMatrix = Translation(7, 7, 7);

    spkParent->SetPending(true);
    EXPECT_EQ(pkChild->UpdateWorldData(0.0f), CSpatial::UPDATE_WAIT);
    EXPECT_EQ(WorldTranslation(pkChild), Vector3(7, 7, 7));

    // With the flag cleared the same call goes through, and the child's untouched local matrix
    // leaves it exactly at the parent's (3,0,0).
    spkParent->SetPending(false);
    EXPECT_EQ(pkChild->UpdateWorldData(0.0f), CSpatial::UPDATE_DONE);
    EXPECT_EQ(WorldTranslation(pkChild), Vector3(3, 0, 0));
}

// A comes before B among the children but needs B's world matrix, so A has to be put off until B
// is done. An update in plain child order would compose A with a stale matrix.
TEST(SpatialWorldUpdate, LinkToLaterSiblingIsDeferredAndComposed)
{
    SmartPointer<CNode> spkRoot = new CNode;
    spkRoot->m_kMatrix = Translation(100, 0, 0);
    CNode* pkA = new CNode;
    CNode* pkB = new CNode;
    spkRoot->AttachChild(pkA);
    spkRoot->AttachChild(pkB);
    pkA->m_kMatrix = Translation(1, 0, 0);
    pkB->m_kMatrix = Translation(0, 20, 0);
    LinkTo(pkA, pkB, Translation(0, 0, 300));

    spkRoot->UpdateSubtree(0.0f, true);
    // local x offset x target world, with the target updated first.
    EXPECT_EQ(WorldTranslation(pkB), Vector3(100, 20, 0));
    // (1,0,0) + (0,0,300) + (100,20,0) = (101,20,300). The root's 100 arrives once, through B; x
    // would be 201 if A were also multiplied by its own parent.
    EXPECT_EQ(WorldTranslation(pkA), Vector3(101, 20, 300));
    EXPECT_FALSE(pkA->IsPending());
    EXPECT_FALSE(pkB->IsPending());
}

TEST(SpatialWorldUpdate, ChildOfADeferredParentIsRetriedAfterIt)
{
    // Queue N, P, C, T: P waits for its link target T, C for its parent P.
    SmartPointer<CNode> spkRoot = new CNode;
    CNode* pkParent = new CNode;
    CRectangle* pkChild = new CRectangle(0, 0, 1, 1);
    CNode* pkTarget = new CNode;
    spkRoot->AttachChild(pkParent);
    pkParent->AttachChild(pkChild);
    spkRoot->AttachChild(pkTarget);
    pkTarget->m_kMatrix = Translation(0, 30, 0);
    pkParent->m_kMatrix = Translation(2, 0, 0);
    pkChild->m_kMatrix = Translation(0, 0, 4);
    LinkTo(pkParent, pkTarget, Matrix4::IDENTITY);

    spkRoot->UpdateSubtree(0.0f, true);
    // The parent takes its target's place: (2,0,0) + (0,30,0). Its child then adds (0,0,4), which
    // comes out right only if the child is retried after the parent has finished.
    EXPECT_EQ(WorldTranslation(pkParent), Vector3(2, 30, 0));
    EXPECT_EQ(WorldTranslation(pkChild), Vector3(2, 30, 4));
    // The vertices must follow the late world matrix too. Corner 2 of the unit rectangle is
    // (1,1,0) locally, and (1,1,0) + (2,30,4) = (3,31,4).
    EXPECT_EQ(pkChild->WorldXYZBuffer()[2], Vector3(3, 31, 4));
    for (CObject* pk : std::vector<CObject*>{spkRoot, pkParent, pkChild, pkTarget})
        EXPECT_FALSE(pk->IsPending());
}

// A waits for B and B waits for A, so no order can satisfy both. The update must still end,
// leaving the two pending with their old matrices.
TEST(SpatialWorldUpdate, MutualLinksStopAtTheRetryLimit)
{
    SmartPointer<CNode> spkRoot = new CNode;
    CNode* pkA = new CNode;
    CNode* pkB = new CNode;
    spkRoot->AttachChild(pkA);
    spkRoot->AttachChild(pkB);
    CTestTransformControl* pkCounter = new CTestTransformControl;
    LinkTo(pkA, pkB, Matrix4::IDENTITY);
    pkA->AttachControl(pkCounter);
    LinkTo(pkB, pkA, Matrix4::IDENTITY);
    // Different markers on A and B show that neither matrix was overwritten, nor one copied from
    // the other.
    pkA->m_kWorldMatrix = Translation(1, 1, 1);
    pkB->m_kWorldMatrix = Translation(2, 2, 2);

    // The result speaks for the root alone: it is UPDATE_DONE although two descendants are still
    // waiting, so a caller has to look at their pending flags.
    EXPECT_EQ(spkRoot->UpdateWorldData(0.0f), CSpatial::UPDATE_DONE);
    EXPECT_TRUE(pkA->IsPending());
    EXPECT_TRUE(pkB->IsPending());
    EXPECT_FALSE(spkRoot->IsPending());
    EXPECT_EQ(WorldTranslation(pkA), Vector3(1, 1, 1));
    EXPECT_EQ(WorldTranslation(pkB), Vector3(2, 2, 2));
    // A waiting object never reaches its controls.
    EXPECT_EQ(pkCounter->m_iTransforms, 0);
}

// The target is attached before the child, so deferral plays no part here. What changes between
// the three updates is which matrix the child is composed with: the parent's or the target's.
TEST(SpatialWorldUpdate, LinkWithoutTargetOrInactiveUsesTheParent)
{
    SmartPointer<CNode> spkRoot = new CNode;
    spkRoot->m_kMatrix = Translation(5, 0, 0);
    CNode* pkTarget = new CNode;
    pkTarget->m_kMatrix = Translation(0, 50, 0);
    CNode* pkChild = new CNode;
    spkRoot->AttachChild(pkTarget);
    spkRoot->AttachChild(pkChild);

    CLinkControl* pkLink = new CLinkControl;
    // The offset of 9 along z belongs to a key without a target. It must not show up in the
    // result, so z stays 0 while this key is in force.
    pkLink->AddKey(0.0f, nullptr, Translation(0, 0, 9));
    pkLink->AddKey(10.0f, pkTarget, Matrix4::IDENTITY);
    pkLink->m_fMaxTime = 100.0f;
    pkChild->AttachControl(pkLink);

    // Time 5 lies between the keys at 0 and 10 and still uses the earlier one. Keys switch in
    // steps, with no blending towards the next.
    spkRoot->UpdateSubtree(5.0f, true);
    EXPECT_EQ(WorldTranslation(pkChild), Vector3(5, 0, 0));
    // A key takes effect exactly at its own time. The target's world position is (0,50,0) +
    // (5,0,0), and the child's own matrix adds nothing to it.
    spkRoot->UpdateSubtree(10.0f, true);
    EXPECT_EQ(WorldTranslation(pkChild), Vector3(5, 50, 0));
    pkLink->m_bActive = false;
    spkRoot->UpdateSubtree(10.0f, true);
    EXPECT_EQ(WorldTranslation(pkChild), Vector3(5, 0, 0));
}

// With one such control the world matrix follows the local one. With two attached, the world
// matrix keeps its last value while the controls still run.
TEST(SpatialWorldUpdate, TwoLocalWritersLeaveTheWorldMatrix)
{
    SmartPointer<CNode> spkNode = new CNode;
    spkNode->m_kMatrix = Translation(4, 0, 0);
    CTestTransformControl* pkFirst = new CTestTransformControl(true);
    spkNode->AttachControl(pkFirst);
    spkNode->UpdateSubtree(0.0f, false);
    EXPECT_EQ(WorldTranslation(spkNode), Vector3(4, 0, 0));

    CTestTransformControl* pkSecond = new CTestTransformControl(true);
    spkNode->AttachControl(pkSecond);
    // The local matrix moves to 8 so that a world position of 4 can only be the value left by the
    // first update.
    spkNode->m_kMatrix = Translation(8, 0, 0);
    spkNode->UpdateSubtree(0.0f, false);
    EXPECT_EQ(WorldTranslation(spkNode), Vector3(4, 0, 0));
    // The first control was there for both updates and the second for one, so keeping the world
    // matrix does not skip the transform calls.
    EXPECT_EQ(pkFirst->m_iTransforms, 2);
    EXPECT_EQ(pkSecond->m_iTransforms, 1);
    // Controls also ran their update pass.
    EXPECT_EQ(pkSecond->m_iUpdates, 1);
}

// SetRenderState hands back the state it displaced, or null when the kind is new. After kinds 1
// and 2 the list is B, A; setting C of kind 1 takes A's place and gives B, C, with the order
// unchanged.
TEST(SpatialRenderStates, SetReplacesSameKindAndAddsNewKindsAtTheHead)
{
    SmartPointer<CNode> spkNode = new CNode;
    SmartPointer<CTestRenderState> spkA = new CTestRenderState(1);
    SmartPointer<CTestRenderState> spkB = new CTestRenderState(2);
    SmartPointer<CTestRenderState> spkC = new CTestRenderState(1);
    EXPECT_FALSE(spkNode->SetRenderState(spkA));
    EXPECT_FALSE(spkNode->SetRenderState(spkB));
    EXPECT_EQ(spkNode->GetRenderState(0), spkB.Get());
    EXPECT_EQ(spkNode->SetRenderState(spkC).Get(), spkA.Get());
    EXPECT_EQ(spkNode->GetRenderStateCount(), 2);
    EXPECT_EQ(spkNode->GetRenderState(1), spkC.Get());
    EXPECT_FALSE(spkNode->SetRenderState(nullptr));
    // Each attached state costs one 4-byte link in the node's record, so two states make 8 bytes.
    // This also shows that the null call above added no entry.
    EXPECT_EQ(spkNode->GetDiskUsed(), CNode().GetDiskUsed() + 8);
}

// The root carries kinds 0 and 3 and the middle node kind 0 again. The leaf must get the middle's
// kind 0 and the root's kind 3, while a kind that no ancestor sets leaves its slot null.
TEST(SpatialRenderStates, PropagationFillsGeometrySlotsFromAncestors)
{
    SmartPointer<CNode> spkRoot = new CNode;
    CNode* pkMiddle = new CNode;
    CRectangle* pkLeaf = new CRectangle(0, 0, 1, 1);
    spkRoot->AttachChild(pkMiddle);
    pkMiddle->AttachChild(pkLeaf);
    SmartPointer<CTestRenderState> spkRootState = new CTestRenderState(0);
    SmartPointer<CTestRenderState> spkNear = new CTestRenderState(0);
    SmartPointer<CTestRenderState> spkOther = new CTestRenderState(3);
    spkRoot->SetRenderState(spkRootState);
    spkRoot->SetRenderState(spkOther);
    pkMiddle->SetRenderState(spkNear);

    // From the leaf alone: ancestors are pushed root first, nearest wins.
    pkLeaf->UpdateRenderState(nullptr);
    EXPECT_EQ(pkLeaf->GetRenderStateSlot(0), spkNear.Get());
    EXPECT_EQ(pkLeaf->GetRenderStateSlot(3), spkOther.Get());
    EXPECT_EQ(pkLeaf->GetRenderStateSlot(1), nullptr);

    // Down from the root through a stack: the same result, stack empty after.
    CRenderStateStack kStack;
    spkRoot->UpdateRenderState(&kStack);
    EXPECT_EQ(pkLeaf->GetRenderStateSlot(0), spkNear.Get());
    for (int k = 0; k < CRenderStateStack::KINDS; ++k)
        EXPECT_EQ(kStack.GetCount(k), 0);
}

// One kind holds at most 127 states, and entries are numbered from 1, so entry 127 is
// kStates[126]. The 128th push is refused without an error, and pushes and pops must still pair up
// afterwards.
TEST(RenderStateStackTest, OverflowIsIgnoredAndItsPopSkipped)
{
    CRenderStateStack kStack;
    std::vector<SmartPointer<CTestRenderState>> kStates;
    for (int i = 0; i < 128; ++i)
    {
        kStates.emplace_back(new CTestRenderState(4));
        kStack.Push(kStates.back());
    }
    EXPECT_EQ(kStack.GetCount(4), 127);
    EXPECT_EQ(kStack.GetEntry(4, 127), kStates[126].Get());

    SmartPointer<CRenderState> aspkSlots[CRenderStateStack::KINDS];
    kStack.ApplyTo(aspkSlots);
    EXPECT_EQ(aspkSlots[4].Get(), kStates[126].Get());

    // The refused push's pop is skipped; the next pop takes the real top.
    kStack.Pop(kStates[127]);
    EXPECT_EQ(kStack.GetCount(4), 127);
    kStack.Pop(kStates[126]);
    EXPECT_EQ(kStack.GetCount(4), 126);
    // The count alone would not show a stale pointer, so the vacated entry is checked to be null
    // as well.
    EXPECT_EQ(kStack.GetEntry(4, 127), nullptr);

    // A state of no valid kind is ignored both ways.
    SmartPointer<CTestRenderState> spkBad = new CTestRenderState(9);
    kStack.Push(spkBad);
    kStack.Pop(spkBad);
    EXPECT_EQ(kStack.GetCount(4), 126);
    // Popping an empty kind keeps its count at 0.
    SmartPointer<CTestRenderState> spkOtherKind = new CTestRenderState(5);
    kStack.Pop(spkOtherKind);
    EXPECT_EQ(kStack.GetCount(5), 0);
}

namespace
{
// A render state whose kind can be changed once it is attached, so that a
// list can hold two of one kind, as a stream can leave it.
class CKindState : public CRenderState
{
    KD_DECLARE_RTTI
public:
    explicit CKindState(int iKind) : m_iKind(iKind) {}
    int GetStateType() const override { return m_iKind; }
    // Picks the last entry, the one pushed most recently. iCount must be at least 1, because 0
    // would index before the array.
    CRenderState* Resolve(int iCount, CRenderState* const* apkEntries) override
    {
        return apkEntries[iCount - 1];
    }
    CObject* Clone() const override { return new CKindState(*this); }

    int m_iKind;
};
KD_IMPLEMENT_RTTI(CKindState, CRenderState)
} // namespace

// Setting a state puts a new kind at the head, so copying a list by setting its entries in turn
// reverses it: kinds 5, 2 become 2, 5. Code that relies on list positions must not expect them to
// survive DeepCopy.
TEST(SpatialRenderStates, ADeepCopySetsEachStatesCopyInListOrder)
{
    SmartPointer<CNode> spkNode = new CNode;
    SmartPointer<CKindState> spkFirst = new CKindState(2);
    SmartPointer<CKindState> spkSecond = new CKindState(5);
    spkNode->SetRenderState(spkFirst);
    spkNode->SetRenderState(spkSecond); // the list: kind 5, kind 2
    CCopyMap kMap;
    SmartPointer<CObject> spkCopy = spkNode->DeepCopy(kMap);
    CSpatial* pkCopy = KdDynamicCast<CSpatial>(spkCopy.Get());
    ASSERT_TRUE(pkCopy);
    // Set in list order, each new kind at the head: the other way round.
    ASSERT_EQ(pkCopy->GetRenderStateCount(), 2);
    EXPECT_EQ(pkCopy->GetRenderState(0), kMap.Find(spkFirst->GetObjectId()));
    EXPECT_EQ(pkCopy->GetRenderState(1), kMap.Find(spkSecond->GetObjectId()));
    EXPECT_NE(pkCopy->GetRenderState(0), spkFirst.Get());

    // Two states of one kind: the later one's copy replaces the earlier's.
    spkFirst->m_iKind = 5;
    // A fresh map is needed because kMap still ties these ids to the objects of the first copy.
    CCopyMap kSameKind;
    SmartPointer<CObject> spkOne = spkNode->DeepCopy(kSameKind);
    CSpatial* pkOne = KdDynamicCast<CSpatial>(spkOne.Get());
    ASSERT_TRUE(pkOne);
    ASSERT_EQ(pkOne->GetRenderStateCount(), 1);
    EXPECT_EQ(pkOne->GetRenderState(0), kSameKind.Find(spkFirst->GetObjectId()));
}

// Loading keeps the order, 5 then 2, unlike the deep copy, which turns it round.
TEST(SpatialStream, RenderStatesLoadBackInListOrder)
{
    SmartPointer<CNode> spkNode = new CNode;
    spkNode->SetRenderState(new CTestRenderState(2));
    spkNode->SetRenderState(new CTestRenderState(5));
    CNode* pkChild = new CNode;
    pkChild->SetRenderState(spkNode->GetRenderState(1)); // shared with the parent
    spkNode->AttachChild(pkChild);

    SmartPointer<CNode> spkLoaded = RoundTrip<CNode>(spkNode);
    ASSERT_TRUE(spkLoaded);
    ASSERT_EQ(spkLoaded->GetRenderStateCount(), 2);
    EXPECT_EQ(spkLoaded->GetRenderState(0)->GetStateType(), 5);
    EXPECT_EQ(spkLoaded->GetRenderState(1)->GetStateType(), 2);
    CSpatial* pkLoadedChild = spkLoaded->GetChild(0);
    ASSERT_TRUE(pkLoadedChild);
    // Pointers are compared, not kinds: a state shared by two nodes must load as one object and
    // stay shared.
    EXPECT_EQ(pkLoadedChild->GetRenderState(0), spkLoaded->GetRenderState(1));
    EXPECT_EQ(spkLoaded->GetDiskUsed(), spkNode->GetDiskUsed());
}

TEST(SpatialLifetime, ADyingSpatialUnbindsItsControllers)
{
    // The outer smart pointers keep both controls alive past the node. Their m_pkObject does not
    // own the node, so it would dangle unless the node clears it for the second control in the
    // chain as well as the first.
    SmartPointer<CTestTransformControl> spkControl = new CTestTransformControl;
    SmartPointer<CTestTransformControl> spkBehind = new CTestTransformControl;
    {
        SmartPointer<CNode> spkNode = new CNode;
        ASSERT_TRUE(spkNode->AttachControl(spkControl));
        ASSERT_TRUE(spkNode->AttachControl(spkBehind));
        EXPECT_EQ(spkBehind->m_pkObject, spkNode.Get());
    }
    EXPECT_EQ(spkControl->m_pkObject, nullptr);
    EXPECT_EQ(spkBehind->m_pkObject, nullptr);
    // Unbound, they can be attached again.
    CNode kOther;
    EXPECT_TRUE(kOther.AttachControl(spkBehind));
}
