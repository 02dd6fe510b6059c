#pragma once
// What a mouse tool needs of the display window it is attached to. The
// display window implements it over its widget; tests drive the tools
// through a stand-in without widgets.

#include "platform/win/WinTypes.h"

#include <cstdint>

class IDisplayHost
{
public:
    virtual ~IDisplayHost() = default;

    virtual float GetZoom() const = 0;
    // Client pixels to zoomed-canvas pixels.
    virtual void ClientToCanvas(POINT* point) const = 0;
    // The client rectangle (starts at 0, 0).
    virtual RECT GetViewClientRect() const = 0;
    // The window's outer size.
    virtual void GetWindowSize(int* width, int* height) const = 0;
    virtual int GetZoomedWidth() const = 0;
    virtual int GetZoomedHeight() const = 0;
    virtual void GetImageRect(float zoom, int* outX, int* outY, int* outWidth,
                              int* outHeight) const = 0;
    // Scrolls both bars to max(x, 0), max(y, 0) (a null keeps that bar) and
    // updates the view in full or by scrolling.
    virtual void ScrollTo(const int* toX, const int* toY, BOOL full) = 0;
    virtual void SetZoomAndScroll(float zoom, int x, int y) = 0;

    virtual void InvalidateView() = 0;
    // Delivers a tool notice to the window (which passes it on to its parent).
    virtual LRESULT SendToolMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual void CaptureMouse() = 0;
    virtual void ReleaseMouse() = 0;
    virtual bool HasMouseCapture() const = 0;
    virtual void StartTimer(uintptr_t id, UINT elapse) = 0;
    virtual void StopTimer(uintptr_t id) = 0;
    // Whether the left button is down now (not as a message said).
    virtual bool IsLeftButtonDown() const = 0;
    // A cursor by id: an IDC_ shape or a resource id of the resource
    // library (none when the library lacks it, which hides the pointer).
    virtual void SetToolCursor(UINT id) = 0;
};
