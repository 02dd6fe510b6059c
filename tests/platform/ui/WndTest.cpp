/*
 * Drives the window layer from both sides, through its Win32-style calls and through Qt test
 * events, and checks which messages come out. Windows that record what they receive stand at the
 * centre: a test clears their lists, causes something, then compares numbers, parameters and
 * order. Handlers set on a window supply answers or act in the middle of a delivery. Capture,
 * focus and key state are reached through static or free functions and so are shared between
 * tests, which is why the fixture resets input before each test and releases the capture after it.
 */
#include "platform/ui/Wnd.h"
#include "WndTestSupport.h"
#include "platform/ui/InputState.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/WndClass.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <ostream>

#include <memory>

namespace
{
// Used as a filter, so that moves and cursor messages between the button messages do not disturb
// comparisons of their order.
const std::set<UINT> kButtonMessages = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
                                        WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK,
                                        WM_MBUTTONDOWN, WM_MBUTTONUP};

// A shown top-level window with a child in it, both recording; the child's
// client area starts at (20, 30) of the top-level's client area.
class WndFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Input state outlives a single test; a button or key left down by an earlier one would
        // show up in this one's flags.
        CInputState::Reset();
        ASSERT_TRUE(
            m_top.Create(nullptr, "top", WS_OVERLAPPED, MakeRect(100, 100, 240, 180), nullptr, 0));
        ASSERT_TRUE(m_child.Create(nullptr, "child", WS_CHILD | WS_VISIBLE,
                                   MakeRect(20, 30, 120, 90), &m_top, 41));
        m_top.ShowWindow(SW_SHOW);
        // The native window handle that the mouse events are sent to has to exist and be on screen
        // before a test uses it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
        // Creating and showing the windows has already filled both lists. Emptying them here lets
        // tests count only the messages they cause.
        m_top.m_vecMessages.clear();
        m_child.m_vecMessages.clear();
    }

    void TearDown() override
    {
        // Done before the windows go, so that no capture is carried into the next test. A test may
        // already have destroyed a window itself; destroying it again only answers FALSE.
        CWnd::ReleaseCapture();
        m_child.DestroyWindow();
        m_top.DestroyWindow();
    }

    // Mouse events enter at the top-level window even when meant for the child, so finding the
    // window under the pointer is tested as well.
    QWindow* Window() const { return m_top.GetWidget()->windowHandle(); }
    // A point of the child's client area in the top-level window.
    static QPoint InChild(int x, int y) { return QPoint(20 + x, 30 + y); }

    CRecordingWnd m_top;
    CRecordingWnd m_child;
};

TEST(WndMessageTest, SentMessagesReachTheReceiverSynchronouslyAndInOrder)
{
    CRecordingWnd first;
    CRecordingWnd second;
    ASSERT_TRUE(first.Create(nullptr, "first", WS_OVERLAPPED, MakeRect(0, 0, 50, 50), nullptr, 0));
    ASSERT_TRUE(
        second.Create(nullptr, "second", WS_OVERLAPPED, MakeRect(0, 0, 50, 50), nullptr, 0));
    first.m_vecMessages.clear();
    second.m_vecMessages.clear();

    // A handler that sends on before it answers: the nested message is
    // handled before the sender goes on.
    first.SetMessageHandler(WM_USER + 2,
                            [&](WPARAM wParam, LPARAM lParam) -> LRESULT
                            {
                                // The outer wParam of 10 arrives at the second window as 11. Its
                                // list already holds the message on the next line, which shows
                                // that the nested send finished before this handler answers 77.
                                EXPECT_EQ(second.SendMessage(WM_USER + 9, wParam + 1, lParam), 0);
                                EXPECT_EQ(second.m_vecMessages.size(), 1u);
                                return 77;
                            });
    // Without a handler a private message is answered with 0, but it is still recorded, as the
    // list of three numbers below shows.
    EXPECT_EQ(first.SendMessage(WM_USER + 1, 1, 2), 0);
    EXPECT_EQ(first.SendMessage(WM_USER + 2, 10, -3), 77);
    EXPECT_EQ(first.SendMessage(WM_USER + 3), 0);

    ASSERT_EQ(first.Numbers(), (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 3}));
    EXPECT_EQ(first.m_vecMessages[1].wParam, 10u);
    EXPECT_EQ(first.m_vecMessages[1].lParam, -3);
    ASSERT_EQ(second.m_vecMessages.size(), 1u);
    EXPECT_EQ(second.m_vecMessages[0].wParam, 11u);

    // Messages do not bubble to the parent.
    CRecordingWnd child;
    ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD, MakeRect(0, 0, 10, 10), &first, 5));
    // Cleared after the child's creation, so that anything found in the parent's list could only
    // come from the message sent next.
    first.m_vecMessages.clear();
    child.SendMessage(WM_USER + 4);
    EXPECT_TRUE(first.m_vecMessages.empty());
    // An empty handler removes the handler.
    first.SetMessageHandler(WM_USER + 2, nullptr);
    EXPECT_EQ(first.SendMessage(WM_USER + 2), 0);
}

