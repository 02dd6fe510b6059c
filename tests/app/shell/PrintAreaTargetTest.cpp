// The print-area tool as the view and the frame reach it: parameters only
// while attached, the mode switches, and areas in whole picture pixels.

#include "app/shell/PrintAreaTarget.h"

#include "app/shell/DisplayTestUtil.h"

#include <gtest/gtest.h>

using DisplayTest::At;
using DisplayTest::CFakeDisplay;

TEST(PrintAreaTarget, SwitchesAndRoundsTheAreas)
{
    // A zoom of 0.3 makes the areas fall between picture pixels; the window
    // is smaller than the zoomed picture, so client and canvas agree.
    CFakeDisplay display(80, 80, 300, 300, 0.3f);
    CPrintAreaTarget target;
    SPrintAreaParams params;
    params.iMinSize = 10;
    params.kAreaPenColor = 0x123456;
    // Before the tool is in a slot its parameters stay as they were.
    target.SetParams(params);
    EXPECT_EQ(0xFFFFFFu, target.Tool().GetParams().kAreaPenColor);

    target.GetTool()->Attach(&display);
    target.SetParams(params);
    EXPECT_EQ(0x123456u, target.Tool().GetParams().kAreaPenColor);
    EXPECT_EQ(CPrintAreaTool::MODE_OFF, target.Enable());
    EXPECT_EQ(CPrintAreaTool::MODE_ADD, target.Tool().GetMode());

    display.m_bLeftDown = true;
    target.Tool().Dispatch(WM_LBUTTONDOWN, MK_LBUTTON, At(10, 20));
    target.Tool().Dispatch(WM_MOUSEMOVE, MK_LBUTTON, At(40, 50));
    target.Tool().Dispatch(WM_LBUTTONUP, 0, At(40, 50));
    const std::vector<RECT> areas = target.GetAreas();
    ASSERT_EQ(1u, areas.size());
    // 10 / 0.3 = 33.3, 20 / 0.3 = 66.7, 40 / 0.3 = 133.3, 50 / 0.3 = 166.7.
    EXPECT_EQ(33, areas[0].left);
    EXPECT_EQ(67, areas[0].top);
    EXPECT_EQ(133, areas[0].right);
    EXPECT_EQ(167, areas[0].bottom);

    target.ClearAreas();
    EXPECT_TRUE(target.GetAreas().empty());
    EXPECT_EQ(CPrintAreaTool::MODE_ADD, target.Disable());
    EXPECT_EQ(CPrintAreaTool::MODE_OFF, target.Tool().GetMode());
    target.GetTool()->Attach(nullptr);
}
