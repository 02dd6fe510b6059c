/*
 * Draws indexed triangles, textured or as edges, into a caller's pixel buffer, with its own
 * storage taken from a work area split into blocks. A context in that area holds copies of the
 * vertices, UVs and triangles and a pointer to the texture. The work area is set up first, then
 * the context, then its data, then RasterDraw runs. It moves corners into clip coordinates and
 * sends them through DrawTriangle and DrawRows to a span filler, or through DrawTriangleEdges and
 * DrawLine to Plot. A status above 0 means success.
 */
#include "engine/core/TriangleRasterizer.h"

#include "engine/core/SpanFillers.h"
#include "platform/parallel/WorkerPool.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

static_assert(sizeof(RasterContext) <= RASTER_CONTEXT_BYTES);
// The context is placed 8-aligned inside its block, which may cost 4 bytes.
static_assert(RASTER_CONTEXT_BYTES + 4 <= RASTER_BLOCK_BYTES);

namespace
{
// Bytes per pixel by format index. ValidFormat has to pass before a lookup, since an index of 6 or
// more lies outside the table.
constexpr int FORMAT_BYTES[6] = {4, 3, 2, 2, 2, 1};
// Coordinates closer than this count as equal.
constexpr double RASTER_EPSILON = 1e-6;

bool ValidFormat(int iFormat)
{
    return iFormat >= 0 && iFormat < 6;
}

// Rounds up to whole blocks, so one byte more than a full block takes 2. Zero bytes still take one
// block, which gives each successful allocation a run of its own to free.
int BlocksFor(int64_t iBytes)
{
    if (iBytes <= 0)
        return 1;
    return (int)((iBytes + RASTER_BLOCK_BYTES - 1) / RASTER_BLOCK_BYTES);
}

// First fit: tries each start block and takes the first run of iNeed free ones. The start is
// marked FIRST and the rest FOLLOW, which is how RasterWorkFree finds the end of a run. Returns
// null when no single run is long enough, even if the free blocks would do in total.
void* AllocAligned(RasterWorkArea* pWork, int64_t iBytes, size_t uiAlign)
{
    if (!pWork || iBytes < 0 || iBytes > RASTER_WORK_AREA_BYTES)
        return nullptr;
    const int iNeed = BlocksFor(iBytes);
    for (int i = 0; i + iNeed <= RASTER_BLOCK_COUNT; i++)
    {
        bool bFree = true;
        for (int j = i; j < i + iNeed && bFree; j++)
            bFree = pWork->m_aiMap[j] == 0;
        if (!bFree)
            continue;
        pWork->m_aiMap[i] = RASTER_BLOCK_FIRST;
        for (int j = i + 1; j < i + iNeed; j++)
            pWork->m_aiMap[j] = RASTER_BLOCK_FOLLOW;
        unsigned char* p = pWork->m_aucBlocks[i];
        // The shift moves the data inside its run and is not counted in iNeed, so the request
        // needs spare room in its last block; for the context the assertion near the top of the
        // file ensures that.
        const size_t uiMis = (size_t)(reinterpret_cast<uintptr_t>(p) % uiAlign);
        return uiMis ? p + (uiAlign - uiMis) : p;
    }
    return nullptr;
}

// Stricter than RasterSurfaceInit, which lets a zero size or null pixels through. The row length
// is worked out in 64 bits, so a huge width cannot wrap round to a small one.
bool ValidSurface(const RasterSurface* p)
{
    return p && ValidFormat(p->m_iFormat) && p->m_iBytesPerPixel == FORMAT_BYTES[p->m_iFormat] &&
           p->m_iWidth > 0 && p->m_iHeight > 0 && p->m_pucPixels &&
           (int64_t)p->m_iRowBytes >= (int64_t)p->m_iWidth * p->m_iBytesPerPixel;
}

bool ValidContext(const RasterContext* p)
{
    return p && p->m_iState == 1;
}

// Copies count elements into the array, reusing its run when it is large
// enough.
int StoreArray(RasterWorkArea* pWork, SRasterArray& kArray, int iCount, int iElementSize,
               const void* pvSource)
{
    const int64_t iBytes = (int64_t)iCount * iElementSize;
    if (iBytes > RASTER_WORK_AREA_BYTES)
        return TR_NO_MEMORY;
    if (!kArray.m_pvData || kArray.m_iCapacity < iBytes)
    {
        // The old run is freed before a new one is sought, so its blocks can be used again. If the
        // search then fails, the array is left empty and its old contents are lost.
        RasterWorkFree(pWork, kArray.m_pvData);
        kArray = SRasterArray{};
        void* pv = RasterWorkAlloc(pWork, (int)iBytes);
        if (!pv)
            return TR_NO_MEMORY;
        kArray.m_pvData = pv;
        kArray.m_iCapacity = BlocksFor(iBytes) * RASTER_BLOCK_BYTES;
    }
    memcpy(kArray.m_pvData, pvSource, (size_t)iBytes);
    kArray.m_iCount = iCount;
    kArray.m_iElementSize = iElementSize;
    kArray.m_iByteSize = (int32_t)iBytes;
    return TR_OK;
}

// ---------------------------------------------------------------------------
// Triangle setup

struct SCorner
{
    float x, y, u, v;
};

// An edge from vertex a downwards, evaluated at each row directly from a,
// so that two triangles sharing an edge agree on it row by row.
struct SEdge
{
    float m_fX, m_fY, m_fU, m_fV;
    float m_fDx, m_fDu, m_fDv; // per unit of y

