#pragma once
// The display window's picture: a stack of layers whose first is the
// background, drawn into a 24-bit target at any zoom. The layers below and
// above the current one are merged into two 32-bit composites, so a draw
// blends at most three pictures whatever the stack holds. The composites are
// allocated only when a layer lies below or above the current one.

#include "app/shell/ImageLayer.h"
#include "engine/core/PixelBuffer.h"
#include "platform/win/WinTypes.h"

#include <memory>
#include <vector>

class CLayerCanvas
{
public:
    // storage: where the layers and composites keep their pixels; the heap
    // takes them when temporary-file storage cannot (PixelBufferStore).
    explicit CLayerCanvas(int storage = PS_TEMPFILE);
    ~CLayerCanvas();
    CLayerCanvas(const CLayerCanvas&) = delete;
    CLayerCanvas& operator=(const CLayerCanvas&) = delete;

    // A 24-bit copy of the picture becomes the background; hidden when it
    // is not to be shown. False when there is no background layer (after
    // RemoveAll) or no copy can be made; the background then is as it was,
    // its picture and hidden flag kept.
    bool SetBackgroundImage(CPixelBuffer* image, bool visible);

    // Deletes the layer with the id; the background is never deleted.
    // False when no layer from index 1 on has the id, or when the
    // composites cannot be rebuilt.
    bool DeleteLayer(int id);
    // False when no layer has the id, or when the composites it now needs
    // cannot be allocated (the layer is current all the same).
    bool SelectLayer(int id);
    void SetLayerHidden(bool hidden);
    CPixelBuffer* GetLayerImage();
    int GetCurrentLayerId() const;

    // Stores the size and rebuilds the composites at it. False for a
    // negative size (nothing changes) or when a composite that is needed
    // cannot be allocated.
    bool Resize(int width, int height);
    void Shift(int dx, int dy);
    void RemoveAll();
    // Takes the layer as the top of the stack (after RemoveAll, the first
    // one appended must be the background). False for NULL or when the
    // composites cannot be rebuilt.
    bool AppendLayer(std::unique_ptr<CImageLayer> layer);

    // Draws the zoomed canvas into a 24-bit target whose pixel (tx, ty)
    // shows the zoomed-canvas pixel (origin x + tx, origin y + ty); only the
    // rect (zoomed-canvas pixels) when one is given. False for a target that
    // is not 24-bit or a zoom that is not above 0.
    bool Draw(CPixelBuffer* target, const POINT& origin, float zoom, const RECT* rect);

    int GetWidth() const { return m_iWidth; }
    int GetHeight() const { return m_iHeight; }
    int GetLayerCount() const { return (int)m_kLayers.size(); }
    CImageLayer* GetLayer(int index) const;
    int GetCurrentIndex() const { return m_iCurrent; }
    int GetStorage() const { return m_iStorage; }

    bool IsAboveValid() const { return m_bAboveValid; }
    bool IsBelowValid() const { return m_bBelowValid; }
    const CPixelBuffer& GetAboveComposite() const { return m_kAbove; }
    const CPixelBuffer& GetBelowComposite() const { return m_kBelow; }

private:
    // Run after every change of the stack or of the current layer.
    bool RebuildComposites();
    bool BuildComposite(CPixelBuffer* composite, int first, int end);
    CImageLayer* Current() const;
    void LockCurrent();

    bool m_bAboveValid = false;
    bool m_bBelowValid = false;
    CPixelBuffer m_kAbove;
    CPixelBuffer m_kBelow;
    int m_iWidth = 0;
    int m_iHeight = 0;
    std::vector<std::unique_ptr<CImageLayer>> m_kLayers;
    int m_iCurrent = 0;
    int m_iStorage;
};
