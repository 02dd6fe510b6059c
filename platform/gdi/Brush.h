#pragma once
// A brush: a solid colour, or hollow (BS_NULL), which fills nothing.

#include "platform/gdi/GdiObject.h"

#include <string>

class CBrush : public CGdiObject
{
public:
    CBrush() = default;
    explicit CBrush(COLORREF crColor);

    int GetObjectType() const override { return OBJ_BRUSH; }

    BOOL CreateSolidBrush(COLORREF crColor);
    // WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH or
    // NULL_BRUSH (HOLLOW_BRUSH); anything else is refused.
    BOOL CreateStockObject(int nIndex);

    UINT GetStyle() const { return m_uStyle; }
    bool IsHollow() const { return m_uStyle == BS_NULL; }
    COLORREF GetColor() const { return m_kColor; }

    // "brush(solid,0xBBGGRR)", "brush(null)" or "brush(empty)".
    std::string Describe() const;

    // The shared stock brushes that a device context starts with; they must
    // not be changed.
    static CBrush* GetStockBrush(int nIndex);

private:
    UINT m_uStyle = BS_SOLID;
    COLORREF m_kColor = 0;
};
