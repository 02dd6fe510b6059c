/*
 * Exercises the scene tree: child slots and parent links, bounds, the two ways of copying,
 * searching and drawing. A node holds counted references to its children while a child points back
 * to its parent, so many tests check slot, parent and reference count together. Children created
 * with a bare new belong to the node once attached, and a test that needs one after detaching it
 * holds a SmartPointer. Bounds follow a matrix change after UpdateSubtree has run.
 */
#include "engine/core/Node.h"

#include "SceneTestUtil.h"
#include "engine/core/BillboardNode.h"
#include "engine/core/Rectangle.h"
#include "engine/core/Renderer.h"
#include "engine/core/TriMesh.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace SceneTest;

namespace
{
// Which slots hold which children: the index of each child in kChildren, or
// -1 for an empty slot.
std::vector<int> Slots(const CNode& rkNode, const std::vector<CSpatial*>& kChildren)
{
    std::vector<int> kSlots;
    for (int i = 0; i < rkNode.GetQuantity(); ++i)
    {
        CSpatial* pk = rkNode.GetChild(i);
        // An empty slot is searched for too, but its result is discarded below. A child absent
        // from kChildren would show up as kChildren.size(), not as -1.
        auto it = std::find(kChildren.begin(), kChildren.end(), pk);
        kSlots.push_back(pk ? (int)(it - kChildren.begin()) : -1);
    }
    return kSlots;
}
} // namespace

TEST(NodeChildren, AttachGrowsByTwoAndReusesEmptySlots)
{
    CNode kNode;
    std::vector<CSpatial*> kChildren{new CNode, new CNode, new CNode, new CNode};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(kNode.AttachChild(kChildren[(size_t)i]));
    // Three attachments leave four slots, so the array gained more than one slot at a time and the
    // last is still empty.
    EXPECT_EQ(Slots(kNode, kChildren), (std::vector<int>{0, 1, 2, -1}));
    EXPECT_EQ(kChildren[1]->GetParent(), &kNode);

    // The node holds the sole counted reference to this child. Without a second one, DetachChild
    // would delete it and the checks below would read freed memory.
    SmartPointer<CSpatial> spkKeep = kChildren[1];
    EXPECT_TRUE(kNode.DetachChild(kChildren[1]));
    EXPECT_EQ(kChildren[1]->GetParent(), nullptr);
    EXPECT_EQ(spkKeep->GetRefCount(), 1);
    EXPECT_TRUE(kNode.AttachChild(kChildren[3]));
    // The hole at slot 1 is filled before the empty slot 3 at the end.
    EXPECT_EQ(Slots(kNode, kChildren), (std::vector<int>{0, 3, 2, -1}));

    // The index equal to the quantity and the index -1 are just outside the array at either end,
    // and both give an empty pointer.
    EXPECT_FALSE(kNode.GetChild(kNode.GetQuantity()));
    EXPECT_FALSE(kNode.GetChild(-1));
    EXPECT_FALSE(kNode.AttachChild(nullptr));
    EXPECT_FALSE(kNode.DetachChild(nullptr));
    EXPECT_TRUE(kNode.DetachChild(spkKeep)); // not found: still true
}

