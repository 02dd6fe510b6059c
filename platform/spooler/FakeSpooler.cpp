/*
 * Answers the spooler calls from a list of printers held in memory and hands out contexts that
 * record instead of printing. The settings in each SFakePrinter decide what is reported, and
 * m_bUnreachable makes every spooler call here fail. GetPrinter builds a device mode from those
 * settings, which a caller can pass on to CreateDC. CreateDC keeps the recording and a byte copy
 * of the device mode for later inspection.
 */
#include "platform/spooler/FakeSpooler.h"

#include <cstdlib>
#include <cstring>

namespace
{
SPaperSize MakePaper(const char* pcName, WORD wId, int iWidthTenths, int iLengthTenths)
{
    SPaperSize kPaper;
    kPaper.strName = pcName;
    kPaper.wId = wId;
    kPaper.kSize = {iWidthTenths, iLengthTenths};
    // Sizes come in tenths of a millimetre and are also kept in hundredths: an A4 width of 2100
    // becomes 21000. The margins of 500 are thus 5 mm on each side.
    kPaper.kSize100 = {iWidthTenths * 10, iLengthTenths * 10};
    kPaper.kMargins100 = {500, 500, 500, 500};
    kPaper.strMedia = pcName;
    return kPaper;
}
} // namespace

SFakePrinter CFakeSpooler::MakePrinter(const std::string& strName, int iDpiX, int iDpiY)
{
    SFakePrinter kPrinter;
    kPrinter.strName = strName;
    // The order matters, because GetPrinter and CreateDC fall back to the first paper, here A4.
    // The same holds in GetPrinter for the first tray and resolution.
    kPrinter.kCaps.kPapers = {MakePaper("A4", DMPAPER_A4, 2100, 2970),
                              MakePaper("Letter", DMPAPER_LETTER, 2159, 2794)};
    kPrinter.kCaps.kSources = {{"Upper", (WORD)DMBIN_UPPER, "top"},
                               {"Lower", (WORD)DMBIN_LOWER, "bottom"}};
    kPrinter.kCaps.iMinCopies = 1;
    kPrinter.kCaps.iMaxCopies = 999;
    kPrinter.kCaps.kResolutions = {{iDpiX, iDpiY}};
    return kPrinter;
}

const SFakePrinter* CFakeSpooler::Find(const std::string& strName) const
{
    // Names must match exactly, and the first of two equal names wins. The result points into
    // m_kPrinters, so it must not be kept across changes to that list.
    for (const SFakePrinter& kPrinter : m_kPrinters)
    {
        if (kPrinter.strName == strName)
            return &kPrinter;
    }
    return nullptr;
}

bool CFakeSpooler::EnumPrinters(DWORD dwFlags, std::vector<std::string>& kNames)
{
    if (m_bUnreachable)
    {
        SetError(PRINT_ERROR_SPOOLER_UNREACHABLE, "the spooler does not answer");
        return false;
    }
    ClearError();
    for (const SFakePrinter& kPrinter : m_kPrinters)
    {
        // Names are added to what kNames already holds. With both flags set a printer is still
        // added once, and with neither nothing is added, yet the call succeeds.
        if ((dwFlags & PRINTER_ENUM_LOCAL) && kPrinter.bLocal)
            kNames.push_back(kPrinter.strName);
        else if ((dwFlags & PRINTER_ENUM_CONNECTIONS) && !kPrinter.bLocal)
            kNames.push_back(kPrinter.strName);
    }
    return true;
}

bool CFakeSpooler::GetDefaultPrinter(std::string& strName)
{
    // A default that names a printer absent from the list counts as no default, and strName is
    // left as it was.
    if (m_bUnreachable || m_strDefault.empty() || !Find(m_strDefault))
    {
        SetError(m_bUnreachable ? PRINT_ERROR_SPOOLER_UNREACHABLE : PRINT_ERROR_NO_PRINTER,
                 "there is no default printer");
        return false;
    }
    strName = m_strDefault;
    return true;
}

