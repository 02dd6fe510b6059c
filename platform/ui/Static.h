#pragma once
// CStatic: Win32's Static class by style. Texts (SS_LEFT, SS_CENTER,
// SS_RIGHT wrap at word boundaries; SS_LEFTNOWORDWRAP and SS_SIMPLE keep one
// line; "&x" shows as x unless SS_NOPREFIX), frames and rectangles
// (SS_BLACKFRAME, SS_GRAYFRAME, SS_WHITEFRAME, SS_ETCHEDFRAME, SS_BLACKRECT,
// SS_GRAYRECT, SS_WHITERECT) and pictures (SS_BITMAP: SetBitmap, the control
// taking the bitmap's size unless SS_CENTERIMAGE, which centres it instead).
// Clicks pass through to the parent unless SS_NOTIFY, which makes a click
// STN_CLICKED and a double click STN_DBLCLK.

#include "platform/ui/Bitmap.h"
#include "platform/ui/ControlWnd.h"

class CStatic : public CControlWnd
{
public:
    CStatic() = default;

    BOOL Create(const std::string& strText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID = 0xFFFF);

    // The bitmap is shown as it is now (a copy is taken); the control does
    // not own it. Answers the bitmap set before.
    HBITMAP SetBitmap(HBITMAP hBitmap);
    HBITMAP GetBitmap() const { return m_hBitmap; }

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnTextChanged(const std::string& strText) override;

private:
    HBITMAP m_hBitmap = nullptr;
};