TEST(NodeChildren, SetChildBeyondTheArrayGrowsByTheGrowStep)
{
    struct SCase
    {
        int iGrowStep;
        int iIndex;
        // In these four cases the length is the index plus the grow step, where a step of 0 or
        // less counts as 1: 5 + 1 = 6, 0 + 3 = 3, 2 + 1 = 3 and 1 + 1 = 2.
        int iLength;
    } akCases[] = {{1, 5, 6}, {3, 0, 3}, {0, 2, 3}, {-4, 1, 2}};
    for (const SCase& rkCase : akCases)
    {
        CNode kNode(rkCase.iGrowStep);
        CNode* pkChild = new CNode;
        // SetChild returns the former occupant of the slot. False here means that the slot was
        // empty, not that the call failed.
        EXPECT_FALSE(kNode.SetChild(rkCase.iIndex, pkChild));
        EXPECT_EQ(kNode.GetQuantity(), rkCase.iLength) << rkCase.iGrowStep;
        EXPECT_EQ(kNode.GetChild(rkCase.iIndex).Get(), pkChild);
        EXPECT_EQ(pkChild->GetParent(), &kNode);
    }

    CNode kNode;
    SmartPointer<CNode> spkOld = new CNode;
    kNode.SetChild(0, spkOld);
    CNode* pkNew = new CNode;
    // The replaced child comes back to the caller with its parent cleared. spkOld keeps it alive
    // for the check that follows.
    EXPECT_EQ(kNode.SetChild(0, pkNew).Get(), spkOld.Get());
    EXPECT_EQ(spkOld->GetParent(), nullptr);
    EXPECT_EQ(pkNew->GetParent(), &kNode);
    SmartPointer<CNode> spkRefused = new CNode;
    // A refusal also returns an empty pointer, so the result alone does not tell it from success
    // on an empty slot. The unchanged parent does.
    EXPECT_FALSE(kNode.SetChild(-1, spkRefused));
    EXPECT_EQ(spkRefused->GetParent(), nullptr);
    // An index the array cannot grow to is refused with nothing moved.
    EXPECT_FALSE(kNode.SetChild(0x7FFFFFFF, spkRefused));
    EXPECT_EQ(kNode.GetQuantity(), 1);
    EXPECT_EQ(spkRefused->GetParent(), nullptr);
    EXPECT_EQ(kNode.GetQuantity(), 1);
}

TEST(NodeChildren, NeverItsOwnAncestorAndMovedChildrenLeaveTheirOldParent)
{
    // A smart pointer is needed just for the root, because the root owns the middle node and the
    // middle node owns the leaf.
    SmartPointer<CNode> spkRoot = new CNode;
    CNode* pkMiddle = new CNode;
    CNode* pkLeaf = new CNode;
    spkRoot->AttachChild(pkMiddle);
    pkMiddle->AttachChild(pkLeaf);

    // Covers the node itself, a grandparent, a direct parent, and the same parent through
    // SetChild. A cycle would keep the reference counts above zero and give walks up or down the
    // tree no end.
    EXPECT_FALSE(spkRoot->AttachChild(spkRoot));
    EXPECT_FALSE(pkLeaf->AttachChild(spkRoot));
    EXPECT_FALSE(pkLeaf->AttachChild(pkMiddle));
    EXPECT_FALSE(pkLeaf->SetChild(0, pkMiddle));
    // The refused SetChild(0, ...) did not grow the array either.
    EXPECT_EQ(pkLeaf->GetQuantity(), 0);

    // Moving the leaf up: it leaves the middle node first.
    EXPECT_TRUE(spkRoot->AttachChild(pkLeaf));
    EXPECT_EQ(pkLeaf->GetParent(), spkRoot.Get());
    EXPECT_FALSE(pkMiddle->GetChild(0));
    // Attaching again to the same parent keeps one slot.
    EXPECT_TRUE(spkRoot->AttachChild(pkLeaf));
    int iSlots = 0;
    for (int i = 0; i < spkRoot->GetQuantity(); ++i)
        iSlots += spkRoot->GetChild(i).Get() == pkLeaf;
    EXPECT_EQ(iSlots, 1);
}

TEST(NodeChildren, DestroyingANodeReleasesItsChildren)
{
    SmartPointer<CNode> spkKept = new CNode;
    {
        SmartPointer<CNode> spkNode = new CNode;
        spkNode->AttachChild(spkKept);
        spkNode->AttachChild(new CTriMesh);
        // One reference is spkKept and the other is the slot in spkNode.
        EXPECT_EQ(spkKept->GetRefCount(), 2);
    }
    EXPECT_EQ(spkKept->GetRefCount(), 1);
    // The node is gone, so a parent link left in place would point to a destroyed object.
    EXPECT_EQ(spkKept->GetParent(), nullptr);
}

