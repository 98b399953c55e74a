// The frame timer's running and stopped readings.
#include "app/stopwatch.h"

#include <gtest/gtest.h>

TEST(AppStopwatch, RunsFromCreationAndFreezesWhenStopped)
{
    Stopwatch watch;
    EXPECT_TRUE(watch.running);
    EXPECT_GT(Stopwatch::secondsPerTick, 0.0);
    double first = watch.elapsedSeconds();
    EXPECT_GE(first, 0.0);
    EXPECT_GE(watch.elapsedSeconds(), first);   // the clock never goes back
    watch.stop();
    double frozen = watch.elapsedSeconds();
    EXPECT_EQ(watch.elapsedSeconds(), frozen);
    watch.start();
    EXPECT_TRUE(watch.running);
    EXPECT_EQ(watch.startTime, watch.stopTime);
}
