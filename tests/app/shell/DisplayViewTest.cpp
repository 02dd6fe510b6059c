/*
 * Checks the view's arithmetic for zoom, scrolling and canvas size with fixed numbers, and its
 * rendering by comparing pixels. The rendering tests take one view through a series of changes and
 * compare it with a fresh view put straight into the final state. UpdateView and RenderRect may
 * leave work pending until RenderPending runs or the bitmap is read, so the order of these calls
 * is part of what is tested. GetLastRendered shows how much was drawn.
 */
#include "app/shell/DisplayView.h"

#include "app/shell/DisplayTestUtil.h"
#include "platform/ui/Messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

using DisplayTest::CFakeDisplay;
using DisplayTest::MakePicture;

namespace
{
TEST(DisplayViewTest, ZoomStepsInAndOut)
{
    struct SCase
    {
        float fFrom;
        float fIn;
        float fOut;
    };
    const SCase kCases[] = {
        {3.0f, 16.0f, 2.5f}, {16.0f, 16.0f, 3.0f}, {1.2f, 1.5f, 1.0f},
        {1.0f, 1.5f, 0.9f},  {0.1f, 0.2f, 0.1f},   {0.15f, 0.2f, 0.1f},
        {5.0f, 16.0f, 3.0f}, {0.05f, 0.05f, 0.1f}, {20.0f, 16.0f, 20.0f},
    };
    // A zoom between two steps goes to the nearest step on either side: 1.2 gives 1.5 and 1.0, and
    // 5.0 gives 16.0 and 3.0. The end steps 16.0 and 0.1 return themselves.
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.fFrom);
        EXPECT_EQ(CDisplayView::GetNextZoomIn(c.fFrom), c.fIn);
        EXPECT_EQ(CDisplayView::GetNextZoomOut(c.fFrom), c.fOut);
    }
    EXPECT_EQ(CDisplayView::ClampZoom(20.0f), 16.0f);
    EXPECT_EQ(CDisplayView::ClampZoom(0.05f), 0.1f);
    // NaN compares false with every number, so a clamp made of plain comparisons could let it
    // through; here it has to come out as the lower limit.
    EXPECT_EQ(CDisplayView::ClampZoom(NAN), 0.1f);
    EXPECT_EQ(CDisplayView::ClampZoom(2.5f), 2.5f);
}

