// The frame's command rules over its states, the layout of the splitter,
// the state after a load, and the rotation, zoom and tool commands.

#include "app/shell/MainFrameCore.h"

#include "FrameRig.h"

#include <algorithm>
#include <set>

namespace
{

// Every command of the table, by id.
std::set<UINT> AllCommands()
{
    // Collects the ids into a set, so that the state test can check the whole command table
    // against one expected list for each row.
    std::set<UINT> ids;
    // The table ends with an entry whose id is 0. The loop has no other bound, so a table without
    // that entry would be read past its end.
    for (const SFrameCommand* c = GetFrameCommands(); c->m_uiId; ++c)
        ids.insert(c->m_uiId);
    return ids;
}

// Expected in each row of the state test, whatever the mode, the panel or the picture. Both About
// ids stay enabled in both modes.
const std::set<UINT> ALWAYS = {ID_APP_EXIT, ID_HELP_CONTENT, ID_CHECK_FOR_UPDATE, ID_APP_QR_ABOUT,
                               ID_APP_ZV_ABOUT};
// A loaded picture without a panel, whatever the mode.
const std::set<UINT> PICTURE = {ID_FILE_SAVE_AS,       ID_FILE_PRINT,        ID_FILE_PRINT_SETUP,
                                ID_FILE_PRINT_PREVIEW, ID_FILE_MRU_FILE1,    ID_EDIT_RCW,
                                ID_EDIT_RCCW,          ID_EDIT_SELPRINTAREA, ID_EDIT_ADJCOLORLV,
                                ID_EDIT_ADJCOLORBLANCE};

// Builds the union, so an id named in two of the sets counts once. Join({ALWAYS, {ID_FILE_NEW,
// ID_FILE_OPEN}}) gives the five ids of ALWAYS and those two.
std::set<UINT> Join(std::initializer_list<std::set<UINT>> sets)
{
    std::set<UINT> out;
    for (const auto& s : sets)
        out.insert(s.begin(), s.end());
    return out;
}

// One frame state, filled by position in the rows below. Neighbouring fields share a type, so
// swapping two of them still compiles but silently changes what each row means.
struct SState
{
    bool whiteboard;
    bool loaded;
    bool modified;
    bool panel;
    // One flag for both modes; the test copies it to the book's or the whiteboard's own flag,
    // depending on whiteboard.
    bool pointStep;
    // Copied straight into the core's flags as 0 or 1. A row can therefore combine them in ways a
    // load would not, such as all five set without a picture.
    int zoomIn, zoomOut, fit, actual, hand;
    bool scanner;
};

} // namespace

