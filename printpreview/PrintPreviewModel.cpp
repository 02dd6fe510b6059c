/*
 * Holds the choices of the print preview and turns them into a print job. Open picks a printer,
 * merges the saved settings into it and fills the choices through FirstPrinterChange;
 * ConfirmPageSetting does the same for a newly chosen printer through PrinterChange. The setters
 * mostly just store a value. RefreshPreview and Print hand all stored values to the one shared job
 * through SetUpJob, so a choice takes effect at the next of these calls. Open has to succeed
 * before the others have a printer to work with.
 */
#include "printpreview/PrintPreviewModel.h"

#include "printpreview/PrinterSetupExchange.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace
{
// Changes only a to z, whatever the locale; other bytes, such as those of accented letters, have
// to match exactly.
char ToUpperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c;
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    // The lengths are compared first, as std::equal takes no end for the second range and would
    // read past a shorter b.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char x, char y) { return ToUpperAscii(x) == ToUpperAscii(y); });
}

// The last entry equal to name, letter case ignored; -1 for none.
int FindLastNoCase(const std::vector<std::string>& names, const std::string& name)
{
    // The loop does not stop at a match, so a later one wins: looking for "A4" in "A4", "Letter",
    // "a4" gives 2.
    int found = -1;
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (EqualNoCase(names[i], name))
            found = (int)i;
    }
    return found;
}
} // namespace

CPrintPreviewModel::CPrintPreviewModel(std::shared_ptr<ISpooler> spooler)
    : m_spPrintJob(std::make_unique<CPrintJob>(std::move(spooler))), m_kPreview(PS_HEAP)
{
}

// Codes without a case of their own, PRINT_ERROR_NO_PICTURE among them, share the general page
// text.
const char* CPrintPreviewModel::ErrorKey(EPrintError error)
{
    switch (error)
    {
    case PRINT_ERROR_NONE:
        return "";
    case PRINT_ERROR_SPOOLER_UNREACHABLE:
        return "IDS_PD_ERR_SCHEDULER";
    case PRINT_ERROR_NO_PRINTER:
        return "IDS_PD_NO_PRINTER";
    case PRINT_ERROR_PRINTER_GONE:
        return "IDS_PD_ERR_PRINTER_GONE";
    case PRINT_ERROR_NO_PAPER_SIZE:
        return "IDS_PD_ERR_NO_PAPER";
    case PRINT_ERROR_JOB_REFUSED:
        return "IDS_PD_ERR_JOB";
    default:
        return "IDS_PD_ERR_PAGE";
    }
}

void CPrintPreviewModel::Fail(EPrintError error, const std::string& text)
{
    m_eLastError = error;
    m_strLastError = text;
}

// The steps build on each other: list, choose and select a printer, put the saved settings onto
// it, and only then fill the choices, which read the printer's settings wherever nothing was
// saved.
bool CPrintPreviewModel::Open(const _PRINTER_SETUP& settings, bool cropExist)
{
    m_eLastError = PRINT_ERROR_NONE;
    m_strLastError.clear();
    m_bCropExist = cropExist;
    m_astrPrinters.clear();
    CPrintJob& job = *m_spPrintJob;
    // A failed listing and an empty one are kept apart: the first passes on the printer access's
    // own error, the second is reported as no printer.
    if (!job.EnumPrinters(m_astrPrinters, m_nPrinterCount))
    {
        Fail(job.GetPrinterAccess().GetLastError(), job.GetPrinterAccess().GetLastErrorText());
        return false;
    }
    if (m_nPrinterCount == 0)
    {
        Fail(PRINT_ERROR_NO_PRINTER, "no printer is installed");
        return false;
    }
    m_bSelectedAreaEnabled = cropExist;

    // Saved, else default, else first.
    m_strSavedPrinter = settings.strPrinterName;
    std::string printer;
    if (!m_strSavedPrinter.empty() && CPrintJob::FindPrinter(m_astrPrinters, m_strSavedPrinter))
        printer = m_strSavedPrinter;
    else
    {
        std::string name;
        // The first listed printer is the starting value, and a default printer replaces it if
        // there is one.
        printer = m_astrPrinters.front();
        if (job.GetDefaultPrinter(name))
            printer = name;
    }
    m_strPrinter = printer;
    job.SelectPrinter(printer);

    // Without valid saved settings the members are left as they are. On a new model, orientation
    // is then 0, which makes FirstPrinterChange ask the printer.
    if (settings.bDevModeValid == 1)
    {
        m_strSavedSize = settings.strPaperSize;
        m_strSavedSource = settings.strPaperSource;
        m_nCopies = settings.nCopies;
        m_nPrintArea = settings.nPrintArea;
        m_nScaling = settings.nScaling;
        m_nOrientation = settings.nOrientation;
        PRINTER_INFO_2 info;
        // A saved block whose dmSize differs from this build's DEVMODE is not applied; the names
        // and numbers taken above still count.
        if (settings.pDevMode && settings.pDevMode->dmSize == sizeof(DEVMODE) &&
            job.GetPrinterInfo(info))
        {
            // Whole only onto the printer they were saved for.
            DevModeApplySaved(info.pDevMode, settings.pDevMode);
            job.SetPrinterInfo(info);
        }
    }
    if (cropExist)
        m_nPrintArea = PRINT_AREA_SELECTED;
    FirstPrinterChange();
    return true;
}

