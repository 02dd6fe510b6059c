/*
 * Collects pictures with their captions and lays them out through the page composer, either onto a
 * printer context or into a bitmap for the preview. Both paths first measure the selected printer
 * through a metrics context, then give the composer a page size, paper size, printable rectangle
 * and picture size, and feed it cells one page at a time. Printing counts in thousandths of an
 * inch and the preview in its own pixels, so each run sets the composer's geometry afresh. Grid,
 * scaling and caption choices made beforehand stay in force from one run to the next.
 */
#include "printpreview/PrintJob.h"

#include "platform/win/SettingsStore.h"
#include "printpreview/PrintUnits.h"

#include <algorithm>

namespace
{
// The limit holds per axis, so a page takes at most 6 * 6 = 36 cells.
constexpr int MAX_GRID = 6;
// Tenths of a millimetre per inch, for the special papers' sizes.
constexpr int TENTHS_MM_PER_INCH = 254;
constexpr uint32_t WHITE = 0x00FFFFFF;
} // namespace

std::string ReadSpecialPaperMaker(CSettingsStore& machine)
{
    std::string maker;
    // The fallback replaces the text on a failed read alone; a stored empty text is kept and makes
    // SpecialPaperPixels turn down the printer.
    if (!machine.GetString(CSettingsStore::PRODUCT_KEY, SPECIAL_PAPER_MAKER_VALUE, maker))
        maker = SPECIAL_PAPER_MAKER;
    return maker;
}

CPrintJob::CPrintJob(std::shared_ptr<ISpooler> spooler)
    : m_spComposer(std::make_unique<CPageComposer>()),
      m_spPrinter(std::make_unique<CPrinterInfo>(std::move(spooler))), m_kPreview(PS_HEAP)
{
    CSettingsStore machine(CSettingsStore::GetMachinePath(), true);
    m_strSpecialMaker = ReadSpecialPaperMaker(machine);
}

CPrintJob::~CPrintJob() = default;

// Picture, caption and count are added together after the copy has succeeded, so a failed copy
// leaves the job as it was. Print and RenderPreview rely on a picture and its caption sharing one
// index.
int CPrintJob::AddImage(const KD::CImage* picture, const std::string& caption)
{
    if (!picture)
        return -1;
    auto copy = std::make_unique<KD::CImage>(PS_HEAP);
    // A picture without pixels is kept too; the composer refuses it.
    if (picture->HasPixels())
    {
        if (!picture->CopyTo(copy.get()))
            return -1;
        // The resolution is set by hand, so the kept picture has the source's values whatever
        // CopyTo does with them.
        copy->m_kPixels.m_iDpiX = picture->m_kPixels.m_iDpiX;
        copy->m_kPixels.m_iDpiY = picture->m_kPixels.m_iDpiY;
    }
    m_kImages.push_back(std::move(copy));
    m_kCaptions.push_back(caption);
    ++m_nImageCount;
    return 1;
}

// The last preview image is not touched. The composer holds no pointer to the freed pictures,
// because both rendering loops clear its cells after each page.
void CPrintJob::ClearImages()
{
    m_kImages.clear();
    m_kCaptions.clear();
    m_nImageCount = 0;
}

void CPrintJob::SetScaling(int scaling)
{
    m_nScaling = scaling;
    m_spComposer->SetScaling(scaling);
}

void CPrintJob::SetCaptions(bool captions)
{
    m_bCaptions = captions;
    m_spComposer->SetCaptions(captions);
}

// SetGrid(0, 9) gives 1 column and 6 rows. The lower limit matters beyond layout: the page loops
// advance by columns times rows, and a step of 0 would never end them.
void CPrintJob::SetGrid(int columns, int rows)
{
    m_nColumns = std::clamp(columns, 1, MAX_GRID);
    m_nRows = std::clamp(rows, 1, MAX_GRID);
    m_spComposer->SetGrid(m_nColumns, m_nRows);
}

