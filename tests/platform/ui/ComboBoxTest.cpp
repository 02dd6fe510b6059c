/*
 * Checks a drop-down list from two sides: calls made by the program, which change the list without
 * telling the parent, and a key pressed by the user, which sends CBN_SELCHANGE. The combo boxes
 * are locals of each test, created inside the parent that the fixture shows. Positions count from
 * zero, and CB_ERR stands for no selection, no match or a position out of range.
 */
#include "platform/ui/ComboBox.h"

#include "support/ControlTestSupport.h"

#include <QComboBox>
#include <QTest>
#include <QWindow>

namespace
{
class ComboBoxTest : public ::testing::Test
{
protected:
    void SetUp() override { ShowParent(m_parent, 300, 300); }
    void TearDown() override { m_parent.DestroyWindow(); }

    CNoticeParent m_parent;
};

TEST_F(ComboBoxTest, ItemsAreKeptInOrderOrSortedAndFoundIgnoringCase)
{
    CComboBox sizes;
    ASSERT_TRUE(sizes.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, Rect(10, 10, 150, 200),
                             &m_parent, 1001));
    EXPECT_EQ(sizes.GetCurSel(), CB_ERR);
    EXPECT_EQ(sizes.AddString("Letter"), 0);
    EXPECT_EQ(sizes.AddString("A4"), 1);
    // Inserting at 0 moves the others up, giving A3, Letter, A4 at 0, 1, 2. The positions used
    // below rest on this order.
    EXPECT_EQ(sizes.InsertString(0, "A3"), 0);
    EXPECT_EQ(sizes.GetCount(), 3);
    std::string strText;
    EXPECT_TRUE(sizes.GetLBText(1, strText));
    EXPECT_EQ(strText, "Letter");
    EXPECT_FALSE(sizes.GetLBText(3, strText));
    EXPECT_EQ(sizes.GetLBTextLen(2), 2);
    EXPECT_EQ(sizes.FindStringExact(-1, "a4"), 2);
    EXPECT_EQ(sizes.FindStringExact(-1, "A5"), CB_ERR);
    EXPECT_EQ(sizes.SetItemData(2, 9), 0);
    EXPECT_EQ(sizes.GetItemData(2), 9u);
    // Position 5 is past the last item, so the call fails and nothing is selected.
    EXPECT_EQ(sizes.SetCurSel(5), CB_ERR);
    EXPECT_EQ(sizes.GetCurSel(), CB_ERR);
    EXPECT_EQ(sizes.SelectString(-1, "letter"), 1);
    EXPECT_EQ(sizes.GetCurSel(), 1);
    // The result is the number of items left, 3 - 1 = 2, not a position.
    EXPECT_EQ(sizes.DeleteString(0), 2);
    EXPECT_EQ(sizes.DeleteString(7), CB_ERR);
    sizes.ResetContent();
    EXPECT_EQ(sizes.GetCount(), 0);

    CComboBox sorted;
    ASSERT_TRUE(sorted.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_SORT,
                              Rect(10, 40, 150, 200), &m_parent, 1002));
    for (const char* psz : {"tray", "Auto", "manual", "Bypass"})
        sorted.AddString(psz);
    std::vector<std::string> vecItems;
    for (int i = 0; i < sorted.GetCount(); ++i)
    {
        sorted.GetLBText(i, strText);
        vecItems.push_back(strText);
    }
    EXPECT_EQ(vecItems, (std::vector<std::string>{"Auto", "Bypass", "manual", "tray"}));
    // Nothing the program does is reported.
    EXPECT_TRUE(m_parent.m_vecNotices.empty());
}

TEST_F(ComboBoxTest, AUserChoiceSendsCbnSelChangeAndOnlyTheClosedFieldTakesClicks)
{
    CComboBox sources;
    ASSERT_TRUE(sources.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, Rect(10, 10, 150, 200),
                               &m_parent, 1002));
    sources.AddString("Upper");
    sources.AddString("Lower");
    // Starting on the first item leaves the Down key a next one to go to. This call sends no
    // notice, so the one counted below is the key's.
    sources.SetCurSel(0);
    // Runs while the parent handles the notice, so nSeen = 1 shows that the new selection is in
    // place before it is reported.
    m_parent.m_fnRead = [](CWnd* pFrom) { return static_cast<CComboBox*>(pFrom)->GetCurSel(); };
    auto* pCombo = qobject_cast<QComboBox*>(sources.GetControlWidget());
    ASSERT_NE(pCombo, nullptr);
    pCombo->setFocus();
    QTest::keyClick(pCombo, Qt::Key_Down);
    auto vecCommands = m_parent.Of(WM_COMMAND);
    ASSERT_EQ(vecCommands.size(), 1u);
    EXPECT_EQ(vecCommands[0].nId, 1002u);
    EXPECT_EQ(vecCommands[0].nCode, CBN_SELCHANGE);
    EXPECT_EQ(vecCommands[0].nSeen, 1);

    // The template's height is the open list's: below the field the parent
    // takes the click.
    ProcessPending();
    EXPECT_LT(pCombo->height(), 60);
    // Sent to the window rather than to the combo's widget, so that Qt itself decides which widget
    // lies under the point.
    QTest::mouseClick(m_parent.GetWidget()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(40, 150));
    ASSERT_EQ(m_parent.m_vecClicks.size(), 1u);
    EXPECT_EQ(m_parent.m_vecClicks[0].y, 150);
}
} // namespace
