/*
 * Drives an edit box from both ends: as the program, through the window calls, and as the user,
 * through key clicks on the QLineEdit inside it. The parent window records the notices the box
 * sends, so a test can compare the text, the count of EN_CHANGE and what a handler could read at
 * that moment.
 */
#include "platform/ui/Edit.h"

#include "support/ControlTestSupport.h"

#include <QLineEdit>
#include <QTest>

namespace
{
class EditTest : public ::testing::Test
{
protected:
    void SetUp() override { ShowParent(m_parent, 300, 120); }
    void TearDown() override { m_parent.DestroyWindow(); }

    size_t Changes() const
    {
        size_t n = 0;
        // WM_COMMAND carries other notices too, such as those for focus, so the code decides what
        // counts as a change.
        for (const auto& notice : m_parent.Of(WM_COMMAND))
            n += notice.nCode == EN_CHANGE ? 1 : 0;
        return n;
    }

    CNoticeParent m_parent;
};

TEST_F(EditTest, TypingAndSettingBothReportEnChangeAndTheTextFollows)
{
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, Rect(10, 10, 120, 22), &m_parent,
                            1055, "start"));
    // The first text comes without a notice.
    EXPECT_EQ(Changes(), 0u);
    EXPECT_EQ(edit.GetWindowText(), "start");

    m_parent.m_fnRead = [](CWnd* pFrom) { return (int)pFrom->GetWindowText().size(); };
    edit.SetWindowText("75");
    EXPECT_EQ(Changes(), 1u);
    // "75" has two characters, so a handler that still read the old "start" would report 5.
    EXPECT_EQ(m_parent.Of(WM_COMMAND).back().nSeen, 2);

    QLineEdit* pLine = qobject_cast<QLineEdit*>(edit.GetControlWidget());
    ASSERT_NE(pLine, nullptr);
    pLine->setFocus();
    pLine->selectAll();
    QTest::keyClicks(pLine, "abc");
    EXPECT_EQ(edit.GetWindowText(), "abc");
    // One notice from SetWindowText and one for each typed letter make 4; replacing the selection
    // may add more.
    EXPECT_GE(Changes(), 4u);
    // The handler already reads the typed text.
    EXPECT_EQ(m_parent.Of(WM_COMMAND).back().nSeen, 3);
}

TEST_F(EditTest, NumberAndReadOnlyBoxesRefuseWhatTheyMust)
{
    CEdit number;
    ASSERT_TRUE(
        number.Create(WS_CHILD | WS_VISIBLE | ES_NUMBER, Rect(10, 10, 120, 22), &m_parent, 1020));
    QLineEdit* pLine = qobject_cast<QLineEdit*>(number.GetControlWidget());
    pLine->setFocus();
    QTest::keyClicks(pLine, "1a2-3");
    EXPECT_EQ(number.GetWindowText(), "123");

    CEdit readOnly;
    ASSERT_TRUE(readOnly.Create(WS_CHILD | WS_VISIBLE | ES_READONLY, Rect(10, 50, 120, 22),
                                &m_parent, 1039, "fixed"));
    QLineEdit* pFixed = qobject_cast<QLineEdit*>(readOnly.GetControlWidget());
    pFixed->setFocus();
    QTest::keyClicks(pFixed, "xyz");
    EXPECT_EQ(readOnly.GetWindowText(), "fixed");
    // The program may still set it, and may lift the restriction.
    readOnly.SetWindowText("changed");
    EXPECT_EQ(pFixed->text().toStdString(), "changed");
    readOnly.SetReadOnly(FALSE);
    EXPECT_FALSE(readOnly.GetStyle() & ES_READONLY);
    // Setting the text left the cursor at its end, so the typed character is appended.
    QTest::keyClicks(pFixed, "!");
    EXPECT_EQ(readOnly.GetWindowText(), "changed!");
}
} // namespace
