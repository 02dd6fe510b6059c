#include "platform/ui/ScrollInfo.h"

#include <algorithm>

CScrollBarState::CScrollBarState(int nMin, int nMax) : m_iMin(nMin), m_iMax(std::max(nMin, nMax))
{
    Clamp();
}

int CScrollBarState::SetInfo(const SCROLLINFO& info)
{
    if (info.fMask & SIF_RANGE)
    {
        m_iMin = info.nMin;
        m_iMax = std::max(info.nMin, info.nMax);
    }
    if (info.fMask & SIF_PAGE)
        m_uPage = info.nPage;
    if (info.fMask & SIF_POS)
        m_iPos = info.nPos;
    m_bDisableNoScroll = (info.fMask & SIF_DISABLENOSCROLL) != 0;
    Clamp();
    return m_iPos;
}

BOOL CScrollBarState::GetInfo(SCROLLINFO& info) const
{
    if ((info.fMask & SIF_ALL) == 0)
        return FALSE;
    if (info.fMask & SIF_RANGE)
    {
        info.nMin = m_iMin;
        info.nMax = m_iMax;
    }
    if (info.fMask & SIF_PAGE)
        info.nPage = m_uPage;
    if (info.fMask & SIF_POS)
        info.nPos = m_iPos;
    if (info.fMask & SIF_TRACKPOS)
        info.nTrackPos = GetTrackPos();
    return TRUE;
}

int CScrollBarState::GetMaxPos() const
{
    // Wide arithmetic: the range may span the whole int domain.
    long long iMaxPos = (long long)m_iMax - std::max<long long>((long long)m_uPage - 1, 0);
    return (int)std::max<long long>(iMaxPos, m_iMin);
}

bool CScrollBarState::IsNeeded() const
{
    long long iSpan = (long long)m_iMax - m_iMin;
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
