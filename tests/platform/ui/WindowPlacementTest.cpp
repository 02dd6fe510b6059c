/*
 * Runs a table of rectangles and screen areas through FitPlacementRect and compares both its
 * answer and the rectangle it writes. The loop labels each failure with the case's name.
 */
#include "platform/ui/WindowPlacement.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Turns a RECT into a vector, which gtest can compare with == and print corner by corner.
std::vector<LONG> Corners(const RECT& rc)
{
    return {rc.left, rc.top, rc.right, rc.bottom};
}
} // namespace

// A restored rectangle among the screens' available areas: kept when it
// fits, moved and shrunk into the area it overlaps most (the nearest when
// none), refused when damaged or when the area cannot hold the minimum size.
TEST(WindowPlacement, ARestoredRectangleIsFittedToTheScreens)
{
    const RECT rcLeft = {0, 0, 1280, 1024};
    const RECT rcRight = {1280, 0, 3200, 1080};
    const SIZE kMin = {820, 725};
    struct SCase
    {
        const char* m_pcName;
        RECT m_rcNormal;
        std::vector<RECT> m_vecAreas;
        bool m_bFits;
        RECT m_rcFitted;
    };
    // A fitted rectangle keeps its size where the area allows. "over the right edge" is 900 wide
    // and ends at 1900, so it moves left by 620 to 380..1280. "mostly on the second" overlaps the
    // left area by 80 columns and the right one by 820, so it starts at 1280.
    const SCase akCases[] = {
        {"inside", {40, 30, 940, 790}, {rcLeft}, true, {40, 30, 940, 790}},
        {"the whole area", {0, 0, 1280, 1024}, {rcLeft}, true, {0, 0, 1280, 1024}},
        {"damaged corners", {-32767, -32767, 32767, 32767}, {rcLeft}, true, {0, 0, 1280, 1024}},
        {"over the right edge", {1000, 100, 1900, 800}, {rcLeft}, true, {380, 100, 1280, 800}},
        {"above and left", {-50, -20, 850, 780}, {rcLeft}, true, {0, 0, 900, 800}},
        {"larger than the area", {100, 100, 2100, 1300}, {rcLeft}, true, {0, 0, 1280, 1024}},
        {"off every screen", {5000, 10, 5900, 810}, {rcLeft}, true, {380, 10, 1280, 810}},
        {"mostly on the second",
         {1200, 100, 2100, 900},
         {rcLeft, rcRight},
         true,
         {1280, 100, 2180, 900}},
        {"damaged across both", {-32767, -32767, 32767, 32767}, {rcLeft, rcRight}, true, rcRight},
        {"nearest of two", {4000, 0, 4900, 800}, {rcLeft, rcRight}, true, {2300, 0, 3200, 800}},
        {"area below the minimum", {0, 0, 700, 500}, {{0, 0, 800, 600}}, false, {}},
        {"no area", {0, 0, 900, 800}, {}, false, {}},
        {"empty", {100, 100, 100, 300}, {rcLeft}, false, {}},
        {"beyond 16 bits", {0, 0, 70000, 300}, {rcLeft}, false, {}},
        {"upside down", {900, 800, 0, 0}, {rcLeft}, false, {}},
    };
    for (const SCase& kCase : akCases)
    {
        // The -1 corners mark the output as unwritten: a refused rectangle must leave them as they
        // are.
        RECT rcFitted = {-1, -1, -1, -1};
        EXPECT_EQ(kCase.m_bFits,
                  FitPlacementRect(kCase.m_rcNormal, kCase.m_vecAreas, kMin, rcFitted))
            << kCase.m_pcName;
        EXPECT_EQ(Corners(kCase.m_bFits ? kCase.m_rcFitted : RECT{-1, -1, -1, -1}),
                  Corners(rcFitted))
            << kCase.m_pcName;
    }
}