    // Divides by the height of the edge; DrawTriangle builds edges only between corners whose y
    // differs.
    SEdge(const SCorner& a, const SCorner& b)
        : m_fX(a.x), m_fY(a.y), m_fU(a.u), m_fV(a.v), m_fDx((b.x - a.x) / (b.y - a.y)),
          m_fDu((b.u - a.u) / (b.y - a.y)), m_fDv((b.v - a.v) / (b.y - a.y))
    {
    }
    // For an edge from (2, 1) to (6, 9), m_fDx is 0.5 and row 5 gives 2 + 0.5 * 4 = 4. Adding the
    // slope row after row instead would pile up rounding errors and make the result depend on the
    // first row drawn.
    float X(float fRow) const { return m_fX + m_fDx * (fRow - m_fY); }
    float U(float fRow) const { return m_fU + m_fDu * (fRow - m_fY); }
    float V(float fRow) const { return m_fV + m_fDv * (fRow - m_fY); }
};

// What stays the same for the triangles of one draw. Rows count from the top of the clip, and the
// corners are moved into the same coordinates.
struct SDrawJob
{
    const RasterContext* m_pkContext;
    RasterSpanFiller m_pFiller;
    unsigned char* m_pucOrigin; // clip origin in the target
    ptrdiff_t m_iRowBytes;
    int m_iTargetFormat;
    int m_iClipWidth;
    int m_iClipHeight;
    // The rows of the clip this job draws; the triangles are set up over
    // the whole clip whatever the band, so a row comes out the same in any
    // band.
    int m_iBandFirst;
    int m_iBandEnd;
};

// Horizontal gradient of a texture coordinate between two points of a row.
float Gradient(float fValueRight, float fValueLeft, float fXRight, float fXLeft)
{
    // Two points at the same x give a gradient of 0 instead of a division by zero. A value of 8 at
    // x 4 and 0 at x 0 gives 2 per pixel.
    const float fDx = fXRight - fXLeft;
    return fDx != 0.0f ? (fValueRight - fValueLeft) / fDx : 0.0f;
}

// Rows are covered from (int)(yStart + 0.999999) up to (int)(yEnd +
// 0.999999), which is the column rule applied to y.
int RowIndex(float fY, int iClipHeight)
{
    return RasterSpanColumn(fY, iClipHeight);
}

// Draws from iRowStart up to but not including iRowEnd, cut to the job's band. Each row is
// computed from the start of its edges, so beginning in the middle gives the same values as
// walking down from the top.
void DrawRows(const SDrawJob& kJob, int iRowStart, int iRowEnd, const SEdge& kLeft,
              const SEdge& kRight, float fDuDx, float fDvDx)
{
    SRasterSpan kSpan;
    kSpan.m_fDuDx = fDuDx;
    kSpan.m_fDvDx = fDvDx;
    kSpan.m_fDuDy = kLeft.m_fDu;
    kSpan.m_fDvDy = kLeft.m_fDv;
    kSpan.m_fDxLeftDy = kLeft.m_fDx;
    kSpan.m_fDxRightDy = kRight.m_fDx;
    iRowStart = std::max(iRowStart, kJob.m_iBandFirst);
    iRowEnd = std::min(iRowEnd, kJob.m_iBandEnd);
    for (int r = iRowStart; r < iRowEnd; r++)
    {
        const float fRow = (float)r;
        kSpan.m_fXLeft = kLeft.X(fRow);
        kSpan.m_fULeft = kLeft.U(fRow);
        kSpan.m_fVLeft = kLeft.V(fRow);
        kSpan.m_fXRight = kRight.X(fRow);
        kSpan.m_iRow = r;
        kJob.m_pFiller(kSpan, *kJob.m_pkContext, kJob.m_pucOrigin + r * kJob.m_iRowBytes,
                       kJob.m_iClipWidth, kJob.m_iTargetFormat);
    }
}

bool AllWithin(float a, float b, float c)
{
    return std::fabs(a - b) < RASTER_EPSILON && std::fabs(a - c) < RASTER_EPSILON &&
           std::fabs(b - c) < RASTER_EPSILON;
}

void SortByY(SCorner& a, SCorner& b, SCorner& c)
{
    if (a.y > b.y)
        std::swap(a, b);
    if (a.y > c.y)
        std::swap(a, c);
    if (b.y > c.y)
        std::swap(b, c);
}

// Sorts the corners by y and, unless one side is flat already, splits the triangle at the middle
// corner, so that each DrawRows call deals with one left and one right edge.
void DrawTriangle(const SDrawJob& kJob, SCorner c0, SCorner c1, SCorner c2)
{
    // Corners that share one x or one y enclose no area. This also keeps the flat cases below from
    // building an edge of zero height.
    if (AllWithin(c0.x, c1.x, c2.x) || AllWithin(c0.y, c1.y, c2.y))
        return;
    SortByY(c0, c1, c2);
    const SCorner &kTop = c0, &kMid = c1, &kBot = c2;
    const float fClipW = (float)kJob.m_iClipWidth, fClipH = (float)kJob.m_iClipHeight;
    // The borders of the clip are 0 and its size in these coordinates. A triangle is dropped only
    // when its three corners lie past the same side; one that is partly outside goes on.
    if (kBot.y < 0.0f || kTop.y >= fClipH)
        return;
    if (kTop.x < 0.0f && kMid.x < 0.0f && kBot.x < 0.0f)
        return;
    if (kTop.x >= fClipW && kMid.x >= fClipW && kBot.x >= fClipW)
        return;

    const int iClipH = kJob.m_iClipHeight;
    if (std::fabs(kTop.y - kMid.y) < RASTER_EPSILON)
    {
        // Flat at the top: the flat edge gives the gradients, the bottom
        // vertex is the apex.
        const bool bTopLeft = kTop.x <= kMid.x;
        const SCorner& kL = bTopLeft ? kTop : kMid;
        const SCorner& kR = bTopLeft ? kMid : kTop;
        DrawRows(kJob, RowIndex(kTop.y, iClipH), RowIndex(kBot.y, iClipH), SEdge(kL, kBot),
                 SEdge(kR, kBot), Gradient(kR.u, kL.u, kR.x, kL.x),
                 Gradient(kR.v, kL.v, kR.x, kL.x));
        return;
    }
    if (std::fabs(kMid.y - kBot.y) < RASTER_EPSILON)
    {
        const bool bMidLeft = kMid.x <= kBot.x;
        const SCorner& kL = bMidLeft ? kMid : kBot;
        const SCorner& kR = bMidLeft ? kBot : kMid;
        DrawRows(kJob, RowIndex(kTop.y, iClipH), RowIndex(kBot.y, iClipH), SEdge(kTop, kL),
                 SEdge(kTop, kR), Gradient(kR.u, kL.u, kR.x, kL.x),
                 Gradient(kR.v, kL.v, kR.x, kL.x));
        return;
    }

    // Split at the middle vertex: the point of the long edge at its height
    // gives the gradients of both halves.
    const float t = (kMid.y - kTop.y) / (kBot.y - kTop.y);
    // For corners (0, 0), (0, 4) and (8, 8), t is 0.5 and the long edge stands at x 4 where the
    // middle corner is at x 0, so the long edge is the right one.
    const float fXs = kTop.x + (kBot.x - kTop.x) * t;
    const float fUs = kTop.u + (kBot.u - kTop.u) * t;
    const float fVs = kTop.v + (kBot.v - kTop.v) * t;
    const bool bLongRight = fXs > kMid.x;
    const float fDuDx =
        bLongRight ? Gradient(fUs, kMid.u, fXs, kMid.x) : Gradient(kMid.u, fUs, kMid.x, fXs);
    const float fDvDx =
        bLongRight ? Gradient(fVs, kMid.v, fXs, kMid.x) : Gradient(kMid.v, fVs, kMid.x, fXs);
    const SEdge kLong(kTop, kBot), kUpper(kTop, kMid), kLower(kMid, kBot);
    // iRowMid ends the upper half and starts the lower one, so no row at the joint is drawn twice
    // or left out.
    const int iRowTop = RowIndex(kTop.y, iClipH), iRowMid = RowIndex(kMid.y, iClipH),
              iRowBot = RowIndex(kBot.y, iClipH);
    if (bLongRight)
    {
        DrawRows(kJob, iRowTop, iRowMid, kUpper, kLong, fDuDx, fDvDx);
        DrawRows(kJob, iRowMid, iRowBot, kLower, kLong, fDuDx, fDvDx);
    }
    else
    {
        DrawRows(kJob, iRowTop, iRowMid, kLong, kUpper, fDuDx, fDvDx);
        DrawRows(kJob, iRowMid, iRowBot, kLong, kLower, fDuDx, fDvDx);
    }
}

// ---------------------------------------------------------------------------
// Edge mode

// Truncation toward zero, saturated far outside any picture.
int64_t TruncSaturated(float f)
{
    // 2^29: products of two coordinate spans stay within 64 bits.
    constexpr float LIMIT = 536870912.0f;
    // The negated test also catches NaN, which becomes 0. Casting NaN or a value beyond the
    // integer's range directly would be undefined behaviour.
    if (!(f > -LIMIT))
        return f != f ? 0 : -(int64_t)LIMIT;
    if (f >= LIMIT)
        return (int64_t)LIMIT;
    return (int64_t)f;
}

struct SEdgeTarget
{
    unsigned char* m_pucOrigin;
    ptrdiff_t m_iRowBytes;
    int m_iBytesPerPixel;
    int64_t m_iClipWidth;
    int64_t m_iClipHeight;

