/*
 * Holds the part of printing that does not depend on the output: page metrics, coordinate mapping
 * and the order of calls. The public calls check their arguments and the document and page flags,
 * then hand over to the Do... steps of the concrete context. A page counts as drawn only after
 * StretchDIBits has succeeded on it, and EndPage refuses it otherwise. Failures are kept as a code
 * and a text for the caller to fetch.
 */
#include "platform/spooler/PrinterDC.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
constexpr double HUNDREDTHS_MM_PER_INCH = 2540.0;

// Rounds to the nearest pixel: 21000 (210 mm) at 300 dpi is 2480.3, so 2480.
int ToPixels(int iHundredthsMm, int iDpi)
{
    return (int)std::llround(iHundredthsMm / HUNDREDTHS_MM_PER_INCH * iDpi);
}
} // namespace

SPageMetrics ComputePageMetrics(int iWidth, int iLength, int iLeft, int iTop, int iRight,
                                int iBottom, int iDpiX, int iDpiY, bool bLandscape)
{
    if (bLandscape)
    {
        // The sheet turned a quarter clockwise: its left edge is now at the
        // top, its top edge at the right, its right edge at the bottom and
        // its bottom edge at the left.
        const int iOldLeft = iLeft, iOldTop = iTop, iOldRight = iRight, iOldBottom = iBottom;
        // Only the sheet and its margins turn; the two resolutions stay with the device axes.
        std::swap(iWidth, iLength);
        iLeft = iOldBottom;
        iTop = iOldLeft;
        iRight = iOldTop;
        iBottom = iOldRight;
    }
    SPageMetrics kMetrics;
    kMetrics.iLogPixelsX = iDpiX;
    kMetrics.iLogPixelsY = iDpiY;
    kMetrics.iPhysicalWidth = ToPixels(iWidth, iDpiX);
    kMetrics.iPhysicalHeight = ToPixels(iLength, iDpiY);
    kMetrics.iPhysicalOffsetX = ToPixels(iLeft, iDpiX);
    kMetrics.iPhysicalOffsetY = ToPixels(iTop, iDpiY);
    // Each margin is rounded by itself and subtracted from the rounded sheet, so the parts add up
    // exactly: 2480 - 59 - 59 = 2362 for 5 mm margins at 300 dpi. Margins wider than the sheet
    // give 0, not a negative size.
    kMetrics.iHorzRes =
        std::max(0, kMetrics.iPhysicalWidth - kMetrics.iPhysicalOffsetX - ToPixels(iRight, iDpiX));
    kMetrics.iVertRes = std::max(0, kMetrics.iPhysicalHeight - kMetrics.iPhysicalOffsetY -
                                        ToPixels(iBottom, iDpiY));
    return kMetrics;
}

CPrinterDC::CPrinterDC(const SPageMetrics& kMetrics) : m_kMetrics(kMetrics) {}

CPrinterDC::~CPrinterDC() = default;

int CPrinterDC::GetDeviceCaps(int nIndex) const
{
    switch (nIndex)
    {
    case HORZRES:
        return m_kMetrics.iHorzRes;
    case VERTRES:
        return m_kMetrics.iVertRes;
    case LOGPIXELSX:
        return m_kMetrics.iLogPixelsX;
    case LOGPIXELSY:
        return m_kMetrics.iLogPixelsY;
    case PHYSICALWIDTH:
        return m_kMetrics.iPhysicalWidth;
    case PHYSICALHEIGHT:
        return m_kMetrics.iPhysicalHeight;
    case PHYSICALOFFSETX:
        return m_kMetrics.iPhysicalOffsetX;
    case PHYSICALOFFSETY:
        return m_kMetrics.iPhysicalOffsetY;
    default:
        return 0;
    }
}

int CPrinterDC::SetMapMode(int nMapMode)
{
    // 0 is not a mode accepted here, so it can only mean that the request was refused and the old
    // mode stays.
    if (nMapMode != MM_TEXT && nMapMode != MM_ANISOTROPIC)
        return 0;
    const int iOld = m_iMapMode;
    m_iMapMode = nMapMode;
    return iOld;
}