TEST(DisplayViewTest, FitZoomWithLimitsAndDegenerateCanvases)
{
    CDisplayView kView(PS_HEAP);
    ASSERT_TRUE(kView.SetWindowSize(400, 300));
    // The smaller ratio wins: 400 / 800 = 0.5 against 300 / 300 = 1. The last two arguments are
    // the lower and upper limit, and 0 means no limit. In the lines below, 3.0 is cut to an upper
    // limit of 1.0, and 400 / 40000 = 0.01 is raised to 0.1.
    EXPECT_FLOAT_EQ(kView.ComputeFitZoom(800, 300, 0, 0), 0.5f);
    EXPECT_FLOAT_EQ(kView.ComputeFitZoom(100, 100, 0, 0), 3.0f);
    EXPECT_FLOAT_EQ(kView.ComputeFitZoom(100, 100, 0, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(kView.ComputeFitZoom(40000, 300, 0.1f, 0), 0.1f);
    // An empty canvas and one whose fit is under a pixel wide give 1.0.
    EXPECT_EQ(kView.ComputeFitZoom(0, 0, 0, 0), 1.0f);
    EXPECT_EQ(kView.ComputeFitZoom(0, 100, 0, 0), 1.0f);
    // The fit would be 300 / 100000 = 0.003, which leaves a canvas one pixel wide with no whole
    // pixel to show.
    EXPECT_EQ(kView.ComputeFitZoom(1, 100000, 0, 0), 1.0f);
}

TEST(DisplayViewTest, SmallCanvasIsCentredAndNeedsNoScrolling)
{
    CFakeDisplay kDisplay(400, 300, 100, 50);
    CDisplayView& rkView = kDisplay.m_kView;
    rkView.SetScrollBarSize(15, 15);
    rkView.SetScrollBarsShown(true);
    rkView.UpdateZoom(1.0f);
    const RECT kImage = rkView.GetImageRect();
    // The free space is halved on each side: (400 - 100) / 2 = 150 and (300 - 50) / 2 = 125.
    EXPECT_EQ(kImage.left, 150);
    EXPECT_EQ(kImage.top, 125);
    EXPECT_EQ(kImage.right - kImage.left, 100);
    EXPECT_EQ(kImage.bottom - kImage.top, 50);
    // Range and page equal: the window layer hides a bar that is not needed.
    EXPECT_EQ(rkView.GetScrollState(SB_HORZ).nMax, 99);
    // nMax is the last position, inclusive, so 100 pixels give 99 with a page of 100.
    EXPECT_EQ(rkView.GetScrollState(SB_HORZ).nPage, 100u);
    EXPECT_EQ(rkView.GetScrollState(SB_VERT).nMax, 49);
    EXPECT_EQ(rkView.GetScrollState(SB_VERT).nPage, 50u);

    // Wider than the window: the horizontal bar takes height off the view,
    // which then needs the vertical bar as well.
    rkView.UpdateZoom(5.0f);
    int x, y, w, h;
    // At zoom 5 the canvas is 500 by 250. The horizontal bar leaves 300 - 15 = 285 rows, so the
    // height still fits, the full width of 400 stays, and the image is centred at 17.
    rkView.GetImageRect(5.0f, &x, &y, &w, &h);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 250);
    EXPECT_EQ(y, (285 - 250) / 2);
    // At zoom 6 the canvas is 600 by 300. The 300 rows no longer fit into 285, so the vertical bar
    // appears too and takes 15 off the width, leaving 385.
    rkView.GetImageRect(6.0f, &x, &y, &w, &h);
    EXPECT_EQ(h, 285);
    EXPECT_EQ(w, 385);
}

TEST(DisplayViewTest, ZoomingKeepsTheCentreOfTheView)
{
    CFakeDisplay kDisplay(400, 300, 1000, 800);
    CDisplayView& rkView = kDisplay.m_kView;
    rkView.ScrollBarsTo(300, 200);
    // The canvas point at the centre of the view: (500, 350).
    for (float fZoom : {2.0f, 3.0f, 0.5f, 1.0f})
    {
        SCOPED_TRACE(fZoom);
        // The centre is measured again before each zoom, so rounding from earlier steps does not
        // add up against the tolerance.
        const float fOld = rkView.GetZoom();
        const float fCentreX = (float)(rkView.GetScrollPos(SB_HORZ) + 200) / fOld;
        const float fCentreY = (float)(rkView.GetScrollPos(SB_VERT) + 150) / fOld;
        rkView.UpdateZoom(fZoom);
        const SCROLLINFO& rkH = rkView.GetScrollState(SB_HORZ);
        EXPECT_EQ(rkH.nMax, (int)(1000 * fZoom) - 1);
        EXPECT_EQ(rkH.nPage, 400u);
        // Scroll positions are whole pixels, and at zoom 0.5 one of them covers two canvas pixels,
        // hence the tolerance of 2.
        EXPECT_NEAR((rkView.GetScrollPos(SB_HORZ) + 200) / fZoom, fCentreX, 2.0f);
        EXPECT_NEAR((rkView.GetScrollPos(SB_VERT) + 150) / fZoom, fCentreY, 2.0f);
    }
}

TEST(DisplayViewTest, ScrollRequestsStopAtBothEnds)
{
    CFakeDisplay kDisplay(400, 300, 1000, 800);
    CDisplayView& rkView = kDisplay.m_kView;
    struct SCase
    {
        UINT uiCode;
        int iPosition;
        int iExpected;
    };
    // Maximum 999, page 400: the last position is 600.
    const SCase kCases[] = {
        {SB_THUMBPOSITION, 5000, 600}, {SB_LINEDOWN, 0, 600},  {SB_LINEUP, 0, 599},
        {SB_PAGEUP, 0, 199},           {SB_PAGEUP, 0, 0},      {SB_THUMBTRACK, -40, 0},
        {SB_PAGEDOWN, 0, 400},         {SB_ENDSCROLL, 7, 400}, {SB_THUMBTRACK, 123, 123},
    };
    // The cases share one view and each starts where the previous one ended: 600, line up to 599,
    // page up to 199, page up again to 0. Reordering them changes the expected values.
    // SB_ENDSCROLL ignores its position of 7.
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.uiCode);
        rkView.Scroll(SB_HORZ, c.uiCode, c.iPosition);
        EXPECT_EQ(rkView.GetScrollPos(SB_HORZ), c.iExpected);
    }
    // The position is already 123, and a request that moves nothing returns false.
    EXPECT_FALSE(rkView.Scroll(SB_HORZ, SB_THUMBPOSITION, 123));
    rkView.ScrollBarsTo(-50, 100000);
    EXPECT_EQ(rkView.GetScrollPos(SB_HORZ), 0);
    // The last vertical position is 800 - 300 = 500.
    EXPECT_EQ(rkView.GetScrollPos(SB_VERT), 500);
    EXPECT_EQ(rkView.GetWindowOrigin().x, 0);
    EXPECT_EQ(rkView.GetWindowOrigin().y, 500);
}