    // DrawLine limits its steps along the major axis only, so the minor coordinate can still fall
    // outside and is caught here. A pixel inside gets 0xFF in each of its bytes, whatever the
    // format.
    void Plot(int64_t x, int64_t y) const
    {
        if (x < 0 || y < 0 || x >= m_iClipWidth || y >= m_iClipHeight)
            return;
        memset(m_pucOrigin + y * m_iRowBytes + x * m_iBytesPerPixel, 0xFF,
               (size_t)m_iBytesPerPixel);
    }
};

// Rounds toward minus infinity where C++ division rounds toward zero: -1 by 4 gives -1, not 0.
int64_t FloorDiv(int64_t a, int64_t b) // b > 0
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// A line from (xa, ya) down to (xb, yb) by the error-term rule: the minor
// coordinate advances when the term, starting at -major and growing by
// 2 minor per step, reaches 0. After i steps that is
// floor((2 minor i + major) / (2 major)) advances, which lets the walk cover
// only the steps that can land inside the target.
void DrawLine(const SEdgeTarget& kT, int64_t xa, int64_t ya, int64_t xb, int64_t yb)
{
    // With both ends within 2^29 a span is at most 2^30, so 2 * iMinor * i in the loop stays at or
    // below 2^61.
    const int64_t iDx = xb - xa, iDy = yb - ya; // iDy >= 0
    const int64_t iSx = iDx < 0 ? -1 : 1, iAdx = iDx < 0 ? -iDx : iDx;
    const bool bXMajor = iAdx >= iDy;
    const int64_t iMajor = bXMajor ? iAdx : iDy, iMinor = bXMajor ? iDy : iAdx;
    if (iMajor == 0)
    {
        kT.Plot(xa, ya);
        return;
    }
    // Steps run from 0 to iMajor with both ends drawn. The bounds solve the major coordinate for
    // the target's range: going right from xa = -3, the first step inside is 3. A line wholly
    // outside along that axis gets iFirst above iLast, and the loop does not run.
    int64_t iFirst = 0, iLast = iMajor;
    if (bXMajor)
    {
        if (iSx > 0)
        {
            iFirst = std::max<int64_t>(iFirst, -xa);
            iLast = std::min<int64_t>(iLast, kT.m_iClipWidth - 1 - xa);
        }
        else
        {
            iFirst = std::max<int64_t>(iFirst, xa - (kT.m_iClipWidth - 1));
            iLast = std::min<int64_t>(iLast, xa);
        }
    }
    else
    {
        iFirst = std::max<int64_t>(iFirst, -ya);
        iLast = std::min<int64_t>(iLast, kT.m_iClipHeight - 1 - ya);
    }
    for (int64_t i = iFirst; i <= iLast; i++)
    {
        // From (0, 0) to (4, 2), steps 0 to 4 advance y by 0, 1, 1, 2 and 2.
        const int64_t iAdvance = FloorDiv(2 * iMinor * i + iMajor, 2 * iMajor);
        if (bXMajor)
            kT.Plot(xa + iSx * i, ya + iAdvance);
        else
            kT.Plot(xa + iSx * iAdvance, ya + i);
    }
}

// Sorting by y gives DrawLine the downward direction it needs. Pixels that two edges share are
// written twice, which changes nothing since Plot writes the same bytes each time.
void DrawTriangleEdges(const SEdgeTarget& kT, SCorner c0, SCorner c1, SCorner c2)
{
    SortByY(c0, c1, c2);
    const float fClipW = (float)kT.m_iClipWidth, fClipH = (float)kT.m_iClipHeight;
    if (c2.y < 0.0f || c0.y >= fClipH)
        return;
    if (c0.x < 0.0f && c1.x < 0.0f && c2.x < 0.0f)
        return;
    if (c0.x >= fClipW && c1.x >= fClipW && c2.x >= fClipW)
        return;
    const int64_t x0 = TruncSaturated(c0.x), y0 = TruncSaturated(c0.y);
    const int64_t x1 = TruncSaturated(c1.x), y1 = TruncSaturated(c1.y);
    const int64_t x2 = TruncSaturated(c2.x), y2 = TruncSaturated(c2.y);
    DrawLine(kT, x0, y0, x1, y1);
    DrawLine(kT, x0, y0, x2, y2);
    DrawLine(kT, x1, y1, x2, y2);
}
} // namespace

