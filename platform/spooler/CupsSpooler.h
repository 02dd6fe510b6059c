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
