#pragma once
// A spooler of made-up printers for tests: printers set up in code, each
// with its papers, trays and resolutions, whose contexts record what is
// printed (CRecordingPrinterDC). It can play a spooler that does not answer,
// a printer that disappears, and jobs that fail.

#include "platform/spooler/RecordingPrinterDC.h"
#include "platform/spooler/Spooler.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

struct SFakePrinter
{
    std::string strName;
    bool bLocal = true;
    std::string strDriver = "Fake Printer Driver";
    SPrinterCaps kCaps;
    // The printer's own settings: paper and tray codes (0: the first
    // offered), orientation and resolution (0: the first offered).
    WORD wPaper = 0;
    WORD wSource = 0;
    short sOrientation = DMORIENT_PORTRAIT;
    short sCopies = 1;
    POINT kResolution = {0, 0};
    DevModeOptions kOptions;
    bool bCapsFail = false; // what it offers cannot be read
};

class CFakeSpooler : public ISpooler
{
public:
    // A4 (code 9) and Letter (code 1) with 5 mm margins, the trays Upper (1)
    // and Lower (2), copies 1 to 999, at dpiX by dpiY.
    static SFakePrinter MakePrinter(const std::string& strName, int iDpiX = 300, int iDpiY = 300);

    bool EnumPrinters(DWORD dwFlags, std::vector<std::string>& kNames) override;
    bool GetDefaultPrinter(std::string& strName) override;
    bool GetPrinter(const std::string& strName, PRINTER_INFO_2& kInfo) override;
    bool GetCapabilities(const std::string& strName, SPrinterCaps& kCaps) override;
    std::unique_ptr<CPrinterDC> CreateDC(const std::string& strName,
                                         const DEVMODE* pDevMode) override;

    const SFakePrinter* Find(const std::string& strName) const;

    std::vector<SFakePrinter> m_kPrinters;
    std::string m_strDefault;      // empty: no default printer
    bool m_bUnreachable = false;   // the spooler answers nothing
    std::set<std::string> m_kGone; // listed, but gone when a context is asked for
    SPrinterFailures m_kFailures;  // for every job
    int m_iNextJobId = 1;

    // What every context made so far printed, oldest first; the device
    // mode each was made with.
    std::vector<std::shared_ptr<SPrinterRecording>> m_kRecordings;
    std::vector<std::vector<unsigned char>> m_kContextDevModes;
    int m_iContextsMade = 0;
};