SIZE CPrinterDC::SetWindowExt(int cx, int cy)
{
    const SIZE kOld = m_kWindowExt;
    // A zero extent is ignored, because LPtoDP divides by the window extent. The return value does
    // not show the refusal. Negative extents are accepted and flip the axis.
    if (cx != 0 && cy != 0)
        m_kWindowExt = {cx, cy};
    return kOld;
}

SIZE CPrinterDC::SetViewportExt(int cx, int cy)
{
    const SIZE kOld = m_kViewportExt;
    if (cx != 0 && cy != 0)
        m_kViewportExt = {cx, cy};
    return kOld;
}

POINT CPrinterDC::SetWindowOrg(int x, int y)
{
    const POINT kOld = m_ptWindowOrg;
    m_ptWindowOrg = {x, y};
    return kOld;
}

POINT CPrinterDC::SetViewportOrg(int x, int y)
{
    const POINT kOld = m_ptViewportOrg;
    m_ptViewportOrg = {x, y};
    return kOld;
}

POINT CPrinterDC::OffsetViewportOrg(int dx, int dy)
{
    const POINT kOld = m_ptViewportOrg;
    m_ptViewportOrg = {kOld.x + dx, kOld.y + dy};
    return kOld;
}

void CPrinterDC::LPtoDP(double dX, double dY, double& dDeviceX, double& dDeviceY) const
{
    double dScaleX = 1.0, dScaleY = 1.0;
    // In MM_TEXT the extents are ignored but the origins still count. In MM_ANISOTROPIC, with
    // window extent 100, viewport extent 300, window origin 10 and viewport origin 50, x = 20
    // gives (20 - 10) * 3 + 50 = 80.
    if (m_iMapMode == MM_ANISOTROPIC)
    {
        dScaleX = (double)m_kViewportExt.cx / m_kWindowExt.cx;
        dScaleY = (double)m_kViewportExt.cy / m_kWindowExt.cy;
    }
    dDeviceX = (dX - m_ptWindowOrg.x) * dScaleX + m_ptViewportOrg.x;
    dDeviceY = (dY - m_ptWindowOrg.y) * dScaleY + m_ptViewportOrg.y;
}

// A later success does not clear the error, so it means something only right after a call has
// failed.
void CPrinterDC::SetError(EPrintError eError, const std::string& strText)
{
    m_eLastError = eError;
    m_strLastError = strText;
}

int CPrinterDC::StartDoc(const DOCINFO& kInfo)
{
    if (m_bInDocument)
    {
        SetError(PRINT_ERROR_BAD_CALL, "a document is already open");
        return 0;
    }
    int iJobId = 0;
    if (!DoStartDoc(kInfo, iJobId))
        return 0;
    // A job without a number cannot be followed or cancelled: not started.
    if (iJobId <= 0)
    {
        SetError(PRINT_ERROR_JOB_REFUSED, "the scheduler gave the job no number");
        // DoStartDoc has succeeded, so its output must be undone directly: m_bInDocument is not
        // set yet, and AbortDoc would do nothing.
        DoAbortDoc();
        return 0;
    }
    // The number is kept after the document ends, so GetJobId still answers it then.
    m_iJobId = iJobId;
    m_bInDocument = true;
    m_bInPage = false;
    return iJobId;
}

int CPrinterDC::StartPage()
{
    if (!m_bInDocument || m_bInPage)
    {
        SetError(PRINT_ERROR_BAD_CALL, "a page was started outside a document");
        return SP_ERROR;
    }
    if (!DoStartPage())
        return SP_ERROR;
    m_bInPage = true;
    m_bPageDrawn = false;
    return 1;
}

int CPrinterDC::EndPage()
{
    if (!m_bInPage)
    {
        SetError(PRINT_ERROR_BAD_CALL, "a page was ended that was not started");
        return SP_ERROR;
    }
    // The page is closed whatever the outcome, and a blank one never reaches DoEndPage.
    m_bInPage = false;
    if (!m_bPageDrawn)
    {
        SetError(PRINT_ERROR_NOTHING_DRAWN, "nothing was drawn on the page");
        return SP_ERROR;
    }
    return DoEndPage() ? 1 : SP_ERROR;
}

