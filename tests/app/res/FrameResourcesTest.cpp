/*
 * Checks the frame's menus, accelerator keys and two-pane layout against real Qt widgets. The
 * fixture loads the resource script first, because the menus and the key table are then looked up
 * by number. One test walks both mode menus and compares them with the language file, another
 * sends key presses and records the WM_COMMAND messages that come back. The last builds a frame
 * with a splitter, grabs its picture and samples pixels, then opens the File menu with a mouse
 * click.
 */
#include "app/res/FrameResources.h"
#include "localization/Localization.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/InputState.h"
#include "platform/ui/ResourceScript.h"
#include "platform/ui/SplitterWnd.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/WndClass.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr UINT MENU_WHITEBOARD = 130;
constexpr UINT MENU_BOOK = 131;
constexpr UINT ACCEL_FRAME = 124;

// Every command of the frame's table that a menu shows, and the key of its
// text in the language file.
const std::map<UINT, const char*> kMenuCommands = {
    {57601, "ID_FILE_OPEN"},        {57603, "ID_FILE_SAVE"},
    {57604, "ID_FILE_SAVE_AS"},     {57607, "ID_FILE_PRINT"},
    {57665, "ID_APP_EXIT"},         {32794, "ID_FILE_TWAIN"},
    {32795, "ID_FILE_ACQUIRE"},     {32772, "ID_EDIT_RCW"},
    {32773, "ID_EDIT_RCCW"},        {32774, "ID_EDIT_SELPRINTAREA"},
    {32775, "ID_EDIT_ADJCOLORLV"},  {32776, "ID_EDIT_ADJCOLORBLANCE"},
    {32780, "ID_VIEW_FITTOSCR"},    {32781, "ID_VIEW_ACTUALSIZE"},
    {32778, "ID_VIEW_ZOOMIN"},      {32779, "ID_VIEW_ZOOMOUT"},
    {32782, "ID_VIEW_HANDTOOL"},    {32783, "ID_HELP_CONTENT"},
    {32790, "ID_CHECK_FOR_UPDATE"},
};
// The mode's own commands: its panel and its About box.
const std::map<UINT, std::map<UINT, const char*>> kModeCommands = {
    {MENU_WHITEBOARD, {{32787, "ID_EDIT_ZV"}, {32788, "ID_APP_ZV_ABOUT"}}},
    {MENU_BOOK, {{32777, "ID_EDIT_QR"}, {32789, "ID_APP_QR_ABOUT"}}},
};

// Walks the menu depth first and adds each command's id and text to mapOut, which is shared by the
// whole recursion. A command repeated in two different popups is therefore caught as well. Start
// with an empty map, or old entries count as duplicates.
void CollectCommands(const CMenu& menu, std::map<UINT, std::string>& mapOut)
{
    for (UINT i = 0; i < menu.GetMenuItemCount(); ++i)
    {
        // Popups are handled before ids are read, since Win32 gives a popup no command id of its
        // own, only -1.
        if (CMenu* pPopup = menu.GetSubMenu((int)i))
        {
            CollectCommands(*pPopup, mapOut);
            continue;
        }
        const UINT nID = menu.GetMenuItemID((int)i);
        // An id of 0 is a separator, which has no command or text to compare.
        if (nID == 0)
            continue;
        std::string strText;
        menu.GetMenuString(i, strText, MF_BYPOSITION);
        // A duplicate is reported but does not stop the walk; the later text then replaces the
        // earlier one.
        EXPECT_EQ(mapOut.count(nID), 0u) << nID << " is in the menu twice";
        mapOut[nID] = strText;
    }
}

// A fatal failure in SetUp makes googletest skip the test body, so no test goes on to look up
// menus or keys after a failed load.
class FrameResourcesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string strError;
        ASSERT_TRUE(LoadResourceScript(GetFrameResourceScript(), &strError)) << strError;
    }
};

