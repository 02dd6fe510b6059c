/*
 * Keeps a scroll bar's range, page and position consistent with one another. The constructor and
 * SetInfo both end in Clamp, which limits the page before the position, because GetMaxPos computes
 * the largest position from the page.
 */
#include "platform/ui/ScrollInfo.h"

#include <algorithm>

CScrollBarState::CScrollBarState(int nMin, int nMax) : m_iMin(nMin), m_iMax(std::max(nMin, nMax))
{
    Clamp();
}

int CScrollBarState::SetInfo(const SCROLLINFO& rkInfo)
{
    if (rkInfo.fMask & SIF_RANGE)
    {
        m_iMin = rkInfo.nMin;
        m_iMax = std::max(rkInfo.nMin, rkInfo.nMax);
    }
    if (rkInfo.fMask & SIF_PAGE)
        m_uPage = rkInfo.nPage;
    if (rkInfo.fMask & SIF_POS)
        m_iPos = rkInfo.nPos;
    // Replaced by each call, whatever the mask names: a call that only moves the position drops
    // the flag unless it passes it again.
    m_bDisableNoScroll = (rkInfo.fMask & SIF_DISABLENOSCROLL) != 0;
    Clamp();
    return m_iPos;
}

BOOL CScrollBarState::GetInfo(SCROLLINFO& rkInfo) const
{
    if ((rkInfo.fMask & SIF_ALL) == 0)
        return FALSE;
    if (rkInfo.fMask & SIF_RANGE)
    {
        rkInfo.nMin = m_iMin;
        rkInfo.nMax = m_iMax;
    }
    if (rkInfo.fMask & SIF_PAGE)
        rkInfo.nPage = m_uPage;
    if (rkInfo.fMask & SIF_POS)
        rkInfo.nPos = m_iPos;
    if (rkInfo.fMask & SIF_TRACKPOS)
        rkInfo.nTrackPos = GetTrackPos();
    return TRUE;
}

// With range 0..100 and page 10 this is 100 - 9 = 91, where the last page ends exactly at the
// maximum.
int CScrollBarState::GetMaxPos() const
{
    // Wide arithmetic: the range may span the whole int domain.
    long long iMaxPos = (long long)m_iMax - std::max<long long>((long long)m_uPage - 1, 0);
    return (int)std::max<long long>(iMaxPos, m_iMin);
}

bool CScrollBarState::IsNeeded() const
{
    long long iSpan = (long long)m_iMax - m_iMin;
    // With range 0..9 a page of 10 shows everything, while a page of 9 leaves one step.
    if (m_uPage == 0)
        return iSpan > 0;
    return (long long)m_uPage <= iSpan;
}

void CScrollBarState::Track(int nTrackPos)
{
    m_bTracking = true;
    m_iTrackPos = std::clamp(nTrackPos, m_iMin, GetMaxPos());
}

void CScrollBarState::Clamp()
{
    long long iRange = (long long)m_iMax - m_iMin + 1;
    if ((long long)m_uPage > iRange)
        m_uPage = (UINT)iRange;
    m_iPos = std::clamp(m_iPos, m_iMin, GetMaxPos());
    if (m_bTracking)
        m_iTrackPos = std::clamp(m_iTrackPos, m_iMin, GetMaxPos());
}