// Sets the core's state flags directly instead of driving the frame into each state, and then asks
// IsCommandEnabled about each id in the table. Ids missing from a row's set must be disabled, so
// each row checks both directions.
TEST(FrameCommands, EnabledOverTheFrameStates)
{
    const std::set<UINT> none;
    const struct
    {
        const char* what;
        SState state;
        std::set<UINT> enabled;
    } rows[] = {
        {"book, nothing loaded",
         {false, false, false, false, false, 1, 1, 1, 0, 0, false},
         Join({ALWAYS, {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_TWAIN}})},
        {"book, nothing loaded, a scanner",
         {false, false, false, false, false, 1, 1, 1, 0, 0, true},
         Join({ALWAYS, {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_TWAIN, ID_FILE_ACQUIRE}})},
        {"whiteboard, nothing loaded, a scanner",
         {true, false, false, false, false, 1, 1, 1, 0, 0, true},
         Join({ALWAYS, {ID_FILE_NEW, ID_FILE_OPEN}})},
        {"book, loaded",
         {false, true, false, false, false, 1, 1, 1, 0, 0, true},
         Join({ALWAYS,
               PICTURE,
               {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_TWAIN, ID_FILE_ACQUIRE, ID_EDIT_QR,
                ID_VIEW_ZOOMIN, ID_VIEW_ZOOMOUT, ID_VIEW_FITTOSCR}})},
        {"book, loaded and modified",
         {false, true, true, false, false, 1, 1, 1, 0, 0, false},
         Join({ALWAYS,
               PICTURE,
               {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_TWAIN, ID_EDIT_QR, ID_VIEW_ZOOMIN,
                ID_VIEW_ZOOMOUT, ID_VIEW_FITTOSCR}})},
        {"whiteboard, loaded and modified",
         {true, true, true, false, false, 1, 1, 1, 0, 0, true},
         Join({ALWAYS,
               PICTURE,
               {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_EDIT_ZV, ID_VIEW_ZOOMIN,
                ID_VIEW_ZOOMOUT, ID_VIEW_FITTOSCR}})},
        {"at the largest zoom, fitted away, larger than the window",
         {true, true, false, false, false, 0, 1, 0, 1, 1, false},
         Join({ALWAYS,
               PICTURE,
               {ID_FILE_NEW, ID_FILE_OPEN, ID_EDIT_ZV, ID_VIEW_ZOOMOUT, ID_VIEW_ACTUALSIZE,
                ID_VIEW_HANDTOOL}})},
        {"at the smallest zoom",
         {false, true, false, false, false, 1, 0, 1, 1, 0, false},
         Join({ALWAYS,
               PICTURE,
               {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_TWAIN, ID_EDIT_QR, ID_VIEW_ZOOMIN,
                ID_VIEW_FITTOSCR, ID_VIEW_ACTUALSIZE}})},
        {"book panel in its point step, modified, a scanner",
         {false, true, true, true, true, 1, 1, 1, 1, 1, true},
         Join({ALWAYS,
               {ID_VIEW_ZOOMIN, ID_VIEW_ZOOMOUT, ID_VIEW_FITTOSCR, ID_VIEW_ACTUALSIZE,
                ID_VIEW_HANDTOOL, ID_VIEW_SELECT, ID_NEXT_PANE, ID_PREV_PANE}})},
        {"whiteboard panel in its options step",
         {true, true, false, true, false, 1, 1, 0, 1, 0, false},
         Join({ALWAYS,
               {ID_VIEW_ZOOMIN, ID_VIEW_ZOOMOUT, ID_VIEW_ACTUALSIZE, ID_NEXT_PANE, ID_PREV_PANE}})},
        {"zoom flags without a picture",
         {true, false, false, false, false, 1, 1, 1, 1, 1, false},
         Join({ALWAYS, {ID_FILE_NEW, ID_FILE_OPEN}})},
    };
    // A command added to the table is expected to be disabled in all rows until a row's set names
    // it, so a new command that is enabled in one of these states fails here first.
    const std::set<UINT> all = AllCommands();
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        // The mode is fixed when the rig is built, and a new rig also keeps one row's flags out of
        // the next.
        SFrameRig rig(row.state.whiteboard);
        CMainFrameCore& core = rig.m_kCore;
        core.m_bDocumentLoaded = row.state.loaded;
        rig.View().m_bModified = row.state.modified;
        core.m_bPanelShown = row.state.panel;
        // The point step belongs to one mode at a time. The row "book panel in its point step"
        // sets this flag and leaves the whiteboard's at 0.
        core.m_bBookPointStep = row.state.pointStep && !row.state.whiteboard;
        core.m_bBoardPointStep = row.state.pointStep && row.state.whiteboard;
        core.m_bZoomInEnabled = row.state.zoomIn;
        core.m_bZoomOutEnabled = row.state.zoomOut;
        core.m_bFitEnabled = row.state.fit;
        core.m_bActualSizeEnabled = row.state.actual;
        core.m_bHandEnabled = row.state.hand;
        core.m_bHasScannerSource = row.state.scanner;
        // count() is 1 for a listed id and 0 otherwise, so the comparison demands enabled for the
        // first and disabled for the second.
        for (UINT id : all)
            EXPECT_EQ(row.enabled.count(id) == 1, core.IsCommandEnabled(id)) << id;
    }
    // Commands the frame does not know (the framework's clipboard keys) do
    // nothing.
    SFrameRig rig(false);
    // The 0 is also the id that ends the command table: a search that stops on the end entry must
    // not take it for a command.
    for (UINT id : {0u, 57634u, 57637u, 32784u})
        EXPECT_FALSE(rig.m_kCore.IsCommandEnabled(id)) << id;
}

// F6 and Shift+F6 move the focus between the view and the panel beside it;
// with the view alone there is nowhere to move it.
TEST(FrameCommands, ThePaneKeysMoveTheFocusBesideAnOpenPanel)
{
    SFrameRig rig(false);
    rig.Open("page.bmp");
    // False means the command was refused, and the empty list of pane moves shows that the window
    // was not asked either.
    EXPECT_FALSE(rig.m_kCore.OnCommand(ID_NEXT_PANE));
    EXPECT_FALSE(rig.m_kCore.OnCommand(ID_PREV_PANE));
    EXPECT_TRUE(rig.m_kWindow.m_kPaneMoves.empty());
    // Opens the book panel, which gives the focus a second place to go. The same two commands are
    // accepted from here on.
    ASSERT_TRUE(rig.m_kCore.OnCommand(ID_EDIT_QR));
    EXPECT_TRUE(rig.m_kCore.OnCommand(ID_NEXT_PANE));
    EXPECT_TRUE(rig.m_kCore.OnCommand(ID_PREV_PANE));
    // The window records a direction for each move: false for the next pane, true for the previous
    // one.
    EXPECT_EQ((std::vector<bool>{false, true}), rig.m_kWindow.m_kPaneMoves);
}

