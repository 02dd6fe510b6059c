// The main frame's toolbar, on the offscreen platform: where it sits, the
// mode's buttons, their states by their commands' rules, the check buttons,
// the services its buttons reach and its tips in the language.

#include "app/shell/ui/MainFrame.h"

#include "MainFrameFixture.h"
#include "app/shell/ui/ViewWnd.h"
#include "platform/ui/Dialog.h"
#include "support/Screenshot.h"

#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// The cast yields null when the entry's widget is not a QToolButton. The callers use the result
// unchecked, so they must pass the index of a real button.
QToolButton* ToolButton(CMainFrame& frame, int index)
{
    return qobject_cast<QToolButton*>(frame.GetToolBar().GetButtonWidget(index));
}

// Every button's state is its command's rule, whatever the frame's state.
void ExpectButtonsFollowTheRules(CMainFrame& frame, const char* when)
{
    // The bar is refreshed first, so this helper never sees a stale button. A test about stale
    // states has to look at the button before calling it.
    frame.UpdateToolBar();
    CToolBarEx& bar = frame.GetToolBar();
    for (int i = 0; i < bar.GetCount(); ++i)
    {
        const UINT id = bar.GetItemID(i);
        // An entry with id 0 has no command and so no rule to compare. Skipping it also keeps
        // ToolButton's unchecked result from being used on it.
        if (id == 0)
            continue;
        // The qualified name calls the core class's own version without virtual dispatch, so the
        // expected value comes from the rule itself.
        EXPECT_EQ(bar.IsButtonEnabled(i), frame.CMainFrameCore::IsCommandEnabled(id))
            << "button " << i << " (" << id << ") " << when;
        // Qt also reports a widget as disabled when its parent is, so this holds only while the
        // bar itself is enabled.
        EXPECT_EQ(ToolButton(frame, i)->isEnabled(), bar.IsButtonEnabled(i)) << "button " << i;
    }
}
} // namespace

TEST_F(MainFrameTest, TheToolbarSitsAboveTheViewWithTheModesButtons)
{
    for (bool board : {false, true})
    {
        // A fatal failure inside MakeFrame returns only from MakeFrame. The macro ends the test
        // too, before m_pFrame is used.
        ASSERT_NO_FATAL_FAILURE(MakeFrame(board));
        CMainFrame& frame = *m_pFrame;
        CToolBarEx& bar = frame.GetToolBar();
        ASSERT_TRUE(bar.IsWindow());
        EXPECT_EQ(bar.GetDlgCtrlID(), (int)AFX_IDW_TOOLBAR);
        // Valid indexes run from 0 to 20. The tests below press buttons by position, so an entry
        // added in the middle shifts their numbers.
        EXPECT_EQ(bar.GetCount(), 21);
        EXPECT_EQ(bar.GetItemID(TOOLBAR_LABEL_INDEX), board ? ID_EDIT_ZV : ID_EDIT_QR);
        EXPECT_EQ(ToolButton(frame, TOOLBAR_LABEL_INDEX)->text().toStdString(),
                  m_kTable.GetString(board ? "ID_EDIT_ZV" : "ID_EDIT_QR"));
        EXPECT_EQ(ToolButton(frame, TOOLBAR_LABEL_INDEX)->toolButtonStyle(),
                  Qt::ToolButtonTextBesideIcon);
        EXPECT_EQ(bar.GetBitmapSize().cx, 24);
        EXPECT_EQ(bar.GetBitmapSize().cy, 24);
        EXPECT_TRUE(ToolButton(frame, TOOLBAR_HAND_INDEX)->isCheckable());
        EXPECT_TRUE(ToolButton(frame, TOOLBAR_SELECT_INDEX)->isCheckable());
        EXPECT_FALSE(ToolButton(frame, 0)->isCheckable());

        // The bar spans the top; the view starts under it and the display
        // area is what is left.
        RECT bar_rc, view;
        bar.GetWindowRect(&bar_rc);
        view = WindowRectOf(frame.GetViewWnd());
        // A RECT's bottom edge is exclusive, so equal values mean that the view begins on the row
        // right after the bar, with neither gap nor overlap.
        EXPECT_EQ(view.top, bar_rc.bottom);
        EXPECT_GE(Height(bar_rc), 24);
        EXPECT_EQ(frame.m_rcDisplay.bottom, Height(view));
        GrabScreenshot(bar.GetWidget(), board ? "toolbar_whiteboard" : "toolbar_book");
        ExpectButtonsFollowTheRules(frame, "with nothing loaded");
        // Index 4 is Scan Image. In book mode the condition is false whatever the button's state,
        // so only whiteboard mode is really checked here.
        EXPECT_FALSE(bar.IsButtonEnabled(4) && board) << "no scanning in whiteboard mode";
        // While a scanner's own dialog runs the bar is disabled with the menus.
        frame.SetInterfaceEnabled(false);
        EXPECT_FALSE(bar.IsWindowEnabled());
        EXPECT_FALSE(ToolButton(frame, 0)->isEnabled());
        frame.SetInterfaceEnabled(true);
        EXPECT_TRUE(bar.IsWindowEnabled());
        CloseFrame();
    }
}

