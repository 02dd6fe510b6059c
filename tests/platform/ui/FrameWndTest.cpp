/*
 * Tests the frame window: its menu bar, accelerator keys, docked bars and stored placement. A menu
 * and a key table are loaded from a script text, and a frame subclass records its messages and the
 * commands that get through. A command from a menu, a key or the program arrives as WM_COMMAND, is
 * checked by the enabling pass and then reaches OnCmdMsg, so comparing the two records shows where
 * it stopped. Tests that need a visible frame begin with CreateShown, which also empties the
 * message record.
 */
#include "platform/ui/FrameWnd.h"
#include "WndTestSupport.h"
#include "platform/ui/InputState.h"
#include "platform/ui/ResourceScript.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace
{
// The script below repeats these numbers as plain text, so a change here must be made there too.
constexpr UINT ID_OPEN = 101;
constexpr UINT ID_SAVE = 102;
constexpr UINT ID_FIT = 103;
constexpr UINT ID_HAND = 104;
constexpr UINT MENU_ID = 7401;
constexpr UINT TABLE_ID = 7402;

// Each popup's items are also addressed by position, counted from 0 with the separator included:
// in the first popup Save is 1 and the exit item is 3. The exit item's number is the one the tests
// reach as FRAME_CMD_EXIT.
const char* const kScript = R"(
MENU 7401
    POPUP "&File"
        ITEM "&Open...\tCtrl+O" 101
        ITEM "&Save" 102
        SEPARATOR
        ITEM "E&xit" 57665
    END
    POPUP "&View"
        ITEM "&Fit" 103
        ITEM "&Hand Tool" 104
    END
END
ACCELERATORS 7402
    CHAR "*" 103
    KEY Ctrl+O 101
END
)";

// A frame that records its messages and the commands that ran, and whose
// enabling pass answers from two sets.
class CTestFrame : public CFrameWnd
{
public:
    std::vector<SRecordedMessage> m_vecMessages;
    // The command and its code for each call of OnCmdMsg. The code is 0 from a menu and 1 from an
    // accelerator key.
    std::vector<std::pair<UINT, UINT>> m_vecRun;
    // Commands the enabling pass turns off. It is read at each pass, so a change takes effect at
    // the next one without touching the menu.
    std::set<UINT> m_setDisabled;
    std::set<UINT> m_setChecked;
    // Makes OnClose do nothing, as a program does when the user declines to leave.
    bool m_bRefuseClose = false;
    // Makes OnCreateClient fail, and with it the creation of the frame.
    bool m_bFailClient = false;
    // Owned by the frame and replaced when the client is created again.
    std::unique_ptr<CWnd> m_pPane;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Recorded before the base class handles it, so a message that is later refused, such as a
        // close, still counts.
        m_vecMessages.push_back({message, wParam, lParam});
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }

    std::vector<SRecordedMessage> Only(UINT message) const
    {
        std::vector<SRecordedMessage> vecOut;
        for (const auto& m : m_vecMessages)
            if (m.message == message)
                vecOut.push_back(m);
        return vecOut;
    }

protected:
    BOOL OnCreateClient(CREATESTRUCT* pCreate) override
    {
        if (m_bFailClient)
            return FALSE;
        m_pPane = std::make_unique<CWnd>();
        // The pane's identifier is what lets the frame find it and stretch it over the free client
        // area; the 10 by 10 given here does not last.
        return m_pPane->Create(nullptr, "pane", WS_CHILD | WS_VISIBLE, MakeRect(0, 0, 10, 10), this,
                               AFX_IDW_PANE_FIRST);
    }

    void OnUpdateCmdUI(CCmdUI* pCmdUI) override
    {
        // Enables as well as disables, so a command taken out of the set comes back at the next
        // pass.
        pCmdUI->Enable(m_setDisabled.count(pCmdUI->m_nID) == 0);
        // Check marks are set for this one command; the others get no word about them.
        if (pCmdUI->m_nID == ID_HAND)
            pCmdUI->SetCheck(m_setChecked.count(ID_HAND) ? 1 : 0);
    }

    BOOL OnCmdMsg(UINT nID, UINT nCode) override
    {
        // A command on record here has passed the enabling check; a disabled one must not get this
        // far.
        m_vecRun.emplace_back(nID, nCode);
        return CFrameWnd::OnCmdMsg(nID, nCode);
    }

    void OnClose() override
    {
        if (!m_bRefuseClose)
            CFrameWnd::OnClose();
    }
};

// Delivers a key press and release straight to a widget, with no need for it to have the focus.
// The text is given by the caller, because the character matters to some entries of the key table.
// The reset at the end keeps the key and its modifiers from counting as held in the next call.
void SendKey(QWidget* pTarget, int nKey, Qt::KeyboardModifiers modifiers, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, nKey, modifiers, text);
    QApplication::sendEvent(pTarget, &press);
    QKeyEvent release(QEvent::KeyRelease, nKey, modifiers, text);
    QApplication::sendEvent(pTarget, &release);
    CInputState::Reset();
}

class FrameWndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CInputState::Reset();
        std::string strError;
        // Must come before a frame is created with MENU_ID or loads its table, since both are
        // looked up by number.
        ASSERT_TRUE(LoadResourceScript(kScript, &strError)) << strError;
    }

    // A shown frame of 400 by 300 with the test menu and table.
    void CreateShown()
    {
        ASSERT_TRUE(m_frame.Create(nullptr, "Frame", WS_OVERLAPPEDWINDOW,
                                   MakeRect(50, 50, 400, 300), nullptr, MENU_ID));
        ASSERT_TRUE(m_frame.LoadAccelTable(TABLE_ID));
        m_frame.ShowWindow(SW_SHOW);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame.GetWidget()));
        // Drops the messages of creation and showing, so that a test's counts start from zero.
        m_frame.m_vecMessages.clear();
    }

    // Null when the frame has no menu bar, as after SetMenu(nullptr).
    QMenuBar* MenuBar() const { return qobject_cast<QMenuBar*>(m_frame.GetMenuBarWidget()); }

    // Opens popup nIndex of the menu bar with a click, as the user does.
    QMenu* OpenPopup(int nIndex)
    {
        QMenuBar* pBar = MenuBar();
        QAction* pAction = pBar->actions().at(nIndex);
        // The click goes to the middle of the title. Its place is asked from the bar, since it
        // depends on font and style.
        QTest::mouseClick(pBar, Qt::LeftButton, {}, pBar->actionGeometry(pAction).center());
        // The popup is taken from the frame's own menu object, so a click that opened another one
        // would fail the check below.
        QMenu* pMenu = m_frame.GetMenu()->GetSubMenu(nIndex)->GetQtMenu();
        EXPECT_TRUE(pMenu != nullptr && pMenu->isVisible());
        return pMenu;
    }

    // The item must belong to the popup that is passed in and that popup must be open: the click
    // lands where the popup says the item lies.
    void ClickItem(QMenu* pMenu, UINT nID)
    {
        QAction* pAction = m_frame.GetMenu()->GetItemAction(nID);
        ASSERT_NE(pAction, nullptr);
        QTest::mouseClick(pMenu, Qt::LeftButton, {}, pMenu->actionGeometry(pAction).center());
    }

    CTestFrame m_frame;
};

TEST_F(FrameWndTest, TheMenuBarLiesAboveTheClientAreaAndThePaneFillsIt)
{
    CreateShown();
    QMenuBar* pBar = MenuBar();
    ASSERT_NE(pBar, nullptr);
    EXPECT_TRUE(pBar->isVisible());
    ASSERT_EQ(pBar->actions().size(), 2);
    EXPECT_EQ(pBar->actions().at(0)->text(), "&File");
    // Measured and not assumed, as the height depends on style and font. With a bar of 22 pixels,
    // for example, the client area would be 278 high.
    const int nBarHeight = pBar->height();
    EXPECT_GT(nBarHeight, 0);
    RECT rcClient;
    m_frame.GetClientRect(&rcClient);
    EXPECT_EQ(rcClient.right, 400);
    EXPECT_EQ(rcClient.bottom, 300 - nBarHeight);
    // The client widget starts right below the bar, so client coordinates have their zero under
    // the menu and not at the window's top.
    EXPECT_EQ(m_frame.GetClientWidget()->y(), nBarHeight);
    // WM_CREATE already saw the client area without the bar.
    RECT rcPane;
    // Converted to client coordinates, so the pane's top must be 0 although the bar lies above it.
    m_frame.m_pPane->GetWindowRect(&rcPane);
    m_frame.ScreenToClient(&rcPane);
    EXPECT_EQ(rcPane.left, 0);
    EXPECT_EQ(rcPane.top, 0);
    EXPECT_EQ(rcPane.right, 400);
    EXPECT_EQ(rcPane.bottom, 300 - nBarHeight);

    // Removing the menu gives its room back to the client area.
    m_frame.SetMenu(nullptr);
    // Runs the event loop once, so that the layout after the menu's removal is done before it is
    // measured.
    QTest::qWait(1);
    m_frame.GetClientRect(&rcClient);
    EXPECT_EQ(rcClient.bottom, 300);
    EXPECT_EQ(m_frame.GetMenuBarWidget(), nullptr);
}

// One frame object goes through two failed creations and then a good one: a failure must leave no
// window behind and must not spoil the object for another try.
TEST_F(FrameWndTest, CreationFailsForAMissingMenuOrAFailedClient)
{
    EXPECT_FALSE(
        m_frame.Create(nullptr, "", WS_OVERLAPPEDWINDOW, MakeRect(0, 0, 100, 100), nullptr, 7499));
    EXPECT_FALSE(m_frame.IsWindow());
    m_frame.m_bFailClient = true;
    EXPECT_FALSE(m_frame.Create(nullptr, "", WS_OVERLAPPEDWINDOW, MakeRect(0, 0, 100, 100), nullptr,
                                MENU_ID));
    EXPECT_FALSE(m_frame.IsWindow());
    m_frame.m_bFailClient = false;
    // Menu number 0 asks for no menu, unlike 7499 above, which names one that is not in the script
    // and fails.
    ASSERT_TRUE(m_frame.Create(nullptr, "Title", WS_OVERLAPPEDWINDOW, MakeRect(0, 0, 100, 100),
                               nullptr, 0));
    EXPECT_EQ(m_frame.GetMenuBarWidget(), nullptr);
    EXPECT_EQ(m_frame.GetWidget()->windowTitle(), "Title");
    m_frame.SetWindowText("Other");
    EXPECT_EQ(m_frame.GetWidget()->windowTitle(), "Other");
}