// Two of the three flags are stored inverted: the hand tool is checked while m_bPointToolActive is
// 0, and the print area while m_bPrintAreaOff is 0. The second row, {0, 0, 1}, therefore checks
// the hand tool alone.
TEST(FrameCommands, CheckedStates)
{
    const struct
    {
        int pointTool, select, printAreaOff;
        bool hand, selectChecked, printArea;
    } rows[] = {
        {1, 0, 1, false, false, false},
        {0, 0, 1, true, false, false},
        {1, 1, 1, false, true, false},
        {1, 0, 0, false, false, true},
    };
    // One rig serves all rows because each row writes all three flags, leaving nothing over from
    // the row before.
    SFrameRig rig(false);
    for (const auto& row : rows)
    {
        rig.m_kCore.m_bPointToolActive = row.pointTool;
        rig.m_kCore.m_bSelectChecked = row.select;
        rig.m_kCore.m_bPrintAreaOff = row.printAreaOff;
        EXPECT_EQ(row.hand, rig.m_kCore.IsCommandChecked(ID_VIEW_HANDTOOL));
        EXPECT_EQ(row.selectChecked, rig.m_kCore.IsCommandChecked(ID_VIEW_SELECT));
        EXPECT_EQ(row.printArea, rig.m_kCore.IsCommandChecked(ID_EDIT_SELPRINTAREA));
        // Rotation is an action and not a state, so it carries no check mark in any of the rows.
        EXPECT_FALSE(rig.m_kCore.IsCommandChecked(ID_EDIT_RCW));
    }
}

TEST(FrameCommands, ADisabledCommandDoesNothingWhateverItsSource)
{
    SFrameRig rig(false);
    rig.Open("page.bmp");
    // Only the flag is set and no panel is opened, so the refusals below come from the command
    // rule itself and not from a running visit.
    rig.m_kCore.m_bPanelShown = 1;
    // Directly, and as a command the program sends itself.
    EXPECT_FALSE(rig.m_kCore.OnCommand(ID_EDIT_RCW));
    rig.m_kWindow.SendCommand(ID_EDIT_RCCW);
    EXPECT_EQ(0, rig.m_kCore.m_nRotation);
    // The count alone could mislead: if both turns ran, +1 and -1 would bring it back to 0. The
    // modified flag would still give them away.
    EXPECT_FALSE(rig.View().m_bModified);
    // The dialog has an answer ready, so a File Open that slipped through would find a file to
    // open and leave a request on record.
    rig.m_kDialogs.m_kOpenAnswer = rig.m_kFolder / "page.bmp";
    EXPECT_FALSE(rig.m_kCore.OnCommand(ID_FILE_OPEN));
    EXPECT_FALSE(rig.m_kCore.OnCommand(ID_FILE_NEW));
    EXPECT_TRUE(rig.m_kDialogs.m_kOpenRequests.empty());
    EXPECT_EQ(rig.m_kFolder / "page.bmp", rig.m_kDocument.m_strPathName);

    // The command refused above now works with nothing but this flag changed, which ties the
    // refusals to the panel.
    rig.m_kCore.m_bPanelShown = 0;
    EXPECT_TRUE(rig.m_kCore.OnCommand(ID_EDIT_RCW));
    EXPECT_EQ(1, rig.m_kCore.m_nRotation);
}

namespace
{
// The window's services as a spy: which ones the commands reached.
class CServiceSpyCore : public CMainFrameCore
{
public:
    using CMainFrameCore::CMainFrameCore;
    // Handler names in the order of the calls. The tests clear it before each command, so one
    // entry means exactly one call.
    std::vector<std::string> m_kCalls;

protected:
    // None of the overrides calls the base class. They replace the service, and the string is what
    // the table in the next test compares with.
    void OnPrint() override { m_kCalls.push_back("print"); }
    void OnAdjustColorLevel() override { m_kCalls.push_back("level"); }
    void OnAdjustColorBalance() override { m_kCalls.push_back("balance"); }
    void OnHelpContents() override { m_kCalls.push_back("help"); }
    void OnAbout() override { m_kCalls.push_back("about"); }
    void OnCheckForUpdate() override { m_kCalls.push_back("update"); }
};
} // namespace

