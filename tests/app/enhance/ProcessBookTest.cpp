// The book pipeline: end to end on a synthetic photo of an open book, and its
// steps, progress, failures and the events held back while it runs.

#include "app/enhance/QRZVAppView.h"

#include "PictureFiles.h"
#include "app/enhance/PageGeometry.h"
#include "support/PageScene.h"
#include "support/ViewDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Mean green value down a straight line between two points.
double MeanAlong(const KD::CImage* image, double x0, double y0, double x1, double y1)
{
    const int steps = 200;
    double sum = 0;
    for (int i = 0; i <= steps; ++i)
    {
        const int x = (int)std::lround(x0 + (x1 - x0) * i / steps);
        const int y = (int)std::lround(y0 + (y1 - y0) * i / steps);
        sum += PixelAt(image, x, y)[1];
    }
    return sum / (steps + 1);
}

// Centres of the dark runs down one column between two rows.
std::vector<double> DarkRuns(const KD::CImage* image, int x, int top, int bottom)
{
    std::vector<double> centres;
    int start = -1;
    for (int y = top; y <= bottom; ++y)
    {
        const bool dark = PixelAt(image, x, y)[1] < 140;
        if (dark && start < 0)
            start = y;
        if (!dark && start >= 0)
        {
            centres.push_back((start + y - 1) / 2.0);
            start = -1;
        }
    }
    return centres;
}

// Tilt in degrees of the text rows between two columns: the middle row of
// the first column against the nearest row of the second.
double RowTilt(const KD::CImage* image, int x1, int x2, int top, int bottom)
{
    const std::vector<double> a = DarkRuns(image, x1, top, bottom);
    const std::vector<double> b = DarkRuns(image, x2, top, bottom);
    if (a.size() < 5 || b.empty())
        return 90.0;
    const double y1 = a[a.size() / 2];
    double y2 = b[0];
    for (double y : b)
        if (std::fabs(y - y1) < std::fabs(y2 - y1))
            y2 = y;
    return std::atan2(std::fabs(y2 - y1), (double)(x2 - x1)) * 180.0 / M_PI;
}

SPageScene BookScene()
{
    SPageScene s;
    s.m_iWidth = 1280, s.m_iHeight = 960;
    s.m_dCentreX = 640, s.m_dCentreY = 480;
    s.m_dHalfWidth = 560, s.m_dHalfHeight = 360;
    s.m_dAngle = -4;
    s.m_dGutter = 0;
    s.m_dScale = 2;
    return s;
}

// The view's outline lies within tolerance pixels of the scene's page.
void ExpectOutlineOf(const SPageScene& scene, const CQRZVAppView& view, double tolerance)
{
    double corners[4][2];
    scene.Corners(corners);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(corners[i][0], view.m_ptQuad[i].x, tolerance) << i;
        EXPECT_NEAR(corners[i][1], view.m_ptQuad[i].y, tolerance) << i;
    }
}

} // namespace

