#pragma once
// The print job: turns its list of pictures into printed pages, or into a
// preview image of a page, through the page composer and the printer access
// object. The dialog always hands it one picture on a grid of one cell; the
// job supports up to six columns and six rows per page.
//
// Special papers: on a printer whose driver name contains the configured
// maker name, the paper codes 274 to 281 stand for photo papers smaller
// than the sheet; the picture is then placed on that paper. The maker name
// is a machine setting, read when the job is made.

#include "engine/core/Image.h"
#include "printpreview/PageComposer.h"
#include "printpreview/PrinterInfo.h"

#include <memory>
#include <string>
#include <vector>

class CSettingsStore;

// The maker name that switches the special papers on: the machine setting
// of this name under the product's key; SPECIAL_PAPER_MAKER when it is
// missing or not a text, none when it is empty.
constexpr const char* SPECIAL_PAPER_MAKER_VALUE = "Special Paper Maker";
constexpr const char* SPECIAL_PAPER_MAKER = "Plennix Photo";
std::string ReadSpecialPaperMaker(CSettingsStore& machine);

class CPrintJob
{
public:
    explicit CPrintJob(std::shared_ptr<ISpooler> spooler);
    virtual ~CPrintJob();
    CPrintJob(const CPrintJob&) = delete;
    CPrintJob& operator=(const CPrintJob&) = delete;

    // Appends a heap copy of the picture: 1, or -1 for a missing one.
    int AddImage(const KD::CImage* picture, const std::string& caption);
    void ClearImages();
    int GetImageCount() const { return m_nImageCount; }

    void SetScaling(int scaling);
    void SetCaptions(bool captions);
    void SetPrintArea(int area) { m_nPrintArea = area; }
    // Each clamped to 1..6.
    void SetGrid(int columns, int rows);
    void SetDpi(int dpiX, int dpiY);
    int GetScaling() const { return m_nScaling; }
    int GetColumns() const { return m_nColumns; }
    int GetRows() const { return m_nRows; }
    int GetPrintArea() const { return m_nPrintArea; }
    void SetSpecialPaperMaker(const std::string& maker) { m_strSpecialMaker = maker; }
    const std::string& GetSpecialPaperMaker() const { return m_strSpecialMaker; }

    // The printer access object's operations.
    bool EnumPrinters(std::vector<std::string>& names, int& count);
    static int FindPrinter(const std::vector<std::string>& names, const std::string& name);
    bool GetDefaultPrinter(std::string& name) { return m_spPrinter->GetDefaultPrinter(name); }
    bool SelectPrinter(const std::string& name);
    const std::string& GetPrinterName() const { return m_strPrinterName; }
    void GetPaperSources(std::vector<std::string>& names, int& index);
    void GetPaperSizes(std::vector<std::string>& names, int& index);
    int GetCopies() const;
    int GetOrientation() const;
    void SetCopies(int copies);
    void SetOrientation(int orientation);
    bool SetPaperSize(int index);
    bool SetPaperSource(int index);
    bool GetPrinterInfo(PRINTER_INFO_2& info) const;
    void SetPrinterInfo(const PRINTER_INFO_2& info);
    CPrinterInfo& GetPrinterAccess() { return *m_spPrinter; }

    // Prints every picture, as many per page as the grid holds, with the
    // picture size (pixels) of the first; copies travel with the printer's
    // settings. False, with the reason in GetLastError, when the printer
    // cannot be measured, the document cannot start, a page fails or the
    // document cannot be handed over; the job is then cancelled whole.
    bool Print(int width, int height);
    // Renders the pages into a preview image that fits the rectangle and
    // keeps the last one. False (the kept image unchanged) when the printer
    // cannot be measured.
    bool RenderPreview(const RECT& rect, int width, int height);
    bool GetPreviewImage(KD::CImage* target) const;
    float GetLastBlurRadius() const { return m_spComposer->GetLastBlurRadius(); }
    const CPageComposer& GetComposer() const { return *m_spComposer; }

    EPrintError GetLastError() const { return m_eLastError; }
    const std::string& GetLastErrorText() const { return m_strLastError; }
    int GetLastJobId() const { return m_spPrinter->GetLastJobId(); }

private:
    // The special paper of the selected printer's settings in device pixels
    // of the context, turned with the page; false for none.
    bool SpecialPaperPixels(const CPrinterDC& dc, int& width, int& height) const;
    void Fail(EPrintError error, const std::string& text);
    void FailFromPrinter();

    std::unique_ptr<CPageComposer> m_spComposer;
    std::unique_ptr<CPrinterInfo> m_spPrinter;
    std::string m_strPrinterName;
    KD::CImage m_kPreview;
    int m_nScaling = 0;
    int m_nPrintArea = 0;
    int m_nColumns = 1;
    int m_nRows = 1;
    bool m_bCaptions = false;
    std::vector<std::unique_ptr<KD::CImage>> m_kImages;
    std::vector<std::string> m_kCaptions;
    int m_nImageCount = 0;
    std::string m_strSpecialMaker;
    EPrintError m_eLastError = PRINT_ERROR_NONE;
    std::string m_strLastError;
};
