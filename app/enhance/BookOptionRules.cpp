/*
 * Works only on the SBookOptionState passed in. Entering the step and clicking a picture change a
 * box first and then run OnBookShadowChanged or OnBookCropChanged, which bring the dependent
 * slider and auto resize into line. ResetBookOptions writes the slider and enabled fields itself,
 * so a new dependent control has to be handled there as well.
 */
#include "app/enhance/BookOptionRules.h"

namespace
{
constexpr int STRENGTH_REST = 5;

// A state other than checked, an indeterminate one included, becomes checked.
int Toggled(int check)
{
    return check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
}

bool DiffersFromDefaults(const SBookOptionControls& values)
{
    return values.m_iStrengthPosition != STRENGTH_REST ||
           values.m_iShadowReduction != BST_CHECKED || values.m_iDeskew != BST_CHECKED ||
           values.m_iCrop != BST_UNCHECKED || values.m_iAutoResize != BST_UNCHECKED;
}
} // namespace

void EnterBookOptions(SBookOptionState& state, int style)
{
    SBookOptionControls& values = state.m_kValues;
    if (style == BOOK_STYLE_CLOSED)
        values.m_iShadowReduction = BST_CHECKED;
    // Runs once the box is settled, because the slider's enabling is derived from it.
    OnBookShadowChanged(state, style);
    if (style == BOOK_STYLE_FOLD_ONLY)
    {
        values.m_iDeskew = BST_UNCHECKED;
        values.m_iCrop = BST_UNCHECKED;
        state.m_bDeskewEnabled = false;
        state.m_bCropEnabled = false;
    }
    else
    {
        // De-skew is checked again whatever the last Ok remembered.
        values.m_iDeskew = BST_CHECKED;
        state.m_bDeskewEnabled = true;
        state.m_bCropEnabled = true;
    }
    // Comes after the branches because the fold-only style may just have cleared crop; in the
    // other styles a remembered crop enables auto resize.
    OnBookCropChanged(state);
}

void OnBookShadowChanged(SBookOptionState& state, int style)
{
    const bool enabled =
        style != BOOK_STYLE_CLOSED && state.m_kValues.m_iShadowReduction == BST_CHECKED;
    // Disabling discards the position: a slider at 3 comes back at 5 when the box is cleared and
    // checked again.
    if (!enabled)
        state.m_kValues.m_iStrengthPosition = STRENGTH_REST;
    state.m_bStrengthEnabled = enabled;
    state.m_bStrengthEndsEnabled = enabled;
}

void OnBookCropChanged(SBookOptionState& state)
{
    const bool crop = state.m_kValues.m_iCrop == BST_CHECKED;
    SetBookCrop(state.m_kValues, crop);
    state.m_bAutoResizeEnabled = crop;
}

void ResetBookOptions(SBookOptionState& state, int style)
{
    SBookOptionControls& values = state.m_kValues;
    switch (style)
    {
    case BOOK_STYLE_OPEN:
        if (!DiffersFromDefaults(values))
            return;
        values = SBookOptionControls();
        state.m_bStrengthEnabled = true;
        state.m_bAutoResizeEnabled = false;
        break;
    case BOOK_STYLE_CLOSED:
        values.m_iShadowReduction = BST_CHECKED;
        values.m_iDeskew = BST_CHECKED;
        SetBookCrop(values, false);
        state.m_bAutoResizeEnabled = false;
        break;
    // De-skew and crop are left alone: entering this style cleared and disabled them, and
    // ClickBookOption refuses a disabled option.
    case BOOK_STYLE_FOLD_ONLY:
        values.m_iShadowReduction = BST_CHECKED;
        values.m_iStrengthPosition = STRENGTH_REST;
        state.m_bStrengthEnabled = true;
        state.m_bStrengthEndsEnabled = true;
        break;
    default:
        break;
    }
}

void CancelBookOptions(SBookOptionState& state)
{
    state.m_kValues = SBookOptionControls();
}

bool ClickBookOption(SBookOptionState& state, int style, EBookPictureHit hit)
{
    SBookOptionControls& values = state.m_kValues;
    switch (hit)
    {
    // No enabled test here; with the closed style the box toggles while the slider stays disabled
    // at rest.
    case EBookPictureHit::Shadow:
        values.m_iShadowReduction = Toggled(values.m_iShadowReduction);
        OnBookShadowChanged(state, style);
        return true;
    case EBookPictureHit::Deskew:
        if (!state.m_bDeskewEnabled)
            return false;
        values.m_iDeskew = Toggled(values.m_iDeskew);
        return true;
    case EBookPictureHit::Crop:
        if (!state.m_bCropEnabled)
            return false;
        values.m_iCrop = Toggled(values.m_iCrop);
        OnBookCropChanged(state);
        return true;
    case EBookPictureHit::AutoResize:
        if (!state.m_bAutoResizeEnabled)
            return false;
        values.m_iAutoResize = Toggled(values.m_iAutoResize);
        return true;
    default:
        return false;
    }
}