// Uses a bare core without attached hosts: OnCommand must get from the id to the virtual handler
// on its own. The three print commands share one handler, and so do the two About commands.
TEST(FrameCommands, EveryServiceCommandReachesItsHandler)
{
    const struct
    {
        UINT id;
        const char* call;
    } cases[] = {
        {ID_FILE_PRINT, "print"},
        {ID_FILE_PRINT_SETUP, "print"},
        {ID_FILE_PRINT_PREVIEW, "print"},
        {ID_EDIT_ADJCOLORLV, "level"},
        {ID_EDIT_ADJCOLORBLANCE, "balance"},
        {ID_HELP_CONTENT, "help"},
        {ID_APP_QR_ABOUT, "about"},
        {ID_APP_ZV_ABOUT, "about"},
        {ID_CHECK_FOR_UPDATE, "update"},
    };
    CServiceSpyCore core(false);
    // The print and colour commands need a loaded picture; the flag stands in for one, as no file
    // is opened here.
    core.m_bDocumentLoaded = 1;
    for (const auto& c : cases)
    {
        core.m_kCalls.clear();
        EXPECT_TRUE(core.OnCommand(c.id)) << c.id;
        // Comparing the whole list catches a wrong handler as well as a handler called twice.
        EXPECT_EQ(std::vector<std::string>{c.call}, core.m_kCalls) << c.id;
    }
    // The picture's services wait for a picture.
    core.m_bDocumentLoaded = 0;
    // The last case left "update" in the list, which would make the check for an empty list fail.
    core.m_kCalls.clear();
    EXPECT_FALSE(core.OnCommand(ID_FILE_PRINT_PREVIEW));
    EXPECT_TRUE(core.m_kCalls.empty());
}

// OnCommand returns true for an enabled command even when there is no window to show its service,
// and no message box takes the service's place.
TEST(FrameCommands, WithoutWindowsTheServicesSayNothing)
{
    SFrameRig rig(false);
    rig.Open("page.bmp");
    // Drops whatever opening the picture may have reported, so the final check sees the service
    // commands alone.
    rig.m_kMessages.m_kKeys.clear();
    for (UINT id : {ID_FILE_PRINT, ID_FILE_PRINT_SETUP, ID_FILE_PRINT_PREVIEW, ID_EDIT_ADJCOLORLV,
                    ID_EDIT_ADJCOLORBLANCE, ID_HELP_CONTENT, ID_APP_QR_ABOUT, ID_CHECK_FOR_UPDATE})
        EXPECT_TRUE(rig.m_kCore.OnCommand(id)) << id;
    EXPECT_TRUE(rig.m_kMessages.m_kKeys.empty());
}

TEST(FrameCommands, TheRecentFileOpensAgainOrLeavesTheList)
{
    SFrameRig rig(false);
    const std::string first = rig.Open("first.bmp");
    const std::string second = rig.Open("second.bmp");
    const std::string gone = rig.m_kFolder / "gone.bmp";

    // A file that no longer opens is told and dropped; the picture stays.
    rig.m_kApp.m_kRecent = {gone, first};
    rig.m_kMessages.m_kKeys.clear();
    // The file gone.bmp was never written, so opening it fails. The result is still true: it says
    // that the command was enabled and carried out, not that a file opened.
    EXPECT_TRUE(rig.m_kCore.OnCommand(ID_FILE_MRU_FILE1));
    EXPECT_EQ(second, rig.m_kDocument.m_strPathName);
    // Dropping the failed entry moves first.bmp to the front of the list, which is the entry the
    // next two commands try.
    EXPECT_EQ(std::vector<std::string>{first}, rig.m_kApp.m_kRecent);
    EXPECT_EQ(1u, rig.m_kMessages.m_kKeys.size());

    // A changed picture is asked about first; Cancel opens nothing.
    rig.View().m_bModified = 1;
    rig.m_kMessages.m_kKeys.clear();
    rig.m_kMessages.m_kAnswers = {IDCANCEL};
    EXPECT_TRUE(rig.m_kCore.OnCommand(ID_FILE_MRU_FILE1));
    EXPECT_EQ(second, rig.m_kDocument.m_strPathName);
    // An assertion, because the next line reads element 0 and must not do so on an empty list.
    ASSERT_EQ(1u, rig.m_kMessages.m_kKeys.size());
    EXPECT_EQ("ID_MESSAGE_FILESAVE", rig.m_kMessages.m_kKeys[0]);

    // Answered No, the most recent file opens.
    rig.m_kMessages.m_kAnswers = {IDNO};
    EXPECT_TRUE(rig.m_kCore.OnCommand(ID_FILE_MRU_FILE1));
    // The picture was still marked as modified from the cancelled attempt, so the save question
    // came again and No let the opening go on.
    EXPECT_EQ(first, rig.m_kDocument.m_strPathName);

    // An empty list does nothing.
    rig.m_kApp.m_kRecent.clear();
    // The earlier steps recorded their openings here; without clearing them the check below could
    // not show that nothing was opened.
    rig.m_kApp.m_kOpened.clear();
    EXPECT_TRUE(rig.m_kCore.OnCommand(ID_FILE_MRU_FILE1));
    EXPECT_TRUE(rig.m_kApp.m_kOpened.empty());
}

