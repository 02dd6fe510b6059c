#pragma once
// A wake-up of the window's thread from any other: Post counts on an eventfd
// that the message loop watches, and the function runs from the loop (also
// from a modal loop that runs meanwhile, so it must allow being entered
// again). Posts that come before the loop gets to them run it once.
//
// Threads that post must have stopped before the object goes, and the
// function must not destroy it.

#include <functional>
#include <memory>

class CFdWatcher;

class CThreadWake
{
public:
    // Needs the application object (CUiApplication).
    explicit CThreadWake(std::function<void()> onWake);
    ~CThreadWake();
    CThreadWake(const CThreadWake&) = delete;
    CThreadWake& operator=(const CThreadWake&) = delete;

    // Any thread; never blocks. False when the wake could not be made.
    bool Post();
    bool IsValid() const { return m_iFd >= 0; }

private:
    void OnReadable();

    int m_iFd = -1;
    std::unique_ptr<CFdWatcher> m_spWatcher;
    std::function<void()> m_onWake;
};
