/*
 * Drives a CPdfPrinterDC through StartDoc, StartPage, StretchDIBits, EndPage and EndDoc, with
 * sinks that either keep the finished PDF in memory or fail on purpose. The kept bytes are written
 * to a temporary file, and page count, sheet size and colour positions are read back from it. The
 * failure tests check which call reports the sink's error and that its reason reaches the caller.
 */
#include "platform/spooler/PdfPrinterDC.h"

#include "support/PdfRaster.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
// A one-colour w x h bitmap.
std::vector<BYTE> Solid(int w, int h, BYTE r, BYTE g, BYTE b, BITMAPINFOHEADER& header)
{
    // Rows are padded to a multiple of 4 bytes: a width of 2 needs 6 bytes and gets 8, a width of
    // 4 needs 12 and gets 12.
    const int stride = (w * 3 + 3) & ~3;
    std::vector<BYTE> bits((size_t)stride * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            BYTE* p = &bits[(size_t)y * stride + x * 3];
            // 24-bit DIB pixels are stored blue first.
            p[0] = b, p[1] = g, p[2] = r;
        }
    header = BITMAPINFOHEADER();
    header.biSize = sizeof(header);
    header.biWidth = w;
    // A positive height means bottom-up rows, which makes no difference here as all pixels are
    // alike.
    header.biHeight = h;
    header.biPlanes = 1;
    header.biBitCount = 24;
    return bits;
}

// Fails at Open or at Deliver, as the constructor argument chooses, and counts the calls to
// Cancel.
class CFailingSink : public IPrintSink
{
public:
    explicit CFailingSink(bool failOpen) : m_bFailOpen(failOpen) {}
    // The job number and the error are filled in even on success, so a caller has to go by the
    // return value alone.
    bool Open(const std::string&, int& job, EPrintError& error, std::string& text) override
    {
        job = 7;
        error = PRINT_ERROR_JOB_REFUSED;
        text = "refused";
        return !m_bFailOpen;
    }
    bool Deliver(const std::vector<unsigned char>&, EPrintError& error, std::string& text) override
    {
        error = PRINT_ERROR_SPOOLER_UNREACHABLE;
        text = "gone";
        return false;
    }
    void Cancel() override { ++m_iCancelled; }
    bool m_bFailOpen;
    int m_iCancelled = 0;
};

// Letter at 300 by 150 dots per inch with margins of 0.5 in left, 0.25 in
// top, 0.75 in right and 1 in bottom.
SPageMetrics Letter()
{
    return ComputePageMetrics(21590, 27940, 1270, 635, 1905, 2540, 300, 150, false);
}
} // namespace

// Device (0, 0) is the printable corner: a picture drawn there lands at the
// margins on the sheet, once, and what falls outside the printable area is
// cut off as by a printer.
TEST(PdfPrinterDC, DevicePixelsFromThePrintableCornerLandOnTheSheet)
{
    auto document = std::make_shared<std::vector<unsigned char>>();
    // The test keeps its own reference to the buffer, so that it can read the PDF after EndDoc.
    CPdfPrinterDC dc(Letter(), std::make_unique<CMemoryPrintSink>(document, 42));
    DOCINFO info;
    info.strDocName = "Plennix Print";
    ASSERT_EQ(42, dc.StartDoc(info));
    ASSERT_EQ(1, dc.StartPage());
    BITMAPINFOHEADER header;
    std::vector<BYTE> red = Solid(4, 2, 255, 0, 0, header);
    // 1 in across and 1 in down from the printable corner, 2 in by 1 in.
    ASSERT_GT(dc.StretchDIBits(300, 150, 600, 150, 0, 0, 4, 2, red.data(), &header, DIB_RGB_COLORS,
                               SRCCOPY),
              0);
    // Half outside the printable area on the left.
    std::vector<BYTE> blue = Solid(2, 2, 0, 0, 255, header);
    // At 300 by 150 dots per inch this runs from 0.5 in left of the printable corner to 0.5 in
    // right of it, 4 in down. The left margin is 0.5 in, so without clipping the picture would
    // still be on the sheet, starting at its very edge.
    ASSERT_GT(dc.StretchDIBits(-150, 600, 300, 150, 0, 0, 2, 2, blue.data(), &header,
                               DIB_RGB_COLORS, SRCCOPY),
              0);
    ASSERT_EQ(1, dc.EndPage());
    ASSERT_EQ(1, dc.EndDoc());
    ASSERT_FALSE(document->empty());

    const std::string pdf = PdfRaster::TempPath(".pdf");
    ASSERT_TRUE(PdfRaster::WriteFile(pdf, *document));
    PdfRaster::SInfo pdfInfo;
    ASSERT_TRUE(PdfRaster::GetInfo(pdf, pdfInfo));
    EXPECT_EQ(1, pdfInfo.pages);
    // Letter in points: 8.5 x 72 = 612 and 11 x 72 = 792.
    EXPECT_NEAR(612, pdfInfo.width, 1);
    EXPECT_NEAR(792, pdfInfo.height, 1);

    PdfRaster::SImage page;
    ASSERT_TRUE(PdfRaster::Render(pdf, 1, 72, page)); // one pixel per point
    unlink(pdf.c_str());
    const PdfRaster::SBox redBox = PdfRaster::FindColour(page, 255, 0, 0);
    ASSERT_FALSE(redBox.Empty());
    // Margins 36 pt and 18 pt, then 72 pt in: 108, 90; 144 by 72 points.
    EXPECT_NEAR(108, redBox.left, 2);
    EXPECT_NEAR(90, redBox.top, 2);
    // The box's right and bottom are the last pixels of the colour, so adding 1 gives the edge to
    // compare with.
    EXPECT_NEAR(108 + 144, redBox.right + 1, 2);
    EXPECT_NEAR(90 + 72, redBox.bottom + 1, 2);
    const PdfRaster::SBox blueBox = PdfRaster::FindColour(page, 0, 0, 255);
    ASSERT_FALSE(blueBox.Empty());
    // Uncut, the left edge would be at 0 and the picture 72 points wide; only the right half, 36
    // to 72, may show.
    EXPECT_NEAR(36, blueBox.left, 2) << "cut at the printable edge";
    EXPECT_NEAR(36 + 36, blueBox.right + 1, 2);
}

