#include "app/enhance/PageGeometry.h"

#include "support/PageScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{

struct SDetected
{
    int m_iLayout = 0;
    int m_iOutline = 0, m_iFold = 0;
    float m_fSkew = 0;
    POINT m_apt[4] = {};
    POINT m_aptBand[4] = {};
    POINT m_aptLine[2] = {};
    RECT m_rcBox = {};
    int m_iCopyWidth = 0;
};

SDetected Collect(const CPageGeometry& geometry)
{
    SDetected d;
    d.m_iLayout = geometry.GetLayoutCode();
    d.m_iOutline = geometry.IsOutlineFound();
    d.m_iFold = geometry.IsFoldFound();
    d.m_fSkew = geometry.GetSkew();
    for (int i = 0; i < 4; ++i)
    {
        d.m_apt[i] = geometry.GetOutline()[i];
        d.m_aptBand[i] = geometry.GetFoldBand()[i];
    }
    d.m_aptLine[0] = geometry.GetFoldLine()[0];
    d.m_aptLine[1] = geometry.GetFoldLine()[1];
    d.m_rcBox = geometry.GetEdgeBox();
    return d;
}

SDetected DetectScene(const SPageScene& scene)
{
    std::vector<BYTE> pixels = scene.Render();
    CPageGeometry geometry;
    EXPECT_EQ(1, geometry.Detect(ViewOf(pixels, scene.m_iWidth, scene.m_iHeight)));
    return Collect(geometry);
}

void FillBuffer(CPixelBuffer& buffer, const SPageScene& scene)
{
    ASSERT_TRUE(PixelBufferCreate(&buffer, scene.m_iWidth, scene.m_iHeight, PF_BGR24, 0));
    scene.Render(buffer.m_pucPixels, buffer.m_iStride);
}

// The scene as a loaded photo: its detection copy made and searched, the
// points in the photo's own coordinates.
SDetected DetectPhoto(const SPageScene& scene)
{
    CPixelBuffer photo, thumb;
    FillBuffer(photo, scene);
    CPageGeometry geometry;
    EXPECT_TRUE(geometry.MakeThumbnail(photo, thumb));
    geometry.Detect(thumb);
    SDetected d = Collect(geometry);
    d.m_iCopyWidth = thumb.m_iWidth;
    POINT got[10] = {};
    geometry.GetDetection(photo, got, d.m_iOutline, d.m_iFold, d.m_fSkew);
    std::copy(got, got + 4, d.m_apt);
    std::copy(got + 4, got + 8, d.m_aptBand);
    std::copy(got + 8, got + 10, d.m_aptLine);
    PixelBufferDestroy(&photo);
    PixelBufferDestroy(&thumb);
    return d;
}

SDetected DetectUniform(int w, int h, BYTE value)
{
    std::vector<BYTE> pixels((size_t)w * h * 3, value);
    CPageGeometry geometry;
    EXPECT_EQ(1, geometry.Detect(ViewOf(pixels, w, h)));
    return Collect(geometry);
}

void ExpectNear(const POINT& got, double x, double y, double tolerance, const char* what)
{
    EXPECT_LE(std::fabs(got.x - x), tolerance) << what << ": x " << got.x << " want " << x;
    EXPECT_LE(std::fabs(got.y - y), tolerance) << what << ": y " << got.y << " want " << y;
}

// Distance of a point from the screen line of the page-frame column px.
double DistanceFromPageColumn(const SPageScene& s, double px, const POINT& p)
{
    double x0, y0, x1, y1;
    s.ToScreen(px, -s.m_dHalfHeight, x0, y0);
    s.ToScreen(px, s.m_dHalfHeight, x1, y1);
    const double dx = x1 - x0, dy = y1 - y0;
    return std::fabs((p.x - x0) * dy - (p.y - y0) * dx) / std::hypot(dx, dy);
}

// Signed distance of a point inside a quadrangle whose corners run clockwise
// on screen from its nearest side's line: negative outside.
double InsideBy(const POINT q[4], double x, double y)
{
    double least = 1e9;
    for (int i = 0; i < 4; ++i)
    {
        const POINT& a = q[i];
        const POINT& b = q[(i + 1) % 4];
        const double dx = b.x - a.x, dy = b.y - a.y;
        least = std::min(least, (dx * (y - a.y) - dy * (x - a.x)) / std::hypot(dx, dy));
    }
    return least;
}

