#pragma once
// Lets the user drag rectangles over the picture to choose what is printed.
// Each accepted rectangle becomes an area (at most 64), kept in
// zoomed-canvas pixels and drawn with the area pen and, when there is one,
// the overlay pen. What happened is told with the WM_PRINTAREA_ notices.

#include "app/shell/ViewTool.h"
#include "engine/core/Rectangle.h"
#include "engine/core/SmartPointer.h"

#include <vector>

// The parameter block of the constructor and of SetParams.
struct SPrintAreaParams
{
    int iMinSize = 10;   // picture pixels
    int iMode = 0;       // 0 off, 1 add areas
    int iCornerMark = 0; // half the side of the marks at each outline corner
    int iAreaPenStyle = 0;
    int iAreaPenWidth = 2;
    COLORREF kAreaPenColor = 0xFFFFFF;
    int iOverlayPenStyle = 0;
    int iOverlayPenWidth = 0; // 0 or less: no overlay pen
    COLORREF kOverlayPenColor = 0;
};

// An area in picture pixels.
struct SPrintArea
{
    float fLeft;
    float fTop;
    float fRight;
    float fBottom;
};

class CPrintAreaTool : public CViewTool
{
public:
    static constexpr int AREA_LIMIT = 64;
    static constexpr int MODE_OFF = 0;
    static constexpr int MODE_ADD = 1;

    explicit CPrintAreaTool(const SPrintAreaParams& params = SPrintAreaParams());
    ~CPrintAreaTool() override;

    // Takes over the parameters and pens; only while attached.
    void SetParams(const SPrintAreaParams& params);
    // Mode 1 (areas are added) or 0; each answers the previous mode.
    int Enable();
    int Disable();
    // Deletes every area and sends WM_PRINTAREA_CLEARED.
    void ClearAreas();
    // Each area as (left, top, right, bottom) in picture pixels: its corners
    // divided by the display window's zoom; empty areas are left out.
    void GetAreas(std::vector<SPrintArea>& areas) const;

    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonDblClk(UINT flags, int x, int y) override {}
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnRButtonDown(UINT flags, int x, int y) override {}
    void OnRButtonUp(UINT flags, int x, int y) override {}
    void OnMouseMove(UINT flags, int x, int y) override;
    void Draw(CDC* dc) override;
    // Areas follow the picture: their corners scale by the zoom's change.
    void SetZoom(float zoom) override;
    void OnScroll(int x, int y) override;
    void OnAttach() override;
    void OnDetach() override;

    int GetMode() const { return m_iMode; }
    int GetAreaCount() const { return (int)m_kAreas.size(); }
    // Area i and its outline (the area kept inside the zoomed canvas), in
    // zoomed-canvas pixels.
    CRectangle* GetArea(int i) const { return m_kAreas[(size_t)i].spkArea; }
    CRectangle* GetAreaOutline(int i) const { return m_kAreas[(size_t)i].spkOutline; }
    bool IsBandShown() const { return m_bBandShown; }
    CRectangle* GetBand() const { return m_spkBand; }
    CRectangle* GetBandOutline() const { return m_spkBandOutline; }
    const SPrintAreaParams& GetParams() const { return m_kParams; }
    bool HasOverlayPen() const { return m_kParams.iOverlayPenWidth > 0; }

    // Moves the corners of an axis-parallel outline inside [0, width - 1]
    // by [0, height - 1], farthest first, keeping its right angles. Nothing
    // happens when the zoomed canvas is under one pixel; the moves are
    // bounded. Answers the number of corner moves made.
    static int KeepInside(CRectangle* outline, int zoomedWidth, int zoomedHeight);

private:
    struct SArea
    {
        SmartPointer<CRectangle> spkArea;
        SmartPointer<CRectangle> spkOutline;
    };

    void ApplyPens();
    void RebuildOutline(CRectangle* shape, CRectangle* outline) const;
    void DropBand();
    UINT AddStateCursor() const;
    void DrawOutline(CRectangle* outline);

    bool m_bBandShown = false;
    int m_iAddState = 0;
    SmartPointer<CRectangle> m_spkBand;
    SmartPointer<CRectangle> m_spkBandOutline;
    std::vector<SArea> m_kAreas;
    CGDIRenderer m_kOverlayPen;
    int m_iAreaLimit = AREA_LIMIT;
    SPrintAreaParams m_kParams;
    int m_iMode = MODE_OFF;
    UINT m_uiArrowCursor;
    UINT m_uiAddCursor;
};
