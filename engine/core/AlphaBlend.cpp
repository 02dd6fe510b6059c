/*
 * Blends a clipped rectangle of one 24- or 32-bit picture onto another. PixelBufferAlphaBlend
 * picks a row variant by the pair of formats, clips both axes and passes pointers to the first
 * pixel of each rectangle. The variants do no bounds checks, so a direct caller must clip first.
 * Weights run up to 256 rather than 255, so that a shift by 8 replaces a division.
 */
#include "engine/core/AlphaBlend.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{
inline unsigned char ClampByte(int i)
{
    return (unsigned char)(i < 0 ? 0 : (i > 255 ? 255 : i));
}

// One axis of the clip: both starts move inward by the larger negative
// overhang, the count shrinks by it and is limited to what is left in both
// pictures.
bool ClipAxis(int64_t& iDst, int64_t& iSrc, int64_t& iCount, int64_t iDstSize, int64_t iSrcSize)
{
    // Target start -5, source start 2 and count 20 give an overhang of 5: the starts become 0 and
    // 7 and the count 15, which a target 10 wide then cuts to 10.
    const int64_t iOver = std::max({(int64_t)0, -iDst, -iSrc});
    iDst += iOver;
    iSrc += iOver;
    iCount -= iOver;
    if (iCount > iDstSize - iDst)
        iCount = iDstSize - iDst;
    if (iCount > iSrcSize - iSrc)
        iCount = iSrcSize - iSrc;
    // A start past the end makes the remaining size negative, so that case fails here as well.
    return iCount > 0;
}

template <class F>
void ForPixels(unsigned char* pucDst, int iDstStride, int iDstBpp, const unsigned char* pucSrc,
               int iSrcStride, int iSrcBpp, int iWidth, int iHeight, F kPixel)
{
    for (int y = 0; y < iHeight; y++)
    {
        // The row offset is computed in pointer width, since row times stride can exceed an int in
        // a large picture.
        unsigned char* d = pucDst + (ptrdiff_t)y * iDstStride;
        const unsigned char* s = pucSrc + (ptrdiff_t)y * iSrcStride;
        for (int x = 0; x < iWidth; x++, d += iDstBpp, s += iSrcBpp)
            kPixel(d, s);
    }
}
} // namespace

void AlphaBlendBgraOnBgra(unsigned char* pucDst, int iDstStride, const unsigned char* pucSrc,
                          int iSrcStride, int iWidth, int iHeight, int iOpacity)
{
    const int o = iOpacity & 0xFF;
    ForPixels(pucDst, iDstStride, 4, pucSrc, iSrcStride, 4, iWidth, iHeight,
              [o](unsigned char* d, const unsigned char* s)
              {
                  const int A = s[3];
                  // Without this exit, alpha 0 at full opacity would still get weight 1 and could
                  // alter the target.
                  if (A == 0)
                      return;
                  if (o == 255 && A == 255)
                  {
                      d[0] = s[0];
                      d[1] = s[1];
                      d[2] = s[2];
                      d[3] = 255;
                      return;
                  }
                  // Source weight out of 256. Alpha 255 at opacity 127 gives (256 * 128) >> 8 =
                  // 128.
                  const int I = o == 255 ? A + 1 : ((A + 1) * (o + 1)) >> 8;
                  const int H = d[3] + 1;
                  // Combined coverage of both layers: H = 128 and I = 128 give 256 - 64 = 192,
                  // stored as alpha 191.
                  const int K = H + I - ((H * I) >> 8); // at least 1
                  // Colours are not premultiplied, so the weighted sum is divided by the combined
                  // coverage. With both weights 128, target 100 and source 200: (12800 + 25600 -
                  // 6400) / 192 = 166.
                  for (int c = 0; c < 3; c++)
                      d[c] = ClampByte((H * d[c] + I * s[c] - ((d[c] * H * I) >> 8)) / K);
                  d[3] = ClampByte(K - 1);
              });
}

void AlphaBlendBgrOnBgra(unsigned char* pucDst, int iDstStride, const unsigned char* pucSrc,
                         int iSrcStride, int iWidth, int iHeight, int iOpacity)
{
    // The source has no alpha here: its colour replaces the target's at every opacity, and the
    // opacity is stored as the target's alpha.
    const unsigned char ucAlpha = (unsigned char)(iOpacity & 0xFF);
    ForPixels(pucDst, iDstStride, 4, pucSrc, iSrcStride, 3, iWidth, iHeight,
              [ucAlpha](unsigned char* d, const unsigned char* s)
              {
                  memcpy(d, s, 3);
                  d[3] = ucAlpha;
              });
}

