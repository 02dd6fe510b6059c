#include "app/shell/ui/ThreadWake.h"

#include "platform/ui/FdWatcher.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

CThreadWake::CThreadWake(std::function<void()> onWake) : m_onWake(std::move(onWake))
{
    m_iFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_iFd >= 0)
        m_spWatcher = std::make_unique<CFdWatcher>(m_iFd, [this] { OnReadable(); });
}

CThreadWake::~CThreadWake()
{
    m_spWatcher.reset();
    if (m_iFd >= 0)
        close(m_iFd);
}

bool CThreadWake::Post()
{
    if (m_iFd < 0)
        return false;
    const uint64_t one = 1;
    // Only a counter at its limit refuses; a wake is pending then anyway.
    return write(m_iFd, &one, sizeof(one)) == (ssize_t)sizeof(one);
}

void CThreadWake::OnReadable()
{
    // Reading first resets the count, so that a post made while the function
    // runs wakes the loop again.
    uint64_t count = 0;
    if (read(m_iFd, &count, sizeof(count)) != (ssize_t)sizeof(count))
        return;
    if (m_onWake)
        m_onWake();
}
