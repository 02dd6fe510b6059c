// The book and whiteboard pipelines. Both build from the loaded picture into
// a picture of their own and replace the result only when every step worked.

#include "app/enhance/QRZVAppView.h"

#include "app/enhance/BoardKernels.h"
#include "app/enhance/PageGeometry.h"
#include "engine/core/ColorOperations.h"
#include "engine/core/Image.h"
#include "engine/core/WarpQuad.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace
{

bool SamePoints(const POINT* a, const POINT* b, int count)
{
    for (int i = 0; i < count; ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y)
            return false;
    return true;
}

int64_t SquaredLength(POINT a, POINT b)
{
    return (int64_t)(b.x - a.x) * (b.x - a.x) + (int64_t)(b.y - a.y) * (b.y - a.y);
}

} // namespace

void CQRZVAppView::Progress(int bar, int text, int position, int percent)
{
    IProgressTarget* progress = m_kHosts.m_pProgress;
    if (progress)
        progress->SetProgressPos(bar, position);
    PumpMessages();
    if (progress && percent >= 0)
    {
        char buffer[16];
        snprintf(buffer, sizeof(buffer), "%d%%", percent);
        progress->SetProgressText(text, buffer);
    }
}

void CQRZVAppView::EndPipeline()
{
    m_bPipelineRunning = false;
    if (m_kHosts.m_pProgress)
        m_kHosts.m_pProgress->EndWaitCursor();
    // What the pump held back runs now, in the order it came.
    std::vector<std::function<void()>> held;
    held.swap(m_kHeld);
    for (auto& run : held)
        run();
}

bool CQRZVAppView::FailPipeline()
{
    MemoryNotice();
    // The panel shows the loaded picture; Ok would commit that, not an older run.
    ResetResult();
    if (m_pOriginalImage)
    {
        if (!m_pProcessedImage)
            m_pProcessedImage = new KD::CImage;
        CopyPicture(m_pOriginalImage, m_pProcessedImage);
    }
    // The notice is given once; a display that cannot keep the loaded
    // picture either shows nothing.
    ShowPicture(m_pResultImage, true);
    EndPipeline();
    return false;
}

bool CQRZVAppView::ShowPipelineResult(std::unique_ptr<KD::CImage> work)
{
    // The snapshot is taken before the colour settings; both pictures are
    // replaced only when both are made.
    std::unique_ptr<KD::CImage> processed(new KD::CImage);
    if (!CopyPicture(work.get(), processed.get()))
        return FailPipeline();
    if (!ApplyColours(work.get()))
        return FailPipeline();
    // A result the display cannot show is a run that failed: Ok must never
    // commit a picture the user has not seen.
    if (!ShowPicture(work.get(), false))
        return FailPipeline();
    delete m_pResultImage;
    m_pResultImage = work.release();
    delete m_pProcessedImage;
    m_pProcessedImage = processed.release();
    return true;
}

// ---------------------------------------------------------------------------
// Book