TEST(NodeBounds, MergesChildBoundsAndPropagatesToTheRoot)
{
    SmartPointer<CNode> spkRoot = new CNode;
    CNode* pkInner = new CNode;
    spkRoot->AttachChild(pkInner);
    // Both squares measure 2 by 2 around their own origin, which gives them a bounding radius of
    // sqrt(2).
    CRectangle* pkLeft = new CRectangle(-1, -1, 1, 1);
    CRectangle* pkRight = new CRectangle(-1, -1, 1, 1);
    pkRight->m_kMatrix = Translation(4, 0, 0);
    pkInner->AttachChild(pkLeft);
    pkInner->AttachChild(pkRight);
    spkRoot->UpdateSubtree(0.0f, true);
    // The spheres are centred at x = 0 and x = 4, so together they reach from -sqrt(2) to 4 +
    // sqrt(2). That puts the centre at 2 and the radius at 2 + sqrt(2).
    EXPECT_FLOAT_EQ(pkInner->m_kWorldBound.m_kCenter.x, 2.0f);
    EXPECT_NEAR(pkInner->m_kWorldBound.m_fRadius, 2.0f + std::sqrt(2.0f), 1e-5f);
    EXPECT_FLOAT_EQ(spkRoot->m_kWorldBound.m_fRadius, pkInner->m_kWorldBound.m_fRadius);

    // Updating one leaf alone with propagation refreshes every ancestor.
    pkRight->m_kMatrix = Translation(10, 0, 0);
    pkRight->UpdateSubtree(0.0f, true);
    // The left square was not updated again, and its stored bound at x = 0 is merged with the new
    // one at 10.
    EXPECT_FLOAT_EQ(spkRoot->m_kWorldBound.m_kCenter.x, 5.0f);

    // A node without children keeps its previous bound.
    CNode kEmpty;
    kEmpty.m_kWorldBound = BoundingSphere(Vector3(1, 2, 3), 4.0f);
    kEmpty.UpdateWorldBound();
    EXPECT_EQ(kEmpty.m_kWorldBound.m_kCenter, Vector3(1, 2, 3));
}

TEST(NodeCopies, CloneNodeTreeCopiesNodeChildrenOnly)
{
    SmartPointer<CNode> spkRoot = new CNode(3);
    spkRoot->SetName("root");
    spkRoot->m_bFlag1 = false;
    spkRoot->AttachChild(new CTriMesh);
    CBillboardNode* pkBillboard = new CBillboardNode;
    pkBillboard->AttachChild(new CNode);
    spkRoot->AttachChild(pkBillboard);

    SmartPointer<CNode> spkCopy = spkRoot->CloneNodeTree();
    EXPECT_STREQ(spkCopy->GetName(), "root");
    EXPECT_EQ(spkCopy->GetGrowStep(), 3);
    EXPECT_FALSE(spkCopy->m_bFlag1);
    // The mesh held slot 0 of the source and is skipped, so the billboard moves up from slot 1.
    // Slot indices in the copy can therefore differ from those in the source.
    ASSERT_TRUE(spkCopy->GetChild(0));
    EXPECT_FALSE(spkCopy->GetChild(1));
    // The exact type is compared, which shows that the child was copied as its own class and not
    // as a plain CNode.
    EXPECT_EQ(spkCopy->GetChild(0)->GetType(), &CBillboardNode::ms_kType);
    EXPECT_NE(spkCopy->GetChild(0).Get(), pkBillboard);
    // The copy goes on below the billboard, down to the node nested in it.
    EXPECT_TRUE(KdDynamicCast<CNode>(spkCopy->GetChild(0).Get())->GetChild(0));

    CCopyMap kMap;
    CNode* pkMapped = spkRoot->CloneNodeTree(kMap);
    // CloneNodeTree with a map returns a raw pointer, and this smart pointer takes the reference
    // that later frees the copy.
    SmartPointer<CNode> spkMapped = pkMapped;
    EXPECT_EQ(kMap.Find(spkRoot->GetObjectId()), pkMapped);
    // The map is keyed by the source's object id, so a second call with the same map returns the
    // first copy and does not build another.
    EXPECT_EQ(spkRoot->CloneNodeTree(kMap), pkMapped);
}

