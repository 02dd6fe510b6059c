/*
 * Builds a PDF in memory from the document, page and bitmap calls and passes it whole to a sink.
 * DoStartDoc opens the sink's job and a cairo surface; cairo sends its output through WriteChunk
 * into m_kDocument, which DoEndDoc delivers once the surface is finished. An aborted job, or one
 * whose PDF could not be completed, is cancelled at the sink instead. The surface and the cairo
 * context live from a successful DoStartDoc until DoEndDoc or DoAbortDoc, and the base class's
 * order checks keep page and drawing steps within that span.
 */
#include "platform/spooler/PdfPrinterDC.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstring>
#include <new>

namespace
{
constexpr double POINTS_PER_INCH = 72.0;
} // namespace

CMemoryPrintSink::CMemoryPrintSink(std::shared_ptr<std::vector<unsigned char>> pDocument,
                                   int iJobId)
    : m_pDocument(std::move(pDocument)), m_iJobId(iJobId)
{
}

bool CMemoryPrintSink::Open(const std::string&, int& iJobId, EPrintError&, std::string&)
{
    iJobId = m_iJobId;
    return true;
}

// Replaces whatever an earlier job left in the shared vector, so its holder sees the last document
// delivered.
bool CMemoryPrintSink::Deliver(const std::vector<unsigned char>& kDocument, EPrintError&,
                               std::string&)
{
    *m_pDocument = kDocument;
    return true;
}

// Nothing to undo: only Deliver writes to the shared vector, so a cancelled job leaves it as it
// was.
void CMemoryPrintSink::Cancel() {}

CPdfPrinterDC::CPdfPrinterDC(const SPageMetrics& kMetrics, std::unique_ptr<IPrintSink> pSink)
    : CPrinterDC(kMetrics), m_pSink(std::move(pSink))
{
}

CPdfPrinterDC::~CPdfPrinterDC()
{
    // The abort has to happen here: once the base destructor runs, DoAbortDoc no longer reaches
    // this class's override.
    if (IsPrinting())
        AbortDoc();
    DestroySurface();
}

void CPdfPrinterDC::DestroySurface()
{
    // The cairo context holds its own reference to the surface, so both must be released. Nulling
    // the pointers makes a repeated call harmless, as when the destructor runs after DoEndDoc.
    if (m_pCairo)
        cairo_destroy(m_pCairo);
    m_pCairo = nullptr;
    if (m_pSurface)
        cairo_surface_destroy(m_pSurface);
    m_pSurface = nullptr;
}

