#include "app/shell/QuadEditTool.h"

#include "app/res/KDResource.h"
#include "app/shell/DisplayTestUtil.h"
#include "engine/core/Node.h"
#include "engine/core/TriMesh.h"
#include "platform/gdi/RecordingDC.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Messages.h"

#include <gtest/gtest.h>

#include <vector>

using DisplayTest::At;
using DisplayTest::CFakeDisplay;

namespace
{
// The quadrangle as the main view builds it: a node with a four-vertex mesh,
// corners 0 (100, 100), 1 (300, 100), 2 (300, 250), 3 (100, 250), one point
// marker per corner and one edge marker over the four sides.
class QuadEditToolTest : public ::testing::Test
{
protected:
    void SetUp() override { Build(Matrix4::IDENTITY); }

    void Build(const Matrix4& kParent)
    {
        m_spkNode = new CNode;
        m_spkNode->m_kMatrix = kParent;
        m_spkMesh = new CTriMesh;
        ASSERT_TRUE(m_spkMesh->SetVertexQuantity(4));
        const Vector3 akCorners[4] = {Vector3(100, 100, 0), Vector3(300, 100, 0),
                                      Vector3(300, 250, 0), Vector3(100, 250, 0)};
        for (int i = 0; i < 4; i++)
            m_spkMesh->XYZBuffer()[i] = akCorners[i];
        m_spkNode->AttachChild(m_spkMesh);
        m_spkNode->UpdateSubtree(0.0f, true);

        m_pkTool = std::make_unique<CQuadEditTool>();
        ASSERT_EQ(m_pkTool->AttachGeometry(m_spkMesh), 1);
        for (int i = 0; i < 4; i++)
            m_pkTool->AddPointMarker(i, RGB(255, 0, 0));
        m_pkTool->AddEdgeMarker({{0, 1}, {0, 3}, {2, 1}, {2, 3}});
        m_pkTool->Attach(&m_kDisplay);
        m_kDisplay.m_bLeftDown = true;
    }

    std::vector<int> Selected() { return m_pkTool->GetMarkers().GetSelectedIndices(); }
    Vector3 World(int i) { return m_spkMesh->WorldXYZBuffer()[i]; }

    void Drag(int x0, int y0, int x1, int y1, UINT uiKeys = 0)
    {
        m_pkTool->Dispatch(WM_LBUTTONDOWN, MK_LBUTTON | uiKeys, At(x0, y0));
        m_pkTool->Dispatch(WM_MOUSEMOVE, MK_LBUTTON | uiKeys, At((x0 + x1) / 2, (y0 + y1) / 2));
        m_pkTool->Dispatch(WM_MOUSEMOVE, MK_LBUTTON | uiKeys, At(x1, y1));
        m_pkTool->Dispatch(WM_LBUTTONUP, uiKeys, At(x1, y1));
    }

    CFakeDisplay m_kDisplay{400, 300, 500, 400};
    SmartPointer<CNode> m_spkNode;
    SmartPointer<CTriMesh> m_spkMesh;
    std::unique_ptr<CQuadEditTool> m_pkTool;
};

TEST_F(QuadEditToolTest, HitTestsPickCornersBeforeSidesWithinTheirDistances)
{
    struct SCase
    {
        float x;
        float y;
        float fZoom;
        int iKind; // -1 none
    };
    const SCase kCases[] = {
        {103.0f, 104.0f, 1.0f, CMarker::KIND_POINT}, // 5.0 from corner 0
        {104.0f, 103.2f, 1.0f, -1},                  // 5.12 from it, 3.2 from both sides
        {200.0f, 102.9f, 1.0f, CMarker::KIND_EDGE},  // within 3 of the top side
        {200.0f, 103.0f, 1.0f, -1},
        {102.0f, 101.0f, 1.0f, CMarker::KIND_POINT}, // on the side and the corner
        {310.0f, 100.0f, 1.0f, -1},                  // beyond the side's end
        {203.0f, 204.0f, 2.0f, CMarker::KIND_POINT}, // corner 0 lies at (200, 200)
        {205.1f, 200.0f, 2.0f, CMarker::KIND_EDGE},
        {400.0f, 310.0f, 2.0f, -1},
    };
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " at " << c.fZoom);
        CMarker* pkHit = m_pkTool->GetMarkers().HitTest(Vector3(c.x, c.y, 0), c.fZoom);
        if (c.iKind < 0)
            EXPECT_EQ(pkHit, nullptr);
        else
        {
            ASSERT_NE(pkHit, nullptr);
            EXPECT_EQ(pkHit->GetKind(), c.iKind);
        }
    }
    // 5.1 pixels along the diagonal misses.
    EXPECT_EQ(m_pkTool->GetMarkers().HitTest(Vector3(103.61f, 103.61f, 0), 1.0f), nullptr);
}

