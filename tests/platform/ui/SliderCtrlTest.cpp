/*
 * Checks a slider under a recording parent, both through its own calls and through input given to
 * the Qt slider inside it. The program's calls clamp the position and send no scroll messages,
 * while keys and drags send WM_HSCROLL, or WM_VSCROLL for a vertical slider. Custom-draw notices
 * are sent later from the event loop, so the tests run the loop before they expect one.
 */
#include "platform/ui/SliderCtrl.h"

#include "support/ControlTestSupport.h"

#include <QSlider>
#include <QTest>

namespace
{
class SliderCtrlTest : public ::testing::Test
{
protected:
    void SetUp() override { ShowParent(m_parent, 300, 200); }
    // Runs after the test body, when the slider that is local to it has already been destructed.
    void TearDown() override { m_parent.DestroyWindow(); }

    // Counts only the custom-draw notices, as WM_NOTIFY can carry other codes.
    size_t CustomDraws() const
    {
        size_t n = 0;
        for (const auto& notice : m_parent.Of(WM_NOTIFY))
            n += notice.nCode == NM_CUSTOMDRAW ? 1 : 0;
        return n;
    }

    CNoticeParent m_parent;
};

TEST_F(SliderCtrlTest, RangeAndPositionFollowWin32)
{
    CSliderCtrl slider;
    ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE | TBS_AUTOTICKS, Rect(10, 10, 200, 30),
                              &m_parent, 1215));
    int nMin = -1, nMax = -1;
    slider.GetRange(nMin, nMax);
    EXPECT_EQ(nMin, 0);
    EXPECT_EQ(nMax, 100);
    EXPECT_EQ(slider.GetPageSize(), 20);
    slider.SetRange(-5, 5);
    // The page size follows the range and is a fifth of it: 100 / 5 = 20 before, 10 / 5 = 2 now.
    EXPECT_EQ(slider.GetPageSize(), 2);
    EXPECT_EQ(slider.GetLineSize(), 1);
    struct SCase
    {
        int nSet;
        int nGot;
    };
    for (const SCase& c : {SCase{3, 3}, SCase{-9, -5}, SCase{12, 5}, SCase{0, 0}})
    {
        slider.SetPos(c.nSet);
        EXPECT_EQ(slider.GetPos(), c.nGot) << c.nSet;
    }
    slider.SetPos(4);
    slider.SetRange(0, 2);
    // The position was 4, and the smaller range pulls it down to its new maximum.
    EXPECT_EQ(slider.GetPos(), 2);
    // The program's own changes send no scroll messages.
    EXPECT_TRUE(m_parent.Of(WM_HSCROLL).empty());
}

TEST_F(SliderCtrlTest, KeysAndDragsSendScrollMessagesWithTheNewPosition)
{
    CSliderCtrl slider;
    ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE | TBS_AUTOTICKS, Rect(10, 10, 200, 30),
                              &m_parent, 1054));
    slider.SetRange(0, 10);
    slider.SetPos(5);
    // The result of this reader is recorded as nSeen with each notice, which shows that a handler
    // asking for the position already gets the new one. The cast relies on the slider being the
    // only control under this parent.
    m_parent.m_fnRead = [](CWnd* pFrom) { return static_cast<CSliderCtrl*>(pFrom)->GetPos(); };
    auto* pSlider = qobject_cast<QSlider*>(slider.GetControlWidget());
    ASSERT_NE(pSlider, nullptr);
    pSlider->setFocus();
    QTest::keyClick(pSlider, Qt::Key_Right);
    auto vecScroll = m_parent.Of(WM_HSCROLL);
    // One key stroke gives two messages, the move and the end of tracking.
    ASSERT_EQ(vecScroll.size(), 2u);
    EXPECT_EQ(vecScroll[0].nCode, TB_LINEDOWN);
    EXPECT_EQ(vecScroll[0].pFrom, &slider);
    EXPECT_EQ(vecScroll[0].nId, 1054u);
    EXPECT_EQ(vecScroll[0].nSeen, 6);
    EXPECT_EQ(vecScroll[1].nCode, TB_ENDTRACK);

    m_parent.m_vecNotices.clear();
    QTest::keyClick(pSlider, Qt::Key_PageDown);
    vecScroll = m_parent.Of(WM_HSCROLL);
    ASSERT_FALSE(vecScroll.empty());
    EXPECT_EQ(vecScroll[0].nSeen, slider.GetPos());
    // The length of a page step is left open; it must leave 6 and agree with what the parent saw.
    EXPECT_NE(slider.GetPos(), 6);

    // A drag of the thumb: tracking positions, then the final one.
    m_parent.m_vecNotices.clear();
    // Setting the slider down, moving it and letting go acts as a drag without depending on where
    // the style draws the thumb.
    pSlider->setSliderDown(true);
    pSlider->setSliderPosition(2);
    pSlider->setSliderDown(false);
    vecScroll = m_parent.Of(WM_HSCROLL);
    ASSERT_GE(vecScroll.size(), 3u);
    // A drag may send more tracking messages than one, so the closing pair is counted from the
    // end.
    EXPECT_EQ(vecScroll[0].nCode, TB_THUMBTRACK);
    EXPECT_EQ(vecScroll[0].nPos, 2);
    EXPECT_EQ(vecScroll[vecScroll.size() - 2].nCode, TB_THUMBPOSITION);
    EXPECT_EQ(vecScroll[vecScroll.size() - 2].nPos, 2);
    EXPECT_EQ(vecScroll.back().nCode, TB_ENDTRACK);
}