// Fills both lists and picks an entry in each. A saved name that this printer does not list gives
// -1 rather than the printer's own entry, and SetUpJob then sets nothing for it. An index past the
// end gives -1 too: 5 in a list of 4.
void CPrintPreviewModel::FillChoices(bool bySavedNames)
{
    CPrintJob& job = *m_spPrintJob;
    int index = 0;
    job.GetPaperSources(m_astrSources, index);
    m_bSourceEnabled = !m_astrSources.empty();
    // With no name saved (a first print), the list shows what the printer's
    // settings name: what the print uses when nothing is chosen.
    if (!m_bSourceEnabled)
        m_nSourceSelection = -1;
    else if (bySavedNames && !m_strSavedSource.empty())
        m_nSourceSelection = FindLastNoCase(m_astrSources, m_strSavedSource);
    else
        m_nSourceSelection = index < (int)m_astrSources.size() ? index : -1;

    // Reset so that the source's index cannot pass for a paper size.
    index = 0;
    job.GetPaperSizes(m_astrSizes, index);
    m_bSizeEnabled = !m_astrSizes.empty();
    if (!m_bSizeEnabled)
        m_nSizeSelection = -1;
    else if (bySavedNames && !m_strSavedSize.empty())
        m_nSizeSelection = FindLastNoCase(m_astrSizes, m_strSavedSize);
    else
        m_nSizeSelection = index < (int)m_astrSizes.size() ? index : -1;
}

void CPrintPreviewModel::FirstPrinterChange()
{
    CPrintJob& job = *m_spPrintJob;
    FillChoices(true);

    int orientation = m_nOrientation;
    // Values below 1 mean nothing was saved, so the printer's own setting is used; the same goes
    // for the copies below.
    if (orientation < 1)
        orientation = job.GetOrientation();
    SetOrientation(orientation == DMORIENT_LANDSCAPE ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT);
    m_nOrientation = orientation;

    int copies = m_nCopies;
    if (copies < 1)
        copies = job.GetCopies();
    // Held to the range the dialog offers: a saved 1200 becomes 999.
    m_nCopies = std::clamp(copies, MIN_COPIES, MAX_COPIES);
    job.SetCopies(m_nCopies);

    // A value that is neither of the two fitting modes becomes scaling off.
    SetScaling(m_nScaling == SCALING_FIT_TO_PAPER || m_nScaling == SCALING_FULL_SIZE_PHOTO
                   ? m_nScaling
                   : SCALING_OFF);
    SetPrintArea(m_bCropExist ? PRINT_AREA_SELECTED : PRINT_AREA_ALL);
}

