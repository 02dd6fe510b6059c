#include "platform/spooler/PrinterDC.h"

#include "platform/spooler/RecordingPrinterDC.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A4 (20990 x 29704 hundredths of a millimetre) with the test queue's
// margins: 6.35 mm left and right, 12.7 mm top and bottom.
SPageMetrics A4(int dpiX, int dpiY, bool landscape = false)
{
    return ComputePageMetrics(20990, 29704, 635, 1270, 635, 1270, dpiX, dpiY, landscape);
}

// A w x h 24-bit bottom-up bitmap whose top-left pixel is red, bottom-right
// blue and the rest green.
std::vector<BYTE> Bitmap(int w, int h, BITMAPINFOHEADER& header)
{
    const int stride = (w * 3 + 3) & ~3;
    std::vector<BYTE> bits((size_t)stride * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            BYTE* p = &bits[(size_t)(h - 1 - y) * stride + x * 3]; // row y from the top
            p[0] = 0, p[1] = 255, p[2] = 0;
            if (x == 0 && y == 0)
                p[0] = 0, p[1] = 0, p[2] = 255;
            if (x == w - 1 && y == h - 1)
                p[0] = 255, p[1] = 0, p[2] = 0;
        }
    header = BITMAPINFOHEADER();
    header.biSize = sizeof(header);
    header.biWidth = w;
    header.biHeight = h;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    return bits;
}
} // namespace

TEST(PrinterDC, MetricsOfASheetAndItsMarginsTurnWithLandscape)
{
    const SPageMetrics portrait = A4(300, 300);
    EXPECT_EQ(2479, portrait.iPhysicalWidth);  // 8.264 in
    EXPECT_EQ(3508, portrait.iPhysicalHeight); // 11.694 in
    EXPECT_EQ(75, portrait.iPhysicalOffsetX);  // 0.25 in
    EXPECT_EQ(150, portrait.iPhysicalOffsetY); // 0.5 in
    EXPECT_EQ(2479 - 150, portrait.iHorzRes);
    EXPECT_EQ(3508 - 300, portrait.iVertRes);

    // Turned a quarter clockwise: the old bottom margin is now on the left,
    // the old left one at the top.
    const SPageMetrics landscape =
        ComputePageMetrics(20990, 29704, 100, 200, 300, 400, 300, 300, true);
    EXPECT_EQ(3508, landscape.iPhysicalWidth);
    EXPECT_EQ(2479, landscape.iPhysicalHeight);
    EXPECT_EQ(47, landscape.iPhysicalOffsetX);     // the old bottom, 4 mm
    EXPECT_EQ(12, landscape.iPhysicalOffsetY);     // the old left, 1 mm
    EXPECT_EQ(3508 - 47 - 24, landscape.iHorzRes); // right: the old top, 2 mm
    EXPECT_EQ(2479 - 12 - 35, landscape.iVertRes); // bottom: the old right, 3 mm

    const SPageMetrics unequal = A4(600, 300);
    EXPECT_EQ(4958, unequal.iPhysicalWidth);
    EXPECT_EQ(3508, unequal.iPhysicalHeight);
    EXPECT_EQ(600, unequal.iLogPixelsX);
    EXPECT_EQ(300, unequal.iLogPixelsY);
}

TEST(PrinterDC, AnisotropicMappingOfThousandthsOfAnInch)
{
    auto recording = std::make_shared<SPrinterRecording>();
    CRecordingPrinterDC dc(A4(600, 300), recording);
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(1000, 1000);
    dc.SetViewportExt(600, 300);
    dc.OffsetViewportOrg(-150, -150);
    double x = 0, y = 0;
    dc.LPtoDP(1000, 2000, x, y);
    EXPECT_DOUBLE_EQ(600 - 150, x);
    EXPECT_DOUBLE_EQ(600 - 150, y);
    EXPECT_EQ(MM_ANISOTROPIC, dc.SetMapMode(MM_TEXT));
    dc.LPtoDP(10, 20, x, y);
    EXPECT_DOUBLE_EQ(10 - 150, x);
}

