#include <gtest/gtest.h>

#include "FaxTimeLatches.h"

using Clock = dvd::FaxTimeLatches::Clock;

TEST(FaxTimeLatches, ReportsEachTimeOnce)
{
    dvd::FaxTimeLatches latches;
    EXPECT_EQ(latches.takeStart(), 0);
    latches.latchStart(1000);
    latches.latchFinished(2000);
    EXPECT_EQ(latches.takeStart(), 1000);
    EXPECT_EQ(latches.takeStart(), 0);
    EXPECT_EQ(latches.takeFinished(), 2000);
    EXPECT_EQ(latches.takeFinished(), 0);

    latches.latchStart(3000);
    latches.dropStart();
    EXPECT_EQ(latches.takeStart(), 0) << "a start dropped with its picture";
}

TEST(FaxTimeLatches, FinishedFaxIsUnseenUntilReadAndFollowedByAnotherPoll)
{
    for (bool pollStart : {true, false}) {
        dvd::FaxTimeLatches latches;
        Clock::time_point now = Clock::now();
        EXPECT_FALSE(latches.finishedUnseen(now));
        latches.latchFinished(5);
        EXPECT_TRUE(latches.finishedUnseen(now));
        latches.takeFinished(now);
        EXPECT_TRUE(latches.finishedUnseen(now)) << "the program is still saving";
        if (pollStart)
            latches.takeStart();
        else
            EXPECT_TRUE(latches.pollFindsNoFinished());
        EXPECT_FALSE(latches.finishedUnseen(now));
    }
}

TEST(FaxTimeLatches, ReadFinishedFaxCountsAsSeenAfterTheSaveAllowance)
{
    dvd::FaxTimeLatches latches;
    Clock::time_point now = Clock::now();
    latches.latchFinished(5);
    latches.takeFinished(now);
    EXPECT_FALSE(latches.finishedUnseen(now + dvd::FaxTimeLatches::kSaveAllowance));
}