// ---------------------------------------------------------------------------

int RasterSurfaceInit(RasterSurface* pSurface, int iWidth, int iHeight, int iFormat, void* pvPixels,
                      int iRowBytes)
{
    if (!pSurface || !ValidFormat(iFormat) || iWidth < 0 || iHeight < 0)
        return TR_BAD_ARGUMENT;
    const int iBpp = FORMAT_BYTES[iFormat];
    const int64_t iPacked = (int64_t)iWidth * iBpp;
    // An iRowBytes of 0 asks for packed rows: a width of 10 at 3 bytes per pixel gives 30. A given
    // value may be larger, for padded rows, but not smaller.
    if (iPacked > 0x7FFFFFFF || (iRowBytes != 0 && iRowBytes < iPacked))
        return TR_BAD_ARGUMENT;
    pSurface->m_iWidth = iWidth;
    pSurface->m_iHeight = iHeight;
    pSurface->m_iBytesPerPixel = iBpp;
    pSurface->m_iRowBytes = iRowBytes ? iRowBytes : (int32_t)iPacked;
    pSurface->m_iFormat = iFormat;
    pSurface->m_iReserved = 0;
    pSurface->m_pucPixels = static_cast<unsigned char*>(pvPixels);
    return TR_OK;
}

// Zeroing the map marks each block as free, so contexts and pointers taken from the area earlier
// are no longer valid.
int RasterInitWorkArea(RasterWorkArea* pWork)
{
    if (!pWork)
        return TR_BAD_ARGUMENT;
    memset(pWork, 0, sizeof(*pWork));
    return TR_OK;
}