TEST_F(FrameWndTest, OpeningAPopupRunsTheEnablingPassFirstAndAnItemSendsItsCommand)
{
    CreateShown();
    // Set before the popup opens. The menu itself is not touched, so the greyed item and the check
    // mark can come from nowhere but the pass that opening runs.
    m_frame.m_setDisabled = {ID_SAVE};
    m_frame.m_setChecked = {ID_HAND};
    QMenu* pFile = OpenPopup(0);
    ASSERT_NE(pFile, nullptr);
    const auto vecInit = m_frame.Only(WM_INITMENUPOPUP);
    ASSERT_EQ(vecInit.size(), 1u);
    // The message carries the popup's menu object in wParam and its position in the bar in the low
    // word of lParam, here 0 for the first.
    EXPECT_EQ(vecInit[0].wParam, (WPARAM)m_frame.GetMenu()->GetSubMenu(0));
    EXPECT_EQ(LOWORD((uintptr_t)vecInit[0].lParam), 0);
    EXPECT_FALSE(m_frame.GetMenu()->GetItemAction(ID_SAVE)->isEnabled());
    EXPECT_EQ(m_frame.GetMenu()->GetMenuState(ID_SAVE, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_TRUE(m_frame.GetMenu()->GetItemAction(ID_OPEN)->isEnabled());

    // A click on a greyed item does nothing; on an enabled one, its command.
    ClickItem(pFile, ID_SAVE);
    // The click on the greyed item before must have left the popup open, or this one would miss.
    ClickItem(pFile, ID_OPEN);
    ASSERT_EQ(m_frame.Only(WM_COMMAND).size(), 1u);
    EXPECT_EQ(m_frame.Only(WM_COMMAND)[0].wParam, MAKEWPARAM(ID_OPEN, 0));
    EXPECT_EQ(m_frame.m_vecRun, (std::vector<std::pair<UINT, UINT>>{{ID_OPEN, 0}}));

    // Check marks come from the pass, and a click does not flip them.
    QMenu* pView = OpenPopup(1);
    QAction* pHand = m_frame.GetMenu()->GetItemAction(ID_HAND);
    // Qt flips a checkable action when it is clicked. The set still holds ID_HAND, so the mark
    // must stay through the click below, and the command alone may change it.
    EXPECT_TRUE(pHand->isChecked());
    ClickItem(pView, ID_HAND);
    EXPECT_TRUE(pHand->isChecked());
    EXPECT_EQ(m_frame.GetMenu()->GetMenuState(ID_HAND, MF_BYCOMMAND), MF_CHECKED);
    EXPECT_EQ(m_frame.m_vecRun.back(), std::make_pair(ID_HAND, 0u));
}

TEST_F(FrameWndTest, ADisabledCommandDoesNothingWhateverItsSource)
{
    CreateShown();
    // The three sources that follow all lead to the same command, so the same frame can be asked
    // with it disabled and then enabled.
    QAction* pOpen = m_frame.GetMenu()->GetItemAction(ID_OPEN);
    auto fromMenu = [&]()
    {
        // An item left enabled from before the command was disabled.
        pOpen->setEnabled(true);
        // Qt ignores trigger() on a disabled action. Without enabling it first, the command would
        // stop in Qt and the frame's own check would not be tested.
        pOpen->trigger();
    };
    // 0x0F is the control character a keyboard gives for Ctrl+O, O being the 15th letter.
    auto fromKey = [&]()
    { SendKey(m_frame.GetWidget(), Qt::Key_O, Qt::ControlModifier, QString(QChar(0x0F))); };
    auto fromProgram = [&]() { m_frame.SendMessage(WM_COMMAND, MAKEWPARAM(ID_OPEN, 0), 0); };

    m_frame.m_setDisabled = {ID_OPEN};
    fromMenu();
    fromKey();
    fromProgram();
    EXPECT_EQ(m_frame.Only(WM_COMMAND).size(), 3u) << "each source did send the command";
    // Three messages arrived and none ran: the check belongs to the frame's handling of the
    // command, not to the source.
    EXPECT_TRUE(m_frame.m_vecRun.empty());
    EXPECT_FALSE(m_frame.IsCommandEnabled(ID_OPEN));

    m_frame.m_setDisabled.clear();
    fromMenu();
    fromKey();
    fromProgram();
    // The codes tell the sources apart: 0 from the menu, 1 from the key, and 0 again as the
    // program sent it.
    EXPECT_EQ(m_frame.m_vecRun,
              (std::vector<std::pair<UINT, UINT>>{{ID_OPEN, 0}, {ID_OPEN, 1}, {ID_OPEN, 0}}));
}

TEST_F(FrameWndTest, HandlersAndTheExitCommandRunThroughTheFrame)
{
    // The handlers of a plain frame answer the pass and run the command.
    CFrameWnd plain;
    ASSERT_TRUE(
        plain.Create(nullptr, "", WS_OVERLAPPEDWINDOW, MakeRect(0, 0, 100, 100), nullptr, 0));
    int nRuns = 0;
    bool bEnabled = false;
    plain.SetCommandHandler(ID_SAVE, [&]() { ++nRuns; });
    // The flag is captured by reference, so changing it further down changes the answer without
    // setting a new handler.
    plain.SetUpdateHandler(ID_SAVE, [&](CCmdUI* pCmdUI) { pCmdUI->Enable(bEnabled); });
    EXPECT_FALSE(plain.IsCommandEnabled(ID_SAVE));
    EXPECT_TRUE(plain.IsCommandEnabled(ID_FIT)) << "what no one disables is enabled";
    // A handler is in place, but the command is disabled at this moment, so the count must stay at
    // 0.
    plain.SendMessage(WM_COMMAND, MAKEWPARAM(ID_SAVE, 0), 0);
    EXPECT_EQ(nRuns, 0);
    bEnabled = true;
    plain.SendMessage(WM_COMMAND, MAKEWPARAM(ID_SAVE, 1), 0);
    EXPECT_EQ(nRuns, 1);
    // Control notices (codes above 1) are not commands.
    plain.SendMessage(WM_COMMAND, MAKEWPARAM(ID_SAVE, 0x300), 0);
    EXPECT_EQ(nRuns, 1);
    // An empty function takes the handler away; the command is still enabled by the flag, so the
    // unchanged count is due to that alone.
    plain.SetCommandHandler(ID_SAVE, nullptr);
    plain.SendMessage(WM_COMMAND, MAKEWPARAM(ID_SAVE, 0), 0);
    EXPECT_EQ(nRuns, 1);

    CreateShown();
    m_frame.m_bRefuseClose = true;
    // The exit command does not destroy the frame itself but sends WM_CLOSE, which gives OnClose
    // its chance to refuse.
    m_frame.SendMessage(WM_COMMAND, MAKEWPARAM(FRAME_CMD_EXIT, 0), 0);
    EXPECT_EQ(m_frame.Only(WM_CLOSE).size(), 1u);
    EXPECT_TRUE(m_frame.IsWindow()) << "the frame refused to close";
    // Closing through Qt, as the window's close button does, must go by the same WM_CLOSE, hence
    // the count of 2.
    m_frame.GetWidget()->close();
    EXPECT_TRUE(m_frame.IsWindow());
    EXPECT_EQ(m_frame.Only(WM_CLOSE).size(), 2u);
    m_frame.m_bRefuseClose = false;
    QMenu* pFile = OpenPopup(0);
    ClickItem(pFile, FRAME_CMD_EXIT);
    EXPECT_FALSE(m_frame.IsWindow());
}

TEST_F(FrameWndTest, EveryKeyOfTheFrameAndItsChildrenMeetsTheTableFirst)
{
    CreateShown();
    CRecordingWnd child;
    // The child is placed in the pane, two levels below the frame, so the frame has to see keys
    // that were sent to a window deeper down.
    ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD | WS_VISIBLE, MakeRect(0, 0, 100, 50),
                             m_frame.m_pPane.get(), 5));
    // A Qt widget inside a window of the layer, as controls are.
    auto* pEdit = new QLineEdit(child.GetClientWidget());
    pEdit->show();
    child.m_vecMessages.clear();

    struct SCase
    {
        const char* pszWhat;
        int nKey;
        Qt::KeyboardModifiers modifiers;
        QString text;
        UINT nCommand;
    };
    // A command of 0 means the table must leave the key alone. The entry for "*" is made by
    // character, so the key may come from the pad or with Shift. The entry for Ctrl+O is made by
    // key, and there an extra Shift makes it a different key.
    const SCase cases[] = {
        {"* of the numeric pad", Qt::Key_Asterisk, Qt::KeypadModifier, "*", ID_FIT},
        {"* of the main keyboard", Qt::Key_Asterisk, Qt::ShiftModifier, "*", ID_FIT},
        {"Ctrl+O", Qt::Key_O, Qt::ControlModifier, QString(QChar(0x0F)), ID_OPEN},
        {"Ctrl+Shift+O", Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier, QString(QChar(0x0F)),
         0},
        {"a", Qt::Key_A, Qt::NoModifier, "a", 0},
    };
    // The frame, a window inside it and a plain Qt widget inside that: the table must come first
    // for all three.
    QWidget* const targets[] = {m_frame.GetWidget(), child.GetClientWidget(), pEdit};
    for (QWidget* pTarget : targets)
    {
        for (const SCase& c : cases)
        {
            m_frame.m_vecRun.clear();
            child.m_vecMessages.clear();
            pEdit->clear();
            SendKey(pTarget, c.nKey, c.modifiers, c.text);
            const std::string strWhere =
                std::string(c.pszWhat) + " in " + pTarget->metaObject()->className();
            // A key entry such as Ctrl+O is settled at the key press, so the child may see neither
            // WM_KEYDOWN nor WM_CHAR. The "*" is known once its character is, so there its
            // WM_KEYDOWN may pass and only WM_CHAR must stay away.
            if (c.nCommand != 0)
            {
                EXPECT_EQ(m_frame.m_vecRun, (std::vector<std::pair<UINT, UINT>>{{c.nCommand, 1}}))
                    << strWhere;
                // The translated key never reaches the window or widget.
                EXPECT_TRUE(child.Only({WM_KEYDOWN, WM_CHAR}).empty() ||
                            (c.nKey == Qt::Key_Asterisk && child.Only({WM_CHAR}).empty()))
                    << strWhere;
                EXPECT_TRUE(pEdit->text().isEmpty()) << strWhere;
            }
            else
                EXPECT_TRUE(m_frame.m_vecRun.empty()) << strWhere;
        }
    }
    // Keys the table does not take are delivered as usual.
    child.m_vecMessages.clear();
    SendKey(child.GetClientWidget(), Qt::Key_A, Qt::NoModifier, "a");
    ASSERT_EQ(child.Only({WM_CHAR}).size(), 1u);
    EXPECT_EQ(child.Only({WM_CHAR})[0].wParam, (WPARAM)'a');
    pEdit->clear();
    // The edit box lies in the same frame and still has to receive ordinary typing, which the
    // table check must let through.
    SendKey(pEdit, Qt::Key_A, Qt::NoModifier, "a");
    EXPECT_EQ(pEdit->text(), "a");
    child.DestroyWindow();
}

