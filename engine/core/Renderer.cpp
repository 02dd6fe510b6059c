/*
 * Starts drawing by handing the renderer to the spatial, which handles culling.
 */
#include "engine/core/Renderer.h"

#include "engine/core/Spatial.h"

KD_IMPLEMENT_RTTI(CRenderer, CObject)

void CRenderer::DrawScene(CSpatial* pkSpatial)
{
    if (pkSpatial)
        pkSpatial->DrawUnlessCulled(this);
}
