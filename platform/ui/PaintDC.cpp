#include "platform/ui/PaintDC.h"

#include "platform/ui/Wnd.h"

CClientDC::CClientDC(CWnd* pWnd) : m_pWnd(pWnd)
{
    if (pWnd == nullptr)
        return;
    pWnd->AttachPaintBuffer(*this);
    // A window of its own context starts every context where it left off.
    if ((pWnd->GetClassStyle() & CS_OWNDC) && pWnd->m_pOwnDC)
    {
        const CTextDC& rkOwn = *pWnd->m_pOwnDC;
        SetWindowOrg(rkOwn.GetWindowOrg());
        SetViewportOrg(rkOwn.GetViewportOrg());
        SelectFontOf(rkOwn);
    }
}

CPaintDC::CPaintDC(CWnd* pWnd) : CClientDC(pWnd)
{
    if (pWnd == nullptr)
        return;
    if (pWnd->m_bInPaint)
        m_rcPaint = pWnd->m_rcPaint;
    else
        pWnd->GetClientRect(&m_rcPaint);
}