TEST(PdfPrinterDC, PagesFollowOneAnotherInTheDocument)
{
    auto document = std::make_shared<std::vector<unsigned char>>();
    CPdfPrinterDC dc(Letter(), std::make_unique<CMemoryPrintSink>(document));
    DOCINFO info;
    ASSERT_GT(dc.StartDoc(info), 0);
    BITMAPINFOHEADER header;
    std::vector<BYTE> bits = Solid(1, 1, 0, 128, 0, header);
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_EQ(1, dc.StartPage());
        // Each page needs a drawing, since EndPage fails on a blank one.
        ASSERT_GT(dc.StretchDIBits(0, 0, 10, 10, 0, 0, 1, 1, bits.data(), &header, DIB_RGB_COLORS,
                                   SRCCOPY),
                  0);
        ASSERT_EQ(1, dc.EndPage());
    }
    ASSERT_EQ(1, dc.EndDoc());
    const std::string pdf = PdfRaster::TempPath(".pdf");
    ASSERT_TRUE(PdfRaster::WriteFile(pdf, *document));
    PdfRaster::SInfo pdfInfo;
    EXPECT_TRUE(PdfRaster::GetInfo(pdf, pdfInfo));
    EXPECT_EQ(3, pdfInfo.pages);
    unlink(pdf.c_str());
}

TEST(PdfPrinterDC, AJobThatCannotOpenOrBeHandedOverFailsWithItsReason)
{
    {
        auto sink = std::make_unique<CFailingSink>(true);
        CPdfPrinterDC dc(Letter(), std::move(sink));
        DOCINFO info;
        // The sink set job number 7 as well, but its refusal makes StartDoc return 0.
        EXPECT_EQ(0, dc.StartDoc(info));
        EXPECT_EQ(PRINT_ERROR_JOB_REFUSED, dc.GetLastError());
        EXPECT_EQ("refused", dc.GetLastErrorText());
    }
    auto sink = std::make_unique<CFailingSink>(false);
    // Taken before the move, because the device context then owns the sink; valid only as long as
    // dc lives.
    CFailingSink* watch = sink.get();
    CPdfPrinterDC dc(Letter(), std::move(sink));
    DOCINFO info;
    ASSERT_EQ(7, dc.StartDoc(info));
    ASSERT_EQ(1, dc.StartPage());
    BITMAPINFOHEADER header;
    std::vector<BYTE> bits = Solid(1, 1, 0, 0, 0, header);
    ASSERT_GT(
        dc.StretchDIBits(0, 0, 10, 10, 0, 0, 1, 1, bits.data(), &header, DIB_RGB_COLORS, SRCCOPY),
        0);
    ASSERT_EQ(1, dc.EndPage());
    // Ending the page succeeds; the sink's failure shows only here, where the finished document is
    // handed over.
    EXPECT_EQ(SP_ERROR, dc.EndDoc());
    EXPECT_EQ(PRINT_ERROR_SPOOLER_UNREACHABLE, dc.GetLastError());
    // Read while dc is still alive, so this covers EndDoc but not what the destructor does.
    EXPECT_EQ(0, watch->m_iCancelled) << "the sink cancels its own failed hand-over";
}

TEST(PdfPrinterDC, ASheetWithoutSizeCannotStart)
{
    auto document = std::make_shared<std::vector<unsigned char>>();
    // Default metrics describe a sheet without size; the sink is the kind that opens in the tests
    // above, so the refusal comes from the metrics.
    CPdfPrinterDC dc(SPageMetrics(), std::make_unique<CMemoryPrintSink>(document));
    DOCINFO info;
    EXPECT_EQ(0, dc.StartDoc(info));
    EXPECT_EQ(PRINT_ERROR_NO_PAPER_SIZE, dc.GetLastError());
}