// Height of the outline, between its top and bottom sides, at column x.
double HeightAt(const POINT q[4], double x)
{
    auto yOn = [x](const POINT& a, const POINT& b)
    { return a.y + (b.y - a.y) * (x - a.x) / (double)(b.x - a.x); };
    return yOn(q[3], q[2]) - yOn(q[0], q[1]);
}


} // namespace

TEST(PageGeometry, FindsTheWholePageAndItsSkew)
{
    for (double angle : {0.0, 3.0, -7.0})
    {
        SPageScene s;
        s.m_dAngle = angle;
        SDetected d = DetectScene(s);
        SCOPED_TRACE(angle);
        EXPECT_EQ(16, d.m_iLayout);
        ASSERT_EQ(1, d.m_iOutline);
        double c[4][2];
        s.Corners(c);
        for (int i = 0; i < 4; ++i)
            ExpectNear(d.m_apt[i], c[i][0], c[i][1], 2.0, "corner");
        EXPECT_NEAR(angle, d.m_fSkew, 1.0);
        EXPECT_EQ(0, d.m_iFold); // no gutter
    }
}

TEST(PageGeometry, ClosedPagesTurnedAFewDegreesKeepTheirSides)
{
    // A closed page, taller than wide, turned either way across the angle
    // where its upright sides are found at both 175 and 176 degrees (or 4
    // and 5): each keeps its own outline on every desk.
    enum
    {
        PLAIN,
        WOOD,
        CLOTH
    };
    struct
    {
        double halfWidth, halfHeight; // a fifth to nearly half the picture wide
    } sizes[] = {{80, 120}, {96, 180}, {144, 200}, {64, 150}};
    const double angles[] = {3.0,  3.5,  4.0,  4.5,  5.0,  5.5,  6.0,
                             -3.0, -3.5, -4.0, -4.5, -5.0, -5.5, -6.0};
    for (int a = 0; a < 14; ++a)
        for (int desk : {PLAIN, WOOD, CLOTH})
        {
            // Each desk meets every size over the angles.
            const auto& size = sizes[(a + 3 * desk) % 4];
            SPageScene s;
            s.m_dHalfWidth = size.halfWidth, s.m_dHalfHeight = size.halfHeight;
            s.m_dAngle = angles[a];
            s.m_bPlainDesk = desk == PLAIN;
            s.m_iFibres = desk == CLOTH ? 50 : 0;
            SCOPED_TRACE(testing::Message() << "angle " << angles[a] << " desk " << desk
                                            << " width " << 2 * size.halfWidth);
            SDetected d = DetectScene(s);
            EXPECT_EQ(16, d.m_iLayout);
            ASSERT_EQ(1, d.m_iOutline);
            // Sides found at whole degrees leave the corners of a page 400
            // tall at a half degree up to 5 pixels off.
            double c[4][2];
            s.Corners(c);
            for (int i = 0; i < 4; ++i)
                ExpectNear(d.m_apt[i], c[i][0], c[i][1], 5.0, "corner");
            EXPECT_NEAR(angles[a], d.m_fSkew, 1.0);
        }
}

