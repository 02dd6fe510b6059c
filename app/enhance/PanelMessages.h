#pragma once
// The private messages that the operation panels and the compare button send
// to the main frame, and the two option records the frame reads from the
// panels before it runs a pipeline.

#include "platform/win/ButtonStates.h"
#include "platform/win/WinTypes.h"

// Sent synchronously to the panel's parent frame; every handler returns 0.
// Only WM_PANEL_BOOK_STYLE carries a parameter (the new book style).
constexpr UINT WM_PANEL_RESET_POINTS = WM_USER + 1;
constexpr UINT WM_PANEL_CANCEL = WM_USER + 2;
constexpr UINT WM_PANEL_NEXT = WM_USER + 3;
constexpr UINT WM_PANEL_PROCESS = WM_USER + 4;
constexpr UINT WM_COMPARE_DOWN = WM_USER + 5;
constexpr UINT WM_COMPARE_UP = WM_USER + 6;
constexpr UINT WM_PANEL_RESET_OPTIONS = WM_USER + 7;
constexpr UINT WM_PANEL_PREVIOUS = WM_USER + 8;
constexpr UINT WM_PANEL_OK = WM_USER + 9;
constexpr UINT WM_PANEL_TEMPLATE = WM_USER + 10;
constexpr UINT WM_PANEL_BOOK_STYLE = WM_USER + 11;

// Book styles of the control points.
constexpr int BOOK_STYLE_OPEN = 1;
constexpr int BOOK_STYLE_CLOSED = 2;
constexpr int BOOK_STYLE_FOLD_ONLY = 3;

inline bool IsBookStyle(int style)
{
    return style >= BOOK_STYLE_OPEN && style <= BOOK_STYLE_FOLD_ONLY;
}

// Check-box states as the panels' controls report them (ButtonStates.h);
// only exactly checked counts as on.

// Control ids of the book panel's options.
constexpr int IDC_BOOK_SHADOW_REDUCTION = 1211;
constexpr int IDC_BOOK_DESKEW = 1212;
constexpr int IDC_BOOK_CROP = 1213;
constexpr int IDC_BOOK_AUTO_RESIZE = 1214;
constexpr int IDC_BOOK_STRENGTH = 1215;
// Control ids of the whiteboard panel's options and templates.
constexpr int IDC_BOARD_THICKER = 1028;
constexpr int IDC_BOARD_BRIGHTNESS = 1030;
constexpr int IDC_BOARD_BACKGROUND = 1032;
constexpr int IDC_BOARD_DETAIL = 1034;
constexpr int IDC_TEMPLATE_DETAILED = 1200;
constexpr int IDC_TEMPLATE_CLARIFICATION = 1201;
constexpr int IDC_TEMPLATE_BRIGHTENING = 1203;
constexpr int IDC_TEMPLATE_DARKENING = 1204;

// The book panel's step-2 controls as the panel holds them.
struct SBookOptionControls
{
    int m_iShadowReduction = BST_CHECKED;
    int m_iStrengthPosition = 5; // slider 0..10
    int m_iDeskew = BST_CHECKED;
    int m_iCrop = BST_UNCHECKED;
    int m_iAutoResize = BST_UNCHECKED;
};

// What the book pipeline receives beside the frame's current book style.
struct BookEnhanceOptions
{
    bool m_bShadowReduction = true;
    int m_nShadowStrength = 50; // 0..100 in steps of 10
    bool m_bDeskew = true;
    bool m_bCrop = false;
    bool m_bAutoResize = false;
};

// The whiteboard panel's controls as the panel holds them.
struct SBoardOptionControls
{
    int m_iBrightnessPosition = 0; // sliders -5..5
    int m_iBackgroundPosition = 0;
    int m_iDetailPosition = 0;
    int m_iThicker = BST_UNCHECKED;
};

// What the whiteboard pipeline receives, in this order.
struct BoardEnhanceOptions
{
    int m_nBrightness = 0;  // -50..50
    int m_nBackground = 50; // 0..100
    int m_nDetail = 50;     // 0..100
    bool m_bThickerStrokes = false;
};

// Reads the record from the controls; slider positions outside their ranges
// are clamped to the range, as a trackbar reports them.
BookEnhanceOptions BookOptionsFromControls(const SBookOptionControls& controls);
BoardEnhanceOptions BoardOptionsFromControls(const SBoardOptionControls& controls);

// Unchecking Crop also unchecks Auto Resize; checking Auto Resize is only
// offered with Crop on.
void SetBookCrop(SBookOptionControls& controls, bool crop);

// The four enhancement templates of the whiteboard panel.
struct SBoardTemplate
{
    int m_iControl;
    const char* m_pcName;
    SBoardOptionControls m_kControls;
};
constexpr int BOARD_TEMPLATE_COUNT = 4;
const SBoardTemplate* GetBoardTemplates();
// The template of a button id, or none.
const SBoardTemplate* FindBoardTemplate(int control);