// Column 0 is the client width less the panel and a 5 pixel bar, but at least 0. From a frame
// height of 719 for the whiteboard and 638 for the book, the panel takes 258, below that 275. At a
// width of 1000 this leaves 737 or 720.
TEST(FrameLayout, PanelWidthByFrameHeightAndMode)
{
    const struct
    {
        bool whiteboard;
        int frameHeight;
        int clientWidth;
        int column0;
    } rows[] = {
        {true, 718, 1000, 1000 - 275 - 5},
        {true, 719, 1000, 1000 - 258 - 5},
        {false, 637, 1000, 1000 - 275 - 5},
        {false, 638, 1000, 1000 - 258 - 5},
        {false, 900, 263, 0}, // exactly the panel and the bar
        {false, 900, 200, 0}, // narrower: never negative
        {true, 500, 279, 0},  // the scrolled panel and the bar less one pixel
    };
    for (const auto& row : rows)
    {
        // The frame width is made 16 larger than the client width so that a mix-up shows: with
        // 1016 in place of 1000, column 0 would come out as 753 and not 737.
        const SFrameMetrics metrics = {row.clientWidth + 16, row.frameHeight, row.clientWidth};
        const SFrameLayout layout = CMainFrameCore::ComputeLayout(row.whiteboard, metrics, true);
        EXPECT_EQ(row.column0, layout.m_iColumn0) << row.frameHeight << " " << row.clientWidth;
        // Column 1 stays 258 even in the rows where 275 is taken off for the panel; the wider
        // value affects column 0 alone.
        EXPECT_EQ(258, layout.m_iColumn1);
        EXPECT_EQ(row.frameHeight, layout.m_iRow);
        EXPECT_EQ(row.column0, layout.m_kPanelScale.cx);
        EXPECT_EQ(row.frameHeight, layout.m_kPanelScale.cy);
    }
    // Hidden: the view takes the frame window's width.
    const SFrameLayout hidden =
        CMainFrameCore::ComputeLayout(false, SFrameMetrics{1040, 700, 1024}, false);
    EXPECT_FALSE(hidden.m_bPanelShown);
    // Nothing is taken off for panel or bar, and the width is the frame's 1040, not the client
    // area's 1024.
    EXPECT_EQ(1040, hidden.m_iColumn0);
    EXPECT_EQ(700, hidden.m_iRow);
}

TEST(FrameLayout, TheSplitterIsLeftAloneUntilItExists)
{
    // Put together by hand because this test needs the core in the state before OnSplitterCreated.
    // The window and the core must know each other before the first call.
    CMainFrameCore core(true);
    CFakeFrameWindow window;
    window.m_pCore = &core;
    CMainFrameCore::SHosts hosts;
    hosts.m_pWindow = &window;
    core.Attach(hosts);
    // With a window attached but no splitter yet, the call must return without handing a layout to
    // the window.
    core.RecalcLayout(TRUE);
    EXPECT_FALSE(window.m_bLastLayoutSet);
    EXPECT_FALSE(core.IsCreated());

    core.OnSplitterCreated();
    EXPECT_EQ(1, window.m_iDrag);
    EXPECT_FALSE(window.m_bPanelColumn);
    // A height of 718 is the last one that gives the whiteboard the wider panel, so column 0
    // becomes 1024 - 275 - 5 = 744.
    window.m_kMetrics = {1040, 718, 1024};
    core.ShowPanel(TRUE);
    EXPECT_TRUE(window.m_bLastLayoutSet);
    EXPECT_TRUE(window.m_bPanelColumn);
    EXPECT_EQ(1024 - 275 - 5, window.m_kLayout.m_iColumn0);
    EXPECT_GT(window.m_iInvalidations, 0);
    core.ShowPanel(FALSE);
    // Hiding the panel computes the layout again, now from the frame width, so the column goes
    // from 744 to 1040.
    EXPECT_EQ(1040, window.m_kLayout.m_iColumn0);
    EXPECT_EQ(0, core.m_bPanelShown);
}