TEST_F(SliderCtrlTest, VerticalSlidersSendVerticalMessagesWithNegativePositions)
{
    CSliderCtrl slider;
    ASSERT_TRUE(
        slider.Create(WS_CHILD | WS_VISIBLE | TBS_VERT, Rect(10, 10, 30, 150), &m_parent, 1030));
    slider.SetRange(-5, 5);
    slider.SetPos(-4);
    auto* pSlider = qobject_cast<QSlider*>(slider.GetControlWidget());
    pSlider->setSliderDown(true);
    pSlider->setSliderPosition(-5);
    pSlider->setSliderDown(false);
    EXPECT_TRUE(m_parent.Of(WM_HSCROLL).empty());
    auto vecScroll = m_parent.Of(WM_VSCROLL);
    ASSERT_FALSE(vecScroll.empty());
    // The position must arrive with its sign, not as a large unsigned number.
    EXPECT_EQ(vecScroll[0].nPos, -5);
}

TEST_F(SliderCtrlTest, CustomDrawFollowsEveryChangeOnceFromTheEventLoop)
{
    CSliderCtrl slider;
    ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE, Rect(10, 10, 200, 30), &m_parent, 1207));
    m_parent.m_fnRead = [](CWnd* pFrom) { return static_cast<CSliderCtrl*>(pFrom)->GetPos(); };
    // Shown: one notice comes by itself.
    ASSERT_TRUE(ProcessUntil([&] { return CustomDraws() >= 1; }));
    // Lets remaining notices arrive before the list is cleared, so that none from the creation is
    // counted below.
    ProcessPending();
    m_parent.m_vecNotices.clear();

    // Several changes in a row make one notice, which sees the last position.
    slider.SetRange(-100, 100);
    slider.SetPos(40);
    slider.SetTicFreq(1);
    // Nothing is sent during the calls themselves.
    EXPECT_EQ(CustomDraws(), 0u);
    ASSERT_TRUE(ProcessUntil([&] { return CustomDraws() >= 1; }));
    ProcessPending();
    auto vecNotify = m_parent.Of(WM_NOTIFY);
    ASSERT_EQ(vecNotify.size(), 1u);
    EXPECT_EQ(vecNotify[0].nCode, NM_CUSTOMDRAW);
    EXPECT_EQ(vecNotify[0].nId, 1207u);
    EXPECT_EQ(vecNotify[0].pFrom, &slider);
    // The notice is read when it is sent, not when it was caused, so it sees 40 and no earlier
    // state.
    EXPECT_EQ(vecNotify[0].nSeen, 40);

    // A user move brings one too.
    m_parent.m_vecNotices.clear();
    auto* pSlider = qobject_cast<QSlider*>(slider.GetControlWidget());
    pSlider->setFocus();
    QTest::keyClick(pSlider, Qt::Key_Left);
    ASSERT_TRUE(ProcessUntil([&] { return CustomDraws() >= 1; }));
    // One line to the left of 40.
    EXPECT_EQ(m_parent.Of(WM_NOTIFY).back().nSeen, 39);

    // A slider destroyed with a notice pending sends nothing later.
    slider.SetPos(0);
    // SetPos has just left a notice waiting, and destroying the window must cancel it before the
    // loop runs again.
    slider.DestroyWindow();
    m_parent.m_vecNotices.clear();
    ProcessPending();
    EXPECT_EQ(CustomDraws(), 0u);
}
} // namespace