TEST_F(MainFrameTest, EveryToolbarButtonMeetsItsCommandsRule)
{
    ASSERT_NO_FATAL_FAILURE(MakeFrame(false));
    CMainFrame& frame = *m_pFrame;
    ExpectButtonsFollowTheRules(frame, "with nothing loaded");
    OpenPhoto(false);
    ExpectButtonsFollowTheRules(frame, "with a picture");
    EXPECT_TRUE(frame.GetToolBar().IsButtonEnabled(6));

    // A button that still looks enabled after the state changed behind the
    // bar's back does nothing: the press meets the rule first.
    frame.m_bPanelShown = 1;
    // The flag was written directly and nothing has refreshed the bar since, so the button must
    // still look enabled. Qt would swallow a click on a disabled button, and the rule would never
    // be reached.
    ASSERT_TRUE(ToolButton(frame, 6)->isEnabled());
    QTest::mouseClick(ToolButton(frame, 6), Qt::LeftButton);
    EXPECT_EQ(frame.m_nRotation, 0);
    EXPECT_FALSE(ToolButton(frame, 6)->isEnabled()) << "the press brought the bar up to date";
    // No visit is really open, so the flag is put back and the bar refreshed before the click
    // below starts a real one.
    frame.m_bPanelShown = 0;
    frame.UpdateToolBar();

    // The enhancement button opens the visit, which disables the picture's
    // commands on the bar.
    QTest::mouseClick(ToolButton(frame, TOOLBAR_LABEL_INDEX), Qt::LeftButton);
    ASSERT_EQ(frame.m_bPanelShown, 1);
    ExpectButtonsFollowTheRules(frame, "during a visit");
    GrabScreenshot(frame.GetWidget(), "main_frame_book_visit_toolbar");

    m_pPanel->m_kLogic.OnCancel();
    ExpectButtonsFollowTheRules(frame, "after the visit");
    QTest::mouseClick(ToolButton(frame, 6), Qt::LeftButton);
    EXPECT_EQ(frame.m_nRotation, 1) << "Rotate Clockwise from the toolbar";
    // Clockwise took m_nRotation from 0 to 1, and the opposite turn must bring it back to 0.
    QTest::mouseClick(ToolButton(frame, 7), Qt::LeftButton);
    EXPECT_EQ(frame.m_nRotation, 0) << "Rotate Counterclockwise from the toolbar";
}

TEST_F(MainFrameTest, HandToolAndSelectAreCheckButtonsThatFollowTheFrame)
{
    ASSERT_NO_FATAL_FAILURE(MakeFrame(true));
    CMainFrame& frame = *m_pFrame;
    OpenPhoto(true);
    // Zoom in from the toolbar until the picture outgrows the window.
    const float fitted = Display().GetZoom();
    // Index 15 is Zoom In. The loop stops once the hand tool becomes available, and the limit of
    // eight presses lets the assertion fail with both zooms instead of looping forever.
    for (int i = 0; i < 8 && !frame.m_bHandEnabled; ++i)
        QTest::mouseClick(ToolButton(frame, 15), Qt::LeftButton);
    ASSERT_EQ(frame.m_bHandEnabled, 1) << fitted << " " << Display().GetZoom();
    // Both pointers are used until the end of the test, so the bar must keep the same widgets
    // through its updates and the visit.
    QToolButton* hand = ToolButton(frame, TOOLBAR_HAND_INDEX);
    QToolButton* select = ToolButton(frame, TOOLBAR_SELECT_INDEX);
    ASSERT_TRUE(hand->isEnabled());
    EXPECT_FALSE(hand->isChecked());
    QTest::mouseClick(hand, Qt::LeftButton);
    // The check and m_bPointToolActive are opposites: the first press gives checked and 0, the
    // second unchecked and 1.
    EXPECT_EQ(frame.m_bPointToolActive, 0);
    EXPECT_TRUE(hand->isChecked());
    QTest::mouseClick(hand, Qt::LeftButton);
    EXPECT_EQ(frame.m_bPointToolActive, 1);
    EXPECT_FALSE(hand->isChecked());

    // In the panel's point step Select is checked; the hand tool takes the
    // mouse and the check, Select gives it back.
    EXPECT_FALSE(select->isEnabled());
    QTest::mouseClick(ToolButton(frame, TOOLBAR_LABEL_INDEX), Qt::LeftButton);
    ASSERT_EQ(frame.m_bBoardPointStep, 1);
    EXPECT_TRUE(select->isEnabled());
    EXPECT_TRUE(select->isChecked());
    // The hand tool may be unavailable once the visit is open, and a click on a disabled button
    // would do nothing, so this part is conditional.
    if (frame.m_bHandEnabled)
    {
        QTest::mouseClick(hand, Qt::LeftButton);
        EXPECT_TRUE(hand->isChecked());
        EXPECT_FALSE(select->isChecked());
    }
    // Clearing the flag by hand gives the same starting point whether or not the block above ran,
    // so the click on Select has a change to make.
    frame.m_bSelectChecked = 0;
    frame.UpdateToolBar();
    EXPECT_FALSE(select->isChecked()) << "the frame's state, not the button's";
    QTest::mouseClick(select, Qt::LeftButton);
    EXPECT_EQ(frame.m_bSelectChecked, 1);
    EXPECT_EQ(frame.m_bPointToolActive, 1);
    EXPECT_TRUE(select->isChecked());
    EXPECT_FALSE(hand->isChecked());
}

