#pragma once
// Dialog templates in a form of our own: what a Win32 DIALOGEX resource says
// (styles, size in dialog units, font, the items in order with their ids,
// kinds, rectangles, styles and texts), as plain constant data that a
// resource table (ResourceModule.h) lists and that a dialog or form is built
// from. Texts are UTF-8; a text key names the language text that replaces the
// initial text at run time (the window layer only keeps it).
//
// Dialog units become pixels with the base units of the dialog's font: the
// horizontal unit is a quarter of the average character width, the vertical
// one an eighth of the character height.

#include "platform/ui/Messages.h"

class CFont;

// Dialog styles.
constexpr DWORD DS_ABSALIGN = 0x0001;
constexpr DWORD DS_SYSMODAL = 0x0002;
constexpr DWORD DS_3DLOOK = 0x0004;
constexpr DWORD DS_FIXEDSYS = 0x0008;
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_CONTROL = 0x0400;
constexpr DWORD DS_CENTER = 0x0800;

// The extended styles templates carry.
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;

// The kind of an item: the window class it is created in. Button covers push
// buttons, check boxes, radio buttons and group boxes (by BS_ style), Static
// texts, frames and pictures (by SS_ style).
enum class DialogItemKind
{
    Button,
    Static,
    Edit,
    ComboBox,
    ListBox,
    Trackbar,
    Progress,
    UpDown,
    // A window of a registered class (SDialogItemTemplate::pszClass).
    Custom,
};

struct SDialogItemTemplate
{
    UINT nId = 0;
    DialogItemKind kind = DialogItemKind::Static;
    // Left, top, width and height in dialog units.
    short x = 0;
    short y = 0;
    short cx = 0;
    short cy = 0;
    // WS_ styles and the kind's own; WS_CHILD is implied.
    DWORD dwStyle = WS_VISIBLE;
    // The initial text; a picture (SS_BITMAP) names its bitmap as "#id".
    const char* pszText = nullptr;
    const char* pszTextKey = nullptr;
    DWORD dwExStyle = 0;
    const char* pszClass = nullptr;
};

struct SDialogTemplate
{
    UINT nId = 0;
    DWORD dwStyle = 0;
    DWORD dwExStyle = 0;
    short x = 0;
    short y = 0;
    short cx = 0;
    short cy = 0;
    const char* pszCaption = nullptr;
    const char* pszCaptionKey = nullptr;
    // Read only with DS_SETFONT. A negative point size counts as positive.
    const char* pszFontFace = nullptr;
    short nPointSize = 0;
    WORD wWeight = 0;
    BYTE bItalic = 0;
    bool bHasMenu = false;
    const SDialogItemTemplate* pItems = nullptr;
    UINT nItems = 0;

    const SDialogItemTemplate* FindItem(UINT nItemId) const;
};

// The face and size a template without DS_SETFONT is shown in.
constexpr const char* DIALOG_DEFAULT_FACE = "Verdana";
constexpr int DIALOG_DEFAULT_POINTS = 12;

// The font height of a point size at a resolution: -(points x dpi / 72 + 0.5),
// truncated.
LONG DialogFontHeight(int nPoints, double dDpi);
// The template's font at the resolution (DIALOG_DEFAULT_FACE and
// DIALOG_DEFAULT_POINTS without DS_SETFONT).
BOOL CreateTemplateFont(CFont& rkFont, const SDialogTemplate& rkTemplate, double dDpi);

// Base units from a font's metrics: y is the character height (tmHeight), x
// is (width of "a".."z" "A".."Z" / 26 + 1) / 2 in integers.
SIZE DialogBaseUnitsFromMetrics(LONG nTextHeight, LONG nAlphabetWidth);
// Measures the base units of a font (null: the default font).
SIZE MeasureDialogBaseUnits(const CFont* pFont);
// The letters whose width gives the horizontal base unit.
constexpr const char* DIALOG_BASE_ALPHABET = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Dialog units to pixels: units x base / 4 (horizontal) or / 8 (vertical),
// plus 0.5, truncated.
int DialogUnitsToPixelsX(int nUnits, int nBaseX);
int DialogUnitsToPixelsY(int nUnits, int nBaseY);
// A rectangle given as left, top, width, height in dialog units, in pixels
// as left, top, right, bottom.
RECT MapDialogUnits(int x, int y, int cx, int cy, SIZE sizeBaseUnits);
