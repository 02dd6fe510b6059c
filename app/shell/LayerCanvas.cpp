/*
 * Keeps a stack of image layers and draws it from up to three pictures: the merged layers below
 * the current one, the current layer and the merged layers above it. Deleting, selecting,
 * appending and resizing end in RebuildComposites, which renews both composites and the flags that
 * Draw tests. The current layer's image is kept locked between calls, so code that moves the
 * current index or replaces pixels calls LockCurrent afterwards.
 */
#include "app/shell/LayerCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

// Any value other than PS_TEMPFILE counts as PS_HEAP. The stack starts with one background layer,
// which is current and locked.
CLayerCanvas::CLayerCanvas(int storage) : m_iStorage(storage == PS_TEMPFILE ? PS_TEMPFILE : PS_HEAP)
{
    m_kAbove.m_sStorage = (int16_t)m_iStorage;
    m_kBelow.m_sStorage = (int16_t)m_iStorage;
    m_kLayers.push_back(std::make_unique<CBackgroundLayer>(m_iStorage));
    LockCurrent();
}

CLayerCanvas::~CLayerCanvas()
{
    m_kLayers.clear();
    PixelBufferDestroy(&m_kAbove);
    PixelBufferDestroy(&m_kBelow);
}

CImageLayer* CLayerCanvas::GetLayer(int index) const
{
    if (index < 0 || index >= (int)m_kLayers.size())
        return nullptr;
    return m_kLayers[index].get();
}

CImageLayer* CLayerCanvas::Current() const
{
    return GetLayer(m_iCurrent);
}

// Can be called repeatedly: an image that is already locked is not locked again, and an empty
// stack is ignored.
void CLayerCanvas::LockCurrent()
{
    CImageLayer* layer = Current();
    if (layer && !layer->IsImageLocked())
        layer->LockImage();
}

bool CLayerCanvas::SetBackgroundImage(CPixelBuffer* image, bool visible)
{
    if (m_kLayers.empty() || !m_kLayers[0]->IsBackground())
        return false;
    CImageLayer* background = m_kLayers[0].get();
    const bool done = background->SetImage(image);
    // Re-creating the pixels released the lock the current layer keeps.
    LockCurrent();
    if (!done)
        return false;
    background->m_bHidden = !visible;
    // The background is merged into the lower composite when it is not the
    // current layer; a stale composite would go on showing the old picture.
    return m_iCurrent == 0 || RebuildComposites();
}

bool CLayerCanvas::DeleteLayer(int id)
{
    if (m_kLayers.size() < 2)
        return false;
    for (int i = 1; i < (int)m_kLayers.size(); i++)
    {
        if (m_kLayers[i]->m_iId != id)
            continue;
        m_kLayers.erase(m_kLayers.begin() + i);
        // Erasing moves the later layers down by one. With layer 3 current and layer 1 deleted,
        // the index becomes 2 and still means the same layer; if the current layer itself goes,
        // the one below it takes over and needs the lock.
        if (m_iCurrent >= i)
        {
            m_iCurrent--;
            LockCurrent();
        }
        return RebuildComposites();
    }
    return false;
}

bool CLayerCanvas::SelectLayer(int id)
{
    for (int i = 0; i < (int)m_kLayers.size(); i++)
    {
        if (m_kLayers[i]->m_iId != id)
            continue;
        if (i == m_iCurrent)
            return true;
        // The old layer must be unlocked while m_iCurrent still points to it.
        if (CImageLayer* old = Current())
            old->UnlockImage();
        m_iCurrent = i;
        LockCurrent();
        return RebuildComposites();
    }
    return false;
}

// The current layer is in neither composite, so its flag can change without a rebuild.
void CLayerCanvas::SetLayerHidden(bool hidden)
{
    if (CImageLayer* layer = Current())
        layer->m_bHidden = hidden;
}

CPixelBuffer* CLayerCanvas::GetLayerImage()
{
    CImageLayer* layer = Current();
    return layer ? &layer->m_kImage : nullptr;
}

int CLayerCanvas::GetCurrentLayerId() const
{
    CImageLayer* layer = Current();
    return layer ? layer->m_iId : -1;
}

bool CLayerCanvas::Resize(int width, int height)
{
    if (width < 0 || height < 0)
        return false;
    m_iWidth = width;
    m_iHeight = height;
    // Composites of the old size are dropped; the rebuild allocates only
    // those the stack needs.
    PixelBufferDestroy(&m_kAbove);
    PixelBufferDestroy(&m_kBelow);
    m_bAboveValid = false;
    m_bBelowValid = false;
    return RebuildComposites();
}