bool CQRZVAppView::ProcessBook(bool shadowReduction, int strength, bool deskew, bool crop,
                               bool autoResize, int style)
{
    if (!m_pOriginalImage || m_bPipelineRunning)
        return false;
    m_bPipelineRunning = true;
    IProgressTarget* progress = m_kHosts.m_pProgress;
    if (progress)
    {
        progress->BeginWaitCursor();
        progress->SetProgressRange(IDC_BOOK_PROGRESS, 0, 50);
        progress->SetProgressPos(IDC_BOOK_PROGRESS, 0);
    }
    // Every run starts again from the loaded picture.
    Progress(IDC_BOOK_PROGRESS, IDC_BOOK_PROGRESS_TEXT, 10, 20);
    std::unique_ptr<KD::CImage> work(new KD::CImage);
    if (!CopyPicture(m_pOriginalImage, work.get()))
        return FailPipeline();
    CPixelBuffer& px = work->m_kPixels;
    // The page masked to its outline and its fold shadow lifted.
    if (shadowReduction && IsBookStyle(style))
    {
        if (style != BOOK_STYLE_FOLD_ONLY &&
            !m_pGeometry->MaskOutsideQuad(m_pOriginalImage->m_kPixels, px, m_ptQuad))
            return FailPipeline();
        if (style != BOOK_STYLE_CLOSED)
        {
            if (!(m_bFoldDetected && SamePoints(m_ptFoldBand, m_ptDetected + 4, 4)))
            {
                // The line through the midpoints of the band's two short sides.
                const POINT* b = m_ptFoldBand;
                if (SquaredLength(b[1], b[2]) < SquaredLength(b[0], b[1]))
                {
                    m_ptFoldLine[0] = {(b[1].x + b[2].x) >> 1, (b[1].y + b[2].y) >> 1};
                    m_ptFoldLine[1] = {(b[0].x + b[3].x) >> 1, (b[0].y + b[3].y) >> 1};
                }
                else
                {
                    m_ptFoldLine[0] = {(b[0].x + b[1].x) >> 1, (b[0].y + b[1].y) >> 1};
                    m_ptFoldLine[1] = {(b[2].x + b[3].x) >> 1, (b[2].y + b[3].y) >> 1};
                }
            }
            // In place on 24-bit rows; it has nothing to allocate.
            if (px.m_iFormat != PF_BGR24)
                return FailPipeline();
            m_pGeometry->ReduceFoldShadow(px, m_ptFoldLine, m_ptFoldBand, strength);
        }
    }
    // The page box: the outline's bounds, clamped into the picture.
    Progress(IDC_BOOK_PROGRESS, IDC_BOOK_PROGRESS_TEXT, 20, 40);
    RECT box = {m_ptQuad[0].x, m_ptQuad[0].y, m_ptQuad[0].x, m_ptQuad[0].y};
    for (const POINT& p : m_ptQuad)
    {
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x);
        box.bottom = std::max(box.bottom, p.y);
    }
    box.left = std::max(box.left, 0);
    box.top = std::max(box.top, 0);
    box.right = std::min(box.right, px.m_iWidth - 1);
    box.bottom = std::min(box.bottom, px.m_iHeight - 1);
    Progress(IDC_BOOK_PROGRESS, IDC_BOOK_PROGRESS_TEXT, 30, 60);
    // De-skew: by the detected angle while the outline is as detected, else
    // by the outline's most tilted side.
    if (deskew)
    {
        const bool asDetected = SamePoints(m_ptQuad, m_ptDetected, 4);
        const bool turned = asDetected ? m_pGeometry->DeskewByDetectedAngle(px, m_ptQuad, &box)
                                       : m_pGeometry->DeskewByQuadEdges(px, m_ptQuad, &box);
        if (!turned)
            return FailPipeline();
    }
    // Crop to the page box; a box reduced to nothing has nothing to cut out.
    if (crop && px.m_iWidth > 1 && px.m_iHeight > 1 && box.right > box.left && box.bottom > box.top)
    {
        const float w1 = (float)(px.m_iWidth - 1), h1 = (float)(px.m_iHeight - 1);
        const float l = (float)box.left / w1, t = (float)box.top / h1;
        const float r = (float)box.right / w1, b = (float)box.bottom / h1;
        const float corners[8] = {l, t, l, b, r, b, r, t};
        // Box sampling: a box past the turned picture repeats its edge
        // instead of fading to black, and the page keeps its sharpness.
        if (!PixelBufferWarpQuad(&px, corners, false, nullptr))
            return FailPipeline();
    }
    // Scaled back onto a white canvas of the loaded picture's size.
    Progress(IDC_BOOK_PROGRESS, IDC_BOOK_PROGRESS_TEXT, 40, 80);
    if (autoResize)
    {
        const int wo = m_pOriginalImage->m_kPixels.m_iWidth;
        const int ho = m_pOriginalImage->m_kPixels.m_iHeight;
        const int w = px.m_iWidth, h = px.m_iHeight;
        const float s = std::min((float)wo / (float)w, (float)ho / (float)h);
        const int w2 = std::max(1, (int)(s * (float)w + 0.5f));
        const int h2 = std::max(1, (int)(s * (float)h + 0.5f));
        if (!work->Resize(w2, h2, nullptr))
            return FailPipeline();
        std::unique_ptr<KD::CImage> canvas(new KD::CImage);
        if (!PixelBufferCreate(&canvas->m_kPixels, wo, ho, PF_BGR24, 0xFFFFFFFFu) ||
            !canvas->Blit((wo - w2) / 2, (ho - h2) / 2, work.get(), 0, 0, w2, h2))
            return FailPipeline();
        canvas->m_kPixels.m_iDpiX = px.m_iDpiX;
        canvas->m_kPixels.m_iDpiY = px.m_iDpiY;
        work = std::move(canvas);
    }
    if (!ShowPipelineResult(std::move(work)))
        return false;
    UpdateStatus(m_pResultImage);
    Progress(IDC_BOOK_PROGRESS, IDC_BOOK_PROGRESS_TEXT, 50, 100);
    EndPipeline();
    return true;
}

// ---------------------------------------------------------------------------
// Whiteboard

