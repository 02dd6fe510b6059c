#pragma once
// The operation panels' geometry as data: the controls each step shows and
// hides and where Reset and Cancel go, the pictures each step paints, the
// parts of the pictures that answer a click, and the rule of the panels' own
// scroll bars. Positions are pixels of the unscrolled panel; a panel
// scrolled by (sx, sy) shows the point (x, y) at (x - sx, y - sy), except
// that the click regions follow the vertical scroll only.

#include "platform/win/WinTypes.h"

#include <span>
#include <vector>

// What a step changes: the controls it shows and hides, and where Reset
// (with the size of Process) and Cancel (its own size) go.
struct SPanelStepLayout
{
    std::span<const int> m_kShown;
    std::span<const int> m_kHidden;
    POINT m_ptReset;
    POINT m_ptCancel;
};

// Step 1 (control points) or 2 (options); any other step lays out step 1.
const SPanelStepLayout& GetBookStepLayout(int step);
const SPanelStepLayout& GetBoardStepLayout(int step);

// A bitmap and the panel point of its top-left corner.
struct SPanelPicture
{
    UINT m_uBitmap;
    POINT m_ptAt;
};

// What the book panel's pictures depend on.
struct SBookPictureState
{
    int m_iStep = 1;
    int m_iStyle = 1;
    bool m_bDeskewEnabled = true;
    bool m_bCropEnabled = true;
    bool m_bAutoResizeEnabled = false;
};

// In painting order: the step's background, then in step 1 the picture of
// the style (none for a style outside 1..3), in step 2 the de-skew, crop
// and auto resize pictures in their enabled or disabled forms.
std::vector<SPanelPicture> GetBookPictures(const SBookPictureState& state);
SPanelPicture GetBoardPicture(int step);
// Every bitmap each panel may paint; a panel is not made without them.
std::span<const UINT> GetBookPictureIds();
std::span<const UINT> GetBoardPictureIds();

// The parts of the book panel's pictures that answer a click: in step 1
// the three styles, in step 2 the four options.
enum class EBookPictureHit
{
    None,
    StyleOpen,
    StyleClosed,
    StyleFold,
    Shadow,
    Deskew,
    Crop,
    AutoResize,
};
// point is a client point of the panel, scrollY its vertical scroll
// position. The regions' columns are client columns: a panel scrolled
// sideways (by the few pixels a vertical bar takes from it) keeps them.
EBookPictureHit HitBookPicture(int step, POINT point, int scrollY);
// The Thicker Strokes picture of the whiteboard panel's step 2.
bool HitBoardThickerPicture(int step, POINT point, int scrollY);

// The panels' own scroll bars move by this much per line.
constexpr int PANEL_SCROLL_LINE = 7;
// The position after an SB_ request on a bar at current, kept within
// 0..limit: a line moves PANEL_SCROLL_LINE, a page moves page, the thumb
// goes to track, top and bottom to the ends; anything else stays.
int PanelScrollPosition(UINT code, int current, int track, int page, int limit);
