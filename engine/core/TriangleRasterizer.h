#pragma once
// A small software rasteriser that draws texture-mapped triangles from one
// pixel surface into another. It needs no heap: every array it keeps lives
// in a fixed work area the caller supplies, and its accounting is by the
// fixed record sizes below, so that a geometry that does not fit is refused
// the same way on every build.

#include <cstdint>

// Status codes; only TR_OK counts as success.
enum
{
    TR_OK = 1,
    TR_NO_DATA = -1,      // a triangle refers to a vertex the arrays do not hold
    TR_BAD_INDEX = -2,    // a triangle index is not below the vertex count
    TR_NO_MEMORY = -4,    // the work area has no room
    TR_BAD_ARGUMENT = -5, // a missing or invalid argument
};

// Drawing modes.
enum
{
    RASTER_MODE_EDGES = 0,
    RASTER_MODE_BILINEAR = 1,
    RASTER_MODE_BOX = 2,
    RASTER_MODE_NEAREST = 3,
};

// Work-area accounting: a block map of 10 words, then 10 blocks of 255
// words. Records are counted at these sizes whatever the compiler makes of
// the structures.
constexpr int RASTER_WORK_AREA_BYTES = 10240;
constexpr int RASTER_BLOCK_COUNT = 10;
constexpr int RASTER_BLOCK_BYTES = 1020;
constexpr int RASTER_CONTEXT_BYTES = 96;
constexpr int RASTER_VERTEX_BYTES = 12;   // x, y, z
constexpr int RASTER_UV_BYTES = 8;        // u, v
constexpr int RASTER_TRIANGLE_BYTES = 12; // three vertex indices

// Block map marks.
constexpr int32_t RASTER_BLOCK_FIRST = 1;
constexpr int32_t RASTER_BLOCK_FOLLOW = 2;

// Flag bit 0: fillers that write alpha or blend use the context's alpha byte.
constexpr uint32_t RASTER_FLAG_USE_ALPHA = 1;

// A raw pixel surface. Rows are m_iRowBytes apart (packed unless a stride
// is given), pixels are m_iBytesPerPixel bytes of a PixelFormat code.
struct RasterSurface
{
    int32_t m_iWidth;
    int32_t m_iHeight;
    int32_t m_iBytesPerPixel;
    int32_t m_iRowBytes;
    int32_t m_iFormat;
    int32_t m_iReserved;
    unsigned char* m_pucPixels;
};

struct alignas(8) RasterWorkArea
{
    int32_t m_aiMap[RASTER_BLOCK_COUNT];
    unsigned char m_aucBlocks[RASTER_BLOCK_COUNT][RASTER_BLOCK_BYTES];
};
static_assert(sizeof(RasterWorkArea) == RASTER_WORK_AREA_BYTES);

// One array kept in the work area.
struct SRasterArray
{
    int32_t m_iCount;
    int32_t m_iElementSize;
    int32_t m_iByteSize;
    int32_t m_iCapacity; // bytes of the run that holds the data
    void* m_pvData;
};

struct RasterContext
{
    int32_t m_iState; // 1 once created
    uint32_t m_uiFlags;
    const RasterSurface* m_pkTexture;
    int32_t m_iAlpha;
    int32_t m_iReserved;
    SRasterArray m_kVertices;  // 3 floats each
    SRasterArray m_kUVs;       // 2 floats each, 0..1 of the texture
    SRasterArray m_kTriangles; // 3 uint32 each
};

// Fills a surface with packed rows, or rows iRowBytes apart when it is given
// (it must then hold a whole row). TR_OK, or TR_BAD_ARGUMENT for a NULL
// surface, a format outside 0..5, a negative size or a short stride.
int RasterSurfaceInit(RasterSurface* pSurface, int iWidth, int iHeight, int iFormat, void* pvPixels,
                      int iRowBytes = 0);

// Zeroes the work area.
int RasterInitWorkArea(RasterWorkArea* pWork);

// Takes ceil(bytes / 1020) consecutive blocks (at least one), first fit from
// block 0; NULL when there is no room. The address is aligned for any
// record the rasteriser keeps.
void* RasterWorkAlloc(RasterWorkArea* pWork, int iBytes);
// Frees the run that holds the address; nothing for NULL or a foreign one.
void RasterWorkFree(RasterWorkArea* pWork, void* pv);

// Any context already in *ppContext is destroyed first.
int RasterCreateContext(RasterWorkArea* pWork, RasterContext** ppContext);
int RasterDestroyContext(RasterWorkArea* pWork, RasterContext* pContext);

// Copies the vertices (3 floats each) and triangles (3 indices each) in.
// Every index is checked before anything is copied.
int RasterSetGeometry(RasterWorkArea* pWork, RasterContext* pContext, int iVertexCount,
                      const float* pfVertices, int iTriangleCount, const uint32_t* puiTriangles);
// Copies the texture coordinates (2 floats each) in.
int RasterSetUVs(RasterWorkArea* pWork, RasterContext* pContext, int iVertexCount,
                 const float* pfUVs);
// The surface must outlive the drawing; NULL removes the texture.
int RasterSetTexture(RasterWorkArea* pWork, RasterContext* pContext, const RasterSurface* pTexture);
int RasterSetAlpha(RasterWorkArea* pWork, RasterContext* pContext, int iAlpha);
int RasterSetFlags(RasterWorkArea* pWork, RasterContext* pContext, bool bOn);

// Draws every triangle of the context into the target, clipped to
// x0..x1 by y0..y1. TR_OK or a negative status.
int RasterDraw(RasterContext* pContext, int iX0, int iX1, int iY0, int iY1, int iMode, int iCull,
               const RasterSurface* pTarget);

// The one entry the engine calls: sets up a context in the work area and
// draws. 1 when drawing succeeded, 0 otherwise. pfVertices holds
// 3 floats per vertex, pfUVs 2, puiTriangles 3 indices per triangle.
int RasterizeTriangles(RasterWorkArea* pWork, const RasterSurface* pTexture,
                       const RasterSurface* pTarget, int iVertexCount, const float* pfVertices,
                       const float* pfUVs, int iTriangleCount, const uint32_t* puiTriangles,
                       int iMode, int iCull, int iAlpha);
int RasterizeTriangles(RasterWorkArea* pWork, const RasterSurface* pTexture,
                       const RasterSurface* pTarget, int iVertexCount, const float* pfVertices,
                       const float* pfUVs, int iTriangleCount, const uint32_t* puiTriangles,
                       int iMode, int iCull);

// The same steps, answering the first status that stopped the job (TR_OK
// when everything was drawn).
int RasterizeTrianglesStatus(RasterWorkArea* pWork, const RasterSurface* pTexture,
                             const RasterSurface* pTarget, int iVertexCount,
                             const float* pfVertices, const float* pfUVs, int iTriangleCount,
                             const uint32_t* puiTriangles, int iMode, int iCull, int iAlpha);
