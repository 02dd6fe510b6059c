/*
 * Checks that a tilted page is turned upright in its own buffer and that the returned box matches
 * where the page then lies. A scene drawn at a known angle supplies both the pixels and the
 * rounded corners, and pixels sampled on both sides of the box judge the result. The angle comes
 * either from the quad's sides or from a skew set beforehand, and both ways must pass the same
 * check. The angle and box arithmetic is also tested alone, without pixels.
 */
#include "app/enhance/PageGeometry.h"

#include "support/PageScene.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// A page of 238 turned counter-clockwise on a dark textured background.
void MakeTilted(CPixelBuffer& buffer, SPageScene& scene, double angle)
{
    // At 6 degrees the page reaches about 107 pixels sideways and 80 up or down from the centre,
    // leaving some 40 pixels of desk for the outside probes.
    scene.m_iWidth = 320, scene.m_iHeight = 240;
    scene.m_dCentreX = 160, scene.m_dCentreY = 120;
    scene.m_dHalfWidth = 100, scene.m_dHalfHeight = 70;
    scene.m_dAngle = angle;
    scene.m_bBars = false;
    ASSERT_TRUE(PixelBufferCreate(&buffer, 320, 240, PF_BGR24, 0));
    scene.Render(buffer.m_pucPixels, buffer.m_iStride);
}

void Quad(const SPageScene& scene, POINT quad[4])
{
    double c[4][2];
    scene.Corners(c);
    for (int i = 0; i < 4; ++i)
        quad[i] = {(LONG)std::lround(c[i][0]), (LONG)std::lround(c[i][1])};
}

bool IsPage(const CPixelBuffer& b, int x, int y)
{
    // Green byte of a BGR pixel: the page's 238 passes 200, the dark desk does not.
    return b.m_pucPixels[(size_t)y * b.m_iStride + 3 * x + 1] > 200;
}

// The turned page is upright: page inside the box, background just outside.
void ExpectUprightPage(const CPixelBuffer& b, const RECT& box)
{
    EXPECT_NEAR(200, box.right - box.left, 3);
    EXPECT_NEAR(140, box.bottom - box.top, 3);
    // Probes stand 3 pixels off each side, the slack the size check allows, so blended edge pixels
    // do not count.
    for (int x = box.left + 3; x <= box.right - 3; ++x)
    {
        EXPECT_TRUE(IsPage(b, x, box.top + 3)) << x;
        EXPECT_TRUE(IsPage(b, x, box.bottom - 3)) << x;
        EXPECT_FALSE(IsPage(b, x, box.top - 3)) << x;
        EXPECT_FALSE(IsPage(b, x, box.bottom + 3)) << x;
    }
    for (int y = box.top + 3; y <= box.bottom - 3; ++y)
    {
        EXPECT_TRUE(IsPage(b, box.left + 3, y)) << y;
        EXPECT_TRUE(IsPage(b, box.right - 3, y)) << y;
        EXPECT_FALSE(IsPage(b, box.left - 3, y)) << y;
        EXPECT_FALSE(IsPage(b, box.right + 3, y)) << y;
    }
}

} // namespace

TEST(PageGeometryDeskew, TiltedPageTurnsUpright)
{
    for (double angle : {6.0, -4.0})
    {
        SCOPED_TRACE(angle);
        SPageScene scene;
        POINT quad[4];
        CPageGeometry geometry;

        CPixelBuffer byEdges;
        MakeTilted(byEdges, scene, angle);
        Quad(scene, quad);
        RECT box = {};
        ASSERT_TRUE(geometry.DeskewByQuadEdges(byEdges, quad, &box));
        ExpectUprightPage(byEdges, box);

        // Deskewing rewrites the buffer, so the second way needs a freshly drawn one.
        CPixelBuffer byAngle;
        MakeTilted(byAngle, scene, angle);
        geometry.SetSkew((float)angle);
        RECT box2 = {};
        ASSERT_TRUE(geometry.DeskewByDetectedAngle(byAngle, quad, &box2));
        ExpectUprightPage(byAngle, box2);
        PixelBufferDestroy(&byEdges);
        PixelBufferDestroy(&byAngle);
    }
}

TEST(PageGeometryDeskew, NoSkewKeepsThePicture)
{
    SPageScene scene;
    CPixelBuffer picture, before;
    MakeTilted(picture, scene, 0.0);
    ASSERT_TRUE(PixelBufferCopy(&before, &picture));
    POINT quad[4];
    Quad(scene, quad);
    // No skew is set on this geometry, so the box must be the quad's own top-left and bottom-right
    // corners, 0 and 2.
    CPageGeometry geometry;
    RECT box = {};
    ASSERT_TRUE(geometry.DeskewByDetectedAngle(picture, quad, &box));
    EXPECT_EQ(quad[0].x, box.left);
    EXPECT_EQ(quad[0].y, box.top);
    EXPECT_EQ(quad[2].x, box.right);
    EXPECT_EQ(quad[2].y, box.bottom);
    ASSERT_EQ(before.m_iStride, picture.m_iStride);
    EXPECT_EQ(0, memcmp(before.m_pucPixels, picture.m_pucPixels,
                        (size_t)before.m_iStride * before.m_iHeight));
    // No box wanted; a picture without pixels is refused and stays empty.
    EXPECT_TRUE(geometry.DeskewByQuadEdges(picture, quad, nullptr));
    CPixelBuffer empty;
    EXPECT_FALSE(geometry.DeskewByQuadEdges(empty, quad, &box));
    EXPECT_FALSE(PixelBufferHasPixels(&empty));
    PixelBufferDestroy(&picture);
    PixelBufferDestroy(&before);
}

TEST(PageGeometryDeskew, DeskewAnglesAndBoxes)
{
    // The side furthest off its axis decides, with no averaging: a top rising 5 over 100 gives
    // atan(0.05) = 2.862 though the other sides are straight. Positive is counter-clockwise. A
    // side at exactly 45 degrees counts as upright: 45 - 90 = -45, which outweighs the next side's
    // 26.565.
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
    RECT box = CPageGeometry::TurnedQuadBox(quad, 0.0f);
    EXPECT_EQ(10, box.left);
    EXPECT_EQ(20, box.top);
    EXPECT_EQ(110, box.right);
    EXPECT_EQ(70, box.bottom);
    // A quarter turn about the centre (60, 45) swaps the extents.
    box = CPageGeometry::TurnedQuadBox(quad, (float)(M_PI / 2));
    // Half extents 50 and 25 trade places: 60 -+ 25 gives 35 and 85, 45 -+ 50 gives -5 and 95. The
    // box is not cut at zero.
    EXPECT_NEAR(35, box.left, 1);
    EXPECT_NEAR(85, box.right, 1);
    EXPECT_NEAR(-5, box.top, 1);
    EXPECT_NEAR(95, box.bottom, 1);
}
