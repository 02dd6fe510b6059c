/*
 * Pins the panel message numbers and the conversion of raw control values into the options used
 * for enhancement. Check box states and slider positions go in as plain integers and come out as
 * flags and percentages, so no window is needed. Board templates take the same route: a template
 * stores control positions, which are converted exactly like those set by hand. The last test
 * covers which colour settings count as a change.
 */
#include "app/enhance/PanelMessages.h"
#include "app/enhance/ColorAdjustment.h"

#include <gtest/gtest.h>

TEST(PanelMessages, NumbersAreFixedAboveWmUser)
{
    // The order of this array is the contract: WM_USER is 1024, so the entries must run from 1025
    // to 1035 without a gap. The loop bound below is the array's length and has to grow with it.
    const UINT numbers[] = {WM_PANEL_RESET_POINTS,  WM_PANEL_CANCEL,    WM_PANEL_NEXT,
                            WM_PANEL_PROCESS,       WM_COMPARE_DOWN,    WM_COMPARE_UP,
                            WM_PANEL_RESET_OPTIONS, WM_PANEL_PREVIOUS,  WM_PANEL_OK,
                            WM_PANEL_TEMPLATE,      WM_PANEL_BOOK_STYLE};
    for (UINT i = 0; i < 11; ++i)
        EXPECT_EQ(1025u + i, numbers[i]);
}

TEST(PanelMessages, BookOptionsFromControls)
{
    // Strength is ten times the slider position after limiting it to 0..10, so 13 gives 100 and -2
    // gives 0. It is converted even when shadow reduction is off. The empty initializer shows the
    // defaults, with the slider at 5.
    struct
    {
        SBookOptionControls controls;
        bool shadow;
        int strength;
        bool deskew, crop, resize;
    } cases[] = {
        {{}, true, 50, true, false, false}, // a new panel
        {{BST_CHECKED, 0, BST_CHECKED, BST_CHECKED, BST_CHECKED}, true, 0, true, true, true},
        {{BST_UNCHECKED, 10, BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED},
         false,
         100,
         false,
         false,
         false},
        // Only an exactly checked box counts as on; a slider never leaves 0..10.
        {{BST_INDETERMINATE, 13, BST_INDETERMINATE, BST_INDETERMINATE, BST_INDETERMINATE},
         false,
         100,
         false,
         false,
         false},
        {{BST_CHECKED, -2, BST_CHECKED, BST_UNCHECKED, BST_UNCHECKED}, true, 0, true, false, false},
    };
    for (const auto& c : cases)
    {
        const BookEnhanceOptions o = BookOptionsFromControls(c.controls);
        EXPECT_EQ(c.shadow, o.m_bShadowReduction);
        EXPECT_EQ(c.strength, o.m_nShadowStrength);
        EXPECT_EQ(0, o.m_nShadowStrength % 10);
        EXPECT_EQ(c.deskew, o.m_bDeskew);
        EXPECT_EQ(c.crop, o.m_bCrop);
        EXPECT_EQ(c.resize, o.m_bAutoResize);
    }
    SBookOptionControls controls;
    // Auto resize is switched on first to show that turning crop off takes it along.
    controls.m_iCrop = controls.m_iAutoResize = BST_CHECKED;
    SetBookCrop(controls, false);
    const BookEnhanceOptions o = BookOptionsFromControls(controls);
    EXPECT_FALSE(o.m_bCrop);
    EXPECT_FALSE(o.m_bAutoResize);
}

TEST(PanelMessages, BoardOptionsAndTemplates)
{
    // The arguments are brightness, background, detail and the thicker strokes check box, in the
    // order of the struct's fields.
    auto record = [](int b, int g, int d, int t) {
        return BoardOptionsFromControls(SBoardOptionControls{b, g, d, t});
    };
    // Sliders run from -5 to 5 around a middle of 0. Brightness keeps its sign, ten per step,
    // while background and detail are shifted by 50: -5 gives -50 for the first and 0 for the
    // other two.
    BoardEnhanceOptions o = record(0, 0, 0, BST_UNCHECKED);
    EXPECT_EQ(0, o.m_nBrightness);
    EXPECT_EQ(50, o.m_nBackground);
    EXPECT_EQ(50, o.m_nDetail);
    EXPECT_FALSE(o.m_bThickerStrokes);
    o = record(-5, -5, -5, BST_CHECKED);
    EXPECT_EQ(-50, o.m_nBrightness);
    EXPECT_EQ(0, o.m_nBackground);
    EXPECT_EQ(0, o.m_nDetail);
    EXPECT_TRUE(o.m_bThickerStrokes);
    o = record(5, 5, 5, BST_INDETERMINATE);
    EXPECT_EQ(50, o.m_nBrightness);
    EXPECT_EQ(100, o.m_nBackground);
    EXPECT_EQ(100, o.m_nDetail);
    EXPECT_FALSE(o.m_bThickerStrokes);

    const struct
    {
        // These are converted values, not slider positions: background 10 and detail 90 come from
        // sliders at -4 and 4.
        int control, brightness, background, detail;
    } expected[] = {{1200, -10, 10, 90}, {1201, 0, 20, 80}, {1203, 10, 50, 50}, {1204, 0, 0, 100}};
    for (const auto& e : expected)
    {
        const SBoardTemplate* t = FindBoardTemplate(e.control);
        // An assertion, not an expectation, because t is dereferenced right after it.
        ASSERT_NE(nullptr, t);
        const BoardEnhanceOptions r = BoardOptionsFromControls(t->m_kControls);
        EXPECT_EQ(e.brightness, r.m_nBrightness) << t->m_pcName;
        EXPECT_EQ(e.background, r.m_nBackground) << t->m_pcName;
        EXPECT_EQ(e.detail, r.m_nDetail) << t->m_pcName;
        EXPECT_TRUE(r.m_bThickerStrokes) << t->m_pcName;
    }
    // The template ids have a gap at 1202, so a lookup must match the id itself and not treat it
    // as an index from 1200.
    EXPECT_EQ(nullptr, FindBoardTemplate(1202));
}

TEST(ColorAdjustment, ToneCodesAndWhatCountsAsAChange)
{
    // Range and code run in opposite directions, code = 2 - range for 0..2; anything else gives
    // -1.
    EXPECT_EQ(2, ToneCodeOfRange(0));
    EXPECT_EQ(1, ToneCodeOfRange(1));
    EXPECT_EQ(0, ToneCodeOfRange(2));
    EXPECT_EQ(-1, ToneCodeOfRange(3));
    EXPECT_EQ(-1, ToneCodeOfRange(-1));
    ColorAdjustment c;
    EXPECT_FALSE(HasColorChange(c));
    c.m_iToneRange = 0; // the tonal range alone changes nothing
    EXPECT_FALSE(HasColorChange(c));
    int ColorAdjustment::*fields[] = {
        &ColorAdjustment::m_iHue,        &ColorAdjustment::m_iBrightness,
        &ColorAdjustment::m_iSaturation, &ColorAdjustment::m_iContrast,
        &ColorAdjustment::m_iYellowBlue, &ColorAdjustment::m_iMagentaGreen,
        &ColorAdjustment::m_iCyanRed};
    // Each field is set alone on a fresh object, so one that is left out of the check cannot hide
    // behind another. The value -1 also shows that negative settings count as a change.
    for (auto field : fields)
    {
        ColorAdjustment d;
        d.*field = -1;
        EXPECT_TRUE(HasColorChange(d));
    }
}
