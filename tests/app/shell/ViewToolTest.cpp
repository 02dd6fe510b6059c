#include "app/shell/ViewTool.h"

#include "app/res/KDResource.h"
#include "app/shell/DisplayTestUtil.h"
#include "app/shell/HandTool.h"
#include "app/shell/ZoomTool.h"
#include "platform/ui/Messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using DisplayTest::At;
using DisplayTest::CFakeDisplay;

namespace
{
// Writes its handlers into the display's log, with the points it sees;
// auto-scrolls while the left button drags.
class CLoggingTool : public CViewTool
{
public:
    void OnLButtonDown(UINT f, int x, int y) override { Log("down", x, y); }
    void OnLButtonUp(UINT f, int x, int y) override { Log("up", x, y); }
    void OnRButtonDown(UINT f, int x, int y) override { Log("rdown", x, y); }
    void OnRButtonUp(UINT f, int x, int y) override { Log("rup", x, y); }
    void OnMouseMove(UINT f, int x, int y) override
    {
        Log("move", x, y);
        m_kSeenPrevious.push_back(m_kPrevious);
        if (f & MK_LBUTTON)
            AutoScroll(f, x, y);
    }
    void OnAttach() override { Log("attach", 0, 0); }
    void OnDetach() override { Log("detach", 0, 0); }

    std::vector<POINT> m_kSeenPrevious;

private:
    void Log(const char* pcWhat, int x, int y)
    {
        if (CFakeDisplay* p = static_cast<CFakeDisplay*>(m_pkDisplay))
            p->m_kLog.push_back(std::string(pcWhat) + " " + std::to_string(x) + "," +
                                std::to_string(y));
    }
};

using Log = std::vector<std::string>;

TEST(ViewToolTest, HandlerRunsBeforeTheNoticeAndCaptureIsPaired)
{
    CFakeDisplay kDisplay(200, 150, 1000, 800);
    kDisplay.m_kView.ScrollBarsTo(30, 40);
    CLoggingTool kTool;
    EXPECT_FALSE(kTool.Dispatch(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 6))) << "detached";
    kTool.Attach(&kDisplay);
    EXPECT_EQ(kDisplay.m_kLog, (Log{"attach 0,0"}));
    kDisplay.ClearLog();

    EXPECT_TRUE(kTool.Dispatch(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 6)));
    EXPECT_EQ(kTool.GetPressPoint().x, 35);
    EXPECT_EQ(kTool.GetPressPoint().y, 46);
    kTool.Dispatch(WM_MOUSEMOVE, MK_LBUTTON, At(9, 8));
    EXPECT_EQ(kTool.GetCurrentPoint().x, 39);
    EXPECT_EQ(kTool.GetPreviousPoint().x, 39);
    kTool.Dispatch(WM_LBUTTONUP, 0, At(9, 8));
    kTool.Dispatch(WM_RBUTTONDOWN, MK_RBUTTON, At(1, 2));
    kTool.Dispatch(WM_RBUTTONUP, 0, At(1, 2));
    EXPECT_EQ(kDisplay.m_kLog, (Log{"capture", "down 5,6", "notice 3", "move 9,8", "notice 2",
                                    "up 9,8", "release", "notice 4", "capture", "rdown 1,2",
                                    "notice 6", "rup 1,2", "release", "notice 7"}));
    // The handler of a move still sees the point before it.
    ASSERT_EQ(kTool.m_kSeenPrevious.size(), 1u);
    EXPECT_EQ(kTool.m_kSeenPrevious[0].x, 35);
    // Notices carry the key flags and the client point, x low and y high.
    ASSERT_EQ(kDisplay.m_kNotices.size(), 5u);
    EXPECT_EQ(kDisplay.m_kNotices[0].wParam, (WPARAM)MK_LBUTTON);
    EXPECT_EQ(kDisplay.m_kNotices[1].lParam, (LPARAM)((8 << 16) | 9));
    EXPECT_FALSE(kDisplay.m_bCapture);

    // A double click reports itself without taking the capture.
    kDisplay.ClearLog();
    kTool.Dispatch(WM_LBUTTONDBLCLK, MK_LBUTTON, At(3, 3));
    EXPECT_EQ(kDisplay.m_kLog, (Log{"down 3,3", "notice 5"}));
}

