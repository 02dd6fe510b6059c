/*
 * Drives the display window through real Qt windows: a picture goes onto its canvas, the view is
 * zoomed, scrolled or handed to a tool, and the grabbed pixels, scroll positions and messages to
 * the parent are checked. The fixture's display covers 400 by 300 pixels at (10, 10) of a parent
 * that records messages. Mouse input is sent to the top-level window, so its coordinates are the
 * display's client coordinates plus 10. Pixel checks render the canvas a second time at the same
 * zoom and scroll position and compare that with the grab.
 */
#include "app/shell/ui/DisplayWnd.h"

#include "app/res/KDResource.h"
#include "app/shell/PrintAreaTool.h"
#include "app/shell/QuadEditTool.h"
#include "app/shell/ResourceLibrary.h"
#include "engine/core/Image.h"
#include "engine/core/Node.h"
#include "engine/core/TriMesh.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/InputState.h"
#include "platform/ui/MessageBox.h"

#include <QImage>
#include <QPixmap>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// A top-level window that writes down the messages above WM_USER it gets.
class CParentWnd : public CWnd
{
public:
    // WM_USER itself is recorded too, which lets a test prove that the display holds that one
    // back. Each message still goes on to the base class.
    LRESULT WindowProc(UINT uiMessage, WPARAM wParam, LPARAM lParam) override
    {
        if (uiMessage >= WM_USER)
            m_kMessages.push_back(uiMessage);
        return CWnd::WindowProc(uiMessage, wParam, lParam);
    }
    std::vector<UINT> m_kMessages;
};

// A picture whose neighbouring pixels differ.
void FillPicture(KD::CImage& rkImage, int iWidth, int iHeight)
{
    ASSERT_TRUE(rkImage.Create(iWidth, iHeight, PF_BGR24));
    CPixelBuffer& rk = rkImage.m_kPixels;
    for (int y = 0; y < iHeight; y++)
        for (int x = 0; x < iWidth; x++)
        {
            // Rows are m_iStride bytes apart, which may be more than three bytes per pixel times
            // the width. The size_t casts keep the products out of int arithmetic.
            unsigned char* p = rk.m_pucPixels + (size_t)y * rk.m_iStride + (size_t)x * 3;
            // Values wrap at 256. One pixel to the right changes blue by 5, one row down changes
            // it by 1, so a rendering that is off by a single pixel shows up in the comparison.
            p[0] = (unsigned char)(x * 5 + y);
            p[1] = (unsigned char)(y * 3);
            p[2] = (unsigned char)((x ^ y) * 7);
        }
}