TEST(WndCreateTest, CreationSendsCreateSizeAndShowAndFailsCleanly)
{
    CRecordingWnd top;
    ASSERT_TRUE(top.Create(nullptr, "top", WS_OVERLAPPED | WS_VISIBLE, MakeRect(10, 10, 200, 100),
                           nullptr, 0));
    // Only the first four messages have a fixed order. Showing the window may bring more after
    // them, hence the test for at least four.
    const std::vector<UINT> vecNumbers = top.Numbers();
    ASSERT_GE(vecNumbers.size(), 4u);
    EXPECT_EQ(std::vector<UINT>(vecNumbers.begin(), vecNumbers.begin() + 4),
              (std::vector<UINT>{WM_GETMINMAXINFO, WM_CREATE, WM_SIZE, WM_SHOWWINDOW}));
    // The size must be reported once, not a second time when the window appears. The low half of
    // lParam holds the width, 200, and the high half the height, 100.
    auto vecSize = top.Only({WM_SIZE});
    ASSERT_EQ(vecSize.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(vecSize[0].lParam), 200);
    EXPECT_EQ(GET_Y_LPARAM(vecSize[0].lParam), 100);
    ASSERT_EQ(top.Only({WM_SHOWWINDOW}).size(), 1u);
    EXPECT_TRUE(top.IsWindowVisible());
    EXPECT_EQ(top.GetWindowText(), "top");

    // Children are found by id among the direct children only.
    CRecordingWnd child;
    CRecordingWnd grandchild;
    ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD | WS_VISIBLE, MakeRect(5, 5, 50, 40), &top, 7));
    ASSERT_TRUE(grandchild.Create(nullptr, "", WS_CHILD, MakeRect(0, 0, 5, 5), &child, 8));
    EXPECT_EQ(top.GetDlgItem(7), &child);
    EXPECT_EQ(top.GetDlgItem(8), nullptr);
    EXPECT_EQ(child.GetDlgItem(8), &grandchild);
    EXPECT_EQ(child.GetParent(), &top);
    RECT rect;
    child.GetClientRect(&rect);
    EXPECT_EQ(rect.right, 50);
    EXPECT_EQ(rect.bottom, 40);

    // WM_CREATE answering -1 fails the creation; the window then does not exist.
    CRecordingWnd refused;
    refused.SetMessageHandler(WM_CREATE, [](WPARAM, LPARAM) -> LRESULT { return -1; });
    // The parent must not keep a trace of the refused child either: looking up its id 9 has to
    // find nothing.
    EXPECT_FALSE(refused.Create(nullptr, "", WS_CHILD, MakeRect(0, 0, 5, 5), &top, 9));
    EXPECT_FALSE(refused.IsWindow());
    EXPECT_EQ(top.GetDlgItem(9), nullptr);

    // Three further refusals: a child style without a parent, a class name that was never
    // registered, and a second creation on an object that already has its window.
    CWnd orphan;
    EXPECT_FALSE(orphan.Create(nullptr, "", WS_CHILD, MakeRect(0, 0, 5, 5), nullptr, 1));
    EXPECT_FALSE(
        orphan.Create("no such class", "", WS_OVERLAPPED, MakeRect(0, 0, 5, 5), nullptr, 0));
    EXPECT_FALSE(top.Create(nullptr, "again", WS_OVERLAPPED, MakeRect(0, 0, 5, 5), nullptr, 0));
}

// Qt shows a parent's children along with it unless they were hidden explicitly. A child created
// without WS_VISIBLE therefore has to be hidden on purpose, or it would appear together with its
// sibling.
TEST(WndCreateTest, AChildMadeHiddenStaysHiddenWhenItsParentIsShownLater)
{
    CRecordingWnd top;
    ASSERT_TRUE(top.Create(nullptr, "top", WS_OVERLAPPED, MakeRect(10, 10, 200, 100), nullptr, 0));
    CRecordingWnd hidden;
    CRecordingWnd shown;
    ASSERT_TRUE(hidden.Create(nullptr, "", WS_CHILD, MakeRect(5, 5, 50, 40), &top, 7));
    ASSERT_TRUE(shown.Create(nullptr, "", WS_CHILD | WS_VISIBLE, MakeRect(60, 5, 50, 40), &top, 8));
    top.ShowWindow(SW_SHOW);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top.GetWidget()->windowHandle()));
    EXPECT_FALSE(hidden.IsWindowVisible());
    // The Qt widget is asked as well as the window object, since the two could disagree about
    // visibility.
    EXPECT_FALSE(hidden.GetWidget()->isVisible());
    EXPECT_TRUE(shown.IsWindowVisible());
    hidden.ShowWindow(SW_SHOW);
    EXPECT_TRUE(hidden.IsWindowVisible());
}