void* RasterWorkAlloc(RasterWorkArea* pWork, int iBytes)
{
    return AllocAligned(pWork, iBytes, 4);
}

// Accepts a pointer anywhere in the first block of a run, which covers the alignment shift of
// AllocAligned. Null, pointers outside the area and blocks not marked FIRST are ignored, so
// freeing twice does nothing unless the block has been handed out again.
void RasterWorkFree(RasterWorkArea* pWork, void* pv)
{
    if (!pWork || !pv)
        return;
    const unsigned char* pucBase = pWork->m_aucBlocks[0];
    const unsigned char* p = static_cast<const unsigned char*>(pv);
    if (p < pucBase || p >= pucBase + (size_t)RASTER_BLOCK_COUNT * RASTER_BLOCK_BYTES)
        return;
    const int i = (int)((p - pucBase) / RASTER_BLOCK_BYTES);
    if (pWork->m_aiMap[i] != RASTER_BLOCK_FIRST)
        return;
    pWork->m_aiMap[i] = 0;
    for (int j = i + 1; j < RASTER_BLOCK_COUNT && pWork->m_aiMap[j] == RASTER_BLOCK_FOLLOW; j++)
        pWork->m_aiMap[j] = 0;
}

// The caller's pointer is read first, so it must be null or a context from this work area. A
// context found there is destroyed, which frees its blocks for the new one.
int RasterCreateContext(RasterWorkArea* pWork, RasterContext** ppContext)
{
    if (!pWork || !ppContext)
        return TR_BAD_ARGUMENT;
    if (*ppContext)
    {
        RasterDestroyContext(pWork, *ppContext);
        *ppContext = nullptr;
    }
    void* pv = AllocAligned(pWork, RASTER_CONTEXT_BYTES, alignof(RasterContext));
    if (!pv)
        return TR_NO_MEMORY;
    RasterContext* pContext = new (pv) RasterContext{};
    pContext->m_iState = 1;
    *ppContext = pContext;
    return TR_OK;
}

