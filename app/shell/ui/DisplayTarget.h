#pragma once
// The display window as the main view sees it: the view's calls go to a
// CDisplayWnd, and the view's edit tools are made here from their settings
// (pens, point markers, edge markers) and attached to the view's meshes.

#include "app/enhance/ViewHost.h"

class CDisplayWnd;

class CDisplayTarget : public IDisplayTarget
{
public:
    explicit CDisplayTarget(CDisplayWnd& display) : m_rkDisplay(display) {}

    void ResetHistory() override;
    BOOL SetImage(KD::CImage* image, BOOL visible) override;
    BOOL SetCanvasSize(int width, int height, int anchor) override;
    void SetLayerHidden(BOOL hidden, BOOL redraw) override;
    float GetZoom() const override;
    void SetZoom(const float* zoom) override;
    void ZoomIn() override;
    void ZoomOut() override;
    float ZoomToFit(const float* minZoom, const float* maxZoom) override;
    int GetZoomedWidth() const override;
    int GetZoomedHeight() const override;
    void ShowScrollBars(BOOL show) override;
    void MoveWindow(const RECT& rect) override;
    void Redraw(const RECT* rect) override;

    CViewTool* CreateQuadEditTool(const SQuadToolSettings& settings, CTriMesh* mesh) override;
    void DestroyTool(CViewTool* tool) override;
    CViewTool* SetPrimaryTool(CViewTool* tool) override;
    void ActivatePrimaryTool() override;
    void ActivateSecondaryTool() override;
    void UseHandTool() override;

private:
    CDisplayWnd& m_rkDisplay;
};
