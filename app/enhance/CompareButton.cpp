/*
 * Turns the button's mouse events into compare messages for the main window, dropping them when
 * there is none.
 */
#include "app/enhance/CompareButton.h"

CCompareButton::CCompareButton(MainWindowQuery mainWindow) : m_kMainWindow(std::move(mainWindow)) {}

void CCompareButton::Send(UINT message)
{
    IMessageTarget* target = m_kMainWindow ? m_kMainWindow() : nullptr;
    if (target)
        target->SendMessage(message, 0, 0);
}

void CCompareButton::OnLButtonDown()
{
    Send(WM_COMPARE_DOWN);
    m_bPressed = true;
}

void CCompareButton::OnLButtonUp()
{
    Send(WM_COMPARE_UP);
    m_bPressed = false;
}

void CCompareButton::OnLButtonDblClk()
{
    m_bPressed = true;
}

void CCompareButton::OnCaptureChanged()
{
    if (!m_bPressed)
        return;
    // Cleared before the synchronous send, so a nested capture change sends no second up.
    m_bPressed = false;
    Send(WM_COMPARE_UP);
}