TEST(FrameAfterLoad, ZoomCommandsMenusAndTools)
{
    // 96 x 72 fits the 800 x 600 display area; 900 x 500 is wider.
    for (const bool wide : {false, true})
    {
        SCOPED_TRACE(wide ? "wider than the display" : "inside the display");
        SFrameRig rig(false);
        CMainFrameCore& core = rig.m_kCore;
        // This flag and those after it get the opposite of what a load should leave. Without that,
        // a load that forgot to write one of them would still pass.
        core.m_bResultCommitted = 1;
        core.m_bCancelled = 1;
        core.m_nRotation = 3;
        core.m_bZoomInEnabled = 0;
        core.m_bHandEnabled = 1;
        core.m_bPointToolActive = 0;
        core.m_bPrintAreaOff = 0;
        // Cleared just before the load, so an "ActivatePrimary" found later must come from it.
        rig.m_kDisplay.m_kLog.clear();
        if (wide)
            rig.Open("wide.bmp", 900, 500);
        else
            rig.Open("small.bmp");
        EXPECT_EQ(1, core.m_bDocumentLoaded);
        // A picture wider than the display is already shown fitted, so Fit is off and Actual Size
        // is on. One that lies inside starts at actual size, with the two flags the other way
        // round.
        EXPECT_EQ(wide ? 0 : 1, core.m_bFitEnabled);
        EXPECT_EQ(wide ? 1 : 0, core.m_bActualSizeEnabled);
        EXPECT_EQ(0, core.m_bHandEnabled);
        EXPECT_EQ(1, core.m_bZoomInEnabled);
        EXPECT_EQ(0, core.m_nRotation);
        EXPECT_EQ(0, core.m_bCancelled);
        EXPECT_EQ(0, core.m_bResultCommitted);
        // Hand tool and print area off, the primary slot active and empty.
        EXPECT_EQ(1, core.m_bPointToolActive);
        EXPECT_EQ(1, core.m_bPrintAreaOff);
        EXPECT_FALSE(rig.m_kWindow.m_kChecks[ID_VIEW_HANDTOOL]);
        EXPECT_FALSE(rig.m_kWindow.m_kChecks[ID_EDIT_SELPRINTAREA]);
        EXPECT_EQ(nullptr, rig.m_kDisplay.m_pPrimary);
        // The entry may stand anywhere in the log, so other display calls made by the load do not
        // disturb the check.
        EXPECT_NE(rig.m_kDisplay.m_kLog.end(),
                  std::find(rig.m_kDisplay.m_kLog.begin(), rig.m_kDisplay.m_kLog.end(),
                            "ActivatePrimary"));
        EXPECT_EQ(MENU_ITEM_ENABLED, rig.m_kWindow.m_kMenu[ID_EDIT_RCW]);
        EXPECT_EQ(MENU_ITEM_ENABLED, rig.m_kWindow.m_kMenu[ID_FILE_SAVE]);
        EXPECT_EQ(MENU_ITEM_DISABLED, rig.m_kWindow.m_kMenu[ID_VIEW_SELECT]);
    }

    // No picture: the picture commands are greyed; a file still waiting
    // from the command line leaves Save as it was.
    SFrameRig rig(true);
    // Called directly, without a file. It also greys Save, and that is the state the step with the
    // waiting file must leave untouched.
    rig.m_kCore.SetDocumentLoaded(FALSE);
    EXPECT_EQ(MENU_ITEM_GRAYED, rig.m_kWindow.m_kMenu[ID_FILE_SAVE]);
    EXPECT_EQ(MENU_ITEM_GRAYED, rig.m_kWindow.m_kMenu[ID_VIEW_SELECT]);
    EXPECT_EQ(MENU_ITEM_GRAYED, rig.m_kWindow.m_kMenu[ID_EDIT_ZV]);
    rig.m_kApp.m_bOpenAtStart = true;
    rig.m_kCore.SetDocumentLoaded(TRUE);
    // Still grey from the call with FALSE, while the whiteboard command below was enabled by the
    // same call with TRUE. The waiting file holds back Save, not the whole menu.
    EXPECT_EQ(MENU_ITEM_GRAYED, rig.m_kWindow.m_kMenu[ID_FILE_SAVE]);
    EXPECT_EQ(MENU_ITEM_ENABLED, rig.m_kWindow.m_kMenu[ID_EDIT_ZV]);
}

// The rows build on each other in one rig, so their order matters. The count runs from -3 to 3 and
// a fourth turn in one direction brings it to 0: 3 goes to 0 clockwise and -3 goes to 0
// counter-clockwise.
TEST(FrameRotation, CountsAndTurnsThroughTheView)
{
    SFrameRig rig(true);
    rig.Open("board.bmp", 96, 72);
    const struct
    {
        UINT command;
        int rotation;
        int direction;
        int width;
    } rows[] = {
        {ID_EDIT_RCCW, -1, 0, 72}, {ID_EDIT_RCW, 0, 1, 96},   {ID_EDIT_RCW, 1, 1, 72},
        {ID_EDIT_RCW, 2, 1, 96},   {ID_EDIT_RCW, 3, 1, 72},   {ID_EDIT_RCW, 0, 1, 96},
        {ID_EDIT_RCCW, -1, 0, 72}, {ID_EDIT_RCCW, -2, 0, 96}, {ID_EDIT_RCCW, -3, 0, 72},
        {ID_EDIT_RCCW, 0, 0, 96},
    };
    for (const auto& row : rows)
    {
        EXPECT_TRUE(rig.m_kCore.OnCommand(row.command));
        EXPECT_EQ(row.rotation, rig.m_kCore.m_nRotation);
        EXPECT_EQ(row.direction, rig.m_kCore.m_nRotateDirection);
        // An odd number of quarter turns swaps the sides of the 96 x 72 picture, so the width is
        // 72 at counts like -1 or 3 and 96 at 0 or 2.
        EXPECT_EQ(row.width, rig.View().m_pWorkingImage->m_kPixels.m_iWidth);
        // Back at 0 after each turn: whatever raised the wait state for the rotation has also
        // ended it.
        EXPECT_EQ(0, rig.m_kWindow.m_iWaitDepth);
    }
    // The last row ends at count 0 with the original width, yet the picture still counts as
    // modified.
    EXPECT_EQ(1, rig.View().m_bModified);
}

