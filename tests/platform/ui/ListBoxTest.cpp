/*
 * Drives a list box inside a parent that records notices, first through program calls and then
 * through Qt mouse events on the QListWidget behind it. The calls fill the list and set the
 * selection without a notice, while the clicks must reach the parent as WM_COMMAND. All steps
 * share one list, so the later indexes depend on the rows added earlier.
 */
#include "platform/ui/ListBox.h"

#include "support/ControlTestSupport.h"

#include <QListWidget>
#include <QTest>

namespace
{
class ListBoxTest : public ::testing::Test
{
protected:
    void SetUp() override { ShowParent(m_parent, 300, 200); }
    void TearDown() override { m_parent.DestroyWindow(); }

    CNoticeParent m_parent;
};

TEST_F(ListBoxTest, UserSelectionsAreReportedAndTheProgramsAreNot)
{
    CListBox devices;
    ASSERT_TRUE(devices.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY | WS_BORDER,
                               Rect(10, 10, 200, 150), &m_parent, 1115));
    EXPECT_EQ(devices.AddString("test:0"), 0);
    EXPECT_EQ(devices.AddString("test:1"), 1);
    // Index -1 appends: with two rows present the new one gets index 2.
    EXPECT_EQ(devices.InsertString(-1, "pixma:2"), 2);
    devices.SetItemData(1, 77);
    EXPECT_EQ(devices.GetItemData(1), 77u);
    EXPECT_EQ(devices.GetCurSel(), LB_ERR);
    EXPECT_EQ(devices.SetCurSel(2), 2);
    EXPECT_EQ(devices.GetCurSel(), 2);
    EXPECT_TRUE(m_parent.m_vecNotices.empty());

    // Supplies nSeen: the 1 expected below is the clicked row, while 2 would mean the notice came
    // before the selection moved.
    m_parent.m_fnRead = [](CWnd* pFrom) { return static_cast<CListBox*>(pFrom)->GetCurSel(); };
    auto* pList = qobject_cast<QListWidget*>(devices.GetControlWidget());
    const QRect item = pList->visualItemRect(pList->item(1));
    QTest::mouseClick(pList->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
    auto vecCommands = m_parent.Of(WM_COMMAND);
    ASSERT_EQ(vecCommands.size(), 1u);
    EXPECT_EQ(vecCommands[0].nCode, LBN_SELCHANGE);
    EXPECT_EQ(vecCommands[0].nSeen, 1);
    std::string strText;
    EXPECT_EQ(devices.GetText(1, strText), 6);
    EXPECT_EQ(strText, "test:1");

    // A widget's double click in QTest holds the button until its release.
    QTest::mouseDClick(pList->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
    QTest::mouseRelease(pList->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
    EXPECT_EQ(m_parent.Of(WM_COMMAND).back().nCode, LBN_DBLCLK);

    // LB_ERR is also the answer when -1 clears the selection, so it does not mean failure here.
    EXPECT_EQ(devices.SetCurSel(-1), LB_ERR);
    EXPECT_EQ(devices.GetCurSel(), LB_ERR);
    EXPECT_EQ(devices.FindStringExact(0, "TEST:0"), 0);
    // The return value is the number of rows left, 3 - 1 = 2.
    EXPECT_EQ(devices.DeleteString(0), 2);
    devices.ResetContent();
    EXPECT_EQ(devices.GetCount(), 0);
}
} // namespace
