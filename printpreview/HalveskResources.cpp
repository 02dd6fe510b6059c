/*
 * Keeps the print-preview dialog's layout, a few strings and the English message texts as constant
 * tables and hands them out. The dialog and the strings meet in kTable, which GetHalveskModule
 * registers with the window layer on its first call. LoadHalveskString goes through that module,
 * so asking for a string also registers the table and no set-up call is needed before it.
 * HalveskFallbackText stands apart: it searches a list of its own and needs no module.
 */
#include "printpreview/HalveskResources.h"

#include "platform/ui/ControlMessages.h"
#include "platform/ui/Font.h"

#include <cstring>
#include <iterator>

namespace
{
// Visible but no tab stop: used for the labels and for the radio buttons after the first of their
// group, which Win32 dialogs reach with the arrow keys.
constexpr DWORD SHOWN = WS_VISIBLE;
// The first radio button of a group adds WS_GROUP to this, and the group runs until the next item
// with WS_GROUP. Item order therefore matters: Landscape must follow Portrait directly, and the
// Print button's WS_GROUP closes that group. Import Image and Clear use a bare WS_TABSTOP instead,
// so the template leaves them hidden.
constexpr DWORD TAB = WS_VISIBLE | WS_TABSTOP;
// A group box is a button by class but takes no input, hence no tab stop.
constexpr DWORD GROUP_BOX = WS_VISIBLE | BS_GROUPBOX;
// The user can pick from the list but not type. By Win32 convention the height of such an item
// includes the dropped list, which is why the combo boxes are about 150 units high.
constexpr DWORD COMBO = TAB | CBS_DROPDOWNLIST | WS_VSCROLL;

// Template 102, in template order. Rectangles are left, top, width, height
// in dialog units; each text is replaced by its key's language text.
const SDialogItemTemplate kPreviewItems[] = {
    {.nId = IDC_GROUP_ORIENTATION,
     .kind = DialogItemKind::Button,
     .x = 131,
     .y = 67,
     .cx = 64,
     .cy = 60,
     .dwStyle = GROUP_BOX,
     .pszText = "Orientation",
     .pszTextKey = "ID_PRINT_ORIENTATION"},
    {.nId = IDC_RADIO_PORTRAIT,
     .kind = DialogItemKind::Button,
     .x = 135,
     .y = 84,
     .cx = 57,
     .cy = 10,
     .dwStyle = TAB | WS_GROUP | BS_AUTORADIOBUTTON,
     .pszText = "Portrait",
     .pszTextKey = "IDC_RADIO_PORTRAIT"},
    {.nId = IDC_RADIO_LANDSCAPE,
     .kind = DialogItemKind::Button,
     .x = 135,
     .y = 103,
     .cx = 56,
     .cy = 10,
     .dwStyle = SHOWN | BS_AUTORADIOBUTTON,
     .pszText = "Landscape",
     .pszTextKey = "IDC_RADIO_LANDSCAPE"},
    {.nId = IDC_BUTTON_PRINT,
     .kind = DialogItemKind::Button,
     .x = 116,
     .y = 181,
     .cx = 50,
     .cy = 14,
     .dwStyle = TAB | WS_GROUP | BS_DEFPUSHBUTTON,
     .pszText = "Print",
     .pszTextKey = "IDC_BUTTON_PRINT"},
    {.nId = IDCANCEL,
     .kind = DialogItemKind::Button,
     .x = 169,
     .y = 181,
     .cx = 50,
     .cy = 14,
     .dwStyle = TAB | BS_PUSHBUTTON,
     .pszText = "Cancel",
     .pszTextKey = "IDCANCEL"},
    {.nId = IDC_LABEL_SIZE,
     .kind = DialogItemKind::Static,
     .x = 133,
     .y = 24,
     .cx = 38,
     .cy = 8,
     .dwStyle = SHOWN | SS_LEFT,
     .pszText = "Size",
     .pszTextKey = "ID_PRINT_SIZE"},
    {.nId = IDC_GROUP_PAPER,
     .kind = DialogItemKind::Button,
     .x = 131,
     .y = 8,
     .cx = 195,
     .cy = 55,
     .dwStyle = GROUP_BOX,
     .pszText = "Paper",
     .pszTextKey = "ID_PRINT_PAPER"},
    {.nId = IDC_COMBO_SIZE,
     .kind = DialogItemKind::ComboBox,
     .x = 174,
     .y = 23,
     .cx = 148,
     .cy = 151,
     .dwStyle = COMBO},
    {.nId = IDC_LABEL_SOURCE,
     .kind = DialogItemKind::Static,
     .x = 133,
     .y = 43,
     .cx = 38,
     .cy = 8,
     .dwStyle = SHOWN | SS_LEFT,
     .pszText = "Source",
     .pszTextKey = "ID_PRINT_SOURCE"},
    {.nId = IDC_COMBO_SOURCE,
     .kind = DialogItemKind::ComboBox,
     .x = 174,
     .y = 41,
     .cx = 148,
     .cy = 155,
     .dwStyle = COMBO},
    {.nId = IDC_GROUP_PREVIEW,
     .kind = DialogItemKind::Button,
     .x = 7,
     .y = 8,
     .cx = 118,
     .cy = 169,
     .dwStyle = GROUP_BOX,
     .pszText = "Preview",
     .pszTextKey = "ID_PRINT_PREVIEW"},
    {.nId = IDC_STATIC_PREVIEW,
     .kind = DialogItemKind::Static,
     .x = 17,
     .y = 28,
     .cx = 98,
     .cy = 132,
     .dwStyle = SHOWN | WS_DISABLED | SS_BLACKFRAME},
    {.nId = IDC_GROUP_SCALING,
     .kind = DialogItemKind::Button,
     .x = 202,
     .y = 67,
     .cx = 124,
     .cy = 60,
     .dwStyle = GROUP_BOX,
     .pszText = "Scaling",
     .pszTextKey = "ID_PRINT_SCALING"},
    {.nId = IDC_RADIO_SCALE_OFF,
     .kind = DialogItemKind::Button,
     .x = 208,
     .y = 80,
     .cx = 106,
     .cy = 10,
     .dwStyle = TAB | WS_GROUP | BS_AUTORADIOBUTTON,
     .pszText = "Off",
     .pszTextKey = "IDC_RADIO_SCALE_OFF"},
    {.nId = IDC_RADIO_FPS,
     .kind = DialogItemKind::Button,
     .x = 208,
     .y = 95,
     .cx = 110,
     .cy = 10,
     .dwStyle = SHOWN | BS_AUTORADIOBUTTON,
     .pszText = "Fit to Paper Size",
     .pszTextKey = "IDC_RADIO_FPS"},
    {.nId = IDC_RADIO_FSP,
     .kind = DialogItemKind::Button,
     .x = 208,
     .y = 110,
     .cx = 111,
     .cy = 10,
     .dwStyle = SHOWN | BS_AUTORADIOBUTTON,
     .pszText = "Full Size Photo",
     .pszTextKey = "IDC_RADIO_FSP"},
    {.nId = IDC_GROUP_COPIES,
     .kind = DialogItemKind::Button,
     .x = 132,
     .y = 131,
     .cx = 64,
     .cy = 46,
     .dwStyle = GROUP_BOX | WS_GROUP,
     .pszText = "Copies",
     .pszTextKey = "ID_PRINT_COPIES"},
    {.nId = IDC_GROUP_PRINTINGAREA,
     .kind = DialogItemKind::Button,
     .x = 202,
     .y = 131,
     .cx = 124,
     .cy = 46,
     .dwStyle = GROUP_BOX,
     .pszText = "Printing Area",
     .pszTextKey = "ID_PRINT_PRINTINGAREA"},
    {.nId = IDC_RADIO_ALL,
     .kind = DialogItemKind::Button,
     .x = 209,
     .y = 144,
     .cx = 108,
     .cy = 10,
     .dwStyle = TAB | WS_GROUP | BS_AUTORADIOBUTTON,
     .pszText = "All",
     .pszTextKey = "IDC_RADIO_ALL"},
    {.nId = IDC_RADIO_SA,
     .kind = DialogItemKind::Button,
     .x = 209,
     .y = 161,
     .cx = 109,
     .cy = 10,
     .dwStyle = SHOWN | BS_AUTORADIOBUTTON,
     .pszText = "Selected Area",
     .pszTextKey = "IDC_RADIO_SA"},
    {.nId = IDC_BUTTON_PAGE_SETTING,
     .kind = DialogItemKind::Button,
     .x = 222,
     .y = 181,
     .cx = 103,
     .cy = 14,
     .dwStyle = TAB | WS_GROUP | BS_PUSHBUTTON,
     .pszText = "Print Setting",
     .pszTextKey = "IDC_BUTTON_PAGE_SETTING"},
    {.nId = IDC_BUTTON_IMPORT_IMAGE,
     .kind = DialogItemKind::Button,
     .x = 7,
     .y = 181,
     .cx = 62,
     .cy = 14,
     .dwStyle = WS_TABSTOP | BS_PUSHBUTTON,
     .pszText = "Import Image",
     .pszTextKey = "IDC_BUTTON_IMPORT_IMAGE"},
    {.nId = IDC_EDIT_COPIES,
     .kind = DialogItemKind::Edit,
     .x = 141,
     .y = 151,
     .cx = 40,
     .cy = 14,
     .dwStyle = TAB | WS_BORDER | ES_AUTOHSCROLL},
    {.nId = IDC_SPIN_COPIES,
     .kind = DialogItemKind::UpDown,
     .x = 180,
     .y = 150,
     .cx = 10,
     .cy = 14,
     .dwStyle = SHOWN | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ARROWKEYS |
                UDS_NOTHOUSANDS},
    {.nId = IDC_BUTTON_CLEAR,
     .kind = DialogItemKind::Button,
     .x = 72,
     .y = 181,
     .cx = 62,
     .cy = 14,
     .dwStyle = WS_TABSTOP | BS_PUSHBUTTON,
     .pszText = "Clear",
     .pszTextKey = "IDC_BUTTON_CLEAR"},
};

// DS_SETFONT makes the font part of the layout: dialog units derive from it, so another face or
// point size rescales every rectangle above. The item count comes from the array, so an item can
// be added there without a change here.
const SDialogTemplate kPreview = {
    .nId = IDD_PRINTPREVIEWDLG,
    .dwStyle = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    .dwExStyle = WS_EX_APPWINDOW,
    .cx = 333,
    .cy = 202,
    .pszCaption = "Print Preview",
    .pszCaptionKey = "IDD_PRINTPREVIEWDLG",
    .pszFontFace = "Verdana",
    .nPointSize = 8,
    .wWeight = FW_NORMAL,
    .pItems = kPreviewItems,
    .nItems = (UINT)std::size(kPreviewItems),
};

// A list of pointers, so a further dialog needs its own template and one entry here; kTable takes
// the count from the array.
const SDialogTemplate* const kDialogs[] = {&kPreview};

// The two bounds are texts like any string resource; a caller that wants a number has to convert
// "800" itself.
const SStringResource kStrings[] = {
    {IDS_PREVIEW_WIDTH, "800"},
    {IDS_PREVIEW_HEIGHT, "600"},
    {IDS_PRODUCT_NAME, "Plennix"},
};

// Holds pointers, not copies. What they point at has static storage, so the address given to
// RegisterResourceTable stays valid until the program ends.
const SResourceTable kTable = {
    .ppDialogs = kDialogs,
    .nDialogs = (UINT)std::size(kDialogs),
    .pStrings = kStrings,
    .nStrings = (UINT)std::size(kStrings),
};

// Both members point at string literals, so a text handed out from here never has to be freed.
struct SFallback
{
    // Compared byte for byte, so a key must be asked for exactly as spelled here, the double T of
    // ID_TITTLE_NAME included.
    const char* key;
    const char* text;
};

// What the messages say when the dialog has no language table to ask.
const SFallback kFallbacks[] = {
    {"ID_TITTLE_NAME", "Plennix"},
    {"IDS_PD_NO_PRINTER", "No printer is installed."},
    {"IDS_PD_PRINT_ERR", "The picture could not be printed."},
    {"IDS_PD_ERR_SCHEDULER", "The printing service is not running."},
    {"IDS_PD_ERR_PRINTER_GONE", "The printer is no longer available."},
    {"IDS_PD_ERR_NO_PAPER", "The printer offers no paper size."},
    {"IDS_PD_ERR_JOB", "The printing service did not accept the print job."},
    {"IDS_PD_ERR_PAGE", "The page could not be printed."},
    {"IDS_PD_NO_PAGE_SETTING",
     "The print settings cannot be opened: the file libQuorrel.so is missing or damaged. "
     "Please reinstall Plennix."},
};
} // namespace

// Answers the very object that GetHalveskModule registers, without registering it.
const SResourceTable& GetHalveskResourceTable()
{
    return kTable;
}

// Registers on the first call and returns the same handle afterwards. The language runs the
// initialiser of a local static once, even when several threads arrive together. Whatever
// RegisterResourceTable answered is kept, so a failed registration is not tried again.
HINSTANCE GetHalveskModule()
{
    static const HINSTANCE module = RegisterResourceTable(&kTable, "Halvesk");
    return module;
}

std::string LoadHalveskString(UINT id)
{
    // Filled by the loader. It is cleared when the load fails, so the caller gets an empty string
    // whatever the loader may have left in it.
    std::string text;
    if (!LoadResourceString(GetHalveskModule(), id, text))
        text.clear();
    return text;
}

// Walks the list from the top and returns the first exact match: "IDS_PD_ERR_JOB" is found at the
// seventh entry. The result is never null; a null or unknown key gives the empty string.
const char* HalveskFallbackText(const char* key)
{
    for (const SFallback& fallback : kFallbacks)
    {
        // The null test must come first, because strcmp may not be given a null pointer.
        if (key && strcmp(fallback.key, key) == 0)
            return fallback.text;
    }
    return "";
}