int RasterDestroyContext(RasterWorkArea* pWork, RasterContext* pContext)
{
    if (!pWork || !pContext)
        return TR_BAD_ARGUMENT;
    // The arrays go first, because their addresses are stored in the context itself.
    RasterWorkFree(pWork, pContext->m_kVertices.m_pvData);
    RasterWorkFree(pWork, pContext->m_kUVs.m_pvData);
    RasterWorkFree(pWork, pContext->m_kTriangles.m_pvData);
    // A stale pointer to a destroyed context then holds nothing to free.
    *pContext = RasterContext{};
    RasterWorkFree(pWork, pContext);
    return TR_OK;
}

// The indices are checked before anything is stored, so a bad one leaves the context as it was. If
// the vertices find no room the context lives on, perhaps without its old ones. If the triangles
// find none, the whole context is destroyed and the caller must not use it again.
int RasterSetGeometry(RasterWorkArea* pWork, RasterContext* pContext, int iVertexCount,
                      const float* pfVertices, int iTriangleCount, const uint32_t* puiTriangles)
{
    if (!pWork || !ValidContext(pContext) || iVertexCount <= 0 || iTriangleCount <= 0 ||
        !pfVertices || !puiTriangles)
        return TR_BAD_ARGUMENT;
    const int64_t iIndices = (int64_t)iTriangleCount * 3;
    for (int64_t i = 0; i < iIndices; i++)
        if (puiTriangles[i] >= (uint32_t)iVertexCount)
            return TR_BAD_INDEX;
    int iStatus =
        StoreArray(pWork, pContext->m_kVertices, iVertexCount, RASTER_VERTEX_BYTES, pfVertices);
    if (iStatus <= 0)
        return iStatus;
    iStatus = StoreArray(pWork, pContext->m_kTriangles, iTriangleCount, RASTER_TRIANGLE_BYTES,
                         puiTriangles);
    if (iStatus <= 0)
        RasterDestroyContext(pWork, pContext);
    return iStatus;
}

// The count is not compared with the vertex count here; RasterDraw checks each index against it in
// the textured modes.
int RasterSetUVs(RasterWorkArea* pWork, RasterContext* pContext, int iVertexCount,
                 const float* pfUVs)
{
    if (!pWork || !ValidContext(pContext) || iVertexCount <= 0 || !pfUVs)
        return TR_BAD_ARGUMENT;
    return StoreArray(pWork, pContext->m_kUVs, iVertexCount, RASTER_UV_BYTES, pfUVs);
}

int RasterSetTexture(RasterWorkArea* pWork, RasterContext* pContext, const RasterSurface* pTexture)
{
    if (!pWork || !ValidContext(pContext))
        return TR_BAD_ARGUMENT;
    // A texture must have texels: samplers read the edge texel of any sample.
    if (pTexture && !ValidSurface(pTexture))
        return TR_BAD_ARGUMENT;
    // Only the address is kept, so the surface and its pixels must live until the last draw that
    // uses them. Null takes the texture away.
    pContext->m_pkTexture = pTexture;
    return TR_OK;
}

int RasterSetAlpha(RasterWorkArea* pWork, RasterContext* pContext, int iAlpha)
{
    if (!pWork || !ValidContext(pContext))
        return TR_BAD_ARGUMENT;
    // Keeps the low 8 bits: 300 becomes 44 and -1 becomes 255.
    pContext->m_iAlpha = iAlpha & 0xFF;
    return TR_OK;
}

int RasterSetFlags(RasterWorkArea* pWork, RasterContext* pContext, bool bOn)
{
    if (!pWork || !ValidContext(pContext))
        return TR_BAD_ARGUMENT;
    if (bOn)
        pContext->m_uiFlags |= RASTER_FLAG_USE_ALPHA;
    else
        pContext->m_uiFlags &= ~RASTER_FLAG_USE_ALPHA;
    return TR_OK;
}

