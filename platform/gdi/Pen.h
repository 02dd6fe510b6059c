#pragma once
// A pen: style (PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL,
// PS_INSIDEFRAME), width in device pixels and a COLORREF.

#include "platform/gdi/GdiObject.h"

#include <string>

class CPen : public CGdiObject
{
public:
    CPen() = default;
    // An invalid style leaves the pen empty (IsCreated() is false).
    CPen(int nPenStyle, int nWidth, COLORREF crColor);

    int GetObjectType() const override { return OBJ_PEN; }

    // Widths below 1 mean a one-pixel pen. An unknown style is refused.
    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
    // WHITE_PEN, BLACK_PEN or NULL_PEN; anything else is refused.
    BOOL CreateStockObject(int nIndex);

    int GetStyle() const { return m_iStyle; }
    int GetWidth() const { return m_iWidth; }
    COLORREF GetColor() const { return m_kColor; }

    // "pen(style,width,0xBBGGRR)" or "pen(empty)", for recorded calls and
    // test messages.
    std::string Describe() const;

    // The shared stock pens that a device context starts with; they must not
    // be changed.
    static CPen* GetStockPen(int nIndex);

private:
    int m_iStyle = PS_SOLID;
    int m_iWidth = 1;
    COLORREF m_kColor = 0;
};