TEST(WndCreateTest, ATopLevelWindowTakesItsSizeLimitsAndDecidesOnClosing)
{
    CRecordingWnd top;
    // The handler has to be in place before Create, because the limits are asked for ahead of
    // WM_CREATE. lParam carries a pointer to the structure that the handler fills in, and its
    // minimum then becomes the widget's minimum size.
    top.SetMessageHandler(WM_GETMINMAXINFO,
                          [](WPARAM, LPARAM lParam) -> LRESULT
                          {
                              reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {320, 240};
                              return 0;
                          });
    ASSERT_TRUE(top.Create(nullptr, "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, MakeRect(0, 0, 400, 300),
                           nullptr, 0));
    EXPECT_EQ(top.m_vecMessages[0].message, (UINT)WM_GETMINMAXINFO);
    EXPECT_EQ(top.GetWidget()->minimumSize(), QSize(320, 240));

    // Closing asks the window: a handler may refuse, the default destroys.
    bool bRefuse = true;
    // Answering 0 without going on to DefWindowProc is the refusal. The flag is captured by
    // reference, so the same handler refuses the first close and lets the second through.
    top.SetMessageHandler(WM_CLOSE,
                          [&](WPARAM wParam, LPARAM lParam) -> LRESULT
                          { return bRefuse ? 0 : top.DefWindowProc(WM_CLOSE, wParam, lParam); });
    top.GetWidget()->close();
    EXPECT_TRUE(top.IsWindow());
    bRefuse = false;
    top.GetWidget()->close();
    // Lets the event loop run once, so that the check does not depend on the destruction finishing
    // inside close().
    QTest::qWait(1);
    EXPECT_FALSE(top.IsWindow());
    // Both attempts asked the window, but destroying it must not ask a third time.
    EXPECT_EQ(top.Only({WM_CLOSE}).size(), 2u);
    EXPECT_EQ(top.Only({WM_DESTROY}).size(), 1u);
}

TEST(WndCreateTest, DestroyingTellsParentThenChildrenAndTakesTheChildren)
{
    // Both handlers write into one list, since separate recordings could not show the order
    // between two windows.
    std::vector<std::string> vecOrder;
    auto top = std::make_unique<CRecordingWnd>();
    CRecordingWnd child;
    ASSERT_TRUE(top->Create(nullptr, "", WS_OVERLAPPED, MakeRect(0, 0, 100, 100), nullptr, 0));
    ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD, MakeRect(0, 0, 10, 10), top.get(), 3));
    top->SetMessageHandler(WM_DESTROY,
                           [&](WPARAM, LPARAM) -> LRESULT
                           {
                               vecOrder.push_back("top");
                               return 0;
                           });
    child.SetMessageHandler(WM_DESTROY,
                            [&](WPARAM, LPARAM) -> LRESULT
                            {
                                vecOrder.push_back("child");
                                return 0;
                            });
    // A running timer and the capture give the child something to lose: after the parent is
    // destroyed there must be no capture, and killing the timer must find none.
    child.SetTimer(1, 10);
    child.SetCapture();
    EXPECT_EQ(CWnd::GetCapture(), &child);

    EXPECT_TRUE(top->DestroyWindow());
    EXPECT_EQ(vecOrder, (std::vector<std::string>{"top", "child"}));
    EXPECT_FALSE(top->IsWindow());
    EXPECT_FALSE(child.IsWindow());
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_FALSE(child.KillTimer(1));
    // The object outlives its window, and a second destruction has nothing left to do and says so.
    EXPECT_FALSE(top->DestroyWindow());

    // Deleting the object of a window that still exists destroys it too.
    auto other = std::make_unique<CRecordingWnd>();
    CRecordingWnd otherChild;
    ASSERT_TRUE(other->Create(nullptr, "", WS_OVERLAPPED, MakeRect(0, 0, 100, 100), nullptr, 0));
    ASSERT_TRUE(otherChild.Create(nullptr, "", WS_CHILD, MakeRect(0, 0, 10, 10), other.get(), 3));
    // Here the C++ object goes while its window still exists. The child object lives on, but its
    // window has gone with the parent's.
    other.reset();
    EXPECT_FALSE(otherChild.IsWindow());
}

TEST_F(WndFixture, AWindowMayDestroyItselfInItsOwnMouseHandler)
{
    // Delivery of the press is still under way when this handler destroys the window, so the layer
    // returns from the handler into an event whose receiver no longer exists.
    m_child.SetMessageHandler(WM_LBUTTONDOWN,
                              [this](WPARAM, LPARAM) -> LRESULT
                              {
                                  m_child.DestroyWindow();
                                  return 0;
                              });
    QTest::mousePress(Window(), Qt::LeftButton, Qt::NoModifier, InChild(5, 5));
    EXPECT_FALSE(m_child.IsWindow());
    // The release lands where the child was; it must neither reach the destroyed window nor upset
    // the events that follow.
    QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier, InChild(5, 5));
    // The top-level takes the input the child no longer can.
    QTest::mouseMove(Window(), InChild(6, 6));
    EXPECT_FALSE(m_top.Only({WM_MOUSEMOVE}).empty());
}

