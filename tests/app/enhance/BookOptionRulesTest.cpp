/*
 * Checks the rules that tie a book style to its five option controls and their enabled flags:
 * reset, a click on the picture, and cancel. Each case builds a state with State, applies one rule
 * to it in place and lets ExpectState compare every value and flag, so what a rule must leave
 * alone is checked along with what it changes. The values in braces run shadow reduction, strength
 * position, deskew, crop, auto resize.
 */
#include "app/enhance/BookOptionRules.h"

#include <gtest/gtest.h>

namespace
{
// The slider's end labels follow the slider unless given apart.
SBookOptionState State(SBookOptionControls values, bool strength, bool deskew, bool crop,
                       bool autoResize, int strengthEnds = -1)
{
    SBookOptionState state;
    state.m_kValues = values;
    state.m_bStrengthEnabled = strength;
    // A negative strengthEnds means not given and copies strength. 0 turns the labels off whatever
    // the slider does, as the row "style 1 changed" needs.
    state.m_bStrengthEndsEnabled = strengthEnds < 0 ? strength : strengthEnds != 0;
    state.m_bDeskewEnabled = deskew;
    state.m_bCropEnabled = crop;
    state.m_bAutoResizeEnabled = autoResize;
    return state;
}

// Compares member by member without stopping, so one run reports each field that differs.
void ExpectState(const SBookOptionState& want, const SBookOptionState& got)
{
    EXPECT_EQ(want.m_kValues.m_iShadowReduction, got.m_kValues.m_iShadowReduction);
    EXPECT_EQ(want.m_kValues.m_iStrengthPosition, got.m_kValues.m_iStrengthPosition);
    EXPECT_EQ(want.m_kValues.m_iDeskew, got.m_kValues.m_iDeskew);
    EXPECT_EQ(want.m_kValues.m_iCrop, got.m_kValues.m_iCrop);
    EXPECT_EQ(want.m_kValues.m_iAutoResize, got.m_kValues.m_iAutoResize);
    EXPECT_EQ(want.m_bStrengthEnabled, got.m_bStrengthEnabled);
    EXPECT_EQ(want.m_bStrengthEndsEnabled, got.m_bStrengthEndsEnabled);
    EXPECT_EQ(want.m_bDeskewEnabled, got.m_bDeskewEnabled);
    EXPECT_EQ(want.m_bCropEnabled, got.m_bCropEnabled);
    EXPECT_EQ(want.m_bAutoResizeEnabled, got.m_bAutoResizeEnabled);
}
} // namespace

TEST(BookOptionRules, ResetPutsBackWhatEachStyleOffers)
{
    struct SRow
    {
        const char* what;
        int style;
        SBookOptionState before, after;
    };
    // Style 1 with untouched controls: nothing changes, not even a control
    // the rule would enable.
    const SBookOptionState untouched = State({1, 5, 1, 0, 0}, false, true, true, false);
    // In style 1 the values decide: {1, 5, 1, 0, 0} counts as untouched and even a disabled slider
    // stays so, while any changed value restores them and enables the slider. Style 2 restores the
    // same values but leaves the slider disabled, style 3 resets deskew to 0 instead of 1, and
    // style 0 changes nothing.
    const SRow rows[] = {
        {"style 1 untouched", 1, untouched, untouched},
        // The slider and its title come back; its end labels stay as they
        // were.
        {"style 1 changed", 1, State({0, 5, 0, 1, 1}, false, true, true, true),
         State({1, 5, 1, 0, 0}, true, true, true, false, 0)},
        {"style 1 slider moved", 1, State({1, 9, 1, 0, 0}, true, true, true, false),
         State({1, 5, 1, 0, 0}, true, true, true, false)},
        {"style 2", 2, State({0, 5, 0, 1, 1}, false, true, true, true),
         State({1, 5, 1, 0, 0}, false, true, true, false)},
        {"style 3", 3, State({0, 5, 0, 0, 0}, false, false, false, false),
         State({1, 5, 0, 0, 0}, true, false, false, false)},
        {"no style", 0, State({0, 2, 0, 1, 1}, false, true, true, true),
         State({0, 2, 0, 1, 1}, false, true, true, true)},
    };
    for (const SRow& row : rows)
    {
        // The checks fail inside ExpectState, which all rows share, so the trace is what names the
        // row.
        SCOPED_TRACE(row.what);
        SBookOptionState state = row.before;
        ResetBookOptions(state, row.style);
        ExpectState(row.after, state);
    }
}

TEST(BookOptionRules, PictureClicksToggleOnlyEnabledOptions)
{
    using H = EBookPictureHit;
    struct SRow
    {
        const char* what;
        int style;
        H hit;
        SBookOptionState before, after;
        bool changed;
    };
    // Options depend on each other. Switching shadow off in style 1 moves the slider from 7 back
    // to 5 and disables it; switching it on enables the slider, still at 5. Switching crop off
    // also clears auto resize and disables it.
    const SRow rows[] = {
        {"shadow off", 1, H::Shadow, State({1, 7, 1, 0, 0}, true, true, true, false),
         State({0, 5, 1, 0, 0}, false, true, true, false), true},
        {"shadow on", 1, H::Shadow, State({0, 5, 1, 0, 0}, false, true, true, false),
         State({1, 5, 1, 0, 0}, true, true, true, false), true},
        // In style 2 the slider stays at 5 and disabled whatever the box says.
        {"shadow in style 2", 2, H::Shadow, State({0, 5, 1, 0, 0}, false, true, true, false),
         State({1, 5, 1, 0, 0}, false, true, true, false), true},
        {"deskew disabled", 3, H::Deskew, State({1, 5, 0, 0, 0}, true, false, false, false),
         State({1, 5, 0, 0, 0}, true, false, false, false), false},
        {"crop off takes auto resize", 1, H::Crop, State({1, 5, 1, 1, 1}, true, true, true, true),
         State({1, 5, 1, 0, 0}, true, true, true, false), true},
        {"auto resize disabled", 1, H::AutoResize, State({1, 5, 1, 0, 0}, true, true, true, false),
         State({1, 5, 1, 0, 0}, true, true, true, false), false},
        {"a style region", 1, H::StyleOpen, State({1, 5, 1, 0, 0}, true, true, true, false),
         State({1, 5, 1, 0, 0}, true, true, true, false), false},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.what);
        SBookOptionState state = row.before;
        // The result tells whether the click changed the state. It is false for a disabled option
        // and for a region that is no option, and the state must then equal the one before.
        EXPECT_EQ(row.changed, ClickBookOption(state, row.style, row.hit));
        ExpectState(row.after, state);
    }
}

TEST(BookOptionRules, CancelPutsTheDefaultsIntoTheControlsOnly)
{
    // Auto resize starts at 1 and enabled. Its value goes back to 0 but its flag stays true, so
    // cancel does not work the flags out again from the values.
    SBookOptionState state = State({0, 9, 0, 1, 1}, false, false, false, true);
    CancelBookOptions(state);
    ExpectState(State({1, 5, 1, 0, 0}, false, false, false, true), state);
}