// Unlike FirstPrinterChange, this takes orientation and copies from the printer's settings and
// ignores the saved ones. Scaling is the choice that carries over.
void CPrintPreviewModel::PrinterChange()
{
    CPrintJob& job = *m_spPrintJob;
    FillChoices(false);
    SetOrientation(job.GetOrientation() == DMORIENT_LANDSCAPE ? DMORIENT_LANDSCAPE
                                                              : DMORIENT_PORTRAIT);
    m_nCopies = std::clamp(job.GetCopies(), MIN_COPIES, MAX_COPIES);
    SetScaling(m_nScaling == SCALING_FIT_TO_PAPER || m_nScaling == SCALING_FULL_SIZE_PHOTO
                   ? m_nScaling
                   : SCALING_OFF);
    SetPrintArea(m_bCropExist ? PRINT_AREA_SELECTED : PRINT_AREA_ALL);
}

void CPrintPreviewModel::SetOrientation(int orientation)
{
    m_nOrientation = orientation;
}

void CPrintPreviewModel::SetScaling(int scaling)
{
    m_nScaling = scaling;
}

void CPrintPreviewModel::SetPrintArea(int area)
{
    // Without a selected-area picture there is nothing else to print.
    m_nPrintArea =
        (area == PRINT_AREA_SELECTED && m_bCropExist) ? PRINT_AREA_SELECTED : PRINT_AREA_ALL;
}

void CPrintPreviewModel::SelectSize(int index)
{
    // An index outside the list becomes -1, so a selection of 0 or more can be used as an index
    // without another check.
    m_nSizeSelection = index >= 0 && index < (int)m_astrSizes.size() ? index : -1;
}

void CPrintPreviewModel::SelectSource(int index)
{
    m_nSourceSelection = index >= 0 && index < (int)m_astrSources.size() ? index : -1;
}

// Reads the leading number and ignores what follows: "12abc" gives 12, while "" and "-5" end at 1.
int CPrintPreviewModel::SetCopiesText(const std::string& text)
{
    // A signed number after optional blanks; anything else reads as 0.
    errno = 0;
    char* end = nullptr;
    long value = strtol(text.c_str(), &end, 10);
    if (end == text.c_str())
        value = 0;
    // Clamped as a long before the cast, so a number too big for an int becomes 999 instead of
    // wrapping.
    m_nCopies = (int)std::clamp<long>(value, MIN_COPIES, MAX_COPIES);
    m_spPrintJob->SetCopies(m_nCopies);
    return m_nCopies;
}

// Half of the spare room goes before the page on each axis: in an area from 10 to 210, a page 140
// wide starts at 10 + 60 / 2 = 40.
POINT CPrintPreviewModel::CenterInRect(const RECT& area, int width, int height)
{
    const int areaW = area.right - area.left, areaH = area.bottom - area.top;
    return {area.left + std::abs(areaW - width) / 2, area.top + std::abs(areaH - height) / 2};
}

// Prepares the job from the stored choices. The picture is what gets drawn, and sized supplies the
// resolution: the preview draws a small picture but is laid out like the full one.
void CPrintPreviewModel::SetUpJob(const KD::CImage* picture, const KD::CImage* sized)
{
    CPrintJob& job = *m_spPrintJob;
    // The job is shared by preview and print, so pictures from an earlier call go first.
    job.ClearImages();
    job.AddImage(picture, std::string());
    job.SetDpi(sized->m_kPixels.m_iDpiX, sized->m_kPixels.m_iDpiY);
    // At -1 nothing is set, and the printer's own source stays in force; the paper size works the
    // same way.
    if (m_nSourceSelection >= 0)
        job.SetPaperSource(m_nSourceSelection);
    if (m_nSizeSelection >= 0)
        job.SetPaperSize(m_nSizeSelection);
    job.SetGrid(1, 1);
    job.SetCopies(m_nCopies);
    job.SetOrientation(m_nOrientation);
    job.SetScaling(m_nScaling);
    job.SetPrintArea(m_nPrintArea);
    job.SetCaptions(false);
}