// One press, move and release with the messages it should give. The flags expected after the
// release are worked out from the held ones, so they need no field.
struct SMouseCase
{
    const char* pszName;
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
    UINT down;
    UINT up;
    // The wParam expected while the button is down: its own bit plus the bits of the keys. "left
    // with shift" expects MK_LBUTTON and MK_SHIFT at the press and MK_SHIFT alone at the release.
    UINT uHeldFlags;
};

// gtest finds this by the argument's type and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const SMouseCase& c, std::ostream* pOut)
{
    *pOut << c.pszName;
}

const SMouseCase kMouseCases[] = {
    {"left", Qt::LeftButton, Qt::NoModifier, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON},
    {"left with shift", Qt::LeftButton, Qt::ShiftModifier, WM_LBUTTONDOWN, WM_LBUTTONUP,
     MK_LBUTTON | MK_SHIFT},
    {"right with ctrl", Qt::RightButton, Qt::ControlModifier, WM_RBUTTONDOWN, WM_RBUTTONUP,
     MK_RBUTTON | MK_CONTROL},
    {"middle", Qt::MiddleButton, Qt::NoModifier, WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON},
};

class WndMouseTest : public WndFixture, public ::testing::WithParamInterface<SMouseCase>
{
};

TEST_P(WndMouseTest, PressMoveReleaseBecomeWin32MessagesInClientCoordinates)
{
    const SMouseCase& c = GetParam();
    // Cursor messages accompany mouse input. Leaving them out of the record lets the test demand
    // exactly three messages.
    m_child.m_setIgnored = {WM_SETCURSOR};
    // Qt reports a move to a press's point first when the pointer was elsewhere.
    QTest::mouseMove(Window(), InChild(10, 15));
    // The move just made was only there to place the pointer, so it is dropped before counting
    // starts.
    m_child.m_vecMessages.clear();
    QTest::mousePress(Window(), c.button, c.modifiers, InChild(10, 15));
    // GetKeyState marks a key that is down with its top bit, which makes the result negative.
    EXPECT_LT(GetKeyState(c.button == Qt::LeftButton    ? VK_LBUTTON
                          : c.button == Qt::RightButton ? VK_RBUTTON
                                                        : VK_MBUTTON),
              0);
    // A held button with a move: Qt's test move carries the held buttons.
    QTest::mouseMove(Window(), InChild(30, 25));
    QTest::mouseRelease(Window(), c.button, c.modifiers, InChild(30, 25));
    EXPECT_EQ(GetKeyState(VK_LBUTTON), 0);

    auto vecMessages = m_child.m_vecMessages;
    ASSERT_EQ(vecMessages.size(), 3u);
    EXPECT_EQ(vecMessages[0].message, c.down);
    EXPECT_EQ(vecMessages[0].wParam, c.uHeldFlags);
    EXPECT_EQ(GET_X_LPARAM(vecMessages[0].lParam), 10);
    EXPECT_EQ(GET_Y_LPARAM(vecMessages[0].lParam), 15);
    EXPECT_EQ(vecMessages[1].message, (UINT)WM_MOUSEMOVE);
    // Only the button bits are compared. The test's move takes no modifiers, so the keys given
    // with the press need not be in it.
    EXPECT_EQ(vecMessages[1].wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON),
              c.uHeldFlags & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON));
    EXPECT_EQ(vecMessages[1].lParam, MakePointLParam(30, 25));
    // The release no longer holds the button; the keys still count.
    EXPECT_EQ(vecMessages[2].message, c.up);
    EXPECT_EQ(vecMessages[2].wParam, c.uHeldFlags & (MK_SHIFT | MK_CONTROL));
    EXPECT_EQ(vecMessages[2].lParam, MakePointLParam(30, 25));
    // Button messages stay with the child under the pointer; the parent gets no copy.
    EXPECT_TRUE(m_top.Only(kButtonMessages).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, WndMouseTest, ::testing::ValuesIn(kMouseCases),
                         [](const auto& info)
                         {
                             std::string name = info.param.pszName;
                             // gtest accepts only letters, digits and underscores in these names,
                             // so "left with shift" becomes "left_with_shift". The cast matters
                             // because isalnum is undefined for negative char values.
                             for (char& ch : name)
                                 if (!isalnum((unsigned char)ch))
                                     ch = '_';
                             return name;
                         });