TEST(PageGeometry, SidesWhoseLinesPassThePicturesCornerKeepTheirPlaces)
{
    // Near the picture's top-left corner the line of a turned page's side
    // passes above or left of that corner, and its rho changes sign. Each
    // page keeps its own outline: its top side is not a row of text below
    // it, and its left side is not its right one. The first two places are
    // those of generated photos that showed it: a pixel off, the rows of
    // text lie elsewhere against the top side.
    struct
    {
        const char* name;
        int w, h;
        double cx, cy, hw, hh, angle;
    } cases[] = {
        {"top side's line above the corner", 640, 480, 463.32, 128.64, 145.73, 88.71, -6.5},
        {"the same in a large upright photo", 1536, 2048, 1014.03, 198.64, 117.82, 145.3, -6.5},
        {"left side's line left of the corner", 480, 640, 70, 560, 45, 60, 8},
        {"the same, wider than tall", 480, 640, 75, 537, 52, 45, 8},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SPageScene s;
        s.m_iWidth = c.w, s.m_iHeight = c.h;
        s.m_dCentreX = c.cx, s.m_dCentreY = c.cy;
        s.m_dHalfWidth = c.hw, s.m_dHalfHeight = c.hh;
        s.m_dAngle = c.angle;
        s.m_dScale = std::max(c.w, c.h) / 640.0;
        s.m_bPlainDesk = true;
        const SDetected d = DetectPhoto(s);
        EXPECT_EQ(16, d.m_iLayout);
        ASSERT_EQ(1, d.m_iOutline);
        const double perCopyPixel = (double)c.w / d.m_iCopyWidth;
        double k[4][2];
        s.Corners(k);
        // Three detection-copy pixels: the sides are found at whole degrees.
        for (int i = 0; i < 4; ++i)
            ExpectNear(d.m_apt[i], k[i][0], k[i][1], 3 * perCopyPixel, "corner");
    }
}

TEST(PageGeometry, LayoutCodesOfCutPages)
{
    struct
    {
        const char* name;
        double cx, cy, hw, hh, angle;
        int layout;
        bool visible[4]; // corners expected where both sides are seen
    } cases[] = {
        {"left", 150, 240, 200, 150, 2, 257, {false, true, true, false}},
        {"right", 500, 240, 200, 150, 0, 259, {true, false, false, true}},
        {"bottom", 320, 400, 200, 150, -1, 260, {true, true, false, false}},
        {"left and top", 150, 100, 200, 150, -2, 131, {false, false, true, false}},
        {"left and right", 320, 240, 400, 150, 0, 513, {false, false, false, false}},
        {"left, top, bottom", 150, 240, 200, 300, 1, 65, {false, false, false, false}},
        // The top side's line passes above the picture's corner: it is still
        // the topmost line, above the rows of text.
        {"right, turned 8 degrees", 525, 240, 162, 204, -8, 259, {true, false, false, true}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SPageScene s;
        s.m_dCentreX = c.cx, s.m_dCentreY = c.cy;
        s.m_dHalfWidth = c.hw, s.m_dHalfHeight = c.hh, s.m_dAngle = c.angle;
        SDetected d = DetectScene(s);
        EXPECT_EQ(c.layout, d.m_iLayout);
        ASSERT_EQ(1, d.m_iOutline);
        EXPECT_NEAR(c.angle, d.m_fSkew, 1.0);
        double k[4][2];
        s.Corners(k);
        for (int i = 0; i < 4; ++i)
            if (c.visible[i])
                ExpectNear(d.m_apt[i], k[i][0], k[i][1], 2.0, "corner");
        for (const POINT& p : d.m_apt)
        {
            EXPECT_GE(p.x, 0);
            EXPECT_LT(p.x, 640);
            EXPECT_GE(p.y, 0);
            EXPECT_LT(p.y, 480);
        }
    }
    // A cut left side stays on the picture's border; the visible right side
    // lies on the page's edge.
    SPageScene s;
    s.m_dCentreX = 150, s.m_dHalfHeight = 150;
    SDetected d = DetectScene(s);
    EXPECT_EQ(0, d.m_apt[0].x);
    EXPECT_EQ(0, d.m_apt[3].x);
    EXPECT_NEAR(350, d.m_apt[1].x, 2);
}

TEST(PageGeometry, OnlyTheInteriorSeen)
{
    // Dense text whose rows and columns reach every border of the picture.
    SPageScene s;
    s.m_dHalfWidth = 500, s.m_dHalfHeight = 406;
    s.m_bBars = false;
    s.m_bWords = true;
    SDetected d = DetectScene(s);
    EXPECT_EQ(32, d.m_iLayout);
    EXPECT_EQ(1, d.m_iOutline);
    EXPECT_EQ(0.0f, d.m_fSkew);
    const POINT whole[4] = {{0, 0}, {639, 0}, {639, 479}, {0, 479}};
    for (int i = 0; i < 4; ++i)
        ExpectNear(d.m_apt[i], whole[i].x, whole[i].y, 0, "border");
    EXPECT_EQ(0, d.m_iFold);

    // A spine in the interior is found as the strongest line of row minima.
    s.m_dGutter = 40;
    d = DetectScene(s);
    EXPECT_EQ(32, d.m_iLayout);
    ASSERT_EQ(1, d.m_iFold);
    ExpectNear(d.m_aptLine[0], 360, 0, 1, "fold top");
    ExpectNear(d.m_aptLine[1], 360, 479, 1, "fold bottom");
    // 639 / 13 on either side.
    ExpectNear(d.m_aptBand[0], 360 - 49, 0, 1, "band");
    ExpectNear(d.m_aptBand[2], 360 + 49, 479, 1, "band");
}

TEST(PageGeometry, FoldOfAnOpenBook)
{
    struct
    {
        double gutter, angle;
        bool found;
    } cases[] = {
        {0, 0, true},   {20, 0, true},   {0, -4, true},
        {-30, 3, true}, {150, 0, false}, // too far from the centre to be the spine
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "gutter " << c.gutter << " angle " << c.angle);
        SPageScene s;
        s.m_dHalfWidth = 280, s.m_dHalfHeight = 180;
        s.m_dGutter = c.gutter, s.m_dAngle = c.angle;
        SDetected d = DetectScene(s);
        ASSERT_EQ(1, d.m_iOutline);
        ASSERT_EQ(c.found ? 1 : 0, d.m_iFold);
        if (!c.found)
            continue;
        for (const POINT& p : d.m_aptLine)
            EXPECT_LE(DistanceFromPageColumn(s, c.gutter, p), 5.0) << p.x << "," << p.y;
        // The band is the spine's width (a thirteenth or a fifteenth of the
        // box on each side) and runs along the line, on both sides of it.
        double sides[4];
        for (int i = 0; i < 4; ++i)
            sides[i] = std::hypot(d.m_aptBand[(i + 1) % 4].x - d.m_aptBand[i].x,
                                  d.m_aptBand[(i + 1) % 4].y - d.m_aptBand[i].y);
        const int shortSide = sides[0] < sides[1] ? 0 : 1;
        EXPECT_NEAR(80, sides[shortSide], 12);
        EXPECT_NEAR(360, sides[1 - shortSide], 12);
        for (int i : {shortSide, shortSide + 2})
        {
            const POINT a = d.m_aptBand[i], b = d.m_aptBand[(i + 1) % 4];
            const POINT mid = {(a.x + b.x) / 2, (a.y + b.y) / 2};
            EXPECT_LE(DistanceFromPageColumn(s, c.gutter, mid), 5.0);
            EXPECT_NEAR(sides[shortSide] / 2, DistanceFromPageColumn(s, c.gutter, a), 6.0);
        }
    }
}

