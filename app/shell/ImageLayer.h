#pragma once
// The layers of the display window's canvas. A layer is a picture placed on
// the canvas at an offset, with an opacity and a hidden flag. Plain layers
// hold 32-bit BGRA pixels with per-pixel alpha; the background layer holds
// 24-bit BGR pixels and is weighted by its opacity alone.
//
// Layer pixels are kept in a CPixelBuffer; the engine image wraps one of
// these, so callers holding an image pass its pixel buffer. They go to
// temporary-file storage when the layer asks for it and a block can be had,
// else to the heap (PixelBufferStore).

#include "engine/core/PixelBuffer.h"
#include "platform/win/WinTypes.h"

#include <memory>

class CImageLayer
{
public:
    // Layers live in temporary-file storage unless told otherwise.
    explicit CImageLayer(int storage = PS_TEMPFILE);
    virtual ~CImageLayer();
    CImageLayer(const CImageLayer&) = delete;
    CImageLayer& operator=(const CImageLayer&) = delete;

    // Same flags, offset, opacity, id and a copy of the pixels, stored the
    // way this layer asks for. NULL when the pixels cannot be copied.
    virtual std::unique_ptr<CImageLayer> Clone() const;

    // Composites the layer at native scale onto a 32-bit BGRA composite at
    // the layer's offset, clipped to the composite and to the rect (canvas
    // pixels, right and bottom exclusive) when one is given. False when the
    // composite is not a 32-bit picture.
    virtual bool DrawInto(CPixelBuffer* composite, const RECT* rect);

    // Draws the layer into a 24-bit BGR target whose pixel (tx, ty) shows the
    // zoomed-canvas pixel (origin x + tx, origin y + ty), limited to the rect
    // (zoomed-canvas pixels) when one is given. False for a target that is
    // not 24-bit or a zoom that is not above 0.
    virtual bool DrawScaled(CPixelBuffer* target, const POINT& origin, float zoom,
                            const RECT* rect);

    // Stores a copy of the picture in the layer's own format. False, with
    // the layer unchanged, for a picture without pixels, of a format that
    // does not convert, or when no storage can take the copy.
    virtual bool SetImage(CPixelBuffer* image);
    // Stores a copy of the pixels as they are, the same way; an empty source
    // empties the layer.
    bool CopyPixels(const CPixelBuffer* pixels);

    virtual bool IsBackground() const { return false; }

    // Keeps the pixels mapped while the layer is the canvas's current one.
    void LockImage();
    void UnlockImage();
    bool IsImageLocked() const { return m_kImage.m_iLockCount > 0; }

    bool m_bHidden = false;
    BYTE m_ucOpacity = 255;
    int m_iX = 0;
    int m_iY = 0;
    CPixelBuffer m_kImage;
    int m_iId = 0;

protected:
    // Where the layer asks its pixels to be kept.
    int m_iStorage;

    // Copies flags, offset, opacity, id and pixels into a fresh layer.
    bool CopyInto(CImageLayer* layer) const;
    bool CompositeInto(CPixelBuffer* composite, const RECT* rect, bool pixelAlpha);
    bool DrawScaledWith(CPixelBuffer* target, const POINT& origin, float zoom, const RECT* rect,
                        bool pixelAlpha);
};

class CBackgroundLayer : public CImageLayer
{
public:
    explicit CBackgroundLayer(int storage = PS_TEMPFILE);

    std::unique_ptr<CImageLayer> Clone() const override;
    bool DrawInto(CPixelBuffer* composite, const RECT* rect) override;
    bool DrawScaled(CPixelBuffer* target, const POINT& origin, float zoom,
                    const RECT* rect) override;
    bool SetImage(CPixelBuffer* image) override;
    bool IsBackground() const override { return true; }
};

// Samples per target pixel along each axis when a picture is drawn at the
// zoom: the integer part of 1.9 source pixels per target pixel, 1 to 16.
int LayerSupersampling(float zoom);

// Scaled drawing shared by the layers and the canvas's composites: the
// source (32-bit BGRA or 24-bit BGR) is placed at (placeX, placeY) canvas
// pixels times the zoom and blended over the 24-bit target. alpha is the
// weight of every sample, or -1 to weight each by its pixel's alpha.
bool LayerDrawScaled(CPixelBuffer* target, const POINT& origin, float zoom, const RECT* rect,
                     CPixelBuffer* source, int placeX, int placeY, int alpha);
