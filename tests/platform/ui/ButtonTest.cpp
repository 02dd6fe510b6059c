/*
 * Clicks real CButton controls with QTest and checks three things: what the parent window was
 * told, what state the button ends in and which messages its WindowProc saw. A click travels from
 * the Qt widget through the button's WindowProc to the parent, which records a notice that
 * Of(WM_COMMAND) picks out afterwards. The notices pile up during a test, so the tests either
 * count from the start or clear m_vecNotices first. Buttons made with Add belong to the fixture;
 * the subclassed buttons are locals that each test destroys before the fixture takes the parent
 * down.
 */
#include "platform/ui/Button.h"

#include "support/ControlTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <memory>

namespace
{
class ButtonTest : public ::testing::Test
{
protected:
    void SetUp() override { ShowParent(m_parent, 300, 200); }
    void TearDown() override
    {
        // The buttons go first, so that their destructors run while the parent window still
        // exists.
        m_buttons.clear();
        m_parent.DestroyWindow();
    }

    // The fixture keeps ownership and the caller borrows the pointer until TearDown. It stays good
    // when the vector grows, because only the unique_ptrs move, not the buttons. A failed Create
    // is reported but does not stop the test.
    CButton* Add(const std::string& strText, DWORD dwStyle, UINT nID, int y)
    {
        auto pButton = std::make_unique<CButton>();
        EXPECT_TRUE(pButton->Create(strText, WS_CHILD | WS_VISIBLE | dwStyle, Rect(10, y, 120, 20),
                                    &m_parent, nID));
        m_buttons.push_back(std::move(pButton));
        return m_buttons.back().get();
    }

    // Clicks 8 pixels from the left edge at half height, in the widget's own coordinates. The cast
    // is unchecked, so the window passed in has to be a CButton.
    static void ClickOn(CWnd* pButton)
    {
        QWidget* pWidget = static_cast<CButton*>(pButton)->GetControlWidget();
        QTest::mouseClick(pWidget, Qt::LeftButton, Qt::NoModifier,
                          QPoint(8, pWidget->height() / 2));
    }