TEST(PageGeometry, PlainAndDegeneratePictures)
{
    // Nothing to see: the outline is the whole picture.
    const POINT whole[4] = {{0, 0}, {639, 0}, {639, 479}, {0, 479}};
    SDetected white = DetectUniform(640, 480, 255);
    EXPECT_EQ(16, white.m_iLayout);
    EXPECT_EQ(1, white.m_iOutline);
    EXPECT_EQ(0, white.m_iFold);
    EXPECT_EQ(0.0f, white.m_fSkew);
    for (int i = 0; i < 4; ++i)
        ExpectNear(white.m_apt[i], whole[i].x, whole[i].y, 0, "white");
    SDetected black = DetectUniform(640, 480, 0);
    EXPECT_EQ(1, black.m_iOutline);
    EXPECT_EQ(0.0f, black.m_fSkew);
    for (int i = 0; i < 4; ++i)
        ExpectNear(black.m_apt[i], whole[i].x, whole[i].y, 0, "black");

    // Too small to analyse.
    for (auto [w, h] : {std::pair{1, 300}, {300, 1}, {15, 200}, {200, 15}, {1, 1}})
    {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        SDetected d = DetectUniform(w, h, 90);
        EXPECT_EQ(0, d.m_iOutline);
        EXPECT_EQ(0, d.m_iFold);
        EXPECT_EQ(0.0f, d.m_fSkew);
    }

    // The same through the pixel-buffer path, down to the loaded picture.
    CPageGeometry geometry;
    CPixelBuffer tall, thumb;
    ASSERT_TRUE(PixelBufferCreate(&tall, 1, 300, PF_BGR24, 0xFFFFFFFF));
    ASSERT_TRUE(geometry.MakeThumbnail(tall, thumb));
    EXPECT_EQ(1, thumb.m_iWidth);
    EXPECT_EQ(1, geometry.Detect(thumb));
    POINT points[10] = {};
    int outline = -1, fold = -1;
    float skew = 5;
    geometry.GetDetection(tall, points, outline, fold, skew);
    EXPECT_EQ(0, outline);
    EXPECT_EQ(0, fold);
    EXPECT_EQ(0.0f, skew);
    PixelBufferDestroy(&tall);
    PixelBufferDestroy(&thumb);

    // Only 24-bit pictures make a detection copy.
    CPixelBuffer grey;
    ASSERT_TRUE(PixelBufferCreate(&grey, 100, 100, PF_GRAY8, 0));
    EXPECT_FALSE(geometry.MakeThumbnail(grey, thumb));
    PixelBufferDestroy(&grey);
}

