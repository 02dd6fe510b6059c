/*
 * Checks the GDI renderer by the exact sequence of device-context calls it makes. A recording
 * context stands in for a real one and keeps every call as text, which the tests compare with the
 * expected list. Drawing is framed: the renderer's pen, and its brush for round shapes, is
 * selected first, and the context's own objects are put back at the end. Shapes need their subtree
 * updated before DrawScene.
 */
#include "engine/core/GDIRenderer.h"

#include "SceneTestUtil.h"
#include "engine/core/Circle.h"
#include "engine/core/Line.h"
#include "engine/core/Node.h"
#include "engine/core/Rectangle.h"
#include "engine/core/TriMesh.h"
#include "platform/gdi/RecordingDC.h"

#include <gtest/gtest.h>

using namespace SceneTest;

namespace
{
using Calls = std::vector<std::string>;

// A COLORREF holds its bytes as 0x00BBGGRR, so this default pen is blue, solid and 2 wide.
const std::string RENDERER_PEN = "SelectObject(pen(0,2,0xFF0000))";
const std::string RENDERER_BRUSH = "SelectObject(brush(solid,0xFFFFFF))";

// The calls around the drawing: the renderer's pen selected first, the
// context's own pen selected back last.
Calls Framed(const std::string& kPen, const Calls& kDrawing, const std::string& kOldPen)
{
    Calls k{kPen};
    k.insert(k.end(), kDrawing.begin(), kDrawing.end());
    k.push_back(kOldPen);
    return k;
}
} // namespace

TEST(GDIRendererDrawing, RectangleIsFourTruncatedMoveLinePairs)
{
    CRecordingDC kDC;
    // Taken before any drawing, so that it names the pen the context came with.
    std::string kOldPen = "SelectObject(" + kDC.GetCurrentPen()->Describe() + ")";
    CGDIRenderer kRenderer(&kDC);
    CRectangle kRect;
    kRect.XYZBuffer()[0] = Vector3(10.7f, 20.2f, 0);
    kRect.XYZBuffer()[1] = Vector3(10.7f, 70.9f, 0);
    kRect.XYZBuffer()[2] = Vector3(110.1f, 70.9f, 0);
    kRect.XYZBuffer()[3] = Vector3(110.1f, 20.2f, 0);
    // Drawing uses world vertices, so the update has to follow the changes to the model vertices
    // above.
    kRect.UpdateSubtree(0.0f, false);
    kRenderer.DrawScene(&kRect);
    EXPECT_EQ(kDC.GetCallStrings(),
              Framed(RENDERER_PEN,
                     {"MoveTo(10,20)", "LineTo(10,70)", "MoveTo(10,70)", "LineTo(110,70)",
                      "MoveTo(110,70)", "LineTo(110,20)", "MoveTo(110,20)", "LineTo(10,20)"},
                     kOldPen));
    // Cuts the 13 characters of "SelectObject(" and the closing bracket, which leaves the bare pen
    // description.
    EXPECT_EQ(kDC.GetCurrentPen()->Describe(), kOldPen.substr(13, kOldPen.size() - 14));

    // Negative coordinates truncate toward zero.
    kDC.ClearCalls();
    CLine kLine;
    // Truncation takes -1.9 to -1 and -0.5 to 0, where rounding down would give -2 and -1.
    kLine.XYZBuffer()[0] = Vector3(-1.9f, 2.9f, 5);
    kLine.XYZBuffer()[1] = Vector3(3.5f, -0.5f, 5);
    kLine.UpdateSubtree(0.0f, false);
    kRenderer.DrawScene(&kLine);
    EXPECT_EQ(kDC.GetCallStrings(), Framed(RENDERER_PEN, {"MoveTo(-1,2)", "LineTo(3,0)"}, kOldPen));
}

TEST(GDIRendererDrawing, CircleAndDiscSelectPenAndBrushAndRestoreBoth)
{
    CRecordingDC kDC;
    std::string kOldPen = "SelectObject(" + kDC.GetCurrentPen()->Describe() + ")";
    std::string kOldBrush = "SelectObject(" + kDC.GetCurrentBrush()->Describe() + ")";
    CGDIRenderer kRenderer(&kDC);
    CCircle kCircle;
    kCircle.XYZBuffer()[0] = Vector3(50, 50, 0);
    kCircle.SetRadius(5.0f);
    kCircle.UpdateSubtree(0.0f, false);
    kRenderer.DrawScene(&kCircle);
    // The box is the centre plus and minus the radius, 50 - 5 and 50 + 5. The brush is put back
    // before the pen, the reverse of the order in which they were selected.
    EXPECT_EQ(kDC.GetCallStrings(),
              (Calls{RENDERER_PEN, RENDERER_BRUSH, "Ellipse(45,45,55,55)", kOldBrush, kOldPen}));

    kDC.ClearCalls();
    kRenderer.SetBrushColor(0x00ff00);
    // The centre is truncated here as well: rounding 10.5 and 20.9 would give the box 8,18,14,24.
    kRenderer.DrawDisc(Vector3(10.5f, 20.9f, 0), 3.0f);
    EXPECT_EQ(kDC.GetCallStrings(), (Calls{RENDERER_PEN, "SelectObject(brush(solid,0x00FF00))",
                                           "Ellipse(7,17,13,23)", kOldBrush, kOldPen}));
}