TEST_F(FrameResourcesTest, EachModeMenuHoldsEveryCommandOnceWithTheEnglishText)
{
    CKDLocalization language;
    ASSERT_TRUE(language.Load(std::string(PLENNIX_BIN_DIR) + "language.txt", "ENGLISH"));
    const char* const kPopupKeys[] = {"ID_POPUP_FILE", "ID_POPUP_EDIT", "ID_POPUP_VIEW",
                                      "ID_POPUP_HELP"};
    // The mode decides both the menu to load and the two commands that only this mode adds.
    for (const auto& [nMenu, mapOwn] : kModeCommands)
    {
        CMenu menu;
        ASSERT_TRUE(menu.LoadMenu(nMenu));
        // This is fatal because the loop below reads exactly four positions.
        ASSERT_EQ(menu.GetMenuItemCount(), 4u) << nMenu;
        for (UINT i = 0; i < 4; ++i)
        {
            std::string strText;
            menu.GetMenuString(i, strText, MF_BYPOSITION);
            EXPECT_EQ(strText, language.GetString(kPopupKeys[i])) << nMenu << " popup " << i;
            EXPECT_NE(menu.GetSubMenu((int)i), nullptr);
        }
        std::map<UINT, std::string> mapFound;
        CollectCommands(menu, mapFound);
        // The shared table is copied so that one mode's commands do not leak into the next: 19
        // shared commands and 2 of the mode's own make 21.
        std::map<UINT, const char*> mapExpected = kMenuCommands;
        mapExpected.insert(mapOwn.begin(), mapOwn.end());
        // Only ids are compared here, so a missing or extra command shows up as such, apart from
        // any difference in text. The sets must be built before the text loop, whose mapFound[nID]
        // would add an empty entry for a missing command.
        std::set<UINT> setFound, setExpected;
        for (const auto& entry : mapFound)
            setFound.insert(entry.first);
        for (const auto& entry : mapExpected)
            setExpected.insert(entry.first);
        // Select (32792) is on the toolbar only; the framework's 57606,
        // 57609 and 57616 are in no menu.
        EXPECT_EQ(setFound, setExpected) << nMenu;
        for (const auto& [nID, pszKey] : mapExpected)
            EXPECT_EQ(mapFound[nID], language.GetString(pszKey)) << nMenu << " item " << nID;
    }
}

