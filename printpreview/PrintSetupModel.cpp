/*
 * Keeps the state of a page-setting dialog: the printer list, the chosen printer and its paper,
 * orientation and copies. Open chooses the printer from the settings passed in, and SelectPrinter
 * switches to another while carrying the settings along. Both end in ReadPrinter, which refreshes
 * the members from the printer object, the holder of the actual settings. The setters write to
 * that object at once, so CreateDevMode and CreateDevNames can hand out the result at the end.
 */
#include "printpreview/PrintSetupModel.h"

#include <algorithm>
#include <cstdlib>

CPrintSetupModel::CPrintSetupModel(std::shared_ptr<ISpooler> spooler)
    : m_kPrinter(std::move(spooler))
{
}

// Collects printer names in order of preference and takes the first one that is listed. Names are
// compared exactly, letter case included.
bool CPrintSetupModel::Open(const DEVMODE* devMode, const DEVNAMES* devNames, size_t devNamesBytes)
{
    m_astrPrinters.clear();
    m_nPrinter = -1;
    int count = 0;
    const bool listed = m_kPrinter.EnumPrinters(m_astrPrinters, count);
    if (!listed || count == 0)
    {
        m_eLastError = listed ? PRINT_ERROR_NO_PRINTER : m_kPrinter.GetLastError();
        return false;
    }
    m_eLastError = PRINT_ERROR_NONE;

    // The names block first, then the settings' own printer, then the
    // user's default, then the first listed.
    std::vector<std::string> candidates;
    std::string driver, device, port;
    if (devNames && DevNamesRead(devNames, devNamesBytes, driver, device, port))
        candidates.push_back(device);
    if (devMode)
        candidates.push_back(DevModeGetDeviceName(devMode));
    std::string fallback;
    if (m_kPrinter.GetDefaultPrinter(fallback))
        candidates.push_back(fallback);
    candidates.push_back(m_astrPrinters.front());
    for (const std::string& name : candidates)
    {
        auto it = std::find(m_astrPrinters.begin(), m_astrPrinters.end(), name);
        if (!name.empty() && it != m_astrPrinters.end())
        {
            m_nPrinter = (int)(it - m_astrPrinters.begin());
            break;
        }
    }
    // Reached only when no candidate matched, which takes an empty first name, as that name is
    // itself a candidate.
    if (m_nPrinter < 0)
        m_nPrinter = 0;
    m_kPrinter.SelectPrinter(m_astrPrinters[m_nPrinter]);
    PRINTER_INFO_2 info;
    if (devMode && m_kPrinter.GetPrinterInfo(info))
    {
        info.pDevMode = const_cast<DEVMODE*>(devMode);
        m_kPrinter.SetPrinterInfo(info);
    }
    // Comes last, so the members show the printer with the caller's settings already on it.
    ReadPrinter();
    return true;
}

bool CPrintSetupModel::SelectPrinter(int index)
{
    if (index < 0 || index >= (int)m_astrPrinters.size())
        return false;
    // Duplicated before the switch, while the printer object still has the settings of the old
    // printer.
    DEVMODE* carried = DevModeDuplicate(m_kPrinter.GetDevMode());
    if (carried)
    {
        // What the user chose here, whatever the printer's own say.
        carried->dmFields |= DM_COPIES | DM_ORIENTATION;
        carried->dmCopies = (short)m_nCopies;
        carried->dmOrientation = (short)m_nOrientation;
    }
    // The index moves even if the new printer cannot be read; the return value and m_eLastError
    // tell that.
    m_nPrinter = index;
    const bool read = m_kPrinter.SelectPrinter(m_astrPrinters[index]);
    PRINTER_INFO_2 info;
    if (read && carried && m_kPrinter.GetPrinterInfo(info))
    {
        info.pDevMode = carried;
        m_kPrinter.SetPrinterInfo(info);
    }
    // Freed on every path from here; free accepts null when no duplicate was made.
    free(carried);
    m_eLastError = read ? PRINT_ERROR_NONE : m_kPrinter.GetLastError();
    ReadPrinter();
    return read;
}

void CPrintSetupModel::ReadPrinter()
{
    m_astrSizes.clear();
    m_astrSources.clear();
    // Everything is emptied first, so an unreadable printer shows no lists, texts or selections.
    // Orientation and copies keep their last values then.
    m_nSize = m_nSource = -1;
    m_strType.clear();
    m_strWhere.clear();
    m_strComment.clear();
    PRINTER_INFO_2 info;
    if (!m_kPrinter.GetPrinterInfo(info))
        return;
    m_strType = info.strDriverName;
    // The port stands in for a printer without a location.
    m_strWhere = info.strLocation.empty() ? info.strPortName : info.strLocation;
    m_strComment = info.strComment;

    int index = 0;
    m_kPrinter.GetPaperSizes(m_astrSizes, index);
    m_nSize = index >= 0 && index < (int)m_astrSizes.size() ? index : -1;
    index = 0;
    m_kPrinter.GetPaperSources(m_astrSources, index);
    m_nSource = index >= 0 && index < (int)m_astrSources.size() ? index : -1;
    m_nOrientation =
        m_kPrinter.GetOrientation() == DMORIENT_LANDSCAPE ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    m_nCopies = std::clamp((int)info.pDevMode->dmCopies, MIN_COPIES, MAX_COPIES);
}

// The selection moves only if the printer object accepts the index; otherwise the old one stays.
void CPrintSetupModel::SelectSize(int index)
{
    if (m_kPrinter.SetPaperSize(index))
        m_nSize = index;
}

void CPrintSetupModel::SelectSource(int index)
{
    if (m_kPrinter.SetPaperSource(index))
        m_nSource = index;
}

void CPrintSetupModel::SetOrientation(int orientation)
{
    // Anything other than landscape counts as portrait.
    m_nOrientation = orientation == DMORIENT_LANDSCAPE ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    m_kPrinter.SetOrientation(m_nOrientation);
}

int CPrintSetupModel::SetCopiesText(const std::string& text)
{
    char* end = nullptr;
    long value = strtol(text.c_str(), &end, 10);
    if (end == text.c_str())
        value = 0;
    // Text without a number counts as 0 and so becomes 1; "5000" becomes 999.
    m_nCopies = (int)std::clamp<long>(value, MIN_COPIES, MAX_COPIES);
    m_kPrinter.SetCopies(m_nCopies);
    return m_nCopies;
}

// The result is a separate duplicate, so it stays valid when the model changes; the caller has to
// free it.
DEVMODE* CPrintSetupModel::CreateDevMode() const
{
    return DevModeDuplicate(m_kPrinter.GetDevMode());
}

DEVNAMES* CPrintSetupModel::CreateDevNames(size_t& bytes) const
{
    // Set first, so the size is 0 when the printer cannot be read and null is returned.
    bytes = 0;
    PRINTER_INFO_2 info;
    if (!m_kPrinter.GetPrinterInfo(info))
        return nullptr;
    return DevNamesCreate(info.strDriverName, info.strPrinterName, info.strPortName, bytes);
}
