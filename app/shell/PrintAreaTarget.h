#pragma once
// The view's print-area tool as the view and the frame reach it: a
// CPrintAreaTool owned here, its areas handed out in whole picture pixels.

#include "app/enhance/ViewHost.h"
#include "app/shell/PrintAreaTool.h"

class CPrintAreaTarget : public IPrintAreaTool
{
public:
    void ClearAreas() override { m_kTool.ClearAreas(); }
    // Each area rounded to the nearest pixel.
    std::vector<RECT> GetAreas() const override;
    CViewTool* GetTool() override { return &m_kTool; }
    void SetParams(const SPrintAreaParams& params) override { m_kTool.SetParams(params); }
    int Enable() override { return m_kTool.Enable(); }
    int Disable() override { return m_kTool.Disable(); }

    CPrintAreaTool& Tool() { return m_kTool; }

private:
    CPrintAreaTool m_kTool;
};
