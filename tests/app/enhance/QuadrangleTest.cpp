/*
 * Checks IsQuadConvex against a table of four-corner shapes, where a fold at the second or fourth
 * corner is rejected and a fold at the first or third is accepted.
 */
#include "app/enhance/Quadrangle.h"

#include <gtest/gtest.h>

TEST(Quadrangle, ConvexityLooksAtTheSecondAndFourthTurns)
{
    // For the dart folded at the second corner, the sides (3,4) and (7,6) give 3*6 - 4*7 = -10;
    // the square gives 100 there.
    struct
    {
        POINT p[4];
        bool accepted;
        const char* what;
    } cases[] = {
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, "square"},
        {{{0, 0}, {10, 10}, {10, 0}, {0, 10}}, false, "bow-tie"},
        {{{0, 0}, {10, 0}, {0, 10}, {10, 10}}, false, "bow-tie across the bottom"},
        {{{7, 6}, {10, 0}, {10, 10}, {0, 10}}, true, "dart folded at the first corner"},
        {{{0, 0}, {10, 0}, {3, 4}, {0, 10}}, true, "dart folded at the third corner"},
        {{{0, 0}, {3, 4}, {10, 10}, {0, 10}}, false, "dart folded at the second corner"},
        {{{0, 0}, {10, 0}, {10, 10}, {4, 3}}, false, "dart folded at the fourth corner"},
        {{{0, 0}, {5, 0}, {10, 0}, {0, 10}}, true, "straight second corner"},
        {{{3, 3}, {3, 3}, {3, 3}, {3, 3}}, true, "one point"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.accepted, IsQuadConvex(c.p)) << c.what;
}