// The display window at (10, 10) of a shown top-level window, 400 by 300.
class DisplayWndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CInputState::Reset();
        ASSERT_TRUE(m_kParent.Create(nullptr, "parent", WS_OVERLAPPED, RECT{100, 100, 520, 420},
                                     nullptr, 0));
        const COLORREF kGrey = RGB(40, 50, 60);
        m_pkDisplay = std::make_unique<CDisplayWnd>(&m_kParent, RECT{10, 10, 410, 310}, &kGrey, 2);
        ASSERT_TRUE(m_pkDisplay->IsWindow());
        m_kParent.ShowWindow(SW_SHOW);
        // Simulated mouse events need the native window handle, which exists only once the window
        // is shown, and the test must not start before the window is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_kParent.GetWidget()->windowHandle()));
    }

    void TearDown() override
    {
        // A test that stops in the middle of a drag can leave the capture set, so it is released
        // before the windows go. The display is destroyed ahead of the parent it was created in.
        CWnd::ReleaseCapture();
        m_pkDisplay.reset();
        m_kParent.DestroyWindow();
    }

    void ShowPicture(int iWidth, int iHeight, float fZoom)
    {
        FillPicture(m_kImage, iWidth, iHeight);
        ASSERT_TRUE(m_pkDisplay->SetImage(&m_kImage, TRUE));
        ASSERT_TRUE(m_pkDisplay->SetCanvasSize(iWidth, iHeight, 0));
        m_pkDisplay->SetZoom(&fZoom);
        // Comes last, so the history starts from the new picture and holds nothing of an earlier
        // one, even when a test shows several.
        m_pkDisplay->ResetHistory();
    }

    QImage Grab() { return m_pkDisplay->GetClientWidget()->grab().toImage(); }

    // The grabbed client area must show the canvas as it renders at the
    // display's zoom and scroll positions, and the background elsewhere.
    void ExpectShowsTheCanvas()
    {
        const QImage kShot = Grab();
        RECT kClient;
        m_pkDisplay->GetClientRect(&kClient);
        // The comparison below is pixel for pixel, so the grab must have exactly the client area's
        // size.
        ASSERT_EQ(kShot.width(), kClient.right);
        ASSERT_EQ(kShot.height(), kClient.bottom);
        const RECT kImage = m_pkDisplay->GetView().GetImageRect();
        const int iW = kImage.right - kImage.left;
        const int iH = kImage.bottom - kImage.top;
        ASSERT_GT(iW, 0);
        CPixelBuffer kExpected;
        ASSERT_TRUE(PixelBufferCreate(&kExpected, iW, iH, PF_BGR24, 0));
        // The buffer covers only the image rectangle, so the canvas is drawn from the scroll
        // position, which then lands on the rectangle's top left pixel.
        const POINT kOrigin = {m_pkDisplay->GetView().GetScrollPos(SB_HORZ),
                               m_pkDisplay->GetView().GetScrollPos(SB_VERT)};
        ASSERT_TRUE(
            m_pkDisplay->GetCanvas()->Draw(&kExpected, kOrigin, m_pkDisplay->GetZoom(), nullptr));
        int iMismatches = 0;
        for (int y = 0; y < kShot.height(); y++)
            for (int x = 0; x < kShot.width(); x++)
            {
                QRgb kWant = qRgb(40, 50, 60);
                if (x >= kImage.left && x < kImage.right && y >= kImage.top && y < kImage.bottom)
                {
                    const unsigned char* p = kExpected.m_pucPixels +
                                             (size_t)(y - kImage.top) * kExpected.m_iStride +
                                             (size_t)(x - kImage.left) * 3;
                    // The buffer stores blue first, while qRgb takes red first.
                    kWant = qRgb(p[2], p[1], p[0]);
                }
                // The mask drops the alpha byte, leaving only the colour to compare.
                if ((kShot.pixel(x, y) & 0xFFFFFF) != (kWant & 0xFFFFFF))
                    iMismatches++;
            }
        // Counting gives one failure instead of up to 400 x 300 = 120000 of them.
        EXPECT_EQ(iMismatches, 0);
        PixelBufferDestroy(&kExpected);
    }

    CParentWnd m_kParent;
    std::unique_ptr<CDisplayWnd> m_pkDisplay;
    KD::CImage m_kImage;
};

TEST_F(DisplayWndTest, ShowsThePictureAsTheCanvasRendersIt)
{
    ShowPicture(300, 200, 1.0f);
    // A picture smaller than the window is centred: (400 - 300) / 2 = 50 across and (300 - 200) /
    // 2 = 50 down.
    EXPECT_EQ(m_pkDisplay->GetView().GetImageRect().left, 50);
    EXPECT_EQ(m_pkDisplay->GetView().GetImageRect().top, 50);
    ExpectShowsTheCanvas();

    const float fHalf = 0.5f;
    m_pkDisplay->SetZoom(&fHalf);
    EXPECT_EQ(m_pkDisplay->GetZoomedWidth(), 150);
    // At half zoom the picture is 150 wide, so the left margin is (400 - 150) / 2 = 125.
    EXPECT_EQ(m_pkDisplay->GetView().GetImageRect().left, 125);
    ExpectShowsTheCanvas();

    // A picture larger than the window, scrolled by strips.
    ShowPicture(900, 700, 1.0f);
    m_pkDisplay->ShowScrollBars(TRUE);
    EXPECT_TRUE(m_pkDisplay->IsScrollBarShown(SB_HORZ));
    EXPECT_TRUE(m_pkDisplay->IsScrollBarShown(SB_VERT));
    const int iX = 130, iY = 95;
    m_pkDisplay->ScrollTo(&iX, &iY, FALSE);
    EXPECT_EQ(m_pkDisplay->GetScrollPos(SB_HORZ), 130);
    ExpectShowsTheCanvas();
    const int iBack = 40;
    // A null position leaves that axis alone, so the vertical position stays 95. The client point
    // (5, 7) below therefore maps to (5 + 40, 7 + 95) = (45, 102).
    m_pkDisplay->ScrollTo(&iBack, nullptr, FALSE);
    ExpectShowsTheCanvas();
    POINT kPoint = {5, 7};
    m_pkDisplay->ClientToCanvas(&kPoint);
    EXPECT_EQ(kPoint.x, 45);
    EXPECT_EQ(kPoint.y, 102);
}

