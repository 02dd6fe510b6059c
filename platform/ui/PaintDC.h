#pragma once
// The device contexts of a window. Both draw into the window's paint buffer:
// 24-bit rows of the client size that the layer puts on the screen in one
// transfer when WM_PAINT returns, so a paint never flickers. CPaintDC belongs
// inside WM_PAINT and knows the rectangle being painted; CClientDC serves
// drawing and measuring at other times (what it draws shows at the next
// paint). In a window of a CS_OWNDC class both start with the origins and
// font of the window's own context (CWnd::GetDC), which keeps its state from
// one use to the next.

#include "platform/ui/TextDC.h"

class CWnd;

class CClientDC : public CTextDC
{
public:
    explicit CClientDC(CWnd* pWnd);
    CWnd* GetWindow() const { return m_pWnd; }

protected:
    CWnd* m_pWnd;
};

class CPaintDC : public CClientDC
{
public:
    explicit CPaintDC(CWnd* pWnd);
    // The part of the client area being painted (all of it outside WM_PAINT).
    const RECT& GetPaintRect() const { return m_rcPaint; }

private:
    RECT m_rcPaint = {0, 0, 0, 0};
};
