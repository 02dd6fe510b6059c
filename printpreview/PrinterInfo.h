#pragma once
// The print-preview library's only contact with the spooler: it lists the
// printers, holds the selected printer's description with its device mode,
// reads the paper sizes and sources the printer offers, edits the device
// mode (copies, orientation, paper, source), starts and ends documents and
// measures the page. The device-mode edits act on the held device mode,
// which is what every later context is made with, so the preview and the
// print always use the edited settings.

#include "platform/spooler/Spooler.h"

#include <memory>
#include <string>
#include <vector>

class CPrinterInfo
{
public:
    explicit CPrinterInfo(std::shared_ptr<ISpooler> spooler);
    virtual ~CPrinterInfo();
    CPrinterInfo(const CPrinterInfo&) = delete;
    CPrinterInfo& operator=(const CPrinterInfo&) = delete;

    // Appends the local printers, then the connected ones; count counts
    // both from 0. False when the spooler cannot be asked (the names found
    // so far stay).
    bool EnumPrinters(std::vector<std::string>& names, int& count);
    // The user's default printer; false when there is none.
    bool GetDefaultPrinter(std::string& name);
    // 1 when some entry equals name exactly (letter case counts), else 0.
    static int FindPrinter(const std::vector<std::string>& names, const std::string& name);
    // Remembers the name and reads the printer's description and settings,
    // replacing the held ones. A printer that cannot be read leaves none.
    bool SelectPrinter(const std::string& name);

    // The held description; its pDevMode points into the held block, so
    // edits through it act on the printer's settings. False, with info
    // untouched, when no printer is selected.
    bool GetPrinterInfo(PRINTER_INFO_2& info) const;
    // Takes the description over; a device mode other than the held one is
    // taken as saved settings (whole only when it names this printer). The
    // copies become the device mode's.
    void SetPrinterInfo(const PRINTER_INFO_2& info);
    bool HasPrinter() const { return m_pDevMode != nullptr; }
    const DEVMODE* GetDevMode() const { return m_pDevMode; }
    const std::string& GetPrinterName() const { return m_strPrinterName; }

    // Tray names and the index of the device mode's tray. When the tray is
    // found and the printer offers the automatic tray, the last automatic
    // entry is the index. Index stays as given when the printer's offer
    // cannot be read.
    void GetPaperSources(std::vector<std::string>& names, int& index);
    // Paper names and the index of the device mode's paper: by its name,
    // then by its code (which wins).
    void GetPaperSizes(std::vector<std::string>& names, int& index);

    int GetCopies() const { return m_nCopies; }
    int GetOrientation() const;
    void SetCopies(int copies);
    // 2 landscape, anything else portrait.
    void SetOrientation(int orientation);
    // Both need a printer and an index inside the names and the codes last
    // read; false otherwise, with nothing changed.
    bool SetPaperSize(int index);
    bool SetPaperSource(int index);

    // A context of the selected printer with the held settings, for
    // measuring; null when there is no printer or it cannot be reached.
    std::unique_ptr<CPrinterDC> CreateMetricsDC();
    // Creates the printing context and starts the document "Plennix Print"
    // as one job; false when either fails (a job without a number too).
    bool StartDoc();
    // Ends the document and releases the printing context; false when the
    // document could not be handed over.
    bool EndDoc();
    void AbortDoc();
    CPrinterDC* GetPrintingDC() const { return m_spPrintingDC.get(); }
    int GetLastJobId() const { return m_nLastJobId; }

    // Page size and margins of the context in thousandths of an inch,
    // integer division throughout.
    static void GetPageMetrics(const CPrinterDC& dc, SIZE& page, RECT& margins);

    // Why the last operation failed.
    EPrintError GetLastError() const { return m_eLastError; }
    const std::string& GetLastErrorText() const { return m_strLastError; }

private:
    void ReleaseInfo();
    bool ReadCaps(SPrinterCaps& caps);
    void TakeErrorFrom(const ISpooler& spooler);
    void TakeErrorFrom(const CPrinterDC& dc);

    std::shared_ptr<ISpooler> m_spSpooler;
    PRINTER_INFO_2 m_kInfo;
    DEVMODE* m_pDevMode = nullptr; // the held block (malloc)
    std::string m_strPrinterName;
    std::vector<WORD> m_kSourceIds;
    std::vector<WORD> m_kPaperIds;
    std::vector<POINT> m_kPaperSizes;
    size_t m_uiSourceNames = 0;
    size_t m_uiPaperNames = 0;
    std::unique_ptr<CPrinterDC> m_spPrintingDC;
    int m_nCopies = 1;
    int m_nLastJobId = 0;
    EPrintError m_eLastError = PRINT_ERROR_NONE;
    std::string m_strLastError;
};
