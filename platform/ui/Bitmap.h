#pragma once
// A bitmap of 24-bit B, G, R rows (top-down, each padded to 4 bytes), the
// layout of the window layer's paint buffers, so that a memory context over it
// (CTextDC::SelectObject) blits straight into a window's context. Bitmaps come
// from a resource module (BMP or PNG bytes, decoded here), from pixels, or are
// made blank. HBITMAP is a pointer to one.

#include "platform/ui/ResourceModule.h"

#include <vector>

class CBrush;
class CDC;

struct BITMAP
{
    LONG bmType = 0;
    LONG bmWidth = 0;
    LONG bmHeight = 0;
    LONG bmWidthBytes = 0;
    WORD bmPlanes = 1;
    WORD bmBitsPixel = 24;
    void* bmBits = nullptr;
};

class CBitmap;
typedef CBitmap* HBITMAP;

class CBitmap
{
public:
    CBitmap() = default;
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    // From the module that holds the id (the current one first, then the
    // program's). FALSE, logged, when no module holds it or it does not
    // decode; the bitmap then keeps what it had.
    BOOL LoadBitmap(UINT nIDResource);
    BOOL LoadBitmap(HINSTANCE hModule, UINT nIDResource);
    // BMP or PNG file bytes.
    BOOL LoadFromMemory(const BYTE* pData, size_t nSize);
    // A copy of 24-bit BGR or 32-bit BGRA rows (alpha dropped).
    BOOL CreateFromRows(const BYTE* pBits, int nWidth, int nHeight, int nStride, int nBitsPerPixel);
    // A black bitmap of the size; the context only names the device.
    BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
    BOOL DeleteObject();
    bool IsCreated() const { return m_nWidth > 0; }

    int GetBitmap(BITMAP* pBitmap) const;
    SIZE GetSize() const { return SIZE{m_nWidth, m_nHeight}; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    int GetStride() const { return m_nStride; }
    BYTE* GetBits() { return m_vecBits.empty() ? nullptr : m_vecBits.data(); }
    const BYTE* GetBits() const { return m_vecBits.empty() ? nullptr : m_vecBits.data(); }
    COLORREF GetPixel(int x, int y) const;

private:
    std::vector<BYTE> m_vecBits;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nStride = 0;
};

// A pattern brush from the bitmap's pixels (CBrush::CreatePatternBrush).
BOOL CreatePatternBrush(CBrush& rkBrush, const CBitmap& rkBitmap);
