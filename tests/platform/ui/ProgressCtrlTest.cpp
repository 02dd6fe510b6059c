/*
 * Takes one progress control under a recording parent through its range, position setters and
 * step. Each setter answers with the value it replaced, so the expected answers depend on the
 * calls made before and the order of the checks matters.
 */
#include "platform/ui/ProgressCtrl.h"

#include "support/ControlTestSupport.h"

#include <QProgressBar>

namespace
{
TEST(ProgressCtrlTest, PositionsStayInTheRangeAndStepsWrap)
{
    CNoticeParent parent;
    ShowParent(parent, 200, 60);
    CProgressCtrl progress;
    ASSERT_TRUE(progress.Create(WS_CHILD | WS_VISIBLE, Rect(10, 10, 150, 16), &parent, 1060));
    int nLower = -1, nUpper = -1;
    progress.GetRange(nLower, nUpper);
    EXPECT_EQ(nLower, 0);
    EXPECT_EQ(nUpper, 100);

    struct SCase
    {
        int nSet;
        int nBefore;
        int nAfter;
    };
    // The nBefore of each row is the nAfter of the row above: 150 is cut to 100, and the next call
    // answers that 100, not 150.
    const SCase kCases[] = {{30, 0, 30}, {150, 30, 100}, {-4, 100, 0}, {64, 0, 64}};
    for (const SCase& c : kCases)
    {
        EXPECT_EQ(progress.SetPos(c.nSet), c.nBefore) << c.nSet;
        EXPECT_EQ(progress.GetPos(), c.nAfter) << c.nSet;
    }
    EXPECT_EQ(qobject_cast<QProgressBar*>(progress.GetControlWidget())->value(), 64);
    EXPECT_EQ(progress.OffsetPos(6), 64);
    EXPECT_EQ(progress.GetPos(), 70);

    progress.SetRange(0, 10);
    progress.SetPos(5);
    EXPECT_EQ(progress.SetStep(4), 10);
    EXPECT_EQ(progress.StepIt(), 5);
    EXPECT_EQ(progress.GetPos(), 9);
    // Past the top it starts again from the bottom.
    progress.StepIt();
    // From 9 a step of 4 would reach 13, past the top of 10.
    EXPECT_LT(progress.GetPos(), 9);
    EXPECT_TRUE(parent.m_vecNotices.empty());
    parent.DestroyWindow();
}
} // namespace
