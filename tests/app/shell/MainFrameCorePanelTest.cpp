// Panel visits over a real view with a small picture: after each step, the
// working picture, what the display shows, which tool is in the primary slot
// and the visit's flags.

#include "app/shell/MainFrameCore.h"

#include "FrameRig.h"

#include <cstring>

namespace
{

// Opens one picture and fixes its colours and outline before a test starts. The tests then name
// the picture they expect after a step instead of building it themselves.
struct SVisitRig : SFrameRig
{
    // Expected pictures by name. A trailing "c" means with the colours and a leading "r" means
    // turned, so "rP1c" is P1 turned and then colour-adjusted. "L" is the picture as loaded.
    std::map<std::string, std::unique_ptr<KD::CImage>> m_kKnown;

    explicit SVisitRig(bool whiteboard) : SFrameRig(whiteboard)
    {
        Open(whiteboard ? "board.bmp" : "page.bmp");
        // Colours that show, set after the load (the load resets them).
        m_kCore.m_kColor.m_iBrightness = 40;
        if (!whiteboard)
        {
            // An outline well inside the picture, so that processing shows.
            const POINT quad[4] = {{20, 15}, {76, 15}, {76, 57}, {20, 57}};
            memcpy(View().m_ptQuad, quad, sizeof(quad));
        }
        // Comes after the brightness is set, because Remember makes the "c" copies with the
        // colours in force at the moment of the call.
        Remember("L", View().m_pOriginalImage);
    }

    // The picture as it is, with the colours, turned, and turned with the
    // colours.
    void Remember(const std::string& name, const KD::CImage* picture)
    {
        // A failed ASSERT leaves only this function and the test goes on. The name then stays
        // unknown, and ExpectPicture reports it when a row asks for it.
        ASSERT_NE(nullptr, picture);
        auto copy = [](const KD::CImage* from)
        {
            // Each variant needs pixels of its own, since ApplyColorAdjustment changes the picture
            // it is given.
            std::unique_ptr<KD::CImage> to(new KD::CImage);
            EXPECT_TRUE(from->CopyTo(to.get()));
            return to;
        };
        m_kKnown[name] = copy(picture);
        m_kKnown[name + "c"] = copy(picture);
        EXPECT_TRUE(ApplyColorAdjustment(m_kCore.m_kColor, m_kKnown[name + "c"].get()));
        // Turned from the plain copy, with the colours applied afterwards. The direction has to be
        // the one ID_EDIT_RCW uses, because the rotation test compares the frame's picture with
        // this one.
        std::unique_ptr<KD::CImage> turned(new KD::CImage);
        EXPECT_TRUE(PixelBufferRotate90(&m_kKnown[name]->m_kPixels, false, &turned->m_kPixels));
        m_kKnown["r" + name] = copy(turned.get());
        EXPECT_TRUE(ApplyColorAdjustment(m_kCore.m_kColor, turned.get()));
        m_kKnown["r" + name + "c"] = std::move(turned);
    }

    void ExpectPicture(const std::string& name, const KD::CImage* picture)
    {
        // Checked before the lookup below, where operator[] would add an empty entry for an
        // unknown name and hand a null picture to Pixels.
        ASSERT_TRUE(m_kKnown.count(name)) << name;
        ASSERT_NE(nullptr, picture);
        // Compared inside EXPECT_TRUE so that a mismatch prints the name and not the contents of
        // two pixel buffers.
        EXPECT_TRUE(Pixels(m_kKnown[name].get()) == Pixels(picture)) << "working is not " << name;
    }