TEST_F(DisplayWndTest, ZoomCommandsFitAndResizing)
{
    // 333 by 250 fits 400 by 300 at 1.2; one step in from there is 1.5.
    ShowPicture(333, 250, 1.0f);
    // The tighter side wins: 400 / 333 is about 1.201 and 300 / 250 is 1.2.
    EXPECT_FLOAT_EQ(m_pkDisplay->ZoomToFit(nullptr, nullptr), 1.2f);
    EXPECT_FLOAT_EQ(m_pkDisplay->GetZoom(), 1.2f);
    m_pkDisplay->ZoomIn();
    EXPECT_EQ(m_pkDisplay->GetZoom(), 1.5f);
    m_pkDisplay->ZoomOut();
    m_pkDisplay->ZoomOut();
    EXPECT_EQ(m_pkDisplay->GetZoom(), 0.9f);
    const float fMax = 1.0f;
    // The fit would be 1.2 again, but the given maximum caps it at 1.0.
    m_pkDisplay->ZoomToFit(nullptr, &fMax);
    EXPECT_EQ(m_pkDisplay->GetZoom(), 1.0f);
    const float fHuge = 20.0f;
    m_pkDisplay->SetZoom(&fHuge);
    EXPECT_EQ(m_pkDisplay->GetZoom(), 16.0f);

    // A fit below the smallest step is answered as computed and set clamped.
    ShowPicture(8000, 50, 1.0f);
    // 400 / 8000 = 0.05 is smaller than 300 / 50 = 6, so the width decides. The return value and
    // the zoom in force differ here, and callers that need the real zoom have to ask GetZoom.
    EXPECT_FLOAT_EQ(m_pkDisplay->ZoomToFit(nullptr, nullptr), 0.05f);
    EXPECT_FLOAT_EQ(m_pkDisplay->GetZoom(), 0.1f);

    // A new window size re-lays the view and the bitmaps.
    ShowPicture(300, 200, 1.0f);
    m_pkDisplay->MoveWindow(10, 10, 320, 260);
    EXPECT_EQ(m_pkDisplay->GetView().GetWindowWidth(), 320);
    // Centred again in the new size: (320 - 300) / 2 = 10 and (260 - 200) / 2 = 30.
    EXPECT_EQ(m_pkDisplay->GetView().GetImageRect().left, 10);
    EXPECT_EQ(m_pkDisplay->GetView().GetImageRect().top, 30);
    ExpectShowsTheCanvas();

    // The history holds the snapshot of the last picture as its base.
    EXPECT_EQ(m_pkDisplay->GetCount(), 1);
    ASSERT_NE(m_pkDisplay->GetFirst(), nullptr);
    EXPECT_EQ(m_pkDisplay->GetFirst()->GetType(), 2);
}

// The loader tells a library that could not be loaded once, with its
// reason; the display windows made afterwards say nothing more and are made.
TEST(DisplayWndCreationTest, AMissingResourceLibraryIsToldOnceAndCreationGoesOn)
{
    // The responder answers every message box with IDOK and notes it, so an unexpected box fails
    // the test instead of waiting for a user.
    std::vector<UINT> kBoxes;
    auto kPrevious = SetMessageBoxResponder(
        [&](const std::string&, const std::string&, UINT uiType)
        {
            kBoxes.push_back(uiType);
            return IDOK;
        });
    // Being static, the counter can be used by a lambda without captures. It is set to zero
    // separately because a static keeps its value when the test is repeated in one process.
    static int s_iNotices = 0;
    s_iNotices = 0;
    SetResourceNotice([](const std::string&, const std::string&) { ++s_iNotices; });
    // Unloading first makes the next load a real attempt that fails on the missing folder.
    FreeResourceLibrary();
    EXPECT_FALSE(LoadResourceLibrary("/no/such/folder"));
    for (int i = 0; i < 2; ++i)
    {
        CDisplayWnd kDisplay(nullptr, RECT{0, 0, 100, 80}, nullptr, 2);
        EXPECT_TRUE(kDisplay.IsWindow());
    }
    EXPECT_EQ(s_iNotices, 1);
    EXPECT_TRUE(kBoxes.empty());
    SetResourceNotice(nullptr);
    // The library is loaded again because the hand tool's cursor comes from it. The responder is
    // put back as well, since it refers to the local vector.
    EXPECT_TRUE(LoadResourceLibrary(PLENNIX_BIN_DIR));
    SetMessageBoxResponder(kPrevious);
}