TEST_F(WndFixture, CaptureWithoutAButtonKeepsDeliveringMovesOutsideTheClient)
{
    m_child.m_setIgnored = {WM_SETCURSOR};
    // A drag adopted without a press: the window takes the capture itself.
    EXPECT_EQ(m_child.SetCapture(), nullptr);
    EXPECT_EQ(CWnd::GetCapture(), &m_child);
    // No button is down, so the capture alone has to keep the moves coming.
    EXPECT_GE(GetKeyState(VK_LBUTTON), 0);

    // The point lies in the top-level's client area but outside the child. Relative to the child's
    // corner at (20, 30) it is 5 - 20 = -15 and 4 - 30 = -26.
    QTest::mouseMove(Window(), QPoint(5, 4));
    auto vecMoves = m_child.Only({WM_MOUSEMOVE});
    ASSERT_EQ(vecMoves.size(), 1u);
    // Left of and above the client: negative halves, as Win32 packs them.
    EXPECT_EQ(GET_X_LPARAM(vecMoves[0].lParam), -15);
    EXPECT_EQ(GET_Y_LPARAM(vecMoves[0].lParam), -26);
    // Packed into 16 bits, -15 is 65521. GET_X_LPARAM extends the sign again, while LOWORD gives
    // the bare bits.
    EXPECT_EQ(LOWORD((uintptr_t)vecMoves[0].lParam), (WORD)-15);
    EXPECT_EQ(vecMoves[0].wParam, 0u);
    EXPECT_TRUE(m_top.Only({WM_MOUSEMOVE}).empty());

    EXPECT_TRUE(CWnd::ReleaseCapture());
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    ASSERT_EQ(m_child.Only({WM_CAPTURECHANGED}).size(), 1u);
    // With the capture gone, the next move at almost the same place must go to the window really
    // under the pointer.
    m_child.m_vecMessages.clear();
    QTest::mouseMove(Window(), QPoint(6, 4));
    EXPECT_TRUE(m_child.Only({WM_MOUSEMOVE}).empty());
    EXPECT_EQ(m_top.Only({WM_MOUSEMOVE}).size(), 1u);
}

TEST_F(WndFixture, CaptureTakenAtAPressFollowsTheDragPastTheWindowEdge)
{
    m_child.m_setIgnored = {WM_SETCURSOR};
    // The usual pattern of a drag: the press takes the capture and the release gives it up, both
    // from inside the handlers while the event is being delivered.
    m_child.SetMessageHandler(WM_LBUTTONDOWN,
                              [this](WPARAM, LPARAM) -> LRESULT
                              {
                                  m_child.SetCapture();
                                  return 0;
                              });
    m_child.SetMessageHandler(WM_LBUTTONUP,
                              [](WPARAM, LPARAM) -> LRESULT
                              {
                                  CWnd::ReleaseCapture();
                                  return 0;
                              });
    QTest::mousePress(Window(), Qt::LeftButton, Qt::NoModifier, InChild(3, 3));
    // The child covers x from 20 to 140 and y from 30 to 120, so this point is well outside it. In
    // the child's coordinates it is 230 - 20 = 210 and 170 - 30 = 140.
    QTest::mouseMove(Window(), QPoint(230, 170));
    QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier, QPoint(230, 170));

    auto vecMessages = m_child.Only({WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP});
    // Qt may report additional moves, for instance one to the point of the press. Counting from
    // the back finds the drag's last move just before the release.
    ASSERT_GE(vecMessages.size(), 3u);
    const auto& move = vecMessages[vecMessages.size() - 2];
    EXPECT_EQ(move.message, (UINT)WM_MOUSEMOVE);
    EXPECT_EQ(move.wParam, MK_LBUTTON);
    EXPECT_EQ(move.lParam, MakePointLParam(210, 140));
    EXPECT_EQ(vecMessages.back().message, (UINT)WM_LBUTTONUP);
    EXPECT_EQ(vecMessages.back().lParam, MakePointLParam(210, 140));
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    // Capture changes are reported to the window that loses it.
    EXPECT_EQ(m_child.Only({WM_CAPTURECHANGED}).size(), 1u);
}

