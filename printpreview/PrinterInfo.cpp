/*
 * Keeps one printer's description and its malloc device mode, and lets callers read its paper
 * lists, change its settings and print with them. Selecting a printer comes first, because it
 * supplies the held block that the setters write to and that new contexts are made from. Reading
 * the sizes or sources also stores the codes that a later choice by index looks up, so a list has
 * to be read before one of its entries can be set. A document runs from StartDoc to EndDoc or
 * AbortDoc, and both of these drop the printing context.
 */
#include "printpreview/PrinterInfo.h"

#include <cstdlib>

namespace
{
constexpr const char* DOCUMENT_NAME = "Plennix Print";
} // namespace

CPrinterInfo::CPrinterInfo(std::shared_ptr<ISpooler> spooler) : m_spSpooler(std::move(spooler)) {}

CPrinterInfo::~CPrinterInfo()
{
    // A document neither ended nor aborted by now is cancelled rather than handed over.
    if (m_spPrintingDC && m_spPrintingDC->IsPrinting())
        m_spPrintingDC->AbortDoc();
    ReleaseInfo();
}

void CPrinterInfo::ReleaseInfo()
{
    free(m_pDevMode);
    m_pDevMode = nullptr;
    // The description's pDevMode is the block just freed, so it has to be cleared along with the
    // pointer.
    m_kInfo = PRINTER_INFO_2();
}

void CPrinterInfo::TakeErrorFrom(const ISpooler& spooler)
{
    m_eLastError = spooler.GetLastError();
    m_strLastError = spooler.GetLastErrorText();
}

void CPrinterInfo::TakeErrorFrom(const CPrinterDC& dc)
{
    m_eLastError = dc.GetLastError();
    m_strLastError = dc.GetLastErrorText();
}

bool CPrinterInfo::EnumPrinters(std::vector<std::string>& names, int& count)
{
    count = 0;
    if (!m_spSpooler)
        return false;
    // The caller's vector may already hold names; only those appended here are counted.
    const size_t before = names.size();
    const bool local = m_spSpooler->EnumPrinters(PRINTER_ENUM_LOCAL, names);
    const bool remote = local && m_spSpooler->EnumPrinters(PRINTER_ENUM_CONNECTIONS, names);
    count = (int)(names.size() - before);
    if (!local || !remote)
    {
        TakeErrorFrom(*m_spSpooler);
        return false;
    }
    // An empty list still answers true, so callers tell it by the count or by
    // PRINT_ERROR_NO_PRINTER.
    m_eLastError = count > 0 ? PRINT_ERROR_NONE : PRINT_ERROR_NO_PRINTER;
    m_strLastError.clear();
    return true;
}

bool CPrinterInfo::GetDefaultPrinter(std::string& name)
{
    if (!m_spSpooler || !m_spSpooler->GetDefaultPrinter(name))
    {
        if (m_spSpooler)
            TakeErrorFrom(*m_spSpooler);
        return false;
    }
    return true;
}

int CPrinterInfo::FindPrinter(const std::vector<std::string>& names, const std::string& name)
{
    for (const std::string& entry : names)
    {
        if (entry == name)
            return 1;
    }
    return 0;
}

bool CPrinterInfo::SelectPrinter(const std::string& name)
{
    // The name is kept even when the read below fails; CreateMetricsDC uses it to tell a vanished
    // printer from none chosen.
    m_strPrinterName = name;
    ReleaseInfo();
    m_kSourceIds.clear();
    m_kPaperIds.clear();
    m_kPaperSizes.clear();
    m_uiSourceNames = m_uiPaperNames = 0;
    if (!m_spSpooler)
        return false;
    PRINTER_INFO_2 info;
    if (!m_spSpooler->GetPrinter(name, info) || !info.pDevMode)
    {
        free(info.pDevMode);
        TakeErrorFrom(*m_spSpooler);
        return false;
    }
    m_kInfo = info;
    // This object owns the block from here on, and ReleaseInfo frees it.
    m_pDevMode = info.pDevMode;
    // Copies start at 1 and follow the device mode only once one is stored.
    m_nCopies = 1;
    m_eLastError = PRINT_ERROR_NONE;
    m_strLastError.clear();
    return true;
}

bool CPrinterInfo::GetPrinterInfo(PRINTER_INFO_2& info) const
{
    if (!m_pDevMode)
        return false;
    info = m_kInfo;
    return true;
}

