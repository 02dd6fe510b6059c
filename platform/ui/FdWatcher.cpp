#include "platform/ui/FdWatcher.h"

#include <QMetaObject>
#include <QSocketNotifier>

CFdWatcher::CFdWatcher(int fd, std::function<void()> fnReadable)
    : m_pNotifier(std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read)),
      m_fnReadable(std::move(fnReadable))
{
    QObject::connect(m_pNotifier.get(), &QSocketNotifier::activated, m_pNotifier.get(),
                     [this]() { OnActivated(); });
}

CFdWatcher::~CFdWatcher() = default;

void CFdWatcher::SetEnabled(bool bEnabled)
{
    m_bEnabled = bEnabled;
    m_pNotifier->setEnabled(bEnabled);
}

void CFdWatcher::OnActivated()
{
    // The descriptor stays readable until the function has read it; quiet
    // the notifier until then, or it would fire again and again.
    m_pNotifier->setEnabled(false);
    // Posted to the notifier itself: when the watcher is destroyed first,
    // the event goes with it.
    QMetaObject::invokeMethod(
        m_pNotifier.get(),
        [this]()
        {
            if (!m_bEnabled)
                return;
            m_pNotifier->setEnabled(true);
            // A copy: the function may destroy this watcher.
            std::function<void()> fnReadable = m_fnReadable;
            if (fnReadable)
                fnReadable();
        },
        Qt::QueuedConnection);
}