TEST(PageGeometry, DetectionCopySizes)
{
    struct
    {
        int64_t w, h;
        int tw, th;
    } cases[] = {
        {640, 480, 640, 480},   {320, 200, 320, 200},   {2048, 1536, 634, 476},
        {1000, 1000, 480, 480}, {4000, 3000, 640, 480}, {1536, 2048, 476, 634},
    };
    for (const auto& c : cases)
    {
        int w = 0, h = 0;
        CPageGeometry::ThumbnailSize(c.w, c.h, w, h);
        EXPECT_EQ(c.tw, w) << c.w << "x" << c.h;
        EXPECT_EQ(c.th, h) << c.w << "x" << c.h;
    }
    // Pictures so long that 1 percent overflows the box are fitted into it.
    for (auto [W, H] : {std::pair<int64_t, int64_t>{66536, 100},
                        {100, 66536},
                        {70000, 1},
                        {1, 70000},
                        {3000000000LL, 2}})
    {
        int w = 0, h = 0;
        CPageGeometry::ThumbnailSize(W, H, w, h);
        const int boxW = H < W ? 640 : 480, boxH = H < W ? 480 : 640;
        EXPECT_GE(w, 1);
        EXPECT_GE(h, 1);
        EXPECT_LE(w, boxW) << W << "x" << H;
        EXPECT_LE(h, boxH) << W << "x" << H;
    }
}

TEST(PageGeometry, MarginTrims)
{
    // Grey picture with a white band of 4 columns on the left, 30 rows on top
    // (only 10 go) and a bottom row that is bright on only 95 % of its values.
    const int w = 200, h = 100;
    std::vector<BYTE> pixels((size_t)w * h * 3, 128);
    SBgrView v = ViewOf(pixels, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x < 4 || y < 30 || y == h - 1)
                memset(v.At(x, y), 250, 3);
    for (int x = 0; x < w; x += 20)
        memset(v.At(x, h - 1), 10, 3);
    CPageGeometry geometry;
    geometry.ComputeTrims(v);
    EXPECT_EQ(4, geometry.GetTrims()[0]);
    EXPECT_EQ(10, geometry.GetTrims()[1]);
    EXPECT_EQ(0, geometry.GetTrims()[2]);
    EXPECT_EQ(0, geometry.GetTrims()[3]);
}

