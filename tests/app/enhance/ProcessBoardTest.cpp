// The whiteboard pipeline: end to end on a synthetic photo with each
// template's settings, and its progress.

#include "app/enhance/QRZVAppView.h"

#include "PictureFiles.h"
#include "engine/core/ColorOperations.h"
#include "support/ViewDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Draws a synthetic whiteboard photo pixel by pixel, runs the view's board pipeline on it once per
// template, and sorts the result's pixels into background, stroke and outside. The same two
// geometry functions, StrokeDistance and InsideBoard, both draw the photo and judge the result, so
// moving a stroke or a corner changes the input and the expectation together. A second test
// compares the pipeline's progress log entry by entry on a small gradient picture.
constexpr int BOARD_W = 800, BOARD_H = 600;
const POINT BOARD_QUAD[4] = {{60, 50}, {740, 40}, {750, 560}, {50, 550}};

// Distance from (x, y) to the nearest stroke, and the stroke's colour.
double StrokeDistance(int x, int y, const unsigned char** colour)
{
    // Bytes run blue, green, red. The arrays are static because the caller keeps a pointer to one
    // after the return.
    static const unsigned char blue[3] = {180, 60, 40}, black[3] = {35, 35, 35},
                               red[3] = {40, 40, 180}, green[3] = {60, 130, 40};
    // Where no stroke spans the point, 1e9 is returned and *colour stays untouched, so callers
    // must test the distance before reading the colour.
    double best = 1e9;
    auto take = [&](double d, const unsigned char* c)
    {
        if (d < best)
            best = d, *colour = c;
    };
    // A title, a box and lines of writing.
    if (x >= 120 && x <= 500)
        take(std::fabs(y - 110.0), blue);
    if (y >= 160 && y <= 320)
        take(std::min(std::fabs(x - 140.0), std::fabs(x - 380.0)), black);
    if (x >= 140 && x <= 380)
        take(std::min(std::fabs(y - 160.0), std::fabs(y - 320.0)), black);
    // Red and green lines at y 380, 420, 460 and 500, each 60 pixels shorter than the last. The
    // modulo leaves 31-pixel gaps, such as x 124 to 154, that look like spaces between words.
    for (int k = 0; k < 4; ++k)
        if (x >= 120 && x <= 640 - 60 * k && (x / 31) % 4 != 0)
            take(std::fabs(y - (380.0 + 40 * k)), k % 2 ? green : red);
    if (x >= 450 && x <= 680)
        take(std::fabs(y - (260.0 - (x - 450) * 0.25)), red);
    return best;
}

bool InsideBoard(int x, int y, int inset)
{
    // The board's quadrangle, shrunk by an inset (its sides are near-upright).
    auto side = [](POINT a, POINT b, int x, int y)
    { return (double)(b.x - a.x) * (y - a.y) - (double)(b.y - a.y) * (x - a.x); };
    for (int i = 0; i < 4; ++i)
    {
        const POINT a = BOARD_QUAD[i], b = BOARD_QUAD[(i + 1) % 4];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        // The cross product over the side's length is a signed distance, positive inside because
        // the corners run clockwise on screen. For the top side and point (400, 300) it is 173400
        // / 680, about 255. A negative inset therefore grows the board.
        if (side(a, b, x, y) / len < inset)
            return false;
    }
    return true;
}

void BoardPhoto(int x, int y, unsigned char* p)
{
    // Hashing the coordinates gives the same grain on every call, with no random state; unsigned
    // arithmetic makes the overflow well defined.
    const uint32_t hsh = ((uint32_t)x * 2654435761u) ^ ((uint32_t)y * 40503u);
    const int grain = (int)(hsh >> 28) - 8; // -8..7
    if (!InsideBoard(x, y, 0))
    {
        // No channel reaches 255 here, so a white pixel outside the board in the result must come
        // from the masking.
        p[0] = (unsigned char)(120 + grain), p[1] = 135, p[2] = 150;
        return;
    }
    // Light falling off towards the bottom right, a warm cast.
    const int light = 236 - (x + y) * 40 / (BOARD_W + BOARD_H) + grain / 2;
    // The light stays within 193..239, so neither the subtractions nor the casts can wrap.
    p[0] = (unsigned char)(light - 8), p[1] = (unsigned char)(light - 2),
    p[2] = (unsigned char)light;
    const unsigned char* ink = nullptr;
    const double d = StrokeDistance(x, y, &ink);
    // Solid ink up to 2.5 pixels, then a one-pixel half blend as a soft edge.
    if (d < 2.5)
        memcpy(p, ink, 3);
    else if (d < 3.5)
        for (int c = 0; c < 3; ++c)
            p[c] = (unsigned char)((p[c] + ink[c]) / 2);
}

} // namespace

