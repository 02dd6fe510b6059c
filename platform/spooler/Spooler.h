#pragma once
// The spooler: the printers of this machine, their settings and what they
// offer, and the contexts that print on them. The print-preview library
// reaches printing only through this interface, so that everything above it
// runs on a fake spooler in tests. CCupsSpooler is the real one.
//
// Printer names, paper and tray names are UTF-8.

#include "platform/spooler/DevMode.h"
#include "platform/spooler/PrinterDC.h"

#include <memory>
#include <string>
#include <vector>

// Kinds of printers to list.
constexpr DWORD PRINTER_ENUM_LOCAL = 0x00000002;
constexpr DWORD PRINTER_ENUM_CONNECTIONS = 0x00000004;

constexpr DWORD PRINTER_ATTRIBUTE_NETWORK = 0x00000010;
constexpr DWORD PRINTER_ATTRIBUTE_LOCAL = 0x00000040;

// One printer's description and settings. pDevMode points into the block
// of whoever holds the record (see CPrinterInfo); a record handed out by
// ISpooler::GetPrinter owns a malloc block that the caller frees.
struct PRINTER_INFO_2
{
    std::string strPrinterName;
    std::string strPortName;   // where the printer is reached
    std::string strDriverName; // make and model
    std::string strComment;
    std::string strLocation;
    DEVMODE* pDevMode = nullptr;
    DWORD Attributes = 0;
};

// A paper size the printer offers: its name, its code (DMPAPER_), its size
// in tenths of a millimetre (portrait), the same and its unprintable margins
// in hundredths as the scheduler gives them, and the scheduler's name.
struct SPaperSize
{
    std::string strName;
    WORD wId = 0;
    POINT kSize = {0, 0};
    POINT kSize100 = {0, 0};
    RECT kMargins100 = {0, 0, 0, 0};
    std::string strMedia;
};

// A paper source (tray): its name, its code (DMBIN_) and the scheduler's
// keyword.
struct SPaperSource
{
    std::string strName;
    WORD wId = 0;
    std::string strKeyword;
};

struct SPrinterCaps
{
    std::vector<SPaperSize> kPapers;
    std::vector<SPaperSource> kSources;
    int iMinCopies = 1;
    int iMaxCopies = 1;
    std::vector<POINT> kResolutions; // x and y dots per inch
};

class ISpooler
{
public:
    virtual ~ISpooler() = default;

    // Appends the names of the printers of one kind (PRINTER_ENUM_LOCAL,
    // PRINTER_ENUM_CONNECTIONS). False when the spooler cannot be asked.
    virtual bool EnumPrinters(DWORD dwFlags, std::vector<std::string>& kNames) = 0;
    // The user's default printer: LPDEST, then PRINTER, then the user's own
    // choice, then the spooler's. False when there is none.
    virtual bool GetDefaultPrinter(std::string& strName) = 0;
    // The printer's description with a device mode of its current settings
    // (malloc; the caller frees pDevMode). False when it is not there.
    virtual bool GetPrinter(const std::string& strName, PRINTER_INFO_2& kInfo) = 0;
    // What the printer offers. False when it cannot be read.
    virtual bool GetCapabilities(const std::string& strName, SPrinterCaps& kCaps) = 0;
    // A context for the printer with these settings: its metrics for
    // measuring and, after StartDoc, a job. Null when the printer is gone or
    // offers no page to print on.
    virtual std::unique_ptr<CPrinterDC> CreateDC(const std::string& strName,
                                                 const DEVMODE* pDevMode) = 0;

    // Why the last call failed.
    EPrintError GetLastError() const { return m_eLastError; }
    const std::string& GetLastErrorText() const { return m_strLastError; }

protected:
    void SetError(EPrintError eError, const std::string& strText)
    {
        m_eLastError = eError;
        m_strLastError = strText;
    }

    void ClearError() { SetError(PRINT_ERROR_NONE, std::string()); }

private:
    EPrintError m_eLastError = PRINT_ERROR_NONE;
    std::string m_strLastError;
};

// Steps every spooler takes the same way.

// The paper the device mode chooses among those offered: by its code when
// the device mode sets one, else by its name, else null.
const SPaperSize* FindPaper(const SPrinterCaps& kCaps, const DEVMODE* pDevMode);
// The tray the device mode chooses, or null.
const SPaperSource* FindSource(const SPrinterCaps& kCaps, const DEVMODE* pDevMode);
// The page of the paper in the device mode's orientation, at the device
// mode's resolution when the printer offers it, else at the printer's first
// (300 dots per inch for a printer that lists none).
SPageMetrics MetricsForPaper(const SPaperSize& kPaper, const SPrinterCaps& kCaps,
                             const DEVMODE* pDevMode);
// Special papers: photo papers smaller than a sheet, which the printers of
// one maker name by the codes 274 to 281 (the print-preview library places
// a picture on them). Size in tenths of a millimetre, portrait; false for
// any other code.
bool GetSpecialPaper(int iCode, int& iWidth, int& iHeight);
// The special paper of a portrait size in hundredths of a millimetre, to
// within half a millimetre each way; 0 for none.
WORD SpecialPaperCode(int iWidth100, int iLength100);

// Fills the device mode's paper, tray and resolution from the given choices.
void DevModeSetPaper(DEVMODE* pDevMode, const SPaperSize& kPaper);
void DevModeSetSource(DEVMODE* pDevMode, const SPaperSource& kSource);