TEST(GDIRendererDrawing, SegmentsRoundAndThePenCanChange)
{
    CRecordingDC kDC;
    std::string kOldPen = "SelectObject(" + kDC.GetCurrentPen()->Describe() + ")";
    CGDIRenderer kRenderer(&kDC);
    // Unlike the shapes above, segments round to the nearest pixel, with halves going up: 1.5
    // becomes 2 and 4.5 becomes 5.
    kRenderer.DrawSegment(Vector3(1.5f, 2.4f, 0), Vector3(3.6f, 4.5f, 0));
    EXPECT_EQ(kDC.GetCallStrings(), Framed(RENDERER_PEN, {"MoveTo(2,2)", "LineTo(4,5)"}, kOldPen));

    kDC.ClearCalls();
    int iStyle = PS_DOT;
    int iWidth = 1;
    COLORREF kRed = 0x0000ff;
    kRenderer.SetPen(iStyle, iWidth, kRed);
    kRenderer.DrawSegment(Vector3(0, 0, 0), Vector3(1, 1, 0));
    EXPECT_EQ(kDC.GetCalls().front().strCall, "SelectObject(pen(2,1,0x0000FF))");
    // A recorded call also keeps the pen that was current when it was made, so this shows that the
    // move was drawn with the new pen.
    EXPECT_EQ(kDC.GetCalls()[1].strPen, "pen(2,1,0x0000FF)");
}

TEST(GDIRendererDrawing, LineListAndWireframeStayInsideTheirArrays)
{
    CRecordingDC kDC;
    std::string kOldPen = "SelectObject(" + kDC.GetCurrentPen()->Describe() + ")";
    CGDIRenderer kRenderer(&kDC);

    CTriMesh kMesh;
    ASSERT_TRUE(kMesh.SetVertexQuantity(3));
    kMesh.XYZBuffer()[1] = Vector3(4, 0, 0);
    kMesh.XYZBuffer()[2] = Vector3(4, 4, 0);
    // The line list takes its number of segments from the triangle count. Two segments need four
    // vertices and the mesh has three, so the second would read past the array.
    ASSERT_TRUE(kMesh.SetTriangleQuantity(2));
    kMesh.UpdateSubtree(0.0f, false);
    // Two segments asked for, only one has both ends.
    kRenderer.DrawLineList(&kMesh);
    EXPECT_EQ(kDC.GetCallStrings(), Framed(RENDERER_PEN, {"MoveTo(0,0)", "LineTo(4,0)"}, kOldPen));

    kDC.ClearCalls();
    // The second triangle names vertex 3, but three vertices end at index 2. That triangle is left
    // out whole, while the first is drawn and closed back to its first vertex.
    const int aiIndex[6] = {0, 1, 2, 0, 2, 3};
    kRenderer.DrawWireframe(kMesh.WorldXYZBuffer().Data(), 3, 2, aiIndex);
    EXPECT_EQ(kDC.GetCallStrings(), Framed(RENDERER_PEN,
                                           {"MoveTo(0,0)", "LineTo(4,0)", "MoveTo(4,0)",
                                            "LineTo(4,4)", "MoveTo(4,4)", "LineTo(0,0)"},
                                           kOldPen));

    // Meshes themselves are not drawn by this renderer.
    kDC.ClearCalls();
    kRenderer.DrawScene(&kMesh);
    // Not even a pen is selected for a mesh.
    EXPECT_TRUE(kDC.GetCalls().empty());
}

TEST(GDIRendererDrawing, NothingIsDrawnWithoutAContextOrForCulledSpatials)
{
    // Without a context the drawing calls must return quietly, and DrawText reports a height of 0.
    CGDIRenderer kRenderer;
    CRectangle kRect(0, 0, 5, 5);
    kRect.UpdateSubtree(0.0f, false);
    kRenderer.DrawScene(&kRect);
    kRenderer.DrawSegment(Vector3(0, 0, 0), Vector3(1, 1, 0));
    kRenderer.DrawDisc(Vector3(0, 0, 0), 1.0f);
    RECT kBox = {0, 0, 10, 10};
    EXPECT_EQ(kRenderer.DrawText("x", 1, &kBox, 0), 0);

    CRecordingDC kDC;
    kRenderer.m_pkDC = &kDC;
    // The context is now set, so an empty call list can only come from the cull flag and the null
    // scene.
    kRect.m_bForceCull = true;
    kRenderer.DrawScene(&kRect);
    kRenderer.DrawScene(nullptr);
    EXPECT_TRUE(kDC.GetCalls().empty());
    EXPECT_FALSE(kRenderer.DoesMorphing());
    EXPECT_FALSE(kRenderer.DoesSkinning());
    EXPECT_EQ(kRenderer.Clone(), nullptr);
}