bool CQRZVAppView::ProcessBoard(int brightness, int background, int detail, bool thickerStrokes)
{
    if (!m_pOriginalImage || m_bPipelineRunning)
        return false;
    m_bPipelineRunning = true;
    if (m_kHosts.m_pProgress)
        m_kHosts.m_pProgress->BeginWaitCursor();
    // Every run starts again from the loaded picture.
    std::unique_ptr<KD::CImage> work(new KD::CImage);
    if (!CopyPicture(m_pOriginalImage, work.get()))
        return FailPipeline();
    CPixelBuffer& px = work->m_kPixels;
    // The kernel chain, which sees the rows bottom row first.
    {
        if (px.m_iFormat != PF_BGR24)
            return FailPipeline();
        CBlockLock lock(px.m_uiBlock);
        BYTE* pixels = lock.GetPointer(px.m_pucPixels);
        if (!pixels)
            return FailPipeline();
        std::unique_ptr<BYTE*[]> rows(new (std::nothrow) BYTE*[(size_t)px.m_iHeight]);
        if (!rows)
            return FailPipeline();
        for (int i = 0; i < px.m_iHeight; ++i)
            rows[(size_t)i] = pixels + (size_t)(px.m_iHeight - 1 - i) * px.m_iStride;
        const BYTE* curve = thickerStrokes ? GetStrokeCurves() + 2 * 256 : nullptr;
        if (FilterBoardImage(rows.get(), px.m_iWidth, px.m_iHeight, 0,
                             BOARD_FILTER_ALL | BOARD_FILTER_RANK, curve,
                             BackgroundThreshold(background), DetailThreshold(detail), 0) != 1)
            return FailPipeline();
    }
    // Brightness; darkening is weakened to 30 %.
    const int b = brightness < 0 ? (int)((double)brightness * 0.3) : brightness;
    if (!PixelBufferHueSaturation(&px, 0.0f, (float)b * 0.01f, 0.0f, 0.0f, nullptr, nullptr, true))
        return FailPipeline();
    // Everything outside the board's quadrangle becomes white.
    if (!m_pGeometry->MaskOutsideQuad(px, px, m_ptQuad))
        return FailPipeline();
    if (!ShowPipelineResult(std::move(work)))
        return false;
    EndPipeline();
    return true;
}

int CQRZVAppView::FilterBoardImage(BYTE** rows, int width, int height, int mode, int flags,
                                   const BYTE* strokeCurve, int backgroundThreshold,
                                   int detailThreshold, int byteOrder)
{
    (void)mode;
    (void)byteOrder; // always blue, green, red
    // The kernels address rows and columns as unsigned 16-bit values.
    if (!rows || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF)
        return 0;
    const WORD w = (WORD)width, h = (WORD)height;
    IProgressTarget* progress = m_kHosts.m_pProgress;
    if (progress)
    {
        progress->SetProgressRange(IDC_BOARD_PROGRESS, 0, 100);
        progress->SetProgressPos(IDC_BOARD_PROGRESS, 0);
    }
    Progress(IDC_BOARD_PROGRESS, IDC_BOARD_PROGRESS_TEXT, 10, 10);
    Progress(IDC_BOARD_PROGRESS, IDC_BOARD_PROGRESS_TEXT, 20, 20);
    ApplyDarkenCurve(rows, w, h);
    Progress(IDC_BOARD_PROGRESS, IDC_BOARD_PROGRESS_TEXT, 30, 30);
    if (flags & (BOARD_FILTER_ALL | BOARD_FILTER_RANK))
        RankFilter2x2(rows, w, h);
    Sharpen3x3(rows, w, h);
    Progress(IDC_BOARD_PROGRESS, IDC_BOARD_PROGRESS_TEXT, 40, 40);
    GreyWorldBalance(rows, w, h);
    // Blocks of 7 pixels on pictures narrower than 640, else of 15; the grid
    // starts at the bottom-left corner as the rows come bottom row first.
    Progress(IDC_BOARD_PROGRESS, IDC_BOARD_PROGRESS_TEXT, 50, 50);
    LevelWhiteByBlocksBgr(rows, w, h, width < 640 ? 7 : 15);
    Progress(IDC_BOARD_PROGRESS, IDC_BOARD_PROGRESS_TEXT, 60, 60);
    // The contrast curve and then the stroke curve, as one table.
    BYTE both[256];
    const BYTE* firstCurve = GetContrastCurve();
    if (strokeCurve)
    {
        for (int v = 0; v < 256; ++v)
            both[v] = strokeCurve[GetContrastCurve()[v]];
        firstCurve = both;
    }
    // Then detail and background whitened above their thresholds, and the
    // final whitening curve (values below 128 become 0): every step from
    // the curves on works pixel by pixel, so they share one pass over the
    // picture; the progress still goes through each step's position.
    FinishBoardRows(rows, w, h, firstCurve, detailThreshold, backgroundThreshold,
                    (flags & (BOARD_FILTER_ALL | BOARD_FILTER_WHITEN)) ? GetStrokeCurves()
                                                                       : nullptr);
    Progress(IDC_BOARD_PROGRESS, IDC_BOARD_PROGRESS_TEXT, 70, 70);
    Progress(IDC_BOARD_PROGRESS, IDC_BOARD_PROGRESS_TEXT, 80, 80);
    Progress(IDC_BOARD_PROGRESS, IDC_BOARD_PROGRESS_TEXT, 90, 90);
    Progress(IDC_BOARD_PROGRESS, IDC_BOARD_PROGRESS_TEXT, 100, 100);
    return 1;
}