void AlphaBlendBgrOnBgr(unsigned char* pucDst, int iDstStride, const unsigned char* pucSrc,
                        int iSrcStride, int iWidth, int iHeight, int iOpacity)
{
    const int o = iOpacity & 0xFF;
    // Full opacity means weight 256, which yields the source itself, so whole rows are copied.
    // memcpy needs rows that do not overlap.
    if (o == 255)
    {
        for (int y = 0; y < iHeight; y++)
            memcpy(pucDst + (ptrdiff_t)y * iDstStride, pucSrc + (ptrdiff_t)y * iSrcStride,
                   (size_t)iWidth * 3);
        return;
    }
    ForPixels(pucDst, iDstStride, 3, pucSrc, iSrcStride, 3, iWidth, iHeight,
              [o](unsigned char* d, const unsigned char* s)
              {
                  // Moves the target towards the source by (o + 1) / 256 of the difference: 100
                  // towards 200 at opacity 127 gives 150. The result stays between the two values,
                  // so no clamp is needed.
                  for (int c = 0; c < 3; c++)
                      d[c] = (unsigned char)(d[c] + (((s[c] - d[c]) * (o + 1)) >> 8));
              });
}

void AlphaBlendBgraOnBgr(unsigned char* pucDst, int iDstStride, const unsigned char* pucSrc,
                         int iSrcStride, int iWidth, int iHeight, int iOpacity)
{
    const int o = iOpacity & 0xFF;
    ForPixels(pucDst, iDstStride, 3, pucSrc, iSrcStride, 4, iWidth, iHeight,
              [o](unsigned char* d, const unsigned char* s)
              {
                  const int A = s[3];
                  if (A == 0)
                      return;
                  int E;
                  if (o == 255)
                  {
                      if (A == 255)
                      {
                          memcpy(d, s, 3);
                          return;
                      }
                      E = A + 1;
                  }
                  else
                  {
                      // Alpha and opacity multiply: 127 and 127 give (128 * 128) >> 8 = 64, a
                      // quarter. For alpha 255 the product reduces to o + 1.
                      E = A == 255 ? o + 1 : ((o + 1) * (A + 1)) >> 8;
                  }
                  for (int c = 0; c < 3; c++)
                      d[c] = (unsigned char)(d[c] + (((s[c] - d[c]) * E) >> 8));
              });
}

bool PixelBufferAlphaBlend(CPixelBuffer* pTarget, int iDstX, int iDstY, const CPixelBuffer* pSource,
                           int iSrcX, int iSrcY, int iWidth, int iHeight, int iOpacity)
{
    if (!pTarget || !pSource || !PixelBufferHasPixels(pTarget) || !PixelBufferHasPixels(pSource))
        return false;
    typedef void (*Variant)(unsigned char*, int, const unsigned char*, int, int, int, int);
    Variant pVariant = nullptr;
    const int iT = pTarget->m_iFormat, iS = pSource->m_iFormat;
    if (iT == PF_BGRA32 && iS == PF_BGRA32)
        pVariant = AlphaBlendBgraOnBgra;
    else if (iT == PF_BGRA32 && iS == PF_BGR24)
        pVariant = AlphaBlendBgrOnBgra;
    else if (iT == PF_BGR24 && iS == PF_BGR24)
        pVariant = AlphaBlendBgrOnBgr;
    else if (iT == PF_BGR24 && iS == PF_BGRA32)
        pVariant = AlphaBlendBgraOnBgr;
    if (!pVariant)
        return false;
    // Only starts past the right or bottom edge are refused here; negative ones go on to be
    // clipped.
    if (iDstX >= pTarget->m_iWidth || iDstY >= pTarget->m_iHeight || iSrcX >= pSource->m_iWidth ||
        iSrcY >= pSource->m_iHeight)
        return false;
    // 64-bit values let the clipping negate and subtract extreme int arguments without overflow.
    int64_t iDx = iDstX, iDy = iDstY, iSx = iSrcX, iSy = iSrcY, iW = iWidth, iH = iHeight;
    if (!ClipAxis(iDx, iSx, iW, pTarget->m_iWidth, pSource->m_iWidth) ||
        !ClipAxis(iDy, iSy, iH, pTarget->m_iHeight, pSource->m_iHeight))
        return false;

    // A picture blended onto itself reads a copy, so that no pixel is read
    // after it was written.
    CPixelBuffer kCopy;
    const CPixelBuffer* pFrom = pSource;
    if (pSource == pTarget)
    {
        // A failed copy ends the call before the target is written.
        if (!PixelBufferCopy(&kCopy, pSource))
        {
            PixelBufferDestroy(&kCopy);
            return false;
        }
        pFrom = &kCopy;
    }
    const bool bDone = RunOnPixels(
        pFrom, pTarget,
        [&](const unsigned char* pucSrc, unsigned char* pucDst)
        {
            // Source offsets use the stride and pixel size of pFrom, which may be the copy. The
            // clipped sizes fit an int because clipping never enlarges them.
            pVariant(pucDst + iDy * pTarget->m_iStride + iDx * pTarget->m_iBytesPerPixel,
                     pTarget->m_iStride,
                     pucSrc + iSy * pFrom->m_iStride + iSx * pFrom->m_iBytesPerPixel,
                     pFrom->m_iStride, (int)iW, (int)iH, iOpacity);
            return true;
        });
    PixelBufferDestroy(&kCopy);
    return bDone;
}