void CPrinterInfo::SetPrinterInfo(const PRINTER_INFO_2& info)
{
    if (!m_pDevMode)
        return;
    // The held block stays where it is, so pointers given out by GetPrinterInfo remain good.
    // Settings from another block are applied into it; when the caller passes the held pointer
    // back, its edits are already there.
    DEVMODE* held = m_pDevMode;
    m_kInfo = info;
    m_kInfo.pDevMode = held;
    if (info.pDevMode && info.pDevMode != held)
        DevModeApplySaved(held, info.pDevMode);
    m_nCopies = held->dmCopies;
}

bool CPrinterInfo::ReadCaps(SPrinterCaps& caps)
{
    if (!m_pDevMode || !m_spSpooler)
        return false;
    if (!m_spSpooler->GetCapabilities(m_strPrinterName, caps))
    {
        TakeErrorFrom(*m_spSpooler);
        return false;
    }
    return true;
}

void CPrinterInfo::GetPaperSources(std::vector<std::string>& names, int& index)
{
    names.clear();
    m_kSourceIds.clear();
    m_uiSourceNames = 0;
    SPrinterCaps caps;
    if (!ReadCaps(caps))
        return;
    for (const SPaperSource& source : caps.kSources)
    {
        if (source.strName.empty())
            break;
        names.push_back(source.strName);
    }
    // Names stop at the first empty one while codes are kept for all sources. Sources named A,
    // (empty), C give one name and three codes, and SetPaperSource then accepts only index 0.
    m_uiSourceNames = names.size();
    for (const SPaperSource& source : caps.kSources)
        m_kSourceIds.push_back(source.wId);

    int found = -1;
    for (size_t i = 0; i < m_kSourceIds.size(); ++i)
    {
        // The device mode holds the code as a signed short: 40000 is stored as -25536, and would
        // not equal the WORD without the cast.
        if (m_kSourceIds[i] == (WORD)m_pDevMode->dmDefaultSource)
            found = (int)i;
    }
    // A tray the printer does not offer selects the first entry, without looking for the automatic
    // one.
    if (found < 0)
    {
        index = 0;
        return;
    }
    index = found;
    // The automatic tray takes over whenever the current one was found.
    for (size_t i = 0; i < m_kSourceIds.size(); ++i)
    {
        if (m_kSourceIds[i] == (WORD)DMBIN_AUTO)
            index = (int)i;
    }
}

void CPrinterInfo::GetPaperSizes(std::vector<std::string>& names, int& index)
{
    names.clear();
    m_kPaperIds.clear();
    m_kPaperSizes.clear();
    m_uiPaperNames = 0;
    SPrinterCaps caps;
    if (!ReadCaps(caps))
        return;
    for (const SPaperSize& paper : caps.kPapers)
    {
        if (paper.strName.empty())
            break;
        names.push_back(paper.strName);
    }
    m_uiPaperNames = names.size();

    const std::string form = DevModeGetFormName(m_pDevMode);
    index = 0;
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (names[i] == form)
            index = (int)i;
    }
    for (const SPaperSize& paper : caps.kPapers)
    {
        m_kPaperIds.push_back(paper.wId);
        m_kPaperSizes.push_back(paper.kSize);
    }
    // The code decides over the name when the printer gives codes.
    if (!m_kPaperIds.empty())
    {
        // Starting from 0 again, a code that no paper has selects the first entry; among
        // duplicates the last one wins.
        index = 0;
        for (size_t i = 0; i < m_kPaperIds.size(); ++i)
        {
            if (m_kPaperIds[i] == (WORD)m_pDevMode->dmPaperSize)
                index = (int)i;
        }
    }
}

int CPrinterInfo::GetOrientation() const
{
    // 0 is neither portrait (1) nor landscape (2), so it marks the absence of a printer.
    return m_pDevMode ? m_pDevMode->dmOrientation : 0;
}

void CPrinterInfo::SetCopies(int copies)
{
    if (!m_pDevMode)
        return;
    // Readers of a DEVMODE take a member as set only when its dmFields bit is on, so each setter
    // here turns on the bit along with the value.
    m_pDevMode->dmFields |= DM_COPIES;
    m_pDevMode->dmCopies = (short)copies;
    m_nCopies = copies;
}

void CPrinterInfo::SetOrientation(int orientation)
{
    if (!m_pDevMode)
        return;
    m_pDevMode->dmFields |= DM_ORIENTATION;
    m_pDevMode->dmOrientation =
        orientation == DMORIENT_LANDSCAPE ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
}

