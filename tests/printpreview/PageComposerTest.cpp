#include "printpreview/PageComposer.h"

#include "engine/core/BlockStore.h"
#include "support/MappedFile.h"
#include "support/PrintFixtures.h"

#include <gtest/gtest.h>

#include <string>

using PrintFixtures::PixelAt;

namespace
{
// A letter page in thousandths with quarter-inch margins.
void LetterPage(CPageComposer& composer)
{
    composer.SetPageSize(8500, 11000);
    composer.SetPrintableRect({250, 250, 8250, 10750});
}

// Writes down where the rows of the bitmap it draws are kept, and the
// folder of the temporary-file storage at that moment.
class CStorageWatchingDC : public CRecordingPrinterDC
{
public:
    using CRecordingPrinterDC::CRecordingPrinterDC;
    std::string m_strRowsFile;
    std::string m_strStoreFolder;

protected:
    bool DoDrawBitmap(double x, double y, double width, double height,
                      const SBitmapView& bitmap) override
    {
        m_strRowsFile = MappedFileAt(bitmap.pRow0);
        m_strStoreFolder = BlockStoreFolder();
        return CRecordingPrinterDC::DoDrawBitmap(x, y, width, height, bitmap);
    }
};
} // namespace

TEST(PageComposer, OneCellInTheThreeScalingModes)
{
    struct SCase
    {
        int scaling;
        float x, y, width, height, cropX;
    };
    // 3000 x 2000 pixels at 300 dpi: 10 x 6.667 in, on an 8 x 10.5 in area.
    const SCase cases[] = {
        // Natural size, centred, and cut the same on both sides where it
        // would start left of the sheet's edge.
        {SCALING_OFF, 250, 2167, 8000, 6666, 1000},
        // Fit: as wide as the area, aspect kept.
        {SCALING_FIT_TO_PAPER, 250, 2833.333f, 8000, 5333.333f, 0},
        // Full: as tall as the area, overflowing across (and cut there).
        {SCALING_FULL_SIZE_PHOTO, 250, 250, 8000, 10500, 2460.3f},
    };
    for (const SCase& c : cases)
    {
        CPageComposer composer;
        LetterPage(composer);
        composer.SetScaling(c.scaling);
        composer.SetDpi(300, 300);
        composer.SetImageSize(3000 * 1000 / 600, 2000 * 1000 / 600); // at a 600-dpi printer
        const SCellPlacement place = composer.PlaceCell(0, 10000, 6666.667f, 600, 600);
        EXPECT_NEAR(c.x, place.x, 1) << c.scaling;
        EXPECT_NEAR(c.y, place.y, 1) << c.scaling;
        EXPECT_NEAR(c.width, place.width, 1) << c.scaling;
        EXPECT_NEAR(c.height, place.height, 1) << c.scaling;
        EXPECT_NEAR(c.cropX, place.cropX, 1) << c.scaling;
    }
}

TEST(PageComposer, OffDrawsTheNaturalSizeOfTheUncutPicture)
{
    CPageComposer composer;
    LetterPage(composer);
    composer.SetDpi(300, 300);
    composer.SetImageSize(1500 * 1000 / 600, 600 * 1000 / 600);
    const SCellPlacement place = composer.PlaceCell(0, 5000, 2000, 600, 600);
    EXPECT_NEAR(5000, place.width, 0.5f); // 5 in
    EXPECT_NEAR(2000, place.height, 0.5f);
    EXPECT_NEAR(250 + 1500, place.x, 0.5f);
    EXPECT_EQ(0, place.cropX);
}