TEST_F(QuadEditToolTest, DraggingASideMovesTheWholeQuadrangleByTheDragOverTheZoom)
{
    m_kDisplay.m_kView.UpdateZoom(2.0f);
    // The top side lies at y = 200 in zoomed-canvas pixels.
    m_pkTool->Dispatch(WM_LBUTTONDOWN, MK_LBUTTON, At(400, 201));
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2, 3}));
    m_pkTool->Dispatch(WM_MOUSEMOVE, MK_LBUTTON, At(410, 205));
    m_pkTool->Dispatch(WM_MOUSEMOVE, MK_LBUTTON, At(420, 211));
    m_pkTool->Dispatch(WM_LBUTTONUP, 0, At(420, 211));
    // Nothing was selected before the press: nothing is after the drag.
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(World(0), Vector3(110, 105, 0));
    EXPECT_EQ(World(2), Vector3(310, 255, 0));
    EXPECT_EQ(m_spkMesh->XYZBuffer()[3], Vector3(110, 255, 0));
}

TEST_F(QuadEditToolTest, AnUnselectedCornerMovesAloneAndEndsUnselected)
{
    Drag(100, 100, 130, 90);
    EXPECT_EQ(World(0), Vector3(130, 90, 0));
    EXPECT_EQ(World(1), Vector3(300, 100, 0));
    EXPECT_TRUE(Selected().empty());
    // The markers follow the vertex.
    EXPECT_EQ(m_pkTool->GetMarkers().GetPosition(0), Vector3(130, 90, 0));
    EXPECT_EQ(m_kDisplay.m_uiCursor, 0u) << "no cursor change while picking an unselected corner";
}

TEST_F(QuadEditToolTest, BandSelectsTheCornersInsideAndCtrlTogglesAgainstTheSelection)
{
    // A band around the top two corners.
    Drag(50, 50, 350, 150);
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1}));
    EXPECT_EQ(m_pkTool->GetBand(), nullptr) << "the band goes with the release";

    // Dragging one corner of the selection moves both and keeps them.
    Drag(300, 100, 310, 120);
    EXPECT_EQ(World(0), Vector3(110, 120, 0));
    EXPECT_EQ(World(1), Vector3(310, 120, 0));
    EXPECT_EQ(World(2), Vector3(300, 250, 0));
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1}));
    EXPECT_EQ(m_kDisplay.m_uiCursor, (UINT)IDC_KD_CORNER);

    // With Ctrl, a band around the right side toggles corners 1 and 2.
    Drag(280, 60, 350, 300, MK_CONTROL);
    EXPECT_EQ(Selected(), (std::vector<int>{0, 2}));

    // Ctrl+click on a selected corner deselects it and moves nothing.
    m_pkTool->Dispatch(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, At(110, 120));
    m_pkTool->Dispatch(WM_LBUTTONUP, MK_CONTROL, At(110, 120));
    EXPECT_EQ(Selected(), (std::vector<int>{2}));
    EXPECT_EQ(World(0), Vector3(110, 120, 0));
    EXPECT_EQ(m_kDisplay.m_uiCursor, (UINT)IDC_ARROW);

    // A plain press on nothing clears the selection.
    m_pkTool->Dispatch(WM_LBUTTONDOWN, MK_LBUTTON, At(20, 20));
    m_pkTool->Dispatch(WM_LBUTTONUP, 0, At(20, 20));
    EXPECT_TRUE(Selected().empty());
}