// The job keeps no copy of these values; Print and RenderPreview take the resolution they
// calculate with from the printer's metrics context.
void CPrintJob::SetDpi(int dpiX, int dpiY)
{
    m_spComposer->SetDpi(dpiX, dpiY);
}

bool CPrintJob::EnumPrinters(std::vector<std::string>& names, int& count)
{
    return m_spPrinter->EnumPrinters(names, count);
}

int CPrintJob::FindPrinter(const std::vector<std::string>& names, const std::string& name)
{
    return CPrinterInfo::FindPrinter(names, name);
}

bool CPrintJob::SelectPrinter(const std::string& name)
{
    m_strPrinterName = name;
    return m_spPrinter->SelectPrinter(name);
}

void CPrintJob::GetPaperSources(std::vector<std::string>& names, int& index)
{
    m_spPrinter->GetPaperSources(names, index);
}

void CPrintJob::GetPaperSizes(std::vector<std::string>& names, int& index)
{
    m_spPrinter->GetPaperSizes(names, index);
}

int CPrintJob::GetCopies() const
{
    return m_spPrinter->GetCopies();
}

int CPrintJob::GetOrientation() const
{
    return m_spPrinter->GetOrientation();
}

void CPrintJob::SetCopies(int copies)
{
    m_spPrinter->SetCopies(copies);
}

void CPrintJob::SetOrientation(int orientation)
{
    m_spPrinter->SetOrientation(orientation);
}

bool CPrintJob::SetPaperSize(int index)
{
    return m_spPrinter->SetPaperSize(index);
}

bool CPrintJob::SetPaperSource(int index)
{
    return m_spPrinter->SetPaperSource(index);
}

bool CPrintJob::GetPrinterInfo(PRINTER_INFO_2& info) const
{
    return m_spPrinter->GetPrinterInfo(info);
}

void CPrintJob::SetPrinterInfo(const PRINTER_INFO_2& info)
{
    m_spPrinter->SetPrinterInfo(info);
}

// Code and text are replaced as a pair, so both getters describe the same failure.
void CPrintJob::Fail(EPrintError error, const std::string& text)
{
    m_eLastError = error;
    m_strLastError = text;
}

void CPrintJob::FailFromPrinter()
{
    Fail(m_spPrinter->GetLastError(), m_spPrinter->GetLastErrorText());
}

// Looks up the paper code of the current device mode in the special paper table and converts the
// entry to device pixels. On false, width and height keep what the caller put in them.
bool CPrintJob::SpecialPaperPixels(const CPrinterDC& dc, int& width, int& height) const
{
    PRINTER_INFO_2 info;
    // The order of the tests matters: find with an empty maker would match any driver name, and
    // info can be read only once GetPrinterInfo has filled it.
    if (m_strSpecialMaker.empty() || !m_spPrinter->GetPrinterInfo(info) || !info.pDevMode ||
        info.strDriverName.find(m_strSpecialMaker) == std::string::npos)
        return false;
    int tableW = 0, tableH = 0;
    if (!GetSpecialPaper(info.pDevMode->dmPaperSize, tableW, tableH))
        return false;
    const int dpiX = dc.GetDeviceCaps(LOGPIXELSX), dpiY = dc.GetDeviceCaps(LOGPIXELSY);
    if (info.pDevMode->dmOrientation == DMORIENT_PORTRAIT)
    {
        // A table entry of 1016 by 1524 at 600 dpi gives 1016 * 600 / 254 = 2400 by 3600 pixels.
        width = tableW * dpiX / TENTHS_MM_PER_INCH;
        height = tableH * dpiY / TENTHS_MM_PER_INCH;
    }
    else
    {
        // The table sides change places but each axis keeps its own resolution: the same entry
        // becomes 3600 by 2400.
        width = tableH * dpiX / TENTHS_MM_PER_INCH;
        height = tableW * dpiY / TENTHS_MM_PER_INCH;
    }
    return true;
}

