/*
 * Keeps one table of window classes by name, seeded with the default class on first use.
 * Registration adds an entry and refuses a name already present; nothing here replaces or removes
 * one. FindWndClass copies the record out, while AfxRegisterWndClass builds a name from its
 * arguments and returns a pointer to the table's own key.
 */
#include "platform/ui/WndClass.h"

#include <cstdio>
#include <map>

namespace
{
std::map<std::string, WNDCLASSINFO>& Classes()
{
    static std::map<std::string, WNDCLASSINFO> mapClasses = []
    {
        std::map<std::string, WNDCLASSINFO> mapInitial;
        WNDCLASSINFO kInfo;
        kInfo.strName = DEFAULT_WND_CLASS;
        kInfo.uStyle = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        kInfo.hCursor = LoadStandardCursor(IDC_ARROW);
        mapInitial[kInfo.strName] = kInfo;
        return mapInitial;
    }();
    return mapClasses;
}
} // namespace

BOOL RegisterWndClass(const char* pszName, UINT nClassStyle, HCURSOR hCursor,
                      const COLORREF* pBackground, HICON hIcon)
{
    if (pszName == nullptr || *pszName == '\0')
        return FALSE;
    auto& mapClasses = Classes();
    if (mapClasses.count(pszName) != 0)
        return FALSE;
    WNDCLASSINFO kInfo;
    kInfo.strName = pszName;
    kInfo.uStyle = nClassStyle;
    kInfo.hCursor = hCursor;
    kInfo.bHasBackground = pBackground != nullptr;
    kInfo.kBackground = pBackground ? *pBackground : 0;
    kInfo.hIcon = hIcon;
    mapClasses[kInfo.strName] = kInfo;
    return TRUE;
}

const char* AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, const COLORREF* pBackground)
{
    char szName[96];
    // The flag before the colour keeps a black background apart from none: style 8 with colour 0
    // ends in ":1:0", without a background in ":0:0".
    std::snprintf(szName, sizeof szName, "Afx:%x:%p:%x:%x", nClassStyle, (const void*)hCursor,
                  pBackground ? 1u : 0u, pBackground ? (unsigned)*pBackground : 0u);
    auto& mapClasses = Classes();
    auto it = mapClasses.find(szName);
    if (it == mapClasses.end())
    {
        RegisterWndClass(szName, nClassStyle, hCursor, pBackground);
        it = mapClasses.find(szName);
    }
    // The key is returned, not szName, which dies here; map nodes stay put when others are added.
    return it->first.c_str();
}

bool FindWndClass(const char* pszName, WNDCLASSINFO& rkInfo)
{
    auto& mapClasses = Classes();
    auto it = mapClasses.find(pszName == nullptr || *pszName == '\0' ? DEFAULT_WND_CLASS : pszName);
    if (it == mapClasses.end())
        return false;
    rkInfo = it->second;
    return true;
}