TEST_F(FrameWndTest, AMenuTextHintAddsNoKey)
{
    // The menu says Ctrl+O, but the frame has no accelerator table.
    ASSERT_TRUE(m_frame.Create(nullptr, "Frame", WS_OVERLAPPEDWINDOW, MakeRect(50, 50, 400, 300),
                               nullptr, MENU_ID));
    m_frame.ShowWindow(SW_SHOW);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame.GetWidget()));
    QAction* pOpen = m_frame.GetMenu()->GetItemAction(ID_OPEN);
    ASSERT_NE(pOpen, nullptr);
    EXPECT_EQ(pOpen->text(), "&Open...\tCtrl+O");
    // The text after the tab is for show. A shortcut on the action would make Qt run the command
    // itself, past the accelerator table.
    EXPECT_TRUE(pOpen->shortcut().isEmpty());
    // Through Qt's own shortcut handling too, nothing runs.
    QTest::keyClick(m_frame.GetWidget(), Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(m_frame.GetWidget(), Qt::Key_Asterisk, Qt::KeypadModifier);
    // The keys above did not go through SendKey, so the input state is cleared by hand.
    CInputState::Reset();
    EXPECT_TRUE(m_frame.Only(WM_COMMAND).empty());
    EXPECT_TRUE(m_frame.m_vecRun.empty());
}