TEST(ProcessBook, OpenBookEndToEnd)
{
    CTempFolder folder;
    const SPageScene scene = BookScene();
    ASSERT_TRUE(WriteScene(folder / "book.jpg", scene));
    SViewRig rig(false, 1000, 700);
    CQRZVAppView& view = rig.View();
    ASSERT_TRUE(view.LoadImage(folder / "book.jpg"));
    ASSERT_EQ(1, view.m_bQuadDetected);
    ASSERT_EQ(1, view.m_bFoldDetected);
    ASSERT_EQ(BOOK_STYLE_OPEN, view.GetBookStyle());
    ExpectOutlineOf(scene, view, 12);
    view.ApplyBookPoints(view.GetBookStyle());
    EXPECT_EQ(view.m_pQuadTool, rig.m_kDisplay.m_pPrimary);

    // Shadow reduction alone: white outside the outline, the page kept inside.
    ASSERT_TRUE(view.ProcessBook(true, 80, false, false, false, BOOK_STYLE_OPEN));
    {
        const KD::CImage* out = view.m_pResultImage;
        const KD::CImage* in = view.m_pOriginalImage;
        int outside = 0, white = 0, inside = 0, kept = 0;
        for (int y = 0; y < scene.m_iHeight; y += 3)
            for (int x = 0; x < scene.m_iWidth; x += 3)
            {
                // Distance from the page's edge in the page's own frame.
                const double a = scene.m_dAngle * M_PI / 180.0;
                const double dx = x - scene.m_dCentreX, dy = y - scene.m_dCentreY;
                const double px = dx * std::cos(a) - dy * std::sin(a);
                const double py = dx * std::sin(a) + dy * std::cos(a);
                const double margin = std::min(scene.m_dHalfWidth - std::fabs(px),
                                               scene.m_dHalfHeight - std::fabs(py));
                const unsigned char* o = PixelAt(out, x, y);
                if (margin < -12)
                {
                    ++outside;
                    white += o[0] == 255 && o[1] == 255 && o[2] == 255;
                }
                else if (margin > 12 && std::fabs(px) > 100)
                {
                    ++inside;
                    kept += memcmp(o, PixelAt(in, x, y), 3) == 0;
                }
            }
        EXPECT_EQ(outside, white);
        EXPECT_EQ(inside, kept);
    }

    // Every option on, saved as JPEG and read back.
    const double gutterBefore =
        MeanAlong(view.m_pOriginalImage, view.m_ptFoldLine[0].x, view.m_ptFoldLine[0].y,
                  view.m_ptFoldLine[1].x, view.m_ptFoldLine[1].y);
    ASSERT_TRUE(view.ProcessBook(true, 80, true, true, true, BOOK_STYLE_OPEN));
    view.OkPictures();
    ASSERT_TRUE(view.SaveImage(folder / "page.jpg"));
    KD::CImage saved;
    ASSERT_TRUE(saved.LoadFile((folder / "page.jpg").c_str()));
    ASSERT_EQ(scene.m_iWidth, saved.m_kPixels.m_iWidth);
    ASSERT_EQ(scene.m_iHeight, saved.m_kPixels.m_iHeight);
    KD::CImage* page = &saved;
    if (page->m_kPixels.m_iFormat != PF_BGR24)
    {
        ASSERT_TRUE(page->ConvertFormat(PF_BGR24, nullptr));
    }

    // The page lands centred on a white canvas; outside it all is white.
    int left = scene.m_iWidth, right = -1, top = scene.m_iHeight, bottom = -1;
    for (int y = 0; y < scene.m_iHeight; ++y)
        for (int x = 0; x < scene.m_iWidth; ++x)
            if (PixelAt(page, x, y)[1] < 245)
            {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_LT(left, right);
    EXPECT_NEAR(scene.m_iWidth / 2.0, (left + right) / 2.0, 6);
    EXPECT_NEAR(scene.m_iHeight / 2.0, (top + bottom) / 2.0, 6);
    EXPECT_TRUE(left <= 3 || right >= scene.m_iWidth - 4 || top <= 3 ||
                bottom >= scene.m_iHeight - 4); // scaled to touch the canvas
    const double ratio = (double)(right - left) / (double)(bottom - top);
    EXPECT_NEAR(scene.m_dHalfWidth / scene.m_dHalfHeight, ratio, 0.05);
    for (int y = 0; y < scene.m_iHeight; y += 2)
        for (int x = 0; x < scene.m_iWidth; x += 2)
            // Outside the page by more than a JPEG block.
            if (x < left - 8 || x > right + 8 || y < top - 8 || y > bottom + 8)
            {
                ASSERT_GE(PixelAt(page, x, y)[1], 250) << x << "," << y;
            }

    // The text rows are level on both pages.
    const int w = right - left, h = bottom - top;
    const int rowsTop = top + h / 8, rowsBottom = bottom - h / 8;
    EXPECT_LT(RowTilt(page, left + w * 12 / 100, left + w * 40 / 100, rowsTop, rowsBottom), 1.0);
    EXPECT_LT(RowTilt(page, left + w * 60 / 100, left + w * 88 / 100, rowsTop, rowsBottom), 1.0);

    // The gutter is lighter than before: the darkest column near the middle.
    double gutterAfter = 255;
    for (int x = left + w / 2 - 20; x <= left + w / 2 + 20; ++x)
        gutterAfter = std::min(gutterAfter, MeanAlong(page, x, top + h * 0.2, x, bottom - h * 0.2));
    EXPECT_GT(gutterAfter, gutterBefore + 50) << gutterBefore;
}

TEST(ProcessBook, AClosedPageTurnedFourAndAHalfDegreesKeepsItsOutlineOnLoad)
{
    // Its upright sides are found at both 175 and 176 degrees; the loaded
    // photo's outline is still the page's own, not a band across the picture.
    CTempFolder folder;
    SPageScene scene;
    scene.m_iWidth = 1280, scene.m_iHeight = 960;
    scene.m_dCentreX = 640, scene.m_dCentreY = 480;
    scene.m_dHalfWidth = 200, scene.m_dHalfHeight = 330;
    scene.m_dAngle = 4.5;
    scene.m_dScale = 2;
    ASSERT_TRUE(WriteScene(folder / "page.jpg", scene));
    SViewRig rig(false, 1000, 700);
    CQRZVAppView& view = rig.View();
    ASSERT_TRUE(view.LoadImage(folder / "page.jpg"));
    ASSERT_EQ(1, view.m_bQuadDetected);
    EXPECT_EQ(0, view.m_bFoldDetected);
    EXPECT_EQ(BOOK_STYLE_CLOSED, view.GetBookStyle());
    // Whole-degree sides put the corners of a page 660 tall at a half
    // degree up to about 10 pixels off.
    ExpectOutlineOf(scene, view, 12);
}

TEST(ProcessBook, ProgressAndWhatIsHeldBack)
{
    CTempFolder folder;
    ASSERT_TRUE(WritePicture(folder / "page.bmp", 160, 120, Gradient()));
    ASSERT_TRUE(WritePicture(folder / "other.bmp", 50, 50, Gradient()));
    SViewRig rig(false);
    CQRZVAppView& view = rig.View();
    ASSERT_TRUE(view.LoadImage(folder / "page.bmp"));
    KD::CImage* loaded = view.m_pOriginalImage;
    bool tried = false;
    rig.m_kPump.m_kOnPump = [&]()
    {
        if (tried)
            return;
        tried = true;
        // Events that would replace the pictures under the pipeline.
        EXPECT_FALSE(view.LoadImage(folder / "other.bmp"));
        EXPECT_FALSE(view.Rotate(true));
        EXPECT_FALSE(view.ShowStartPicture());
        EXPECT_FALSE(view.SaveImage(folder / "x.jpg"));
        EXPECT_FALSE(view.ProcessBook(true, 50, true, true, true, 1));
        EXPECT_EQ(loaded, view.m_pOriginalImage);
    };
    rig.m_kPump.m_bQuit = true;
    ASSERT_TRUE(view.ProcessBook(true, 50, true, true, false, BOOK_STYLE_CLOSED));
    EXPECT_EQ(
        (std::vector<std::string>{"range 1060 0..50", "pos 1060 0", "pos 1060 10", "text 1062 20%",
                                  "pos 1060 20", "text 1062 40%", "pos 1060 30", "text 1062 60%",
                                  "pos 1060 40", "text 1062 80%", "pos 1060 50", "text 1062 100%"}),
        rig.m_kProgress.m_kLog);
    EXPECT_EQ(std::vector<bool>(5, true), rig.m_kPump.m_kHolds);
    EXPECT_EQ(5, rig.m_kPump.m_iQuitsPosted); // each quit is put back
    EXPECT_EQ(0, rig.m_kProgress.m_iWait);
    // The held turn ran once the pipeline had returned, and showed the
    // turned working picture.
    EXPECT_EQ(view.m_pWorkingImage, rig.m_kDisplay.m_pShown);
    EXPECT_FALSE(view.IsPipelineRunning());
    EXPECT_EQ(1, rig.m_kFrame.m_nRotation);
    EXPECT_EQ(120, view.m_pOriginalImage->m_kPixels.m_iWidth);
    EXPECT_EQ(folder / "page.bmp", view.m_kPath);
    rig.m_kPump.m_kOnPump = nullptr;
    view.PumpMessages();
    EXPECT_EQ(std::vector<bool>(6, true).size(), rig.m_kPump.m_kHolds.size());
    EXPECT_FALSE(rig.m_kPump.m_kHolds.back());
}

TEST(ProcessBook, AFailedStepLeavesTheLoadedPicture)
{
    CTempFolder folder;
    ASSERT_TRUE(WritePicture(folder / "page.bmp", 160, 120, Gradient()));
    SViewRig rig(false);
    CQRZVAppView& view = rig.View();
    ASSERT_TRUE(view.LoadImage(folder / "page.bmp"));
    ASSERT_TRUE(view.ProcessBook(true, 50, false, true, false, BOOK_STYLE_OPEN));
    ASSERT_NE(Pixels(view.m_pOriginalImage), Pixels(view.m_pProcessedImage));
    rig.m_kMessages.m_kKeys.clear();
    rig.m_kProgress.m_kLog.clear();
    // The colour settings cannot be applied (as when memory runs out).
    rig.m_kFrame.m_kColor.m_iHue = 10;
    rig.m_kFrame.m_bFailColor = true;
    EXPECT_FALSE(view.ProcessBook(true, 50, true, true, true, BOOK_STYLE_OPEN));
    EXPECT_EQ(std::vector<std::string>{"ID_MESSAGE_MEMORYLOW"}, rig.m_kMessages.m_kKeys);
    EXPECT_EQ(Pixels(view.m_pOriginalImage), Pixels(view.m_pResultImage));
    EXPECT_EQ(Pixels(view.m_pOriginalImage), Pixels(view.m_pProcessedImage));
    EXPECT_EQ(view.m_pResultImage, rig.m_kDisplay.m_pShown);
    EXPECT_EQ(
        rig.m_kProgress.m_kLog.end(),
        std::find(rig.m_kProgress.m_kLog.begin(), rig.m_kProgress.m_kLog.end(), "text 1062 100%"));
    EXPECT_EQ(0, rig.m_kProgress.m_iWait);
    EXPECT_FALSE(view.IsPipelineRunning());

    SViewRig board(true);
    ASSERT_TRUE(board.View().LoadImage(folder / "page.bmp"));
    board.m_kFrame.m_kColor.m_iContrast = 5;
    board.m_kFrame.m_bFailColor = true;
    EXPECT_FALSE(board.View().ProcessBoard(0, 50, 50, false));
    EXPECT_EQ(Pixels(board.View().m_pOriginalImage), Pixels(board.View().m_pResultImage));
    EXPECT_EQ(Pixels(board.View().m_pOriginalImage), Pixels(board.View().m_pProcessedImage));
    EXPECT_EQ(0, board.m_kProgress.m_iWait);
}

TEST(ProcessBook, FoldLineDeskewAndStyles)
{
    SViewRig rig(false);
    CQRZVAppView& view = rig.View();
    view.m_pOriginalImage = MakePicture(400, 300, Gradient()).release();
    const POINT band[4] = {{180, 0}, {220, 0}, {220, 300}, {180, 300}};
    memcpy(view.m_ptDetected + 4, band, sizeof(band));
    memcpy(view.m_ptFoldBand, band, sizeof(band));
    view.m_ptFoldLine[0] = {201, 3};
    view.m_ptFoldLine[1] = {199, 297};
    view.m_bFoldDetected = 1;
    const POINT quad[4] = {{10, 10}, {390, 10}, {390, 290}, {10, 290}};
    memcpy(view.m_ptQuad, quad, sizeof(quad));
    // The band as detected keeps the detected line.
    ASSERT_TRUE(view.ProcessBook(true, 50, false, false, false, BOOK_STYLE_FOLD_ONLY));
    EXPECT_EQ(201, view.m_ptFoldLine[0].x);
    // A moved band gives the line through the midpoints of its short sides.
    view.m_ptFoldBand[2] = {231, 301};
    ASSERT_TRUE(view.ProcessBook(true, 50, false, false, false, BOOK_STYLE_OPEN));
    EXPECT_EQ(200, view.m_ptFoldLine[0].x);
    EXPECT_EQ(0, view.m_ptFoldLine[0].y);
    EXPECT_EQ(205, view.m_ptFoldLine[1].x);
    EXPECT_EQ(300, view.m_ptFoldLine[1].y);
    // A style outside 1..3 does nothing to the page.
    ASSERT_TRUE(view.ProcessBook(true, 50, false, false, false, 4));
    EXPECT_EQ(Pixels(view.m_pOriginalImage), Pixels(view.m_pResultImage));

    // De-skew: the outline as detected turns by the detected skew (here 0);
    // a moved outline turns by its most tilted side.
    memcpy(view.m_ptDetected, quad, sizeof(quad));
    view.m_pGeometry->SetSkew(0.0f);
    ASSERT_TRUE(view.ProcessBook(false, 50, true, false, false, BOOK_STYLE_OPEN));
    const std::vector<unsigned char> a = Pixels(view.m_pOriginalImage);
    std::vector<unsigned char> b = Pixels(view.m_pResultImage);
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, std::abs(a[i] - b[i]));
    EXPECT_LE(worst, 2);
    view.m_ptQuad[1] = {390, 40};
    ASSERT_TRUE(view.ProcessBook(false, 50, true, false, false, BOOK_STYLE_OPEN));
    b = Pixels(view.m_pResultImage);
    worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, std::abs(a[i] - b[i]));
    EXPECT_GT(worst, 40);
}