TEST_F(MainFrameTest, TheToolbarsServicesReachTheirHandlers)
{
    // No print-preview library and no help pages here.
    m_kProgramFolder = m_kFolder.Path() + "/";
    ASSERT_NO_FATAL_FAILURE(MakeFrame(false));
    CMainFrame& frame = *m_pFrame;
    OpenPhoto(false);
    GrabScreenshot(frame.GetWidget(), "main_frame_book_picture");

    std::vector<std::string> dialogs;
    CDialog::SetModalHook(
        [&](CDialog* dialog)
        {
            dialogs.push_back(dialog->GetWindowText());
            dialog->EndDialog(IDCANCEL);
        });
    QTest::mouseClick(ToolButton(frame, 8), Qt::LeftButton);
    QTest::mouseClick(ToolButton(frame, 9), Qt::LeftButton);
    // The hook holds a reference to the local vector, so it must be removed before the test ends.
    CDialog::SetModalHook(nullptr);
    // The order matters: button 8 must open the colour level dialog and button 9 the colour
    // balance one.
    EXPECT_EQ(dialogs, (std::vector<std::string>{m_kTable.GetString("IDD_DIALOG1_ADJCOLORLV"),
                                                 m_kTable.GetString("IDD_DIALOG_ADJCOLORBLN")}));

    m_kBoxes.clear();
    QTest::mouseClick(ToolButton(frame, 3), Qt::LeftButton);
    QTest::mouseClick(ToolButton(frame, 20), Qt::LeftButton);
    // This must be fatal, because the lines below index both boxes: first Print's from button 3,
    // then Help's from button 20.
    ASSERT_EQ(m_kBoxes.size(), 2u);
    EXPECT_EQ(m_kBoxes[0].m_kText, "Halvesk Load Fail!");
    EXPECT_NE(m_kBoxes[1].m_kText.find(m_kFolder.Path()), std::string::npos) << m_kBoxes[1].m_kText;

    // Scan Image opens the scanner's default source.
    ASSERT_TRUE(frame.GetToolBar().IsButtonEnabled(4));
    QTest::mouseClick(ToolButton(frame, 4), Qt::LeftButton);
    // Searching backwards from position 0 can match only at the start, so an entry counts if it
    // begins with OpenSource, whatever follows.
    EXPECT_TRUE(std::any_of(m_kScanner.log.begin(), m_kScanner.log.end(),
                            [](const std::string& entry)
                            { return entry.rfind("OpenSource", 0) == 0; }));
}

TEST_F(MainFrameTest, ALanguageChangeRetextsTheToolbarsTips)
{
    ASSERT_NO_FATAL_FAILURE(MakeFrame(false));
    CToolBarEx& bar = m_pFrame->GetToolBar();
    const std::string english = bar.GetToolTipText(ID_EDIT_RCW);
    EXPECT_EQ(english, m_kTable.GetString("ID_TOOLTIP_ROTATE_CW"));
    EXPECT_FALSE(english.empty());
    EXPECT_EQ(bar.GetToolTipText(ID_VIEW_SELECT), m_kTable.GetString("IDS_TOOLTIP_SELECT"));
    EXPECT_EQ(bar.GetToolTipText(ID_EDIT_QR), m_kTable.GetString("ID_EDIT_QR"));

    // The test does not ask the bar to update, so the new tips must follow from SetLanguage alone.
    m_kTable.SetLanguage("FRENCH");
    for (const SToolBarTip& tip : ToolBarTips(false))
    {
        EXPECT_EQ(bar.GetToolTipText(tip.m_uiCommand), m_kTable.GetString(tip.m_pcKey))
            << tip.m_pcKey;
        // The tip is read by index here and by command above, so a text set on the wrong button is
        // caught.
        EXPECT_EQ(ToolButton(*m_pFrame, tip.m_iIndex)->toolTip().toStdString(),
                  m_kTable.GetString(tip.m_pcKey));
    }
    // If the language had not changed, both sides of the loop's comparisons could still agree in
    // English. This check rules that out.
    EXPECT_NE(bar.GetToolTipText(ID_EDIT_RCW), english);
}
