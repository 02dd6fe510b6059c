#pragma once
// Compositing of a rectangle of one picture onto another with the source's
// alpha and a global opacity, in integer arithmetic.

#include "engine/core/PixelBuffer.h"

// Blends the source rectangle (iSrcX, iSrcY, iWidth x iHeight) onto the
// target at (iDstX, iDstY); only the low byte of iOpacity counts (255 = fully
// applied). Supported (target, source) pairs: 32/32, 32/24, 24/24, 24/32-bit.
// The rectangle is clipped to both pictures. False for another pair, missing
// pixels, a start point beyond either picture or an empty clipped
// rectangle; the target is then unchanged.
bool PixelBufferAlphaBlend(CPixelBuffer* pTarget, int iDstX, int iDstY, const CPixelBuffer* pSource,
                           int iSrcX, int iSrcY, int iWidth, int iHeight, int iOpacity);

// The variants over rows: iWidth x iHeight pixels, rows iDstStride and
// iSrcStride bytes apart, opacity 0..255.
void AlphaBlendBgraOnBgra(unsigned char* pucDst, int iDstStride, const unsigned char* pucSrc,
                          int iSrcStride, int iWidth, int iHeight, int iOpacity);
void AlphaBlendBgrOnBgra(unsigned char* pucDst, int iDstStride, const unsigned char* pucSrc,
                         int iSrcStride, int iWidth, int iHeight, int iOpacity);
void AlphaBlendBgrOnBgr(unsigned char* pucDst, int iDstStride, const unsigned char* pucSrc,
                        int iSrcStride, int iWidth, int iHeight, int iOpacity);
void AlphaBlendBgraOnBgr(unsigned char* pucDst, int iDstStride, const unsigned char* pucSrc,
                         int iSrcStride, int iWidth, int iHeight, int iOpacity);