    CNoticeParent m_parent;
    std::vector<std::unique_ptr<CButton>> m_buttons;
};

TEST_F(ButtonTest, AClickReachesTheParentAsBnClickedWithIdAndControl)
{
    CButton* pButton = Add("Process", BS_PUSHBUTTON, 1040, 10);
    ClickOn(pButton);
    auto vecCommands = m_parent.Of(WM_COMMAND);
    ASSERT_EQ(vecCommands.size(), 1u);
    EXPECT_EQ(vecCommands[0].nId, 1040u);
    EXPECT_EQ(vecCommands[0].nCode, BN_CLICKED);
    EXPECT_EQ(vecCommands[0].pFrom, pButton);
    EXPECT_TRUE(pButton->IsPushButton());

    // A disabled button says nothing.
    pButton->EnableWindow(FALSE);
    ClickOn(pButton);
    // The count runs from the start of the test, so a total that is still 1 means the second click
    // added nothing.
    EXPECT_EQ(m_parent.Of(WM_COMMAND).size(), 1u);
}

TEST_F(ButtonTest, CheckBoxesChangeBeforeTheyReportAndOnlyAutomaticOnesChange)
{
    struct SCase
    {
        DWORD dwKind;
        // One state for each click; the length of the list also sets how many clicks are made.
        std::vector<int> vecStatesAfterClicks;
    };
    // Three clicks take the three-state box once round its cycle, back to unchecked. The
    // BS_CHECKBOX row stays unchecked throughout, yet its three clicks must still give three
    // notices.
    const SCase kCases[] = {
        {BS_AUTOCHECKBOX, {BST_CHECKED, BST_UNCHECKED, BST_CHECKED}},
        {BS_CHECKBOX, {BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED}},
        {BS_AUTO3STATE, {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}},
    };
    int y = 10;
    for (const SCase& c : kCases)
    {
        // Drops the notices of the row before, so that the size check below counts this box's
        // clicks alone.
        m_parent.m_vecNotices.clear();
        CButton* pBox = Add("Crop", c.dwKind, 1213, y);
        // Boxes of earlier rows stay in the fixture, so the next one goes lower: 10, 40, 70.
        y += 30;
        // The parent reads the state while it handles the notice.
        m_parent.m_fnRead = [](CWnd* pFrom) { return static_cast<CButton*>(pFrom)->GetCheck(); };
        for (size_t i = 0; i < c.vecStatesAfterClicks.size(); ++i)
            ClickOn(pBox);
        auto vecCommands = m_parent.Of(WM_COMMAND);
        ASSERT_EQ(vecCommands.size(), c.vecStatesAfterClicks.size()) << c.dwKind;
        // nSeen is the state read during the notice, not afterwards. An automatic box that
        // reported first and changed later would show BST_UNCHECKED for its first click and fail
        // here.
        for (size_t i = 0; i < vecCommands.size(); ++i)
            EXPECT_EQ(vecCommands[i].nSeen, c.vecStatesAfterClicks[i]) << c.dwKind << " " << i;
    }
    // SetCheck says nothing; a plain check box takes BST_INDETERMINATE as checked.
    m_parent.m_vecNotices.clear();
    CButton* pPlain = Add("Plain", BS_AUTOCHECKBOX, 1, 150);
    pPlain->SetCheck(BST_INDETERMINATE);
    EXPECT_EQ(pPlain->GetCheck(), (int)BST_CHECKED);
    EXPECT_TRUE(m_parent.m_vecNotices.empty());
}

TEST_F(ButtonTest, AutoRadioButtonsUncheckOnlyTheirOwnGroup)
{
    // WS_GROUP opens a group that lasts until the next control with WS_GROUP, in order of
    // creation. Here 1052 to 1054 form one group and 1004 and 1005 the next, so the order of these
    // calls matters.
    CButton* pOpen = Add("Open", BS_AUTORADIOBUTTON | WS_GROUP, 1052, 0);
    CButton* pClosed = Add("Closed", BS_AUTORADIOBUTTON, 1053, 22);
    CButton* pFold = Add("Fold", BS_AUTORADIOBUTTON, 1054, 44);
    CButton* pPortrait = Add("Portrait", BS_AUTORADIOBUTTON | WS_GROUP, 1004, 66);
    CButton* pLandscape = Add("Landscape", BS_AUTORADIOBUTTON, 1005, 88);
    // One button in each group starts checked, so that a click has something to uncheck in its own
    // group and something to leave alone in the other.
    pOpen->SetCheck(BST_CHECKED);
    pPortrait->SetCheck(BST_CHECKED);

    ClickOn(pFold);
    EXPECT_EQ(pOpen->GetCheck(), (int)BST_UNCHECKED);
    EXPECT_EQ(pClosed->GetCheck(), (int)BST_UNCHECKED);
    EXPECT_EQ(pFold->GetCheck(), (int)BST_CHECKED);
    EXPECT_EQ(pPortrait->GetCheck(), (int)BST_CHECKED);

    ClickOn(pLandscape);
    EXPECT_EQ(pPortrait->GetCheck(), (int)BST_UNCHECKED);
    EXPECT_EQ(pFold->GetCheck(), (int)BST_CHECKED);

    // Clicking the checked one keeps it checked and still reports.
    m_parent.m_vecNotices.clear();
    ClickOn(pLandscape);
    EXPECT_EQ(pLandscape->GetCheck(), (int)BST_CHECKED);
    EXPECT_EQ(m_parent.Of(WM_COMMAND).size(), 1u);

    // A plain radio button does not check itself.
    CButton* pManual = Add("Manual", BS_RADIOBUTTON | WS_GROUP, 1010, 110);
    ClickOn(pManual);
    EXPECT_EQ(pManual->GetCheck(), (int)BST_UNCHECKED);
}

// A button that takes the mouse messages itself, as the compare button does.
class CHoldButton : public CButton
{
public:
    // While this is false, a press is recorded and then kept from CButton.
    bool m_bPassDown = false;
    std::vector<UINT> m_vecSeen;

    // Records the message before deciding what to do with it. A withheld press ends here with 0;
    // releases and double clicks go on to the base class whatever m_bPassDown says.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_LBUTTONDBLCLK)
        {
            m_vecSeen.push_back(message);
            if (message == WM_LBUTTONDOWN && !m_bPassDown)
                return 0;
        }
        return CButton::WindowProc(message, wParam, lParam);
    }
};

