/*
 * Puts a real CDisplayView behind IDisplayHost, so that a tool under test meets the view's own
 * zoom, scroll and geometry results. Calls that would reach a window system change plain members
 * instead, and many of them also add a line to the shared log. A test sets inputs such as the
 * button state directly, drives the tool, then reads the log, the notices and the members.
 */
#pragma once
// A display window without a widget for the tools' tests: the arithmetic
// of CDisplayView with capture, timer, button, cursor and notices written
// down in one log, so that tests can assert on their order.

#include "app/shell/CanvasTestUtil.h"
#include "app/shell/DisplayHost.h"
#include "app/shell/DisplayView.h"
#include "app/shell/ToolMessages.h"
#include "platform/ui/Messages.h"

#include <algorithm>
#include <string>
#include <vector>

namespace DisplayTest
{
struct SNotice
{
    UINT uiMessage;
    WPARAM wParam;
    LPARAM lParam;
};

// A picture whose every pixel differs from its neighbours.
inline CanvasTest::BufferPtr MakePicture(int iWidth, int iHeight)
{
    // Blue moves by 7 per column and by 3 per row, modulo 256, so a picture shifted by one pixel
    // compares unequal. Pixel (1, 0) is {7, 13, 1}; the 255 at the end is not stored in a 24-bit
    // buffer.
    return CanvasTest::MakeBuffer(
        iWidth, iHeight, PF_BGR24, PS_HEAP,
        [](int x, int y) -> CanvasTest::Pixel {
            return {(x * 7 + y * 3) & 255, (x * 13 + y * 29) & 255, (x ^ y) & 255, 255};
        });
}

class CFakeDisplay : public IDisplayHost
{
public:
    // A window of the given size (no scroll bars) over a canvas of the
    // given size holding a picture, at the zoom.
    CFakeDisplay(int iWindowWidth, int iWindowHeight, int iCanvasWidth, int iCanvasHeight,
                 float fZoom = 1.0f)
        : m_kView(PS_HEAP)
    {
        EXPECT_TRUE(m_kView.SetWindowSize(iWindowWidth, iWindowHeight));
        // The picture is at least 1 by 1 even when the test asks for an empty canvas; the canvas
        // itself still gets the size asked for.
        auto pPicture = MakePicture(std::max(iCanvasWidth, 1), std::max(iCanvasHeight, 1));
        m_kView.GetCanvas().SetBackgroundImage(pPicture.get(), true);
        EXPECT_TRUE(m_kView.SetCanvasSize(iCanvasWidth, iCanvasHeight, 0));
        m_kView.UpdateZoom(fZoom);
    }

    float GetZoom() const override { return m_kView.GetZoom(); }
    void ClientToCanvas(POINT* pPoint) const override
    {
        // Adds the window origin and does not divide by the zoom, so the result is in zoomed
        // canvas pixels. With the origin at (0, 500), client point (10, 20) becomes (10, 520).
        const POINT kOrigin = m_kView.GetWindowOrigin();
        pPoint->x += kOrigin.x;
        pPoint->y += kOrigin.y;
    }
    RECT GetViewClientRect() const override
    {
        return RECT{0, 0, m_kView.GetWindowWidth(), m_kView.GetWindowHeight()};
    }
    void GetWindowSize(int* pWidth, int* pHeight) const override
    {
        *pWidth = m_kView.GetWindowWidth();
        *pHeight = m_kView.GetWindowHeight();
    }
    int GetZoomedWidth() const override { return m_kView.GetZoomedWidth(); }
    int GetZoomedHeight() const override { return m_kView.GetZoomedHeight(); }
    void GetImageRect(float fZoom, int* pX, int* pY, int* pWidth, int* pHeight) const override
    {
        m_kView.GetImageRect(fZoom, pX, pY, pWidth, pHeight);
    }
    void ScrollTo(const int* pX, const int* pY, BOOL bFull) override
    {
        // A null pointer leaves that axis where it is, by passing its current position back in.
        m_kView.ScrollBarsTo(pX ? *pX : ScrollX(), pY ? *pY : ScrollY());
        m_kLog.push_back(bFull ? "scroll full" : "scroll");
    }
    void SetZoomAndScroll(float fZoom, int iX, int iY) override
    {
        const float fClamped = CDisplayView::ClampZoom(fZoom);
        // The comparison uses the clamped value: a request for 20 at zoom 16 clamps to 16 and
        // returns without scrolling or logging.
        if (fClamped == m_kView.GetZoom())
            return;
        // The zoom goes first because it sets the scroll range. A canvas 1000 wide in a 400 wide
        // window ends at position 600 at zoom 1 and at 1600 at zoom 2.
        m_kView.UpdateZoom(fClamped);
        m_kView.ScrollBarsTo(iX, iY);
        m_kLog.push_back("zoom");
    }
    void InvalidateView() override { m_iInvalidations++; }
    LRESULT SendToolMessage(UINT uiMessage, WPARAM wParam, LPARAM lParam) override
    {
        m_kNotices.push_back({uiMessage, wParam, lParam});
        // The log holds the offset from WM_USER, so WM_USER + 5 reads "notice 5", while m_kNotices
        // keeps the full number and both parameters.
        m_kLog.push_back("notice " + std::to_string(uiMessage - WM_USER));
        return 0;
    }
    void CaptureMouse() override
    {
        m_bCapture = true;
        m_kLog.push_back("capture");
    }
    void ReleaseMouse() override
    {
        m_bCapture = false;
        m_kLog.push_back("release");
    }
    bool HasMouseCapture() const override { return m_bCapture; }
    void StartTimer(uintptr_t uiId, UINT uiElapse) override
    {
        // One flag stands for all timers. The id is not kept, so stopping any id clears it.
        m_bTimer = true;
        m_uiTimerElapse = uiElapse;
        m_kLog.push_back("timer on");
    }
    void StopTimer(uintptr_t uiId) override
    {
        m_bTimer = false;
        m_kLog.push_back("timer off");
    }
    bool IsLeftButtonDown() const override { return m_bLeftDown; }
    void SetToolCursor(UINT uiId) override { m_uiCursor = uiId; }

    int ScrollX() const { return m_kView.GetScrollPos(SB_HORZ); }
    int ScrollY() const { return m_kView.GetScrollPos(SB_VERT); }
    std::vector<UINT> NoticeNumbers() const
    {
        std::vector<UINT> kNumbers;
        for (const SNotice& n : m_kNotices)
            kNumbers.push_back(n.uiMessage);
        return kNumbers;
    }
    void ClearLog()
    {
        // Clears the records but not the state: capture, timer, cursor and the invalidation count
        // carry on.
        m_kLog.clear();
        m_kNotices.clear();
    }

    CDisplayView m_kView;
    std::vector<std::string> m_kLog;
    std::vector<SNotice> m_kNotices;
    bool m_bCapture = false;
    bool m_bTimer = false;
    UINT m_uiTimerElapse = 0;
    bool m_bLeftDown = false;
    UINT m_uiCursor = 0;
    int m_iInvalidations = 0;
};

inline LPARAM At(int x, int y)
{
    // The casts keep the low 16 bits, so negative coordinates survive: -5 is packed as 65531 and
    // reads as -5 again when the word is taken as signed.
    return MAKELPARAM((WORD)x, (WORD)y);
}
} // namespace DisplayTest
