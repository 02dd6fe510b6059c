#pragma once
// A device context that draws nothing and writes down every call, so that
// tests can assert on what a renderer or a tool asked for. It keeps the same
// state as any context (selected objects, modes, origins, current position),
// so the answers a caller gets are the ones a drawing context would give.

#include "platform/gdi/DC.h"

#include <string>
#include <vector>

struct SDCCall
{
    std::string strName;            // "MoveTo", "SelectObject", ...
    std::vector<long long> vecArgs; // the integer arguments, in order
    std::string strText;            // object description, colour or text
    const void* pObject = nullptr;  // the object selected, or the source context
    std::string strPen;             // the pen in effect when the call was made
    std::string strBrush;           // the brush in effect when the call was made
    std::string strCall;            // the whole call as text, e.g. "LineTo(10,70)"
};

class CRecordingDC : public CDC
{
public:
    CRecordingDC() = default;
    ~CRecordingDC() override = default;

    const std::vector<SDCCall>& GetCalls() const { return m_vecCalls; }
    // The calls as text, e.g. {"SelectObject(pen(0,2,0xFF0000))", "MoveTo(1,2)"}.
    std::vector<std::string> GetCallStrings() const;
    // The calls as text whose name is one of the given ones.
    std::vector<std::string> GetCallStrings(const std::vector<std::string>& vecNames) const;
    void ClearCalls() { m_vecCalls.clear(); }

    using CDC::Ellipse;
    using CDC::FillSolidRect;
    using CDC::GetPixel;
    using CDC::LineTo;
    using CDC::MoveTo;
    using CDC::Rectangle;
    using CDC::SelectObject;
    using CDC::SetPixel;
    using CDC::SetViewportOrg;
    using CDC::SetWindowOrg;

    CPen* SelectObject(CPen* pPen) override;
    CBrush* SelectObject(CBrush* pBrush) override;
    int SetROP2(int nDrawMode) override;
    int SetBkMode(int nBkMode) override;
    COLORREF SetBkColor(COLORREF crColor) override;
    COLORREF SetTextColor(COLORREF crColor) override;
    POINT SetWindowOrg(int x, int y) override;
    POINT SetViewportOrg(int x, int y) override;
    POINT MoveTo(int x, int y) override;
    BOOL LineTo(int x, int y) override;
    BOOL Rectangle(int x1, int y1, int x2, int y2) override;
    BOOL Ellipse(int x1, int y1, int x2, int y2) override;
    void FillSolidRect(const RECT* pRect, COLORREF crColor) override;
    void FillRect(const RECT* pRect, CBrush* pBrush) override;
    void FrameRect(const RECT* pRect, CBrush* pBrush) override;
    BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                DWORD dwRop) override;
    COLORREF SetPixel(int x, int y, COLORREF crColor) override;
    COLORREF GetPixel(int x, int y) const override;
    int DrawText(const char* pszText, int nCount, RECT* pRect, UINT nFormat) override;
    bool GetSurface(SDCSurface& rkSurface) const override;

private:
    void Record(const char* pszName, std::vector<long long> vecArgs, std::string strText = {},
                const void* pObject = nullptr) const;

    mutable std::vector<SDCCall> m_vecCalls;
};
