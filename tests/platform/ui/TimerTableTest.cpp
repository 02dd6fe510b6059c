/*
 * Checks the table that ties timer ids to clock handles, using a fake clock that hands out 1, 2, 3
 * and so on and records its starts and stops. The table reaches the clock through the two
 * functions passed to its constructor; a 0 from the starting one means failure. Both functions
 * hold the clock's address, so each test declares the clock before the table and the clock is
 * destroyed last.
 */
#include "platform/ui/TimerTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A clock that records what the table asked of it.
struct SFakeClock
{
    int nNext = 1;
    bool bFail = false;
    std::vector<UINT> vecStarted;
    std::vector<int> vecStopped;

    CTimerTable MakeTable()
    {
        return CTimerTable(
            [this](UINT nElapse)
            {
                if (bFail)
                    return 0;
                vecStarted.push_back(nElapse);
                return nNext++;
            },
            [this](int nHandle) { vecStopped.push_back(nHandle); });
    }
};

TEST(TimerTableTest, SettingARunningIdRestartsItsClock)
{
    SFakeClock clock;
    CTimerTable table = clock.MakeTable();
    EXPECT_EQ(table.Set(5, 70), 5u);
    EXPECT_EQ(table.Set(5, 200), 5u);
    EXPECT_EQ(table.GetCount(), 1u);
    // The first Set got handle 1; the second stopped it and got handle 2, so just the new handle
    // still leads to id 5.
    ASSERT_EQ(clock.vecStopped.size(), 1u);
    EXPECT_EQ(clock.vecStopped[0], 1);

    UINT_PTR nId = 0;
    EXPECT_FALSE(table.FindByHandle(1, nId));
    ASSERT_TRUE(table.FindByHandle(2, nId));
    EXPECT_EQ(nId, 5u);
}

TEST(TimerTableTest, IdZeroIsAUsableTimer)
{
    SFakeClock clock;
    CTimerTable table = clock.MakeTable();
    // Nonzero means success even for id 0; the timer is killed by its id.
    EXPECT_NE(table.Set(0, 70), 0u);
    EXPECT_TRUE(table.IsRunning(0));
    EXPECT_TRUE(table.Kill(0));
    EXPECT_FALSE(table.IsRunning(0));
}

TEST(TimerTableTest, KillAnswersWhetherTheIdRan)
{
    SFakeClock clock;
    CTimerTable table = clock.MakeTable();
    EXPECT_FALSE(table.Kill(3));
    table.Set(3, 50);
    table.Set(4, 50);
    EXPECT_TRUE(table.Kill(3));
    EXPECT_FALSE(table.Kill(3));
    table.KillAll();
    EXPECT_EQ(table.GetCount(), 0u);
    // One stop comes from the successful Kill(3) and one from KillAll for id 4. The two refused
    // kills never reached the clock.
    EXPECT_EQ(clock.vecStopped.size(), 2u);
}

TEST(TimerTableTest, ElapseIsClampedAndAFailedStartRegistersNothing)
{
    SFakeClock clock;
    CTimerTable table = clock.MakeTable();
    table.Set(1, 0);
    table.Set(2, 0xFFFFFFFFu);
    ASSERT_EQ(clock.vecStarted.size(), 2u);
    // An elapse of 0 is raised to the minimum and the largest UINT is lowered to the maximum
    // before the clock sees either.
    EXPECT_EQ(clock.vecStarted[0], CTimerTable::MIN_ELAPSE);
    EXPECT_EQ(clock.vecStarted[1], CTimerTable::MAX_ELAPSE);

    clock.bFail = true;
    EXPECT_EQ(table.Set(9, 100), 0u);
    EXPECT_FALSE(table.IsRunning(9));
}
} // namespace
