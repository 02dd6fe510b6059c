#pragma once
// What the page-setting dialog decides, apart from its window: the printers
// it lists and the one it opens on, that printer's paper sizes and sources,
// orientation and copies, and the settings and names it hands back. It
// works on a printer access object of its own, so that nothing the user
// tries here reaches the print-preview dialog's printer before OK.

#include "platform/spooler/DevNames.h"
#include "printpreview/PrinterInfo.h"

#include <memory>
#include <string>
#include <vector>

class CPrintSetupModel
{
public:
    static constexpr int MIN_COPIES = 1;
    static constexpr int MAX_COPIES = 999;

    explicit CPrintSetupModel(std::shared_ptr<ISpooler> spooler);

    // Lists the printers and opens on the one the names block names, else
    // the one the device mode names, else the default, else the first; the
    // handed settings are applied to it (whole only when they are its own).
    // Either block may be null. False when the spooler does not answer or
    // there is no printer (GetLastError tells which).
    bool Open(const DEVMODE* devMode, const DEVNAMES* devNames, size_t devNamesBytes);

    // Another printer from the list, with its own settings; copies and
    // orientation chosen so far carry over. False when it cannot be read:
    // its lists are then empty and there is nothing to hand back.
    bool SelectPrinter(int index);
    void SelectSize(int index);
    void SelectSource(int index);
    // 2 landscape, anything else portrait.
    void SetOrientation(int orientation);
    // The copies field's text read as a signed number and held to 1..999;
    // answers the copies now set.
    int SetCopiesText(const std::string& text);

    bool HasPrinter() const { return m_kPrinter.HasPrinter(); }
    // New malloc blocks of the chosen printer's settings and names, for the
    // caller to free; null when no printer could be read.
    DEVMODE* CreateDevMode() const;
    DEVNAMES* CreateDevNames(size_t& bytes) const;

    EPrintError GetLastError() const { return m_eLastError; }

    std::vector<std::string> m_astrPrinters;
    int m_nPrinter = -1;
    std::vector<std::string> m_astrSizes;
    int m_nSize = -1;
    std::vector<std::string> m_astrSources;
    int m_nSource = -1;
    int m_nOrientation = DMORIENT_PORTRAIT;
    int m_nCopies = 1;
    // What the dialog tells about the printer: its make and model, where it
    // is, and the administrator's comment.
    std::string m_strType;
    std::string m_strWhere;
    std::string m_strComment;

private:
    // The lists, selections and numbers from the printer's settings.
    void ReadPrinter();

    CPrinterInfo m_kPrinter;
    EPrintError m_eLastError = PRINT_ERROR_NONE;
};