TEST(PageGeometry, GetDetectionInvertsTheDetectionCopy)
{
    // A white picture loses 10 pixels on every side; its outline is the whole
    // copy, which maps exactly onto the trimmed rectangle.
    CPageGeometry geometry;
    CPixelBuffer white, thumb;
    ASSERT_TRUE(PixelBufferCreate(&white, 2048, 1536, PF_BGR24, 0xFFFFFFFF));
    ASSERT_TRUE(geometry.MakeThumbnail(white, thumb));
    EXPECT_EQ(634, thumb.m_iWidth);
    EXPECT_EQ(476, thumb.m_iHeight);
    geometry.Detect(thumb);
    POINT points[10];
    int outline = 0, fold = 0;
    float skew = 1;
    geometry.GetDetection(white, points, outline, fold, skew);
    ASSERT_EQ(1, outline);
    const POINT want[4] = {{10, 10}, {2037, 10}, {2037, 1525}, {10, 1525}};
    for (int i = 0; i < 4; ++i)
        ExpectNear(points[i], want[i].x, want[i].y, 0, "trimmed corner");
    PixelBufferDestroy(&white);

    // A tilted page photographed at 2048 x 1536 with a white scanner margin.
    SPageScene s;
    s.m_iWidth = 2048, s.m_iHeight = 1536;
    s.m_dCentreX = 1024, s.m_dCentreY = 768, s.m_dHalfWidth = 640, s.m_dHalfHeight = 480;
    s.m_dAngle = 3;
    CPixelBuffer photo;
    FillBuffer(photo, s);
    for (int y = 0; y < 1536; ++y)
        memset(photo.m_pucPixels + (size_t)y * photo.m_iStride, 255, 6 * 3);
    ASSERT_TRUE(geometry.MakeThumbnail(photo, thumb));
    EXPECT_EQ(6, geometry.GetTrims()[0]);
    geometry.Detect(thumb);
    geometry.GetDetection(photo, points, outline, fold, skew);
    ASSERT_EQ(1, outline);
    EXPECT_NEAR(3.0, skew, 1.0);
    double c[4][2];
    s.Corners(c);
    // Two detection-copy pixels are about six here.
    for (int i = 0; i < 4; ++i)
        ExpectNear(points[i], c[i][0], c[i][1], 7.0, "photo corner");
    PixelBufferDestroy(&photo);
    PixelBufferDestroy(&thumb);
}

TEST(PageGeometry, VeryWidePictureStaysInItsBox)
{
    // 1 percent of 66536 columns would be 665: the copy is fitted to the box
    // instead, and its single row is too small to analyse.
    CPageGeometry geometry;
    CPixelBuffer wide, thumb;
    ASSERT_TRUE(PixelBufferCreate(&wide, 66536, 100, PF_BGR24, 0x00808080));
    ASSERT_TRUE(geometry.MakeThumbnail(wide, thumb));
    EXPECT_LE(thumb.m_iWidth, 640);
    EXPECT_LE(thumb.m_iHeight, 480);
    EXPECT_GE(thumb.m_iHeight, 1);
    EXPECT_EQ(1, geometry.Detect(thumb));
    POINT points[10] = {};
    int outline = -1, fold = -1;
    float skew = 1;
    geometry.GetDetection(wide, points, outline, fold, skew);
    EXPECT_EQ(0, outline);
    EXPECT_EQ(0, fold);
    EXPECT_EQ(0.0f, skew);
    PixelBufferDestroy(&wide);
    PixelBufferDestroy(&thumb);
}

