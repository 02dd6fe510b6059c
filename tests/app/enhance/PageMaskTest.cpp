/*
 * Checks page masking, shadow lifting and deskew geometry on tiny pictures and quads whose results
 * can be worked out by hand. A picture lives in a packed byte vector; the code under test gets a
 * view of it and writes through that view, and the tests then read single channel bytes back by
 * coordinate. Image y grows downward throughout, which decides the sign of every expected angle.
 * Each test builds its own data, but several reuse one geometry object for successive calls, so no
 * call may depend on what an earlier one left in it.
 */
#include "app/enhance/PageMask.h"

#include "app/enhance/PageGeometry.h"

#include "app/enhance/PageScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{

// Rows follow each other with no padding, three bytes to a pixel, so whole pictures can be
// compared as vectors.
struct CPicture
{
    int m_iWidth, m_iHeight;
    std::vector<BYTE> m_kPixels;
    CPicture(int w, int h, BYTE fill)
        : m_iWidth(w), m_iHeight(h), m_kPixels((size_t)w * h * 3, fill)
    {
    }
    SBgrView View() { return ViewOf(m_kPixels, m_iWidth, m_iHeight); }
    // In a picture 20 wide, pixel (4, 2) starts at byte (2 * 20 + 4) * 3 = 132. There is no range
    // check, so x and y must lie inside the picture.
    const BYTE* At(int x, int y) const { return &m_kPixels[((size_t)y * m_iWidth + x) * 3]; }
    void Texture()
    {
        // Values stay within 40..189, so none equals the white of the mask, and neighbouring bytes
        // differ: 40, 77, 114, 151, 188, 75. A pixel read from the wrong place therefore shows up
        // in a comparison.
        for (size_t i = 0; i < m_kPixels.size(); ++i)
            m_kPixels[i] = (BYTE)(40 + (i * 37 % 150));
    }
};

} // namespace

