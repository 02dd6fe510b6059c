/*
 * Places stored copies of pictures on a page and draws them into a preview image or onto a
 * printer. AddCell collects the pictures, and the setters leave the geometry, scaling and
 * resolution that must be in place before RenderPage runs. For each cell RenderPage asks PlaceCell
 * for a rectangle and a cut, then passes both to DrawPreviewCell or DrawPrinterCell. The preview
 * measures pictures in pixels and the printer path in thousandths, and the cut comes back in the
 * unit that went in.
 */
#include "printpreview/PageComposer.h"

#include "engine/core/BlockStore.h"
#include "printpreview/PrintImageOps.h"
#include "printpreview/PrintUnits.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr float DEFAULT_DPI = 96.0f;
// The gaps of a grid: this share of the area's width (height), spread over
// the gaps left and right of (above and below) the columns (rows).
constexpr float GRID_GAP_SHARE = 0.15f;
constexpr int MAX_GRID = 6;
} // namespace

// The radius is half the enlargement m, held at PREVIEW_BLUR_MAX_RADIUS. Below PREVIEW_BLUR_FROM
// it is 0, which DrawPreviewCell takes as no blur.
float PreviewBlurRadius(float m)
{
    return m >= PREVIEW_BLUR_FROM ? std::min(m / 2.0f, PREVIEW_BLUR_MAX_RADIUS) : 0.0f;
}

// Copies a rectangle of the picture as 24-bit rows in blue, green, red order, dropping alpha and
// spreading gray over all three bytes. A rectangle that leaves the picture is refused, not
// clipped, and nothing is written on refusal. The caller provides height rows, stride bytes apart;
// padding bytes after width * 3 are left as they were.
bool ImageToDibRows(const KD::CImage& image, int x, int y, int width, int height, BYTE* rows,
                    size_t stride)
{
    const CPixelBuffer& pixels = image.m_kPixels;
    // The sums are made in 64 bits because x + width could overflow an int and then pass the test.
    if (!rows || !PixelBufferHasPixels(&pixels) || width <= 0 || height <= 0 || x < 0 || y < 0 ||
        (int64_t)x + width > pixels.m_iWidth || (int64_t)y + height > pixels.m_iHeight ||
        stride < (size_t)width * 3)
        return false;
    const int format = pixels.m_iFormat;
    if (format != PF_BGR24 && format != PF_BGRA32 && format != PF_GRAY8)
        return false;
    // Must stay in scope until the last row is copied, since src was obtained through it.
    CBlockLock lock(pixels.m_uiBlock);
    const unsigned char* src = lock.GetPointer(pixels.m_pucPixels);
    if (!src)
        return false;
    const int bpp = pixels.m_iBytesPerPixel;
    for (int row = 0; row < height; ++row)
    {
        // The offset is counted in size_t so that big pictures do not overflow. With x 10, y 2,
        // row 1, a stride of 400 and 4 bytes per pixel it is 3 * 400 + 40 = 1240.
        const unsigned char* in = src + (size_t)(y + row) * pixels.m_iStride + (size_t)x * bpp;
        BYTE* out = rows + (size_t)row * stride;
        if (format == PF_BGR24)
            memcpy(out, in, (size_t)width * 3);
        else
        {
            for (int col = 0; col < width; ++col, in += bpp, out += 3)
            {
                out[0] = in[0];
                out[1] = format == PF_GRAY8 ? in[0] : in[1];
                out[2] = format == PF_GRAY8 ? in[0] : in[2];
            }
        }
    }
    return true;
}

CPageComposer::CPageComposer() = default;

CPageComposer::~CPageComposer() = default;