int CPdfPrinterDC::WriteChunk(void* pClosure, const unsigned char* pucData, unsigned int uiLength)
{
    CPdfPrinterDC* pThis = (CPdfPrinterDC*)pClosure;
    // An exception must not unwind through cairo's C code, so a failed allocation becomes a
    // status, plus a flag that DoEndPage and DoEndDoc check.
    try
    {
        pThis->m_kDocument.insert(pThis->m_kDocument.end(), pucData, pucData + uiLength);
    }
    catch (const std::bad_alloc&)
    {
        pThis->m_bWriteFailed = true;
        return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
}

bool CPdfPrinterDC::DoStartDoc(const DOCINFO& kInfo, int& iJobId)
{
    const SPageMetrics& kMetrics = GetMetrics();
    if (kMetrics.iLogPixelsX <= 0 || kMetrics.iLogPixelsY <= 0 || kMetrics.iPhysicalWidth <= 0 ||
        kMetrics.iPhysicalHeight <= 0)
    {
        SetError(PRINT_ERROR_NO_PAPER_SIZE, "the page has no size");
        return false;
    }
    if (!m_pSink)
    {
        SetError(PRINT_ERROR_BAD_CALL, "the context has nowhere to print");
        return false;
    }
    EPrintError eError = PRINT_ERROR_NONE;
    std::string strError;
    if (!m_pSink->Open(kInfo.strDocName, iJobId, eError, strError))
    {
        SetError(eError, strError);
        return false;
    }
    // Reset before the surface exists, since cairo may write as soon as it has one.
    m_kDocument.clear();
    m_bWriteFailed = false;
    // PDF pages are measured in points: 2480 pixels at 300 dpi give 2480 * 72 / 300 = 595.2.
    m_pSurface = cairo_pdf_surface_create_for_stream(
        (cairo_write_func_t)&CPdfPrinterDC::WriteChunk, this,
        kMetrics.iPhysicalWidth * POINTS_PER_INCH / kMetrics.iLogPixelsX,
        kMetrics.iPhysicalHeight * POINTS_PER_INCH / kMetrics.iLogPixelsY);
    m_pCairo = m_pSurface ? cairo_create(m_pSurface) : nullptr;
    if (!m_pCairo || cairo_status(m_pCairo) != CAIRO_STATUS_SUCCESS)
    {
        // The sink's job is already open here, and the base will not call DoAbortDoc after a
        // failed start, so both are undone on the spot.
        DestroySurface();
        m_pSink->Cancel();
        SetError(PRINT_ERROR_OUT_OF_MEMORY, "the PDF document could not be made");
        return false;
    }
    cairo_pdf_surface_set_metadata(m_pSurface, CAIRO_PDF_METADATA_TITLE, kInfo.strDocName.c_str());
    return true;
}

bool CPdfPrinterDC::DoStartPage()
{
    return m_pCairo != nullptr;
}

bool CPdfPrinterDC::DoEndPage()
{
    cairo_show_page(m_pCairo);
    if (cairo_status(m_pCairo) != CAIRO_STATUS_SUCCESS || m_bWriteFailed)
    {
        SetError(PRINT_ERROR_OUT_OF_MEMORY, "the page could not be written");
        return false;
    }
    return true;
}

bool CPdfPrinterDC::DoEndDoc()
{
    // Finishing writes the rest of the PDF through WriteChunk, so the status and the flag are
    // final only after it. They must be read before DestroySurface drops the surface.
    cairo_surface_finish(m_pSurface);
    const bool bWritten =
        cairo_surface_status(m_pSurface) == CAIRO_STATUS_SUCCESS && !m_bWriteFailed;
    DestroySurface();
    if (!bWritten)
    {
        m_pSink->Cancel();
        SetError(PRINT_ERROR_OUT_OF_MEMORY, "the PDF document could not be finished");
        return false;
    }
    EPrintError eError = PRINT_ERROR_NONE;
    std::string strError;
    const bool bDelivered = m_pSink->Deliver(m_kDocument, eError, strError);
    m_kDocument.clear();
    m_kDocument.shrink_to_fit();
    if (!bDelivered)
    {
        SetError(eError, strError);
        return false;
    }
    return true;
}

void CPdfPrinterDC::DoAbortDoc()
{
    // Destroying an unfinished surface can still write to m_kDocument, so the buffer is cleared
    // afterwards.
    DestroySurface();
    m_kDocument.clear();
    if (m_pSink)
        m_pSink->Cancel();
}

bool CPdfPrinterDC::DoDrawBitmap(double dX, double dY, double dWidth, double dHeight,
                                 const SBitmapView& kBitmap)
{
    cairo_surface_t* pImage =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, kBitmap.iWidth, kBitmap.iHeight);
    if (cairo_surface_status(pImage) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(pImage);
        SetError(PRINT_ERROR_OUT_OF_MEMORY, "the picture is too large to print");
        return false;
    }
    cairo_surface_flush(pImage);
    unsigned char* pucData = cairo_image_surface_get_data(pImage);
    const int iStride = cairo_image_surface_get_stride(pImage);
    for (int y = 0; y < kBitmap.iHeight; ++y)
    {
        const BYTE* pSrc = kBitmap.pRow0 + (long)y * kBitmap.lRowStep;
        uint32_t* pDst = (uint32_t*)(pucData + (size_t)y * iStride);
        // Source bytes run blue, green, red; cairo takes a 32-bit word with red highest. Hex bytes
        // 10, 20, 30 become 0xFF302010.
        for (int x = 0; x < kBitmap.iWidth; ++x, pSrc += 3)
            pDst[x] = 0xFF000000u | ((uint32_t)pSrc[2] << 16) | ((uint32_t)pSrc[1] << 8) | pSrc[0];
    }
    cairo_surface_mark_dirty(pImage);

    const SPageMetrics& kMetrics = GetMetrics();
    const double dPtX = POINTS_PER_INCH / kMetrics.iLogPixelsX;
    const double dPtY = POINTS_PER_INCH / kMetrics.iLogPixelsY;
    cairo_save(m_pCairo);
    cairo_rectangle(m_pCairo, kMetrics.iPhysicalOffsetX * dPtX, kMetrics.iPhysicalOffsetY * dPtY,
                    kMetrics.iHorzRes * dPtX, kMetrics.iVertRes * dPtY);
    cairo_clip(m_pCairo);
    // Moves to the bitmap's corner in points, then scales so that one unit is one source pixel.
    // With a 59 pixel offset at 300 dpi, dX = 0 lands at 14.16 points.
    cairo_translate(m_pCairo, (dX + kMetrics.iPhysicalOffsetX) * dPtX,
                    (dY + kMetrics.iPhysicalOffsetY) * dPtY);
    cairo_scale(m_pCairo, dWidth * dPtX / kBitmap.iWidth, dHeight * dPtY / kBitmap.iHeight);
    cairo_set_source_surface(m_pCairo, pImage, 0, 0);
    // Repeats the edge pixels outward, so that smoothing does not fade the picture's border into
    // transparency.
    cairo_pattern_set_extend(cairo_get_source(m_pCairo), CAIRO_EXTEND_PAD);
    cairo_rectangle(m_pCairo, 0, 0, kBitmap.iWidth, kBitmap.iHeight);
    cairo_fill(m_pCairo);
    cairo_restore(m_pCairo);
    cairo_surface_destroy(pImage);
    // A cairo context keeps its first error, so this one check covers all the calls above.
    if (cairo_status(m_pCairo) != CAIRO_STATUS_SUCCESS)
    {
        SetError(PRINT_ERROR_OUT_OF_MEMORY, "the picture could not be drawn");
        return false;
    }
    return true;
}
