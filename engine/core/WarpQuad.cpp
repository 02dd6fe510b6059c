#include "engine/core/WarpQuad.h"

#include "engine/core/TriangleRasterizer.h"

#include <cmath>

namespace
{
const uint32_t QUAD_TRIANGLES[6] = {0, 1, 2, 2, 3, 0};
// Bytes a buffer may span (stride and allocation are int32 values).
constexpr int64_t MAX_PIXEL_BYTES = 0x7FFFFFFF;

// Draws the source as the quadrangle of two triangles (0, 1, 2), (2, 3, 0)
// into the target, under locks on both.
bool DrawQuad(const CPixelBuffer* pSource, CPixelBuffer* pTarget, const float* pfVertices,
              const float* pfUVs, int iMode, int iAlpha)
{
    return RunOnPixels(
        pSource, pTarget,
        [&](unsigned char* pucSrc, unsigned char* pucDst)
        {
            RasterSurface kTexture, kTarget;
            if (RasterSurfaceInit(&kTexture, pSource->m_iWidth, pSource->m_iHeight,
                                  pSource->m_iFormat, pucSrc, pSource->m_iStride) <= 0 ||
                RasterSurfaceInit(&kTarget, pTarget->m_iWidth, pTarget->m_iHeight,
                                  pTarget->m_iFormat, pucDst, pTarget->m_iStride) <= 0)
                return false;
            RasterWorkArea kWork;
            return RasterizeTriangles(&kWork, &kTexture, &kTarget, 4, pfVertices, pfUVs, 2,
                                      QUAD_TRIANGLES, iMode, 0, iAlpha) > 0;
        });
}

// Runs build(target) into the given target, or in place into a temporary
// that replaces the source's picture only when the build succeeded.
template <class F> bool BuildInto(CPixelBuffer* pSource, CPixelBuffer* pTarget, F kBuild)
{
    if (pTarget && pTarget != pSource)
        return kBuild(pTarget);
    CPixelBuffer kResult = PixelBufferShellOf(pSource);
    if (!kBuild(&kResult))
    {
        PixelBufferDestroy(&kResult);
        return false;
    }
    return PixelBufferAdoptResult(pSource, &kResult);
}

bool SaneSize(double dWidth, double dHeight, int iBytesPerPixel)
{
    // Also refuses NaN.
    if (!(dWidth >= 1.0 && dHeight >= 1.0))
        return false;
    if (dWidth > (double)MAX_PIXEL_BYTES || dHeight > (double)MAX_PIXEL_BYTES)
        return false;
    return dWidth * dHeight * iBytesPerPixel <= (double)MAX_PIXEL_BYTES;
}
} // namespace

bool PixelBufferWarpQuad(CPixelBuffer* pSource, const float* pfCorners, bool bSampling,
                         CPixelBuffer* pTarget)
{
    if (!pSource || !pfCorners || !PixelBufferHasPixels(pSource))
        return false;
    // The scaled corners are kept as floats; their rounding decides the size.
    float afP[8];
    for (int i = 0; i < 4; i++)
    {
        afP[i * 2] = pfCorners[i * 2] * (float)pSource->m_iWidth;
        afP[i * 2 + 1] = pfCorners[i * 2 + 1] * (float)pSource->m_iHeight;
    }
    // Width from the top edge (top-left to top-right), height from the left
    // edge (top-left to bottom-left).
    const double dTopX = (double)afP[6] - (double)afP[0], dTopY = (double)afP[7] - (double)afP[1];
    const double dLeftX = (double)afP[2] - (double)afP[0], dLeftY = (double)afP[3] - (double)afP[1];
    const double dWidth = std::ceil(std::sqrt(dTopX * dTopX + dTopY * dTopY));
    const double dHeight = std::ceil(std::sqrt(dLeftX * dLeftX + dLeftY * dLeftY));
    if (!SaneSize(dWidth, dHeight, pSource->m_iBytesPerPixel))
        return false;
    const int iWidth = (int)dWidth, iHeight = (int)dHeight;
    const float fW = (float)iWidth, fH = (float)iHeight;
    const float afVertices[12] = {0, 0, 0, 0, fH, 0, fW, fH, 0, fW, 0, 0};
    const int iMode = bSampling ? RASTER_MODE_BILINEAR : RASTER_MODE_BOX;

    return BuildInto(pSource, pTarget,
                     [&](CPixelBuffer* pOut)
                     {
                         if (!PixelBufferCreate(pOut, iWidth, iHeight, pSource->m_iFormat, 0))
                             return false;
                         // The rasteriser scales the texture coordinates by the source size,
                         // so vertex i samples at the scaled corner i.
                         return DrawQuad(pSource, pOut, afVertices, pfCorners, iMode, 255);
                     });
}

bool PixelBufferRotate(CPixelBuffer* pSource, const float* pfCentre, float fAngle, bool bSampling,
                       CPixelBuffer* pTarget, uint32_t uiFill)
{
    if (!pSource || !pfCentre || !PixelBufferHasPixels(pSource))
        return false;
    const int iWidth = pSource->m_iWidth, iHeight = pSource->m_iHeight;
    const long double s = sinl((long double)fAngle), c = cosl((long double)fAngle);
    const long double cx = pfCentre[0], cy = pfCentre[1];
    const float afCorners[8] = {
        0, 0, 0, (float)iHeight, (float)iWidth, (float)iHeight, (float)iWidth, 0};
    float afVertices[12];
    for (int i = 0; i < 4; i++)
    {
        const long double dx = afCorners[i * 2] - cx, dy = afCorners[i * 2 + 1] - cy;
        afVertices[i * 3] = (float)(dx * c - dy * s + cx);
        afVertices[i * 3 + 1] = (float)(dx * s + dy * c + cy);
        afVertices[i * 3 + 2] = 0.0f;
    }
    static const float s_afUVs[8] = {0, 0, 0, 1, 1, 1, 1, 0};
    const int iMode = bSampling ? RASTER_MODE_BILINEAR : RASTER_MODE_BOX;

    return BuildInto(pSource, pTarget,
                     [&](CPixelBuffer* pOut)
                     {
                         // The pixel buffer honours the fill also when the target already
                         // has this shape.
                         if (!PixelBufferCreate(pOut, iWidth, iHeight, pSource->m_iFormat, uiFill))
                             return false;
                         // Full strength: with a zero alpha byte the 32-bit and 16-bit
                         // fillers would leave every pixel as filled.
                         return DrawQuad(pSource, pOut, afVertices, s_afUVs, iMode, 255);
                     });
}
