/*
 * Keeps the steps of the two operation panels as constant tables and answers lookups on them. The
 * step number picks a layout and a background; for the book panel the style and option flags then
 * add pictures over the background, and a click is tested against regions laid over those same
 * pictures. Nothing here touches a window or keeps state between calls, so the caller applies the
 * lists, paints the bitmaps and passes in the scroll position. The tables depend on each other:
 * what one step shows the other must hide, and a picture that is moved needs its click region
 * moved too.
 */
#include "app/enhance/PanelLayout.h"

#include "app/enhance/PanelControls.h"
#include "app/enhance/PanelMessages.h"
#include "app/res/ResourceIds.h"
#include "platform/ui/Messages.h"

#include <algorithm>

namespace
{
// ---- Book panel

const int s_aiBookStep1Shown[] = {
    IDC_BOOK_STEP1_TITLE, IDC_BOOK_STYLE_TITLE,  IDC_BOOK_NEXT,
    IDC_STYLE_OPEN_BOOK,  IDC_STYLE_CLOSED_BOOK, IDC_STYLE_FOLD_ONLY,
    IDC_BOOK_OPEN_LABEL,  IDC_BOOK_CLOSED_LABEL, IDC_BOOK_FOLD_LABEL,
};
// The controls that step 2 shows plus the two progress controls. A control added to step 2 but not
// listed here would stay visible when the panel goes back to step 1.
const int s_aiBookStep1Hidden[] = {
    IDC_BOOK_STEP2_TITLE,
    IDC_BOOK_SHADOW_REDUCTION,
    IDC_BOOK_STRENGTH_TITLE,
    IDC_BOOK_STRENGTH,
    IDC_BOOK_DESKEW,
    IDC_BOOK_CROP,
    IDC_BOOK_AUTO_RESIZE,
    IDC_BOOK_COMPARE,
    IDC_BOOK_PREVIOUS,
    IDC_BOOK_OK,
    IDC_BOOK_MODERATE,
    IDC_BOOK_STRONG,
    IDC_BOOK_PROCESS,
    IDC_BOOK_PROGRESS,
    IDC_BOOK_PROGRESS_TEXT,
    IDC_BOOK_SHADOW_LABEL,
    IDC_BOOK_DESKEW_LABEL,
    IDC_BOOK_CROP_LABEL,
    IDC_BOOK_AUTO_RESIZE_LABEL,
};
const int s_aiBookStep2Shown[] = {
    IDC_BOOK_PROCESS,
    IDC_BOOK_STEP2_TITLE,
    IDC_BOOK_SHADOW_REDUCTION,
    IDC_BOOK_STRENGTH_TITLE,
    IDC_BOOK_STRENGTH,
    IDC_BOOK_MODERATE,
    IDC_BOOK_STRONG,
    IDC_BOOK_DESKEW,
    IDC_BOOK_CROP,
    IDC_BOOK_AUTO_RESIZE,
    IDC_BOOK_COMPARE,
    IDC_BOOK_PREVIOUS,
    IDC_BOOK_OK,
    IDC_BOOK_SHADOW_LABEL,
    IDC_BOOK_DESKEW_LABEL,
    IDC_BOOK_CROP_LABEL,
    IDC_BOOK_AUTO_RESIZE_LABEL,
};
// Step 1's nine controls and the progress pair. Both steps hide the progress controls and neither
// shows them, so changing the step always puts them away.
const int s_aiBookStep2Hidden[] = {
    IDC_BOOK_STEP1_TITLE, IDC_BOOK_STYLE_TITLE, IDC_STYLE_OPEN_BOOK,    IDC_STYLE_CLOSED_BOOK,
    IDC_STYLE_FOLD_ONLY,  IDC_BOOK_OPEN_LABEL,  IDC_BOOK_CLOSED_LABEL,  IDC_BOOK_FOLD_LABEL,
    IDC_BOOK_NEXT,        IDC_BOOK_PROGRESS,    IDC_BOOK_PROGRESS_TEXT,
};
// The spans point into the static arrays above and so stay valid for the whole run. The two points
// are Reset's and then Cancel's position.
const SPanelStepLayout s_kBookStep1 = {
    s_aiBookStep1Shown, s_aiBookStep1Hidden, {76, 440}, {16, 490}};
const SPanelStepLayout s_kBookStep2 = {
    s_aiBookStep2Shown, s_aiBookStep2Hidden, {132, 382}, {16, 502}};

// ---- Whiteboard panel

const int s_aiBoardStep1Shown[] = {IDC_BOARD_NEXT, IDC_BOARD_STEP1_TITLE, IDC_BOARD_STEP1_TEXT};
// Step 1 hides the options with Ok and Compare and the progress controls.
const int s_aiBoardStep1Hidden[] = {
    IDC_BOARD_TEMPLATES_TITLE,
    IDC_BOARD_THICKER,
    IDC_BOARD_BRIGHTNESS_LABEL,
    IDC_BOARD_BRIGHTNESS,
    IDC_BOARD_PREVIOUS,
    IDC_BOARD_OK,
    IDC_BOARD_COMPARE,
    IDC_BOARD_BACKGROUND_LABEL,
    IDC_BOARD_BACKGROUND,
    IDC_BOARD_DETAIL_LABEL,
    IDC_BOARD_DETAIL,
    IDC_TEMPLATE_DETAILED,
    IDC_TEMPLATE_CLARIFICATION,
    IDC_TEMPLATE_BRIGHTENING,
    IDC_TEMPLATE_DARKENING,
    IDC_BOARD_PROCESS,
    IDC_BOARD_PROGRESS_TEXT,
    IDC_BOARD_PROGRESS,
    IDC_BOARD_DARK,
    IDC_BOARD_BRIGHT,
    IDC_BOARD_CLEAR_LESS,
    IDC_BOARD_CLEAR_MORE,
    IDC_BOARD_SHOW_LESS,
    IDC_BOARD_SHOW_MORE,
    IDC_BOARD_MANUAL_TITLE,
    IDC_BOARD_THICKER_LABEL,
};
// Must match step 1's hidden list except for the two progress controls, which step 2 hides as
// well.
const int s_aiBoardStep2Shown[] = {
    IDC_BOARD_TEMPLATES_TITLE,  IDC_BOARD_THICKER,
    IDC_BOARD_BRIGHTNESS_LABEL, IDC_BOARD_BRIGHTNESS,
    IDC_BOARD_PREVIOUS,         IDC_BOARD_COMPARE,
    IDC_BOARD_BACKGROUND_LABEL, IDC_BOARD_BACKGROUND,
    IDC_BOARD_DETAIL_LABEL,     IDC_BOARD_DETAIL,
    IDC_TEMPLATE_DETAILED,      IDC_TEMPLATE_CLARIFICATION,
    IDC_TEMPLATE_BRIGHTENING,   IDC_TEMPLATE_DARKENING,
    IDC_BOARD_PROCESS,          IDC_BOARD_DARK,
    IDC_BOARD_BRIGHT,           IDC_BOARD_CLEAR_LESS,
    IDC_BOARD_CLEAR_MORE,       IDC_BOARD_SHOW_LESS,
    IDC_BOARD_SHOW_MORE,        IDC_BOARD_MANUAL_TITLE,
    IDC_BOARD_THICKER_LABEL,    IDC_BOARD_OK,
};
const int s_aiBoardStep2Hidden[] = {IDC_BOARD_NEXT, IDC_BOARD_STEP1_TITLE, IDC_BOARD_STEP1_TEXT,
                                    IDC_BOARD_PROGRESS_TEXT, IDC_BOARD_PROGRESS};
const SPanelStepLayout s_kBoardStep1 = {
    s_aiBoardStep1Shown, s_aiBoardStep1Hidden, {73, 300}, {16, 345}};
// Some ids mean different controls in the two panels: 1200 is Reset in the book panel and the
// Detailed template here. A layout must therefore be applied only to its own panel.
const SPanelStepLayout s_kBoardStep2 = {
    s_aiBoardStep2Shown, s_aiBoardStep2Hidden, {132, 475}, {16, 587}};

// ---- Pictures

constexpr POINT BACKGROUND_AT = {4, 0};
constexpr POINT STYLE_AT = {31, 36};
constexpr POINT DESKEW_AT = {50, 201};
constexpr POINT CROP_AT = {50, 257};
// Starts 28 columns to the right of the crop picture, while its click region begins at column 50,
// so a click just left of the picture counts too.
constexpr POINT AUTO_RESIZE_AT = {78, 297};

// Two backgrounds, three styles and two forms of each of the three options make eleven. A bitmap
// that GetBookPictures can return has to be listed here as well.
const UINT s_auBookPictures[] = {
    IDB_BOOK_STEP1, IDB_BOOK_STEP2,     IDB_STYLE_OPEN,      IDB_STYLE_CLOSED,
    IDB_STYLE_FOLD, IDB_DESKEW_ON,      IDB_DESKEW_OFF,      IDB_CROP_ON,
    IDB_CROP_OFF,   IDB_AUTO_RESIZE_ON, IDB_AUTO_RESIZE_OFF,
};
const UINT s_auBoardPictures[] = {IDB_BOARD_STEP1, IDB_BOARD_STEP2};

// ---- Click regions: inclusive bounds in pixels of the unscrolled panel.

struct SRegion
{
    int m_iLeft, m_iTop, m_iRight, m_iBottom;
    // Both edges belong to the region: rows 215 to 250 are 36 rows, not 35.
    bool Contains(int x, int y) const
    {
        return x >= m_iLeft && x <= m_iRight && y >= m_iTop && y <= m_iBottom;
    }
};

constexpr int PICTURE_LEFT = 40;
constexpr int PICTURE_RIGHT = 245;

// The step is part of the key because regions of different steps share rows: row 220 is the open
// style in step 1 and de-skew in step 2.
struct SBookRegion
{
    int m_iStep;
    SRegion m_kRegion;
    EBookPictureHit m_eHit;
};
// Within one step no two regions share a row, so the order of the entries does not affect the
// result.
const SBookRegion s_akBookRegions[] = {
    {1, {PICTURE_LEFT, 215, PICTURE_RIGHT, 250}, EBookPictureHit::StyleOpen},
    {1, {PICTURE_LEFT, 272, PICTURE_RIGHT, 307}, EBookPictureHit::StyleClosed},
    {1, {PICTURE_LEFT, 330, PICTURE_RIGHT, 365}, EBookPictureHit::StyleFold},
    {2, {PICTURE_LEFT, 65, PICTURE_RIGHT, 95}, EBookPictureHit::Shadow},
    {2, {PICTURE_LEFT, 200, PICTURE_RIGHT, 230}, EBookPictureHit::Deskew},
    {2, {PICTURE_LEFT, 255, PICTURE_RIGHT, 287}, EBookPictureHit::Crop},
    // Auto resize is indented under crop: its picture starts further right.
    {2, {50, 297, PICTURE_RIGHT, 327}, EBookPictureHit::AutoResize},
};
constexpr SRegion BOARD_THICKER_REGION = {PICTURE_LEFT, 402, PICTURE_RIGHT, 434};

} // namespace

