/*
 * Checks how work is cut into bands and spread over threads: how many bands are chosen, which
 * items each one gets, and whether bands overlap in time. The thread count and split threshold
 * outlive a single call, so the tests that split work set them first and the fixture puts them
 * back in TearDown. Band bodies may run at once, so they share results through atomics, a mutex or
 * separate elements, and the tests read those results after the call has returned.
 */
#include "platform/parallel/WorkerPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace Platform;

namespace
{
// Threads and split threshold forced for one test, restored after it.
class WorkerPoolTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        SetWorkerThreads(0);
        SetSplitThreshold(-1);
    }
};

// Waits until every one of iBands bands has started, or gives up after a
// while; true when all were seen running at once.
bool AllStartTogether(int iBands)
{
    // The band bodies hold references to these locals, so this relies on RunBands returning only
    // after the last band has finished.
    std::atomic<int> kStarted{0};
    std::atomic<bool> bAll{true};
    RunBands(iBands,
             [&](int)
             {
                 kStarted++;
                 // If two bands shared one thread, the first would wait here for a band that
                 // cannot start. The deadline turns that hang into a false result.
                 const auto kUntil = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                 while (kStarted.load() < iBands)
                 {
                     if (std::chrono::steady_clock::now() > kUntil)
                     {
                         bAll = false;
                         return;
                     }
                     std::this_thread::yield();
                 }
             });
    return bAll.load();
}
} // namespace

TEST_F(WorkerPoolTest, BandsCoverEveryItemOnceInOrder)
{
    // With a threshold of 0 even tiny counts are split, so the expected number of bands is the
    // smaller of threads and items: 4 threads and 3 items give 3, and no items give none.
    SetSplitThreshold(0);
    struct SCase
    {
        int m_iThreads, m_iCount, m_iBands;
    } const akCases[] = {
        {1, 100, 1}, {4, 100, 4}, {4, 3, 3}, {7, 1, 1}, {7, 13, 7}, {3, 0, 0}, {8, 8, 8},
    };
    for (const SCase& k : akCases)
    {
        SetWorkerThreads(k.m_iThreads);
        std::vector<int> kSeen((size_t)k.m_iCount, 0);
        std::mutex kMutex;
        std::vector<std::pair<int, int>> kBands;
        ForEachBand(k.m_iCount, 1,
                    [&](int iFirst, int iEnd)
                    {
                        for (int i = iFirst; i < iEnd; i++)
                            kSeen[(size_t)i]++;
                        // The counters above need no lock because separate bands touch separate
                        // elements, but the list of bands is one shared object.
                        std::lock_guard<std::mutex> kGuard(kMutex);
                        kBands.push_back({iFirst, iEnd});
                    });
        for (int i = 0; i < k.m_iCount; i++)
            EXPECT_EQ(kSeen[(size_t)i], 1) << k.m_iThreads << " threads, item " << i;
        EXPECT_EQ((int)kBands.size(), k.m_iBands) << k.m_iThreads << " threads, " << k.m_iCount;
        // Bands may finish in any order, so they are sorted by first item before neighbours are
        // compared.
        std::sort(kBands.begin(), kBands.end());
        for (size_t b = 0; b < kBands.size(); b++)
        {
            EXPECT_LT(kBands[b].first, kBands[b].second) << "no band is empty";
            if (b > 0)
            {
                EXPECT_EQ(kBands[b].first, kBands[b - 1].second) << "bands are consecutive";
            }
        }
    }
}

TEST_F(WorkerPoolTest, BandsRunAtTheSameTimeOnManyThreads)
{
    SetWorkerThreads(4);
    EXPECT_TRUE(AllStartTogether(4));
    // Again, after the workers went back to sleep.
    EXPECT_TRUE(AllStartTogether(4));
}

TEST_F(WorkerPoolTest, OneThreadRunsEveryBandOnTheCaller)
{
    SetWorkerThreads(1);
    SetSplitThreshold(0);
    std::set<std::thread::id> kThreads;
    std::mutex kMutex;
    RunBands(6,
             [&](int)
             {
                 std::lock_guard<std::mutex> kGuard(kMutex);
                 kThreads.insert(std::this_thread::get_id());
             });
    ASSERT_EQ(kThreads.size(), 1u);
    EXPECT_EQ(*kThreads.begin(), std::this_thread::get_id());
    EXPECT_EQ(BandCount(1000, 1000), 1);
}

TEST_F(WorkerPoolTest, SmallWorkStaysOnTheCaller)
{
    SetWorkerThreads(4);
    SetSplitThreshold(1000);
    // The threshold is compared with items times cost: 10 * 99 = 990 stays below 1000, while 10 *
    // 100 = 1000 reaches it and splits. A single item stays one band whatever its cost.
    EXPECT_EQ(BandCount(10, 99), 1);
    EXPECT_EQ(BandCount(10, 100), 4);
    EXPECT_EQ(BandCount(1, 1 << 30), 1);
}

TEST_F(WorkerPoolTest, NestedAndConcurrentStagesFinish)
{
    SetWorkerThreads(4);
    SetSplitThreshold(0);
    // A band that starts a stage of its own runs it itself.
    std::atomic<int> kInner{0};
    RunBands(4, [&](int) { RunBands(3, [&](int) { kInner++; }); });
    EXPECT_EQ(kInner.load(), 12);

    // Two callers at once: each gets all its bands done.
    std::atomic<int> kA{0}, kB{0};
    // Both callers use the same workers, so a lost wake-up or a mixed-up band count would show as
    // a hang or a wrong sum.
    std::thread kOther(
        [&]
        {
            for (int i = 0; i < 200; i++)
                ForEachBand(64, 1, [&](int iFirst, int iEnd) { kB += iEnd - iFirst; });
        });
    for (int i = 0; i < 200; i++)
        ForEachBand(64, 1, [&](int iFirst, int iEnd) { kA += iEnd - iFirst; });
    kOther.join();
    EXPECT_EQ(kA.load(), 200 * 64);
    EXPECT_EQ(kB.load(), 200 * 64);
}

TEST_F(WorkerPoolTest, ThreadSettingIsAWholeNumberFromOne)
{
    // Null, "0", "-2" and "4x" give the fallback of 6, a leading space is accepted, and large
    // numbers stop at 256, even one too long for an integer type.
    struct SCase
    {
        const char* m_pcValue;
        int m_iThreads;
    } const akCases[] = {
        {nullptr, 6}, {"", 6},   {"1", 1},  {"3", 3},      {"0", 6},
        {"-2", 6},    {"4x", 6}, {" 2", 2}, {"1000", 256}, {"99999999999999999999", 256},
    };
    for (const SCase& k : akCases)
        EXPECT_EQ(ThreadsFromSetting(k.m_pcValue, 6), k.m_iThreads)
            << (k.m_pcValue ? k.m_pcValue : "(none)");
}