TEST_F(FrameWndTest, PopupsAreReTextedByPosition)
{
    CreateShown();
    CMenu* pMenu = m_frame.GetMenu();
    // Positions 0 and 1 in the bar. A popup has no command number, so position is the way to reach
    // it.
    const char* const texts[] = {"&Fichier", "&Affichage"};
    for (UINT i = 0; i < 2; ++i)
        ASSERT_TRUE(pMenu->ModifyMenu(i, MF_BYPOSITION | MF_STRING, 0, texts[i]));
    ASSERT_TRUE(pMenu->SetMenuItemText(ID_OPEN, "&Ouvrir...\tCtrl+O"));
    m_frame.DrawMenuBar();
    QMenuBar* pBar = MenuBar();
    EXPECT_EQ(pBar->actions().at(0)->text(), "&Fichier");
    EXPECT_EQ(pBar->actions().at(1)->text(), "&Affichage");
    EXPECT_EQ(pMenu->GetItemAction(ID_OPEN)->text(), "&Ouvrir...\tCtrl+O");
    // The popups keep their items and still open.
    QMenu* pFile = OpenPopup(0);
    ASSERT_NE(pFile, nullptr);
    // Open, Save, the separator and Exit: new texts must not add or drop items.
    EXPECT_EQ(pFile->actions().size(), 4);
    // An item that changes kind is rebuilt in its place while shown.
    ASSERT_TRUE(pMenu->ModifyMenu(ID_SAVE, MF_BYCOMMAND | MF_SEPARATOR));
    QTest::qWait(1);
    ASSERT_EQ(pFile->actions().size(), 4);
    EXPECT_TRUE(pFile->actions().at(1)->isSeparator());
    // The item is a separator now, so it is addressed by its position 1 and gets a new number,
    // 105, with its new kind.
    ASSERT_TRUE(pMenu->GetSubMenu(0)->ModifyMenu(1, MF_BYPOSITION | MF_STRING, 105, "&Close"));
    QTest::qWait(1);
    ASSERT_EQ(pFile->actions().size(), 4);
    EXPECT_EQ(pFile->actions().at(1)->text(), "&Close");
    // The shown popup and the menu must hold the same action object, or a click would go to one
    // the menu no longer knows.
    EXPECT_EQ(pFile->actions().at(1), pMenu->GetItemAction(105));
    ClickItem(pFile, 105);
    EXPECT_EQ(m_frame.m_vecRun.back(), std::make_pair(105u, 0u));
    // Greying a popup by position greys it in the bar.
    pMenu->EnableMenuItem(1, MF_BYPOSITION | MF_GRAYED);
    EXPECT_FALSE(pBar->actions().at(1)->isEnabled());
    // A new menu replaces the old one in the bar.
    auto pOther = std::make_unique<CMenu>();
    ASSERT_TRUE(pOther->CreateMenu());
    pOther->AppendPopup("&Only")->AppendMenu(MF_STRING, 106, "One");
    // The frame takes ownership. pMenu and pFile refer to the menu being replaced, so nothing
    // below uses them; the bar itself stays.
    m_frame.SetMenu(std::move(pOther));
    QTest::qWait(1);
    ASSERT_EQ(pBar->actions().size(), 1);
    EXPECT_EQ(pBar->actions().at(0)->text(), "&Only");
}