// The composites keep the layers at their old positions until the next rebuild, so a Resize or
// another rebuilding call has to follow.
void CLayerCanvas::Shift(int dx, int dy)
{
    for (auto& layer : m_kLayers)
    {
        layer->m_iX += dx;
        layer->m_iY += dy;
    }
}

// The size stays. The cleared flags keep Draw from using the old composites, and index 0 makes the
// next appended layer the current one.
void CLayerCanvas::RemoveAll()
{
    m_kLayers.clear();
    m_iCurrent = 0;
    m_bAboveValid = false;
    m_bBelowValid = false;
}

bool CLayerCanvas::AppendLayer(std::unique_ptr<CImageLayer> layer)
{
    if (!layer)
        return false;
    m_kLayers.push_back(std::move(layer));
    // True for the first layer after RemoveAll; layers added later lie above the current one and
    // stay unlocked here.
    if ((int)m_kLayers.size() - 1 == m_iCurrent)
        LockCurrent();
    return RebuildComposites();
}

bool CLayerCanvas::BuildComposite(CPixelBuffer* composite, int first, int end)
{
    const int width = m_iWidth, height = m_iHeight;
    if (!PixelBufferStore(composite, m_iStorage, width, height, PF_BGRA32,
                          [width, height](CPixelBuffer* made)
                          { return PixelBufferCreate(made, width, height, PF_BGRA32, 0); }))
        return false;
    // Bottom to top, so that upper layers are drawn over lower ones; end itself is not included.
    for (int i = first; i < end; i++)
        m_kLayers[i]->DrawInto(composite, nullptr);
    return true;
}

// With 5 layers and index 2 current, layers 0 and 1 go into the lower composite and 3 and 4 into
// the upper. Both flags are cleared first, so an early return or a failed merge leaves no stale
// composite for Draw. A failure below does not stop the merge above.
bool CLayerCanvas::RebuildComposites()
{
    m_bBelowValid = false;
    m_bAboveValid = false;
    const int count = (int)m_kLayers.size();
    if (count == 0)
        return true;
    // A canvas without area has nothing to merge.
    if (m_iWidth == 0 || m_iHeight == 0)
        return true;
    bool done = true;
    if (m_iCurrent > 0)
    {
        m_bBelowValid = BuildComposite(&m_kBelow, 0, m_iCurrent);
        done = done && m_bBelowValid;
    }
    if (m_iCurrent + 1 < count)
    {
        m_bAboveValid = BuildComposite(&m_kAbove, m_iCurrent + 1, count);
        done = done && m_bAboveValid;
    }
    return done;
}

bool CLayerCanvas::Draw(CPixelBuffer* target, const POINT& origin, float zoom, const RECT* rect)
{
    if (!target || target->m_iFormat != PF_BGR24 || !PixelBufferHasPixels(target))
        return false;
    // Written as a negation so that NaN is refused as well.
    if (!(zoom > 0.0f) || !std::isfinite(zoom))
        return false;

    // The target region, in target pixels, is cleared to black first.
    int64_t l = 0, t = 0, r = target->m_iWidth, b = target->m_iHeight;
    // The rectangle is moved from zoomed-canvas to target pixels and clipped. With origin.x 100, a
    // target 200 wide and a rect from 150 to 400, l becomes 50 and r stays 200. The 64-bit values
    // keep the subtraction from overflowing.
    if (rect)
    {
        l = std::max<int64_t>(l, (int64_t)rect->left - origin.x);
        t = std::max<int64_t>(t, (int64_t)rect->top - origin.y);
        r = std::min<int64_t>(r, (int64_t)rect->right - origin.x);
        b = std::min<int64_t>(b, (int64_t)rect->bottom - origin.y);
    }
    if (l >= r || t >= b)
        return true;
    {
        CBlockLock lock(target->m_uiBlock);
        unsigned char* p = lock.GetPointer(target->m_pucPixels);
        if (!p)
            return false;
        for (int64_t y = t; y < b; y++)
            memset(p + (size_t)y * target->m_iStride + (size_t)l * 3, 0, (size_t)(r - l) * 3);
    }

    // Each draw call stands left of the &&, so one failure is remembered but does not skip the
    // pictures above it.
    bool done = true;
    if (m_bBelowValid)
        done = LayerDrawScaled(target, origin, zoom, rect, &m_kBelow, 0, 0, -1) && done;
    if (CImageLayer* layer = Current())
        done = layer->DrawScaled(target, origin, zoom, rect) && done;
    if (m_bAboveValid)
        done = LayerDrawScaled(target, origin, zoom, rect, &m_kAbove, 0, 0, -1) && done;
    return done;
}
