#pragma once
// What a canvas command needs of the window that shows the canvas: the
// display window implements it. Commands restore the stack through the
// canvas and let the window apply the size, the current layer and redraw.

#include "platform/win/WinTypes.h"

class CLayerCanvas;

class ILayerCanvasHost
{
public:
    virtual ~ILayerCanvasHost() = default;

    virtual CLayerCanvas* GetCanvas() = 0;
    // The layers are shifted by the anchor and the canvas takes the size.
    virtual BOOL SetCanvasSize(int width, int height, int anchor) = 0;
    // FALSE when no layer has the id.
    virtual BOOL SelectLayer(int id) = 0;
    // Renders the rectangle again (all when NULL).
    virtual void Redraw(const RECT* rect) = 0;
};
