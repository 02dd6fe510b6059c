/*
 * Checks the tables and small functions that decide what the book and board panels show, paint,
 * hit and scroll to at each step. Everything is tested through plain values, without creating a
 * window: a step, a state or a scroll code goes in, and a list of ids, a hit or a position comes
 * out. Painting and hit testing depend on the same step, and hit testing also takes the scroll
 * offset, so the expected rows have to change together when a picture moves.
 */
#include "app/enhance/PanelLayout.h"

#include "app/enhance/PanelControls.h"
#include "app/res/ResourceIds.h"
#include "platform/ui/Messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace
{
// Duplicates collapse here, which lets a test detect an id listed twice by comparing the set's
// size with the list's.
std::set<int> Ids(std::span<const int> ids)
{
    return std::set<int>(ids.begin(), ids.end());
}

// True when every id of part is also in all; an empty part is included in anything.
bool Includes(const std::set<int>& all, const std::set<int>& part)
{
    for (int id : part)
        if (!all.count(id))
            return false;
    return true;
}
} // namespace

TEST(PanelLayout, WhatOneStepShowsTheOtherHidesAndProgressIsTheFramesToShow)
{
    // The layouts are held by reference, and their addresses are compared at the end of the test,
    // so each getter has to return a lasting object and not a fresh copy.
    struct SPanel
    {
        const char* name;
        const SPanelStepLayout& step1;
        const SPanelStepLayout& step2;
        int progress, progressText;
    };
    const SPanel panels[] = {
        {"book", GetBookStepLayout(1), GetBookStepLayout(2), IDC_BOOK_PROGRESS,
         IDC_BOOK_PROGRESS_TEXT},
        {"board", GetBoardStepLayout(1), GetBoardStepLayout(2), IDC_BOARD_PROGRESS,
         IDC_BOARD_PROGRESS_TEXT},
    };
    for (const SPanel& panel : panels)
    {
        SCOPED_TRACE(panel.name);
        const std::set<int> shown1 = Ids(panel.step1.m_kShown);
        const std::set<int> hidden1 = Ids(panel.step1.m_kHidden);
        const std::set<int> shown2 = Ids(panel.step2.m_kShown);
        const std::set<int> hidden2 = Ids(panel.step2.m_kHidden);
        // Equal sizes mean that no control is listed twice among those a step shows.
        EXPECT_EQ(shown1.size(), panel.step1.m_kShown.size());
        EXPECT_EQ(shown2.size(), panel.step2.m_kShown.size());
        // Whatever one step shows must be hidden by the other, or it would stay visible after a
        // switch. The reverse is not required: a hidden list may hold more, as it does with the
        // progress controls.
        EXPECT_TRUE(Includes(hidden2, shown1));
        EXPECT_TRUE(Includes(hidden1, shown2));
        for (int id : {panel.progress, panel.progressText})
        {
            EXPECT_TRUE(hidden1.count(id) && hidden2.count(id)) << id;
            EXPECT_FALSE(shown1.count(id) || shown2.count(id)) << id;
        }
    }
    // Any other step lays out step 1.
    EXPECT_EQ(&GetBookStepLayout(1), &GetBookStepLayout(0));
    EXPECT_EQ(&GetBoardStepLayout(1), &GetBoardStepLayout(3));
}

TEST(PanelLayout, BookPicturesFollowTheStepTheStyleAndWhatIsEnabled)
{
    // The state holds the step, the style and then the deskew, crop and auto resize flags. Style 0
    // adds no style picture, and step 2 has none for any style. The vectors are compared in order,
    // so the sequence of the pictures is fixed too.
    struct SRow
    {
        SBookPictureState state;
        std::vector<UINT> bitmaps;
    };
    const SRow rows[] = {
        {{1, 1, true, true, false}, {IDB_BOOK_STEP1, IDB_STYLE_OPEN}},
        {{1, 2, true, true, false}, {IDB_BOOK_STEP1, IDB_STYLE_CLOSED}},
        {{1, 3, true, true, false}, {IDB_BOOK_STEP1, IDB_STYLE_FOLD}},
        {{1, 0, true, true, false}, {IDB_BOOK_STEP1}},
        {{2, 1, true, true, false},
         {IDB_BOOK_STEP2, IDB_DESKEW_ON, IDB_CROP_ON, IDB_AUTO_RESIZE_OFF}},
        {{2, 3, false, false, true},
         {IDB_BOOK_STEP2, IDB_DESKEW_OFF, IDB_CROP_OFF, IDB_AUTO_RESIZE_ON}},
    };
    for (const SRow& row : rows)
    {
        std::vector<UINT> got;
        for (const SPanelPicture& picture : GetBookPictures(row.state))
            got.push_back(picture.m_uBitmap);
        EXPECT_EQ(row.bitmaps, got);
    }
    // Every picture painted is one the panel checks for at creation.
    const std::span<const UINT> ids = GetBookPictureIds();
    // These ids are written out by hand, so a picture added to the rows above has to be added here
    // as well.
    for (UINT id : {IDB_BOOK_STEP1, IDB_BOOK_STEP2, IDB_STYLE_OPEN, IDB_STYLE_CLOSED,
                    IDB_STYLE_FOLD, IDB_DESKEW_ON, IDB_DESKEW_OFF, IDB_CROP_ON, IDB_CROP_OFF,
                    IDB_AUTO_RESIZE_ON, IDB_AUTO_RESIZE_OFF})
        EXPECT_NE(ids.end(), std::find(ids.begin(), ids.end(), id)) << id;
    EXPECT_EQ(IDB_BOARD_STEP1, GetBoardPicture(1).m_uBitmap);
    EXPECT_EQ(IDB_BOARD_STEP2, GetBoardPicture(2).m_uBitmap);
}

