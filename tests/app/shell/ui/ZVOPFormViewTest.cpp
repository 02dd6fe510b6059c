/*
 * Drives the board panel through its two steps with simulated presses and checks what each one
 * leaves behind: the messages sent, the current step, the option record, and which controls show
 * or are enabled. A test opens the picture and the panel first and drains the messages, so that a
 * later TakeMessages holds just what the test itself caused. Options go from the sliders and the
 * check box into a BoardEnhanceOptions record. OK remembers the control positions, and the next
 * opening of the panel puts them back, whatever a Cancel left in the controls.
 */
#include "app/shell/ui/ZVOPFormView.h"

#include "PanelRig.h"
#include "app/enhance/PanelControls.h"
#include "app/res/ResourceIds.h"

#include <QImage>

namespace
{
constexpr int TALL = 700;  // taller than the panel: nothing scrolls
constexpr int SHORT = 480; // the panel scrolls

// Adds the board panel's usual starting points to the shared rig. The height decides whether the
// panel can scroll, so tests that use fixed pixel positions depend on it.
struct SBoardRig : SPanelRig
{
    explicit SBoardRig(int height = TALL) : SPanelRig(true, height) {}
    // An unchecked downcast: it holds only while the base rig is built to create the board panel.
    CZVOPFormView& Board() { return static_cast<CZVOPFormView&>(Panel()); }
    void Visit()
    {
        // The picture is opened before the panel, and the messages of both are thrown away so the
        // exact comparisons in the tests start from an empty list.
        Open();
        OpenPanel();
        TakeMessages();
    }
    // Step 2, with nothing processed yet.
    void Options()
    {
        Visit();
        Press(IDC_BOARD_NEXT);
        TakeMessages();
    }
};

// Compares field by field, so padding bytes cannot matter. A field added to the record has to be
// added here too, or the tests will not notice when it differs.
bool SameRecord(const BoardEnhanceOptions& a, const BoardEnhanceOptions& b)
{
    return a.m_nBrightness == b.m_nBrightness && a.m_nBackground == b.m_nBackground &&
           a.m_nDetail == b.m_nDetail && a.m_bThickerStrokes == b.m_bThickerStrokes;
}

TEST(ZVOPFormView, TheTemplateIsReLaidCompletelyAndEachStepShowsItsOwnControls)
{
    SBoardRig rig;
    ASSERT_TRUE(rig.m_bCreated);
    const SDialogTemplate& dialog = BoardPanelTemplate();
    // The expected rectangles come from the template's dialog units and the panel's own font base
    // units, so they follow the font instead of being fixed pixels.
    const SIZE base = rig.Panel().GetFontScaler().GetBaseUnits();
    for (UINT i = 0; i < dialog.nItems; ++i)
    {
        const SDialogItemTemplate& item = dialog.pItems[i];
        SCOPED_TRACE(item.nId);
        ASSERT_NE(nullptr, rig.Item((int)item.nId));
        if (item.nId == IDC_BOARD_RESET || item.nId == IDC_BOARD_CANCEL)
            continue; // placed by the step's layout
        const RECT want = MapDialogUnits(item.x, item.y, item.cx, item.cy, base);
        const RECT got = rig.ClientRect((int)item.nId);
        EXPECT_EQ(want.left, got.left);
        EXPECT_EQ(want.top, got.top);
        EXPECT_EQ(want.right, got.right);
        EXPECT_EQ(want.bottom, got.bottom);
    }
    // The Thicker Strokes box and its label lie on the picture that answers
    // for them.
    for (int id : {IDC_BOARD_THICKER, IDC_BOARD_THICKER_LABEL})
    {
        const RECT r = rig.ClientRect(id);
        EXPECT_TRUE(HitBoardThickerPicture(2, POINT{r.left, r.top}, 0)) << id;
        // A RECT's right and bottom edges lie outside it, so the last pixel that belongs to the
        // control is one less in each direction.
        EXPECT_TRUE(HitBoardThickerPicture(2, POINT{r.right - 1, r.bottom - 1}, 0)) << id;
    }

    rig.Visit();
    EXPECT_TRUE(rig.Visible(IDC_BOARD_NEXT));
    EXPECT_FALSE(rig.Visible(IDC_BOARD_PROCESS));
    EXPECT_FALSE(rig.Visible(IDC_BOARD_HIDDEN_EDIT));
    // Reset and Cancel are shared by both steps and move between them: Reset goes from 73,300 in
    // step 1 to 132,475 in step 2, and Cancel's top from 345 to 587.
    EXPECT_EQ(73, rig.ClientRect(IDC_BOARD_RESET).left);
    EXPECT_EQ(300, rig.ClientRect(IDC_BOARD_RESET).top);
    EXPECT_EQ(345, rig.ClientRect(IDC_BOARD_CANCEL).top);
    EXPECT_TRUE(rig.OverlappingControls().empty());
    const QImage step1 = rig.Shot("board_step1");
    ASSERT_FALSE(step1.isNull());

    rig.Press(IDC_BOARD_NEXT);
    for (int id : {IDC_BOARD_PROCESS, IDC_TEMPLATE_DETAILED, IDC_BOARD_BRIGHTNESS,
                   IDC_BOARD_THICKER, IDC_BOARD_PREVIOUS, IDC_BOARD_OK, IDC_BOARD_COMPARE})
        EXPECT_TRUE(rig.Visible(id)) << id;
    for (int id : {IDC_BOARD_NEXT, IDC_BOARD_STEP1_TEXT, IDC_BOARD_PROGRESS,
                   IDC_BOARD_PROGRESS_TEXT, IDC_BOARD_HIDDEN_EDIT})
        EXPECT_FALSE(rig.Visible(id)) << id;
    EXPECT_EQ(132, rig.ClientRect(IDC_BOARD_RESET).left);
    EXPECT_EQ(475, rig.ClientRect(IDC_BOARD_RESET).top);
    EXPECT_EQ(587, rig.ClientRect(IDC_BOARD_CANCEL).top);
    const RECT process = rig.ClientRect(IDC_BOARD_PROCESS);
    const RECT reset = rig.ClientRect(IDC_BOARD_RESET);
    EXPECT_EQ(process.right - process.left, reset.right - reset.left);
    EXPECT_TRUE(rig.OverlappingControls().empty());
    const QImage step2 = rig.Shot("board_step2");
    ASSERT_FALSE(step2.isNull());
    // The Thicker Strokes card shows beside its label.
    CBitmap picture;
    ASSERT_TRUE(picture.LoadBitmap(IDB_BOARD_STEP2));
    // The picture starts 4 pixels in from the panel's left edge, so panel column 210 shows bitmap
    // column 206; the row is the same in both.
    const COLORREF want = picture.GetPixel(210 - 4, 404);
    // COLORREF and QRgb store red and blue in opposite order, so the channels are compared one at
    // a time, not as whole values.
    EXPECT_EQ(GetRValue(want), qRed(step2.pixel(210, 404)));
    EXPECT_EQ(GetBValue(want), qBlue(step2.pixel(210, 404)));
}

TEST(ZVOPFormView, NextSendsOnlyNextAndWaitsForATemplateOrProcess)
{
    SBoardRig rig;
    rig.Visit();
    rig.Press(IDC_BOARD_NEXT);
    // The whole list is compared, so an extra process message sent along with Next would fail
    // here.
    EXPECT_EQ((std::vector<UINT>{WM_PANEL_NEXT}), rig.TakeMessages());
    EXPECT_EQ(2, rig.Panel().GetStep());
    EXPECT_EQ(0, rig.m_kCore.m_bProcessRan);
    EXPECT_EQ(1, rig.m_kCore.m_nNextCount);
    EXPECT_FALSE(rig.Enabled(IDC_BOARD_OK));
    EXPECT_FALSE(rig.Enabled(IDC_BOARD_COMPARE));

    rig.Press(IDC_BOARD_PROCESS);
    EXPECT_EQ((std::vector<UINT>{WM_PANEL_PROCESS}), rig.TakeMessages());
    EXPECT_EQ(1, rig.m_kCore.m_bProcessRan);
    EXPECT_TRUE(rig.Enabled(IDC_BOARD_OK));
    EXPECT_TRUE(rig.Enabled(IDC_BOARD_COMPARE));
    EXPECT_EQ("100%", rig.Panel().GetDlgItemText(IDC_BOARD_PROGRESS_TEXT));
    EXPECT_FALSE(rig.Visible(IDC_BOARD_PROGRESS));
}

TEST(ZVOPFormView, ACrossedQuadrangleIsRefusedAndTheDefaultOneComesBack)
{
    SBoardRig rig;
    rig.Visit();
    POINT crossed[4];
    SPanelRig::CrossedQuad(crossed);
    // Must succeed, or Next would meet the ordinary points and the refusal below would not be
    // tested.
    ASSERT_TRUE(CQRZVAppView::SetMeshPoints(rig.View().m_pQuadMesh, crossed, 0, 4));
    rig.Press(IDC_BOARD_NEXT);
    ASSERT_EQ(1u, rig.m_kBoxes.size());
    EXPECT_EQ(rig.m_kLanguage.GetString("ID_MESSAGE_CONTROLPOINT"), rig.m_kBoxes[0].m_kText);
    EXPECT_TRUE(rig.m_kBoxes[0].m_uType & MB_ICONEXCLAMATION);
    EXPECT_TRUE(rig.TakeMessages().empty());
    EXPECT_EQ(1, rig.Panel().GetStep());
    EXPECT_TRUE(rig.m_pPanel->ArePointsReinitialised());
    rig.View().ReadBoardQuad();
    POINT defaults[4];
    // The copy is taken first because SetDefaultBoardQuad puts its points in the same array;
    // without it the array would be compared with itself.
    memcpy(defaults, rig.View().m_ptQuad, sizeof(defaults));
    rig.View().SetDefaultBoardQuad();
    EXPECT_EQ(0, memcmp(defaults, rig.View().m_ptQuad, sizeof(defaults)));

    // With the default points back, the same press now goes through and clears the flag.
    rig.Press(IDC_BOARD_NEXT);
    EXPECT_EQ((std::vector<UINT>{WM_PANEL_NEXT}), rig.TakeMessages());
    EXPECT_FALSE(rig.m_pPanel->ArePointsReinitialised());
}

TEST(ZVOPFormView, EachTemplateGivesItsRecordThenTemplateAndResetGivesTheDefaults)
{
    struct SRow
    {
        int control;
        BoardEnhanceOptions record;
    };
    const SRow rows[] = {
        {IDC_TEMPLATE_DETAILED, {-10, 10, 90, true}},
        {IDC_TEMPLATE_CLARIFICATION, {0, 20, 80, true}},
        {IDC_TEMPLATE_BRIGHTENING, {10, 50, 50, true}},
        {IDC_TEMPLATE_DARKENING, {0, 0, 100, true}},
    };
    SBoardRig rig;
    rig.Options();
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.control);
        rig.Press(row.control);
        EXPECT_EQ((std::vector<UINT>{WM_PANEL_TEMPLATE}), rig.TakeMessages());
        EXPECT_TRUE(SameRecord(row.record, rig.m_pPanel->GetBoardOptions()));
        EXPECT_TRUE(rig.Enabled(IDC_BOARD_OK));
        EXPECT_TRUE(rig.Enabled(IDC_BOARD_COMPARE));
        EXPECT_EQ(1, rig.m_kCore.m_bProcessRan);

