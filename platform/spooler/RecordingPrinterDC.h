#pragma once
// A printer context that prints nothing and writes down what it was asked:
// the document and page calls in order, and for every bitmap drawn its
// logical and device rectangles, its size and the colour of its corners.
// Failures can be set up to check how callers report them.

#include "platform/spooler/PrinterDC.h"

#include <memory>
#include <string>
#include <vector>

struct SRecordedDraw
{
    int iPage = 0;         // 1 for the first page
    double dX = 0, dY = 0; // device rectangle, from the printable corner
    double dWidth = 0, dHeight = 0;
    int iSourceWidth = 0, iSourceHeight = 0;
    COLORREF crTopLeft = 0, crBottomRight = 0;
};

struct SPrinterRecording
{
    std::vector<std::string> kCalls; // "StartDoc Plennix Print", "StartPage", ...
    std::vector<SRecordedDraw> kDraws;
    int iPagesEnded = 0;
    bool bDocumentEnded = false;
    bool bAborted = false;
};

struct SPrinterFailures
{
    bool bStartDoc = false;  // the scheduler refuses the job
    bool bJobIdZero = false; // the job comes back without a number
    int iFailStartPage = 0;  // this page (1-based) cannot be started
    bool bEndDoc = false;    // the document cannot be handed over
};

class CRecordingPrinterDC : public CPrinterDC
{
public:
    CRecordingPrinterDC(const SPageMetrics& kMetrics, std::shared_ptr<SPrinterRecording> pRecording,
                        const SPrinterFailures& kFailures = SPrinterFailures(), int iJobId = 1);

protected:
    bool DoStartDoc(const DOCINFO& kInfo, int& iJobId) override;
    bool DoStartPage() override;
    bool DoEndPage() override;
    bool DoEndDoc() override;
    void DoAbortDoc() override;
    bool DoDrawBitmap(double dX, double dY, double dWidth, double dHeight,
                      const SBitmapView& kBitmap) override;

private:
    std::shared_ptr<SPrinterRecording> m_pRecording;
    SPrinterFailures m_kFailures;
    int m_iJobId;
    int m_iPage = 0;
};
