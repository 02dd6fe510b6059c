/*
 * Checks that input is offered to PreTranslateMessage before it is delivered, starting at the
 * window it is aimed at and going up through the parents to the top-level window. Four watching
 * windows write their offers into one shared list, and a rule set on a window decides which
 * messages it takes. The tests send Qt events and compare the order of the offers with the
 * messages the leaf received, so both records are emptied once the windows are up. Qt widgets
 * inside a window and popup menus are covered at the end.
 */
#include "platform/ui/PreTranslate.h"
#include "WndTestSupport.h"
#include "platform/ui/InputState.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QSlider>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace
{
// A window that notes every message offered to it before delivery and
// takes those its rule says.
class CWatchingWnd : public CRecordingWnd
{
public:
    std::string m_strName;
    // Not owned: the fixture's list, shared by its four windows so that the entries keep the order
    // of the offers across them.
    std::vector<std::string>* m_pOffers = nullptr;
    // Returns true for a message to be taken; while it is empty the window takes nothing.
    std::function<bool(const MSG&)> m_take;

    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        // The offer is noted before the rule is asked, so a taken message is in the list too. An
        // entry reads window, message, wParam, target text: the A key down offered to middle for
        // leaf gives "middle:256:65:leaf". Mouse moves are left out, so they cannot disturb the
        // counts.
        if (m_pOffers != nullptr && pMsg->message != WM_MOUSEMOVE)
            m_pOffers->push_back(m_strName + ":" + std::to_string(pMsg->message) + ":" +
                                 std::to_string(pMsg->wParam) + ":" +
                                 (pMsg->hwnd ? pMsg->hwnd->GetWindowText() : std::string()));
        return m_take && m_take(*pMsg) ? TRUE : FALSE;
    }
};

// owner (top-level) <- top (top-level, owned) <- middle <- leaf.
class PreTranslateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CInputState::Reset();
        InstallForeignInputRouting();
        CWatchingWnd* windows[] = {&m_owner, &m_top, &m_middle, &m_leaf};
        const char* names[] = {"owner", "top", "middle", "leaf"};
        for (int i = 0; i < 4; ++i)
        {
            windows[i]->m_strName = names[i];
            windows[i]->m_pOffers = &m_vecOffers;
        }
        // The order matters: each window is the parent or owner of the next and must exist before
        // it.
        ASSERT_TRUE(
            m_owner.Create(nullptr, "owner", WS_OVERLAPPED, MakeRect(0, 0, 50, 50), nullptr, 0));
        ASSERT_TRUE(
            m_top.Create(nullptr, "top", WS_OVERLAPPED, MakeRect(0, 0, 300, 200), &m_owner, 0));
        ASSERT_TRUE(m_middle.Create(nullptr, "middle", WS_CHILD | WS_VISIBLE,
                                    MakeRect(0, 0, 200, 150), &m_top, 1));
        ASSERT_TRUE(m_leaf.Create(nullptr, "leaf", WS_CHILD | WS_VISIBLE, MakeRect(10, 10, 100, 80),
                                  &m_middle, 2));
        m_top.ShowWindow(SW_SHOW);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_top.GetWidget()));
        // Creating and showing the windows may leave messages and offers behind; the tests compare
        // exact lists and counts, so they start empty.
        m_leaf.m_vecMessages.clear();
        m_vecOffers.clear();
    }

    void TearDown() override { CInputState::Reset(); }

    void Key(QWidget* pTarget, int nKey, const QString& text)
    {
        // Only a press is sent, with no release. sendEvent returns after the event is handled, so
        // the results can be checked at once.
        QKeyEvent press(QEvent::KeyPress, nKey, Qt::NoModifier, text);
        QApplication::sendEvent(pTarget, &press);
    }

    // Declared before the windows so that it is destroyed after them, as they keep a pointer to
    // it.
    std::vector<std::string> m_vecOffers;
    CWatchingWnd m_owner, m_top, m_middle, m_leaf;
};

TEST_F(PreTranslateTest, InputIsOfferedUpToTheTopLevelWindowBeforeDelivery)
{
    Key(m_leaf.GetClientWidget(), Qt::Key_A, "a");
    // The key down carries the key code, 65 for A, and the character message the character itself,
    // 97 for a.
    const std::string kDown = std::to_string(WM_KEYDOWN) + ":65:leaf";
    const std::string kChar = std::to_string(WM_CHAR) + ":97:leaf";
    // The owner of the top-level window is not its parent: it is not asked.
    EXPECT_EQ(m_vecOffers,
              (std::vector<std::string>{"leaf:" + kDown, "middle:" + kDown, "top:" + kDown,
                                        "leaf:" + kChar, "middle:" + kChar, "top:" + kChar}));
    EXPECT_EQ(m_leaf.Only({WM_KEYDOWN, WM_CHAR}).size(), 2u);
}