// Draws into the rectangle from (iX0, iY0) up to but not including (iX1, iY1). Edge mode needs
// neither UVs nor a texture and takes no notice of iCull.
int RasterDraw(RasterContext* pContext, int iX0, int iX1, int iY0, int iY1, int iMode, int iCull,
               const RasterSurface* pTarget)
{
    if (!ValidContext(pContext) || !ValidSurface(pTarget))
        return TR_BAD_ARGUMENT;
    if (iMode < RASTER_MODE_EDGES || iMode > RASTER_MODE_NEAREST)
        return TR_BAD_ARGUMENT;
    auto Clamp = [](int v, int hi) { return v < 0 ? 0 : (v > hi ? hi : v); };
    // After clamping, a rectangle that is reversed or outside the target has a width or height of
    // 0 or less, which ends in TR_OK with nothing drawn.
    iX0 = Clamp(iX0, pTarget->m_iWidth);
    iX1 = Clamp(iX1, pTarget->m_iWidth);
    iY0 = Clamp(iY0, pTarget->m_iHeight);
    iY1 = Clamp(iY1, pTarget->m_iHeight);

    const SRasterArray& kTris = pContext->m_kTriangles;
    const SRasterArray& kVerts = pContext->m_kVertices;
    const SRasterArray& kUVs = pContext->m_kUVs;
    const uint32_t* puiTris = static_cast<const uint32_t*>(kTris.m_pvData);
    const float* pfVerts = static_cast<const float*>(kVerts.m_pvData);
    const float* pfUVs = static_cast<const float*>(kUVs.m_pvData);
    const bool bTextured = iMode != RASTER_MODE_EDGES;

    // Every triangle must find its vertices before anything is drawn.
    const int iTriangles = puiTris ? kTris.m_iCount : 0;
    // RasterSetGeometry tested the indices against its own vertex count only; the UVs come by a
    // separate call and may be missing or fewer.
    for (int64_t i = 0; i < (int64_t)iTriangles * 3; i++)
    {
        if (!pfVerts || puiTris[i] >= (uint32_t)kVerts.m_iCount)
            return TR_NO_DATA;
        if (bTextured && (!pfUVs || puiTris[i] >= (uint32_t)kUVs.m_iCount))
            return TR_NO_DATA;
    }
    const int iClipW = iX1 - iX0, iClipH = iY1 - iY0;
    if (iClipW <= 0 || iClipH <= 0 || iTriangles == 0)
        return TR_OK;

    unsigned char* pucOrigin = pTarget->m_pucPixels + (ptrdiff_t)iY0 * pTarget->m_iRowBytes +
                               (ptrdiff_t)iX0 * pTarget->m_iBytesPerPixel;
    const float fX0 = (float)iX0, fY0 = (float)iY0;
    auto CornerAt = [&](uint32_t uiIndex)
    {
        SCorner k;
        k.x = pfVerts[uiIndex * 3] - fX0;
        k.y = pfVerts[uiIndex * 3 + 1] - fY0;
        k.u = bTextured ? pfUVs[uiIndex * 2] : 0.0f;
        k.v = bTextured ? pfUVs[uiIndex * 2 + 1] : 0.0f;
        return k;
    };

    if (!bTextured)
    {
        const SEdgeTarget kT{pucOrigin, pTarget->m_iRowBytes, pTarget->m_iBytesPerPixel, iClipW,
                             iClipH};
        for (int t = 0; t < iTriangles; t++)
            DrawTriangleEdges(kT, CornerAt(puiTris[t * 3]), CornerAt(puiTris[t * 3 + 1]),
                              CornerAt(puiTris[t * 3 + 2]));
        return TR_OK;
    }

    // Without a texture there is nothing to sample.
    const RasterSurface* pTexture = pContext->m_pkTexture;
    if (!pTexture)
        return TR_OK;
    SDrawJob kJob;
    kJob.m_pkContext = pContext;
    kJob.m_pFiller = RasterPickFiller(iMode, pTarget->m_iFormat, pTexture->m_iFormat);
    kJob.m_pucOrigin = pucOrigin;
    kJob.m_iRowBytes = pTarget->m_iRowBytes;
    kJob.m_iTargetFormat = pTarget->m_iFormat;
    kJob.m_iClipWidth = iClipW;
    kJob.m_iClipHeight = iClipH;
    kJob.m_iBandFirst = 0;
    kJob.m_iBandEnd = iClipH;
    if (!kJob.m_pFiller)
        return TR_BAD_ARGUMENT;
    const float fTexW = (float)pTexture->m_iWidth, fTexH = (float)pTexture->m_iHeight;
    const float fCull = (float)iCull;
    // Bands of clip rows run on the workers, each drawing every triangle in
    // order over its own rows: a pixel sees the triangles in the order one
    // thread would draw them.
    Platform::ForEachBand(iClipH, (int64_t)iClipW * pTarget->m_iBytesPerPixel * iTriangles,
                          [&](int iFirst, int iEnd)
                          {
                              SDrawJob kBand = kJob;
                              kBand.m_iBandFirst = iFirst;
                              kBand.m_iBandEnd = iEnd;
                              for (int t = 0; t < iTriangles; t++)
                              {
                                  SCorner c[3] = {CornerAt(puiTris[t * 3]),
                                                  CornerAt(puiTris[t * 3 + 1]),
                                                  CornerAt(puiTris[t * 3 + 2])};
                                  if (iCull != 0)
                                  {
                                      // The sign of the turn gives the winding: (0, 0), (1, 0),
                                      // (0, 1) give 1, so an iCull above 0 keeps that triangle and
                                      // one below 0 skips it. A turn of 0 passes, while NaN fails
                                      // the comparison and is skipped.
                                      const float fTurn = (c[1].x - c[0].x) * (c[2].y - c[1].y) -
                                                          (c[1].y - c[0].y) * (c[2].x - c[1].x);
                                      if (!(fTurn * fCull >= 0.0f))
                                          continue;
                                  }
                                  for (SCorner& k : c)
                                  {
                                      // Turns texture fractions into texels: a u of 0.5 on a width
                                      // of 64 becomes 32. The corners in c are copies made for
                                      // this band, so the UVs in the context stay unscaled.
                                      k.u = k.u * fTexW;
                                      k.v = k.v * fTexH;
                                  }
                                  DrawTriangle(kBand, c[0], c[1], c[2]);
                              }
                          });
    return TR_OK;
}