// Answers 1 for success, not an index, and -1 for a missing or empty picture or a failed copy.
// Both lists grow only after the copy succeeded, so a failure leaves them unchanged and a cell and
// its caption keep the same index.
int CPageComposer::AddCell(const KD::CImage* picture, const std::string& caption)
{
    if (!picture || !picture->HasPixels())
        return -1;
    // Kept in temporary-file storage: while a page is printed the job's
    // copy, the printer's copy and the document are on the heap already.
    // Where that storage cannot take it, the heap does.
    const CPixelBuffer& pixels = picture->m_kPixels;
    auto copy = std::make_unique<KD::CImage>(PS_TEMPFILE);
    if (!PixelBufferStore(&copy->m_kPixels, PS_TEMPFILE, pixels.m_iWidth, pixels.m_iHeight,
                          pixels.m_iFormat,
                          [&pixels](CPixelBuffer* made) { return PixelBufferCopy(made, &pixels); }))
        return -1;
    // Carried over for the copy's own record; the layout uses the values of SetDpi instead.
    copy->m_kPixels.m_iDpiX = pixels.m_iDpiX;
    copy->m_kPixels.m_iDpiY = pixels.m_iDpiY;
    m_kCells.push_back(std::move(copy));
    m_kCaptions.push_back(caption);
    return 1;
}

// Empties both lists together so their indices stay matched; grid, scaling and sizes remain set.
void CPageComposer::ClearCells()
{
    m_kCells.clear();
    m_kCaptions.clear();
}

void CPageComposer::SetPageSize(int width, int height)
{
    m_nPageWidth = width;
    m_nPageHeight = height;
}

// When both values are positive, PlaceCell takes the grid's gaps from the paper instead of the
// printable area.
void CPageComposer::SetPaperSize(int width, int height)
{
    m_nPaperWidth = width;
    m_nPaperHeight = height;
}

void CPageComposer::SetPrintableRect(const RECT& rect)
{
    m_rcPrintable = rect;
}

void CPageComposer::SetScaling(int scaling)
{
    m_nScaling = scaling;
}

// Limits keep PlaceCell from dividing by zero: SetGrid(0, 9) gives 1 column and 6 rows.
void CPageComposer::SetGrid(int columns, int rows)
{
    m_nColumns = std::clamp(columns, 1, MAX_GRID);
    m_nRows = std::clamp(rows, 1, MAX_GRID);
}

void CPageComposer::SetCaptions(bool captions)
{
    m_bCaptions = captions;
}

// Sets the natural size of a single picture; it is used instead of the cell's own pixel size when
// no fitting is asked for.
void CPageComposer::SetImageSize(int width, int height)
{
    m_nImageWidth = width;
    m_nImageHeight = height;
}

// Each axis falls back by itself, and the result is never 0, as PlaceCell divides by it.
void CPageComposer::SetDpi(int dpiX, int dpiY)
{
    m_fDpiX = dpiX < 1 ? DEFAULT_DPI : (float)dpiX;
    m_fDpiY = dpiY < 1 ? DEFAULT_DPI : (float)dpiY;
}

