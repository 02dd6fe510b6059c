#include "app/enhance/PageGeometry.h"

#include "app/enhance/Quadrangle.h"
#include "support/PageScene.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(PageGeometryMask, SegmentDirectionsAndSideCodes)
{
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

    const int sides[][2] = {{0, 2},   {44, 2},  {45, 1},  {134, 1}, {135, 8},   {224, 8},
                            {225, 4}, {314, 4}, {315, 2}, {359, 2}, {360, 360}, {-1, -1}};
    for (auto& s : sides)
        EXPECT_EQ(s[1], CPageGeometry::AngleToSide(s[0])) << s[0];
}

TEST(PageGeometryMask, UprightQuadKeepsExactlyItsPixels)
{
    // Upright sides are not faded: the mask alone decides, borders included.
    SPicture src(20, 20, 100), dst(20, 20, 7);
    const POINT quad[4] = {{5, 5}, {14, 5}, {14, 14}, {5, 14}};
    CPageGeometry geometry;
    geometry.MaskOutsideQuad(src.View(), dst.View(), quad);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
        {
            const bool inside = x >= 5 && x <= 14 && y >= 5 && y <= 14;
            ASSERT_EQ(inside ? 100 : 255, dst.At(x, y)[1]) << x << "," << y;
        }
}

TEST(PageGeometryMask, TiltedQuadFadesItsSidesOutward)
{
    SPicture src(20, 20, 100), dst(20, 20, 0);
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

TEST(PageGeometryMask, InPlaceMaskMatchesACopy)
{
    // The fades read the picture as it was, also when masking in place.
    SPicture src(64, 48, 0);
    src.Texture();
    SPicture copy = src;
    SPicture dst(64, 48, 0);
    const POINT quad[4] = {{9, 4}, {55, 9}, {50, 44}, {3, 40}};
    CPageGeometry geometry;
    geometry.MaskOutsideQuad(src.View(), dst.View(), quad);
    geometry.MaskOutsideQuad(copy.View(), copy.View(), quad);
    EXPECT_EQ(dst.m_kPixels, copy.m_kPixels);

    // Through the pixel buffers; pictures of different sizes are refused.
    CPixelBuffer a, b;
    ASSERT_TRUE(PixelBufferCreate(&a, 64, 48, PF_BGR24, 0));
    for (int y = 0; y < 48; ++y)
        memcpy(a.m_pucPixels + y * a.m_iStride, src.At(0, y), 64 * 3);
    EXPECT_TRUE(geometry.MaskOutsideQuad(a, a, quad));
    for (int y = 0; y < 48; ++y)
        EXPECT_EQ(0, memcmp(a.m_pucPixels + y * a.m_iStride, dst.At(0, y), 64 * 3)) << y;
    ASSERT_TRUE(PixelBufferCreate(&b, 63, 48, PF_BGR24, 0));
    EXPECT_FALSE(geometry.MaskOutsideQuad(a, b, quad));
    PixelBufferDestroy(&a);
    PixelBufferDestroy(&b);
}