TEST(FrameTools, HandToolPrintAreaAndSelect)
{
    SFrameRig rig(false);
    rig.Open("page.bmp");
    CMainFrameCore& core = rig.m_kCore;
    CRecordingDisplay& display = rig.m_kDisplay;

    // Print area on: the tool in the primary slot with the frame's
    // parameters, its areas cleared and adding enabled.
    const int clears = rig.m_kPrintArea.m_iClears;
    // Set beforehand so that the check for 0 below proves that the command resets it.
    rig.View().m_bPrintAreaSet = 1;
    ASSERT_TRUE(core.OnCommand(ID_EDIT_SELPRINTAREA));
    EXPECT_EQ(rig.m_kPrintArea.GetTool(), display.m_pPrimary);
    EXPECT_EQ(1, rig.m_kPrintArea.m_iParamsSet);
    EXPECT_EQ(10, rig.m_kPrintArea.m_iMinSize);
    // Counted from the value before the command, since opening the picture may already have
    // cleared the tool's areas.
    EXPECT_EQ(clears + 1, rig.m_kPrintArea.m_iClears);
    EXPECT_EQ(1, rig.m_kPrintArea.m_iMode);
    EXPECT_EQ(1, core.m_bPrintAreaMode);
    EXPECT_EQ(0, rig.View().m_bPrintAreaSet);
    EXPECT_TRUE(core.IsCommandChecked(ID_EDIT_SELPRINTAREA));
    EXPECT_TRUE(rig.m_kWindow.m_kChecks[ID_EDIT_SELPRINTAREA]);

    // The hand tool (offered once the picture is larger than the window)
    // switches print-area selection off and takes the mouse.
    core.m_bHandEnabled = 1;
    display.m_kLog.clear();
    ASSERT_TRUE(core.OnCommand(ID_VIEW_HANDTOOL));
    EXPECT_EQ(0, core.m_bPointToolActive);
    EXPECT_TRUE(core.IsCommandChecked(ID_VIEW_HANDTOOL));
    EXPECT_TRUE(rig.m_kWindow.m_kChecks[ID_VIEW_HANDTOOL]);
    EXPECT_FALSE(core.IsCommandChecked(ID_EDIT_SELPRINTAREA));
    EXPECT_EQ(0, rig.m_kPrintArea.m_iMode);
    EXPECT_EQ(0, core.m_bPrintAreaMode);
    EXPECT_EQ(nullptr, display.m_pPrimary);
    // The order matters: the hand tool is chosen first, and then the secondary slot is activated
    // to give it the mouse.
    EXPECT_EQ((std::vector<std::string>{"UseHandTool", "ActivateSecondary"}), display.m_kLog);

    // And off again: the primary slot gets the mouse back.
    display.m_kLog.clear();
    // The same command works as a toggle. Print-area selection does not come back with it, which
    // is why the next print-area command switches it on again.
    ASSERT_TRUE(core.OnCommand(ID_VIEW_HANDTOOL));
    EXPECT_EQ(1, core.m_bPointToolActive);
    EXPECT_FALSE(rig.m_kWindow.m_kChecks[ID_VIEW_HANDTOOL]);
    EXPECT_EQ((std::vector<std::string>{"ActivatePrimary"}), display.m_kLog);
    EXPECT_EQ(0, core.m_bSelectChecked); // no point step

    // Print area on then off: disabled, slot emptied.
    ASSERT_TRUE(core.OnCommand(ID_EDIT_SELPRINTAREA));
    ASSERT_TRUE(core.OnCommand(ID_EDIT_SELPRINTAREA));
    EXPECT_EQ(0, rig.m_kPrintArea.m_iMode);
    EXPECT_EQ(nullptr, display.m_pPrimary);
    EXPECT_EQ(1, core.m_bPrintAreaOff);
}

