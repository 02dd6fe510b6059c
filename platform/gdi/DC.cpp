/*
 * Holds the drawing state that every context has in common and turns the convenience overloads
 * into calls of the virtual functions that concrete contexts implement. Setters hand back the old
 * value so that a caller can restore it later; a refused call returns null or 0 and changes
 * nothing. Selecting an object stores its pointer and also copies its attributes, so the two are
 * updated together. The text hook is the one thing shared between contexts.
 */
#include "platform/gdi/DC.h"

#include <algorithm>
#include <cstdint>

namespace
{
CDC::DrawTextHook s_pfnDrawText = nullptr;
}

CDC::CDC()
{
    // A fresh context holds the black pen and the white brush, as GDI's do.
    m_pPen = CPen::GetStockPen(BLACK_PEN);
    // Set directly, since SelectObject would read m_pPen or m_pBrush as the previous object before
    // it had a value.
    m_pBrush = CBrush::GetStockBrush(WHITE_BRUSH);
    m_iPenStyle = m_pPen->GetStyle();
    m_iPenWidth = m_pPen->GetWidth();
    m_kPenColor = m_pPen->GetColor();
    m_bBrushHollow = m_pBrush->IsHollow();
    m_kBrushColor = m_pBrush->GetColor();
}

CPen* CDC::SelectObject(CPen* pPen)
{
    if (pPen == nullptr || !pPen->IsCreated())
        return nullptr;
    CPen* pOld = m_pPen;
    // The context does not own the pen, which must outlive its selection. Changes made to the pen
    // afterwards show only when it is selected again. The dash position is left as it was.
    m_pPen = pPen;
    m_iPenStyle = pPen->GetStyle();
    m_iPenWidth = pPen->GetWidth();
    m_kPenColor = pPen->GetColor();
    return pOld;
}

CBrush* CDC::SelectObject(CBrush* pBrush)
{
    if (pBrush == nullptr || !pBrush->IsCreated())
        return nullptr;
    CBrush* pOld = m_pBrush;
    m_pBrush = pBrush;
    m_bBrushHollow = pBrush->IsHollow();
    // For a pattern brush this is just the top-left pixel; the pattern itself is reached through
    // m_pBrush.
    m_kBrushColor = pBrush->GetColor();
    return pOld;
}

CGdiObject* CDC::SelectObject(CGdiObject* pObject)
{
    if (pObject == nullptr)
        return nullptr;
    // The casts rely on the type number alone, so a class answering OBJ_PEN must derive from CPen.
    if (pObject->GetObjectType() == OBJ_PEN)
        return SelectObject(static_cast<CPen*>(pObject));
    if (pObject->GetObjectType() == OBJ_BRUSH)
        return SelectObject(static_cast<CBrush*>(pObject));
    return nullptr;
}

CGdiObject* CDC::SelectStockObject(int nIndex)
{
    // GDI numbers stock brushes 0 to 5 and pens 6 to 8, so at most one of the two lookups
    // succeeds.
    if (CPen* pPen = CPen::GetStockPen(nIndex))
        return SelectObject(pPen);
    if (CBrush* pBrush = CBrush::GetStockBrush(nIndex))
        return SelectObject(pBrush);
    return nullptr;
}

int CDC::SetROP2(int nDrawMode)
{
    // Valid modes start at 1, so an answer of 0 cannot be mistaken for a previous mode.
    if (nDrawMode < R2_BLACK || nDrawMode > R2_WHITE)
        return 0;
    int iOld = m_iRop2;
    m_iRop2 = nDrawMode;
    return iOld;
}

int CDC::SetBkMode(int nBkMode)
{
    if (nBkMode != TRANSPARENT && nBkMode != OPAQUE)
        return 0;
    int iOld = m_iBkMode;
    m_iBkMode = nBkMode;
    return iOld;
}

COLORREF CDC::SetBkColor(COLORREF crColor)
{
    COLORREF kOld = m_kBkColor;
    m_kBkColor = crColor & 0x00FFFFFF;
    return kOld;
}

COLORREF CDC::SetTextColor(COLORREF crColor)
{
    COLORREF kOld = m_kTextColor;
    m_kTextColor = crColor & 0x00FFFFFF;
    return kOld;
}

POINT CDC::SetWindowOrg(int x, int y)
{
    POINT ptOld = m_ptWindowOrg;
    m_ptWindowOrg = {x, y};
    return ptOld;
}

POINT CDC::OffsetWindowOrg(int nWidth, int nHeight)
{
    // Goes through the virtual setter, so an override sees the offset as an absolute origin.
    return SetWindowOrg(m_ptWindowOrg.x + nWidth, m_ptWindowOrg.y + nHeight);
}

POINT CDC::SetViewportOrg(int x, int y)
{
    POINT ptOld = m_ptViewportOrg;
    m_ptViewportOrg = {x, y};
    return ptOld;
}

void CDC::LPtoDP(POINT* pPoints, int nCount) const
{
    for (int i = 0; pPoints != nullptr && i < nCount; ++i)
    {
        // With window origin 100 and viewport origin 10, logical 130 becomes device 40. The sum is
        // widened so that intermediate steps do not overflow.
        pPoints[i].x = (LONG)((long long)pPoints[i].x - m_ptWindowOrg.x + m_ptViewportOrg.x);
        pPoints[i].y = (LONG)((long long)pPoints[i].y - m_ptWindowOrg.y + m_ptViewportOrg.y);
    }
}

void CDC::DPtoLP(POINT* pPoints, int nCount) const
{
    for (int i = 0; pPoints != nullptr && i < nCount; ++i)
    {
        // The exact reverse: device 40 goes back to logical 130.
        pPoints[i].x = (LONG)((long long)pPoints[i].x - m_ptViewportOrg.x + m_ptWindowOrg.x);
        pPoints[i].y = (LONG)((long long)pPoints[i].y - m_ptViewportOrg.y + m_ptWindowOrg.y);
    }
}

POINT CDC::MoveTo(int x, int y)
{
    POINT ptOld = m_ptCurrent;
    m_ptCurrent = {x, y};
    m_iStylePos = 0;
    return ptOld;
}

BOOL CDC::Rectangle(const RECT* pRect)
{
    if (pRect == nullptr)
        return FALSE;
    return Rectangle(pRect->left, pRect->top, pRect->right, pRect->bottom);
}

BOOL CDC::Ellipse(const RECT* pRect)
{
    if (pRect == nullptr)
        return FALSE;
    return Ellipse(pRect->left, pRect->top, pRect->right, pRect->bottom);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF crColor)
{
    // Clamped so that a far corner cannot wrap round to the other side.
    auto Clamp = [](long long v) { return (LONG)std::clamp<long long>(v, INT32_MIN, INT32_MAX); };
    // For x = 2147483000 and cx = 1000 the right edge stops at 2147483647. A negative cx gives
    // right < left, passed on unchanged.
    RECT rc = {x, y, Clamp((long long)x + cx), Clamp((long long)y + cy)};
    FillSolidRect(&rc, crColor);
}

void CDC::SetDrawTextHook(DrawTextHook pfnHook)
{
    // The old hook is not returned; read it with GetDrawTextHook first if it must be restored.
    s_pfnDrawText = pfnHook;
}

CDC::DrawTextHook CDC::GetDrawTextHook()
{
    return s_pfnDrawText;
}
