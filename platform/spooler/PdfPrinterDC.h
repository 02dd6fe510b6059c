#pragma once
// A printer context that renders its pages into a PDF document (cairo's PDF
// surface) and hands the finished document to a sink: the scheduler's job,
// or memory in tests. The PDF page is the whole sheet, its origin the
// sheet's corner, so the device origin (the printable corner) is placed at
// the physical offsets here and nowhere else. Drawing is clipped to the
// printable area, as a printer's own context is.

#include "platform/spooler/PrinterDC.h"

#include <memory>
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;

// Where a finished document goes.
class IPrintSink
{
public:
    virtual ~IPrintSink() = default;
    // Opens the job. False, with the reason, when it cannot be opened.
    virtual bool Open(const std::string& strTitle, int& iJobId, EPrintError& eError,
                      std::string& strError) = 0;
    // Hands over the whole document and closes the job.
    virtual bool Deliver(const std::vector<unsigned char>& kDocument, EPrintError& eError,
                         std::string& strError) = 0;
    // Drops the job opened.
    virtual void Cancel() = 0;
};

// A sink that keeps the document in memory.
class CMemoryPrintSink : public IPrintSink
{
public:
    explicit CMemoryPrintSink(std::shared_ptr<std::vector<unsigned char>> pDocument,
                              int iJobId = 1);
    bool Open(const std::string& strTitle, int& iJobId, EPrintError& eError,
              std::string& strError) override;
    bool Deliver(const std::vector<unsigned char>& kDocument, EPrintError& eError,
                 std::string& strError) override;
    void Cancel() override;

private:
    std::shared_ptr<std::vector<unsigned char>> m_pDocument;
    int m_iJobId;
};

class CPdfPrinterDC : public CPrinterDC
{
public:
    CPdfPrinterDC(const SPageMetrics& kMetrics, std::unique_ptr<IPrintSink> pSink);
    ~CPdfPrinterDC() override;

protected:
    bool DoStartDoc(const DOCINFO& kInfo, int& iJobId) override;
    bool DoStartPage() override;
    bool DoEndPage() override;
    bool DoEndDoc() override;
    void DoAbortDoc() override;
    bool DoDrawBitmap(double dX, double dY, double dWidth, double dHeight,
                      const SBitmapView& kBitmap) override;

private:
    void DestroySurface();
    static int WriteChunk(void* pClosure, const unsigned char* pucData, unsigned int uiLength);

    std::unique_ptr<IPrintSink> m_pSink;
    cairo_surface_t* m_pSurface = nullptr;
    cairo_t* m_pCairo = nullptr;
    std::vector<unsigned char> m_kDocument;
    bool m_bWriteFailed = false;
};