TEST(ProcessBoard, EachTemplateWhitensTheBoardAndKeepsTheStrokes)
{
    CTempFolder folder;
    ASSERT_TRUE(WritePicture(folder / "board.jpg", BOARD_W, BOARD_H, BoardPhoto, 96, 92));
    for (int t = 0; t < BOARD_TEMPLATE_COUNT; ++t)
    {
        const SBoardTemplate& templ = GetBoardTemplates()[t];
        SCOPED_TRACE(templ.m_pcName);
        // A fresh rig for each template, so no settings or pictures carry over.
        SViewRig rig(true);
        CQRZVAppView& view = rig.View();
        ASSERT_TRUE(view.LoadImage(folder / "board.jpg"));
        // The user drags the corners onto the board; Next masks to them.
        ASSERT_TRUE(CQRZVAppView::SetMeshPoints(view.m_pQuadMesh, BOARD_QUAD, 0, 4));
        ASSERT_TRUE(view.NextPictures());
        EXPECT_EQ(BOARD_QUAD[2].x, view.m_ptQuad[2].x);
        // Next and Reset of the options show the loaded picture masked to the board.
        for (int pass = 0; pass < 2; ++pass)
        {
            if (pass == 1)
            {
                ASSERT_TRUE(view.ResetOptionsPictures());
            }
            // The board's middle must be unchanged, while the two points outside the outline turn
            // white in the result only.
            EXPECT_EQ(0, memcmp(PixelAt(view.m_pOriginalImage, 400, 300),
                                PixelAt(view.m_pResultImage, 400, 300), 3));
            EXPECT_EQ(255, PixelAt(view.m_pResultImage, 20, 580)[0]);
            EXPECT_EQ(255, PixelAt(view.m_pResultImage, 790, 10)[1]);
            EXPECT_NE(255, PixelAt(view.m_pOriginalImage, 790, 10)[1]);
        }
        const BoardEnhanceOptions o = BoardOptionsFromControls(templ.m_kControls);
        ASSERT_TRUE(
            view.ProcessBoard(o.m_nBrightness, o.m_nBackground, o.m_nDetail, o.m_bThickerStrokes));
        const KD::CImage* out = view.m_pResultImage;
        // A darkening template moves white itself down (brightness after the
        // kernels): the background must reach what white becomes.
        std::unique_ptr<KD::CImage> paper =
            MakePicture(1, 1, [](int, int, unsigned char* p) { p[0] = p[1] = p[2] = 255; });
        // Negative brightness counts at 0.3, cut towards zero: -50 becomes -15, passed on as
        // -0.15.
        const int b = o.m_nBrightness < 0 ? (int)(o.m_nBrightness * 0.3) : o.m_nBrightness;
        ASSERT_TRUE(PixelBufferHueSaturation(&paper->m_kPixels, 0, b * 0.01f, 0, 0, nullptr,
                                             nullptr, true));
        // Two levels of slack below what pure white becomes, capped at 250: an unchanged 255 gives
        // 253, hence 250.
        const int whiteLevel = std::min(250, (int)PixelAt(paper.get(), 0, 0)[1] - 2);
        if (o.m_nBrightness >= 0)
        {
            EXPECT_EQ(250, whiteLevel);
        }
        int background = 0, white = 0, strokes = 0, dark = 0, outside = 0, outsideWhite = 0;
        for (int y = 0; y < BOARD_H; ++y)
            for (int x = 0; x < BOARD_W; ++x)
            {
                const unsigned char* p = PixelAt(out, x, y);
                const unsigned char* ink = nullptr;
                const double d = StrokeDistance(x, y, &ink);
                const int luma = (299 * p[2] + 587 * p[1] + 114 * p[0]) / 1000;
                // Pixels within 6 of the outline, or between 1.5 and 8 from a stroke, enter no
                // tally, since blending and JPEG loss blur them.
                if (!InsideBoard(x, y, -6))
                {
                    ++outside;
                    outsideWhite += p[0] == 255 && p[1] == 255 && p[2] == 255;
                }
                else if (InsideBoard(x, y, 6) && d > 8)
                {
                    ++background;
                    white += p[0] >= whiteLevel && p[1] >= whiteLevel && p[2] >= whiteLevel;
                }
                else if (InsideBoard(x, y, 6) && d < 1.5)
                {
                    ++strokes;
                    dark += luma < 128;
                }
            }
        // Background and strokes are allowed a few misses, but outside the board every counted
        // pixel must be exactly white.
        EXPECT_GE(white, background * 97 / 100) << white << " of " << background;
        EXPECT_GE(dark, strokes * 90 / 100) << dark << " of " << strokes;
        EXPECT_EQ(outside, outsideWhite);
    }
}

TEST(ProcessBoard, Progress)
{
    SViewRig rig(true);
    CQRZVAppView& view = rig.View();
    // The picture is set directly, without LoadImage, so the outline has to be set by hand before
    // the pipeline runs.
    view.m_pOriginalImage = MakePicture(64, 48, Gradient()).release();
    view.SetDefaultBoardQuad();
    ASSERT_TRUE(view.ProcessBoard(-50, 50, 50, true));
    std::vector<std::string> expected = {"range 1058 0..100", "pos 1058 0"};
    // Each mark logs its position before its text, giving 2 + 10 * 2 = 22 entries in a fixed
    // order.
    for (int mark = 10; mark <= 100; mark += 10)
    {
        expected.push_back("pos 1058 " + std::to_string(mark));
        expected.push_back("text 1041 " + std::to_string(mark) + "%");
    }
    EXPECT_EQ(expected, rig.m_kProgress.m_kLog);
    EXPECT_EQ(10u, rig.m_kPump.m_kHolds.size());
    EXPECT_EQ(0, rig.m_kProgress.m_iWait);
    EXPECT_EQ(view.m_pResultImage, rig.m_kDisplay.m_pShown);
    // Rows the kernels cannot address are refused, not wrapped.
    BYTE* rows[1] = {nullptr};
    // The only row pointer is null, so the width must be refused before any row is read.
    EXPECT_EQ(0, view.FilterBoardImage(rows, 70000, 1, 0, 5, nullptr, 137, 127, 0));
}
