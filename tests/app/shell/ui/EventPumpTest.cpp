// The pipelines' pump: pending events run while it pumps, and a request to
// end the program made meanwhile is taken by the pump, answered as false,
// and ends the loop only once the pipeline has returned.

#include "app/shell/ui/EventPump.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(EventPumpTest, AQuitDuringAPipelineEndsTheLoopOnlyAfterThePipelineReturned)
{
    CEventPump pump;
    std::vector<std::string> log;
    // The queued calls go with the test: none runs in a later one.
    QObject scope;
    // The pipeline: three steps, each pumping as the view does.
    QTimer::singleShot(0, &scope,
                       [&]()
                       {
                           for (int step = 0; step < 3; ++step)
                           {
                               if (step == 1)
                                   QTimer::singleShot(0, &scope,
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
    // Nothing else would end the loop; a stuck test fails here. The timer
    // is the test's own, so it never fires into a later test.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, []() { QCoreApplication::exit(-1); });
    watchdog.start(120000);
    // The application's own loop, as the program runs it: a quit asked of
    // Qt outside it would end every later modal loop at once.
    EXPECT_EQ(QCoreApplication::exec(), 7);
    EXPECT_EQ(log, (std::vector<std::string>{"step 0", "quit asked", "step 1 quit taken", "step 2",
                                             "pipeline returned"}));
    EXPECT_EQ(pump.GetQuitsPosted(), 1);
}

TEST(EventPumpTest, PumpingDeliversWhatWaitsAndSaysWhetherItHolds)
{
    CEventPump pump;
    bool ran = false;
    bool holdingInside = false;
    // A call the pump failed to deliver dies with the test.
    QObject scope;
    QTimer::singleShot(0, &scope,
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
