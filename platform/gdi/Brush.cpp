#include "platform/gdi/Brush.h"

#include <cstdio>

CBrush::CBrush(COLORREF crColor)
{
    CreateSolidBrush(crColor);
}

BOOL CBrush::CreateSolidBrush(COLORREF crColor)
{
    m_uStyle = BS_SOLID;
    m_kColor = crColor & 0x00FFFFFF;
    m_bCreated = true;
    m_iStock = -1;
    return TRUE;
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
        m_uStyle = BS_NULL;
        break;
    default:
        return FALSE;
    }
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
    std::snprintf(sz, sizeof sz, "brush(solid,0x%06X)", (unsigned)m_kColor);
    return sz;
}

CBrush* CBrush::GetStockBrush(int nIndex)
{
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
