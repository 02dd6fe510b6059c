// The pipelines' pump: pending events run while it pumps, and a request to
// end the program made meanwhile is taken by the pump, answered as false,
// and ends the loop only once the pipeline has returned.

#include "app/shell/ui/EventPump.h"

#include "support/UiTestEnvironment.h"

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(EventPumpTest, AQuitDuringAPipelineEndsTheLoopOnlyAfterThePipelineReturned)
{
    CEventPump pump;
    std::vector<std::string> log;
    QEventLoop loop;
    // The pipeline: three steps, each pumping as the view does. The timers
    // go with the loop, so that none fires in a later test.
    QTimer::singleShot(0, &loop,
                       [&]()
                       {
                           for (int step = 0; step < 3; ++step)
                           {
                               if (step == 1)
                                   QTimer::singleShot(0, &loop,
                                                      [&]()
                                                      {
                                                          log.push_back("quit asked");
                                                          pump.RequestQuit(7);
                                                      });
                               const bool go = pump.PumpPending(true);
                               EXPECT_FALSE(pump.IsPumping());
                               log.push_back("step " + std::to_string(step) +
                                             (go ? "" : " quit taken"));
                               if (!go)
                                   pump.PostQuit();
                           }
                           log.push_back("pipeline returned");
                       });
    // Nothing else would end the loop; a stuck test fails here.
    QTimer::singleShot(10000, &loop, [&]() { loop.exit(-1); });
    EXPECT_EQ(loop.exec(), 7);
    EXPECT_EQ(log, (std::vector<std::string>{"step 0", "quit asked", "step 1 quit taken", "step 2",
                                             "pipeline returned"}));
    EXPECT_EQ(pump.GetQuitsPosted(), 1);
    ClearQuitRequest();
}

TEST(EventPumpTest, PumpingDeliversWhatWaitsAndSaysWhetherItHolds)
{
    CEventPump pump;
    bool ran = false;
    bool holdingInside = false;
    QTimer::singleShot(0,
                       [&]()
                       {
                           ran = true;
                           holdingInside = pump.IsHolding();
                       });
    EXPECT_TRUE(pump.PumpPending(true));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(holdingInside);
    EXPECT_FALSE(pump.IsHolding());
}
