#pragma once
// The main frame toolbar's rules that need no window: the buttons of the two
// toolbar resources and the language keys of their tips, the label of the
// enhancement button, the size of the rebuilt toolbar bitmap and the remap
// of the four standard button colours, and a reader for the uncompressed
// Windows bitmaps the toolbar strip may come as.

#include "platform/win/WinTypes.h"

#include <cstddef>
#include <string>
#include <vector>

// The toolbar resources: 130 in whiteboard mode, 131 in book mode.
constexpr UINT IDR_TOOLBAR_BOARD = 130;
constexpr UINT IDR_TOOLBAR_BOOK = 131;
// The pixels of the image lists that are not part of a picture.
constexpr COLORREF TOOLBAR_MASK_COLOR = 0x00E3DFE0; // RGB(224, 223, 227)
// The enhancement button takes its label from its command's string.
constexpr int TOOLBAR_LABEL_INDEX = 11;
// Buttons 17 and 18 hold a state: Hand Tool and Select.
constexpr int TOOLBAR_HAND_INDEX = 17;
constexpr int TOOLBAR_SELECT_INDEX = 18;

// The command ids of a mode's toolbar in button order; 0 is a separator.
std::vector<UINT> ToolBarButtonIds(bool whiteboardMode);

// A button with a tip: its index on the toolbar, its command and the
// language key of the tip's text.
struct SToolBarTip
{
    int m_iIndex;
    UINT m_uiCommand;
    const char* m_pcKey;
};
std::vector<SToolBarTip> ToolBarTips(bool whiteboardMode);

// A command string is "prompt\nlabel": the label is what follows the last
// line break, the whole string when there is none.
std::string ToolBarButtonLabel(const std::string& commandString);

// Icon modes: small 16 by 15, large 24 by 24, or the custom size.
constexpr int ICON_MODE_SMALL = 0;
constexpr int ICON_MODE_LARGE = 1;
constexpr int ICON_MODE_CUSTOM = 2;
// Text modes: labels under the icons, selective labels to the right, none.
constexpr int TEXT_MODE_UNDER = 0;
constexpr int TEXT_MODE_RIGHT = 1;
constexpr int TEXT_MODE_NONE = 2;

// The size of one button's image in an icon mode (the custom size in
// ICON_MODE_CUSTOM; an unknown mode is the small one).
SIZE ToolBarIconSize(int iconMode, SIZE custom);
// The rebuilt toolbar bitmap: one image per button that has a command.
SIZE ToolBarBitmapSize(int commandButtons, int iconMode, SIZE custom);

// The four standard colours of a toolbar picture and what replaces them:
// black the button text, dark grey (128, 128, 128) the button shadow,
// light grey (192, 192, 192) the button face, white the button highlight.
struct SToolBarColors
{
    COLORREF m_kText = 0x000000;
    COLORREF m_kShadow = 0x808080;
    COLORREF m_kFace = 0xC0C0C0;
    COLORREF m_kHighlight = 0xFFFFFF;
};
// Every other colour is kept.
COLORREF RemapToolBarColor(COLORREF color, const SToolBarColors& colors);

// A bitmap as its file stores it: a colour table and indices up to 8 bits
// per pixel, B, G, R bytes above. Rows are top-down and unpadded.
struct SDib
{
    int m_iWidth = 0;
    int m_iHeight = 0;
    int m_iBitCount = 0;
    // B, G, R, reserved per entry: the colour table's own byte order.
    std::vector<BYTE> m_kColorTable;
    // One index per pixel (up to 8 bits) or 3 bytes B, G, R (above).
    std::vector<BYTE> m_kPixels;
};
// Reads a BMP file of 1, 4, 8, 24 or 32 bits per pixel without compression.
// False for anything else, a truncated file or a size beyond reason.
bool ReadDib(const BYTE* data, size_t size, SDib& dib);

// The toolbar's rebuilt bitmap: the picture stretched (nearest pixel) to
// width by height as 24-bit B, G, R rows padded to 4 bytes. Up to 8 bits the
// first 16 colour-table entries are remapped before stretching; above, the
// stretched pixels are. False for an empty picture or size.
bool ScaleToolBarBitmap(const SDib& source, int width, int height, const SToolBarColors& colors,
                        std::vector<BYTE>& rows, int& stride);