// Measuring comes first and the document second, so a printer that cannot be measured fails before
// StartDoc. After that, a page that fails aborts the document.
bool CPrintJob::Print(int width, int height)
{
    // An earlier run's failure is cleared, so that success leaves no error behind.
    m_eLastError = PRINT_ERROR_NONE;
    m_strLastError.clear();
    if (m_kImages.empty())
    {
        Fail(PRINT_ERROR_NO_PICTURE, "there is no picture to print");
        return false;
    }
    std::unique_ptr<CPrinterDC> metrics = m_spPrinter->CreateMetricsDC();
    if (!metrics)
    {
        FailFromPrinter();
        return false;
    }
    SIZE page;
    RECT margins;
    CPrinterInfo::GetPageMetrics(*metrics, page, margins);
    const int pw = page.cx, ph = page.cy;
    const int dpiX = metrics->GetDeviceCaps(LOGPIXELSX), dpiY = metrics->GetDeviceCaps(LOGPIXELSY);
    // The resolutions are divisors further down, so zero has to be caught here.
    if (pw <= 0 || ph <= 0 || dpiX <= 0 || dpiY <= 0)
    {
        Fail(PRINT_ERROR_NO_PAPER_SIZE, "the printer's page has no size");
        return false;
    }
    m_spComposer->SetPageSize(pw, ph);

    // Device pixels become thousandths per axis, so that a thousandth is
    // the same length across and down on any resolution.
    int paperW = 0, paperH = 0;
    const bool special = SpecialPaperPixels(*metrics, paperW, paperH);
    // 2400 pixels at 600 dpi become 2400 * 1000 / 600 = 4000 thousandths, multiplied in 64 bits to
    // avoid overflow. The 0 by 0 of the other branch keeps an earlier run's special paper from
    // carrying over.
    if (special)
        m_spComposer->SetPaperSize((int)((int64_t)paperW * 1000 / dpiX),
                                   (int)((int64_t)paperH * 1000 / dpiY));
    else
        m_spComposer->SetPaperSize(0, 0);

    // Right and bottom are positions, not margins: a page 8500 wide with margins of 250 runs from
    // 250 to 8250.
    RECT printable = {margins.left, margins.top, pw - margins.right, ph - margins.bottom};
    // A single cell on special paper gets the whole sheet; with more cells the rectangle shrinks
    // to the paper, centred on the sheet.
    if (special && m_nColumns == 1 && m_nRows == 1)
        printable = {0, 0, pw, ph};
    else if (special)
    {
        const int physicalW = metrics->GetDeviceCaps(PHYSICALWIDTH);
        const int physicalH = metrics->GetDeviceCaps(PHYSICALHEIGHT);
        // A sheet 5100 pixels wide and a paper of 2400 at 600 dpi leave 2700 * 1000 / 600 / 2 =
        // 2250 on each side. On a page of 8500 the rectangle then runs from 2250 to 6250, the
        // paper's 4000.
        const LONG left = (LONG)((int64_t)(physicalW - paperW) * 1000 / dpiX / 2);
        const LONG top = (LONG)((int64_t)(physicalH - paperH) * 1000 / dpiY / 2);
        printable = {left, top, pw - left, ph - top};
    }
    m_spComposer->SetPrintableRect(printable);
    const SIZE picture = PixelsToThousandths(*metrics, width, height);
    m_spComposer->SetImageSize(picture.cx, picture.cy);
    // The resolution and margins have been copied out, so the measuring context can go before the
    // document starts.
    metrics.reset();

    if (!m_spPrinter->StartDoc())
    {
        FailFromPrinter();
        return false;
    }
    // Logical units: thousandths of an inch from the sheet's corner.
    CPrinterDC* dc = m_spPrinter->GetPrintingDC();
    // The mode comes before the extents, because GDI ignores extents in its fixed mapping modes.
    dc->SetMapMode(MM_ANISOTROPIC);
    dc->SetWindowExt(1000, 1000);
    // 1000 units cover one inch of device pixels on each axis: at 600 dpi, 2250 units are 1350
    // pixels.
    dc->SetViewportExt(dpiX, dpiY);
    // Device pixel 0 is the corner of the printable area, not of the sheet. A margin of 250 at 600
    // dpi shifts the origin by -150 pixels, so that unit 250 falls on pixel 0.
    dc->OffsetViewportOrg(-(int)((int64_t)margins.left * dpiX / 1000),
                          -(int)((int64_t)margins.top * dpiY / 1000));

    const int perPage = m_nColumns * m_nRows;
    for (size_t first = 0; first < m_kImages.size(); first += (size_t)perPage)
    {
        m_spComposer->ClearCells();
        // The last page may be partly filled: 7 pictures on a 2 by 2 grid give pages of 4 and 3.
        const size_t end = std::min(m_kImages.size(), first + (size_t)perPage);
        for (size_t i = first; i < end; ++i)
            m_spComposer->AddCell(m_kImages[i].get(), m_bCaptions ? m_kCaptions[i] : std::string());
        // A null image with a context makes the printer the target; RenderPreview passes them the
        // other way round.
        if (!m_spComposer->RenderPage(nullptr, 0, 0, dc))
        {
            m_spComposer->ClearCells();
            // The context's own error is more exact than the general one, and is read before
            // AbortDoc ends the document.
            if (dc->GetLastError() != PRINT_ERROR_NONE)
                Fail(dc->GetLastError(), dc->GetLastErrorText());
            else
                Fail(PRINT_ERROR_PAGE_FAILED, "the page could not be printed");
            m_spPrinter->AbortDoc();
            return false;
        }
        m_spComposer->ClearCells();
    }
    if (!m_spPrinter->EndDoc())
    {
        FailFromPrinter();
        return false;
    }
    return true;
}