// Returns the rectangle in target units and the cut in the units of refWidth and refHeight. A
// single cell follows the scaling mode and may be cut; cells of a grid always show their whole
// picture, whatever the mode.
SCellPlacement CPageComposer::PlaceCell(int index, float refWidth, float refHeight, int resX,
                                        int resY) const
{
    SCellPlacement place;
    if (refWidth <= 0 || refHeight <= 0)
        return place;
    const float left = (float)m_rcPrintable.left, top = (float)m_rcPrintable.top;
    const float aw = (float)(m_rcPrintable.right - m_rcPrintable.left);
    const float ah = (float)(m_rcPrintable.bottom - m_rcPrintable.top);

    if (m_nColumns == 1 && m_nRows == 1)
    {
        // The picture's natural size on the target.
        const float nx = (float)m_nImageWidth * (float)resX / m_fDpiX;
        // 480 pixels at 96 dpi on a 300 dpi target become 1500 units.
        const float ny = (float)m_nImageHeight * (float)resY / m_fDpiY;
        float drawW = nx, drawH = ny;
        if (m_nScaling == SCALING_FIT_TO_PAPER || m_nScaling == SCALING_FULL_SIZE_PHOTO)
        {
            // The smaller factor shows the whole picture, the larger one covers the area. For a
            // 300 x 200 picture on 600 x 800 the factors are 2 and 4: fitting gives 600 x 400,
            // full size 1200 x 800.
            const float fx = aw / refWidth, fy = ah / refHeight;
            const float factor =
                m_nScaling == SCALING_FIT_TO_PAPER ? std::min(fx, fy) : std::max(fx, fy);
            drawW = factor * refWidth;
            drawH = factor * refHeight;
        }
        place.width = drawW;
        place.height = drawH;
        place.x = left + (aw - drawW) / 2.0f;
        place.y = top + (ah - drawH) / 2.0f;
        // Past the sheet's edge the picture is cut the same on both sides and
        // fills the area across.
        if (place.x < 0)
        {
            // Turns the overhang into picture units. In the full-size example with left 0, x is
            // -300, so 300 * 300 / 1200 = 75 is cut from each side and the middle 150 fill the
            // 600. The test is against 0, the sheet's edge, so a picture that only reaches into
            // the margin is not cut.
            place.cropX = (left - place.x) * refWidth / drawW;
            place.x = left;
            place.width = aw;
        }
        if (place.y < 0)
        {
            place.cropY = (top - place.y) * refHeight / drawH;
            place.y = top;
            place.height = ah;
        }
        return place;
    }

    // Cells fill row by row: with 3 columns, index 4 is column 1 of row 1.
    const int column = index % m_nColumns, row = index / m_nColumns;
    const bool special = m_nPaperWidth > 0 && m_nPaperHeight > 0;
    // Three columns have four gaps: an area 1000 wide without a paper size gives gaps of 37.5 and
    // cells of about 283.3.
    const float gx = GRID_GAP_SHARE * (special ? (float)m_nPaperWidth : aw) / (m_nColumns + 1);
    const float gy = GRID_GAP_SHARE * (special ? (float)m_nPaperHeight : ah) / (m_nRows + 1);
    const float cw = (aw - (m_nColumns + 1) * gx) / m_nColumns;
    const float ch = (ah - (m_nRows + 1) * gy) / m_nRows;
    const float factor = std::min(cw / refWidth, ch / refHeight);
    place.width = factor * refWidth;
    place.height = factor * refHeight;
    // Centres the picture in its cell, then drops the fraction so that it starts on a whole unit.
    place.x = (float)(int)(left + gx + column * (cw + gx) + (cw - place.width) / 2.0f);
    place.y = (float)(int)(top + gy + row * (ch + gy) + (ch - place.height) / 2.0f);
    return place;
}

bool CPageComposer::DrawPreviewCell(KD::CImage* target, const KD::CImage& cell,
                                    const SCellPlacement& place)
{
    // Points at the cell or at the converted copy, which is declared outside the branch because it
    // must live until the stretch is done.
    const KD::CImage* source = &cell;
    KD::CImage converted(PS_HEAP);
    if (cell.m_kPixels.m_iFormat != target->m_kPixels.m_iFormat)
    {
        if (!const_cast<KD::CImage&>(cell).ConvertFormat(target->m_kPixels.m_iFormat, &converted))
            return false;
        source = &converted;
    }
    const int srcX = (int)place.cropX, srcY = (int)place.cropY;
    // The cut applies to both sides, hence twice: a cut of 75 from 300 pixels leaves 150.
    const int srcW = (int)((float)cell.m_kPixels.m_iWidth - 2 * place.cropX);
    const int srcH = (int)((float)cell.m_kPixels.m_iHeight - 2 * place.cropY);
    if (srcW <= 0 || srcH <= 0)
        return false;
    if (!ImageStretchCopy(target, (int)place.x, (int)place.y, (int)place.width, (int)place.height,
                          source, srcX, srcY, srcW, srcH))
        return false;
    // Only a lone picture that is enlarged in at least one direction is considered for blurring.
    if (m_nColumns == 1 && m_nRows == 1 && (srcW < place.width || srcH < place.height))
    {
        // The weaker enlargement decides: 150 to 600 across and 200 to 400 down gives 2, not 4.
        const float m = std::min(place.width / srcW, place.height / srcH);
        const float radius = PreviewBlurRadius(m);
        if (radius > 0)
        {
            m_fLastBlur = radius;
            return ImageBoxBlur(target, radius, nullptr);
        }
    }
    return true;
}

