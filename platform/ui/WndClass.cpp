#include "platform/ui/WndClass.h"

#include <cstdio>
#include <map>

namespace
{
std::map<std::string, WNDCLASSINFO>& Classes()
{
    static std::map<std::string, WNDCLASSINFO> classes = []
    {
        std::map<std::string, WNDCLASSINFO> initial;
        WNDCLASSINFO info;
        info.strName = DEFAULT_WND_CLASS;
        info.uStyle = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        info.hCursor = LoadStandardCursor(IDC_ARROW);
        initial[info.strName] = info;
        return initial;
    }();
    return classes;
}
} // namespace

BOOL RegisterWndClass(const char* pszName, UINT nClassStyle, HCURSOR hCursor,
                      const COLORREF* pBackground)
{
    if (pszName == nullptr || *pszName == '\0')
        return FALSE;
    auto& classes = Classes();
    if (classes.count(pszName) != 0)
        return FALSE;
    WNDCLASSINFO info;
    info.strName = pszName;
    info.uStyle = nClassStyle;
    info.hCursor = hCursor;
    info.bHasBackground = pBackground != nullptr;
    info.kBackground = pBackground ? *pBackground : 0;
    classes[info.strName] = info;
    return TRUE;
}

const char* AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, const COLORREF* pBackground)
{
    char szName[96];
    std::snprintf(szName, sizeof szName, "Afx:%x:%p:%x:%x", nClassStyle, (const void*)hCursor,
                  pBackground ? 1u : 0u, pBackground ? (unsigned)*pBackground : 0u);
    auto& classes = Classes();
    auto it = classes.find(szName);
    if (it == classes.end())
    {
        RegisterWndClass(szName, nClassStyle, hCursor, pBackground);
        it = classes.find(szName);
    }
    return it->first.c_str();
}

bool FindWndClass(const char* pszName, WNDCLASSINFO& info)
{
    auto& classes = Classes();
    auto it = classes.find(pszName == nullptr || *pszName == '\0' ? DEFAULT_WND_CLASS : pszName);
    if (it == classes.end())
        return false;
    info = it->second;
    return true;
}
