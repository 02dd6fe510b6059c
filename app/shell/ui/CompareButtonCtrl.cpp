/*
 * Hands the left-button and capture messages to m_kButton and then passes them, like the rest, to
 * CButton. The cases break instead of returning because the control still needs its normal
 * handling.
 */
#include "app/shell/ui/CompareButtonCtrl.h"

CCompareButtonCtrl::CCompareButtonCtrl(CCompareButton::MainWindowQuery mainWindow)
    : m_kButton(std::move(mainWindow))
{
}

LRESULT CCompareButtonCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_LBUTTONDOWN:
        m_kButton.OnLButtonDown();
        break;
    case WM_LBUTTONUP:
        m_kButton.OnLButtonUp();
        break;
    case WM_LBUTTONDBLCLK:
        m_kButton.OnLButtonDblClk();
        break;
    case WM_CAPTURECHANGED:
        m_kButton.OnCaptureChanged();
        break;
    default:
        break;
    }
    return CButton::WindowProc(message, wParam, lParam);
}
