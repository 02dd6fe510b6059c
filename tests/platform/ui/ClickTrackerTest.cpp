/*
 * Feeds a click tracker presses, each with a button, a clock value and a position, and checks
 * which ones complete a double click. A press completes one if it follows a first press of the
 * same button within the limit of 500 and inside a small box. The tracker remembers the press
 * between calls, so each test starts with a new one.
 */
#include "platform/ui/ClickTracker.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{
struct SPressCase
{
    const char* pszName;
    int nSecondButton;
    unsigned long nGap;
    int dx;
    int dy;
    bool bDouble;
};

// GoogleTest finds this overload by its name and prints the case's name in failures instead of its
// raw bytes.
void PrintTo(const SPressCase& c, std::ostream* pOut)
{
    *pOut << c.pszName;
}

// Both limits are tested at their edges: a gap of 500 still counts and 501 does not, an offset of
// 2 counts and 3 does not.
const SPressCase kCases[] = {
    {"same spot at once", 1, 0, 0, 0, true},       {"at the time limit", 1, 500, 0, 0, true},
    {"past the time limit", 1, 501, 0, 0, false},  {"inside the box", 1, 100, 2, -2, true},
    {"outside the box in x", 1, 100, 3, 0, false}, {"outside the box in y", 1, 100, 0, -3, false},
    {"other button", 2, 100, 0, 0, false},
};

class ClickTrackerCaseTest : public ::testing::TestWithParam<SPressCase>
{
};

TEST_P(ClickTrackerCaseTest, SecondPressIsJudgedByTimeBoxAndButton)
{
    const SPressCase& c = GetParam();
    CClickTracker tracker(500);
    EXPECT_FALSE(tracker.Press(1, 1000, 50, 50));
    EXPECT_EQ(tracker.Press(c.nSecondButton, 1000 + c.nGap, 50 + c.dx, 50 + c.dy), c.bDouble);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClickTrackerCaseTest, ::testing::ValuesIn(kCases));

TEST(ClickTrackerTest, AThirdPressStartsOverAndResetBreaksASequence)
{
    CClickTracker tracker(500);
    EXPECT_FALSE(tracker.Press(1, 0, 5, 5));
    EXPECT_TRUE(tracker.Press(1, 10, 5, 5));
    EXPECT_FALSE(tracker.Press(1, 20, 5, 5));
    EXPECT_TRUE(tracker.Press(1, 30, 5, 5));

    EXPECT_FALSE(tracker.Press(1, 1000, 5, 5));
    tracker.Reset();
    EXPECT_FALSE(tracker.Press(1, 1010, 5, 5));
}

TEST(ClickTrackerTest, AClockThatGoesBackIsNoDoubleClick)
{
    CClickTracker tracker(500);
    EXPECT_FALSE(tracker.Press(1, 1000, 5, 5));
    EXPECT_FALSE(tracker.Press(1, 900, 5, 5));
}
} // namespace