TEST(ProcessBook, AutoResizeCentresOnAWhiteCanvas)
{
    SViewRig rig(false);
    CQRZVAppView& view = rig.View();
    view.m_pOriginalImage =
        MakePicture(1600, 1200, [](int, int, unsigned char* p) { p[0] = p[1] = p[2] = 100; })
            .release();
    const POINT quad[4] = {{600, 300}, {999, 300}, {999, 899}, {600, 899}};
    memcpy(view.m_ptQuad, quad, sizeof(quad));
    // Shadow reduction off and crop on: the picture cut to the outline's box.
    ASSERT_TRUE(view.ProcessBook(false, 50, false, true, false, BOOK_STYLE_OPEN));
    EXPECT_EQ(400, view.m_pResultImage->m_kPixels.m_iWidth);
    EXPECT_EQ(600, view.m_pResultImage->m_kPixels.m_iHeight);
    ASSERT_TRUE(view.ProcessBook(false, 50, false, true, true, BOOK_STYLE_OPEN));
    const KD::CImage* out = view.m_pResultImage;
    ASSERT_EQ(1600, out->m_kPixels.m_iWidth);
    ASSERT_EQ(1200, out->m_kPixels.m_iHeight);
    for (int y : {0, 600, 1199})
    {
        EXPECT_EQ(255, PixelAt(out, 399, y)[1]);
        EXPECT_NEAR(100, PixelAt(out, 400, y)[1], 1);
        EXPECT_NEAR(100, PixelAt(out, 1199, y)[1], 1);
        EXPECT_EQ(255, PixelAt(out, 1200, y)[2]);
    }
}