    // Works out the expected tool from the frame's present mode and style, so it has to be called
    // after the step that may change them. The style matters in book mode only; a whiteboard gets
    // the quadrangle tool whatever the style is.
    CViewTool* EditTool()
    {
        if (m_kCore.IsWhiteboardMode())
            return View().m_pQuadTool;
        switch (m_kCore.m_nCurrentStyle)
        {
        case BOOK_STYLE_CLOSED:
            return View().m_pClosedBookTool;
        case BOOK_STYLE_FOLD_ONLY:
            return View().m_pFoldTool;
        default:
            return View().m_pQuadTool;
        }
    }
};

// The flags of a visit after a step; -1 is not checked.
struct SVisitFlags
{
    // Rows fill these by position, so {1, 1, 1, 0, ...} reads as panel shown, in the point step,
    // select checked, Next not done. The arrays in RunRows list the flags in the same order; a new
    // flag has to go in at the same place in all of them and in every row.
    int panelShown, pointStep, select, nextDone, back, resetCount, nextCount, restore, cancelled,
        processRan, committed;
};

struct SVisitRow
{
    const char* event;
    std::function<void()> run;
    const char* working; // a known picture, or "-"
    char shown;          // 'W' working, 'R' result, '-'
    char tool;           // 'E' the edit tool in the primary slot, '0' empty, '-'
    SVisitFlags flags;
};

// Runs the rows in order on one rig. Each row starts from the state the row before it left, so
// moving or dropping one changes what the later ones have to expect.
void RunRows(SVisitRig& rig, const std::vector<SVisitRow>& rows)
{
    CMainFrameCore& core = rig.m_kCore;
    for (const SVisitRow& row : rows)
    {
        SCOPED_TRACE(row.event);
        // An ASSERT that fails inside the step returns from the lambda only. The checks below
        // still run, so one failed step can bring several messages for the same row.
        row.run();
        if (std::string(row.working) != "-")
            rig.ExpectPicture(row.working, rig.View().m_pWorkingImage);
        if (row.shown == 'W')
        {
            // Compares pointers, not pixels: the display has to hold the view's own image, and an
            // equal copy would fail.
            EXPECT_EQ(rig.View().m_pWorkingImage, rig.m_kDisplay.m_pShown);
        }
        if (row.shown == 'R')
        {
            EXPECT_EQ(rig.View().m_pResultImage, rig.m_kDisplay.m_pShown);
        }
        if (row.tool == 'E')
        {
            EXPECT_EQ(rig.EditTool(), rig.m_kDisplay.m_pPrimary);
        }
        if (row.tool == '0')
        {
            EXPECT_EQ(nullptr, rig.m_kDisplay.m_pPrimary);
        }
        const SVisitFlags& f = row.flags;
        // The book and the board keep separate point-step flags. The table has one column for
        // both, so either flag being set counts as 1.
        const int pointStep = core.m_bBookPointStep || core.m_bBoardPointStep;
        const int actual[] = {core.m_bPanelShown,      pointStep,
                              core.m_bSelectChecked,   core.m_bNextDone,
                              core.m_bBackFromOptions, core.m_nResetCount,
                              core.m_nNextCount,       core.m_bRestoreSavedPoints,
                              core.m_bCancelled,       core.m_bProcessRan,
                              core.m_bResultCommitted};
        const int expected[] = {f.panelShown, f.pointStep,  f.select,    f.nextDone,
                                f.back,       f.resetCount, f.nextCount, f.restore,
                                f.cancelled,  f.processRan, f.committed};
        const char* names[] = {"panel shown", "point step",  "select",     "next done",
                               "back",        "reset count", "next count", "restore",
                               "cancelled",   "process ran", "committed"};
        // The bound is the length of the three arrays above and has to grow with them.
        for (int i = 0; i < 11; ++i)
            if (expected[i] >= 0)
            {
                EXPECT_EQ(expected[i], actual[i]) << names[i];
            }
        // The wait cursor's depth has to be back at zero after each step, whether the step opened
        // the panel, ran the processing or closed the visit.
        EXPECT_EQ(0, rig.m_kWindow.m_iWaitDepth);
    }
}

bool SamePoints(const POINT* a, const POINT* b, int count)
{
    for (int i = 0; i < count; ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y)
            return false;
    return true;
}

} // namespace