TEST(PageComposer, AGridPlacesCellsBetweenEqualGaps)
{
    CPageComposer composer;
    composer.SetPrintableRect({0, 0, 1000, 1000});
    composer.SetGrid(2, 2);
    // Gaps 0.15 x 1000 / 3 = 50, cells 425 wide; a square picture fills one.
    const SCellPlacement first = composer.PlaceCell(0, 100, 100, 96, 96);
    const SCellPlacement last = composer.PlaceCell(3, 100, 100, 96, 96);
    EXPECT_FLOAT_EQ(50, first.x);
    EXPECT_FLOAT_EQ(50, first.y);
    EXPECT_NEAR(425, first.width, 0.01f);
    EXPECT_FLOAT_EQ(525, last.x);
    EXPECT_FLOAT_EQ(525, last.y);

    composer.SetGrid(0, 9);
    const SCellPlacement tall = composer.PlaceCell(5, 100, 100, 96, 96);
    EXPECT_GT(tall.y, 800) << "6 rows at most, one column";
}

TEST(PageComposer, PreviewBlurThresholds)
{
    struct SCase
    {
        float m, radius;
    };
    const SCase cases[] = {{1.0f, 0},       {1.49f, 0},   {1.5f, 0.75f},
                           {2.99f, 1.495f}, {3.0f, 1.5f}, {8.0f, 1.6f}};
    for (const SCase& c : cases)
        EXPECT_FLOAT_EQ(c.radius, PreviewBlurRadius(c.m)) << c.m;
    // Rounded to whole radii: none, 1 from 1.5 up to 3, 2 from 3 up.
    EXPECT_EQ(1, (int)(PreviewBlurRadius(1.5f) + 0.5f));
    EXPECT_EQ(1, (int)(PreviewBlurRadius(2.99f) + 0.5f));
    EXPECT_EQ(2, (int)(PreviewBlurRadius(3.0f) + 0.5f));
}

TEST(PageComposer, PreviewDrawsTheCellAndSmoothsAnEnlargement)
{
    struct SCase
    {
        int pictureWidth;
        float blur;
    };
    // Fit to a 100 x 100 area: 80 pixels are enlarged 1.25 times (sharp),
    // 50 pixels twice (smoothed with radius 1).
    const SCase cases[] = {{80, 0}, {50, 1.0f}};
    for (const SCase& c : cases)
    {
        CPageComposer composer;
        composer.SetPageSize(120, 120);
        composer.SetPrintableRect({10, 10, 110, 110});
        composer.SetScaling(SCALING_FIT_TO_PAPER);
        auto cell = PrintFixtures::Picture(c.pictureWidth, c.pictureWidth, 0x000000);
        ASSERT_EQ(1, composer.AddCell(cell.get(), ""));
        auto page = PrintFixtures::Picture(120, 120, 0xFFFFFF);
        ASSERT_TRUE(composer.RenderPage(page.get(), 96, 96, nullptr));
        EXPECT_FLOAT_EQ(c.blur, composer.GetLastBlurRadius());
        EXPECT_EQ(0x000000u, PixelAt(*page, 60, 60));
        EXPECT_EQ(0xFFFFFFu, PixelAt(*page, 5, 60));
        // The picture's left edge: sharp, or one pixel of grey either side.
        const uint32_t edge = PixelAt(*page, 9, 60) & 0xFF, inside = PixelAt(*page, 10, 60) & 0xFF;
        if (c.blur == 0)
        {
            EXPECT_EQ(0xFFu, edge);
            EXPECT_EQ(0x00u, inside);
        }
        else
        {
            EXPECT_EQ(170u, edge); // two white of three
            EXPECT_EQ(85u, inside);
        }
    }
}