        rig.Press(IDC_BOARD_RESET);
        // Going back to the defaults after each template also keeps a row from passing on values
        // left by the one before.
        EXPECT_EQ((std::vector<UINT>{WM_PANEL_RESET_OPTIONS}), rig.TakeMessages());
        EXPECT_TRUE(SameRecord(BoardEnhanceOptions(), rig.m_pPanel->GetBoardOptions()));
        EXPECT_FALSE(rig.Enabled(IDC_BOARD_OK));
        EXPECT_FALSE(rig.Enabled(IDC_BOARD_COMPARE));
    }
    // Reset in step 1 resets the points.
    rig.Press(IDC_BOARD_PREVIOUS);
    EXPECT_EQ((std::vector<UINT>{WM_PANEL_PREVIOUS}), rig.TakeMessages());
    // The same button sends a different message here, because the step decides what Reset means.
    rig.Press(IDC_BOARD_RESET);
    EXPECT_EQ((std::vector<UINT>{WM_PANEL_RESET_POINTS}), rig.TakeMessages());
}

TEST(ZVOPFormView, TheThickerStrokesPictureAnswersOnlyInStepTwoUpToX245)
{
    SBoardRig rig(SHORT);
    rig.Visit();
    // Step 1: the same place does nothing.
    rig.ClickPanel(100, 420);
    EXPECT_EQ(BST_UNCHECKED, rig.Check(IDC_BOARD_THICKER));
    rig.Press(IDC_BOARD_NEXT);
    rig.TakeMessages();
    struct SRow
    {
        int scroll; // pixels
        int x, y;
        bool toggles;
    };
    // The area that answers includes its edges: x 40 and 245 and y 402 and 434 toggle, while 39,
    // 246 and 435 do not. Scrolled by 70, the point at 402 is clicked at 332, and a click at 402
    // lands on panel row 472, below the picture.
    const SRow rows[] = {
        {0, 245, 402, true},  {0, 246, 402, false},      {0, 40, 434, true},    {0, 39, 434, false},
        {0, 245, 435, false}, {70, 245, 402 - 70, true}, {70, 245, 402, false},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.scroll) + ": " + std::to_string(row.x) + "," +
                     std::to_string(row.y));
        // Each row starts from the top and scrolls in whole lines, so a row's scroll must be a
        // multiple of PANEL_SCROLL_LINE; the assertion below catches an overshoot or a scroll
        // range that is too short.
        rig.Panel().SendMessage(WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
        for (int moved = 0; moved < row.scroll; moved += PANEL_SCROLL_LINE)
            rig.Panel().SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
        ASSERT_EQ(row.scroll, rig.Panel().GetPanelScroll().y);
        const int before = rig.Check(IDC_BOARD_THICKER);
        rig.ClickPanel(row.x, row.y);
        // The box keeps its state from row to row, so the change is tested rather than a fixed
        // value.
        EXPECT_EQ(row.toggles, before != rig.Check(IDC_BOARD_THICKER));
    }
    EXPECT_TRUE(rig.TakeMessages().empty());
}

