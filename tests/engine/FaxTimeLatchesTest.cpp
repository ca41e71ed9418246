#include <gtest/gtest.h>

#include "FaxTimeLatches.h"

using Clock = dvd::FaxTimeLatches::Clock;

TEST(FaxTimeLatches, ReportsEachTimeOnce)
{
    dvd::FaxTimeLatches latches;
    EXPECT_EQ(latches.takeStart().unixSeconds, 0);
    latches.latchStart(1000, "free run");
    latches.latchFinished(2000);
    const dvd::FaxTimeLatches::Start start = latches.takeStart();
    EXPECT_EQ(start.unixSeconds, 1000);
    EXPECT_STREQ(start.begunBy, "free run");
    EXPECT_EQ(latches.takeStart().unixSeconds, 0);
    EXPECT_EQ(latches.takeFinished(), 2000);
    EXPECT_EQ(latches.takeFinished(), 0);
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

// However the program polls, a finished fax holds decoding up for a bounded
// time: read, for the save allowance after the read; never read (with starts
// read meanwhile, or nothing at all), for the unread allowance after it finished.
TEST(FaxTimeLatches, FinishedFaxCountsAsSeenAfterItsAllowance)
{
    using dvd::FaxTimeLatches;
    struct Case {
        const char *name;
        bool read;
        bool startsRead;
        Clock::duration heldFor;
    };
    for (const Case &c : {Case{"read", true, false, FaxTimeLatches::kSaveAllowance},
                          Case{"never read", false, false, FaxTimeLatches::kUnreadAllowance},
                          Case{"only starts read", false, true, FaxTimeLatches::kUnreadAllowance}}) {
        SCOPED_TRACE(c.name);
        FaxTimeLatches latches;
        const Clock::time_point finished = Clock::now();
        latches.latchFinished(5, finished);
        if (c.read)
            latches.takeFinished(finished);
        if (c.startsRead)
            latches.takeStart();
        EXPECT_TRUE(latches.finishedUnseen(finished + c.heldFor - std::chrono::milliseconds(1)));
        EXPECT_FALSE(latches.finishedUnseen(finished + c.heldFor));
    }
}
