#pragma once
// CImageList: images of one size cut from bitmap strips, as the toolbar
// draws its buttons from them. A mask colour added with a strip makes those
// pixels transparent. Images are kept as 32-bit B, G, R, A rows (alpha 0 or
// 255), top-down and unpadded.

#include "platform/ui/Bitmap.h"

#include <vector>

// Creation flags (only the colour depth's meaning is kept: all are 24-bit).
constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR24 = 0x0018;
// No mask colour: every pixel is part of the image.
constexpr COLORREF CLR_NONE = 0xFFFFFFFF;

class CImageList
{
public:
    CImageList() = default;
    CImageList(const CImageList&) = default;
    CImageList& operator=(const CImageList&) = default;

    // An empty list of cx by cy images; FALSE for an empty size.
    BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
    BOOL DeleteImageList();
    bool IsCreated() const { return m_nWidth > 0; }

    // Cuts the bitmap into images of the list's width (a last part narrower
    // than that is dropped; rows beyond the height are cut, missing rows are
    // transparent). Pixels of crMask become transparent. Answers the index
    // of the first image added, -1 when nothing could be added.
    int Add(const CBitmap* pbmImage, COLORREF crMask);

    int GetImageCount() const { return (int)m_vecImages.size(); }
    SIZE GetImageSize() const { return SIZE{m_nWidth, m_nHeight}; }
    // The rows of an image, null for an index outside the list.
    const BYTE* GetImageBits(int nImage) const;

private:
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<std::vector<BYTE>> m_vecImages;
};