// Pages are drawn into one bitmap, and the result of each replaces the one before in a second. The
// kept preview is written in the last step, so earlier returns leave it alone.
bool CPrintJob::RenderPreview(const RECT& rect, int width, int height)
{
    std::unique_ptr<CPrinterDC> metrics = m_spPrinter->CreateMetricsDC();
    if (!metrics)
    {
        FailFromPrinter();
        return false;
    }
    const int physicalW = metrics->GetDeviceCaps(PHYSICALWIDTH);
    const int physicalH = metrics->GetDeviceCaps(PHYSICALHEIGHT);
    const int dpiX = metrics->GetDeviceCaps(LOGPIXELSX), dpiY = metrics->GetDeviceCaps(LOGPIXELSY);
    const int rectW = rect.right - rect.left, rectH = rect.bottom - rect.top;
    if (physicalW <= 0 || physicalH <= 0 || dpiX <= 0 || dpiY <= 0 || rectW <= 0 || rectH <= 0)
    {
        Fail(PRINT_ERROR_NO_PAPER_SIZE, "the printer's page has no size");
        return false;
    }
    // One scale for both axes of the sheet: its height is counted in
    // horizontal pixels first, so unequal resolutions do not stretch it.
    const float ratio = (float)dpiX / (float)dpiY;
    // A 10200 by 6600 pixel sheet at 1200 by 600 dpi has ratio 2 and counts as 13200 high. In a
    // 510 by 800 rectangle the scale is min(0.05, 0.0606) = 0.05, so x is 0.05, y is 0.1 and the
    // page 510 by 660.
    const float s =
        std::min((float)rectW / (float)physicalW, (float)rectH / ((float)physicalH * ratio));
    const float x = s, y = s * ratio;
    const int pageW = (int)((float)physicalW * x), pageH = (int)((float)physicalH * y);
    // Truncation can reach zero even for a valid rectangle: in 1 by 1, a 5100 by 6600 sheet is
    // 0.77 pixels wide.
    if (pageW <= 0 || pageH <= 0)
    {
        Fail(PRINT_ERROR_NO_PAPER_SIZE, "the preview area is too small");
        return false;
    }

    int paperW = 0, paperH = 0;
    const bool special = SpecialPaperPixels(*metrics, paperW, paperH);
    float cx = 0, cy = 0;
    RECT printable;
    if (special)
    {
        m_spComposer->SetPaperSize((int)((float)paperW * x), (int)((float)paperH * y));
        // Half of what the paper leaves free lies on each side: (5100 - 2400) * 0.1 / 2 = 135, so
        // the rectangle runs from 135 to 375 on a page of 510.
        cx = (float)(physicalW - paperW) * x / 2.0f;
        cy = (float)(physicalH - paperH) * y / 2.0f;
        printable = {(LONG)cx, (LONG)cy, (LONG)((float)physicalW * x - (float)(int)cx),
                     (LONG)((float)physicalH * y - (float)(int)cy)};
    }
    else
    {
        m_spComposer->SetPaperSize(0, 0);
        const int offX = metrics->GetDeviceCaps(PHYSICALOFFSETX);
        const int offY = metrics->GetDeviceCaps(PHYSICALOFFSETY);
        // HORZRES and VERTRES are extents of the printable area, so the far edges need the offset
        // added: offset 150 and extent 4800 at scale 0.1 give 15 to 495.
        printable = {(LONG)((float)offX * x), (LONG)((float)offY * y),
                     (LONG)((float)(offX + metrics->GetDeviceCaps(HORZRES)) * x),
                     (LONG)((float)(offY + metrics->GetDeviceCaps(VERTRES)) * y)};
    }
    m_spComposer->SetPageSize(pageW, pageH);
    m_spComposer->SetPrintableRect(printable);
    // The picture shrinks by the same factors as the sheet and so keeps its share of the page.
    m_spComposer->SetImageSize((int)((float)width * x), (int)((float)height * y));

    KD::CImage pageImage(PS_HEAP);
    if (!pageImage.Create(pageW, pageH, PF_BGR24))
    {
        Fail(PRINT_ERROR_OUT_OF_MEMORY, "the preview page could not be made");
        return false;
    }
    pageImage.Fill(WHITE);
    KD::CImage shown(PS_HEAP);
    // Starting from the blank sheet gives an empty picture list a white page as its preview.
    if (!pageImage.CopyTo(&shown))
    {
        Fail(PRINT_ERROR_OUT_OF_MEMORY, "the preview page could not be made");
        return false;
    }

    const int perPage = m_nColumns * m_nRows;
    for (size_t first = 0; first < m_kImages.size(); first += (size_t)perPage)
    {
        m_spComposer->ClearCells();
        const size_t end = std::min(m_kImages.size(), first + (size_t)perPage);
        for (size_t i = first; i < end; ++i)
            m_spComposer->AddCell(m_kImages[i].get(), m_bCaptions ? m_kCaptions[i] : std::string());
        m_spComposer->RenderPage(&pageImage, dpiX, dpiY, nullptr);
        m_spComposer->ClearCells();
        if (special)
        {
            // The preview shows the special paper without the sheet around it: 510 - 2 * 135
            // leaves 240 pixels, cut from the page at cx, cy.
            const int cutW = (int)((float)pageW - 2 * cx), cutH = (int)((float)pageH - 2 * cy);
            if (cutW <= 0 || cutH <= 0 || !shown.Create(cutW, cutH, PF_BGR24))
                return false;
            shown.Fill(WHITE);
            shown.Blit(0, 0, &pageImage, (int)cx, (int)cy, cutW, cutH);
        }
        else if (!pageImage.CopyTo(&shown))
            return false;
    }
    if (!shown.CopyTo(&m_kPreview))
        return false;
    return true;
}

// Copies the kept image into the caller's object; a null target gives false before CopyTo is
// reached.
bool CPrintJob::GetPreviewImage(KD::CImage* target) const
{
    return target && m_kPreview.CopyTo(target);
}
