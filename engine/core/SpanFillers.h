#pragma once
// Span fillers: the rasteriser hands each covered row to one of these, which
// samples the texture and writes the target pixels of that row. Box and
// nearest drawing have a dedicated filler for each format pair the engine
// draws and a generic one, through the channel table, for every other pair.

#include "engine/core/TriangleRasterizer.h"

#include <cstdint>

// What the rasteriser knows of one row. u and v are in texels.
struct SRasterSpan
{
    float m_fDuDx;
    float m_fULeft;
    float m_fDuDy;
    float m_fDvDx;
    float m_fVLeft;
    float m_fDvDy;
    float m_fXLeft;
    float m_fDxLeftDy;
    float m_fXRight;
    float m_fDxRightDy;
    int32_t m_iRow;
};

// pucRow addresses column 0 of the clip in the target row; iClipWidth bounds
// the columns.
typedef void (*RasterSpanFiller)(const SRasterSpan& kSpan, const RasterContext& kContext,
                                 unsigned char* pucRow, int iClipWidth, int iTargetFormat);

// Channel table: a pixel is read as a little-endian word of its bytes,
// channel c = (word >> shift) & mask; it is written back as the channels
// shifted into place OR the old word masked with the keep mask. Channel 3 is
// alpha and exists only in 32-bit pixels; a format without it reads as
// opaque (255).
struct SRasterChannels
{
    uint32_t m_auiMask[4];
    int32_t m_aiShift[4];
    uint32_t m_uiKeep;
};
const SRasterChannels& RasterGetChannels(int iFormat);

// First column of a span from its left end, and the end column from its
// right end: a pixel centre at column c is covered from c - 0.999999 on.
// Clamped to 0..iClipWidth.
int RasterSpanColumn(float fX, int iClipWidth);

// The filler of a mode (1 to 3) and a (target, texture) format pair; NULL for
// another mode or a format outside 0..5.
RasterSpanFiller RasterPickFiller(int iMode, int iTargetFormat, int iTextureFormat);

// Mode 1: bilinear through the channel table, any pair.
void RasterSpanBilinear(const SRasterSpan& kSpan, const RasterContext& kContext,
                        unsigned char* pucRow, int iClipWidth, int iTargetFormat);

// Mode 2 (box) and mode 3 (nearest) for pairs without a filler of their own.
void RasterSpanBoxGeneric(const SRasterSpan& kSpan, const RasterContext& kContext,
                          unsigned char* pucRow, int iClipWidth, int iTargetFormat);
void RasterSpanNearestGeneric(const SRasterSpan& kSpan, const RasterContext& kContext,
                              unsigned char* pucRow, int iClipWidth, int iTargetFormat);

// Target <- texture fillers.
void SpanBoxBgrFromBgr(const SRasterSpan&, const RasterContext&, unsigned char*, int, int);
void SpanBoxBgraFromBgr(const SRasterSpan&, const RasterContext&, unsigned char*, int, int);
void SpanBoxBgrFromBgra(const SRasterSpan&, const RasterContext&, unsigned char*, int, int);
void SpanBoxBgraFromBgra(const SRasterSpan&, const RasterContext&, unsigned char*, int, int);
void SpanBoxRgb565FromBgra(const SRasterSpan&, const RasterContext&, unsigned char*, int, int);
void SpanBoxRgb565FromRgb565(const SRasterSpan&, const RasterContext&, unsigned char*, int, int);
void SpanNearestBgrFromBgr(const SRasterSpan&, const RasterContext&, unsigned char*, int, int);
void SpanNearestBgraFromBgr(const SRasterSpan&, const RasterContext&, unsigned char*, int, int);
void SpanNearestBgrFromBgra(const SRasterSpan&, const RasterContext&, unsigned char*, int, int);
void SpanNearestBgraFromBgra(const SRasterSpan&, const RasterContext&, unsigned char*, int, int);
void SpanNearestRgb565FromBgra(const SRasterSpan&, const RasterContext&, unsigned char*, int, int);
void SpanNearestRgb565FromRgb565(const SRasterSpan&, const RasterContext&, unsigned char*, int,
                                 int);