TEST_F(DisplayWndTest, ScrollBarsScrollAndTellTheParent)
{
    ShowPicture(900, 700, 1.0f);
    m_pkDisplay->ShowScrollBars(TRUE);
    // Drops what the setup itself sent, so the exact list checked below holds only the two scroll
    // notices.
    m_kParent.m_kMessages.clear();
    const int iStartX = m_pkDisplay->GetView().GetScrollPos(SB_HORZ);
    const int iStartY = m_pkDisplay->GetView().GetScrollPos(SB_VERT);
    m_pkDisplay->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
    SCROLLINFO kInfo;
    ASSERT_TRUE(m_pkDisplay->GetScrollInfo(SB_HORZ, &kInfo));
    // The expected position is built from the page size the bar reports, so the check does not
    // depend on how much room the scroll bars take.
    EXPECT_EQ(kInfo.nPos, iStartX + (int)kInfo.nPage);
    EXPECT_EQ(m_pkDisplay->GetView().GetScrollPos(SB_HORZ), kInfo.nPos);
    m_pkDisplay->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    EXPECT_EQ(m_pkDisplay->GetView().GetScrollPos(SB_VERT), iStartY + 1);
    EXPECT_EQ(m_kParent.m_kMessages, (std::vector<UINT>{WM_DISPLAY_HSCROLL, WM_DISPLAY_VSCROLL}));
    ExpectShowsTheCanvas();

    // Every message above WM_USER goes on to the parent; WM_USER itself not.
    m_kParent.m_kMessages.clear();
    m_pkDisplay->SendMessage(WM_USER, 0, 0);
    m_pkDisplay->SendMessage(WM_USER + 77, 0, 0);
    EXPECT_EQ(m_kParent.m_kMessages, (std::vector<UINT>{WM_USER + 77}));
}

TEST_F(DisplayWndTest, DraggingACornerMarkerMovesTheVertexByTheDragOverTheZoom)
{
    ShowPicture(600, 400, 0.5f);
    // The zoomed canvas (300 by 200) lies at (50, 50) of the client area.
    SmartPointer<CNode> spkNode = new CNode;
    SmartPointer<CTriMesh> spkMesh = new CTriMesh;
    ASSERT_TRUE(spkMesh->SetVertexQuantity(4));
    const Vector3 akCorner[4] = {Vector3(100, 100, 0), Vector3(500, 100, 0), Vector3(500, 300, 0),
                                 Vector3(100, 300, 0)};
    for (int i = 0; i < 4; i++)
        spkMesh->XYZBuffer()[i] = akCorner[i];
    spkNode->AttachChild(spkMesh);
    // Runs after the corners are filled in and the mesh is attached, because the checks after the
    // drag read the mesh's world points.
    spkNode->UpdateSubtree(0.0f, true);
    CQuadEditTool kTool;
    kTool.AttachGeometry(spkMesh);
    for (int i = 0; i < 4; i++)
        kTool.AddPointMarker(i, RGB(255, 0, 0));
    // The pairs are the four sides of the quadrangle; the diagonals 0-2 and 1-3 are left out.
    kTool.AddEdgeMarker({{0, 1}, {0, 3}, {2, 1}, {2, 3}});
    EXPECT_EQ(m_pkDisplay->SetPrimaryTool(&kTool), nullptr);
    m_pkDisplay->ActivatePrimaryTool();

    // Corner 0 shows at client (100, 100), top-level (110, 110).
    QWindow* pkWindow = m_kParent.GetWidget()->windowHandle();
    m_kParent.m_kMessages.clear();
    QTest::mouseMove(pkWindow, QPoint(110, 110));
    QTest::mousePress(pkWindow, Qt::LeftButton, Qt::NoModifier, QPoint(110, 110));
    QTest::mouseMove(pkWindow, QPoint(120, 115));
    QTest::mouseMove(pkWindow, QPoint(130, 122));
    QTest::mouseRelease(pkWindow, Qt::LeftButton, Qt::NoModifier, QPoint(130, 122));
    // The pointer moved by (20, 12) at zoom 0.5, which is (40, 24) on the canvas: (100, 100)
    // becomes (140, 124). The neighbouring corner must stay where it was.
    EXPECT_EQ(spkMesh->WorldXYZBuffer()[0], Vector3(140, 124, 0));
    EXPECT_EQ(spkMesh->WorldXYZBuffer()[1], Vector3(500, 100, 0));
    EXPECT_EQ(CWnd::GetCapture(), nullptr);

    // The tool's notices reached the parent through the display window.
    auto Count = [&](UINT ui)
    { return std::count(m_kParent.m_kMessages.begin(), m_kParent.m_kMessages.end(), ui); };
    EXPECT_EQ(Count(WM_TOOL_LBUTTONDOWN), 1);
    // Moves have only a lower bound, while the press and the release must each arrive exactly
    // once.
    EXPECT_GE(Count(WM_TOOL_MOUSEMOVE), 2);
    EXPECT_EQ(Count(WM_TOOL_LBUTTONUP), 1);

    // The markers draw over the picture: a corner's red disc.
    const QImage kShot = Grab();
    // The moved corner (140, 124) at zoom 0.5 lies (70, 62) inside the image, whose origin is at
    // (50, 50).
    const QRgb kCentre = kShot.pixel(50 + 70, 50 + 62);
    EXPECT_EQ(qRed(kCentre), 255);
    EXPECT_EQ(qGreen(kCentre), 0);
    // The tool is a local object and the display outlives it, so it is taken out before the test
    // ends. SetPrimaryTool returns the tool it replaces, and the removed tool no longer refers to
    // the display.
    EXPECT_EQ(m_pkDisplay->SetPrimaryTool(nullptr), &kTool);
    EXPECT_EQ(kTool.GetDisplay(), nullptr);
}

