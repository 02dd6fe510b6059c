/*
 * Turns the panels' raw check states and slider positions into the flags and numbers the pipelines
 * take, and holds the whiteboard templates. Templates are stored as control positions, so
 * BoardOptionsFromControls scales them like any other setting.
 */
#include "app/enhance/PanelMessages.h"

#include <algorithm>

namespace
{
// The three numbers are brightness, background and detail positions: Detailed converts to -10, 10
// and 90.
const SBoardTemplate s_akTemplates[BOARD_TEMPLATE_COUNT] = {
    {IDC_TEMPLATE_DETAILED, "Detailed", {-1, -4, 4, BST_CHECKED}},
    {IDC_TEMPLATE_CLARIFICATION, "Clarification", {0, -3, 3, BST_CHECKED}},
    {IDC_TEMPLATE_BRIGHTENING, "Brightening", {1, 0, 0, BST_CHECKED}},
    {IDC_TEMPLATE_DARKENING, "Darkening", {0, -5, 5, BST_CHECKED}},
};
} // namespace

BookEnhanceOptions BookOptionsFromControls(const SBookOptionControls& controls)
{
    BookEnhanceOptions options;
    options.m_bShadowReduction = controls.m_iShadowReduction == BST_CHECKED;
    // Clamped before scaling: 7 gives 70, and 14 gives 100 instead of 140.
    options.m_nShadowStrength = std::clamp(controls.m_iStrengthPosition, 0, 10) * 10;
    options.m_bDeskew = controls.m_iDeskew == BST_CHECKED;
    options.m_bCrop = controls.m_iCrop == BST_CHECKED;
    options.m_bAutoResize = controls.m_iAutoResize == BST_CHECKED;
    return options;
}

BoardEnhanceOptions BoardOptionsFromControls(const SBoardOptionControls& controls)
{
    BoardEnhanceOptions options;
    options.m_nBrightness = std::clamp(controls.m_iBrightnessPosition, -5, 5) * 10;
    options.m_nBackground = std::clamp(controls.m_iBackgroundPosition, -5, 5) * 10 + 50;
    options.m_nDetail = std::clamp(controls.m_iDetailPosition, -5, 5) * 10 + 50;
    options.m_bThickerStrokes = controls.m_iThicker == BST_CHECKED;
    return options;
}

void SetBookCrop(SBookOptionControls& controls, bool crop)
{
    controls.m_iCrop = crop ? BST_CHECKED : BST_UNCHECKED;
    // Works one way only: turning Crop on leaves Auto Resize as it was.
    if (!crop)
        controls.m_iAutoResize = BST_UNCHECKED;
}

const SBoardTemplate* GetBoardTemplates()
{
    return s_akTemplates;
}

const SBoardTemplate* FindBoardTemplate(int control)
{
    for (const SBoardTemplate& t : s_akTemplates)
        if (t.m_iControl == control)
            return &t;
    return nullptr;
}