// Sends Qt key presses straight to the frame's widget and expects the table to turn them into
// commands, with the right modifiers and nothing for near misses.
TEST_F(FrameResourcesTest, TableKeysTypedOnTheFrameGiveTheirCommands)
{
    CFrameWnd frame;
    ASSERT_TRUE(
        frame.Create(nullptr, "", WS_OVERLAPPEDWINDOW, RECT{0, 0, 820, 725}, nullptr, MENU_BOOK));
    ASSERT_TRUE(frame.LoadAccelTable(ACCEL_FRAME));
    std::vector<WPARAM> vecCommands;
    // The handler keeps the whole wParam, so the notification code in its high word is checked
    // along with the command id.
    frame.SetMessageHandler(WM_COMMAND,
                            [&](WPARAM wParam, LPARAM) -> LRESULT
                            {
                                vecCommands.push_back(wParam);
                                return 0;
                            });
    // Commands nobody handles reach the frame's WM_COMMAND handler; the
    // program's own are enabled unless the frame says otherwise.
    struct SCase
    {
        int nKey;
        Qt::KeyboardModifiers modifiers;
        const char* pszText;
        WORD nCommand;
    };
    const Qt::KeyboardModifiers kPad = Qt::KeypadModifier;
    const Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
    // The text is what a keyboard would deliver with the key: Ctrl with a letter gives the
    // letter's place in the alphabet, so Ctrl+B carries 2. A command of 0 means that none may
    // arrive. The last three rows show that modifiers must match exactly: Ctrl+S saves, but
    // Ctrl+Shift+S with the same text does nothing.
    const SCase cases[] = {
        {Qt::Key_Asterisk, kPad, "*", 32780},
        {Qt::Key_Asterisk, kShift, "*", 32780},
        {Qt::Key_Slash, kPad, "/", 32781},
        {Qt::Key_Slash, Qt::NoModifier, "/", 32781},
        {Qt::Key_Plus, kPad, "+", 32778},
        {Qt::Key_Plus, kShift, "+", 32778},
        {Qt::Key_Minus, kPad, "-", 32779},
        {Qt::Key_Minus, Qt::NoModifier, "-", 32779},
        {Qt::Key_B, kCtrl, "\x02", 32776},
        {Qt::Key_E, kCtrl, "\x05", 32773},
        {Qt::Key_L, kCtrl, "\x0c", 32775},
        {Qt::Key_N, kCtrl, "\x0e", 57600},
        {Qt::Key_O, kCtrl, "\x0f", 57601},
        {Qt::Key_P, kCtrl, "\x10", 57607},
        {Qt::Key_R, kCtrl, "\x12", 32772},
        {Qt::Key_S, kCtrl, "\x13", 57603},
        {Qt::Key_F1, Qt::NoModifier, "", 32783},
        {Qt::Key_F1, kShift, "", 32782},
        {Qt::Key_F2, kShift, "", 32774},
        {Qt::Key_C, kCtrl, "\x03", 57634},
        {Qt::Key_Insert, kCtrl, "", 57634},
        {Qt::Key_X, kCtrl, "\x18", 57635},
        {Qt::Key_Delete, kShift, "", 57635},
        {Qt::Key_V, kCtrl, "\x16", 57637},
        {Qt::Key_Insert, kShift, "", 57637},
        {Qt::Key_Z, kCtrl, "\x1a", 57643},
        {Qt::Key_Backspace, Qt::AltModifier, "", 57643},
        {Qt::Key_F6, Qt::NoModifier, "", 57680},
        {Qt::Key_F6, kShift, "", 57681},
        {Qt::Key_O, Qt::NoModifier, "o", 0},
        {Qt::Key_F2, Qt::NoModifier, "", 0},
        {Qt::Key_S, kCtrl | kShift, "\x13", 0},
    };
    for (const SCase& c : cases)
    {
        // Cleared for each case, so a stray command from one key cannot be counted for the next.
        vecCommands.clear();
        QKeyEvent press(QEvent::KeyPress, c.nKey, c.modifiers, QString::fromLatin1(c.pszText));
        QApplication::sendEvent(frame.GetWidget(), &press);
        // No key release is ever sent, so the input state is reset here to keep one case's key
        // from affecting the next.
        CInputState::Reset();
        // Win32 puts 1 in the high word for a command that comes from an accelerator. Command
        // 32780 is thus expected as 65536 + 32780 = 98316.
        const std::vector<WPARAM> vecExpected =
            c.nCommand ? std::vector<WPARAM>{MAKEWPARAM(c.nCommand, 1)} : std::vector<WPARAM>{};
        EXPECT_EQ(vecCommands, vecExpected)
            << "key " << std::hex << c.nKey << " modifiers " << c.modifiers.toInt();
    }
}

// The gaps of a panel visit, as the frame's own splitter sets them.
class CVisitSplitter : public CSplitterWnd
{
public:
    CVisitSplitter()
    {
        m_cxSplitterGap = 5;
        m_cySplitterGap = 1;
    }
};

// The book frame as the program lays it out with its panel shown: the view
// on the left, the panel 258 pixels wide on the right, a gap of 5 between.
class CBookFrame : public CFrameWnd
{
public:
    static constexpr COLORREF VIEW_COLOR = RGB(0x7D, 0x7D, 0x7D);
    static constexpr COLORREF PANEL_COLOR = RGB(0xF3, 0xF3, 0xF3);
    static constexpr int PANEL_WIDTH = 258;
    static constexpr int GAP = 5;

    // The splitter is declared before the two panes, so it is destroyed after them; they are its
    // children.
    CVisitSplitter m_splitter;
    CWnd m_view;
    CWnd m_panel;

protected:
    // The splitter has to exist first, because the panes take it as parent and get their ids from
    // its row and column. If any window fails to be created, the result is FALSE.
    BOOL OnCreateClient(CREATESTRUCT* pCreate) override
    {
        if (!m_splitter.CreateStatic(this, 1, 2))
            return FALSE;
        const char* pszView = AfxRegisterWndClass(0, nullptr, &VIEW_COLOR);
        const char* pszPanel = AfxRegisterWndClass(0, nullptr, &PANEL_COLOR);
        // The one-pixel rectangles are placeholders; the splitter's layout gives the panes their
        // real size.
        return m_view.Create(pszView, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 1, 1}, &m_splitter,
                             (UINT)m_splitter.IdFromRowCol(0, 0)) &&
               m_panel.Create(pszPanel, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 1, 1}, &m_splitter,
                              (UINT)m_splitter.IdFromRowCol(0, 1));
    }

