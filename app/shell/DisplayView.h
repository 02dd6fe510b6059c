#pragma once
// What the display window computes and renders, apart from the widget: the
// zoom steps, the fit, where the zoomed canvas lies in the window, both
// scroll states, and the off-screen image bitmap that holds the visible part
// of the zoomed canvas. Scrolling moves the bitmap's pixels and renders only
// the strips that come into view.
//
// A render of the whole visible part waits until the bitmap is read (the
// window's paint), so that several updates in a row (a new picture, a new
// zoom, a new window size) cost one render; a reader never sees a bitmap
// older than the last update.
//
// Coordinates: client pixels; zoomed-canvas pixels (canvas pixel times the
// zoom, origin at the canvas's top-left); the scroll positions are the
// zoomed-canvas pixel shown at the image rectangle's left and top edge.

#include "app/shell/LayerCanvas.h"
#include "engine/core/PixelBuffer.h"
#include "platform/ui/ScrollInfo.h"
#include "platform/win/WinTypes.h"

#include <array>
#include <mutex>
#include <vector>

class CDisplayView
{
public:
    static constexpr int ZOOM_STEP_COUNT = 15;
    static constexpr int BAR_HORZ = 0; // SB_HORZ
    static constexpr int BAR_VERT = 1; // SB_VERT

    // storage: where the canvas keeps its layers.
    explicit CDisplayView(int storage = PS_TEMPFILE);
    CDisplayView(const CDisplayView&) = delete;
    CDisplayView& operator=(const CDisplayView&) = delete;

    // Zoom steps and limits.
    static const std::array<float, ZOOM_STEP_COUNT>& GetZoomSteps();
    static float GetNextZoomIn(float zoom);
    static float GetNextZoomOut(float zoom);
    static float GetMaxZoom() { return 16.0f; }
    static float GetMinZoom() { return 0.1f; }
    static float ClampZoom(float zoom);

    // The fit of a canvas into the window's outer size; 1.0 when the fitted
    // canvas would be under one pixel (an empty canvas included). A limit
    // that is not above 0 is not applied.
    float ComputeFitZoom(int canvasWidth, int canvasHeight, float minZoom, float maxZoom) const;

    // The window: its outer size (client plus shown scroll bars) and the
    // thickness of the bars. The image bitmap is kept at the outer size, so
    // that bars coming and going never leave the image rectangle without
    // pixels. False for a size that is not positive or a failed allocation;
    // the old bitmap then stays.
    bool SetWindowSize(int width, int height);
    int GetWindowWidth() const { return m_iWindowWidth; }
    int GetWindowHeight() const { return m_iWindowHeight; }
    void SetScrollBarSize(int vertWidth, int horzHeight);
    void SetScrollBarsShown(bool shown) { m_bScrollBarsShown = shown; }
    bool AreScrollBarsShown() const { return m_bScrollBarsShown; }

    float GetZoom() const { return m_fZoom; }
    int GetZoomedWidth() const;
    int GetZoomedHeight() const;
    int ZoomedWidthAt(float zoom) const;
    int ZoomedHeightAt(float zoom) const;

    // Where the visible part of the canvas at the given zoom lies in the
    // client area; a canvas smaller than the window is centred.
    void GetImageRect(float zoom, int* outX, int* outY, int* outWidth, int* outHeight) const;
    // The image rectangle in effect.
    RECT GetImageRect() const;

    // Takes the zoom, keeping the canvas point at the centre of the view
    // where it was: new scroll ranges, pages and positions and the new image
    // rectangle. The pixels are rendered by UpdateView.
    void UpdateZoom(float zoom);

    // One scroll request (SB_ codes) on a bar; true when the position moved.
    bool Scroll(int bar, UINT code, int position);
    // Both bars to max(x, 0) and max(y, 0), clamped.
    void ScrollBarsTo(int x, int y);
    const SCROLLINFO& GetScrollState(int bar) const { return m_akScroll[bar & 1]; }
    int GetScrollPos(int bar) const { return m_akScroll[bar & 1].nPos; }

    // The window origin that maps client pixels to zoomed-canvas pixels:
    // (horizontal position - image x, vertical position - image y).
    POINT GetWindowOrigin() const;

    // Renders the visible part again (full, at the next read of the bitmap),
    // or moves the bitmap's pixels by the change of the scroll positions
    // since the last render and renders only the strips that came into view.
    bool UpdateView(bool full);
    // Renders the rectangle of zoomed-canvas pixels into the image bitmap at
    // the current scroll positions; the whole visible part (no rectangle) is
    // rendered at the next read of the bitmap, as a full update.
    bool RenderRect(const RECT* rect);
    // The render of the whole visible part that is still to come, now; false
    // when the canvas could not be drawn.
    bool RenderPending();
    bool IsRenderPending() const { return m_bRenderPending; }
    // Rectangles (zoomed-canvas pixels) rendered since the last UpdateView.
    const std::vector<RECT>& GetLastRendered() const { return m_kLastRendered; }

    // The canvas takes the size; the layers are shifted by the anchor (dx,
    // dy are new minus old size, halves truncated): 1 (dx/2, 0), 2 (dx, 0),
    // 3 (0, dy/2), 4 (dx/2, dy/2), 5 (dx, dy/2), 6 (0, dy), 7 (dx/2, dy),
    // 8 (dx, dy), else (0, 0). False for a negative size (nothing changes)
    // or when the canvas cannot allocate what the size needs.
    bool SetCanvasSize(int width, int height, int anchor, int* outDx = nullptr,
                       int* outDy = nullptr);
    static void AnchorShift(int anchor, int dw, int dh, int* outDx, int* outDy);

    CLayerCanvas& GetCanvas() { return m_kCanvas; }
    const CLayerCanvas& GetCanvas() const { return m_kCanvas; }

    // The image bitmap: 24-bit top-down rows padded to 4 bytes, of the
    // window's outer size; its top-left part of the image rectangle's size
    // holds the rendered canvas, the pending render done first. Hold the
    // lock while reading it.
    CPixelBuffer* GetImageBitmap();
    std::recursive_mutex& GetImageLock() { return m_kImageLock; }

private:
    bool RenderLocked(const RECT& rect);
    // The zoomed-canvas pixels the image rectangle shows at the scroll
    // positions.
    RECT VisibleCanvasRect() const;

    CLayerCanvas m_kCanvas;
    std::array<SCROLLINFO, 2> m_akScroll;
    RECT m_kImageRect = {0, 0, 0, 0}; // left, top, right, bottom in client pixels
    std::vector<unsigned char> m_kBitmapBytes;
    CPixelBuffer m_kBitmap;
    std::recursive_mutex m_kImageLock;
    bool m_bScrollBarsShown = false;
    float m_fZoom = 1.0f;
    int m_iWindowWidth = 0;
    int m_iWindowHeight = 0;
    int m_iVertBarWidth = 0;
    int m_iHorzBarHeight = 0;

    // What the image bitmap holds: the scroll positions and size of the last
    // render, invalid until the first full one.
    bool m_bRendered = false;
    // A full render was asked for and not yet done.
    bool m_bRenderPending = false;
    POINT m_kRenderedPos = {0, 0};
    int m_iRenderedWidth = 0;
    int m_iRenderedHeight = 0;
    std::vector<RECT> m_kLastRendered;
};