TEST_F(FrameWndTest, BarsDockAtTheEdgesAndThePaneTakesTheRest)
{
    ASSERT_TRUE(
        m_frame.Create(nullptr, "", WS_OVERLAPPEDWINDOW, MakeRect(0, 0, 400, 300), nullptr, 0));
    CWnd top1, top2, bottom, stranger;
    ASSERT_TRUE(top1.Create(nullptr, "", WS_CHILD | WS_VISIBLE, MakeRect(0, 0, 1, 1), &m_frame, 1));
    ASSERT_TRUE(top2.Create(nullptr, "", WS_CHILD | WS_VISIBLE, MakeRect(0, 0, 1, 1), &m_frame, 2));
    ASSERT_TRUE(
        bottom.Create(nullptr, "", WS_CHILD | WS_VISIBLE, MakeRect(0, 0, 1, 1), &m_frame, 3));
    ASSERT_TRUE(stranger.Create(nullptr, "", WS_OVERLAPPED, MakeRect(0, 0, 1, 1), nullptr, 0));
    // Refused because this window is not a child of the frame. The next line is refused because it
    // names no edge.
    EXPECT_FALSE(m_frame.AddControlBar(&stranger, CBRS_ALIGN_TOP, 10));
    EXPECT_FALSE(m_frame.AddControlBar(&top1, 0, 10));
    // The order of adding decides the order from the edge inwards: top1 lies outermost and top2
    // below it, although the bottom bar was added between them.
    ASSERT_TRUE(m_frame.AddControlBar(&top1, CBRS_ALIGN_TOP, 30));
    ASSERT_TRUE(m_frame.AddControlBar(&bottom, CBRS_ALIGN_BOTTOM, 20));
    ASSERT_TRUE(m_frame.AddControlBar(&top2, CBRS_ALIGN_TOP, 10));

    // Window places come in screen coordinates; turning them into client ones makes them
    // comparable with GetPaneRect.
    auto placeOf = [&](CWnd& wnd)
    {
        RECT rc;
        wnd.GetWindowRect(&rc);
        m_frame.ScreenToClient(&rc);
        return std::vector<LONG>{rc.left, rc.top, rc.right, rc.bottom};
    };
    auto paneRect = [&]()
    {
        RECT rc;
        m_frame.GetPaneRect(&rc);
        return std::vector<LONG>{rc.left, rc.top, rc.right, rc.bottom};
    };
    // The client area is 400 by 300 without a menu. The top bars take 0 to 30 and 30 to 40, the
    // bottom bar 20 rows from 280, and the pane gets 40 to 280.
    EXPECT_EQ(placeOf(top1), (std::vector<LONG>{0, 0, 400, 30}));
    EXPECT_EQ(placeOf(top2), (std::vector<LONG>{0, 30, 400, 40}));
    EXPECT_EQ(placeOf(bottom), (std::vector<LONG>{0, 280, 400, 300}));
    EXPECT_EQ(paneRect(), (std::vector<LONG>{0, 40, 400, 280}));
    EXPECT_EQ(placeOf(*m_frame.m_pPane), paneRect());

    // A hidden bar takes no room; heights change; a destroyed bar is forgotten.
    top1.ShowWindow(SW_HIDE);
    ASSERT_TRUE(m_frame.SetControlBarHeight(&bottom, 50));
    m_frame.RecalcLayout();
    // With top1 hidden, top2 moves up to 0 to 10. The bottom bar is 50 high now, so the pane ends
    // at 250.
    EXPECT_EQ(placeOf(top2), (std::vector<LONG>{0, 0, 400, 10}));
    EXPECT_EQ(paneRect(), (std::vector<LONG>{0, 10, 400, 250}));
    top2.DestroyWindow();
    m_frame.MoveWindow(0, 0, 300, 200);
    // No layout call is needed after a resize. Of 200 rows the bottom bar keeps 150 to 200, and
    // with both top bars out of the way the pane starts at 0.
    EXPECT_EQ(placeOf(bottom), (std::vector<LONG>{0, 150, 300, 200}));
    EXPECT_EQ(placeOf(*m_frame.m_pPane), (std::vector<LONG>{0, 0, 300, 150}));
    // A destroyed bar is off the list, so its height can no longer be set.
    EXPECT_FALSE(m_frame.SetControlBarHeight(&top2, 5));
}

