#pragma once
// The printer device context: the page's metrics in device pixels, the
// logical-to-device mapping, the document and page calls, and the one
// drawing call printing needs (a device-independent bitmap stretched onto
// the page).
//
// As on the system the program was written for, device point (0, 0) is the
// corner of the printable area, PHYSICALOFFSETX/Y away from the corner of the
// paper. A context that renders onto the whole sheet (a PDF page) adds the
// offsets back itself.
//
// The base keeps the state every context shares and checks the order of the
// calls; a concrete context supplies the output. CPdfPrinterDC renders PDF
// pages, CRecordingPrinterDC writes down what it was asked to do.

#include "platform/gdi/GdiTypes.h"
#include "platform/win/WinTypes.h"

#include <string>

// Mapping modes.
constexpr int MM_TEXT = 1;
constexpr int MM_ANISOTROPIC = 8;

// Result of the page calls that fail.
constexpr int SP_ERROR = -1;

// Bitmaps.
constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0;

struct BITMAPINFOHEADER
{
    DWORD biSize;
    LONG biWidth;
    LONG biHeight; // positive: rows bottom-up; negative: top-down
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};

struct DOCINFO
{
    std::string strDocName;
    std::string strOutput;
    std::string strDatatype;
    DWORD fwType = 0;
};

// What stopped a context (or the spooler behind it), for the message the
// user sees.
enum EPrintError
{
    PRINT_ERROR_NONE = 0,
    PRINT_ERROR_SPOOLER_UNREACHABLE, // the print scheduler does not answer
    PRINT_ERROR_NO_PRINTER,          // no printer is installed
    PRINT_ERROR_PRINTER_GONE,        // the printer is no longer there
    PRINT_ERROR_NO_PAPER_SIZE,       // the printer lists no paper size
    PRINT_ERROR_JOB_REFUSED,         // the scheduler refused or lost the job
    PRINT_ERROR_PAGE_FAILED,         // a page could not be started or ended
    PRINT_ERROR_NOTHING_DRAWN,       // a page would have come out blank
    PRINT_ERROR_BAD_CALL,            // calls out of order or bad arguments
    PRINT_ERROR_OUT_OF_MEMORY,
    PRINT_ERROR_NO_PICTURE, // nothing to print
};

// The page in device pixels and the resolution; what GetDeviceCaps answers.
struct SPageMetrics
{
    int iLogPixelsX = 0;
    int iLogPixelsY = 0;
    int iPhysicalWidth = 0;
    int iPhysicalHeight = 0;
    int iPhysicalOffsetX = 0;
    int iPhysicalOffsetY = 0;
    int iHorzRes = 0;
    int iVertRes = 0;
};

// The metrics of a sheet of width by length (hundredths of a millimetre, as
// the scheduler gives them, portrait) with its margins, at the resolution;
// landscape turns the sheet a quarter clockwise and its margins with it (the
// left margin becomes the top one, the top one the right one).
SPageMetrics ComputePageMetrics(int iWidth, int iLength, int iLeft, int iTop, int iRight,
                                int iBottom, int iDpiX, int iDpiY, bool bLandscape);

class CPrinterDC
{
public:
    explicit CPrinterDC(const SPageMetrics& kMetrics);
    virtual ~CPrinterDC();
    CPrinterDC(const CPrinterDC&) = delete;
    CPrinterDC& operator=(const CPrinterDC&) = delete;

    // 0 for an index the context does not know.
    int GetDeviceCaps(int nIndex) const;
    const SPageMetrics& GetMetrics() const { return m_kMetrics; }

    // Mapping. MM_TEXT maps one logical unit to one device pixel; in
    // MM_ANISOTROPIC a logical point p lands on
    // (p - window origin) * viewport extent / window extent + viewport origin.
    int SetMapMode(int nMapMode);
    int GetMapMode() const { return m_iMapMode; }
    SIZE SetWindowExt(int cx, int cy);
    SIZE SetViewportExt(int cx, int cy);
    POINT SetWindowOrg(int x, int y);
    POINT SetViewportOrg(int x, int y);
    POINT OffsetViewportOrg(int dx, int dy);
    // Device position of a logical one, unrounded.
    void LPtoDP(double dX, double dY, double& dDeviceX, double& dDeviceY) const;

    // Document and pages. StartDoc answers the job number (above 0) or 0 or
    // less; the page calls answer above 0 or SP_ERROR. A page on which
    // nothing was drawn does not end: EndPage fails and the document is
    // aborted, so that no blank sheet comes out.
    int StartDoc(const DOCINFO& kInfo);
    int StartPage();
    int EndPage();
    int EndDoc();
    int AbortDoc();
    bool IsPrinting() const { return m_bInDocument; }
    int GetJobId() const { return m_iJobId; }

    // Draws the source rectangle of a 24-bit bitmap (rows padded to 4 bytes,
    // bottom-up when biHeight is positive; ySrc counts from the bottom row
    // then) onto the destination rectangle in logical units. Answers the
    // number of rows drawn, 0 on failure.
    int StretchDIBits(int xDest, int yDest, int nDestWidth, int nDestHeight, int xSrc, int ySrc,
                      int nSrcWidth, int nSrcHeight, const void* pBits,
                      const BITMAPINFOHEADER* pHeader, UINT iUsage, DWORD dwRop);

    EPrintError GetLastError() const { return m_eLastError; }
    const std::string& GetLastErrorText() const { return m_strLastError; }

protected:
    // Top-down 24-bit rows of a bitmap, as the drawing step gets them.
    struct SBitmapView
    {
        const BYTE* pRow0 = nullptr; // the top row
        long lRowStep = 0;           // bytes from a row to the one below
        int iWidth = 0;
        int iHeight = 0;
    };

    // Output steps. Each answers false (with SetError) when it failed.
    virtual bool DoStartDoc(const DOCINFO& kInfo, int& iJobId) = 0;
    virtual bool DoStartPage() = 0;
    virtual bool DoEndPage() = 0;
    virtual bool DoEndDoc() = 0;
    virtual void DoAbortDoc() = 0;
    // The bitmap onto the device rectangle (pixels, from the printable
    // area's corner).
    virtual bool DoDrawBitmap(double dX, double dY, double dWidth, double dHeight,
                              const SBitmapView& kBitmap) = 0;

    void SetError(EPrintError eError, const std::string& strText);

private:
    SPageMetrics m_kMetrics;
    int m_iMapMode = MM_TEXT;
    SIZE m_kWindowExt = {1, 1};
    SIZE m_kViewportExt = {1, 1};
    POINT m_ptWindowOrg = {0, 0};
    POINT m_ptViewportOrg = {0, 0};
    bool m_bInDocument = false;
    bool m_bInPage = false;
    bool m_bPageDrawn = false;
    int m_iJobId = 0;
    EPrintError m_eLastError = PRINT_ERROR_NONE;
    std::string m_strLastError;
};