// The visible part of a view's image bitmap, row by row.
std::vector<unsigned char> VisiblePixels(CDisplayView& rkView)
{
    const RECT kImage = rkView.GetImageRect();
    // Fetching the bitmap carries out a render that is still pending, which is why the helper
    // takes a view it can change.
    const CPixelBuffer* pkBitmap = rkView.GetImageBitmap();
    std::vector<unsigned char> kPixels;
    for (int y = 0; y < kImage.bottom - kImage.top; y++)
    {
        const unsigned char* pRow = pkBitmap->m_pucPixels + (size_t)y * pkBitmap->m_iStride;
        // Copies three bytes per visible pixel and leaves out the row padding, whose content is no
        // part of the picture.
        kPixels.insert(kPixels.end(), pRow, pRow + (size_t)(kImage.right - kImage.left) * 3);
    }
    return kPixels;
}

TEST(DisplayViewTest, ScrollingRendersOnlyTheNewStripsAndMatchesAFullRender)
{
    struct SCase
    {
        float fZoom;
        int iToX;
        int iToY;
        int iStrips; // rectangles rendered by the scroll
    };
    const SCase kCases[] = {
        {1.0f, 130, 100, 1}, {1.0f, 70, 100, 1}, {1.0f, 100, 137, 1},
        {1.0f, 91, 60, 2},   {2.0f, 140, 75, 2}, {1.0f, 400, 100, 1}, // a jump past the view
        {0.5f, 137, 100, 1}, {0.5f, 60, 47, 2},
    };
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.fZoom << " to " << c.iToX << "," << c.iToY);
        CFakeDisplay kScrolled(160, 120, 600, 400, c.fZoom);
        kScrolled.m_kView.ScrollBarsTo(100, 100);
        ASSERT_TRUE(kScrolled.m_kView.UpdateView(true));
        // The window paints before the user scrolls,
        ASSERT_TRUE(kScrolled.m_kView.RenderPending());
        // The start is read back because it may have been clamped. At zoom 0.5 the canvas is 300
        // by 200 and the last vertical position is 80, so the view starts at (100, 80), and the
        // case asking for y = 100 moves sideways only.
        const int iFromX = kScrolled.m_kView.GetScrollPos(SB_HORZ);
        const int iFromY = kScrolled.m_kView.GetScrollPos(SB_VERT);
        kScrolled.m_kView.ScrollBarsTo(c.iToX, c.iToY);
        ASSERT_TRUE(kScrolled.m_kView.UpdateView(false));
        ASSERT_TRUE(kScrolled.m_kView.RenderPending()); // and again after it
        const auto& rkRendered = kScrolled.m_kView.GetLastRendered();
        ASSERT_EQ((int)rkRendered.size(), c.iStrips);
        const int iDx = std::abs(kScrolled.m_kView.GetScrollPos(SB_HORZ) - iFromX);
        const int iDy = std::abs(kScrolled.m_kView.GetScrollPos(SB_VERT) - iFromY);
        // A jump of at least the view's width or height leaves nothing to reuse. Going from 100 to
        // 400 moves 300 columns in a view of 160, so the strip formula does not apply.
        if (iDx < 160 && iDy < 120)
        {
            // Strips only: as wide or as high as the distance scrolled.
            long long iArea = 0;
            for (const RECT& r : rkRendered)
                iArea += (long long)(r.right - r.left) * (r.bottom - r.top);
            // From (100, 100) to (91, 60) the strips are 9 by 120 and 160 by 40, together 7480
            // pixels. The corner they share is counted in both.
            EXPECT_EQ(iArea, (long long)iDx * 120 + (long long)iDy * 160);
        }

        CFakeDisplay kFull(160, 120, 600, 400, c.fZoom);
        kFull.m_kView.ScrollBarsTo(c.iToX, c.iToY);
        ASSERT_TRUE(kFull.m_kView.UpdateView(true));
        EXPECT_EQ(VisiblePixels(kScrolled.m_kView), VisiblePixels(kFull.m_kView));
    }
}