TEST_F(FrameWndTest, ThePlacementRecordGoesAroundAndItsSizeIsChecked)
{
    CreateShown();
    WINDOWPLACEMENT placement;
    // Edges and not a size: 60 to 560 by 70 to 470 is a window of 500 by 400. The other fields
    // keep their initial values.
    placement.rcNormalPosition = {60, 70, 560, 470};
    ASSERT_TRUE(m_frame.SetWindowPlacement(&placement));
    WINDOWPLACEMENT read;
    ASSERT_TRUE(m_frame.GetWindowPlacement(&read));
    // Three 32-bit numbers, two points and a rectangle: 12 + 16 + 16 bytes.
    EXPECT_EQ(read.length, 44u);
    EXPECT_EQ(read.showCmd, (UINT)SW_SHOWNORMAL);
    EXPECT_EQ(std::vector<LONG>({read.rcNormalPosition.left, read.rcNormalPosition.top,
                                 read.rcNormalPosition.right, read.rcNormalPosition.bottom}),
              std::vector<LONG>({60, 70, 560, 470}));

    // Through the stored bytes: 44 are applied, 43 are not a placement.
    placement.rcNormalPosition = {80, 90, 680, 590};
    placement.showCmd = SW_SHOWMAXIMIZED;
    std::vector<BYTE> vecBytes = WindowPlacementToBytes(placement);
    ASSERT_EQ(vecBytes.size(), 44u);
    WINDOWPLACEMENT stored;
    // One byte short must already fail, so that a cut-off record is not read past its end.
    EXPECT_FALSE(WindowPlacementFromBytes(vecBytes.data(), 43, stored));
    ASSERT_TRUE(WindowPlacementFromBytes(vecBytes.data(), vecBytes.size(), stored));
    ASSERT_TRUE(m_frame.SetWindowPlacement(&stored));
    QTest::qWait(1);
    EXPECT_TRUE(m_frame.IsZoomed());
    ASSERT_TRUE(m_frame.GetWindowPlacement(&read));
    EXPECT_EQ(read.showCmd, (UINT)SW_SHOWMAXIMIZED);
    // Read while the frame is maximised, so these are the edges it will go back to and not the
    // ones it has.
    EXPECT_EQ(read.rcNormalPosition.left, 80);
    EXPECT_EQ(read.rcNormalPosition.bottom, 590) << "the normal rectangle outlives maximising";

    // Records that are not placements change nothing.
    const WINDOWPLACEMENT before = read;
    WINDOWPLACEMENT bad = placement;
    // Each bad record differs from a good one in one respect: a wrong length here, then a
    // rectangle of no width (100 to 100), then a right edge beyond the 16-bit range.
    bad.length = 40;
    EXPECT_FALSE(m_frame.SetWindowPlacement(&bad));
    bad = placement;
    bad.rcNormalPosition = {100, 100, 100, 300};
    EXPECT_FALSE(m_frame.SetWindowPlacement(&bad));
    bad.rcNormalPosition = {0, 0, 70000, 300};
    EXPECT_FALSE(m_frame.SetWindowPlacement(&bad));
    // The refused records must have left both the maximised state and the normal rectangle alone.
    ASSERT_TRUE(m_frame.GetWindowPlacement(&read));
    EXPECT_EQ(read.showCmd, before.showCmd);
    EXPECT_EQ(read.rcNormalPosition.left, before.rcNormalPosition.left);
}

TEST_F(FrameWndTest, APlacementOffEveryScreenComesBackOntoOne)
{
    CreateShown();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    WINDOWPLACEMENT placement;
    // Wholly to the right of the primary screen by 5000 pixels, and 400 by 300 in size. The frame
    // may be moved back, but it must keep that size.
    placement.rcNormalPosition = {screen.right() + 5000, 10, screen.right() + 5400, 310};
    ASSERT_TRUE(m_frame.SetWindowPlacement(&placement));
    WINDOWPLACEMENT read;
    ASSERT_TRUE(m_frame.GetWindowPlacement(&read));
    const QRect placed(read.rcNormalPosition.left, read.rcNormalPosition.top,
                       read.rcNormalPosition.right - read.rcNormalPosition.left,
                       read.rcNormalPosition.bottom - read.rcNormalPosition.top);
    EXPECT_TRUE(screen.intersects(placed));
    EXPECT_EQ(placed.size(), QSize(400, 300));
}