TEST(PageGeometry, OneEdgeSeenTwiceIsNoPair)
{
    // Where the outline lies: on the page; across the picture between the
    // page's top and bottom sides; or on the whole picture.
    enum
    {
        PAGE,
        ACROSS,
        WHOLE
    };
    struct
    {
        const char* name;
        int w, h;
        POINT page[4];
        std::vector<POINT> specks;
        int fibres;
        double boxWidths; // the edge box at least this many page widths wide
        int outline;
        double tolerance; // two detection-copy pixels
    } cases[] = {
        // No two opposite sides within 2 degrees of parallel: only the right
        // side is found twice, a degree apart, and must not make both sides.
        {"slanted photo",
         1600,
         1200,
         {{300, 200}, {1300, 230}, {1280, 1050}, {320, 1020}},
         {},
         0,
         0,
         ACROSS,
         5},
        // A page 18 % of the picture wide on a flecked cloth with crumbs: the
        // fibres stretch the edge box over the whole picture.
        {"small page on a textured desk",
         640,
         480,
         {{250, 150}, {366, 148}, {368, 312}, {252, 314}},
         {{120, 60}, {540, 420}, {600, 90}},
         50,
         5,
         PAGE,
         2},
        // The top side found twice and no other line paired with it.
        {"top side twice",
         640,
         480,
         {{120, 70}, {520, 92}, {512, 420}, {128, 418}},
         {},
         0,
         0,
         WHOLE,
         2},
        // Far from the picture's corner the lines of one side found at two
        // angles lie furthest apart: here 21 pixels.
        {"top side twice, 21 pixels apart",
         640,
         480,
         {{485, 185}, {626, 183}, {611, 289}, {475, 306}},
         {},
         0,
         0,
         WHOLE,
         2},
        // A page 140 wide; specks on the desk stretch the edge box across its
        // sides to just under and to just over four times that, and across a
        // page 62 wide to ten times. Each page keeps its outline.
        {"sides just over a quarter of the box apart",
         640,
         480,
         {{250, 150}, {390, 146}, {394, 330}, {254, 334}},
         {{58, 240}, {582, 240}},
         0,
         3.5,
         PAGE,
         2},
        {"sides just under a quarter of the box apart",
         640,
         480,
         {{250, 150}, {390, 146}, {394, 330}, {254, 334}},
         {{30, 240}, {610, 240}},
         0,
         4,
         PAGE,
         2},
        // A picture smaller than 640 x 480 is its own detection copy: the
        // sides of a page 20 wide in one 160 x 120 lie further apart than
        // one edge seen twice there can.
        {"a page 20 wide in a small picture",
         160,
         120,
         {{70, 41}, {90, 40}, {91, 80}, {71, 81}},
         {},
         0,
         0,
         PAGE,
         2},
        {"sides a tenth of the box apart",
         640,
         480,
         {{288, 195}, {350, 193}, {352, 285}, {290, 287}},
         {{9, 240}, {631, 240}},
         0,
         10,
         PAGE,
         2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SPageScene s;
        s.m_iWidth = c.w, s.m_iHeight = c.h;
        double corners[4][2];
        for (int i = 0; i < 4; ++i)
            corners[i][0] = c.page[i].x, corners[i][1] = c.page[i].y;
        s.SetQuad(corners);
        s.m_kSpecks = c.specks;
        s.m_iFibres = c.fibres;
        const SDetected d = DetectPhoto(s);
        const POINT* got = d.m_apt;
        EXPECT_EQ(16, d.m_iLayout);
        ASSERT_EQ(1, d.m_iOutline);
        testing::Message shown;
        for (int i = 0; i < 4; ++i)
            shown << " (" << got[i].x << "," << got[i].y << ")";
        SCOPED_TRACE(testing::Message() << "outline" << shown);

        // The outline covers the page.
        for (const POINT& p : c.page)
            EXPECT_GE(InsideBy(got, p.x, p.y), -c.tolerance) << p.x << "," << p.y;
        // The fixture's specks or desk widen the edge box as its name says.
        const RECT& box = d.m_rcBox;
        EXPECT_GE(box.right - box.left, c.boxWidths * (c.page[1].x - c.page[0].x))
            << "edge box " << box.left << ".." << box.right;
        if (c.outline == PAGE)
        {
            for (int i = 0; i < 4; ++i)
                ExpectNear(got[i], c.page[i].x, c.page[i].y, c.tolerance, "corner");
        }
        else if (c.outline == ACROSS)
        {
            // The picture's own left and right borders; top and bottom from
            // the page, as tall as the page in its middle.
            EXPECT_EQ(0, got[0].x);
            EXPECT_EQ(c.w - 1, got[1].x);
            EXPECT_EQ(c.w - 1, got[2].x);
            EXPECT_EQ(0, got[3].x);
            const double mid = (c.page[0].x + c.page[1].x + c.page[2].x + c.page[3].x) / 4.0;
            EXPECT_LE(HeightAt(got, mid), HeightAt(c.page, mid) + 2 * c.tolerance);
        }
        else
        {
            const POINT whole[4] = {{0, 0}, {c.w - 1, 0}, {c.w - 1, c.h - 1}, {0, c.h - 1}};
            for (int i = 0; i < 4; ++i)
                ExpectNear(got[i], whole[i].x, whole[i].y, 0, "border");
        }
    }
}
