/*
 * Checks rectangle, line and circle shapes: vertex order, centres, reported memory, hit points,
 * and what survives a save and load. The tests edit vertices in place and then run UpdateSubtree
 * before asking for world centres or hits, because those answers can depend on the last update.
 * The circle left without one shows the difference.
 */
#include "SceneTestUtil.h"
#include "engine/core/Circle.h"
#include "engine/core/Line.h"
#include "engine/core/Node.h"
#include "engine/core/Rectangle.h"
#include "engine/core/TriMesh.h"

#include <gtest/gtest.h>

using namespace SceneTest;

TEST(Shapes, RectangleCornersAndCentres)
{
    SmartPointer<CNode> spkNode = new CNode;
    spkNode->m_kMatrix = Translation(100, 0, 0);
    CRectangle* pkRect = new CRectangle(10, 20, 110, 70);
    spkNode->AttachChild(pkRect);
    // The corners run around the outline, y changing first and then x. The centre is midway: (10 +
    // 110) / 2 = 60 and (20 + 70) / 2 = 45.
    const Vector3 akCorners[4] = {{10, 20, 0}, {10, 70, 0}, {110, 70, 0}, {110, 20, 0}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pkRect->XYZBuffer()[i], akCorners[i]);
    EXPECT_EQ(pkRect->GetCenter(), Vector3(60, 45, 0));
    // Carries the node's matrix down to the child: local x 60 plus the translation of 100 gives
    // 160.
    spkNode->UpdateSubtree(0.0f, true);
    EXPECT_EQ(pkRect->GetWorldCenter(), Vector3(160, 45, 0));

    CLine kLine;
    kLine.XYZBuffer()[1] = Vector3(4, 2, 0);
    EXPECT_EQ(kLine.GetCenter(), Vector3(2, 1, 0));
    CCircle kCircle;
    kCircle.XYZBuffer()[0] = Vector3(3, 3, 0);
    EXPECT_EQ(kCircle.GetCenter(), Vector3(3, 3, 0));
    // A rectangle weighs what a four-vertex geometry weighs.
    CLine kFour;
    kFour.SetVertexQuantity(4);
    EXPECT_EQ(CRectangle().GetMemoryUsed(), kFour.GetMemoryUsed());
    CLine kOne;
    kOne.SetVertexQuantity(1);
    EXPECT_EQ(CCircle().GetMemoryUsed(), kOne.GetMemoryUsed() + 8);
}

TEST(Shapes, HitTests)
{
    CRectangle kRect(10, 20, 110, 70);
    kRect.UpdateSubtree(0.0f, false);
    CLine kLine;
    kLine.XYZBuffer()[0] = Vector3(0, 0, 0);
    kLine.XYZBuffer()[1] = Vector3(100, 0, 0);
    kLine.UpdateSubtree(0.0f, false);
    CCircle kCircle;
    kCircle.SetRadius(10.0f);
    kCircle.UpdateSubtree(0.0f, false);
    // Setting a radius is not enough. Without an update this circle behaves as if its radius were
    // 0, so its centre hits and (1, 0, 0) misses.
    CCircle kNeverUpdated;
    kNeverUpdated.SetRadius(10.0f);

    // The cases sit on the limits: points on the rectangle's border miss, the line reaches just
    // under 5 units to either side, and the circle's rim hits. (7.1, 7.1) misses radius 10 because
    // 50.41 + 50.41 = 100.82 exceeds 100.
    struct SCase
    {
        CShape* pkShape;
        Vector3 kPoint;
        bool bHit;
    } akCases[] = {
        {&kRect, {60, 45, 0}, true},        {&kRect, {10, 45, 0}, false},
        {&kRect, {5, 45, 0}, false},        {&kRect, {110, 70, 0}, false},
        {&kRect, {109.9f, 69.9f, 0}, true}, {&kLine, {50, 4.9f, 0}, true},
        {&kLine, {50, 5, 0}, false},        {&kLine, {0, 1, 0}, false},
        {&kLine, {100, 1, 0}, false},       {&kLine, {101, 0, 0}, false},
        {&kLine, {0, 0, 0}, false},         {&kLine, {50, -4.9f, 0}, true},
        {&kCircle, {10, 0, 0}, true},       {&kCircle, {0, 0, 10}, true},
        {&kCircle, {7.1f, 7.1f, 0}, false}, {&kNeverUpdated, {0, 0, 0}, true},
        {&kNeverUpdated, {1, 0, 0}, false},
    };
    for (const SCase& rkCase : akCases)
    {
        EXPECT_EQ(rkCase.pkShape->HitTest(rkCase.kPoint), rkCase.bHit)
            << rkCase.pkShape->GetType()->GetName() << " at (" << rkCase.kPoint.x << ", "
            << rkCase.kPoint.y << ", " << rkCase.kPoint.z << ")";
    }

    // A degenerate line is never hit; a concave or folded outline is hit nowhere
    // its edges do not all turn the same way.
    CLine kPoint;
    kPoint.UpdateSubtree(0.0f, false);
    EXPECT_FALSE(kPoint.HitTest(Vector3(0, 0, 0)));
    CRectangle kFolded(0, 0, 10, 10);
    kFolded.XYZBuffer()[1] = Vector3(10, 10, 0);
    // Corners 2 and 3 now coincide at (10, 0), leaving an edge of zero length, so (8, 5) misses
    // although it lies inside the remaining triangle.
    kFolded.XYZBuffer()[2] = Vector3(10, 0, 0);
    kFolded.UpdateSubtree(0.0f, false);
    EXPECT_FALSE(kFolded.HitTest(Vector3(8, 5, 0)));
    // The same corners taken the other way round still make a hit inside.
    CRectangle kReversed(0, 0, 10, 10);
    std::swap(kReversed.XYZBuffer()[1], kReversed.XYZBuffer()[3]);
    kReversed.UpdateSubtree(0.0f, false);
    EXPECT_TRUE(kReversed.HitTest(Vector3(5, 5, 0)));
}

TEST(Shapes, CircleRadiusIsNotSavedAndVertexCountsAreChecked)
{
    SmartPointer<CCircle> spkCircle = new CCircle;
    EXPECT_EQ(spkCircle->GetRadius(), 0.0f);
    EXPECT_EQ(spkCircle->GetRadiusInEffect(), 0.0f);
    spkCircle->SetRadius(7.0f);
    spkCircle->XYZBuffer()[0] = Vector3(1, 2, 3);
    spkCircle->UpdateSubtree(0.0f, false);
    EXPECT_EQ(spkCircle->GetMemoryUsed(), CCircle().GetMemoryUsed());

    SmartPointer<CCircle> spkLoaded = RoundTrip<CCircle>(spkCircle);
    ASSERT_TRUE(spkLoaded);
    EXPECT_EQ(spkLoaded->XYZBuffer()[0], Vector3(1, 2, 3));
    EXPECT_EQ(spkLoaded->GetRadius(), 0.0f);
    EXPECT_EQ(spkLoaded->GetDiskUsed(), spkCircle->GetDiskUsed());

    // A shape record with a vertex count other than the shape's is refused.
    SmartPointer<CLine> spkLine = new CLine;
    spkLine->SetVertexQuantity(3);
    EXPECT_FALSE(Load(Save(spkLine)));
    // Restoring two vertices lets the same line load, which shows that the count alone caused the
    // refusal.
    spkLine->SetVertexQuantity(2);
    EXPECT_TRUE(Load(Save(spkLine)));
}