public:
    // Gives the view whatever width the panel and the gap leave over. The column width is set
    // before the base class lays out the frame, and the splitter then places its panes again
    // inside its new size. Both window checks let this run while the splitter has no window yet.
    void RecalcLayout(BOOL bNotify) override
    {
        if (m_splitter.IsWindow())
        {
            RECT rc;
            GetClientRect(&rc);
            // A client 1000 wide leaves 1000 - 258 - 5 = 737 for the view. Below 263 the
            // difference turns negative and is held at 0.
            m_splitter.SetColumnInfo(0, std::max<int>(0, rc.right - PANEL_WIDTH - GAP), 0);
        }
        CFrameWnd::RecalcLayout(bNotify);
        if (m_splitter.IsWindow())
            m_splitter.RecalcLayout();
    }
};

TEST_F(FrameResourcesTest, ABookFrameShowsItsMenusOverTwoPanes)
{
    CBookFrame frame;
    ASSERT_TRUE(frame.Create(nullptr, "Orlenta", WS_OVERLAPPEDWINDOW, RECT{0, 0, 1000, 725},
                             nullptr, MENU_BOOK));
    frame.ShowWindow(SW_SHOW);
    // The picture is taken only after the window is exposed, because painting depends on it being
    // on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.GetWidget()));
    frame.m_splitter.ShowColumn(1, TRUE);
    frame.RecalcLayout(TRUE);
    QTest::qWait(20);

    const QImage shot = frame.GetWidget()->grab().toImage();
    // The client area starts below the menu bar, so its y is the bar's height and is added to each
    // sample point.
    const int nTop = frame.GetClientWidget()->y();
    ASSERT_GT(nTop, 0) << "the menu bar takes the top";
    // Drops alpha and packs the pixel as a COLORREF, so it compares directly with the class
    // colours and GetSysColor.
    auto at = [&](int x, int y)
    {
        const QColor c = shot.pixelColor(x, y);
        return RGB((BYTE)c.red(), (BYTE)c.green(), (BYTE)c.blue());
    };
    // The panel starts at 1000 - 258 = 742, so the bar covers 737 to 741. The samples below fall
    // at 739 in the bar, at 842 in the panel and at 736, the last column of the view.
    const int nPanelLeft = 1000 - CBookFrame::PANEL_WIDTH;
    EXPECT_EQ(at(300, nTop + 300), CBookFrame::VIEW_COLOR);
    EXPECT_EQ(at(nPanelLeft - 3, nTop + 300), GetSysColor(COLOR_BTNFACE)) << "the bar";
    EXPECT_EQ(at(nPanelLeft + 100, nTop + 300), CBookFrame::PANEL_COLOR);
    EXPECT_EQ(at(nPanelLeft - CBookFrame::GAP - 1, nTop + 300), CBookFrame::VIEW_COLOR);
    RECT rcPanel;
    frame.m_panel.GetClientRect(&rcPanel);
    EXPECT_EQ(rcPanel.right, CBookFrame::PANEL_WIDTH);

    auto* pBar = qobject_cast<QMenuBar*>(frame.GetMenuBarWidget());
    ASSERT_NE(pBar, nullptr);
    // A real click on the first title checks the path from the menu bar to the popup; the CMenu's
    // own Qt menu must be the one that opens.
    QTest::mouseClick(pBar, Qt::LeftButton, {}, pBar->actionGeometry(pBar->actions()[0]).center());
    QMenu* pFile = frame.GetMenu()->GetSubMenu(0)->GetQtMenu();
    ASSERT_TRUE(pFile != nullptr && pFile->isVisible());
    const QImage menuShot = pFile->grab().toImage();
    // A File menu with its items is well over 100 pixels high, so an empty popup would fail here.
    EXPECT_GT(menuShot.height(), 100);

    // PLENNIX_SHOT_DIR names a folder for the pictures a person looks at.
    if (const char* pszDir = std::getenv("PLENNIX_SHOT_DIR"))
    {
        EXPECT_TRUE(shot.save(QString::fromUtf8(pszDir) + "/frame_book.png"));
        EXPECT_TRUE(menuShot.save(QString::fromUtf8(pszDir) + "/frame_book_file_menu.png"));
    }
    // Closes the popup that the click opened before the frame is destroyed.
    pFile->hide();
}
} // namespace
