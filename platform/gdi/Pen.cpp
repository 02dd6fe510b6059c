/*
 * Checks and stores a pen's style, width and colour, and hands out three shared stock pens. The
 * constructor and CreateStockObject both go through CreatePen, which touches no field when it
 * refuses a style, so a pen that was already set up stays as it was.
 */
#include "platform/gdi/Pen.h"

#include <cstdio>

CPen::CPen(int nPenStyle, int nWidth, COLORREF crColor)
{
    CreatePen(nPenStyle, nWidth, crColor);
}

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor)
{
    int iStyle = nPenStyle & PS_STYLE_MASK;
    // Bits outside the style mask are refused too, not dropped.
    if (nPenStyle != iStyle || iStyle > PS_INSIDEFRAME)
        return FALSE;
    m_iStyle = iStyle;
    m_iWidth = nWidth < 1 ? 1 : nWidth;
    m_kColor = crColor & 0x00FFFFFF;
    m_bCreated = true;
    m_iStock = -1;
    return TRUE;
}

BOOL CPen::CreateStockObject(int nIndex)
{
    switch (nIndex)
    {
    case WHITE_PEN:
        CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
        break;
    case BLACK_PEN:
        CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        break;
    case NULL_PEN:
        CreatePen(PS_NULL, 1, RGB(0, 0, 0));
        break;
    default:
        return FALSE;
    }
    // Set after CreatePen, which resets the index to -1.
    m_iStock = nIndex;
    return TRUE;
}

std::string CPen::Describe() const
{
    if (!m_bCreated)
        return "pen(empty)";
    char sz[64];
    std::snprintf(sz, sizeof sz, "pen(%d,%d,0x%06X)", m_iStyle, m_iWidth, (unsigned)m_kColor);
    return sz;
}

CPen* CPen::GetStockPen(int nIndex)
{
    static CPen s_white, s_black, s_null;
    // The static initialiser fills the three pens once, on the first call, before any pointer is
    // handed out.
    static const bool s_bMade = s_white.CreateStockObject(WHITE_PEN) &&
                                s_black.CreateStockObject(BLACK_PEN) &&
                                s_null.CreateStockObject(NULL_PEN);
    (void)s_bMade;
    switch (nIndex)
    {
    case WHITE_PEN:
        return &s_white;
    case BLACK_PEN:
        return &s_black;
    case NULL_PEN:
        return &s_null;
    default:
        return nullptr;
    }
}
