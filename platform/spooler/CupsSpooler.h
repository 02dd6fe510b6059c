#pragma once
// The spooler over the CUPS scheduler's destination API. The scheduler is
// the one the user's CUPS settings name (CUPS_SERVER, client.conf); the
// user's lpoptions choose the default printer and add their options to the
// printer's settings, which travel in the driver part of the device mode.
//
// Codes for papers and trays: the common ones get the usual DMPAPER_ and
// DMBIN_ codes, the others codes of their own from 512 (papers) and 256
// (trays) up, by their place in the printer's list.
//
// A paper the printer also offers without borders is listed twice: the
// plain entry (its own name, the common code) is always the one with
// borders, the other is "<name> Borderless"; a borderless one of a special
// paper's size gets that special paper's code (274 to 281).
//
// The paper a printer starts with is the user's lpoptions choice ("media"
// or "PageSize"), else the queue's own default, else the first offered.
//
// A job is a PDF document: the context renders the pages (CPdfPrinterDC),
// the job is created when the document starts and the document is sent when
// it ends. Copies, paper (media) and tray (media-col's media-source) go with
// the job as options; landscape is the shape of the PDF page.

#include "platform/spooler/Spooler.h"

class CCupsSpooler : public ISpooler
{
public:
    // The job and document name of every job.
    static constexpr const char* JOB_NAME = "Plennix Print";

    bool EnumPrinters(DWORD dwFlags, std::vector<std::string>& kNames) override;
    bool GetDefaultPrinter(std::string& strName) override;
    bool GetPrinter(const std::string& strName, PRINTER_INFO_2& kInfo) override;
    bool GetCapabilities(const std::string& strName, SPrinterCaps& kCaps) override;
    std::unique_ptr<CPrinterDC> CreateDC(const std::string& strName,
                                         const DEVMODE* pDevMode) override;
};

// The code of a paper by the scheduler's name for it, 0 when it has none of
// the common ones; the same for trays.
WORD CupsPaperCode(const std::string& strMedia);
WORD CupsSourceCode(const std::string& strKeyword);

// The printer's papers from the scheduler's list, in its order: each entry
// gives strMedia, kSize100 and kMargins100, and strName when the scheduler
// has a name for it (else empty). Repeats are dropped, names and codes given
// as above.
std::vector<SPaperSize> CupsArrangePapers(const std::vector<SPaperSize>& kListed);
// Whether the paper is the borderless one of a paper the printer also
// offers with borders.
bool CupsIsBorderlessVariant(const SPrinterCaps& kCaps, const SPaperSize& kPaper);
// The paper a user's choice names: a list of names separated by commas
// (lpoptions' media=A4,tray-1) whose first paper name counts, each a
// scheduler's name ("iso_a4_210x297mm"), a PPD name ("A4", "A4.Borderless")
// or the name shown. A plain name means the paper with borders. Null when
// none is offered.
const SPaperSize* CupsFindPaper(const SPrinterCaps& kCaps, const std::string& strChoice);
// The job options that choose the paper and tray: the paper by its name
// ("media") and the tray in the media collection ("media-col"); a
// borderless variant by its size without margins in the collection alone,
// as its name either is the bordered one's or is taken for it.
DevModeOptions CupsPaperOptions(const SPrinterCaps& kCaps, const SPaperSize& kPaper,
                                const SPaperSource* pSource);
