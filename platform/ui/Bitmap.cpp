/*
 * Turns resource bytes, raw rows or just a size into one pixel layout: BGR, 3 bytes a pixel, rows
 * padded to 4 bytes. The two resource loaders narrow down to LoadFromMemory, which decodes with Qt
 * and passes the rows to CreateFromRows, where they are copied. Width, height and stride describe
 * the pixel vector, so they change together with it, and a width of 0 marks an empty bitmap.
 */
#include "platform/ui/Bitmap.h"

#include "platform/gdi/Brush.h"
#include "platform/ui/UiLog.h"

#include <QByteArray>
#include <QImage>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace
{
// Larger pictures are no bitmap resource of this program.
constexpr int MAX_SIDE = 16384;
} // namespace

BOOL CBitmap::LoadBitmap(UINT nIDResource)
{
    HINSTANCE hModule = AfxFindResourceHandle(nIDResource, RT_BITMAP);
    if (hModule == nullptr)
    {
        UiLogError("bitmap resource " + std::to_string(nIDResource) + " not found");
        return FALSE;
    }
    return LoadBitmap(hModule, nIDResource);
}

BOOL CBitmap::LoadBitmap(HINSTANCE hModule, UINT nIDResource)
{
    const SBitmapResource* pResource = FindBitmapResource(hModule, nIDResource);
    if (pResource == nullptr)
    {
        UiLogError("bitmap resource " + std::to_string(nIDResource) + " not found in " +
                   GetResourceModuleName(hModule));
        return FALSE;
    }
    if (!LoadFromMemory(pResource->pData, pResource->nSize))
    {
        UiLogError("bitmap resource " + std::to_string(nIDResource) + " does not decode");
        return FALSE;
    }
    return TRUE;
}

BOOL CBitmap::LoadFromMemory(const BYTE* pData, size_t nSize)
{
    // Qt takes the length as an int, so a larger size has to be refused before the cast.
    if (pData == nullptr || nSize == 0 || nSize > (size_t)std::numeric_limits<int>::max())
        return FALSE;
    QImage kImage;
    if (!kImage.loadFromData(pData, (int)nSize))
        return FALSE;
    if (kImage.width() > MAX_SIDE || kImage.height() > MAX_SIDE)
        return FALSE;
    // Format_BGR888 stores blue first, the byte order CreateFromRows expects for 24 bits.
    kImage = kImage.convertToFormat(QImage::Format_BGR888);
    if (kImage.isNull())
        return FALSE;
    return CreateFromRows(kImage.constBits(), kImage.width(), kImage.height(),
                          (int)kImage.bytesPerLine(), 24);
}

BOOL CBitmap::CreateFromRows(const BYTE* pBits, int nWidth, int nHeight, int nStride,
                             int nBitsPerPixel)
{
    if (pBits == nullptr || nWidth <= 0 || nHeight <= 0 || nWidth > MAX_SIDE ||
        nHeight > MAX_SIDE || (nBitsPerPixel != 24 && nBitsPerPixel != 32))
        return FALSE;
    const int nBytes = nBitsPerPixel / 8;
    // A negative stride is accepted for rows stored bottom-up, hence the absolute value; widening
    // first keeps the negation from overflowing.
    if (std::abs((long long)nStride) < (long long)nWidth * nBytes)
        return FALSE;
    // Rounds the row up to a multiple of 4: a width of 5 gives 15 bytes, (15 + 3) & ~3 = 16, while
    // a width of 4 stays at 12.
    const int nOutStride = (nWidth * 3 + 3) & ~3;
    std::vector<BYTE> vecBits((size_t)nOutStride * (size_t)nHeight, 0);
    for (int y = 0; y < nHeight; ++y)
    {
        // pBits is the top row of the picture; with a negative stride each further row lies at a
        // lower address.
        const BYTE* pRow = pBits + (ptrdiff_t)y * nStride;
        BYTE* pOut = &vecBits[(size_t)y * nOutStride];
        if (nBytes == 3)
        {
            std::memcpy(pOut, pRow, (size_t)nWidth * 3);
            continue;
        }
        for (int x = 0; x < nWidth; ++x)
            std::memcpy(pOut + x * 3, pRow + x * 4, 3);
    }
    // The rows were built aside, so a refused call leaves the old picture whole, and pBits may
    // even point into this bitmap's own pixels.
    m_vecBits.swap(vecBits);
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    m_nStride = nOutStride;
    return TRUE;
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight)
{
    if (nWidth <= 0 || nHeight <= 0 || nWidth > MAX_SIDE || nHeight > MAX_SIDE)
        return FALSE;
    m_nStride = (nWidth * 3 + 3) & ~3;
    m_vecBits.assign((size_t)m_nStride * (size_t)nHeight, 0);
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    return TRUE;
}

BOOL CBitmap::DeleteObject()
{
    if (!IsCreated())
        return FALSE;
    m_vecBits.clear();
    // clear() alone would keep the memory reserved.
    m_vecBits.shrink_to_fit();
    m_nWidth = m_nHeight = m_nStride = 0;
    return TRUE;
}

int CBitmap::GetBitmap(BITMAP* pBitmap) const
{
    if (pBitmap == nullptr || !IsCreated())
        return 0;
    pBitmap->bmType = 0;
    pBitmap->bmWidth = m_nWidth;
    pBitmap->bmHeight = m_nHeight;
    pBitmap->bmWidthBytes = m_nStride;
    pBitmap->bmPlanes = 1;
    pBitmap->bmBitsPixel = 24;
    // The caller gets a pointer into the pixel vector, not a copy; it holds until the pixels are
    // replaced or deleted.
    pBitmap->bmBits = const_cast<BYTE*>(GetBits());
    return (int)sizeof(BITMAP);
}

COLORREF CBitmap::GetPixel(int x, int y) const
{
    // An empty bitmap has width 0, so every point falls outside and the index below is not
    // reached.
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return 0xFFFFFFFF;
    const BYTE* p = &m_vecBits[(size_t)y * m_nStride + (size_t)x * 3];
    return RGB(p[2], p[1], p[0]);
}

BOOL CreatePatternBrush(CBrush& rkBrush, const CBitmap& rkBitmap)
{
    if (!rkBitmap.IsCreated())
        return FALSE;
    return rkBrush.CreatePatternBrush(rkBitmap.GetBits(), rkBitmap.GetWidth(), rkBitmap.GetHeight(),
                                      rkBitmap.GetStride(), 24);
}