TEST(DisplayViewTest, FullRendersWaitForTheReaderAndShowTheLastState)
{
    // A new picture, a new zoom and a new window size in one command: one
    // render, when the bitmap is read, of where the view ended.
    CFakeDisplay kView(160, 120, 600, 400, 1.0f);
    CDisplayView& rkView = kView.m_kView;
    ASSERT_TRUE(rkView.UpdateView(true));
    rkView.UpdateZoom(0.5f);
    ASSERT_TRUE(rkView.UpdateView(true));
    ASSERT_TRUE(rkView.SetWindowSize(150, 110));
    rkView.UpdateZoom(0.5f);
    rkView.ScrollBarsTo(40, 30);
    ASSERT_TRUE(rkView.UpdateView(false)); // a scroll with nothing rendered to move
    ASSERT_TRUE(rkView.RenderRect(nullptr));
    const RECT kPart = {40, 30, 60, 50};
    ASSERT_TRUE(rkView.RenderRect(&kPart)); // inside what is still to come
    EXPECT_TRUE(rkView.GetLastRendered().empty());
    // Every call so far has succeeded without drawing, so success from UpdateView or RenderRect
    // does not mean that the bitmap is up to date.
    EXPECT_TRUE(rkView.IsRenderPending());

    const std::vector<unsigned char> kShown = VisiblePixels(rkView);
    ASSERT_EQ(rkView.GetLastRendered().size(), 1u);
    const RECT& rkRendered = rkView.GetLastRendered()[0];
    // Rendered rectangles are in zoomed canvas coordinates, not window coordinates, so the left
    // edge equals the scroll position of 40.
    EXPECT_EQ(rkRendered.left, 40);
    EXPECT_EQ(rkRendered.top, 30);
    EXPECT_EQ(rkRendered.right - rkRendered.left, 150);
    EXPECT_EQ(rkRendered.bottom - rkRendered.top, 110);
    EXPECT_FALSE(rkView.IsRenderPending());
    // Read again: nothing more is rendered.
    VisiblePixels(rkView);
    EXPECT_EQ(rkView.GetLastRendered().size(), 1u);

    CFakeDisplay kFresh(150, 110, 600, 400, 0.5f);
    kFresh.m_kView.ScrollBarsTo(40, 30);
    ASSERT_TRUE(kFresh.m_kView.UpdateView(true));
    EXPECT_EQ(kShown, VisiblePixels(kFresh.m_kView));

    // Once rendered, a part is drawn at once.
    ASSERT_TRUE(rkView.UpdateView(false));
    ASSERT_TRUE(rkView.RenderRect(&kPart));
    ASSERT_EQ(rkView.GetLastRendered().size(), 1u);
    EXPECT_EQ(rkView.GetLastRendered()[0].right, 60);
    EXPECT_FALSE(rkView.IsRenderPending());
}

TEST(DisplayViewTest, AWaitingRenderDrawsWhereTheViewIsAndAScrollMovesFromThere)
{
    CFakeDisplay kView(160, 120, 600, 400, 1.0f);
    CDisplayView& rkView = kView.m_kView;
    rkView.ScrollBarsTo(100, 100);
    ASSERT_TRUE(rkView.UpdateView(true));
    // Scrolled before the window painted, with no update in between.
    rkView.ScrollBarsTo(150, 130);
    // Has to draw at (150, 130), where the view is now, and not at (100, 100), where the update
    // was requested. The next scroll then moves the pixels by (20, 10); measured from the older
    // position it would shift them by the wrong distance.
    ASSERT_TRUE(rkView.RenderPending());
    rkView.ScrollBarsTo(170, 140);
    ASSERT_TRUE(rkView.UpdateView(false));

    CFakeDisplay kFresh(160, 120, 600, 400, 1.0f);
    kFresh.m_kView.ScrollBarsTo(170, 140);
    ASSERT_TRUE(kFresh.m_kView.UpdateView(true));
    EXPECT_EQ(VisiblePixels(kFresh.m_kView), VisiblePixels(rkView));
}