// Runs the whole sequence in one call. The work area is wiped on entry, so it must not hold a
// context still in use. The context made here is left in place on return, and the next wipe clears
// it.
int RasterizeTrianglesStatus(RasterWorkArea* pWork, const RasterSurface* pTexture,
                             const RasterSurface* pTarget, int iVertexCount,
                             const float* pfVertices, const float* pfUVs, int iTriangleCount,
                             const uint32_t* puiTriangles, int iMode, int iCull, int iAlpha)
{
    if (!pTexture || !pTarget || !pfVertices || !pfUVs)
        return TR_BAD_ARGUMENT;
    int iStatus = RasterInitWorkArea(pWork);
    if (iStatus <= 0)
        return iStatus;
    RasterContext* pContext = nullptr;
    if ((iStatus = RasterCreateContext(pWork, &pContext)) <= 0)
        return iStatus;
    if ((iStatus = RasterSetGeometry(pWork, pContext, iVertexCount, pfVertices, iTriangleCount,
                                     puiTriangles)) <= 0)
        return iStatus;
    if ((iStatus = RasterSetUVs(pWork, pContext, iVertexCount, pfUVs)) <= 0)
        return iStatus;
    if ((iStatus = RasterSetTexture(pWork, pContext, pTexture)) <= 0)
        return iStatus;
    if ((iStatus = RasterSetAlpha(pWork, pContext, iAlpha)) <= 0)
        return iStatus;
    if ((iStatus = RasterSetFlags(pWork, pContext, true)) <= 0)
        return iStatus;
    return RasterDraw(pContext, 0, pTarget->m_iWidth, 0, pTarget->m_iHeight, iMode, iCull, pTarget);
}

int RasterizeTriangles(RasterWorkArea* pWork, const RasterSurface* pTexture,
                       const RasterSurface* pTarget, int iVertexCount, const float* pfVertices,
                       const float* pfUVs, int iTriangleCount, const uint32_t* puiTriangles,
                       int iMode, int iCull, int iAlpha)
{
    // Statuses of 0 and below become 0, so the reason for a failure can only be had from
    // RasterizeTrianglesStatus.
    return RasterizeTrianglesStatus(pWork, pTexture, pTarget, iVertexCount, pfVertices, pfUVs,
                                    iTriangleCount, puiTriangles, iMode, iCull, iAlpha) > 0
               ? 1
               : 0;
}

int RasterizeTriangles(RasterWorkArea* pWork, const RasterSurface* pTexture,
                       const RasterSurface* pTarget, int iVertexCount, const float* pfVertices,
                       const float* pfUVs, int iTriangleCount, const uint32_t* puiTriangles,
                       int iMode, int iCull)
{
    return RasterizeTriangles(pWork, pTexture, pTarget, iVertexCount, pfVertices, pfUVs,
                              iTriangleCount, puiTriangles, iMode, iCull, 0);
}