// A stored placement anyone may have damaged: corners at the ends of the
// 16-bit range are taken down to the screen, so that the window (and what
// it paints) is never larger than the screen. A frame whose minimum size
// the screen cannot hold keeps its own place instead.
TEST_F(FrameWndTest, ARestoredPlacementIsBoundedByTheScreen)
{
    CreateShown();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    WINDOWPLACEMENT placement;
    placement.rcNormalPosition = {-32767, -32767, 32767, 32767};
    ASSERT_TRUE(m_frame.SetWindowPlacement(&placement));
    WINDOWPLACEMENT read;
    ASSERT_TRUE(m_frame.GetWindowPlacement(&read));
    // The far edges are written as left plus width, because QRect::right() is the last pixel
    // inside and so one less than the right edge of a RECT.
    EXPECT_EQ(std::vector<LONG>({read.rcNormalPosition.left, read.rcNormalPosition.top,
                                 read.rcNormalPosition.right, read.rcNormalPosition.bottom}),
              std::vector<LONG>({screen.left(), screen.top(), screen.left() + screen.width(),
                                 screen.top() + screen.height()}));
    RECT client;
    m_frame.GetClientRect(&client);
    EXPECT_LE(client.right, screen.width());
    EXPECT_LE(client.bottom, screen.height());

    CTestFrame tall;
    tall.SetMessageHandler(WM_GETMINMAXINFO,
                           [&](WPARAM, LPARAM lParam) -> LRESULT
                           {
                               reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {
                                   // The least height is 100 more than the screen has, so no
                                   // placement can satisfy both limits.
                                   screen.width() / 2, screen.height() + 100};
                               return 0;
                           });
    ASSERT_TRUE(tall.Create(nullptr, "", WS_OVERLAPPEDWINDOW,
                            MakeRect(10, 20, screen.width() / 2, screen.height() + 100), nullptr,
                            MENU_ID));
    RECT before;
    tall.GetWindowRect(&before);
    placement.rcNormalPosition = {0, 0, 300, 200};
    // The 300 by 200 asked for would fit the screen but not the minimum size. The call must report
    // failure and leave the window's rectangle as it was.
    EXPECT_FALSE(tall.SetWindowPlacement(&placement));
    RECT after;
    tall.GetWindowRect(&after);
    EXPECT_EQ(std::vector<LONG>({after.left, after.top, after.right, after.bottom}),
              std::vector<LONG>({before.left, before.top, before.right, before.bottom}));
    tall.DestroyWindow();
}

TEST_F(FrameWndTest, TheFirstShowLetsTheFramePlaceItselfBeforeItIsSeen)
{
    // Starts as true, so the check below also fails if the handler is not called.
    bool bWasVisible = true;
    // Set before creation so that no show message can be missed.
    m_frame.SetMessageHandler(WM_SHOWWINDOW,
                              [&](WPARAM wParam, LPARAM) -> LRESULT
                              {
                                  // A zero wParam tells of hiding, when there is no place to
                                  // choose.
                                  if (!wParam)
                                      return 0;
                                  bWasVisible = m_frame.GetWidget()->isVisible();
                                  WINDOWPLACEMENT placement;
                                  placement.rcNormalPosition = {30, 40, 630, 540};
                                  m_frame.SetWindowPlacement(&placement);
                                  return 0;
                              });
    ASSERT_TRUE(m_frame.Create(nullptr, "", WS_OVERLAPPEDWINDOW, MakeRect(0, 0, 200, 200), nullptr,
                               MENU_ID));
    EXPECT_TRUE(m_frame.Only(WM_SHOWWINDOW).empty());
    m_frame.ShowWindow(SW_SHOW);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame.GetWidget()));
    ASSERT_EQ(m_frame.Only(WM_SHOWWINDOW).size(), 1u);
    EXPECT_FALSE(bWasVisible);
    RECT rc;
    m_frame.GetWindowRect(&rc);
    // 30 to 630 and 40 to 540 give 600 by 500. The 200 by 200 from creation is gone, so the
    // placement made inside the handler held through the show.
    EXPECT_EQ(rc.right - rc.left, 600);
    EXPECT_EQ(rc.bottom - rc.top, 500);
    m_frame.ShowWindow(SW_SHOW);
    EXPECT_EQ(m_frame.Only(WM_SHOWWINDOW).size(), 1u) << "only a change of visibility tells";
}

TEST_F(FrameWndTest, AMinimisedFrameIsRestoredAndBroughtForward)
{
    CreateShown();
    m_frame.ShowWindow(SW_MINIMIZE);
    EXPECT_TRUE(m_frame.IsIconic());
    WINDOWPLACEMENT read;
    ASSERT_TRUE(m_frame.GetWindowPlacement(&read));
    EXPECT_EQ(read.showCmd, (UINT)SW_SHOWMINIMIZED);
    // The restore is asked for just when the frame is minimised, as SW_RESTORE would also undo a
    // maximised state.
    if (m_frame.IsIconic())
        m_frame.ShowWindow(SW_RESTORE);
    m_frame.SetForegroundWindow();
    EXPECT_FALSE(m_frame.IsIconic());
    EXPECT_TRUE(m_frame.IsWindowVisible());
}

TEST_F(FrameWndTest, TheMinimumTrackingSizeHolds)
{
    // Set before creation, as the frame may ask for its limits from then on.
    m_frame.SetMessageHandler(
        WM_GETMINMAXINFO,
        [](WPARAM, LPARAM lParam) -> LRESULT
        {
            reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {820, 725};
            return 0;
        });
    ASSERT_TRUE(m_frame.Create(nullptr, "", WS_OVERLAPPEDWINDOW, MakeRect(0, 0, 900, 800), nullptr,
                               MENU_ID));
    // Both sides are below the minimum of 820 by 725, and each is raised to it. The frame was
    // created larger, so the result comes from this move.
    m_frame.MoveWindow(0, 0, 300, 200);
    RECT rc;
    m_frame.GetWindowRect(&rc);
    EXPECT_EQ(rc.right - rc.left, 820);
    EXPECT_EQ(rc.bottom - rc.top, 725);
}
} // namespace