TEST(ViewToolTest, ADragSeenWithoutItsPressStartsThereAndTakesTheCapture)
{
    CFakeDisplay kDisplay(200, 150, 1000, 800);
    CLoggingTool kTool;
    kTool.Attach(&kDisplay);
    kDisplay.ClearLog();
    kTool.Dispatch(WM_MOUSEMOVE, 0, At(10, 10));
    EXPECT_FALSE(kTool.IsDragging());
    EXPECT_FALSE(kDisplay.m_bCapture);
    kTool.Dispatch(WM_MOUSEMOVE, MK_LBUTTON, At(20, 30));
    EXPECT_TRUE(kTool.IsDragging());
    EXPECT_TRUE(kDisplay.m_bCapture);
    EXPECT_EQ(kTool.GetPressPoint().x, 20);
    EXPECT_EQ(kTool.GetPressPoint().y, 30);
    kTool.Dispatch(WM_LBUTTONUP, 0, At(20, 30));
    EXPECT_FALSE(kDisplay.m_bCapture);
}

TEST(ViewToolTest, AutoScrollStepsTenPixelsEveryTickUntilThePointerOrTheButtonLetsGo)
{
    CFakeDisplay kDisplay(200, 150, 1000, 800);
    kDisplay.m_kView.ScrollBarsTo(100, 100);
    CLoggingTool kTool;
    kTool.Attach(&kDisplay);
    kDisplay.m_bLeftDown = true;
    kTool.Dispatch(WM_LBUTTONDOWN, MK_LBUTTON, At(100, 75));
    // Right of and below the window: both directions.
    kTool.Dispatch(WM_MOUSEMOVE, MK_LBUTTON, At(230, 170));
    EXPECT_TRUE(kDisplay.m_bTimer);
    EXPECT_EQ(kDisplay.m_uiTimerElapse, 70u);
    EXPECT_EQ(kDisplay.ScrollX(), 110);
    EXPECT_EQ(kDisplay.ScrollY(), 110);
    for (int i = 0; i < 3; i++)
        kTool.Dispatch(WM_TIMER, CViewTool::AUTOSCROLL_TIMER_ID, 0);
    EXPECT_EQ(kDisplay.ScrollX(), 140);
    EXPECT_EQ(kDisplay.ScrollY(), 140);
    // Left of the window only: back to the left, the vertical stays.
    kTool.Dispatch(WM_MOUSEMOVE, MK_LBUTTON, At(-5, 70));
    EXPECT_EQ(kDisplay.ScrollX(), 130);
    EXPECT_EQ(kDisplay.ScrollY(), 140);
    // Back inside: the timer stops and ticks do nothing.
    kTool.Dispatch(WM_MOUSEMOVE, MK_LBUTTON, At(50, 70));
    EXPECT_FALSE(kDisplay.m_bTimer);
    kTool.Dispatch(WM_TIMER, CViewTool::AUTOSCROLL_TIMER_ID, 0);
    EXPECT_EQ(kDisplay.ScrollX(), 130);

    // Outside again, then the button goes up where nobody saw it: the next
    // tick ends the drag instead of scrolling on.
    kTool.Dispatch(WM_MOUSEMOVE, MK_LBUTTON, At(300, 70));
    EXPECT_TRUE(kDisplay.m_bTimer);
    kDisplay.m_bLeftDown = false;
    kTool.Dispatch(WM_TIMER, CViewTool::AUTOSCROLL_TIMER_ID, 0);
    EXPECT_FALSE(kDisplay.m_bTimer);
    EXPECT_FALSE(kTool.IsTimerRunning());
    EXPECT_FALSE(kTool.IsDragging());
    EXPECT_FALSE(kDisplay.m_bCapture);
    EXPECT_EQ(kDisplay.ScrollX(), 140);

    // A release outside stops the timer as well.
    kDisplay.m_bLeftDown = true;
    kTool.Dispatch(WM_LBUTTONDOWN, MK_LBUTTON, At(100, 75));
    kTool.Dispatch(WM_MOUSEMOVE, MK_LBUTTON, At(100, 400));
    EXPECT_TRUE(kDisplay.m_bTimer);
    kTool.Dispatch(WM_LBUTTONUP, 0, At(100, 400));
    EXPECT_FALSE(kDisplay.m_bTimer);
    // And so does detaching mid-drag.
    kTool.Dispatch(WM_LBUTTONDOWN, MK_LBUTTON, At(100, 75));
    kTool.Dispatch(WM_MOUSEMOVE, MK_LBUTTON, At(100, 400));
    kTool.Attach(nullptr);
    EXPECT_FALSE(kDisplay.m_bTimer);
    EXPECT_FALSE(kDisplay.m_bCapture);
}

TEST(ViewToolTest, NothingScrollsWhenTheZoomedCanvasFits)
{
    CFakeDisplay kDisplay(200, 150, 100, 80);
    CLoggingTool kTool;
    kTool.Attach(&kDisplay);
    kDisplay.m_bLeftDown = true;
    kTool.Dispatch(WM_LBUTTONDOWN, MK_LBUTTON, At(100, 75));
    kTool.Dispatch(WM_MOUSEMOVE, MK_LBUTTON, At(400, 400));
    EXPECT_FALSE(kDisplay.m_bTimer);
    EXPECT_EQ(kDisplay.ScrollX(), 0);
    EXPECT_EQ(kDisplay.ScrollY(), 0);
}

