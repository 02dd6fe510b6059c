/*
 * Turns each device context call into an SDCCall entry instead of drawing. Overrides that change
 * state call Record first and then the CDC version, so an entry shows the pen and brush from
 * before its own call took effect. Drawing calls only record and answer a fixed or derived result.
 * The entries pile up in call order until ClearCalls, and GetCallStrings reads their text back.
 */
#include "platform/gdi/RecordingDC.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// The top byte is masked off, so 0x010000FF is written as 0x0000FF.
std::string HexColor(COLORREF k)
{
    char sz[16];
    std::snprintf(sz, sizeof sz, "0x%06X", (unsigned)(k & 0x00FFFFFF));
    return sz;
}

// A null rectangle gives no arguments, so the recorded call simply lacks the four numbers.
std::vector<long long> RectArgs(const RECT* pRect)
{
    if (pRect == nullptr)
        return {};
    return {pRect->left, pRect->top, pRect->right, pRect->bottom};
}
} // namespace

// Const because GetPixel is const and must be recorded as well; the call list is mutable for that
// reason.
void CRecordingDC::Record(const char* pszName, std::vector<long long> vecArgs, std::string strText,
                          const void* pObject) const
{
    SDCCall kCall;
    kCall.strName = pszName;
    kCall.vecArgs = std::move(vecArgs);
    kCall.strText = std::move(strText);
    kCall.pObject = pObject;
    char sz[64];
    std::snprintf(sz, sizeof sz, "pen(%d,%d,%s)", m_iPenStyle, m_iPenWidth,
                  HexColor(m_kPenColor).c_str());
    kCall.strPen = sz;
    kCall.strBrush =
        m_bBrushHollow ? "brush(null)" : "brush(solid," + HexColor(m_kBrushColor) + ")";
    std::string strCall = kCall.strName + "(";
    bool bFirst = true;
    for (long long i : kCall.vecArgs)
    {
        // The flag stays true when there are no integers, so text that follows gets no leading
        // comma: {} with "0x0000FF" gives "SetBkColor(0x0000FF)", while {1,2} with it gives
        // "SetPixel(1,2,0x0000FF)".
        if (!bFirst)
            strCall += ",";
        strCall += std::to_string(i);
        bFirst = false;
    }
    if (!kCall.strText.empty())
        strCall += (bFirst ? "" : ",") + kCall.strText;
    kCall.strCall = strCall + ")";
    m_vecCalls.push_back(std::move(kCall));
}

std::vector<std::string> CRecordingDC::GetCallStrings() const
{
    std::vector<std::string> vec;
    for (const SDCCall& kCall : m_vecCalls)
        vec.push_back(kCall.strCall);
    return vec;
}

// The result follows the order of the calls, not of vecNames, and names must match exactly, case
// included.
std::vector<std::string>
CRecordingDC::GetCallStrings(const std::vector<std::string>& vecNames) const
{
    std::vector<std::string> vec;
    for (const SDCCall& kCall : m_vecCalls)
        if (std::find(vecNames.begin(), vecNames.end(), kCall.strName) != vecNames.end())
            vec.push_back(kCall.strCall);
    return vec;
}

CPen* CRecordingDC::SelectObject(CPen* pPen)
{
    Record("SelectObject", {}, pPen ? pPen->Describe() : "pen(none)", pPen);
    return CDC::SelectObject(pPen);
}

CBrush* CRecordingDC::SelectObject(CBrush* pBrush)
{
    Record("SelectObject", {}, pBrush ? pBrush->Describe() : "brush(none)", pBrush);
    return CDC::SelectObject(pBrush);
}

int CRecordingDC::SetROP2(int nDrawMode)
{
    Record("SetROP2", {nDrawMode});
    return CDC::SetROP2(nDrawMode);
}

int CRecordingDC::SetBkMode(int nBkMode)
{
    Record("SetBkMode", {nBkMode});
    return CDC::SetBkMode(nBkMode);
}

