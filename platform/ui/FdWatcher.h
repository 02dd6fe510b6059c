#pragma once
// Calls a function from the message loop when a descriptor has data to read
// (the hand-over socket of the running instance). The call is made from a
// posted event rather than from inside Qt's socket notification, so a
// function that opens a modal dialog does not keep the descriptor from being
// watched meanwhile: a second request arriving under the dialog is still
// taken (the function is then entered again and must allow that).

#include <functional>
#include <memory>

class QSocketNotifier;

class CFdWatcher
{
public:
    // The descriptor stays the caller's; it must outlive the watcher. Needs
    // the application object (CUiApplication) to exist.
    CFdWatcher(int fd, std::function<void()> fnReadable);
    ~CFdWatcher();
    CFdWatcher(const CFdWatcher&) = delete;
    CFdWatcher& operator=(const CFdWatcher&) = delete;

    void SetEnabled(bool bEnabled);
    bool IsEnabled() const { return m_bEnabled; }

private:
    void OnActivated();

    std::unique_ptr<QSocketNotifier> m_pNotifier;
    std::function<void()> m_fnReadable;
    bool m_bEnabled = true;
};
