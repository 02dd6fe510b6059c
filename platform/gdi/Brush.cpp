/*
 * Creates solid, hollow and pattern brushes and keeps one shared set of stock brushes. A
 * successful creation replaces style, colour, pattern and stock index together, so a brush can be
 * created again in place. Pattern pixels are never edited once stored: creating again swaps the
 * pointer, and copies of the brush keep the old pixels.
 */
#include "platform/gdi/Brush.h"

#include <cstdio>
#include <cstdlib>

CBrush::CBrush(COLORREF crColor)
{
    CreateSolidBrush(crColor);
}

BOOL CBrush::CreateSolidBrush(COLORREF crColor)
{
    m_pPattern.reset();
    m_uStyle = BS_SOLID;
    // Only the three colour bytes are kept: 0xFF0000FF becomes 0x0000FF.
    m_kColor = crColor & 0x00FFFFFF;
    m_bCreated = true;
    m_iStock = -1;
    return TRUE;
}

BOOL CBrush::CreatePatternBrush(const BYTE* pBits, int nWidth, int nHeight, int nStride,
                                int nBitsPerPixel)
{
    if (pBits == nullptr || nWidth <= 0 || nHeight <= 0 ||
        (nBitsPerPixel != 24 && nBitsPerPixel != 32))
        return FALSE;
    const int nBytes = nBitsPerPixel / 8;
    // The magnitude is compared because a negative stride is allowed. Ten 24-bit pixels need at
    // least 30 bytes.
    if ((long long)std::abs((long long)nStride) < (long long)nWidth * nBytes)
        return FALSE;
    // Filled apart from the brush, whose members change only once the copy is complete.
    auto pPattern = std::make_shared<SPattern>();
    pPattern->nWidth = nWidth;
    pPattern->nHeight = nHeight;
    pPattern->vecPixels.resize((size_t)nWidth * (size_t)nHeight * 3);
    for (int y = 0; y < nHeight; ++y)
    {
        const BYTE* pRow = pBits + (ptrdiff_t)y * nStride;
        BYTE* pOut = &pPattern->vecPixels[(size_t)y * (size_t)nWidth * 3];
        for (int x = 0; x < nWidth; ++x)
        {
            // Pixels are packed to three bytes without row padding; a fourth source byte is
            // dropped.
            pOut[x * 3] = pRow[x * nBytes];
            pOut[x * 3 + 1] = pRow[x * nBytes + 1];
            pOut[x * 3 + 2] = pRow[x * nBytes + 2];
        }
    }
    m_pPattern = std::move(pPattern);
    m_uStyle = BS_PATTERN;
    // Must follow the move above, because GetPatternPixel reads m_pPattern.
    m_kColor = GetPatternPixel(0, 0);
    m_bCreated = true;
    m_iStock = -1;
    return TRUE;
}

COLORREF CBrush::GetPatternPixel(long long x, long long y) const
{
    if (!m_pPattern)
        return m_kColor;
    const long long w = m_pPattern->nWidth;
    const long long h = m_pPattern->nHeight;
    // % keeps the sign of x, hence the added w: for x = -1 and w = 8, -1 + 8 = 7, the last column.
    const long long px = ((x % w) + w) % w;
    const long long py = ((y % h) + h) % h;
    const BYTE* p = &m_pPattern->vecPixels[(size_t)(py * w + px) * 3];
    return RGB(p[2], p[1], p[0]);
}

BOOL CBrush::CreateStockObject(int nIndex)
{
    switch (nIndex)
    {
    case WHITE_BRUSH:
        CreateSolidBrush(RGB(255, 255, 255));
        break;
    case LTGRAY_BRUSH:
        CreateSolidBrush(RGB(192, 192, 192));
        break;
    case GRAY_BRUSH:
        CreateSolidBrush(RGB(128, 128, 128));
        break;
    case DKGRAY_BRUSH:
        CreateSolidBrush(RGB(64, 64, 64));
        break;
    case BLACK_BRUSH:
        CreateSolidBrush(RGB(0, 0, 0));
        break;
    case NULL_BRUSH:
        CreateSolidBrush(0);
        // Set after CreateSolidBrush, which would put the style back to BS_SOLID.
        m_uStyle = BS_NULL;
        break;
    default:
        return FALSE;
    }
    // Likewise last, since CreateSolidBrush resets the index to -1.
    m_iStock = nIndex;
    return TRUE;
}

std::string CBrush::Describe() const
{
    if (!m_bCreated)
        return "brush(empty)";
    if (m_uStyle == BS_NULL)
        return "brush(null)";
    char sz[48];
    if (m_uStyle == BS_PATTERN)
    {
        std::snprintf(sz, sizeof sz, "brush(pattern,%dx%d)", GetPatternWidth(), GetPatternHeight());
        return sz;
    }
    std::snprintf(sz, sizeof sz, "brush(solid,0x%06X)", (unsigned)m_kColor);
    return sz;
}

CBrush* CBrush::GetStockBrush(int nIndex)
{
    // The array position is the stock number itself. The initialiser below fills the set once, on
    // the first call, and all callers share these objects.
    static CBrush s_aStock[NULL_BRUSH + 1];
    static const bool s_bMade = []
    {
        for (int i = 0; i <= NULL_BRUSH; ++i)
            s_aStock[i].CreateStockObject(i);
        return true;
    }();
    (void)s_bMade;
    if (nIndex < 0 || nIndex > NULL_BRUSH)
        return nullptr;
    return &s_aStock[nIndex];
}
