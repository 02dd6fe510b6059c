/*
 * Maps the program's timer ids to clock handles, starting and stopping the clocks through the two
 * callbacks given at construction.
 */
#include "platform/ui/TimerTable.h"

#include <algorithm>
#include <utility>

CTimerTable::CTimerTable(StartFn fnStart, StopFn fnStop)
    : m_fnStart(std::move(fnStart)), m_fnStop(std::move(fnStop))
{
}

UINT CTimerTable::ClampElapse(UINT nElapse)
{
    return std::clamp(nElapse, MIN_ELAPSE, MAX_ELAPSE);
}

UINT_PTR CTimerTable::Set(UINT_PTR nIDEvent, UINT nElapse)
{
    // The old clock stops first, so a failed restart leaves the id without a timer.
    Kill(nIDEvent);
    int nHandle = m_fnStart ? m_fnStart(ClampElapse(nElapse)) : 0;
    if (nHandle <= 0)
        return 0;
    m_mapTimers[nIDEvent] = nHandle;
    return nIDEvent != 0 ? nIDEvent : 1;
}

BOOL CTimerTable::Kill(UINT_PTR nIDEvent)
{
    auto it = m_mapTimers.find(nIDEvent);
    if (it == m_mapTimers.end())
        return FALSE;
    int nHandle = it->second;
    // Erased before the stop call, so a callback that asks the table no longer finds the id.
    m_mapTimers.erase(it);
    if (m_fnStop)
        m_fnStop(nHandle);
    return TRUE;
}

void CTimerTable::KillAll()
{
    // Kill erases the entry, so begin() is read afresh each time.
    while (!m_mapTimers.empty())
        Kill(m_mapTimers.begin()->first);
}

bool CTimerTable::FindByHandle(int nHandle, UINT_PTR& nIDEvent) const
{
    for (const auto& [id, handle] : m_mapTimers)
    {
        if (handle == nHandle)
        {
            nIDEvent = id;
            return true;
        }
    }
    return false;
}