bool CPrinterInfo::SetPaperSize(int index)
{
    // Until GetPaperSizes has run for the current printer the counts are 0, so every index is
    // refused.
    if (!m_pDevMode || index < 0 || (size_t)index >= m_uiPaperNames ||
        (size_t)index >= m_kPaperIds.size() || (size_t)index >= m_kPaperSizes.size())
        return false;
    m_pDevMode->dmFields |= DM_PAPERSIZE;
    m_pDevMode->dmPaperSize = (short)m_kPaperIds[index];
    // The dimensions are written with the code, so that those of the previous paper do not linger
    // beside it.
    m_pDevMode->dmPaperWidth = (short)m_kPaperSizes[index].x;
    m_pDevMode->dmPaperLength = (short)m_kPaperSizes[index].y;
    return true;
}

bool CPrinterInfo::SetPaperSource(int index)
{
    if (!m_pDevMode || index < 0 || (size_t)index >= m_uiSourceNames ||
        (size_t)index >= m_kSourceIds.size())
        return false;
    m_pDevMode->dmFields |= DM_DEFAULTSOURCE;
    m_pDevMode->dmDefaultSource = (short)m_kSourceIds[index];
    return true;
}

std::unique_ptr<CPrinterDC> CPrinterInfo::CreateMetricsDC()
{
    if (!m_pDevMode || !m_spSpooler)
    {
        // A printer that was chosen but could not be read has gone since.
        m_eLastError = m_strPrinterName.empty() ? PRINT_ERROR_NO_PRINTER : PRINT_ERROR_PRINTER_GONE;
        m_strLastError = m_strPrinterName.empty()
                             ? "no printer is selected"
                             : "the printer " + m_strPrinterName + " cannot be read";
        return nullptr;
    }
    std::unique_ptr<CPrinterDC> dc = m_spSpooler->CreateDC(m_strPrinterName, m_pDevMode);
    if (!dc)
        TakeErrorFrom(*m_spSpooler);
    return dc;
}

bool CPrinterInfo::StartDoc()
{
    // Cleared first, so that a failed start does not leave the previous job's number behind.
    m_nLastJobId = 0;
    m_spPrintingDC = CreateMetricsDC();
    if (!m_spPrintingDC)
        return false;
    // This mode lets window and viewport extents be set freely for each axis.
    m_spPrintingDC->SetMapMode(MM_ANISOTROPIC);
    DOCINFO info;
    info.strDocName = DOCUMENT_NAME;
    info.strDatatype = "PDF";
    const int job = m_spPrintingDC->StartDoc(info);
    if (job <= 0)
    {
        // The error is held by the context, so it must be read before the reset destroys it.
        TakeErrorFrom(*m_spPrintingDC);
        m_spPrintingDC.reset();
        return false;
    }
    m_nLastJobId = job;
    return true;
}

bool CPrinterInfo::EndDoc()
{
    if (!m_spPrintingDC)
        return false;
    const bool ended = m_spPrintingDC->EndDoc() > 0;
    if (!ended)
        TakeErrorFrom(*m_spPrintingDC);
    // The context goes even when ending failed, so a second EndDoc answers false and a retry needs
    // a new StartDoc.
    m_spPrintingDC.reset();
    return ended;
}

void CPrinterInfo::AbortDoc()
{
    if (!m_spPrintingDC)
        return;
    m_spPrintingDC->AbortDoc();
    m_spPrintingDC.reset();
}

void CPrinterInfo::GetPageMetrics(const CPrinterDC& dc, SIZE& page, RECT& margins)
{
    const int64_t dpiX = dc.GetDeviceCaps(LOGPIXELSX), dpiY = dc.GetDeviceCaps(LOGPIXELSY);
    page = {0, 0};
    margins = {0, 0, 0, 0};
    // One unusable resolution leaves both page and margins at zero and avoids dividing by it.
    if (dpiX <= 0 || dpiY <= 0)
        return;
    page.cx = (LONG)(dc.GetDeviceCaps(PHYSICALWIDTH) * 1000 / dpiX);
    page.cy = (LONG)(dc.GetDeviceCaps(PHYSICALHEIGHT) * 1000 / dpiY);
    margins.left = (LONG)(dc.GetDeviceCaps(PHYSICALOFFSETX) * 1000 / dpiX);
    margins.top = (LONG)(dc.GetDeviceCaps(PHYSICALOFFSETY) * 1000 / dpiY);
    // Right and bottom are what remains of the page. With 300 dpi, a width of 2550, an offset of
    // 75 and 2400 printable pixels, the page is 8500, left is 250 and right is 8500 - 8000 - 250 =
    // 250.
    margins.right = (LONG)(page.cx - dc.GetDeviceCaps(HORZRES) * 1000 / dpiX - margins.left);
    margins.bottom = (LONG)(page.cy - dc.GetDeviceCaps(VERTRES) * 1000 / dpiY - margins.top);
}