bool CPageComposer::DrawPrinterCell(CPrinterDC& printer, const KD::CImage& cell,
                                    const SCellPlacement& place)
{
    // The cut in picture pixels; the printer enlarges the rest itself.
    const int cutX = (int)ThousandthsToDevice(m_fDpiX, place.cropX);
    // RenderPage gave PlaceCell thousandths for the printer, so the cut is turned back into pixels
    // with the same dpi.
    const int cutY = (int)ThousandthsToDevice(m_fDpiY, place.cropY);
    const int cutW = cell.m_kPixels.m_iWidth - 2 * cutX;
    const int cutH = cell.m_kPixels.m_iHeight - 2 * cutY;
    if (cutW <= 0 || cutH <= 0)
        return false;
    // The cut picture is kept in temporary-file storage, in a bitmap's row
    // layout (24-bit rows of whole 4-byte words, top row first), and the
    // printer reads it from there: no heap copy of it sits beside the
    // cell, the printer's own copy and the document. Where that storage
    // cannot take it, the heap does.
    KD::CImage cut(PS_TEMPFILE);
    // Set before the store creates the rows, as it governs their layout.
    cut.m_kPixels.m_sAlignRows = 1;
    if (!PixelBufferStore(&cut.m_kPixels, PS_TEMPFILE, cutW, cutH, PF_BGR24,
                          [cutW, cutH](CPixelBuffer* made)
                          { return PixelBufferCreate(made, cutW, cutH, PF_BGR24, 0); }))
        return false;
    // Held to the end of the function, because StretchDIBits still reads through rows.
    CBlockLock lock(cut.m_kPixels.m_uiBlock);
    BYTE* rows = lock.GetPointer(cut.m_kPixels.m_pucPixels);
    // Read from the buffer since it includes padding: 5 pixels are 15 bytes in a row of 16.
    const size_t stride = (size_t)cut.m_kPixels.m_iStride;
    if (!ImageToDibRows(cell, cutX, cutY, cutW, cutH, rows, stride))
        return false;
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = cutW;
    header.biHeight = -cutH; // top-down
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    header.biSizeImage = (DWORD)(stride * (size_t)cutH);
    return printer.StretchDIBits((int)place.x, (int)place.y, (int)place.width, (int)place.height, 0,
                                 0, cutW, cutH, rows, &header, DIB_RGB_COLORS, SRCCOPY) > 0;
}

// Draws one page. A printer takes precedence over target, and its own resolution then replaces
// resX and resY. Only the page is started and ended here, so the caller must have begun the print
// document.
bool CPageComposer::RenderPage(KD::CImage* target, int resX, int resY, CPrinterDC* printer)
{
    // Reset first, so the value afterwards tells of this page alone.
    m_fLastBlur = 0;
    if (printer)
    {
        if (printer->StartPage() <= 0)
        {
            printer->AbortDoc();
            return false;
        }
        resX = printer->GetDeviceCaps(LOGPIXELSX);
        resY = printer->GetDeviceCaps(LOGPIXELSY);
    }
    else if (!target || !target->HasPixels())
        return false;

    // Cells beyond the grid are left out: 8 cells on 3 x 2 draw the first 6.
    const int count = std::min((int)m_kCells.size(), m_nColumns * m_nRows);
    for (int i = 0; i < count; ++i)
    {
        const KD::CImage& cell = *m_kCells[i];
        const float w = (float)cell.m_kPixels.m_iWidth, h = (float)cell.m_kPixels.m_iHeight;
        const float refW = printer ? DeviceToThousandths(m_fDpiX, w) : w;
        const float refH = printer ? DeviceToThousandths(m_fDpiY, h) : h;
        const SCellPlacement place = PlaceCell(i, refW, refH, resX, resY);
        const bool drawn =
            printer ? DrawPrinterCell(*printer, cell, place) : DrawPreviewCell(target, cell, place);
        if (!drawn)
        {
            // Gives up the whole document, not just this page. A preview that fails keeps the
            // cells already drawn.
            if (printer)
                printer->AbortDoc();
            return false;
        }
    }
    // Reached only when every cell was drawn; a page the printer cannot finish ends the document
    // too.
    if (printer && printer->EndPage() <= 0)
    {
        printer->AbortDoc();
        return false;
    }
    return true;
}