TEST(PanelLayout, ClickRegionsAreInclusiveAndMoveUpWithThePictures)
{
    using H = EBookPictureHit;
    // Points are in window coordinates and the scroll offset is added to y before the test. At
    // offset 100, y = 130 means 230 and hits the open style, while y = 230 means 330 and hits the
    // fold style. The rows sit on both sides of an edge: x = 245 still hits and 246 does not. Auto
    // resize begins further right than the others, at x = 50.
    struct SRow
    {
        int step;
        POINT point;
        int scrollY;
        H hit;
    };
    const SRow rows[] = {
        {1, {40, 215}, 0, H::StyleOpen},
        {1, {245, 250}, 0, H::StyleOpen},
        {1, {246, 230}, 0, H::None},
        {1, {39, 230}, 0, H::None},
        {1, {100, 251}, 0, H::None},
        {1, {100, 272}, 0, H::StyleClosed},
        {1, {100, 365}, 0, H::StyleFold},
        {1, {100, 366}, 0, H::None},
        {1, {245, 230 - 100}, 100, H::StyleOpen},
        {1, {245, 230}, 100, H::StyleFold},
        {2, {100, 80}, 0, H::Shadow},
        {2, {100, 230}, 0, H::Deskew},
        {2, {100, 231}, 0, H::None},
        {2, {100, 287}, 0, H::Crop},
        {2, {50, 297}, 0, H::AutoResize},
        {2, {49, 297}, 0, H::None},
        {2, {100, 327 - 40}, 40, H::AutoResize},
        {1, {100, 80}, 0, H::None},  // step 2's regions only in step 2
        {2, {100, 240}, 0, H::None}, // and step 1's only in step 1
    };
    for (const SRow& row : rows)
        EXPECT_EQ(row.hit, HitBookPicture(row.step, row.point, row.scrollY))
            << row.step << ": " << row.point.x << "," << row.point.y << " scrolled " << row.scrollY;

    struct SBoardRow
    {
        int step;
        POINT point;
        int scrollY;
        bool hit;
    };
    // The same rules hold for the board: 245 and 434 are the last column and row that hit, and 302
    // scrolled by 100 is tested as 402. Step 1 has no such region.
    const SBoardRow boardRows[] = {
        {2, {245, 402}, 0, true}, {2, {246, 402}, 0, false},  {2, {40, 434}, 0, true},
        {2, {40, 435}, 0, false}, {2, {100, 302}, 100, true}, {1, {100, 420}, 0, false},
    };
    for (const SBoardRow& row : boardRows)
        EXPECT_EQ(row.hit, HitBoardThickerPicture(row.step, row.point, row.scrollY))
            << row.step << ": " << row.point.x << "," << row.point.y;
}

TEST(PanelLayout, ScrollPositionsStayInTheirRange)
{
    struct SRow
    {
        UINT code;
        int current, track, page, limit;
        int expected;
    };
    // A line moves 7 and a page moves by the page size, and the result is then held within
    // 0..limit: 196 + 7 = 203 becomes 200, and 3 - 7 becomes 0. The two thumb codes take the track
    // position and ignore the current one. SB_ENDSCROLL keeps the position, and a negative limit
    // counts as 0.
    const SRow rows[] = {
        {SB_LINEUP, 3, 0, 50, 200, 0},
        {SB_LINEUP, 20, 0, 50, 200, 13},
        {SB_LINEDOWN, 196, 0, 50, 200, 200},
        {SB_LINEDOWN, 0, 0, 50, 200, 7},
        {SB_PAGEUP, 30, 30, 50, 200, 0},
        {SB_PAGEDOWN, 30, 30, 50, 200, 80},
        {SB_PAGEDOWN, 180, 180, 50, 200, 200},
        {SB_THUMBTRACK, 0, 150, 50, 200, 150},
        {SB_THUMBPOSITION, 0, 260, 50, 200, 200},
        {SB_TOP, 90, 0, 50, 200, 0},
        {SB_BOTTOM, 90, 0, 50, 200, 200},
        {SB_ENDSCROLL, 90, 0, 50, 200, 90},
        {SB_LINEDOWN, 0, 0, 50, 0, 0}, // nothing to scroll
        {SB_BOTTOM, 0, 0, 50, -5, 0},
    };
    for (const SRow& row : rows)
        EXPECT_EQ(row.expected,
                  PanelScrollPosition(row.code, row.current, row.track, row.page, row.limit))
            << row.code << " at " << row.current;
}
