#pragma once
// Places the pictures of one page and draws them, either into a preview
// image or onto a printer page. Geometry is in target units: thousandths of
// an inch from the sheet's corner when printing, pixels of the preview
// image when previewing; one code path serves both.

#include "engine/core/Image.h"
#include "platform/spooler/PrinterDC.h"
#include "printpreview/PrinterSetup.h"

#include <memory>
#include <string>
#include <vector>

// A page drawn into the preview is smoothed from this enlargement up
// (m = drawn size / source size, the smaller axis).
constexpr float PREVIEW_BLUR_FROM = 1.5f;
// The blur radius is half the enlargement, at most this (which still rounds
// to a whole radius of 2).
constexpr float PREVIEW_BLUR_MAX_RADIUS = 1.6f;

// The radius the preview page is blurred with after a picture was enlarged
// m times, 0 for no blur.
float PreviewBlurRadius(float m);

// Where one cell's picture lands: the drawn rectangle in target units and
// the part cut off each side of the picture, in its reference units.
struct SCellPlacement
{
    float x = 0, y = 0, width = 0, height = 0;
    float cropX = 0, cropY = 0;
};

// Copies a picture's rectangle into the 24-bit rows of a device-independent
// bitmap, top row first, stride bytes apart. False for an empty rectangle,
// one outside the picture, or a format other than 24-bit, 32-bit and 8-bit
// grey.
bool ImageToDibRows(const KD::CImage& image, int x, int y, int width, int height, BYTE* rows,
                    size_t stride);

class CPageComposer
{
public:
    CPageComposer();
    virtual ~CPageComposer();
    CPageComposer(const CPageComposer&) = delete;
    CPageComposer& operator=(const CPageComposer&) = delete;

    // Copies a picture that holds pixels: 1; refuses one without: -1.
    int AddCell(const KD::CImage* picture, const std::string& caption);
    void ClearCells();
    int GetCellCount() const { return (int)m_kCells.size(); }

    void SetPageSize(int width, int height);
    void SetPaperSize(int width, int height);
    void SetPrintableRect(const RECT& rect);
    void SetScaling(int scaling);
    void SetGrid(int columns, int rows);
    // Kept for the job's settings; the dialog never turns captions on, and
    // the composer draws none.
    void SetCaptions(bool captions);
    void SetImageSize(int width, int height);
    // The picture's dots per inch; 96 for a value below 1.
    void SetDpi(int dpiX, int dpiY);

    // Where cell index (row by row) lands for a reference size (the cell
    // picture in thousandths when printing, in pixels when previewing) at
    // the target resolution.
    SCellPlacement PlaceCell(int index, float refWidth, float refHeight, int resX, int resY) const;

    // Draws the cells into target (no printer) or onto a new page of the
    // printer. Printing: a page that cannot be started aborts the document;
    // false then, and when the page cannot be ended or nothing was drawn.
    // Preview: the page is blurred after an enlargement (see above).
    bool RenderPage(KD::CImage* target, int resX, int resY, CPrinterDC* printer);

    const RECT& GetPrintableRect() const { return m_rcPrintable; }
    SIZE GetPaperSize() const { return {m_nPaperWidth, m_nPaperHeight}; }
    // The radius the last preview page was blurred with, 0 for none.
    float GetLastBlurRadius() const { return m_fLastBlur; }

private:
    bool DrawPreviewCell(KD::CImage* target, const KD::CImage& cell, const SCellPlacement& place);
    bool DrawPrinterCell(CPrinterDC& printer, const KD::CImage& cell, const SCellPlacement& place);

    std::vector<std::unique_ptr<KD::CImage>> m_kCells;
    std::vector<std::string> m_kCaptions;
    int m_nPageWidth = 0, m_nPageHeight = 0;
    int m_nPaperWidth = 0, m_nPaperHeight = 0;
    RECT m_rcPrintable = {0, 0, 0, 0};
    int m_nScaling = 0;
    int m_nColumns = 1, m_nRows = 1;
    bool m_bCaptions = false;
    int m_nImageWidth = 0, m_nImageHeight = 0;
    float m_fDpiX = 96, m_fDpiY = 96;
    float m_fLastBlur = 0;
    std::string m_strLabel = "Original";
};
