/*
 * Checks the scroll bar state by itself, without a window. SetInfo takes the fields named by its
 * mask, clamps page and position to the range and answers the resulting position, while GetInfo
 * writes back the fields its mask names. Table cases each start from a fresh state; the other
 * tests check what is kept from one call to the next.
 */
#include "platform/ui/ScrollInfo.h"

#include <gtest/gtest.h>

#include <ostream>

#include <climits>

namespace
{
struct SClampCase
{
    const char* pszName;
    int nMin;
    int nMax;
    UINT nPage;
    int nPos;
    UINT nExpectedPage;
    int nExpectedPos;
    // True when the highest allowed position is above nMin, so there is somewhere to scroll to.
    bool bNeeded;
};

// nPage within [0, nMax - nMin + 1]; nPos within [nMin, nMax - max(nPage - 1, 0)].
void PrintTo(const SClampCase& c, std::ostream* pOut)
{
    *pOut << c.pszName;
}

const SClampCase kClampCases[] = {
    {"inside", 0, 999, 100, 400, 100, 400, true},
    {"past the end stops at max - page + 1", 0, 999, 100, 950, 100, 900, true},
    {"negative stops at min", 0, 999, 100, -5, 100, 0, true},
    {"page larger than range is cut", 0, 99, 500, 10, 100, 0, false},
    {"page equal to range: nothing to scroll", 0, 99, 100, 10, 100, 0, false},
    {"page one less than range scrolls one", 0, 99, 99, 10, 99, 1, true},
    {"page 0 allows nMax", 0, 50, 0, 80, 0, 50, true},
    {"page 1 allows nMax", 0, 50, 1, 80, 1, 50, true},
    {"offset range", 10, 20, 5, 3, 5, 10, true},
    {"empty range", 7, 7, 0, 9, 0, 7, false},
    {"maximum below minimum is empty at minimum", 30, 10, 4, 50, 1, 30, false},
    {"whole int range", INT_MIN, INT_MAX, 10, INT_MAX, 10, INT_MAX - 9, true},
};

class ScrollClampTest : public ::testing::TestWithParam<SClampCase>
{
};

TEST_P(ScrollClampTest, SetInfoClampsPageAndPosition)
{
    const SClampCase& c = GetParam();
    CScrollBarState state;
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = c.nMin;
    info.nMax = c.nMax;
    info.nPage = c.nPage;
    info.nPos = c.nPos;
    EXPECT_EQ(state.SetInfo(info), c.nExpectedPos);

    SCROLLINFO out;
    out.fMask = SIF_ALL;
    ASSERT_TRUE(state.GetInfo(out));
    EXPECT_EQ(out.nPage, c.nExpectedPage);
    EXPECT_EQ(out.nPos, c.nExpectedPos);
    // With no drag going on, the track position equals the position.
    EXPECT_EQ(out.nTrackPos, c.nExpectedPos);
    EXPECT_EQ(state.IsNeeded(), c.bNeeded);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrollClampTest, ::testing::ValuesIn(kClampCases));

TEST(ScrollBarStateTest, PartialMasksKeepTheOtherFieldsAndReclamp)
{
    CScrollBarState state;
    // A window's bar starts at 0..100.
    EXPECT_EQ(state.GetMin(), 0);
    EXPECT_EQ(state.GetMax(), 100);

    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE;
    info.nMin = 0;
    info.nMax = 199;
    info.nPage = 50;
    state.SetInfo(info);
    info = SCROLLINFO();
    info.fMask = SIF_POS;
    info.nPos = 120;
    EXPECT_EQ(state.SetInfo(info), 120);

    // Shrinking the range pulls the position in.
    info = SCROLLINFO();
    info.fMask = SIF_RANGE;
    info.nMin = 0;
    info.nMax = 99;
    // The page of 50 is kept, so the highest position is now 99 - 49 = 50.
    EXPECT_EQ(state.SetInfo(info), 50);
    EXPECT_EQ(state.GetPage(), 50u);

    // Only the masked fields are written back.
    SCROLLINFO out;
    out.fMask = SIF_POS;
    // A marker value that must still be there after the call.
    out.nMax = -77;
    ASSERT_TRUE(state.GetInfo(out));
    EXPECT_EQ(out.nPos, 50);
    EXPECT_EQ(out.nMax, -77);
    out.fMask = 0;
    EXPECT_FALSE(state.GetInfo(out));
}

TEST(ScrollBarStateTest, TrackingMovesTheTrackPositionOnly)
{
    CScrollBarState state(0, 999);
    SCROLLINFO info;
    info.fMask = SIF_PAGE | SIF_POS;
    info.nPage = 100;
    info.nPos = 10;
    state.SetInfo(info);

    state.Track(5000);
    EXPECT_TRUE(state.IsTracking());
    // Tracking is clamped like a set position: 999 - 99 = 900.
    EXPECT_EQ(state.GetTrackPos(), 900);
    EXPECT_EQ(state.GetPos(), 10);
    SCROLLINFO out;
    out.fMask = SIF_POS | SIF_TRACKPOS;
    state.GetInfo(out);
    EXPECT_EQ(out.nTrackPos, 900);
    EXPECT_EQ(out.nPos, 10);

    state.EndTrack();
    // Ending the drag does not adopt 900; the position moves only if someone sets it.
    EXPECT_EQ(state.GetTrackPos(), 10);
}

TEST(ScrollBarStateTest, DisableNoScrollIsRememberedFromTheLastSet)
{
    CScrollBarState state;
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL;
    info.nMax = 10;
    info.nPage = 20;
    state.SetInfo(info);
    EXPECT_FALSE(state.IsNeeded());
    EXPECT_TRUE(state.GetDisableNoScroll());
    info.fMask = SIF_POS;
    state.SetInfo(info);
    // Unlike range and page, this flag is not kept when a later mask leaves it out.
    EXPECT_FALSE(state.GetDisableNoScroll());
}
} // namespace