bool CFakeSpooler::GetPrinter(const std::string& strName, PRINTER_INFO_2& kInfo)
{
    const SFakePrinter* pPrinter = m_bUnreachable ? nullptr : Find(strName);
    if (!pPrinter)
    {
        SetError(m_bUnreachable ? PRINT_ERROR_SPOOLER_UNREACHABLE : PRINT_ERROR_PRINTER_GONE,
                 "no printer of that name");
        return false;
    }
    // The block is malloc memory that ends up in kInfo.pDevMode. No failing return follows its
    // creation, so it needs no freeing here.
    DEVMODE* pDevMode = DevModeCreate(strName, pPrinter->kOptions);
    if (!pDevMode)
    {
        SetError(PRINT_ERROR_OUT_OF_MEMORY, "out of memory");
        return false;
    }
    const SPrinterCaps& kCaps = pPrinter->kCaps;
    const SPaperSize* pPaper = kCaps.kPapers.empty() ? nullptr : &kCaps.kPapers.front();
    // The first paper stands unless the code in wPaper is found; of several papers with that code
    // the last one is used. Trays are chosen the same way below.
    for (const SPaperSize& kPaper : kCaps.kPapers)
    {
        if (kPaper.wId == pPrinter->wPaper)
            pPaper = &kPaper;
    }
    if (pPaper)
        DevModeSetPaper(pDevMode, *pPaper);
    const SPaperSource* pSource = kCaps.kSources.empty() ? nullptr : &kCaps.kSources.front();
    for (const SPaperSource& kSource : kCaps.kSources)
    {
        if (kSource.wId == pPrinter->wSource)
            pSource = &kSource;
    }
    if (pSource)
        DevModeSetSource(pDevMode, *pSource);
    // These two need no marking in dmFields, since DevModeCreate has already marked them.
    pDevMode->dmOrientation = pPrinter->sOrientation;
    pDevMode->dmCopies = pPrinter->sCopies;
    POINT kDpi = pPrinter->kResolution;
    // A width of zero or less means no resolution was chosen, so the first offered one is used. If
    // there is none either, the fields stay unmarked.
    if (kDpi.x <= 0 && !kCaps.kResolutions.empty())
        kDpi = kCaps.kResolutions.front();
    if (kDpi.x > 0)
    {
        pDevMode->dmFields |= DM_PRINTQUALITY | DM_YRESOLUTION;
        pDevMode->dmPrintQuality = (short)kDpi.x;
        pDevMode->dmYResolution = (short)kDpi.y;
    }

    // kInfo is first touched here, after the last failure check, so a failed call leaves the
    // caller's values alone.
    kInfo = PRINTER_INFO_2();
    kInfo.strPrinterName = strName;
    kInfo.strPortName = "fake:" + strName;
    kInfo.strDriverName = pPrinter->strDriver;
    kInfo.pDevMode = pDevMode;
    kInfo.Attributes = pPrinter->bLocal ? PRINTER_ATTRIBUTE_LOCAL : PRINTER_ATTRIBUTE_NETWORK;
    ClearError();
    return true;
}

bool CFakeSpooler::GetCapabilities(const std::string& strName, SPrinterCaps& kCaps)
{
    const SFakePrinter* pPrinter = m_bUnreachable ? nullptr : Find(strName);
    if (!pPrinter || pPrinter->bCapsFail)
    {
        SetError(pPrinter ? PRINT_ERROR_PRINTER_GONE : PRINT_ERROR_SPOOLER_UNREACHABLE,
                 "what the printer offers cannot be read");
        return false;
    }
    kCaps = pPrinter->kCaps;
    ClearError();
    return true;
}

std::unique_ptr<CPrinterDC> CFakeSpooler::CreateDC(const std::string& strName,
                                                   const DEVMODE* pDevMode)
{
    const SFakePrinter* pPrinter = m_bUnreachable ? nullptr : Find(strName);
    // A name in m_kGone fails only in this call, so a printer can be listed and described and
    // still give no context.
    if (!pPrinter || m_kGone.count(strName))
    {
        SetError(m_bUnreachable ? PRINT_ERROR_SPOOLER_UNREACHABLE : PRINT_ERROR_PRINTER_GONE,
                 "the printer is not there");
        return nullptr;
    }
    const SPaperSize* pPaper = FindPaper(pPrinter->kCaps, pDevMode);
    // When no paper is found for the device mode, the first one is used, so only a printer without
    // papers fails below.
    if (!pPaper && !pPrinter->kCaps.kPapers.empty())
        pPaper = &pPrinter->kCaps.kPapers.front();
    if (!pPaper)
    {
        SetError(PRINT_ERROR_NO_PAPER_SIZE, "the printer offers no paper size");
        return nullptr;
    }
    const SPageMetrics kMetrics = MetricsForPaper(*pPaper, pPrinter->kCaps, pDevMode);
    auto pRecording = std::make_shared<SPrinterRecording>();
    // The list shares ownership of the recording, which can therefore still be read after the
    // context is destroyed.
    m_kRecordings.push_back(pRecording);
    const size_t uiBytes = DevModeBytes(pDevMode);
    // The bytes are copied, so later changes to the caller's block do not show. A null device mode
    // has length 0 and adds an empty entry, which keeps these entries in step with m_kRecordings.
    m_kContextDevModes.emplace_back((const unsigned char*)pDevMode,
                                    (const unsigned char*)pDevMode + uiBytes);
    ++m_iContextsMade;
    ClearError();
    // The job number advances for each context made, whether or not it ever starts a document;
    // failed calls use none up.
    return std::make_unique<CRecordingPrinterDC>(kMetrics, pRecording, m_kFailures, m_iNextJobId++);
}
