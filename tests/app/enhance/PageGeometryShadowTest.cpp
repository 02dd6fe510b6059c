#include "app/enhance/PageGeometry.h"

#include "support/PageScene.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(PageGeometryShadow, ShadowCurveIsTheParabolaThroughTheLift)
{
    BYTE curve[256];
    struct
    {
        int b, at40;
    } cases[] = {{60, 60}, {200, 200}, {130, 130}};
    for (const auto& c : cases)
    {
        CPageGeometry::BuildShadowCurve(curve, 40, c.b);
        EXPECT_EQ(c.at40, curve[40]) << c.b;
        EXPECT_EQ(0, curve[0]);
        EXPECT_GE(curve[255], 254);
        EXPECT_TRUE(std::is_sorted(curve, curve + 256));
        for (int i = 1; i < 255; ++i)
            EXPECT_GE(curve[i], i); // a lift everywhere in between
    }
}

TEST(PageGeometryShadow, FoldShadowLiftsTheBandTowardItsLine)
{
    // Vertical band x 10..30 with the fold line down its middle, on a
    // picture of value 40.
    const POINT band[4] = {{10, 0}, {30, 0}, {30, 39}, {10, 39}};
    const POINT line[2] = {{20, 0}, {20, 39}};
    struct
    {
        int strength, onLine, halfway;
    } cases[] = {{0, 60, 50}, {100, 200, 120}};
    CPageGeometry geometry;
    for (const auto& c : cases)
    {
        SPicture p(40, 40, 40);
        geometry.ReduceFoldShadow(p.View(), line, band, c.strength);
        EXPECT_EQ(c.onLine, p.At(20, 20)[0]) << c.strength;
        EXPECT_EQ(c.halfway, p.At(15, 20)[1]) << c.strength;
        EXPECT_EQ(c.halfway, p.At(25, 7)[2]) << c.strength;
        EXPECT_EQ(40, p.At(10, 20)[0]); // long sides keep their value
        EXPECT_EQ(40, p.At(30, 20)[0]);
        EXPECT_EQ(40, p.At(5, 20)[0]); // outside the band
    }

    // A band or a fold line of no length changes nothing.
    SPicture p(40, 40, 40);
    const POINT dot[4] = {{20, 20}, {20, 20}, {20, 20}, {20, 20}};
    const POINT noLine[2] = {{20, 5}, {20, 5}};
    geometry.ReduceFoldShadow(p.View(), line, dot, 100);
    geometry.ReduceFoldShadow(p.View(), noLine, band, 100);
    EXPECT_TRUE(
        std::all_of(p.m_kPixels.begin(), p.m_kPixels.end(), [](BYTE v) { return v == 40; }));
}