TEST(PageComposer, PrintingStretchesTheCutPictureOntoThePrinterPage)
{
    SPageMetrics metrics;
    metrics.iLogPixelsX = metrics.iLogPixelsY = 100;
    metrics.iPhysicalWidth = 850;
    metrics.iPhysicalHeight = 1100;
    metrics.iPhysicalOffsetX = metrics.iPhysicalOffsetY = 25;
    metrics.iHorzRes = 800;
    metrics.iVertRes = 1050;
    auto recording = std::make_shared<SPrinterRecording>();
    CStorageWatchingDC dc(metrics, recording);
    DOCINFO info;
    ASSERT_GT(dc.StartDoc(info), 0);
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(1000, 1000);
    dc.SetViewportExt(100, 100);
    dc.OffsetViewportOrg(-25, -25);

    CPageComposer composer;
    LetterPage(composer);
    composer.SetDpi(100, 100);
    composer.SetImageSize(1000 * 1000 / 100, 100 * 1000 / 100); // 10 in across
    // A picture red on its left tenth, green in between with a yellow top
    // row, blue on its right tenth: the cut takes both ends.
    auto picture = PrintFixtures::Picture(1000, 100, 0x00FF00, 100);
    picture->FillRect(0xFF0000, 0, 0, 100, 100);
    picture->FillRect(0x0000FF, 900, 0, 1000, 100);
    picture->FillRect(0xFFFF00, 100, 0, 900, 1);
    ASSERT_EQ(1, composer.AddCell(picture.get(), ""));
    ASSERT_TRUE(composer.RenderPage(nullptr, 0, 0, &dc));
    ASSERT_EQ(1u, recording->kDraws.size());
    const SRecordedDraw& draw = recording->kDraws[0];
    EXPECT_EQ(800, draw.iSourceWidth); // 1 in cut off each side
    EXPECT_EQ(100, draw.iSourceHeight);
    EXPECT_EQ(RGB(255, 255, 0), draw.crTopLeft);
    EXPECT_EQ(RGB(0, 255, 0), draw.crBottomRight);
    EXPECT_DOUBLE_EQ(0, draw.dX); // the printable corner
    EXPECT_DOUBLE_EQ(800, draw.dWidth);
    EXPECT_DOUBLE_EQ(5000 / 10 - 25, draw.dY); // centred down the area
    EXPECT_EQ(1, recording->iPagesEnded);
    // The cut picture waited for the printer in temporary-file storage.
    ASSERT_FALSE(dc.m_strStoreFolder.empty());
    EXPECT_EQ(0u, dc.m_strRowsFile.rfind(dc.m_strStoreFolder + "/", 0)) << dc.m_strRowsFile;
}

TEST(PageComposer, APrinterPageThatFailsAbortsTheDocument)
{
    SPageMetrics metrics = ComputePageMetrics(21590, 27940, 0, 0, 0, 0, 100, 100, false);
    struct SCase
    {
        bool withCell;
        int failStartPage;
        const char* lastCall;
    };
    const SCase cases[] = {
        {false, 0, "AbortDoc"}, // nothing drawn: no blank sheet
        {true, 1, "AbortDoc"},  // the page cannot start
    };
    for (const SCase& c : cases)
    {
        auto recording = std::make_shared<SPrinterRecording>();
        SPrinterFailures failures;
        failures.iFailStartPage = c.failStartPage;
        CRecordingPrinterDC dc(metrics, recording, failures);
        DOCINFO info;
        ASSERT_GT(dc.StartDoc(info), 0);
        CPageComposer composer;
        LetterPage(composer);
        auto picture = PrintFixtures::Picture(10, 10);
        if (c.withCell)
            composer.AddCell(picture.get(), "");
        EXPECT_FALSE(composer.RenderPage(nullptr, 0, 0, &dc));
        EXPECT_EQ(c.lastCall, recording->kCalls.back());
        EXPECT_EQ(0, recording->iPagesEnded);
        EXPECT_FALSE(dc.IsPrinting());
    }
}

TEST(PageComposer, RefusesAPictureWithoutPixels)
{
    CPageComposer composer;
    KD::CImage empty(PS_HEAP);
    EXPECT_EQ(-1, composer.AddCell(&empty, ""));
    EXPECT_EQ(-1, composer.AddCell(nullptr, ""));
    EXPECT_EQ(0, composer.GetCellCount());
}
