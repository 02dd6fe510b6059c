#pragma once
// The commands of the main frame (menus 130 and 131, the toolbars and
// accelerator table 124) as one table: id, key of its text, the rule that
// enables it and the state that checks it. The frame answers both from its
// own state before any command is routed, whatever its source.

#include "platform/win/WinTypes.h"

// File.
constexpr UINT ID_FILE_NEW = 57600;
constexpr UINT ID_FILE_OPEN = 57601;
constexpr UINT ID_FILE_SAVE = 57603;
constexpr UINT ID_FILE_SAVE_AS = 57604;
constexpr UINT ID_FILE_PRINT_SETUP = 57606;
constexpr UINT ID_FILE_PRINT = 57607;
constexpr UINT ID_FILE_PRINT_PREVIEW = 57609;
constexpr UINT ID_FILE_MRU_FILE1 = 57616;
constexpr UINT ID_APP_EXIT = 57665;
constexpr UINT ID_FILE_TWAIN = 32794;
constexpr UINT ID_FILE_ACQUIRE = 32795;
// Edit.
constexpr UINT ID_EDIT_RCW = 32772;
constexpr UINT ID_EDIT_RCCW = 32773;
constexpr UINT ID_EDIT_SELPRINTAREA = 32774;
constexpr UINT ID_EDIT_ADJCOLORLV = 32775;
constexpr UINT ID_EDIT_ADJCOLORBLANCE = 32776;
constexpr UINT ID_EDIT_QR = 32777;
constexpr UINT ID_EDIT_ZV = 32787;
// View.
constexpr UINT ID_VIEW_ZOOMIN = 32778;
constexpr UINT ID_VIEW_ZOOMOUT = 32779;
constexpr UINT ID_VIEW_FITTOSCR = 32780;
constexpr UINT ID_VIEW_ACTUALSIZE = 32781;
constexpr UINT ID_VIEW_HANDTOOL = 32782;
constexpr UINT ID_VIEW_SELECT = 32792;
// Help.
constexpr UINT ID_HELP_CONTENT = 32783;
constexpr UINT ID_APP_ZV_ABOUT = 32788;
constexpr UINT ID_APP_QR_ABOUT = 32789;
constexpr UINT ID_CHECK_FOR_UPDATE = 32790;
// The framework's pane keys (F6, Shift+F6): the focus between the view and
// the panel.
constexpr UINT ID_NEXT_PANE = 57680;
constexpr UINT ID_PREV_PANE = 57681;

// When a command is enabled. "Loaded" is a picture loaded, "no panel" the
// panel column hidden.
enum ECommandRule
{
    RULE_ALWAYS,
    RULE_NO_PANEL,
    RULE_LOADED_NO_PANEL,
    RULE_SAVE,           // loaded, no panel, the picture modified
    RULE_BOOK_PANEL,     // book mode, loaded, no panel
    RULE_BOARD_PANEL,    // whiteboard mode, loaded, no panel
    RULE_FIT,            // loaded and the fit command offered
    RULE_ACTUAL_SIZE,    // loaded and actual size offered
    RULE_ZOOM_IN,        // loaded and below the largest zoom
    RULE_ZOOM_OUT,       // loaded and above the smallest zoom
    RULE_HAND,           // loaded and the picture larger than the window
    RULE_SELECT,         // loaded and a panel in its control-point step
    RULE_SCANNER_SOURCE, // book mode, no panel
    RULE_SCAN,           // book mode, no panel, a scanner source known
    RULE_PANES,          // the panel shown beside the view
};

// What puts a check mark on a command.
enum ECommandCheck
{
    CHECK_NONE,
    CHECK_HAND_TOOL,  // the hand tool has the mouse
    CHECK_SELECT,     // the control points have the mouse in a point step
    CHECK_PRINT_AREA, // print-area selection is on
};

struct SFrameCommand
{
    UINT m_uiId;
    const char* m_pcTextKey; // empty: the command has no text of its own
    ECommandRule m_eRule;
    ECommandCheck m_eCheck;
};

// Every command of the frame; the table ends with an id of 0.
const SFrameCommand* GetFrameCommands();
// The row of a command id, or null for an id the frame does not know.
const SFrameCommand* FindFrameCommand(UINT id);
