#include "platform/parallel/WorkerPool.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace Platform
{
namespace
{
// More threads than this are never made, whatever the machine or the
// setting says.
constexpr int MAX_THREADS = 256;
// About a millisecond of work on one core: waking the workers costs tens of
// microseconds, so smaller stages stay where they are.
constexpr int64_t DEFAULT_SPLIT_THRESHOLD = 256 * 1024;

int MachineThreads()
{
    // The CPUs this process may run on, which a container or taskset may
    // hold below the machine's count.
    cpu_set_t kSet;
    int iCount = 0;
    if (sched_getaffinity(0, sizeof(kSet), &kSet) == 0)
        iCount = CPU_COUNT(&kSet);
    if (iCount < 1)
        iCount = (int)std::thread::hardware_concurrency();
    return std::clamp(iCount, 1, MAX_THREADS);
}

int DefaultThreads()
{
    return ThreadsFromSetting(getenv("PLENNIX_THREADS"), MachineThreads());
}

std::atomic<int> g_iForcedThreads{0};
std::atomic<int64_t> g_iSplitThreshold{DEFAULT_SPLIT_THRESHOLD};

// One job at a time: the caller publishes it under the lock, takes bands
// itself like any worker, and waits until every band is done and no worker
// still holds the job.
class CPool
{
public:
    void Run(int iBands, void (*pfnBand)(void*, int), void* pvContext, int iThreads)
    {
        // A nested call, or a second caller while a job runs, does its own
        // bands in order on its own thread.
        bool bIdle = false;
        if (!m_bBusy.compare_exchange_strong(bIdle, true))
        {
            for (int b = 0; b < iBands; b++)
                pfnBand(pvContext, b);
            return;
        }
        std::unique_lock<std::mutex> kLock(m_kMutex);
        Grow(iThreads - 1);
        m_pfnBand = pfnBand;
        m_pvContext = pvContext;
        m_iBands = iBands;
        m_iNext.store(0);
        m_iDone = 0;
        m_uiJob++;
        kLock.unlock();
        m_kWake.notify_all();

        TakeBands(pfnBand, pvContext, iBands);

        kLock.lock();
        m_kFinished.wait(kLock, [&] { return m_iDone == m_iBands && m_iActive == 0; });
        m_pfnBand = nullptr;
        m_pvContext = nullptr;
        kLock.unlock();
        m_bBusy.store(false);
    }

private:
    void Grow(int iWorkers)
    {
        while ((int)m_kThreads.size() < iWorkers)
            m_kThreads.emplace_back([this] { Work(); });
    }

    void TakeBands(void (*pfnBand)(void*, int), void* pvContext, int iBands)
    {
        int iDone = 0;
        for (int b = m_iNext.fetch_add(1); b < iBands; b = m_iNext.fetch_add(1))
        {
            pfnBand(pvContext, b);
            iDone++;
        }
        if (iDone == 0)
            return;
        std::lock_guard<std::mutex> kGuard(m_kMutex);
        m_iDone += iDone;
    }

    void Work()
    {
        uint64_t uiSeen = 0;
        std::unique_lock<std::mutex> kLock(m_kMutex);
        for (;;)
        {
            m_kWake.wait(kLock, [&]
                         { return m_uiJob != uiSeen && m_pfnBand && m_iNext.load() < m_iBands; });
            uiSeen = m_uiJob;
            void (*pfnBand)(void*, int) = m_pfnBand;
            void* pvContext = m_pvContext;
            const int iBands = m_iBands;
            m_iActive++;
            kLock.unlock();
            TakeBands(pfnBand, pvContext, iBands);
            kLock.lock();
            m_iActive--;
            if (m_iActive == 0 && m_iDone == m_iBands)
                m_kFinished.notify_all();
        }
    }

    std::atomic<bool> m_bBusy{false};
    std::mutex m_kMutex;
    std::condition_variable m_kWake;
    std::condition_variable m_kFinished;
    std::vector<std::thread> m_kThreads;
    void (*m_pfnBand)(void*, int) = nullptr;
    void* m_pvContext = nullptr;
    int m_iBands = 0;
    std::atomic<int> m_iNext{0};
    int m_iDone = 0;
    int m_iActive = 0;
    uint64_t m_uiJob = 0;
};

CPool& Pool()
{
    // Never destroyed: workers wait on it until the process ends, and a
    // stage run from another object's destructor at exit still finds it.
    static CPool* s_pPool = new CPool;
    return *s_pPool;
}
} // namespace

int ThreadsFromSetting(const char* pcValue, int iMachine)
{
    if (!pcValue)
        return iMachine;
    char* pcEnd = nullptr;
    errno = 0;
    const long lValue = strtol(pcValue, &pcEnd, 10);
    if (pcEnd == pcValue || *pcEnd != '\0' || lValue < 1)
        return iMachine;
    return errno == ERANGE ? MAX_THREADS : (int)std::min<long>(lValue, MAX_THREADS);
}

int WorkerThreads()
{
    const int iForced = g_iForcedThreads.load();
    if (iForced > 0)
        return iForced;
    static const int s_iDefault = DefaultThreads();
    return s_iDefault;
}

void SetWorkerThreads(int iThreads)
{
    g_iForcedThreads.store(std::clamp(iThreads, 0, MAX_THREADS));
}

void SetSplitThreshold(int64_t iWork)
{
    g_iSplitThreshold.store(iWork < 0 ? DEFAULT_SPLIT_THRESHOLD : iWork);
}

int BandCount(int iCount, int64_t iWorkPerItem)
{
    if (iCount <= 1)
        return 1;
    const int iThreads = WorkerThreads();
    if (iThreads <= 1 ||
        (int64_t)iCount * std::max<int64_t>(iWorkPerItem, 0) < g_iSplitThreshold.load())
        return 1;
    return std::min(iThreads, iCount);
}

void RunBands(int iBands, void (*pfnBand)(void*, int), void* pvContext)
{
    if (iBands <= 0 || !pfnBand)
        return;
    const int iThreads = WorkerThreads();
    if (iBands == 1 || iThreads <= 1)
    {
        for (int b = 0; b < iBands; b++)
            pfnBand(pvContext, b);
        return;
    }
    Pool().Run(iBands, pfnBand, pvContext, std::min(iThreads, iBands));
}
} // namespace Platform
