#pragma once
// The timers of one window, by the program's ids. Setting an id that runs
// restarts it with the new interval; the table asks its owner to start and
// stop the clock behind each id (a Qt timer for windows), so the rules can be
// driven without an event loop.

#include "platform/ui/Messages.h"

#include <functional>
#include <map>

class CTimerTable
{
public:
    // Start answers a handle above 0 for a running clock, or 0 on failure.
    using StartFn = std::function<int(UINT nElapse)>;
    using StopFn = std::function<void(int nHandle)>;

    // Win32 never runs a timer faster than this.
    static constexpr UINT MIN_ELAPSE = 10;
    static constexpr UINT MAX_ELAPSE = 0x7FFFFFFF;

    CTimerTable(StartFn fnStart, StopFn fnStop);
    CTimerTable(const CTimerTable&) = delete;
    CTimerTable& operator=(const CTimerTable&) = delete;

    // Win32's answer: nonzero on success (the id, or 1 for id 0; kill with
    // the id that was given), 0 when the clock could not start.
    UINT_PTR Set(UINT_PTR nIDEvent, UINT nElapse);
    // FALSE when no timer has the id.
    BOOL Kill(UINT_PTR nIDEvent);
    // Stops every clock.
    void KillAll();
    // Forgets every timer without stopping clocks that died with the window.
    void Forget() { m_mapTimers.clear(); }

    // The id whose clock has this handle; false when none.
    bool FindByHandle(int nHandle, UINT_PTR& nIDEvent) const;
    bool IsRunning(UINT_PTR nIDEvent) const { return m_mapTimers.count(nIDEvent) != 0; }
    size_t GetCount() const { return m_mapTimers.size(); }

    static UINT ClampElapse(UINT nElapse);

private:
    StartFn m_fnStart;
    StopFn m_fnStop;
    std::map<UINT_PTR, int> m_mapTimers;
};