bool CPrintPreviewModel::RefreshPreview(KD::CImage* const slots[4], const RECT& previewRect)
{
    const bool selected = m_nPrintArea == PRINT_AREA_SELECTED;
    // Slots 2 and 3 hold the preview pictures of the whole and the selected area, slots 0 and 1
    // the full ones in the same order.
    const KD::CImage* drawn = slots[selected ? 3 : 2];
    const KD::CImage* sized = slots[selected ? 1 : 0];
    if (!drawn || !sized || drawn->m_kPixels.m_iHeight <= 0)
        return false;
    SetUpJob(drawn, sized);
    const bool rendered = m_spPrintJob->RenderPreview(previewRect, sized->m_kPixels.m_iWidth,
                                                      sized->m_kPixels.m_iHeight);
    // Cleared before the result is looked at, so a failed rendering leaves no picture in the job
    // either.
    m_spPrintJob->ClearImages();
    if (!rendered || !m_spPrintJob->GetPreviewImage(&m_kPreview))
    {
        Fail(m_spPrintJob->GetLastError(), m_spPrintJob->GetLastErrorText());
        return false;
    }
    m_ptPreview =
        CenterInRect(previewRect, m_kPreview.m_kPixels.m_iWidth, m_kPreview.m_kPixels.m_iHeight);
    return true;
}

bool CPrintPreviewModel::Print(KD::CImage* const slots[4])
{
    const KD::CImage* picture = slots[m_nPrintArea == PRINT_AREA_SELECTED ? 1 : 0];
    if (!picture || !picture->HasPixels())
    {
        Fail(PRINT_ERROR_NO_PICTURE, "there is no picture to print");
        return false;
    }
    // Here the full picture is both drawn and measured.
    SetUpJob(picture, picture);
    if (!m_spPrintJob->Print(picture->m_kPixels.m_iWidth, picture->m_kPixels.m_iHeight))
    {
        // The job keeps its picture until the dialog goes.
        Fail(m_spPrintJob->GetLastError(), m_spPrintJob->GetLastErrorText());
        return false;
    }
    m_spPrintJob->ClearImages();
    return true;
}

bool CPrintPreviewModel::ConfirmPageSetting(const std::string& printer, const DEVMODE* chosen,
                                            _PRINTER_SETUP& memberSettings)
{
    CPrintJob& job = *m_spPrintJob;
    m_strPrinter = printer;
    job.SelectPrinter(printer);
    PRINTER_INFO_2 info;
    // Without chosen settings the printer keeps its own.
    if (chosen && job.GetPrinterInfo(info))
    {
        DevModeApplySaved(info.pDevMode, chosen);
        job.SetPrinterInfo(info);
        m_nCopies = std::clamp((int)info.pDevMode->dmCopies, MIN_COPIES, MAX_COPIES);
    }
    // Comes after the settings are applied, because it reads orientation, copies and the list
    // entries back from the job.
    PrinterChange();

    // The choices of this moment with a fresh copy of the printer's
    // settings; the reserved numbers ride along from the member settings.
    _PRINTER_SETUP captured;
    captured.nReserved1 = memberSettings.nReserved1;
    captured.nReserved2 = memberSettings.nReserved2;
    captured.nReserved3 = memberSettings.nReserved3;
    captured.strPrinterName = m_strPrinter;
    // Saved by name and not by index, since FillChoices finds the entry again by name when the
    // dialog next opens.
    captured.strPaperSize = m_nSizeSelection >= 0 ? m_astrSizes[m_nSizeSelection] : std::string();
    captured.strPaperSource =
        m_nSourceSelection >= 0 ? m_astrSources[m_nSourceSelection] : std::string();
    captured.nCopies = m_nCopies;
    captured.nPrintArea = m_nPrintArea;
    captured.nScaling = m_nScaling;
    captured.nOrientation = m_nOrientation;
    if (job.GetPrinterInfo(info))
    {
        captured.pDevMode = DevModeDuplicate(info.pDevMode);
        // Valid only if the duplicate could be made, which in turn decides whether the result is
        // true.
        captured.bDevModeValid = captured.pDevMode ? 1 : 0;
    }
    const bool kept = captured.bDevModeValid == 1 && CopyPrinterSetup(memberSettings, captured);
    if (captured.bDevModeValid != 1)
        CopyPrinterSetup(memberSettings, captured); // leaves the member not valid
    // The duplicate made above belongs to captured, so it is released on success and failure
    // alike, after the copying is done.
    PrinterSetupRelease(captured);
    return kept;
}
