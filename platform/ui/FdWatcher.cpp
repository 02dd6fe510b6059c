/*
 * Binds a Qt read notifier to a stored function, so data arriving on the descriptor calls that
 * function until the watcher is disabled or destroyed.
 */
#include "platform/ui/FdWatcher.h"

#include <QSocketNotifier>

CFdWatcher::CFdWatcher(int nFd, std::function<void()> fnReadable)
    : m_pNotifier(std::make_unique<QSocketNotifier>(nFd, QSocketNotifier::Read)),
      m_fnReadable(std::move(fnReadable))
{
    QObject::connect(m_pNotifier.get(), &QSocketNotifier::activated, m_pNotifier.get(),
                     [this]()
                     {
                         // A copy: the function may destroy this watcher.
                         std::function<void()> fnReadable = m_fnReadable;
                         if (fnReadable)
                             fnReadable();
                     });
}

// Defaulted here because the unique_ptr's deleter needs QSocketNotifier complete, and the header
// only declares it.
CFdWatcher::~CFdWatcher() = default;

void CFdWatcher::SetEnabled(bool bEnabled)
{
    m_pNotifier->setEnabled(bEnabled);
}

bool CFdWatcher::IsEnabled() const
{
    return m_pNotifier->isEnabled();
}
