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
}

TEST(FaxTimeLatches, FinishedFaxIsUnseenUntilReadAndFollowedByAStartPoll)
{
    dvd::FaxTimeLatches latches;
    Clock::time_point now = Clock::now();
    EXPECT_FALSE(latches.finishedUnseen(now));
    latches.latchFinished(5);
    EXPECT_TRUE(latches.finishedUnseen(now));
    latches.takeFinished(now);
    EXPECT_TRUE(latches.finishedUnseen(now)) << "the program is still saving";
    latches.takeStart();
    EXPECT_FALSE(latches.finishedUnseen(now));
}

TEST(FaxTimeLatches, ReadFinishedFaxCountsAsSeenAfterTheSaveAllowance)
{
    dvd::FaxTimeLatches latches;
    Clock::time_point now = Clock::now();
    latches.latchFinished(5);
    latches.takeFinished(now);
    EXPECT_FALSE(latches.finishedUnseen(now + dvd::FaxTimeLatches::kSaveAllowance));
}

TEST(FaxTimeLatches, StartIsUnseenUntilReadOrForAtMostTheStartAllowance)
{
    dvd::FaxTimeLatches latches;
    Clock::time_point now = Clock::now();
    EXPECT_FALSE(latches.startUnseen(now));
    latches.latchStart(7, now);
    EXPECT_TRUE(latches.startUnseen(now));
    EXPECT_FALSE(latches.startUnseen(now + dvd::FaxTimeLatches::kStartAllowance))
        << "a program that never asks must not stall a recording";
    latches.takeStart();
    EXPECT_FALSE(latches.startUnseen(now));
}