TEST(ViewToolTest, HandToolPansAndStopsAtTheCanvasEdges)
{
    CFakeDisplay kDisplay(200, 150, 1000, 800);
    kDisplay.m_kView.ScrollBarsTo(100, 100);
    CHandTool kHand;
    kHand.Attach(&kDisplay);
    EXPECT_EQ(kDisplay.m_uiCursor, (UINT)IDC_KD_HAND);
    kHand.Dispatch(WM_LBUTTONDOWN, MK_LBUTTON, At(50, 50));
    kHand.Dispatch(WM_MOUSEMOVE, MK_LBUTTON, At(30, 20));
    EXPECT_EQ(kDisplay.ScrollX(), 120);
    EXPECT_EQ(kDisplay.ScrollY(), 130);
    // Far past the edges: the positions stop at 0 and at maximum - page + 1.
    kHand.Dispatch(WM_MOUSEMOVE, MK_LBUTTON, At(900, 900));
    EXPECT_EQ(kDisplay.ScrollX(), 0);
    EXPECT_EQ(kDisplay.ScrollY(), 0);
    kHand.Dispatch(WM_MOUSEMOVE, MK_LBUTTON, At(-2000, -2000));
    EXPECT_EQ(kDisplay.ScrollX(), 800);
    EXPECT_EQ(kDisplay.ScrollY(), 650);
    kHand.Dispatch(WM_LBUTTONUP, 0, At(-2000, -2000));
    EXPECT_FALSE(kHand.IsPanning());
    EXPECT_FALSE(kDisplay.m_bTimer) << "the hand tool never auto-scrolls";

    // A move without the button pans nothing; a held button seen first in a
    // move starts the pan there.
    kHand.Dispatch(WM_MOUSEMOVE, 0, At(10, 10));
    EXPECT_EQ(kDisplay.ScrollX(), 800);
    kHand.Dispatch(WM_MOUSEMOVE, MK_LBUTTON, At(10, 10));
    kHand.Dispatch(WM_MOUSEMOVE, MK_LBUTTON, At(15, 10));
    EXPECT_EQ(kDisplay.ScrollX(), 795);
}

TEST(ViewToolTest, ZoomToolClicksStepAndBoxesFitTheWindow)
{
    CFakeDisplay kDisplay(200, 150, 1000, 800);
    CZoomTool kZoom;
    kZoom.Attach(&kDisplay);
    // A click zooms one step in, centred on the click.
    kZoom.Dispatch(WM_LBUTTONDOWN, MK_LBUTTON, At(100, 60));
    kZoom.Dispatch(WM_LBUTTONUP, 0, At(100, 60));
    EXPECT_EQ(kDisplay.GetZoom(), 1.5f);
    EXPECT_EQ(kDisplay.ScrollX(), 150 - 100);
    EXPECT_EQ(kDisplay.ScrollY(), 90 - 75);
    // With Ctrl, one step out.
    kZoom.Dispatch(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, At(100, 60));
    kZoom.Dispatch(WM_LBUTTONUP, MK_CONTROL, At(100, 60));
    EXPECT_EQ(kDisplay.GetZoom(), 1.0f);

    // A box of 49 by 29 pixels: min(199 / 50, 149 / 30) = 3.98.
    kDisplay.m_kView.ScrollBarsTo(0, 0);
    kDisplay.m_bLeftDown = true;
    kZoom.Dispatch(WM_LBUTTONDOWN, MK_LBUTTON, At(20, 20));
    kZoom.Dispatch(WM_MOUSEMOVE, MK_LBUTTON, At(69, 49));
    EXPECT_TRUE(kZoom.IsDragged());
    kZoom.Dispatch(WM_LBUTTONUP, 0, At(69, 49));
    EXPECT_FLOAT_EQ(kDisplay.GetZoom(), 3.98f);
    EXPECT_FALSE(kZoom.IsDragged());
    // The box centre (44.5, 34.5) times 3.98 lies at the view's centre.
    EXPECT_EQ(kDisplay.ScrollX(), (int)(44.5f * 3.98f - 100.0f));
    EXPECT_EQ(kDisplay.ScrollY(), (int)(34.5f * 3.98f - 75.0f));

    // A tiny box asks for more than the maximum: clamped to 16.
    kZoom.Dispatch(WM_LBUTTONDOWN, MK_LBUTTON, At(20, 20));
    kZoom.Dispatch(WM_MOUSEMOVE, MK_LBUTTON, At(21, 21));
    kZoom.Dispatch(WM_LBUTTONUP, 0, At(21, 21));
    EXPECT_EQ(kDisplay.GetZoom(), 16.0f);
}
} // namespace