const SPanelStepLayout& GetBookStepLayout(int step)
{
    return step == 2 ? s_kBookStep2 : s_kBookStep1;
}

const SPanelStepLayout& GetBoardStepLayout(int step)
{
    return step == 2 ? s_kBoardStep2 : s_kBoardStep1;
}

// The style is ignored in step 2 and the three option flags in step 1. Only step 2 is tested for,
// so another step number paints the step 1 pictures, in line with GetBookStepLayout.
std::vector<SPanelPicture> GetBookPictures(const SBookPictureState& state)
{
    std::vector<SPanelPicture> pictures;
    if (state.m_iStep == 2)
    {
        pictures.push_back({IDB_BOOK_STEP2, BACKGROUND_AT});
        pictures.push_back({state.m_bDeskewEnabled ? IDB_DESKEW_ON : IDB_DESKEW_OFF, DESKEW_AT});
        pictures.push_back({state.m_bCropEnabled ? IDB_CROP_ON : IDB_CROP_OFF, CROP_AT});
        pictures.push_back({state.m_bAutoResizeEnabled ? IDB_AUTO_RESIZE_ON : IDB_AUTO_RESIZE_OFF,
                            AUTO_RESIZE_AT});
        return pictures;
    }
    pictures.push_back({IDB_BOOK_STEP1, BACKGROUND_AT});
    switch (state.m_iStyle)
    {
    case BOOK_STYLE_OPEN:
        pictures.push_back({IDB_STYLE_OPEN, STYLE_AT});
        break;
    case BOOK_STYLE_CLOSED:
        pictures.push_back({IDB_STYLE_CLOSED, STYLE_AT});
        break;
    case BOOK_STYLE_FOLD_ONLY:
        pictures.push_back({IDB_STYLE_FOLD, STYLE_AT});
        break;
    default:
        break;
    }
    return pictures;
}

