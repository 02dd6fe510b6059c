/*
 * Stands in for a printer by logging each output step to a shared recording, which outlives the
 * context for as long as its holder keeps it. The steps run only after the base class's checks, so
 * calls refused there leave no entry. Steps set up to fail are logged first and then report their
 * error.
 */
#include "platform/spooler/RecordingPrinterDC.h"

namespace
{
// The bytes are stored blue, green, red, so they are read in reverse.
COLORREF PixelAt(const BYTE* pRow)
{
    return RGB(pRow[2], pRow[1], pRow[0]);
}
} // namespace

CRecordingPrinterDC::CRecordingPrinterDC(const SPageMetrics& kMetrics,
                                         std::shared_ptr<SPrinterRecording> pRecording,
                                         const SPrinterFailures& kFailures, int iJobId)
    : CPrinterDC(kMetrics), m_pRecording(std::move(pRecording)), m_kFailures(kFailures),
      m_iJobId(iJobId)
{
}

bool CRecordingPrinterDC::DoStartDoc(const DOCINFO& kInfo, int& iJobId)
{
    m_pRecording->kCalls.push_back("StartDoc " + kInfo.strDocName);
    if (m_kFailures.bStartDoc)
    {
        SetError(PRINT_ERROR_JOB_REFUSED, "the job was refused");
        return false;
    }
    // Success with number 0 makes the base's StartDoc refuse the job and call DoAbortDoc, so the
    // log reads StartDoc, then AbortDoc.
    iJobId = m_kFailures.bJobIdZero ? 0 : m_iJobId;
    return true;
}

bool CRecordingPrinterDC::DoStartPage()
{
    // Counted before the comparison, so the first page is 1 and an iFailStartPage of 0 matches no
    // page.
    ++m_iPage;
    m_pRecording->kCalls.push_back("StartPage");
    if (m_kFailures.iFailStartPage == m_iPage)
    {
        SetError(PRINT_ERROR_PAGE_FAILED, "the page could not be started");
        return false;
    }
    return true;
}

bool CRecordingPrinterDC::DoEndPage()
{
    m_pRecording->kCalls.push_back("EndPage");
    ++m_pRecording->iPagesEnded;
    return true;
}

bool CRecordingPrinterDC::DoEndDoc()
{
    m_pRecording->kCalls.push_back("EndDoc");
    if (m_kFailures.bEndDoc)
    {
        SetError(PRINT_ERROR_JOB_REFUSED, "the document could not be handed over");
        return false;
    }
    m_pRecording->bDocumentEnded = true;
    return true;
}

void CRecordingPrinterDC::DoAbortDoc()
{
    m_pRecording->kCalls.push_back("AbortDoc");
    m_pRecording->bAborted = true;
}

bool CRecordingPrinterDC::DoDrawBitmap(double dX, double dY, double dWidth, double dHeight,
                                       const SBitmapView& kBitmap)
{
    m_pRecording->kCalls.push_back("StretchDIBits");
    SRecordedDraw kDraw;
    kDraw.iPage = m_iPage;
    kDraw.dX = dX;
    kDraw.dY = dY;
    kDraw.dWidth = dWidth;
    kDraw.dHeight = dHeight;
    kDraw.iSourceWidth = kBitmap.iWidth;
    kDraw.iSourceHeight = kBitmap.iHeight;
    kDraw.crTopLeft = PixelAt(kBitmap.pRow0);
    // The row step may be negative, so the last row is reached by stepping from the top one. For a
    // 4 by 3 source that is two steps, then 9 bytes to the right.
    kDraw.crBottomRight = PixelAt(kBitmap.pRow0 + (long)(kBitmap.iHeight - 1) * kBitmap.lRowStep +
                                  (kBitmap.iWidth - 1) * 3);
    m_pRecording->kDraws.push_back(kDraw);
    return true;
}