int CPrinterDC::EndDoc()
{
    if (!m_bInDocument || m_bInPage)
    {
        if (m_bInDocument)
            AbortDoc();
        // Set after the abort, so that this reason is the one left standing.
        SetError(PRINT_ERROR_BAD_CALL, "the document was ended inside a page");
        return SP_ERROR;
    }
    // Cleared before the output step, so even after a failed DoEndDoc an AbortDoc finds nothing
    // open. DoEndDoc therefore has to clean up after itself.
    m_bInDocument = false;
    return DoEndDoc() ? 1 : SP_ERROR;
}

int CPrinterDC::AbortDoc()
{
    if (!m_bInDocument)
        return SP_ERROR;
    m_bInDocument = false;
    m_bInPage = false;
    DoAbortDoc();
    return 1;
}

int CPrinterDC::StretchDIBits(int xDest, int yDest, int nDestWidth, int nDestHeight, int xSrc,
                              int ySrc, int nSrcWidth, int nSrcHeight, const void* pBits,
                              const BITMAPINFOHEADER* pHeader, UINT iUsage, DWORD dwRop)
{
    if (!pBits || !pHeader || pHeader->biBitCount != 24 || pHeader->biCompression != BI_RGB ||
        iUsage != DIB_RGB_COLORS || dwRop != SRCCOPY || pHeader->biWidth <= 0 ||
        pHeader->biHeight == 0 || nSrcWidth <= 0 || nSrcHeight <= 0 || nDestWidth <= 0 ||
        nDestHeight <= 0)
    {
        SetError(PRINT_ERROR_BAD_CALL, "a bitmap the printer cannot draw");
        return 0;
    }
    if (!m_bInPage)
    {
        SetError(PRINT_ERROR_BAD_CALL, "drawing outside a page");
        return 0;
    }
    const int64_t iWidth = pHeader->biWidth;
    // Widened before negating, as the lowest 32-bit value has no positive counterpart. The sums
    // below are 64-bit for the same reason: they cannot wrap past the check.
    const int64_t iHeight = pHeader->biHeight < 0 ? -(int64_t)pHeader->biHeight : pHeader->biHeight;
    if ((int64_t)xSrc < 0 || (int64_t)ySrc < 0 || xSrc + (int64_t)nSrcWidth > iWidth ||
        ySrc + (int64_t)nSrcHeight > iHeight)
    {
        SetError(PRINT_ERROR_BAD_CALL, "the source rectangle leaves the bitmap");
        return 0;
    }
    // Rows are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes, so 16.
    const int64_t iStride = (iWidth * 3 + 3) & ~(int64_t)3;
    const BYTE* pBytes = (const BYTE*)pBits;

    // The view points into the caller's bits without copying them. Bottom-up with ySrc 2 and
    // nSrcHeight 3, it starts at memory row 4 and steps backwards to row 2.
    SBitmapView kView;
    kView.iWidth = nSrcWidth;
    kView.iHeight = nSrcHeight;
    if (pHeader->biHeight > 0)
    {
        // Bottom-up: memory row r is the r-th row from the bottom, so the
        // rectangle's top row is row ySrc + nSrcHeight - 1 in memory.
        kView.pRow0 = pBytes + ((int64_t)ySrc + nSrcHeight - 1) * iStride + xSrc * 3;
        kView.lRowStep = -(long)iStride;
    }
    else
    {
        kView.pRow0 = pBytes + (int64_t)ySrc * iStride + xSrc * 3;
        kView.lRowStep = (long)iStride;
    }

    double dX0, dY0, dX1, dY1;
    LPtoDP(xDest, yDest, dX0, dY0);
    // Both corners are mapped and subtracted, so the size follows the scale without rounding; a
    // flipped axis gives a negative size.
    LPtoDP((double)xDest + nDestWidth, (double)yDest + nDestHeight, dX1, dY1);
    if (!DoDrawBitmap(dX0, dY0, dX1 - dX0, dY1 - dY0, kView))
        return 0;
    m_bPageDrawn = true;
    return nSrcHeight;
}