TEST_F(ButtonTest, MouseMessagesComeFirstAndOnlyTheDefaultHandlingPressesTheButton)
{
    CHoldButton hold;
    ASSERT_TRUE(
        hold.Create("Compare", WS_CHILD | WS_VISIBLE, Rect(10, 10, 100, 24), &m_parent, 1019));
    ClickOn(&hold);
    // The release is still seen, since only the press is withheld.
    EXPECT_EQ(hold.m_vecSeen, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    // The press was kept from the button, so it never clicked.
    EXPECT_TRUE(m_parent.Of(WM_COMMAND).empty());

    hold.m_bPassDown = true;
    hold.m_vecSeen.clear();
    // Press and release are sent separately, so that BST_PUSHED can be read while the button is
    // down.
    QWidget* pWidget = hold.GetControlWidget();
    QTest::mousePress(pWidget, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(hold.GetState() & BST_PUSHED);
    QTest::mouseRelease(pWidget, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(hold.GetState() & BST_PUSHED);
    // The withheld click left the count at 0, so this single notice comes from the press that was
    // passed on.
    EXPECT_EQ(m_parent.Of(WM_COMMAND).size(), 1u);

    // A widget's double click in QTest holds the button until its release.
    QTest::mouseDClick(pWidget, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(pWidget, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // Only the presence of the double click is checked, not its place among the other messages.
    EXPECT_NE(std::find(hold.m_vecSeen.begin(), hold.m_vecSeen.end(), (UINT)WM_LBUTTONDBLCLK),
              hold.m_vecSeen.end());
    hold.DestroyWindow();
}

TEST_F(ButtonTest, APressThatGetsNoReleaseEndsWithCaptureChanged)
{
    // What the button hears of its capture; a press it keeps from the
    // default handling holds nothing.
    class CCaptureButton : public CButton
    {
    public:
        bool m_bPassDown = true;
        // Counted before the message goes on to the base class, which gets it in any case.
        int m_nCaptureChanges = 0;
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            if (message == WM_CAPTURECHANGED)
                ++m_nCaptureChanges;
            if (message == WM_LBUTTONDOWN && !m_bPassDown)
                return 0;
            return CButton::WindowProc(message, wParam, lParam);
        }
    };
    struct SRow
    {
        const char* what;
        bool passDown;
        // Takes the press away without a release. It may act on something other than the button,
        // as the row that disables the parent does.
        std::function<void(CButton&)> lose;
        // How many WM_CAPTURECHANGED messages must have arrived once lose has run.
        int changes;
    };
    const SRow rows[] = {
        {"hidden", true, [](CButton& b) { b.ShowWindow(SW_HIDE); }, 1},
        {"disabled", true, [](CButton& b) { b.EnableWindow(FALSE); }, 1},
        {"parent disabled", true, [this](CButton&) { m_parent.EnableWindow(FALSE); }, 1},
        {"window deactivated", true,
         [](CButton& b)
         {
             // The event is sent straight to the widget, so no second window has to take the
             // activation.
             QEvent deactivate(QEvent::WindowDeactivate);
             QApplication::sendEvent(b.GetControlWidget(), &deactivate);
         },
         1},
        {"press kept from the button", false, [](CButton& b) { b.ShowWindow(SW_HIDE); }, 0},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.what);
        // The "parent disabled" row leaves the parent disabled, and a button in a disabled parent
        // gets no mouse press, so each row starts by enabling it again.
        m_parent.EnableWindow(TRUE);
        CCaptureButton button;
        button.m_bPassDown = row.passDown;
        ASSERT_TRUE(button.Create("Compare", WS_CHILD | WS_VISIBLE, Rect(10, 10, 100, 24),
                                  &m_parent, 1019));
        QWidget* pWidget = button.GetControlWidget();
        QTest::mousePress(pWidget, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        // The press alone must not count; the change comes with the loss.
        EXPECT_EQ(0, button.m_nCaptureChanges);
        row.lose(button);
        EXPECT_EQ(row.changes, button.m_nCaptureChanges);
        // Once only, and a release that comes later changes nothing.
        button.ShowWindow(SW_HIDE);
        EXPECT_EQ(row.changes, button.m_nCaptureChanges);
        button.DestroyWindow();
    }
    m_parent.EnableWindow(TRUE);

    // A press with its release holds nothing afterwards.
    CCaptureButton button;
    ASSERT_TRUE(
        button.Create("Compare", WS_CHILD | WS_VISIBLE, Rect(10, 10, 100, 24), &m_parent, 1019));
    ClickOn(&button);
    button.ShowWindow(SW_HIDE);
    EXPECT_EQ(0, button.m_nCaptureChanges);
    button.DestroyWindow();
}

TEST_F(ButtonTest, GroupBoxesLetClicksThroughToTheParent)
{
    CButton* pGroup = Add("Paper", BS_GROUPBOX, 65535, 10);
    EXPECT_TRUE(pGroup->IsGroupBox());
    // Through the window, so that Qt finds the widget under the point.
    QTest::mouseClick(m_parent.GetWidget()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(60, 20));
    // The parent's own record shows that the click fell through the group box.
    ASSERT_EQ(m_parent.m_vecClicks.size(), 1u);
    EXPECT_EQ(m_parent.m_vecClicks[0].x, 60);
    EXPECT_TRUE(m_parent.Of(WM_COMMAND).empty());
    pGroup->SetWindowText("Copies");
    EXPECT_EQ(pGroup->GetWindowText(), "Copies");
}
} // namespace