TEST(PageMask, ConvexityLooksAtTheSecondAndFourthTurns)
{
    // A quad passes unless its turns at p[1] and p[3] have opposite signs. Folded at the second
    // corner, the turns are 3 * 6 - 4 * 7 = -10 and 100, so it is refused. Folded at the first,
    // they are 30 and 40, so it passes although the turn at p[0] is -30. A zero turn, from a
    // straight corner or coinciding points, does not refuse a quad.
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

TEST(PageMask, SegmentDirectionsAndSideCodes)
{
    // Angles are in degrees and run counter-clockwise as seen on screen, so a point above the
    // start, with negative y, is at 90. A horizontal segment gives 0 in both directions, not 180
    // for the leftward one.
    struct
    {
        POINT q;
        float angle;
    } dirs[] = {
        {{10, 0}, 0},      {{-10, 0}, 0},    {{0, -10}, 90},  {{0, 10}, 270},      {{10, -10}, 45},
        {{-10, -10}, 135}, {{-10, 10}, 225}, {{10, 10}, 315}, {{10, -5}, 26.565f},
    };
    for (const auto& d : dirs)
        EXPECT_NEAR(d.angle, SegmentAngle({0, 0}, d.q), 1e-3) << d.q.x << "," << d.q.y;

    // Each side code covers a quarter turn centred on an axis, with the lower bound included: 45
    // is already code 1 and 135 already code 8. Values outside 0..359 come back unchanged.
    const int sides[][2] = {{0, 2},   {44, 2},  {45, 1},  {134, 1}, {135, 8},   {224, 8},
                            {225, 4}, {314, 4}, {315, 2}, {359, 2}, {360, 360}, {-1, -1}};
    for (auto& s : sides)
        EXPECT_EQ(s[1], CPageGeometry::AngleToSide(s[0])) << s[0];
}

TEST(PageMask, UprightQuadKeepsExactlyItsPixels)
{
    // Upright sides are not faded: the mask alone decides, borders included.
    CPicture src(20, 20, 100), dst(20, 20, 7);
    const POINT quad[4] = {{5, 5}, {14, 5}, {14, 14}, {5, 14}};
    CPageGeometry geometry;
    geometry.MaskOutsideQuad(src.View(), dst.View(), quad);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
        {
            // Both ends count as inside, so 10 x 10 pixels survive. The target starts at 7, which
            // proves that outside pixels are really written white and not just skipped.
            const bool inside = x >= 5 && x <= 14 && y >= 5 && y <= 14;
            ASSERT_EQ(inside ? 100 : 255, dst.At(x, y)[1]) << x << "," << y;
        }
}

TEST(PageMask, TiltedQuadFadesItsSidesOutward)
{
    CPicture src(20, 20, 100), dst(20, 20, 0);
    // All four sides have the same length, sqrt(12 * 12 + 2 * 2) = sqrt(148), so one faded value
    // serves for every side below.
    const POINT quad[4] = {{4, 2}, {16, 4}, {14, 16}, {2, 14}};
    CPageGeometry geometry;
    geometry.MaskOutsideQuad(src.View(), dst.View(), quad);
    // Far outside white, well inside untouched.
    EXPECT_EQ(255, dst.At(0, 19)[0]);
    EXPECT_EQ(255, dst.At(19, 0)[0]);
    EXPECT_EQ(100, dst.At(9, 9)[0]);
    // The first corner of a side stays as it was (no distance yet) and its
    // outer neighbour is brought back from white toward the source: above the
    // top side, right of the right side. Weight (2/3 x 2 f k)^2 for f = 12,
    // g = 2.
    const float k = 1.0f / (2.0f * std::sqrt(148.0f));
    const float v = 2.0f / 3.0f * (24.0f * k);
    // v is about 0.658 and its square 0.432; 155 is the distance from the source value 100 to
    // white, which gives 100 + 67.03, cut to 167.
    const int faded = (int)(v * v * 155.0f + 100.0f);
    EXPECT_EQ(167, faded);
    EXPECT_EQ(100, dst.At(4, 2)[2]);
    EXPECT_EQ(faded, dst.At(4, 1)[2]);
    EXPECT_EQ(faded, dst.At(17, 4)[2]);
    EXPECT_EQ(100, dst.At(16, 4)[2]);
    // Below the bottom side and left of the left side.
    EXPECT_EQ(faded, dst.At(14, 17)[2]);
    EXPECT_EQ(faded, dst.At(1, 14)[2]);
}

TEST(PageMask, InPlaceMaskMatchesACopy)
{
    // The fades read the picture as it was, also when masking in place.
    CPicture src(64, 48, 0);
    src.Texture();
    // The copy must be taken before any masking, because it is both source and target of the
    // second call. Reading a neighbour that has already been whitened or faded would make the two
    // results differ.
    CPicture copy = src;
    CPicture dst(64, 48, 0);
    const POINT quad[4] = {{9, 4}, {55, 9}, {50, 44}, {3, 40}};
    CPageGeometry geometry;
    geometry.MaskOutsideQuad(src.View(), dst.View(), quad);
    geometry.MaskOutsideQuad(copy.View(), copy.View(), quad);
    EXPECT_EQ(dst.m_kPixels, copy.m_kPixels);

    // Through the pixel buffers; pictures of different sizes are refused.
    CPixelBuffer a, b;
    ASSERT_TRUE(PixelBufferCreate(&a, 64, 48, PF_BGR24, 0));
    // Rows are copied one by one because the buffer's stride need not equal the 192 bytes of a
    // packed row.
    for (int y = 0; y < 48; ++y)
        memcpy(a.m_pucPixels + y * a.m_iStride, src.At(0, y), 64 * 3);
    EXPECT_TRUE(geometry.MaskOutsideQuad(a, a, quad));
    for (int y = 0; y < 48; ++y)
        EXPECT_EQ(0, memcmp(a.m_pucPixels + y * a.m_iStride, dst.At(0, y), 64 * 3)) << y;
    ASSERT_TRUE(PixelBufferCreate(&b, 63, 48, PF_BGR24, 0));
    // One column less is enough for a refusal. By now a holds the masked picture, so only the
    // return value is checked here.
    EXPECT_FALSE(geometry.MaskOutsideQuad(a, b, quad));
    PixelBufferDestroy(&a);
    PixelBufferDestroy(&b);
}

TEST(PageMask, ShadowCurveIsTheParabolaThroughTheLift)
{
    BYTE curve[256];
    struct
    {
        int b, at40;
    } cases[] = {{60, 60}, {200, 200}, {130, 130}};
    // The curve must send 40 to the given lift while keeping both ends in place. For a lift of
    // 200, a plain parabola through (0, 0), (40, 200) and (255, 255) would peak near 154 and fall
    // again, so the sort check matters most there. The top entry may be 254 through rounding,
    // which is why the loop stops before 255.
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

TEST(PageMask, FoldShadowLiftsTheBandTowardItsLine)
{
    // Vertical band x 10..30 with the fold line down its middle, on a
    // picture of value 40.
    const POINT band[4] = {{10, 0}, {30, 0}, {30, 39}, {10, 39}};
    const POINT line[2] = {{20, 0}, {20, 39}};
    // The lift fades linearly from the fold line to the long sides: halfway, 40 becomes 40 + (200
    // - 40) / 2 = 120 at full strength. Strength 0 still lifts the line, from 40 to 60.
    struct
    {
        int strength, onLine, halfway;
    } cases[] = {{0, 60, 50}, {100, 200, 120}};
    CPageGeometry geometry;
    for (const auto& c : cases)
    {
        CPicture p(40, 40, 40);
        geometry.ReduceFoldShadow(p.View(), line, band, c.strength);
        EXPECT_EQ(c.onLine, p.At(20, 20)[0]) << c.strength;
        EXPECT_EQ(c.halfway, p.At(15, 20)[1]) << c.strength;
        EXPECT_EQ(c.halfway, p.At(25, 7)[2]) << c.strength;
        EXPECT_EQ(40, p.At(10, 20)[0]); // long sides keep their value
        EXPECT_EQ(40, p.At(30, 20)[0]);
        EXPECT_EQ(40, p.At(5, 20)[0]); // outside the band
    }

    // A band or a fold line of no length changes nothing.
    CPicture p(40, 40, 40);
    // Each call gets one degenerate input and one valid one, so that both cases are tested
    // separately on the same picture.
    const POINT dot[4] = {{20, 20}, {20, 20}, {20, 20}, {20, 20}};
    const POINT noLine[2] = {{20, 5}, {20, 5}};
    geometry.ReduceFoldShadow(p.View(), line, dot, 100);
    geometry.ReduceFoldShadow(p.View(), noLine, band, 100);
    EXPECT_TRUE(
        std::all_of(p.m_kPixels.begin(), p.m_kPixels.end(), [](BYTE v) { return v == 40; }));
}

TEST(PageMask, DeskewAnglesAndBoxes)
{
    // Only one side is off its axis in the middle three cases, and the result is that side's full
    // angle, not an average over four: atan(5 / 100) = 2.862 degrees. Positive means
    // counter-clockwise. A side at exactly 45 counts as belonging to the 90 degree axis, hence 45
    // - 90 = -45.
    struct
    {
        POINT q[4];
        float deviation;
        const char* what;
    } cases[] = {
        {{{0, 0}, {100, 0}, {100, 50}, {0, 50}}, 0.0f, "upright"},
        {{{0, 10}, {100, 5}, {100, 60}, {0, 60}}, 2.862f, "top side rising to the right"},
        {{{0, 0}, {100, 5}, {100, 60}, {0, 60}}, -2.862f, "top side falling to the right"},
        {{{0, 0}, {100, 0}, {104, 50}, {0, 50}}, 4.574f, "right side leaning out"},
        {{{0, 0}, {50, -50}, {100, 50}, {0, 50}}, -45.0f, "a side at exactly 45 degrees"},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.deviation, CPageGeometry::QuadEdgeDeviation(c.q), 1e-3) << c.what;

    const POINT quad[4] = {{10, 20}, {110, 20}, {110, 70}, {10, 70}};
    // The angle is in radians here, unlike the degrees above. Right and bottom are the corner
    // coordinates themselves, not one past them.
    RECT box = CPageGeometry::TurnedQuadBox(quad, 0.0f);
    EXPECT_EQ(10, box.left);
    EXPECT_EQ(20, box.top);
    EXPECT_EQ(110, box.right);
    EXPECT_EQ(70, box.bottom);
    // A quarter turn about the centre (60, 45) swaps the extents.
    box = CPageGeometry::TurnedQuadBox(quad, (float)(M_PI / 2));
    // Half extents of 50 and 25 change places: 60 - 25 = 35 to 85 across and 45 - 50 = -5 to 95
    // down. The box may thus reach negative coordinates; the tolerance of 1 absorbs rounding.
    EXPECT_NEAR(35, box.left, 1);
    EXPECT_NEAR(85, box.right, 1);
    EXPECT_NEAR(-5, box.top, 1);
    EXPECT_NEAR(95, box.bottom, 1);
}
