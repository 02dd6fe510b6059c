// Wake-ups of the window's thread from other threads.
#include "app/shell/ui/ThreadWake.h"

#include "support/ControlTestSupport.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

// Posts from several threads run the function on the window's thread, once
// for the posts that came before the loop got to them; a later post runs it
// again.
TEST(ThreadWakeTest, PostsFromOtherThreadsRunTheFunctionOnTheWindowsThread)
{
    const std::thread::id windowThread = std::this_thread::get_id();
    int runs = 0;
    bool onWindowThread = true;
    CThreadWake wake(
        [&]
        {
            runs++;
            onWindowThread = onWindowThread && std::this_thread::get_id() == windowThread;
        });
    ASSERT_TRUE(wake.IsValid());

    std::vector<std::thread> posters;
    for (int i = 0; i < 4; i++)
        posters.emplace_back([&wake] { EXPECT_TRUE(wake.Post()); });
    for (std::thread& poster : posters)
        poster.join();
    EXPECT_EQ(0, runs); // nothing runs before the loop does
    ASSERT_TRUE(ProcessUntil([&] { return runs > 0; }));
    ProcessPending();
    EXPECT_EQ(1, runs);

    std::thread([&wake] { wake.Post(); }).join();
    ASSERT_TRUE(ProcessUntil([&] { return runs == 2; }));
    EXPECT_TRUE(onWindowThread);
}