TEST(FrameTools, HandToolInAPointStepKeepsTheEditTool)
{
    SFrameRig rig(false);
    rig.Open("page.bmp");
    CMainFrameCore& core = rig.m_kCore;
    ASSERT_TRUE(core.OnCommand(ID_EDIT_QR));
    ASSERT_EQ(1, core.m_bSelectChecked);
    CViewTool* editTool = rig.m_kDisplay.m_pPrimary;
    // Needed for the comparison after the hand tool is switched on: two null pointers would also
    // be equal, and the check would prove nothing.
    ASSERT_NE(nullptr, editTool);
    core.m_bHandEnabled = 1;
    ASSERT_TRUE(core.OnCommand(ID_VIEW_HANDTOOL));
    // The edit tool stays visible in the primary slot; the hand has the mouse.
    EXPECT_EQ(editTool, rig.m_kDisplay.m_pPrimary);
    EXPECT_EQ(0, core.m_bSelectChecked);
    // The last activation in the log decides which slot has the mouse; earlier entries come from
    // the load and the panel.
    EXPECT_EQ("ActivateSecondary", rig.m_kDisplay.m_kLog.back());
    EXPECT_TRUE(rig.m_kWindow.m_kChecks[ID_VIEW_HANDTOOL]);
    EXPECT_FALSE(rig.m_kWindow.m_kChecks[ID_VIEW_SELECT]);
    // Select gives the mouse back to the points; the marks follow.
    ASSERT_TRUE(core.OnCommand(ID_VIEW_SELECT));
    EXPECT_EQ(1, core.m_bSelectChecked);
    EXPECT_EQ(1, core.m_bPointToolActive);
    EXPECT_FALSE(core.IsCommandChecked(ID_VIEW_HANDTOOL));
    EXPECT_FALSE(rig.m_kWindow.m_kChecks[ID_VIEW_HANDTOOL]);
    EXPECT_TRUE(rig.m_kWindow.m_kChecks[ID_VIEW_SELECT]);
    EXPECT_EQ("ActivatePrimary", rig.m_kDisplay.m_kLog.back());
    // Fit in a point step also gives the mouse to the points.
    core.m_bPointToolActive = 0;
    // Puts both flags by hand into the state that the hand tool leaves, so that Fit has something
    // to change back.
    core.m_bSelectChecked = 0;
    ASSERT_TRUE(core.OnCommand(ID_VIEW_FITTOSCR));
    EXPECT_EQ(1, core.m_bSelectChecked);
    EXPECT_EQ(1, core.m_bPointToolActive);
    // Fit switches itself off and Actual Size on, the reverse of what a load leaves for a picture
    // of this size.
    EXPECT_EQ(0, core.m_bFitEnabled);
    EXPECT_EQ(1, core.m_bActualSizeEnabled);
    // Leaving the point step takes the Select mark off the toolbar.
    ASSERT_TRUE(rig.m_kPanel.Next());
    EXPECT_FALSE(rig.m_kWindow.m_kChecks[ID_VIEW_SELECT]);
}

TEST(FrameZoom, StepsActualSizeAndFit)
{
    SFrameRig rig(true);
    rig.Open("board.bmp", 96, 72);
    CMainFrameCore& core = rig.m_kCore;
    // Switched off first, so that finding the scroll bars on shows that the zoom command did it.
    rig.m_kDisplay.m_bScrollBars = false;
    ASSERT_TRUE(core.OnCommand(ID_VIEW_ZOOMIN));
    EXPECT_FLOAT_EQ(1.5f, rig.m_kDisplay.m_fZoom);
    EXPECT_TRUE(rig.m_kDisplay.m_bScrollBars);
    EXPECT_EQ(1, core.m_bActualSizeEnabled);
    // Up to the largest step: Zoom In is refused there.
    while (core.IsCommandEnabled(ID_VIEW_ZOOMIN))
        ASSERT_TRUE(core.OnCommand(ID_VIEW_ZOOMIN));
    // The loop ends when the command becomes disabled, not after a fixed number of steps. Steps in
    // between may change, but the last one must be 16.
    EXPECT_FLOAT_EQ(16.0f, rig.m_kDisplay.m_fZoom);
    EXPECT_FALSE(core.OnCommand(ID_VIEW_ZOOMIN));
    // At 16 times, 96 x 72 becomes 1536 x 1152, which no longer fits the 800 x 600 display area.
    EXPECT_EQ(1, core.m_bHandEnabled); // larger than the window now

    ASSERT_TRUE(core.OnCommand(ID_VIEW_ACTUALSIZE));
    EXPECT_FLOAT_EQ(1.0f, rig.m_kDisplay.m_fZoom);
    // At a zoom of 1 there is nothing left for the command to do, so it disables itself until the
    // zoom changes again.
    EXPECT_EQ(0, core.m_bActualSizeEnabled);
    EXPECT_FALSE(core.IsCommandEnabled(ID_VIEW_ACTUALSIZE));
    EXPECT_EQ(0, rig.m_kWindow.m_iWaitDepth);
}