TEST(DisplayViewTest, CanvasSizeShiftsByTheAnchorAndReportsFailures)
{
    struct SCase
    {
        int iAnchor;
        int iDx;
        int iDy;
    };
    // Growing by (11, -7): halves truncate toward zero.
    const SCase kCases[] = {{0, 0, 0},   {1, 5, 0},  {2, 11, 0}, {3, 0, -3},  {4, 5, -3},
                            {5, 11, -3}, {6, 0, -7}, {7, 5, -7}, {8, 11, -7}, {42, 0, 0}};
    // The anchors number a 3 by 3 grid row by row: the column picks none, half or all of the width
    // change, the row does the same for the height. Anchor 5 is the last column of the middle row,
    // giving 11 and -7 / 2 = -3. The number 42 is outside the grid and shifts nothing.
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.iAnchor);
        CDisplayView kView(PS_HEAP);
        ASSERT_TRUE(kView.SetCanvasSize(20, 20, 0));
        // Start values that no case expects, so that a shift of 0 has to be written and cannot be
        // left over.
        int iDx = -99, iDy = -99;
        EXPECT_TRUE(kView.SetCanvasSize(31, 13, c.iAnchor, &iDx, &iDy));
        EXPECT_EQ(iDx, c.iDx);
        EXPECT_EQ(iDy, c.iDy);
        EXPECT_EQ(kView.GetCanvas().GetLayer(0)->m_iX, c.iDx);
        EXPECT_EQ(kView.GetCanvas().GetLayer(0)->m_iY, c.iDy);
        EXPECT_EQ(kView.GetCanvas().GetWidth(), 31);
    }

    CDisplayView kView(PS_HEAP);
    EXPECT_FALSE(kView.SetCanvasSize(-1, 10, 0));
    EXPECT_EQ(kView.GetCanvas().GetHeight(), 0);
    // With a layer above the background the canvas needs a composite of
    // its full size, which a huge size cannot have.
    auto pkLayer = std::make_unique<CImageLayer>(PS_HEAP);
    pkLayer->m_iId = 7;
    auto pPicture = MakePicture(4, 4);
    ASSERT_TRUE(pkLayer->SetImage(pPicture.get()));
    ASSERT_TRUE(kView.GetCanvas().AppendLayer(std::move(pkLayer)));
    ASSERT_TRUE(kView.GetCanvas().SelectLayer(7));
    // That would be 40 billion pixels for the composite. The call after it shows that a failed
    // resize leaves the view able to take a normal size.
    EXPECT_FALSE(kView.SetCanvasSize(200000, 200000, 0));
    EXPECT_TRUE(kView.SetCanvasSize(50, 40, 0));
}

TEST(DisplayViewTest, WindowSizeRefusesNothingToShow)
{
    CDisplayView kView(PS_HEAP);
    EXPECT_FALSE(kView.SetWindowSize(0, 10));
    // No window size has been accepted yet, so there is no bitmap to update.
    EXPECT_FALSE(kView.UpdateView(true));
    ASSERT_TRUE(kView.SetWindowSize(30, 20));
    EXPECT_FALSE(kView.SetWindowSize(-5, 20));
    // The refused size must leave the earlier 30 by 20 window in place.
    EXPECT_EQ(kView.GetWindowWidth(), 30);
    EXPECT_EQ(kView.GetImageBitmap()->m_iStride, 92); // 90 bytes padded to 4
    // An empty canvas renders nothing and fails nothing.
    kView.UpdateZoom(1.0f);
    EXPECT_TRUE(kView.UpdateView(true));
    EXPECT_TRUE(kView.GetLastRendered().empty());
}
} // namespace