SPanelPicture GetBoardPicture(int step)
{
    return {step == 2 ? IDB_BOARD_STEP2 : IDB_BOARD_STEP1, BACKGROUND_AT};
}

std::span<const UINT> GetBookPictureIds()
{
    return s_auBookPictures;
}

std::span<const UINT> GetBoardPictureIds()
{
    return s_auBoardPictures;
}

EBookPictureHit HitBookPicture(int step, POINT point, int scrollY)
{
    // The regions move up with the pictures: a client row is the panel row
    // less the vertical scroll position.
    const int y = point.y + scrollY;
    // With scrollY 30 a click on client row 190 is panel row 220, which in step 2 hits de-skew. A
    // step other than 1 or 2 matches no entry and gives None, although the layouts and pictures
    // fall back to step 1 for it.
    for (const SBookRegion& region : s_akBookRegions)
        if (region.m_iStep == step && region.m_kRegion.Contains(point.x, y))
            return region.m_eHit;
    return EBookPictureHit::None;
}

bool HitBoardThickerPicture(int step, POINT point, int scrollY)
{
    return step == 2 && BOARD_THICKER_REGION.Contains(point.x, point.y + scrollY);
}

// The track value is used for the two thumb codes alone and page for the two page codes, so
// callers may pass anything there for other requests.
int PanelScrollPosition(UINT code, int current, int track, int page, int limit)
{
    int position = current;
    switch (code)
    {
    case SB_LINEUP:
        position = current - PANEL_SCROLL_LINE;
        break;
    case SB_LINEDOWN:
        position = current + PANEL_SCROLL_LINE;
        break;
    case SB_PAGEUP:
        position = current - page;
        break;
    case SB_PAGEDOWN:
        position = current + page;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        position = track;
        break;
    case SB_TOP:
        position = 0;
        break;
    case SB_BOTTOM:
        position = limit;
        break;
    default:
        break;
    }
    // Clamping applies to every code, so a position left beyond a limit that has shrunk is pulled
    // back even by a request that moves nothing. With limit 100, a line down from 98 gives 105 and
    // ends at 100. The inner max turns a negative limit into 0, since std::clamp needs its upper
    // bound not to be below the lower one.
    return std::clamp(position, 0, std::max(0, limit));
}