TEST_F(DisplayWndTest, TheHandToolInTheSecondarySlotPansWithItsOwnCursor)
{
    ShowPicture(900, 700, 1.0f);
    const int iStart = 100;
    m_pkDisplay->ScrollTo(&iStart, &iStart, TRUE);
    m_pkDisplay->UseHandTool();
    EXPECT_EQ(m_pkDisplay->GetSecondaryTool(), m_pkDisplay->GetHandTool());
    m_pkDisplay->ActivateSecondaryTool();

    QWindow* pkWindow = m_kParent.GetWidget()->windowHandle();
    QTest::mouseMove(pkWindow, QPoint(200, 150));
    QTest::mousePress(pkWindow, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    // The cursor comes from the resource library.
    EXPECT_EQ(GetCursorId(GetCursor()), (UINT)IDC_KD_HAND);
    EXPECT_FALSE(IsStandardCursor(GetCursor()));
    QTest::mouseMove(pkWindow, QPoint(170, 130));
    QTest::mouseRelease(pkWindow, Qt::LeftButton, Qt::NoModifier, QPoint(170, 130));
    // The picture follows the pointer, so dragging by (-30, -20) raises the scroll positions from
    // (100, 100) to (130, 120).
    EXPECT_EQ(m_pkDisplay->GetView().GetScrollPos(SB_HORZ), 130);
    EXPECT_EQ(m_pkDisplay->GetView().GetScrollPos(SB_VERT), 120);
    ExpectShowsTheCanvas();
}

TEST_F(DisplayWndTest, ReleasingOutsideTheWindowStopsTheAutoScroll)
{
    ShowPicture(1200, 900, 1.0f);
    SPrintAreaParams kParams;
    CPrintAreaTool kTool(kParams);
    m_pkDisplay->SetPrimaryTool(&kTool);
    m_pkDisplay->ActivatePrimaryTool();
    kTool.Enable();

    QWindow* pkWindow = m_kParent.GetWidget()->windowHandle();
    m_kParent.m_kMessages.clear();
    QTest::mouseMove(pkWindow, QPoint(200, 150));
    QTest::mousePress(pkWindow, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    // Past the right edge of the display window: one step at once.
    QTest::mouseMove(pkWindow, QPoint(415, 200));
    EXPECT_TRUE(kTool.IsTimerRunning());
    // Top-level x 415 is client x 405, just past the 400 pixel width. The move itself scrolls by
    // 10 without waiting for the timer.
    EXPECT_EQ(m_pkDisplay->GetView().GetScrollPos(SB_HORZ), 10);
    // The timer keeps scrolling while the pointer stays outside.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_pkDisplay->GetView().GetScrollPos(SB_HORZ) >= 30; },
                                120000));
    QTest::mouseRelease(pkWindow, Qt::LeftButton, Qt::NoModifier, QPoint(415, 200));
    EXPECT_FALSE(kTool.IsTimerRunning());
    const int iStopped = m_pkDisplay->GetView().GetScrollPos(SB_HORZ);
    // Leaves time for a timer that was still running to fire, which would change the position.
    QTest::qWait(250);
    EXPECT_EQ(m_pkDisplay->GetView().GetScrollPos(SB_HORZ), iStopped);
    // The drag itself ended as an area reaching past the first view.
    ASSERT_EQ(kTool.GetAreaCount(), 1);
    // Its last move was seen at client x 405 just before the last step.
    EXPECT_EQ(kTool.GetArea(0)->XYZBuffer()[2].x, (float)(405 + iStopped - 10));
    EXPECT_EQ(
        std::count(m_kParent.m_kMessages.begin(), m_kParent.m_kMessages.end(), WM_PRINTAREA_ADDED),
        1);
    // The tool ends with this test while the display lives on until TearDown, so it must leave its
    // slot first.
    m_pkDisplay->SetPrimaryTool(nullptr);
}
} // namespace