TEST_F(QuadEditToolTest, ABandFromACtrlPressOnACornerTogglesAgainstTheLastPressOnNothing)
{
    // A band around the top corners, from a press on nothing: it saved {}.
    Drag(50, 50, 350, 150);
    ASSERT_EQ(Selected(), (std::vector<int>{0, 1}));
    // Ctrl+press on corner 1 toggles it and saves nothing, so the band drawn
    // from there around corners 1 and 2 toggles them against {}, and corner
    // 0, outside the band, goes back to its saved state.
    m_pkTool->Dispatch(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, At(297, 97));
    EXPECT_EQ(Selected(), (std::vector<int>{0}));
    m_pkTool->Dispatch(WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, At(330, 200));
    m_pkTool->Dispatch(WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, At(350, 300));
    m_pkTool->Dispatch(WM_LBUTTONUP, MK_CONTROL, At(350, 300));
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2}));
    EXPECT_EQ(World(1), Vector3(300, 100, 0)) << "a Ctrl+press moves nothing";
}

TEST_F(QuadEditToolTest, ADragUnderATransformedParentMovesTheWorldVertexByTheDrag)
{
    const Vector3 kTranslate(10, 20, 0);
    const Vector3 kScale(2, 2, 1);
    Build(Matrix4::Compose(nullptr, &kTranslate, &kScale));
    ASSERT_EQ(World(0), Vector3(210, 220, 0));
    Drag(210, 220, 240, 210);
    EXPECT_EQ(World(0), Vector3(240, 210, 0));
    EXPECT_EQ(m_spkMesh->XYZBuffer()[0], Vector3(115, 95, 0));
    EXPECT_EQ(World(1), Vector3(610, 220, 0));
}

TEST_F(QuadEditToolTest, HoverCursorsAndDrawing)
{
    struct SCase
    {
        int x;
        int y;
        UINT uiKeys;
        UINT uiCursor;
    };
    const SCase kCases[] = {{300, 250, 0, IDC_KD_CORNER},
                            {200, 251, 0, IDC_KD_SIDE},
                            {200, 180, 0, IDC_ARROW},
                            {300, 250, MK_CONTROL, IDC_ARROW}};
    for (const SCase& c : kCases)
    {
        m_pkTool->Dispatch(WM_MOUSEMOVE, c.uiKeys, At(c.x, c.y));
        EXPECT_EQ(m_kDisplay.m_uiCursor, c.uiCursor) << c.x << "," << c.y;
    }

    // Corners are discs of radius 5 in their colour, the sides segments;
    // the hovered corner is drawn once more.
    m_pkTool->Dispatch(WM_MOUSEMOVE, 0, At(300, 250));
    CRecordingDC kDC;
    m_pkTool->Draw(&kDC);
    int iEllipses = 0, iLines = 0;
    for (const auto& rkCall : kDC.GetCalls())
    {
        if (rkCall.strName == "Ellipse")
        {
            iEllipses++;
            ASSERT_EQ(rkCall.vecArgs.size(), 4u);
            EXPECT_EQ(rkCall.vecArgs[2] - rkCall.vecArgs[0], 10);
            EXPECT_NE(rkCall.strBrush.find("0x0000FF"), std::string::npos) << rkCall.strBrush;
        }
        if (rkCall.strName == "LineTo")
            iLines++;
    }
    EXPECT_EQ(iEllipses, 5);
    EXPECT_EQ(iLines, 4);
}
} // namespace
