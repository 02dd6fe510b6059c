#include "platform/twain/SaneSession.h"

#include <sane/sane.h>

#include <cstdlib>

namespace
{
std::string Text(const char* pc)
{
    return pc ? std::string(pc) : std::string();
}
} // namespace

CSaneSession* CSaneSession::Get()
{
    // Never destroyed: a worker may outlive every other object at exit.
    static CSaneSession* s_pkSession = []() -> CSaneSession*
    {
        CSaneSession* pkSession = new CSaneSession();
        if (!pkSession->Start())
        {
            delete pkSession;
            return nullptr;
        }
        // The library is never shut down, so a look-up still running at
        // exit may run on while the process ends.
        atexit([] { s_pkSession->EndLookupAtExit(); });
        return pkSession;
    }();
    return s_pkSession;
}

bool CSaneSession::Start()
{
    std::lock_guard<std::mutex> kGuard(m_kCallLock);
    SANE_Int iVersion = 0;
    return sane_init(&iVersion, nullptr) == SANE_STATUS_GOOD;
}

bool CSaneSession::IsKnown() const
{
    std::lock_guard<std::mutex> kGuard(m_kStateLock);
    return m_bKnown;
}

bool CSaneSession::IsLookingUp() const
{
    std::lock_guard<std::mutex> kGuard(m_kStateLock);
    return m_bLookingUp;
}

std::vector<SScanDevice> CSaneSession::GetDevices() const
{
    std::lock_guard<std::mutex> kGuard(m_kStateLock);
    return m_kDevices;
}

uint64_t CSaneSession::GetGeneration() const
{
    std::lock_guard<std::mutex> kGuard(m_kStateLock);
    return m_uiGeneration;
}

void CSaneSession::Refresh()
{
    std::lock_guard<std::mutex> kGuard(m_kStateLock);
    if (m_bLookingUp)
        return;
    if (m_kLookupThread.joinable())
        m_kLookupThread.join(); // finished: it cleared m_bLookingUp last
    m_bLookingUp = true;
    m_kLookupThread = std::thread(&CSaneSession::LookUp, this);
}

void CSaneSession::EnsureLookup()
{
    {
        std::lock_guard<std::mutex> kGuard(m_kStateLock);
        if (m_bKnown || m_bLookingUp)
            return;
    }
    Refresh();
}

void CSaneSession::WaitForLookup()
{
    std::unique_lock<std::mutex> kGuard(m_kStateLock);
    m_kLookupDone.wait(kGuard, [this] { return !m_bLookingUp; });
}

void CSaneSession::EndLookupAtExit()
{
    {
        std::unique_lock<std::mutex> kGuard(m_kStateLock);
        // A backend probing the network takes seconds, and nothing waits
        // for its answer any more: the closed program must not stay behind
        // for it. The thread ends with the process.
        if (!m_kLookupDone.wait_for(kGuard, EXIT_LOOKUP_GRACE, [this] { return !m_bLookingUp; }))
            return;
    }
    JoinLookup();
}

void CSaneSession::JoinLookup()
{
    std::thread kThread;
    {
        std::lock_guard<std::mutex> kGuard(m_kStateLock);
        kThread.swap(m_kLookupThread);
    }
    if (kThread.joinable())
        kThread.join();
}

int CSaneSession::AddListener(std::function<void()> kListener)
{
    std::lock_guard<std::mutex> kGuard(m_kStateLock);
    m_kListeners.emplace_back(m_iNextListener, std::move(kListener));
    return m_iNextListener++;
}

void CSaneSession::RemoveListener(int iId)
{
    std::lock_guard<std::mutex> kGuard(m_kStateLock);
    for (auto it = m_kListeners.begin(); it != m_kListeners.end(); ++it)
        if (it->first == iId)
        {
            m_kListeners.erase(it);
            return;
        }
}

void CSaneSession::LookUp()
{
    std::vector<SScanDevice> kFound;
    bool bAnswered = false;
    {
        std::unique_lock<std::mutex> kCalls = LockCalls();
        const SANE_Device** ppkList = nullptr;
        if (sane_get_devices(&ppkList, SANE_FALSE) == SANE_STATUS_GOOD && ppkList)
        {
            bAnswered = true;
            for (int i = 0; ppkList[i]; i++)
            {
                const SANE_Device* pkDevice = ppkList[i];
                if (!pkDevice->name || !*pkDevice->name)
                    continue;
                kFound.push_back({Text(pkDevice->name), Text(pkDevice->vendor),
                                  Text(pkDevice->model), Text(pkDevice->type)});
            }
        }
    }
    // Listeners are called under the state lock so that one removed after
    // this point is never called; they only post a wake-up.
    std::lock_guard<std::mutex> kGuard(m_kStateLock);
    if (bAnswered)
        m_kDevices = std::move(kFound);
    else
        m_kDevices.clear();
    m_bKnown = true;
    m_uiGeneration++;
    m_bLookingUp = false;
    m_kLookupDone.notify_all();
    for (auto& kListener : m_kListeners)
        kListener.second();
}
