#pragma once
// The scrolled, zoomable child window that shows a picture. It keeps the
// picture in a layered canvas, renders the visible part of the zoomed canvas
// into an off-screen bitmap (CDisplayView) and paints it with the tools'
// drawings on top in one transfer. Mouse input goes to the active tool; every
// message above WM_USER that reaches the window, the tools' notices
// included, is passed on to its parent. The window also is the undo history
// of its canvas.

#include "app/shell/DisplayHost.h"
#include "app/shell/DisplayView.h"
#include "app/shell/HandTool.h"
#include "app/shell/LayerCanvasHost.h"
#include "app/shell/ToolMessages.h"
#include "app/shell/UndoHistory.h"
#include "app/shell/ViewTool.h"
#include "app/shell/ZoomTool.h"
#include "platform/ui/Wnd.h"

namespace KD
{
class CImage;
}

class CDisplayWnd : public CWnd, public CUndoHistory, public ILayerCanvasHost, public IDisplayHost
{
public:
    // The window's class and text.
    static constexpr const char* WINDOW_CLASS = "KDDisplayWnd";
    static constexpr const char* WINDOW_TEXT = "KDWnd";

    // A child of the parent at the rectangle (a top-level window when there
    // is no parent), painted with the background colour (black when none)
    // where the picture does not reach; undoLimit bounds the history.
    CDisplayWnd(CWnd* parent, const RECT& rect, const COLORREF* background, int undoLimit);
    ~CDisplayWnd() override;

    // Picture and layers.
    // A 24-bit copy of the image becomes the background layer (hidden when
    // not visible); FALSE, with the canvas as it was, when no copy could be
    // made.
    BOOL SetImage(KD::CImage* image, BOOL visible);
    void DeleteLayer(int id);
    BOOL SelectLayer(int id) override;
    void SetLayerHidden(BOOL hidden, BOOL redraw);
    CPixelBuffer* GetLayerImage();
    // FALSE for a negative size or when the canvas could not allocate what
    // the size needs.
    BOOL SetCanvasSize(int width, int height, int anchor) override;
    CLayerCanvas* GetCanvas() override { return &m_kView.GetCanvas(); }

    // Zoom.
    int GetZoomedWidth() const override { return m_kView.GetZoomedWidth(); }
    int GetZoomedHeight() const override { return m_kView.GetZoomedHeight(); }
    float GetZoom() const override { return m_kView.GetZoom(); }
    static float GetNextZoomIn(float zoom) { return CDisplayView::GetNextZoomIn(zoom); }
    static float GetNextZoomOut(float zoom) { return CDisplayView::GetNextZoomOut(zoom); }
    static float GetMaxZoom() { return CDisplayView::GetMaxZoom(); }
    static float GetMinZoom() { return CDisplayView::GetMinZoom(); }
    void SetZoom(const float* requested);
    void ZoomIn();
    void ZoomOut();
    // Sets the fit zoom (clamped to the steps' range) and answers the fit as
    // computed; a limit that is null or not above 0 is not applied.
    float ZoomToFit(const float* minZoom, const float* maxZoom);
    float ComputeFitZoom(int canvasWidth, int canvasHeight, float minZoom, float maxZoom) const;

    // Scrolling.
    void ScrollTo(const int* toX, const int* toY, BOOL full) override;
    void SetZoomAndScroll(float zoom, int x, int y) override;
    // One SB_ request on SB_HORZ or SB_VERT; TRUE when the position moved.
    BOOL Scroll(int bar, UINT code, int position);
    void ShowScrollBars(BOOL show);

    void GetImageRect(float zoom, int* outX, int* outY, int* outWidth,
                      int* outHeight) const override;
    void ClientToCanvas(POINT* point) const override;

    // Tools. The setters answer the slot's previous tool, detached.
    CViewTool* SetPrimaryTool(CViewTool* tool);
    CViewTool* SetSecondaryTool(CViewTool* tool);
    void UseHandTool();
    void ActivatePrimaryTool();
    void ActivateSecondaryTool();
    CViewTool* GetPrimaryTool() const { return m_pkPrimaryTool; }
    CViewTool* GetSecondaryTool() const { return m_pkSecondaryTool; }
    CViewTool* GetActiveTool() const { return *m_ppkActiveSlot; }
    CHandTool* GetHandTool() { return &m_kHandTool; }
    CZoomTool* GetZoomTool() { return &m_kZoomTool; }

    // Renders the rectangle of zoomed-canvas pixels (all when none) again.
    void Redraw(const RECT* rect) override;
    // Empties the history and takes a snapshot of the canvas as its base.
    void ResetHistory();
    void Reset() override { ResetHistory(); }

    // Takes the zoom keeping the centre of the view (tools and bars told).
    void UpdateZoom(float zoom);
    // Renders in full, or by moving the pixels and rendering the strips that
    // came into view; then the whole window is invalidated.
    void UpdateView(BOOL full);
    void RenderRect(const RECT* rect);

    CDisplayView& GetView() { return m_kView; }
    const CDisplayView& GetView() const { return m_kView; }
    COLORREF GetBackgroundColor() const { return m_kBackground; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // IDisplayHost.
    RECT GetViewClientRect() const override;
    void GetWindowSize(int* width, int* height) const override;
    void InvalidateView() override { Invalidate(FALSE); }
    LRESULT SendToolMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void CaptureMouse() override;
    void ReleaseMouse() override;
    bool HasMouseCapture() const override;
    void StartTimer(uintptr_t id, UINT elapse) override;
    void StopTimer(uintptr_t id) override;
    bool IsLeftButtonDown() const override;
    void SetToolCursor(UINT id) override;

private:
    void OnCreate();
    void OnSize();
    void OnPaint();
    void OnEraseBackground(CDC* dc);
    void OnScrollMessage(int bar, WPARAM wParam);
    void RefreshScrollBars();
    void SetOwnOrigin();
    CViewTool* SetTool(CViewTool*& slot, CViewTool* tool);

    CDisplayView m_kView;
    COLORREF m_kBackground;
    CZoomTool m_kZoomTool;
    CHandTool m_kHandTool;
    CViewTool* m_pkPrimaryTool = nullptr;
    CViewTool* m_pkSecondaryTool = nullptr;
    // The slot that gets the mouse.
    CViewTool** m_ppkActiveSlot = &m_pkPrimaryTool;
};