TEST(NodeCopies, DeepCopyCopiesTheWholeSubtreeWithItsControls)
{
    SmartPointer<CNode> spkRoot = new CNode;
    CNode* pkChild = new CNode;
    CRectangle* pkShape = new CRectangle(1, 2, 3, 4);
    spkRoot->AttachChild(pkChild);
    pkChild->AttachChild(pkShape);
    CTestTransformControl* pkControl = new CTestTransformControl;
    CTestTransformControl* pkSecond = new CTestTransformControl;
    pkShape->AttachControl(pkControl);
    // A second control is attached so that the copied link between controls is tested as well as
    // the head.
    pkShape->AttachControl(pkSecond);

    CCopyMap kMap;
    SmartPointer<CObject> spkCopy = spkRoot->DeepCopy(kMap);
    CNode* pkRootCopy = KdDynamicCast<CNode>(spkCopy.Get());
    ASSERT_TRUE(pkRootCopy);
    CNode* pkChildCopy = KdDynamicCast<CNode>(pkRootCopy->GetChild(0).Get());
    ASSERT_TRUE(pkChildCopy);
    CRectangle* pkShapeCopy = KdDynamicCast<CRectangle>(pkChildCopy->GetChild(0).Get());
    ASSERT_TRUE(pkShapeCopy);
    EXPECT_NE(pkShapeCopy, pkShape);
    EXPECT_EQ(pkShapeCopy->GetParent(), pkChildCopy);
    // Vertex 2 is the corner (3, 4) of the rectangle from (1, 2) to (3, 4), so the copied shape
    // has its geometry.
    EXPECT_EQ(pkShapeCopy->XYZBuffer()[2], Vector3(3, 4, 0));
    ASSERT_TRUE(pkShapeCopy->GetFirstControl());
    // The controls must drive the copied shape. A back pointer to pkShape would make them act on
    // the source.
    EXPECT_EQ(pkShapeCopy->GetFirstControl()->m_pkObject, pkShapeCopy);
    ASSERT_TRUE(pkShapeCopy->GetFirstControl()->m_spkNext);
    EXPECT_EQ(pkShapeCopy->GetFirstControl()->m_spkNext->m_pkObject, pkShapeCopy);
    EXPECT_EQ(kMap.Find(pkShape->GetObjectId()), pkShapeCopy);
    // The copy of an already copied node is the one in the map.
    EXPECT_EQ(pkChild->DeepCopy(kMap), pkChildCopy);
}

TEST(NodeSearch, FindsDepthFirstInSlotOrder)
{
    SmartPointer<CNode> spkRoot = new CNode;
    CNode* pkA = new CNode;
    pkA->SetName("x");
    CRectangle* pkB = new CRectangle;
    pkB->SetName("x");
    spkRoot->AttachChild(pkA);
    spkRoot->AttachChild(pkB);
    EXPECT_EQ(spkRoot->FindObject("x", nullptr, false), pkA);
    // pkA has the same name but is no shape, so the search passes it by and reaches slot 1.
    EXPECT_EQ(spkRoot->FindObject("x", &CShape::ms_kType, true), pkB);
    // With derived types disallowed the type must match exactly, and the type of pkB is
    // CRectangle.
    EXPECT_EQ(spkRoot->FindObject("x", &CShape::ms_kType, false), nullptr);
    std::vector<CObject*> kAll;
    spkRoot->FindAllObjects(kAll, nullptr, &CSpatial::ms_kType, true);
    // The root is tested before its children, and the children follow in slot order.
    EXPECT_EQ(kAll, (std::vector<CObject*>{spkRoot.Get(), pkA, pkB}));
}

TEST(NodeDraw, CulledNodeHidesItsSubtree)
{
    // Drawing is observed through a renderer that counts rectangles.
    struct CCounting : public CRenderer
    {
        void DrawRectangle(CRectangle*) override { ++m_iRectangles; }
        // Counts across several DrawScene calls without a reset, so the tests below compare
        // running totals.
        int m_iRectangles = 0;
    } kRenderer;
    SmartPointer<CNode> spkRoot = new CNode;
    CNode* pkInner = new CNode;
    spkRoot->AttachChild(pkInner);
    pkInner->AttachChild(new CRectangle);
    spkRoot->AttachChild(new CRectangle);
    kRenderer.DrawScene(spkRoot);
    EXPECT_EQ(kRenderer.m_iRectangles, 2);
    pkInner->m_bForceCull = true;
    kRenderer.DrawScene(spkRoot);
    // The culled node hides the rectangle below it, so this pass adds one to the previous two.
    EXPECT_EQ(kRenderer.m_iRectangles, 3);
    kRenderer.DrawScene(nullptr);
    spkRoot->m_bForceCull = true;
    kRenderer.DrawScene(spkRoot);
    // Neither the null scene nor the culled root adds anything to the total.
    EXPECT_EQ(kRenderer.m_iRectangles, 3);
}
