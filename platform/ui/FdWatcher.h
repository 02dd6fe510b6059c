#pragma once
// Calls a function from the message loop when a descriptor has data to read
// (the hand-over socket of the running instance). The descriptor stays
// watched while the function runs, so a function that opens a modal dialog
// still hears of data arriving under it: the function is then entered again
// from the dialog's loop and must allow that.

#include <functional>
#include <memory>

class QSocketNotifier;

class CFdWatcher
{
public:
    // The descriptor stays the caller's; it must outlive the watcher. Needs
    // the application object (CUiApplication) to exist.
    CFdWatcher(int nFd, std::function<void()> fnReadable);
    ~CFdWatcher();
    CFdWatcher(const CFdWatcher&) = delete;
    CFdWatcher& operator=(const CFdWatcher&) = delete;

    void SetEnabled(bool bEnabled);
    bool IsEnabled() const;

private:
    std::unique_ptr<QSocketNotifier> m_pNotifier;
    std::function<void()> m_fnReadable;
};