TEST_F(PreTranslateTest, ATakenKeyDownTakesItsCharactersAndATakenCharacterOnlyItself)
{
    m_middle.m_take = [](const MSG& msg) { return msg.message == WM_KEYDOWN && msg.wParam == 'A'; };
    Key(m_leaf.GetClientWidget(), Qt::Key_A, "a");
    EXPECT_TRUE(m_leaf.Only({WM_KEYDOWN, WM_CHAR}).empty());
    EXPECT_EQ(m_vecOffers.size(), 2u) << "leaf and middle saw the key down, nobody a character";

    // The key down now passes, so the leaf gets it and loses just the character.
    m_middle.m_take = [](const MSG& msg) { return msg.message == WM_CHAR && msg.wParam == '+'; };
    Key(m_leaf.GetClientWidget(), Qt::Key_Plus, "+");
    ASSERT_EQ(m_leaf.Only({WM_KEYDOWN}).size(), 1u);
    EXPECT_TRUE(m_leaf.Only({WM_CHAR}).empty());
}

TEST_F(PreTranslateTest, MouseButtonsAndTheWheelCanBeTakenToo)
{
    m_top.m_take = [](const MSG& msg)
    { return msg.message == WM_LBUTTONDOWN || msg.message == WM_MOUSEWHEEL; };
    QWidget* pLeaf = m_leaf.GetClientWidget();
    QTest::mousePress(pLeaf, Qt::LeftButton, {}, QPoint(5, 6));
    QTest::mouseRelease(pLeaf, Qt::LeftButton, {}, QPoint(5, 6));
    QWheelEvent wheel(QPointF(5, 6), QPointF(pLeaf->mapToGlobal(QPoint(5, 6))), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(pLeaf, &wheel);
    EXPECT_TRUE(m_leaf.Only({WM_LBUTTONDOWN, WM_MOUSEWHEEL}).empty());
    // The rule does not name the release, so it still arrives although its press was taken.
    EXPECT_EQ(m_leaf.Only({WM_LBUTTONUP}).size(), 1u);
    // The colons on both sides keep the number from matching part of a longer one.
    const std::string kDown = ":" + std::to_string(WM_LBUTTONDOWN) + ":";
    // Three offers, one each for leaf, middle and top: the top window takes the press last, after
    // the other two have let it pass.
    EXPECT_EQ(std::count_if(m_vecOffers.begin(), m_vecOffers.end(),
                            [&](const std::string& s)
                            { return s.find(kDown) != std::string::npos; }),
              3);
}

TEST_F(PreTranslateTest, QtWidgetsInsideAWindowAreOfferedFromThatWindowButPopupsAreNot)
{
    // The slider belongs to the leaf's widget, which deletes it as its Qt parent.
    auto* pSlider = new QSlider(Qt::Horizontal, m_leaf.GetClientWidget());
    pSlider->setRange(0, 10);
    pSlider->show();
    m_top.m_take = [](const MSG& msg) {
        return msg.message == WM_MOUSEWHEEL ||
               (msg.message == WM_KEYDOWN && msg.wParam == VK_RIGHT);
    };
    Key(pSlider, Qt::Key_Right, QString());
    EXPECT_EQ(pSlider->value(), 0) << "the key was taken before the slider saw it";
    QWheelEvent wheel(QPointF(5, 5), QPointF(pSlider->mapToGlobal(QPoint(5, 5))), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(pSlider, &wheel);
    EXPECT_EQ(pSlider->value(), 0);
    ASSERT_FALSE(m_vecOffers.empty());
    EXPECT_EQ(m_vecOffers.front().substr(0, 5), "leaf:") << "offered from the nearest window";
    // With the rule gone the same key moves the slider by one step, which shows that the rule was
    // what held it at 0 before.
    m_top.m_take = nullptr;
    Key(pSlider, Qt::Key_Right, QString());
    EXPECT_EQ(pSlider->value(), 1);

    // A popup is a window of its own: its keys are its own.
    m_vecOffers.clear();
    // The menu has the leaf's widget as its Qt parent, yet this must not lead its keys to the
    // leaf.
    QMenu menu(m_leaf.GetClientWidget());
    menu.addAction("x");
    Key(&menu, Qt::Key_Down, QString());
    EXPECT_TRUE(m_vecOffers.empty());
}
} // namespace
