#pragma once
// The book panel's rules for its step-2 controls, apart from the widgets:
// what entering the step, the shadow and crop boxes, a click on an option
// picture, Reset and Cancel do to the check states, the strength slider and
// which controls are enabled. The panel reads its controls into the state,
// applies a rule and writes the state back.

#include "app/enhance/PanelLayout.h"
#include "app/enhance/PanelMessages.h"

struct SBookOptionState
{
    SBookOptionControls m_kValues;
    // The strength slider with its title.
    bool m_bStrengthEnabled = true;
    // The slider's two end labels, "Moderate" and "Strong": they follow the
    // slider except at Reset in the open-book style, which leaves them.
    bool m_bStrengthEndsEnabled = true;
    // Each option's box with its label.
    bool m_bDeskewEnabled = true;
    bool m_bCropEnabled = true;
    bool m_bAutoResizeEnabled = false;
};

// Entering step 2 in a book style: with style 2 shadow reduction is set and
// the slider rests at 5, disabled; otherwise the slider is enabled while
// shadow reduction is on and rests at 5, disabled, while it is off. Style 3
// clears and disables de-skew and crop; styles 1 and 2 check de-skew again
// and enable the options. Auto resize is offered only with crop on.
void EnterBookOptions(SBookOptionState& state, int style);
// The shadow box changed: with style 2 or the box off the slider goes back
// to 5 and is disabled; otherwise it is enabled.
void OnBookShadowChanged(SBookOptionState& state, int style);
// The crop box changed: auto resize follows it, and is cleared with it.
void OnBookCropChanged(SBookOptionState& state);
// Reset in step 2 puts the options of the style back; in the open-book
// style, only when they differ from the defaults, and then the slider and
// its title are enabled while its end labels stay as they were.
void ResetBookOptions(SBookOptionState& state, int style);
// Cancel puts the defaults back into the boxes and the slider; what is
// enabled stays for the next visit's layout to decide.
void CancelBookOptions(SBookOptionState& state);
// A click on a step-2 option picture toggles the option when its box is
// enabled (shadow reduction always is). True when anything changed.
bool ClickBookOption(SBookOptionState& state, int style, EBookPictureHit hit);
