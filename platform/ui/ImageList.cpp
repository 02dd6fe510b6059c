/*
 * Cuts 24-bit bitmap strips into equal images with an alpha byte per pixel. Create fixes the size
 * that Add cuts by, so Add fails before it; creating again discards the images held. Indices
 * follow the order of adding, and GetImageBits points into the list's own storage, which goes when
 * the images are cleared.
 */
#include "platform/ui/ImageList.h"

#include <algorithm>

BOOL CImageList::Create(int cx, int cy, UINT, int, int)
{
    if (cx <= 0 || cy <= 0)
        return FALSE;
    m_nWidth = cx;
    m_nHeight = cy;
    m_vecImages.clear();
    return TRUE;
}

BOOL CImageList::DeleteImageList()
{
    const BOOL bHad = IsCreated() ? TRUE : FALSE;
    m_nWidth = m_nHeight = 0;
    m_vecImages.clear();
    return bHad;
}

int CImageList::Add(const CBitmap* pbmImage, COLORREF crMask)
{
    if (!IsCreated() || pbmImage == nullptr || !pbmImage->IsCreated())
        return -1;
    // A strip 70 pixels wide cut at 16 gives 4 images; the last 6 columns are left over.
    const int nCount = pbmImage->GetWidth() / m_nWidth;
    if (nCount <= 0)
        return -1;
    const int nFirst = GetImageCount();
    const BYTE* pBits = pbmImage->GetBits();
    const int nStride = pbmImage->GetStride();
    const int nRows = std::min(m_nHeight, pbmImage->GetHeight());
    for (int i = 0; i < nCount; ++i)
    {
        std::vector<BYTE> vecImage((size_t)m_nWidth * m_nHeight * 4, 0);
        for (int y = 0; y < nRows; ++y)
        {
            const BYTE* pRow = pBits + (size_t)y * nStride + (size_t)i * m_nWidth * 3;
            BYTE* pOut = vecImage.data() + (size_t)y * m_nWidth * 4;
            for (int x = 0; x < m_nWidth; ++x, pRow += 3, pOut += 4)
            {
                const COLORREF cr = RGB(pRow[2], pRow[1], pRow[0]);
                pOut[0] = pRow[0];
                pOut[1] = pRow[1];
                pOut[2] = pRow[2];
                // CLR_NONE is tested first, as its low 24 bits would otherwise match white.
                pOut[3] = crMask != CLR_NONE && cr == (crMask & 0x00FFFFFF) ? 0 : 255;
            }
        }
        m_vecImages.push_back(std::move(vecImage));
    }
    return nFirst;
}

const BYTE* CImageList::GetImageBits(int nImage) const
{
    if (nImage < 0 || nImage >= GetImageCount())
        return nullptr;
    return m_vecImages[(size_t)nImage].data();
}