COLORREF CRecordingDC::SetBkColor(COLORREF crColor)
{
    Record("SetBkColor", {}, HexColor(crColor));
    return CDC::SetBkColor(crColor);
}

COLORREF CRecordingDC::SetTextColor(COLORREF crColor)
{
    Record("SetTextColor", {}, HexColor(crColor));
    return CDC::SetTextColor(crColor);
}

POINT CRecordingDC::SetWindowOrg(int x, int y)
{
    Record("SetWindowOrg", {x, y});
    return CDC::SetWindowOrg(x, y);
}

POINT CRecordingDC::SetViewportOrg(int x, int y)
{
    Record("SetViewportOrg", {x, y});
    return CDC::SetViewportOrg(x, y);
}

POINT CRecordingDC::MoveTo(int x, int y)
{
    Record("MoveTo", {x, y});
    return CDC::MoveTo(x, y);
}

BOOL CRecordingDC::LineTo(int x, int y)
{
    Record("LineTo", {x, y});
    // The CDC version is not called here, so the current position is moved to the line's end by
    // hand.
    m_ptCurrent = {x, y};
    return TRUE;
}

BOOL CRecordingDC::Rectangle(int x1, int y1, int x2, int y2)
{
    Record("Rectangle", {x1, y1, x2, y2});
    return TRUE;
}

BOOL CRecordingDC::Ellipse(int x1, int y1, int x2, int y2)
{
    Record("Ellipse", {x1, y1, x2, y2});
    return TRUE;
}

void CRecordingDC::FillSolidRect(const RECT* pRect, COLORREF crColor)
{
    Record("FillSolidRect", RectArgs(pRect), HexColor(crColor));
}

void CRecordingDC::FillRect(const RECT* pRect, CBrush* pBrush)
{
    Record("FillRect", RectArgs(pRect), pBrush ? pBrush->Describe() : "brush(none)", pBrush);
}

void CRecordingDC::FrameRect(const RECT* pRect, CBrush* pBrush)
{
    Record("FrameRect", RectArgs(pRect), pBrush ? pBrush->Describe() : "brush(none)", pBrush);
}

BOOL CRecordingDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                          DWORD dwRop)
{
    char sz[16];
    std::snprintf(sz, sizeof sz, "0x%08X", (unsigned)dwRop);
    Record("BitBlt", {x, y, nWidth, nHeight, xSrc, ySrc}, sz, pSrcDC);
    return TRUE;
}

COLORREF CRecordingDC::SetPixel(int x, int y, COLORREF crColor)
{
    Record("SetPixel", {x, y}, HexColor(crColor));
    // Answers the colour as if the pixel had been written, without its top byte.
    return crColor & 0x00FFFFFF;
}

COLORREF CRecordingDC::GetPixel(int x, int y) const
{
    Record("GetPixel", {x, y});
    // There are no pixels to read, so every position answers CLR_INVALID.
    return CLR_INVALID;
}

int CRecordingDC::DrawText(const char* pszText, int nCount, RECT* pRect, UINT nFormat)
{
    std::string strText;
    // A negative count takes the text up to its terminator. Otherwise at most nCount characters
    // are taken, stopping early at a terminator: "abc" gives "ab" for 2 and "abc" for 10.
    if (pszText != nullptr)
        strText =
            nCount < 0 ? std::string(pszText) : std::string(pszText, strnlen(pszText, nCount));
    std::vector<long long> vecArgs = RectArgs(pRect);
    // The format follows the rectangle's four numbers, or stands alone when the rectangle is null.
    vecArgs.push_back(nFormat);
    // The quotes keep the text from ever being empty, so Record still writes "" for a null or
    // empty string.
    Record("DrawText", std::move(vecArgs), "\"" + strText + "\"");
    return 0;
}

bool CRecordingDC::GetSurface(SDCSurface& rkSurface) const
{
    // The caller's surface is reset even though the answer is false, so no old pixel pointer stays
    // in it.
    rkSurface = SDCSurface();
    return false;
}