TEST(ProcessBook, TheCropSamplesByBoxNotBilinear)
{
    // De-skew lets the page box reach past the turned picture; a bilinear
    // crop leaves black slivers there, the box crop repeats the edge.
    {
        SViewRig rig(false);
        CQRZVAppView& view = rig.View();
        view.m_pOriginalImage =
            MakePicture(400, 300, [](int, int, unsigned char* p) { p[0] = p[1] = p[2] = 200; })
                .release();
        const POINT quad[4] = {{0, 12}, {399, 0}, {399, 290}, {2, 299}};
        memcpy(view.m_ptQuad, quad, sizeof(quad));
        ASSERT_TRUE(view.ProcessBook(false, 50, true, true, false, BOOK_STYLE_OPEN));
        const std::vector<unsigned char> out = Pixels(view.m_pResultImage);
        int black = 0;
        for (size_t i = 0; i + 2 < out.size(); i += 3)
            black += out[i] < 100 && out[i + 1] < 100 && out[i + 2] < 100;
        EXPECT_EQ(0, black) << view.m_pResultImage->m_kPixels.m_iWidth << "x"
                            << view.m_pResultImage->m_kPixels.m_iHeight;
    }
    // Crop alone: one-pixel stripes stay sharp. The cut is a hair larger than
    // the box, so box sampling blends only where a column falls near a half.
    {
        SViewRig rig(false);
        CQRZVAppView& view = rig.View();
        view.m_pOriginalImage = MakePicture(400, 300,
                                            [](int x, int, unsigned char* p)
                                            { p[0] = p[1] = p[2] = (x & 1) ? 220 : 40; })
                                    .release();
        const POINT quad[4] = {{10, 10}, {389, 10}, {389, 289}, {10, 289}};
        memcpy(view.m_ptQuad, quad, sizeof(quad));
        ASSERT_TRUE(view.ProcessBook(false, 50, false, true, false, BOOK_STYLE_OPEN));
        const std::vector<unsigned char> out = Pixels(view.m_pResultImage);
        size_t exact = 0;
        for (unsigned char v : out)
            exact += v == 40 || v == 220;
        EXPECT_GT(exact, out.size() / 2);
    }
}