TEST(ZVOPFormView, OkRemembersTheOptionsAndCancelLeavesTheControls)
{
    SBoardRig rig;
    rig.Options();
    rig.Press(IDC_TEMPLATE_CLARIFICATION);
    // Moved after the template, so the remembered values must come from the controls and not from
    // the template's record. Background 20 and detail 80 of that record come back below as
    // positions -3 and 3.
    rig.Slider(IDC_BOARD_BRIGHTNESS)->SetPos(-5);
    rig.TakeMessages();
    rig.Press(IDC_BOARD_OK);
    EXPECT_EQ((std::vector<UINT>{WM_PANEL_OK}), rig.TakeMessages());
    const SBoardOptionControls& kept = rig.Board().GetRememberedOptions();
    EXPECT_EQ(-5, kept.m_iBrightnessPosition);
    EXPECT_EQ(-3, kept.m_iBackgroundPosition);
    EXPECT_EQ(3, kept.m_iDetailPosition);
    EXPECT_EQ(BST_CHECKED, kept.m_iThicker);
    EXPECT_FALSE(rig.Panel().IsWindowVisible());
    EXPECT_EQ(1, rig.Panel().GetStep());
    // The panel is hidden by now, so this asks about the button's own state for the next opening.
    EXPECT_TRUE(rig.Shown(IDC_BOARD_NEXT));

    // Cancel leaves the controls as they are; the next opening puts the
    // remembered values back.
    rig.OpenPanel();
    EXPECT_TRUE(SameRecord(BoardOptionsFromControls(kept), rig.m_pPanel->GetBoardOptions()));
    rig.Press(IDC_BOARD_NEXT);
    rig.Press(IDC_TEMPLATE_DARKENING);
    rig.TakeMessages();
    rig.Press(IDC_BOARD_CANCEL);
    EXPECT_EQ((std::vector<UINT>{WM_PANEL_CANCEL}), rig.TakeMessages());
    // The controls still hold the Darkening record after Cancel, while the remembered brightness
    // stays at -5; the two are separate until the panel opens again.
    EXPECT_TRUE(SameRecord(BoardEnhanceOptions{0, 0, 100, true}, rig.m_pPanel->GetBoardOptions()));
    EXPECT_EQ(-5, rig.Board().GetRememberedOptions().m_iBrightnessPosition);
    rig.OpenPanel();
    EXPECT_TRUE(SameRecord(BoardOptionsFromControls(kept), rig.m_pPanel->GetBoardOptions()));
}
} // namespace
