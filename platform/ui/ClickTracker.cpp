/*
 * Compares each press with the one before it.
 */
#include "platform/ui/ClickTracker.h"

#include <cstdlib>

bool CClickTracker::Press(int nButton, unsigned long nTimeMs, int x, int y)
{
    // The >= test keeps the unsigned subtraction from wrapping when the time runs backwards; a box
    // of 4 allows 2 pixels either way.
    bool bDouble = m_bArmed && nButton == m_nButton && nTimeMs >= m_nLastTime &&
                   nTimeMs - m_nLastTime <= m_nTime &&
                   std::abs((long long)x - m_iLastX) <= BOX_WIDTH / 2 &&
                   std::abs((long long)y - m_iLastY) <= BOX_HEIGHT / 2;
    if (bDouble)
    {
        m_bArmed = false;
        return true;
    }
    m_bArmed = true;
    m_nButton = nButton;
    m_nLastTime = nTimeMs;
    m_iLastX = x;
    m_iLastY = y;
    return false;
}
