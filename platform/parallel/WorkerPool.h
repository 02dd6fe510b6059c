#pragma once
// The process's worker threads for the pixel stages. The pool is made once,
// on first use, with as many threads as the machine gives the process
// (PLENNIX_THREADS=n overrides it; 1 runs every stage on the calling thread
// alone). A stage splits its rows into bands, runs them on the workers and
// on the calling thread, and returns only when every band is done, so the
// caller sees a plain function call: nothing runs behind its back, and no
// worker ever touches a window.
//
// Bands are consecutive and decided by the item count and the band count
// only, so a stage whose bands write disjoint rows gives the same bytes on
// one thread and on many.

#include <cstdint>
#include <type_traits>
#include <utility>

namespace Platform
{
// Threads a stage may use, the calling thread included (at least 1).
int WorkerThreads();
// Forces the thread count for the process (1: every stage on the calling
// thread); 0 goes back to the machine's count or PLENNIX_THREADS. The pool
// grows when asked for more threads than it has made.
void SetWorkerThreads(int iThreads);
// Work (in the caller's units: bytes of the rows a stage touches) below
// which a stage stays on the calling thread, where waking the workers would
// cost more than it saves. Tests set 0 so that the smallest pictures are
// split the way large ones are; a negative value restores the default.
void SetSplitThreshold(int64_t iWork);

// The thread count a PLENNIX_THREADS value asks for: a whole number from 1
// up (at most 256), else iMachine.
int ThreadsFromSetting(const char* pcValue, int iMachine);

// Bands iCount items of iWorkPerItem each are split into: 1 below the
// threshold or for a single thread, else the thread count, at most iCount.
int BandCount(int iCount, int64_t iWorkPerItem);
// The first item of band iBand of iBands over iCount items (iBand == iBands
// gives iCount).
inline int BandStart(int iCount, int iBands, int iBand)
{
    return (int)((int64_t)iCount * iBand / iBands);
}

// Runs pfnBand(pvContext, b) for every band b of 0..iBands-1 on the workers
// and the calling thread, and returns when all have returned. A call made
// from inside a band, or while another thread's stage runs, runs its bands
// on its own thread in order.
void RunBands(int iBands, void (*pfnBand)(void*, int), void* pvContext);

// The same with any callable taking the band index.
template <class F> void RunBands(int iBands, F&& kBand)
{
    using FN = std::remove_reference_t<F>;
    RunBands(
        iBands, [](void* pv, int iBand) { (*static_cast<FN*>(pv))(iBand); },
        const_cast<void*>(static_cast<const volatile void*>(&kBand)));
}

// Splits [0, iCount) into BandCount(iCount, iWorkPerItem) bands and runs
// kBody(first, end) for each.
template <class F> void ForEachBand(int iCount, int64_t iWorkPerItem, F&& kBody)
{
    if (iCount <= 0)
        return;
    const int iBands = BandCount(iCount, iWorkPerItem);
    if (iBands <= 1)
    {
        kBody(0, iCount);
        return;
    }
    RunBands(iBands, [&](int iBand)
             { kBody(BandStart(iCount, iBands, iBand), BandStart(iCount, iBands, iBand + 1)); });
}
} // namespace Platform