TEST(InputStateTest, ButtonsReleasedOverOtherWidgetsAreNoLongerDown)
{
    // A widget that is none of the program's windows: the layer still sees
    // its input, so a tool's timer can tell that the drag is over.
    QWidget other;
    other.resize(50, 50);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    CInputState::Reset();
    QTest::mousePress(other.windowHandle(), Qt::LeftButton, Qt::ControlModifier, QPoint(10, 10));
    // No key event was sent: the control key counts as down only because the mouse press carried
    // it, and as up again because the release did not.
    EXPECT_LT(GetKeyState(VK_LBUTTON), 0);
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
    EXPECT_EQ(CInputState::GetMouseKeyFlags(), MK_LBUTTON | MK_CONTROL);
    QTest::mouseRelease(other.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(GetKeyState(VK_LBUTTON), 0);
    EXPECT_EQ(GetKeyState(VK_CONTROL), 0);
}

TEST_F(WndFixture, ADoubleClickComesInWin32sOrder)
{
    QTest::mouseDClick(Window(), Qt::LeftButton, Qt::NoModifier, InChild(8, 8));
    auto vecButtons = m_child.Only(kButtonMessages);
    std::vector<UINT> vecNumbers;
    for (const auto& m : vecButtons)
        vecNumbers.push_back(m.message);
    // The second press is replaced by the double click message, but its release still comes, so
    // four messages result and not five.
    EXPECT_EQ(vecNumbers,
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
    ASSERT_EQ(vecButtons.size(), 4u);
    EXPECT_EQ(vecButtons[2].wParam, MK_LBUTTON);
    EXPECT_EQ(vecButtons[2].lParam, MakePointLParam(8, 8));

    // Two clicks far apart in time are two presses.
    m_child.m_vecMessages.clear();
    // Both clicks hit the same point, so only the time between them keeps them from being a double
    // click.
    QTest::mouseClick(Window(), Qt::LeftButton, Qt::NoModifier, InChild(8, 8));
    QTest::mouseClick(Window(), Qt::LeftButton, Qt::NoModifier, InChild(8, 8));
    vecNumbers.clear();
    for (const auto& m : m_child.Only(kButtonMessages))
        vecNumbers.push_back(m.message);
    EXPECT_EQ(vecNumbers,
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST_F(WndFixture, AClassWithoutDoubleClicksGetsTwoPresses)
{
    // Registered with no class styles, hence without CS_DBLCLKS, which a Win32 window class needs
    // to receive double click messages.
    const char* pszClass = AfxRegisterWndClass(0);
    CRecordingWnd plain;
    ASSERT_TRUE(
        plain.Create(pszClass, "", WS_CHILD | WS_VISIBLE, MakeRect(150, 10, 60, 60), &m_top, 2));
    // The window starts at (150, 10), so the click falls on its point (10, 10) and not on the
    // child beside it.
    QTest::mouseDClick(Window(), Qt::LeftButton, Qt::NoModifier, QPoint(160, 20));
    std::vector<UINT> vecNumbers;
    for (const auto& m : plain.Only(kButtonMessages))
        vecNumbers.push_back(m.message);
    EXPECT_EQ(vecNumbers,
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST_F(WndFixture, TimerFiresWithItsIdUntilKilled)
{
    int nTicks = 0;
    UINT_PTR nLastId = 999;
    m_child.SetMessageHandler(WM_TIMER,
                              [&](WPARAM wParam, LPARAM) -> LRESULT
                              {
                                  ++nTicks;
                                  nLastId = wParam;
                                  return 0;
                              });
    ASSERT_EQ(m_child.SetTimer(7, 15), 7u);
    // The wait ends as soon as the condition holds. The long limit only matters on a slow machine
    // or when the timer never fires.
    EXPECT_TRUE(QTest::qWaitFor([&] { return nTicks >= 2; }, 120000));
    EXPECT_EQ(nLastId, 7u);
    EXPECT_TRUE(m_child.KillTimer(7));
    const int nAfterKill = nTicks;
    // Four intervals of 15 ms: a timer that had survived KillTimer would have ticked by then.
    QTest::qWait(60);
    EXPECT_EQ(nTicks, nAfterKill);
    EXPECT_FALSE(m_child.KillTimer(7));

    // Id 0 is a timer like any other.
    nTicks = 0;
    // A return value of 0 would mean failure, so for id 0 some other value comes back, while
    // WM_TIMER still reports the id as 0.
    EXPECT_NE(m_child.SetTimer(0, 10), 0u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return nTicks >= 1; }, 120000));
    EXPECT_EQ(nLastId, 0u);
    EXPECT_TRUE(m_child.KillTimer(0));

    // A handler may kill its own timer.
    nTicks = 0;
    m_child.SetMessageHandler(WM_TIMER,
                              [&](WPARAM wParam, LPARAM) -> LRESULT
                              {
                                  ++nTicks;
                                  // The timer is removed while its own message is being handled.
                                  // The 50 ms wait below would reveal a tick that came after that.
                                  m_child.KillTimer(wParam);
                                  return 0;
                              });
    m_child.SetTimer(3, 10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return nTicks >= 1; }, 120000));
    QTest::qWait(50);
    EXPECT_EQ(nTicks, 1);
}

TEST_F(WndFixture, ScrollBarsFollowTheProgramNotTheUser)
{
    CRecordingWnd scrolled;
    ASSERT_TRUE(scrolled.Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL,
                                MakeRect(0, 0, 200, 150), &m_top, 4));
    const int nBarWidth = GetSystemMetrics(SM_CXVSCROLL);
    ASSERT_GT(nBarWidth, 0);
    SCROLLINFO info;
    ASSERT_TRUE(scrolled.GetScrollInfo(SB_VERT, &info));
    // A new bar has the range 0 to 100 before the program sets one. The horizontal bar does not
    // exist, since the window was created without WS_HSCROLL, and asking for it fails.
    EXPECT_EQ(info.nMax, 100);
    EXPECT_FALSE(scrolled.GetScrollInfo(SB_HORZ, &info));

    // Not needed: the bar goes and the client takes its room (with WM_SIZE).
    scrolled.m_vecMessages.clear();
    info = SCROLLINFO();
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // The range includes both ends, so 0 to 149 makes 150 units. A page of 150 shows them all and
    // leaves nothing to scroll.
    info.nMax = 149;
    info.nPage = 150;
    scrolled.SetScrollInfo(SB_VERT, &info);
    RECT rect;
    scrolled.GetClientRect(&rect);
    EXPECT_EQ(rect.right, 200);
    EXPECT_FALSE(scrolled.IsScrollBarShown(SB_VERT));
    auto vecSize = scrolled.Only({WM_SIZE});
    ASSERT_EQ(vecSize.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(vecSize[0].lParam), 200);

    // Needed: it comes back.
    info.nMax = 599;
    // The position is limited to the last one that still fills a page: 599 - 150 + 1 = 450.
    // SetScrollInfo returns the position really set, not the 1000 asked for.
    info.nPos = 1000;
    EXPECT_EQ(scrolled.SetScrollInfo(SB_VERT, &info), 450);
    scrolled.GetClientRect(&rect);
    EXPECT_EQ(rect.right, 200 - nBarWidth);
    EXPECT_TRUE(scrolled.IsScrollBarShown(SB_VERT));

    auto* pBar = scrolled.GetWidget()->findChild<QScrollBar*>();
    ASSERT_NE(pBar, nullptr);
    EXPECT_EQ(pBar->value(), 450);
    EXPECT_EQ(pBar->maximum(), 450);

    // A click on the arrow asks; nothing moves until the program answers.
    scrolled.m_vecMessages.clear();
    // Triggers what a click on the upper arrow does. Qt would lower the value by itself, so
    // finding 450 afterwards shows that the layer held the bar in place.
    pBar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    auto vecScroll = scrolled.Only({WM_VSCROLL});
    ASSERT_EQ(vecScroll.size(), 1u);
    EXPECT_EQ(LOWORD(vecScroll[0].wParam), SB_LINEUP);
    EXPECT_EQ(scrolled.GetScrollPos(SB_VERT), 450);
    EXPECT_EQ(pBar->value(), 450);

    scrolled.SetMessageHandler(WM_VSCROLL,
                               [&](WPARAM wParam, LPARAM) -> LRESULT
                               {
                                   // Only paging up is answered here, with 450 - 150 = 300. The
                                   // other codes the bar sends pass without moving anything, which
                                   // the thumb drag below relies on.
                                   if (LOWORD(wParam) == SB_PAGEUP)
                                       scrolled.SetScrollPos(SB_VERT,
                                                             scrolled.GetScrollPos(SB_VERT) - 150);
                                   return 0;
                               });
    pBar->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(scrolled.GetScrollPos(SB_VERT), 300);
    EXPECT_EQ(pBar->value(), 300);

    // Dragging the thumb reports the track position; letting go reports it
    // once more and the bar goes back unless the program moved it.
    scrolled.m_vecMessages.clear();
    pBar->setSliderDown(true);
    pBar->setSliderPosition(120);
    // While the thumb is held there are two positions: nTrackPos follows the thumb to 120, and
    // nPos stays at the 300 the program set last.
    ASSERT_TRUE(scrolled.GetScrollInfo(SB_VERT, &info));
    EXPECT_EQ(info.nTrackPos, 120);
    EXPECT_EQ(info.nPos, 300);
    pBar->setSliderDown(false);
    std::vector<std::pair<UINT, int>> vecCodes;
    // The low word of wParam is the code and the high word the thumb's position, which
    // SB_ENDSCROLL leaves at 0.
    for (const auto& m : scrolled.Only({WM_VSCROLL}))
        vecCodes.push_back({LOWORD(m.wParam), (int)HIWORD(m.wParam)});
    EXPECT_EQ(vecCodes, (std::vector<std::pair<UINT, int>>{
                            {SB_THUMBTRACK, 120}, {SB_THUMBPOSITION, 120}, {SB_ENDSCROLL, 0}}));
    EXPECT_EQ(scrolled.GetScrollPos(SB_VERT), 300);
    EXPECT_EQ(pBar->value(), 300);
    // Qt keeps the slider's position apart from its value, so the drawn thumb has to be put back
    // as well.
    EXPECT_EQ(pBar->sliderPosition(), 300);
    scrolled.DestroyWindow();
}

TEST_F(WndFixture, ResizingReportsTheClientSizeAndAFlippingHandlerCannotLoop)
{
    m_child.MoveWindow(20, 30, 150, 70);
    auto vecSize = m_child.Only({WM_SIZE});
    ASSERT_EQ(vecSize.size(), 1u);
    EXPECT_EQ(vecSize[0].lParam, MAKELPARAM(150, 70));
    // Moving to the same rectangle changes nothing, so the number of size messages stays at one.
    m_child.MoveWindow(20, 30, 150, 70);
    EXPECT_EQ(m_child.Only({WM_SIZE}).size(), 1u);

    // A handler that shows the bar when the client is wide and hides it when
    // narrow changes the client size on every call.
    int nCalls = 0;
    m_child.SetMessageHandler(WM_SIZE,
                              [&](WPARAM, LPARAM lParam) -> LRESULT
                              {
                                  ++nCalls;
                                  SCROLLINFO info;
                                  info.fMask = SIF_RANGE | SIF_PAGE;
                                  info.nMax = 100;
                                  // The range has 101 units, so a page of 10 needs the bar and a
                                  // page of 200 does not. At a width of 160 the bar appears; once
                                  // it leaves less than 150, the next WM_SIZE hides it, the client
                                  // is 160 wide again, and so on.
                                  info.nPage = GET_X_LPARAM(lParam) >= 150 ? 10 : 200;
                                  m_child.SetScrollInfo(SB_VERT, &info);
                                  return 0;
                              });
    m_child.MoveWindow(20, 30, 160, 70);
    // More than one call shows that the handler's own change was reported back to it; the upper
    // limit shows that this comes to an end.
    EXPECT_GT(nCalls, 1);
    EXPECT_LE(nCalls, 8);
}

TEST_F(WndFixture, FocusIsTheProgramsToMove)
{
    // A click does not take the focus.
    QTest::mouseClick(Window(), Qt::LeftButton, Qt::NoModifier, InChild(5, 5));
    EXPECT_NE(CWnd::GetFocus(), &m_child);
    // Who holds the focus at the start is left open, and it may be no window at all. SetFocus must
    // return exactly that previous holder.
    CWnd* pBefore = CWnd::GetFocus();
    EXPECT_EQ(m_child.SetFocus(), pBefore);
    EXPECT_EQ(CWnd::GetFocus(), &m_child);
    EXPECT_EQ(m_top.SetFocus(), &m_child);
    // The top-level already has the focus again, and destroying the child that held it before must
    // not take it away.
    m_child.DestroyWindow();
    EXPECT_EQ(CWnd::GetFocus(), &m_top);
}

TEST_F(WndFixture, KeysReachATopLevelWindowWithoutAFocusedChild)
{
    // Sent to the top-level's own widget. With no focused child to take it, the key must give one
    // press and one release there and nothing in the child.
    QTest::keyClick(m_top.GetWidget(), Qt::Key_Escape);
    auto vecKeys = m_top.Only({WM_KEYDOWN, WM_KEYUP});
    ASSERT_EQ(vecKeys.size(), 2u);
    EXPECT_EQ(vecKeys[0].wParam, (WPARAM)VK_ESCAPE);
    EXPECT_TRUE(m_child.Only({WM_KEYDOWN}).empty());
}

TEST_F(WndFixture, KeysBecomeVirtualKeysAndCharacters)
{
    QWidget* pClient = m_child.GetClientWidget();
    QTest::keyClick(pClient, Qt::Key_A);
    QTest::keyClick(pClient, Qt::Key_Plus, Qt::KeypadModifier);
    // For a click with a modifier the Qt test sends the Shift key's own press and release around
    // it, which explains the VK_SHIFT pair in the expected list.
    QTest::keyClick(pClient, Qt::Key_F1, Qt::ShiftModifier);
    auto vecKeys = m_child.Only({WM_KEYDOWN, WM_CHAR, WM_KEYUP});
    std::vector<std::pair<UINT, WPARAM>> vecSeen;
    for (const auto& m : vecKeys)
        vecSeen.push_back({m.message, m.wParam});
    // Key messages name the key and WM_CHAR the text: the A key is 'A' in both directions but
    // types 'a' without Shift. The keypad's plus has its own key code, and F1 types nothing, so no
    // WM_CHAR follows it.
    const std::vector<std::pair<UINT, WPARAM>> vecExpected = {
        {WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'},      {WM_KEYUP, 'A'},        {WM_KEYDOWN, VK_ADD},
        {WM_CHAR, '+'},    {WM_KEYUP, VK_ADD},  {WM_KEYDOWN, VK_SHIFT}, {WM_KEYDOWN, VK_F1},
        {WM_KEYUP, VK_F1}, {WM_KEYUP, VK_SHIFT}};
    EXPECT_EQ(vecSeen, vecExpected);
}

TEST_F(WndFixture, TheWheelReportsItsDeltaAndTheScreenPoint)
{
    QWidget* pClient = m_child.GetClientWidget();
    const QPoint local(12, 9);
    const QPoint global = pClient->mapToGlobal(local);
    // The -120 is the vertical angle, one notch towards the user, which equals one negative
    // WHEEL_DELTA. The pixel delta is left empty, so the angle alone has to supply the value.
    QWheelEvent wheel(local, global, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(pClient, &wheel);
    auto vecWheel = m_child.Only({WM_MOUSEWHEEL});
    ASSERT_EQ(vecWheel.size(), 1u);
    // The high word of wParam holds the signed delta and the low word the key flags. Unlike the
    // other mouse messages, this one carries screen coordinates, so lParam is compared with the
    // global point.
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(vecWheel[0].wParam), -WHEEL_DELTA);
    EXPECT_EQ(GET_KEYSTATE_WPARAM(vecWheel[0].wParam), MK_CONTROL);
    EXPECT_EQ(vecWheel[0].lParam, MakePointLParam(global.x(), global.y()));
}
} // namespace
