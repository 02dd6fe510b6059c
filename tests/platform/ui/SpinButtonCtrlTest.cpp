/*
 * Checks a spin button joined to an edit control, its buddy. A press asks the parent with
 * UDN_DELTAPOS, and if that is not vetoed the new position is written to the buddy as text and the
 * scroll messages follow. Reading the position goes the other way and takes it from the buddy's
 * text, so what a user types counts.
 */
#include "platform/ui/SpinButtonCtrl.h"

#include "platform/ui/Edit.h"
#include "support/ControlTestSupport.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace
{
class SpinButtonCtrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ShowParent(m_parent, 300, 120);
        // Made before the spin button, because an automatic buddy is taken from the controls that
        // already exist.
        ASSERT_TRUE(m_copies.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_NUMBER,
                                    Rect(20, 20, 80, 24), &m_parent, 1020, "1"));
    }
    void TearDown() override { m_parent.DestroyWindow(); }

    // Clicks an arrow found by its Qt object name. The ASSERT inside leaves only this helper, so
    // after a missing button the test goes on with a recorded failure.
    void Press(const char* pszArrow)
    {
        QWidget* pPanel = m_spin.GetControlWidget();
        auto* pButton = pPanel->findChild<QToolButton*>(pszArrow);
        ASSERT_NE(pButton, nullptr);
        pButton->click();
    }

    // Window rectangles are in screen coordinates; turned into the parent's, they can be compared
    // with those given to Create.
    static RECT InParent(CWnd& wnd)
    {
        RECT rect;
        wnd.GetWindowRect(&rect);
        wnd.GetParent()->ScreenToClient(&rect);
        return rect;
    }

    CNoticeParent m_parent;
    CEdit m_copies;
    CSpinButtonCtrl m_spin;
};

TEST_F(SpinButtonCtrlTest, AnAutomaticBuddyIsJoinedAndWrittenTo)
{
    ASSERT_TRUE(m_spin.Create(WS_CHILD | WS_VISIBLE | UDS_AUTOBUDDY | UDS_ALIGNRIGHT |
                                  UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS,
                              Rect(0, 0, 16, 24), &m_parent, 1023));
    EXPECT_EQ(m_spin.GetBuddy(), &m_copies);
    // It sits at the buddy's right edge; the buddy gives up that width.
    const RECT buddy = InParent(m_copies);
    const RECT spin = InParent(m_spin);
    EXPECT_EQ(buddy.left, 20);
    // The edit reached from 20 to 100, and the spin button's 16 are taken from its right end: 100
    // - 16 = 84.
    EXPECT_EQ(buddy.right, 84);
    EXPECT_EQ(spin.left, 84);
    EXPECT_EQ(spin.right, 100);
    EXPECT_EQ(spin.top, 20);

    m_spin.SetRange(1, 999);
    m_spin.SetPos(1);
    EXPECT_EQ(m_copies.GetWindowText(), "1");
    m_parent.m_vecNotices.clear();
    m_parent.m_fnRead = [this](CWnd*) { return (int)m_copies.GetWindowText().size(); };
    Press("up");
    EXPECT_EQ(m_spin.GetPos(), 2);
    EXPECT_EQ(m_copies.GetWindowText(), "2");
    // The request, the buddy's change, then the scroll messages.
    std::vector<UINT> vecOrder;
    // Notifications are listed by their code and other messages by their number, which puts both
    // kinds into one order.
    for (const auto& notice : m_parent.m_vecNotices)
        vecOrder.push_back(notice.message == WM_NOTIFY ? notice.nCode : notice.message);
    ASSERT_GE(vecOrder.size(), 3u);
    EXPECT_EQ(vecOrder.front(), UDN_DELTAPOS);
    auto vecScroll = m_parent.Of(WM_VSCROLL);
    ASSERT_EQ(vecScroll.size(), 2u);
    EXPECT_EQ(vecScroll[0].nCode, SB_THUMBPOSITION);
    EXPECT_EQ(vecScroll[0].nPos, 2);
    EXPECT_EQ(vecScroll[1].nCode, SB_ENDSCROLL);

    // What the user types in the buddy is the position.
    m_copies.SetWindowText("998");
    EXPECT_EQ(m_spin.GetPos(), 998);
    Press("up");
    // The first press goes from 998 to 999, the top of the range, and this one changes nothing
    // because the control does not wrap.
    Press("up");
    EXPECT_EQ(m_copies.GetWindowText(), "999");
    m_copies.SetWindowText("abc");
    BOOL bError = FALSE;
    // Text that is no number sets the error flag, and the answer is the last good position.
    EXPECT_EQ(m_spin.GetPos32(&bError), 999);
    EXPECT_TRUE(bError);

    // The arrow keys in the buddy step too.
    m_copies.SetWindowText("10");
    auto* pLine = qobject_cast<QLineEdit*>(m_copies.GetControlWidget());
    pLine->setFocus();
    QTest::keyClick(pLine, Qt::Key_Down);
    EXPECT_EQ(m_copies.GetWindowText(), "9");
}

TEST_F(SpinButtonCtrlTest, StepsFollowTheRangesDirectionTheVetoAndWrapping)
{
    ASSERT_TRUE(m_spin.Create(WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT, Rect(110, 20, 16, 24),
                              &m_parent, 1023));
    m_spin.SetBuddy(&m_copies);
    // Win32's first range runs from 100 down to 0: up goes toward 0.
    int nLower = 0, nUpper = 0;
    m_spin.GetRange(nLower, nUpper);
    // The lower end is the larger number here, so a step up from 50 gives 49.
    EXPECT_EQ(nLower, 100);
    EXPECT_EQ(nUpper, 0);
    m_spin.SetPos(50);
    Press("up");
    EXPECT_EQ(m_spin.GetPos(), 49);

    // Thousands are separated unless UDS_NOTHOUSANDS.
    m_spin.SetRange32(0, 5000);
    m_spin.SetPos(1234);
    EXPECT_EQ(m_copies.GetWindowText(), "1,234");
    // Reading back has to accept the separator it wrote itself.
    EXPECT_EQ(m_spin.GetPos(), 1234);

    // A nonzero answer to UDN_DELTAPOS keeps the position.
    m_parent.m_vecNotices.clear();
    m_parent.m_lNotifyAnswer = 1;
    Press("up");
    EXPECT_EQ(m_spin.GetPos(), 1234);
    // A refused step sends no scroll messages either.
    EXPECT_TRUE(m_parent.Of(WM_VSCROLL).empty());
    // Without this the presses below would be refused too, and the check at the end of the range
    // would prove nothing.
    m_parent.m_lNotifyAnswer = 0;

    // At an end the position stays, unless the control wraps.
    m_spin.SetRange(0, 3);
    m_spin.SetPos(3);
    Press("up");
    EXPECT_EQ(m_spin.GetPos(), 3);
    CSpinButtonCtrl wrapping;
    ASSERT_TRUE(
        wrapping.Create(WS_CHILD | WS_VISIBLE | UDS_WRAP, Rect(140, 20, 16, 24), &m_parent, 1024));
    wrapping.SetRange(0, 3);
    wrapping.SetPos(3);
    // This control has no buddy, so the position is its own. One step up from 3, the top, comes
    // out at the bottom, 0.
    wrapping.Step(1);
    EXPECT_EQ(wrapping.GetPos(), 0);
}
} // namespace