// Follows one board visit to see which points end up as the saved ones. Three different outlines
// are in play: the defaults from before the visit, the edited one put on the mesh and another
// written into m_ptQuad. If the wrong one were saved, the comparison after the rows would show it.
TEST(PanelVisit, ResetTwiceNextPreviousCancel)
{
    SVisitRig rig(true);
    CQRZVAppView& view = rig.View();
    CFakePanel& panel = rig.m_kPanel;
    POINT defaults[4];
    memcpy(defaults, view.m_ptQuad, sizeof(defaults));
    const POINT edited[4] = {{12, 9}, {80, 6}, {85, 60}, {8, 66}};
    const POINT other[4] = {{5, 5}, {90, 5}, {90, 66}, {5, 66}};

    RunRows(rig,
            {
                {"open",
                 [&] { ASSERT_TRUE(rig.m_kCore.OnCommand(ID_EDIT_ZV)); },
                 "Lc",
                 'W',
                 'E',
                 {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
                {"reset",
                 [&]
                 {
                     // The user drags the corners, then resets them.
                     CQRZVAppView::SetMeshPoints(view.m_pQuadMesh, edited, 0, 4);
                     panel.Reset();
                 },
                 "Lc",
                 'W',
                 'E',
                 {1, 1, 1, 0, 0, 1, 0, 1, 0, 0, 0}},
                {"reset again",
                 [&]
                 {
                     // Only the first Reset keeps the points it replaces.
                     memcpy(view.m_ptQuad, other, sizeof(other));
                     // By now the saved points are already set. A second save here would take the
                     // outline just written into m_ptQuad, and the comparison with the defaults
                     // after the rows would fail.
                     panel.Reset();
                 },
                 "Lc",
                 'W',
                 'E',
                 {1, 1, 1, 0, 0, 2, 0, 1, 0, 0, 0}},
                {"next",
                 [&]
                 {
                     CQRZVAppView::SetMeshPoints(view.m_pQuadMesh, edited, 0, 4);
                     // Next shows the result and empties the primary slot, but the working picture
                     // stays "Lc". It also clears the restore flag. The reset count keeps its 2
                     // until Previous sets it to 0, while the next count stays at 1 to the end of
                     // the visit.
                     ASSERT_TRUE(panel.Next());
                 },
                 "Lc",
                 'R',
                 '0',
                 {1, 0, 0, 1, 0, 2, 1, 0, 0, 0, 0}},
                {"previous",
                 [&] { panel.Previous(); },
                 "Lc",
                 'W',
                 'E',
                 {1, 1, 1, 0, 1, 0, 1, 0, 0, 0, 0}},
                {"cancel",
                 [&] { panel.OnCancel(); },
                 "Lc",
                 'W',
                 '0',
                 {0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0}},
            });
    // The reset kept the points from before the visit; nothing later (not
    // even Cancel after Next and Previous) replaced them.
    EXPECT_TRUE(SamePoints(defaults, view.m_ptSavedPoints, 4));
    EXPECT_EQ(0, rig.m_kCore.m_bBoardPanelOpen);
    EXPECT_EQ(1, rig.m_kWindow.m_iDrag);
    EXPECT_EQ(1, rig.m_kWindow.m_iGap);
    // The next visit puts those points back on the picture.
    ASSERT_TRUE(rig.m_kCore.OnCommand(ID_EDIT_ZV));
    EXPECT_TRUE(SamePoints(defaults, view.m_ptQuad, 4));
    POINT onMesh[4];
    ASSERT_TRUE(CQRZVAppView::ReadMeshPoints(view.m_pQuadMesh, onMesh, 0, 4));
    // The mesh holds its points apart from m_ptQuad. Restoring only the view's copy would pass the
    // check above and fail here.
    EXPECT_TRUE(SamePoints(defaults, onMesh, 4));
    EXPECT_EQ(0, rig.m_kCore.m_bCancelled);
    EXPECT_EQ(0, rig.m_kCore.m_bRestoreSavedPoints);
}

// Neither Reset nor Next has run when Cancel comes, and the saved points must still be the
// defaults. The edit is written to the mesh only; it must not reach the saved points or come back
// when the panel opens again.
TEST(PanelVisit, CancelBeforeAnyStepKeepsThePointsFromBeforeTheEdits)
{
    SVisitRig rig(true);
    CQRZVAppView& view = rig.View();
    POINT defaults[4];
    memcpy(defaults, view.m_ptQuad, sizeof(defaults));
    ASSERT_TRUE(rig.m_kCore.OnCommand(ID_EDIT_ZV));
    const POINT edited[4] = {{12, 9}, {80, 6}, {85, 60}, {8, 66}};
    CQRZVAppView::SetMeshPoints(view.m_pQuadMesh, edited, 0, 4);
    rig.m_kPanel.OnCancel();
    EXPECT_TRUE(SamePoints(defaults, view.m_ptSavedPoints, 4));
    ASSERT_TRUE(rig.m_kCore.OnCommand(ID_EDIT_ZV));
    POINT onMesh[4];
    ASSERT_TRUE(CQRZVAppView::ReadMeshPoints(view.m_pQuadMesh, onMesh, 0, 4));
    EXPECT_TRUE(SamePoints(defaults, onMesh, 4));
}

TEST(PanelVisit, NextProcessCancel)
{
    SVisitRig rig(false);
    CFakePanel& panel = rig.m_kPanel;
    // The working picture stays "Lc" through both runs, because processing changes the result and
    // not the working picture. Cancel then shows the working picture again. It leaves next done
    // and process ran at 1, so those flags alone do not tell that a visit was committed.
    RunRows(rig,
            {
                {"open",
                 [&] { ASSERT_TRUE(rig.m_kCore.OnCommand(ID_EDIT_QR)); },
                 "Lc",
                 'W',
                 'E',
                 {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
                {"next (the book panel processes at once)",
                 [&]
                 {
                     ASSERT_TRUE(panel.Next());
                     // Kept as a copy right after the run, to be compared with the loaded picture
                     // once the visit is over. If the two were equal, the rows could not tell a
                     // processed picture from an unprocessed one.
                     rig.Remember("P1", rig.View().m_pProcessedImage);
                 },
                 "Lc",
                 'R',
                 '-',
                 {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0}},
                {"process",
                 [&] { panel.Process(); },
                 "Lc",
                 'R',
                 '-',
                 {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0}},
                {"cancel",
                 [&] { panel.OnCancel(); },
                 "Lc",
                 'W',
                 '0',
                 {0, 0, 0, 1, 0, 0, 1, -1, 1, 1, 0}},
            });
    // The run changed the picture, and the result shown was the run's.
    EXPECT_NE(Pixels(rig.m_kKnown["L"].get()), Pixels(rig.m_kKnown["P1"].get()));
    // The progress controls came and went around each run, the panel
    // disabled meanwhile.
    const std::vector<std::string> oneRun = {"1060 shown", "1062 shown", "1060 hidden",
                                             "1062 hidden"};
    std::vector<std::string> twoRuns = oneRun;
    twoRuns.insert(twoRuns.end(), oneRun.begin(), oneRun.end());
    // One run comes from Next and one from Process, so the four entries have to appear exactly
    // twice, in order and with nothing between them.
    EXPECT_EQ(twoRuns, panel.m_kShownLog);
    EXPECT_TRUE(panel.m_bEnabled);
    EXPECT_EQ(0, rig.m_kCore.m_bBookPanelOpen);
    // Processing alone does not make the document modified; this visit ran it twice and was then
    // cancelled.
    EXPECT_EQ(0, rig.View().m_bModified);
}

// On a whiteboard Next only leaves the point step, and process ran stays 0 until a template is
// chosen. Ok then makes the processed picture the working one, which is why the last row expects
// "Pc" where the earlier ones have "Lc".
TEST(PanelVisit, TemplateThenOk)
{
    SVisitRig rig(true);
    CFakePanel& panel = rig.m_kPanel;
    RunRows(rig,
            {
                {"open",
                 [&] { ASSERT_TRUE(rig.m_kCore.OnCommand(ID_EDIT_ZV)); },
                 "Lc",
                 'W',
                 'E',
                 {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
                {"next (no run yet)",
                 [&] { ASSERT_TRUE(panel.Next()); },
                 "Lc",
                 'R',
                 '0',
                 {1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0}},
                {"template",
                 [&]
                 {
                     panel.Template(IDC_TEMPLATE_DARKENING);
                     // Has to be taken before Ok, which is checked against it: "Pc" is this
                     // picture with the rig's colours added.
                     rig.Remember("P", rig.View().m_pProcessedImage);
                 },
                 "Lc",
                 'R',
                 '-',
                 {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0}},
                {"ok", [&] { panel.Ok(); }, "Pc", 'W', '0', {0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1}},
            });
    EXPECT_EQ(1, rig.View().m_bModified);
    EXPECT_EQ(0, rig.m_kCore.m_bBoardPanelOpen);
    EXPECT_EQ(1, rig.m_kWindow.m_iGap);
    // Six entries mean a single run, so neither Next nor Ok started one of its own. Control 1039
    // is hidden both before and after the run, while 1058 and 1041 are shown only for its length.
    EXPECT_EQ((std::vector<std::string>{"1039 hidden", "1058 shown", "1041 shown", "1039 hidden",
                                        "1058 hidden", "1041 hidden"}),
              panel.m_kShownLog);
    // The template's values went to the pipeline and are remembered by Ok,
    // so the next visit starts from them.
    EXPECT_EQ(5, panel.m_kRememberedBoard.m_iDetailPosition);
    ASSERT_TRUE(rig.m_kCore.OnCommand(ID_EDIT_ZV));
    // The remembered values and the panel's current ones are separate; this shows that opening the
    // panel brought the first into the second.
    EXPECT_EQ(5, panel.m_kBoard.m_iDetailPosition);
}

// Two runs leave two processed pictures, P1 committed by Ok and P2 dropped by Cancel. The rotation
// has to start from P1, although P2 was processed later.
TEST(PanelVisit, RotationAfterACancelledVisitThatRan)
{
    SVisitRig rig(false);
    CFakePanel& panel = rig.m_kPanel;
    // The committed flag stays 1 from the first Ok on, also through the second visit and its
    // Cancel. Process ran and next done start again at 0 when the panel reopens, so they describe
    // the current visit only.
    RunRows(rig,
            {
                {"open",
                 [&] { ASSERT_TRUE(rig.m_kCore.OnCommand(ID_EDIT_QR)); },
                 "Lc",
                 'W',
                 'E',
                 {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
                {"next and its run",
                 [&]
                 {
                     ASSERT_TRUE(panel.Next());
                     rig.Remember("P1", rig.View().m_pProcessedImage);
                 },
                 "Lc",
                 'R',
                 '-',
                 {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0}},
                {"ok", [&] { panel.Ok(); }, "P1c", 'W', '-', {0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1}},
                {"open again",
                 [&] { ASSERT_TRUE(rig.m_kCore.OnCommand(ID_EDIT_QR)); },
                 "Lc",
                 'W',
                 'E',
                 {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1}},
                {"next with crop",
                 [&]
                 {
                     // Crop makes the second run give a different picture from the first. Without
                     // a difference, the cancel and rotate rows would pass even if the frame used
                     // the wrong one, so the check after the rows makes sure of it.
                     panel.m_kBook.m_iCrop = BST_CHECKED;
                     ASSERT_TRUE(panel.Next());
                     rig.Remember("P2", rig.View().m_pProcessedImage);
                 },
                 "Lc",
                 'R',
                 '-',
                 {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1}},
                {"cancel: back to what was committed",
                 [&] { panel.OnCancel(); },
                 "P1c",
                 'W',
                 '0',
                 {0, 0, 0, 1, 0, 0, 1, -1, 1, 1, 1}},
                {"rotate: from the committed picture",
                 [&] { ASSERT_TRUE(rig.m_kCore.OnCommand(ID_EDIT_RCW)); },
                 "rP1c",
                 'W',
                 '-',
                 {0, 0, 0, -1, -1, -1, -1, -1, 1, 1, 1}},
            });
    EXPECT_NE(Pixels(rig.m_kKnown["P1"].get()), Pixels(rig.m_kKnown["P2"].get()));
    EXPECT_EQ(1, rig.m_kCore.m_nRotation);
    EXPECT_EQ(1, rig.View().m_bModified);
}

// The frame and the panel each hold a style, and the two have to agree whenever a visit opens or
// its points are reset. One rig is used throughout, because each visit's starting style depends on
// how the visit before it ended.
TEST(PanelVisit, BookStylesAcrossVisits)
{
    SVisitRig rig(false);
    CMainFrameCore& core = rig.m_kCore;
    CFakePanel& panel = rig.m_kPanel;
    const int detected = rig.View().GetBookStyle();
    // Picks a style that differs from the detected one whatever the picture gives, so that each
    // change and each return can be seen.
    const int other = detected == BOOK_STYLE_CLOSED ? BOOK_STYLE_FOLD_ONLY : BOOK_STYLE_CLOSED;

    // The first visit starts from the detected style.
    ASSERT_TRUE(core.OnCommand(ID_EDIT_QR));
    EXPECT_EQ(detected, core.m_nCurrentStyle);
    EXPECT_EQ(detected, panel.m_nStyle);
    panel.Style(other);
    EXPECT_EQ(other, core.m_nCurrentStyle);
    EXPECT_EQ(rig.EditTool(), rig.m_kDisplay.m_pPrimary);
    // Values that are not styles change nothing.
    for (WPARAM bad : {(WPARAM)0, (WPARAM)4, (WPARAM)-1})
    {
        // Sent straight to the frame, so its own check is what gets tested. As a WPARAM, -1 is the
        // largest unsigned value, which covers a number far above the range as well as the small
        // ones.
        core.OnPanelMessage(WM_PANEL_BOOK_STYLE, bad);
        EXPECT_EQ(other, core.m_nCurrentStyle) << bad;
    }
    // A cancelled visit: the next one starts from the style it opened with.
    panel.OnCancel();
    ASSERT_TRUE(core.OnCommand(ID_EDIT_QR));
    EXPECT_EQ(detected, core.m_nCurrentStyle);
    EXPECT_EQ(detected, panel.m_nStyle);
    // A committed visit: the next one starts from the style it ended with.
    panel.Style(other);
    ASSERT_TRUE(panel.Next());
    // Next has already run the processing in book mode, so Ok has a result to commit and the visit
    // counts as committed.
    panel.Ok();
    ASSERT_TRUE(core.OnCommand(ID_EDIT_QR));
    EXPECT_EQ(other, core.m_nCurrentStyle);
    // The opening style has to move with the commit as well; the check on the current style alone
    // would not show that.
    EXPECT_EQ(other, core.m_nOpenStyle);
    EXPECT_EQ(other, panel.m_nStyle);
    // Reset of the points goes back to the detected style.
    panel.Reset();
    EXPECT_EQ(detected, core.m_nCurrentStyle);
    EXPECT_EQ(detected, panel.m_nStyle);
    EXPECT_EQ(rig.EditTool(), rig.m_kDisplay.m_pPrimary);
}

// In the options step Reset goes back to the picture that Next made and undoes the template; the
// points are not its concern there. Compare changes only which of the two images is on display.
TEST(PanelVisit, CompareAndResetOfTheOptions)
{
    SVisitRig rig(true);
    CFakePanel& panel = rig.m_kPanel;
    ASSERT_TRUE(rig.m_kCore.OnCommand(ID_EDIT_ZV));
    ASSERT_TRUE(panel.Next());
    // Has to be taken between Next and the template, while the result is still unprocessed. It
    // already has the colours, so the test compares with plain "M"; "Mc" would have them twice.
    rig.Remember("M", rig.View().m_pResultImage); // masked, with the colours
    panel.Template(IDC_TEMPLATE_DETAILED);
    panel.Send(WM_COMPARE_DOWN);
    EXPECT_EQ(rig.View().m_pWorkingImage, rig.m_kDisplay.m_pShown);
    panel.Send(WM_COMPARE_UP);
    EXPECT_EQ(rig.View().m_pResultImage, rig.m_kDisplay.m_pShown);
    panel.Reset();
    EXPECT_EQ(rig.View().m_pResultImage, rig.m_kDisplay.m_pShown);
    // The check above compares pointers and would hold even with the template's picture still in
    // the result image, so the pixels are compared too.
    EXPECT_EQ(Pixels(rig.m_kKnown["M"].get()), Pixels(rig.View().m_pResultImage));
    // The template message means nothing in book mode.
    SVisitRig book(false);
    ASSERT_TRUE(book.m_kCore.OnCommand(ID_EDIT_QR));
    ASSERT_TRUE(book.m_kPanel.Next());
    const int runs = (int)book.m_kPanel.m_kShownLog.size();
    book.m_kPanel.Send(WM_PANEL_TEMPLATE);
    // A book run adds four entries to this log, and Next has already made one run. An unchanged
    // length therefore means that the message started no other.
    EXPECT_EQ(runs, (int)book.m_kPanel.m_kShownLog.size());
}

// A refused Next still leaves its mark on the visit: the count goes up and the points are set
// afresh. The test then makes sure that the later steps do not replace the points saved before it.
TEST(PanelVisit, RefusedNextAndItsSnapshot)
{
    SVisitRig rig(true);
    CQRZVAppView& view = rig.View();
    CFakePanel& panel = rig.m_kPanel;
    POINT defaults[4];
    memcpy(defaults, view.m_ptQuad, sizeof(defaults));
    ASSERT_TRUE(rig.m_kCore.OnCommand(ID_EDIT_ZV));
    // A crossed quadrangle is refused and the points start afresh.
    const POINT crossed[4] = {{10, 10}, {80, 60}, {80, 10}, {10, 60}};
    // In this order the side from (10, 10) to (80, 60) crosses the side from (80, 10) to (10, 60)
    // at (45, 35), so the four corners enclose no simple outline.
    CQRZVAppView::SetMeshPoints(view.m_pQuadMesh, crossed, 0, 4);
    EXPECT_FALSE(panel.Next());
    EXPECT_EQ(1, panel.m_bPointsReinitialised);
    // The attempt is counted although it was refused, so a count of 1 does not mean that the
    // options step was reached.
    EXPECT_EQ(1, rig.m_kCore.m_nNextCount);
    // The snapshot taken before that Next is the one Cancel keeps: with the
    // points re-initialised neither Reset nor Cancel takes another.
    memcpy(view.m_ptQuad, crossed, sizeof(crossed));
    // The crossed points are in m_ptQuad at this moment. If Reset or Cancel took another snapshot
    // it would pick them up, and the last check would find them instead of the defaults.
    panel.Reset();
    panel.OnCancel();
    EXPECT_TRUE(SamePoints(defaults, view.m_ptSavedPoints, 4));
}

// The radios are enabled only with a book, an open panel, a restored window and Next not yet done.
// The first row meets all four conditions and each other row breaks exactly one, so a failing row
// points to the condition that is not looked at.
TEST(PanelVisit, OnSizeEnablesTheStyleRadiosInTheFirstStep)
{
    const struct
    {
        bool whiteboard;
        bool open;
        bool restored;
        bool next;
        bool enabled;
    } rows[] = {
        {false, true, true, false, true},   {false, true, false, false, false},
        {false, false, true, false, false}, {false, true, true, true, false},
        {true, true, true, false, false},
    };
    for (const auto& row : rows)
    {
        // A new rig for each row, so that controls enabled by one row cannot affect the next.
        SVisitRig rig(row.whiteboard);
        if (row.open)
        {
            ASSERT_TRUE(rig.m_kCore.OnCommand(row.whiteboard ? ID_EDIT_ZV : ID_EDIT_QR));
        }
        if (row.next)
        {
            ASSERT_TRUE(rig.m_kPanel.Next());
        }
        rig.m_kCore.OnSize(row.restored);
        EXPECT_EQ(row.enabled, rig.m_kPanel.m_kEnabledControls[IDC_STYLE_OPEN_BOOK]);
        EXPECT_EQ(row.enabled, rig.m_kPanel.m_kEnabledControls[IDC_STYLE_FOLD_ONLY]);
    }
}