TEST(PrinterDC, CallsOutOfOrderAndBlankPagesFail)
{
    auto recording = std::make_shared<SPrinterRecording>();
    CRecordingPrinterDC dc(A4(300, 300), recording);
    EXPECT_EQ(SP_ERROR, dc.StartPage());
    EXPECT_EQ(PRINT_ERROR_BAD_CALL, dc.GetLastError());

    DOCINFO info;
    info.strDocName = "Plennix Print";
    EXPECT_EQ(1, dc.StartDoc(info));
    EXPECT_EQ(0, dc.StartDoc(info)) << "a second document";
    ASSERT_EQ(1, dc.StartPage());
    EXPECT_EQ(SP_ERROR, dc.EndPage());
    EXPECT_EQ(PRINT_ERROR_NOTHING_DRAWN, dc.GetLastError());
    EXPECT_EQ(0, recording->iPagesEnded);
    dc.AbortDoc();
    EXPECT_TRUE(recording->bAborted);
    EXPECT_FALSE(dc.IsPrinting());
}

TEST(PrinterDC, AJobWithoutANumberIsNotStarted)
{
    auto recording = std::make_shared<SPrinterRecording>();
    SPrinterFailures failures;
    failures.bJobIdZero = true;
    CRecordingPrinterDC dc(A4(300, 300), recording, failures);
    DOCINFO info;
    EXPECT_EQ(0, dc.StartDoc(info));
    EXPECT_EQ(PRINT_ERROR_JOB_REFUSED, dc.GetLastError());
    EXPECT_FALSE(dc.IsPrinting());
    EXPECT_TRUE(recording->bAborted) << "the numberless job is dropped";
}

TEST(PrinterDC, StretchDIBitsTakesTheSourceRectangleOfABottomUpBitmap)
{
    auto recording = std::make_shared<SPrinterRecording>();
    CRecordingPrinterDC dc(A4(300, 300), recording);
    DOCINFO info;
    ASSERT_EQ(1, dc.StartDoc(info));
    ASSERT_EQ(1, dc.StartPage());
    BITMAPINFOHEADER header;
    std::vector<BYTE> bits = Bitmap(5, 4, header);
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(1000, 1000);
    dc.SetViewportExt(300, 300);

    // Whole bitmap: corners as drawn.
    ASSERT_EQ(4, dc.StretchDIBits(1000, 500, 2000, 1000, 0, 0, 5, 4, bits.data(), &header,
                                  DIB_RGB_COLORS, SRCCOPY));
    // The lower-right 2 x 2: ySrc 0 is the bottom row of a bottom-up bitmap.
    ASSERT_EQ(2, dc.StretchDIBits(0, 0, 100, 100, 3, 0, 2, 2, bits.data(), &header, DIB_RGB_COLORS,
                                  SRCCOPY));
    // Outside the bitmap, and a format it cannot draw.
    EXPECT_EQ(0, dc.StretchDIBits(0, 0, 100, 100, 4, 0, 2, 2, bits.data(), &header, DIB_RGB_COLORS,
                                  SRCCOPY));
    BITMAPINFOHEADER paletted = header;
    paletted.biBitCount = 8;
    EXPECT_EQ(0, dc.StretchDIBits(0, 0, 100, 100, 0, 0, 1, 1, bits.data(), &paletted,
                                  DIB_RGB_COLORS, SRCCOPY));
    ASSERT_EQ(1, dc.EndPage());
    ASSERT_EQ(1, dc.EndDoc());

    ASSERT_EQ(2u, recording->kDraws.size());
    const SRecordedDraw& whole = recording->kDraws[0];
    EXPECT_DOUBLE_EQ(300, whole.dX);
    EXPECT_DOUBLE_EQ(150, whole.dY);
    EXPECT_DOUBLE_EQ(600, whole.dWidth);
    EXPECT_DOUBLE_EQ(300, whole.dHeight);
    EXPECT_EQ(RGB(255, 0, 0), whole.crTopLeft);
    EXPECT_EQ(RGB(0, 0, 255), whole.crBottomRight);
    const SRecordedDraw& corner = recording->kDraws[1];
    EXPECT_EQ(2, corner.iSourceWidth);
    EXPECT_EQ(RGB(0, 255, 0), corner.crTopLeft);
    EXPECT_EQ(RGB(0, 0, 255), corner.crBottomRight);
    EXPECT_TRUE(recording->bDocumentEnded);
}
