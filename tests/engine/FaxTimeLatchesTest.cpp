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
        const Clock::time_point now = Clock::now();
        EXPECT_FALSE(latches.finishedUnseen(now));
        latches.latchFinished(5, now);
        EXPECT_TRUE(latches.finishedUnseen(now));
        latches.takeFinished(now);
        EXPECT_TRUE(latches.finishedUnseen(now + std::chrono::seconds(10))) << "the program is still saving";
        if (pollStart)
            latches.takeStart();
        else
            latches.takeFinished(now);
        EXPECT_FALSE(latches.finishedUnseen(now));
    }
}

// How long a finished fax holds decoding up for a caller that does not come
// back to it: one that asks for finished times is waited for while it is
// busy (for a minute, from the finish or from its read); one that never
// asked, asks only for starts, or set the engine up anew since it asked, for
// a few seconds from the finish.
TEST(FaxTimeLatches, FinishedFaxWaitsLongerForACallerThatReadsThem)
{
    using dvd::FaxTimeLatches;
    using std::chrono::seconds;
    enum class Caller { AskedBefore, AskedAndRead, NeverAsked, OnlyStarts, SetUpAnew };
    struct Case {
        const char *name;
        Caller caller;
        Clock::duration heldFor;
    };
    for (const Case &c : {Case{"asked before", Caller::AskedBefore, FaxTimeLatches::kReaderAllowance},
                          Case{"read it", Caller::AskedAndRead, FaxTimeLatches::kReaderAllowance},
                          Case{"never asked", Caller::NeverAsked, FaxTimeLatches::kUnreadAllowance},
                          Case{"only starts asked", Caller::OnlyStarts, FaxTimeLatches::kUnreadAllowance},
                          Case{"set up anew", Caller::SetUpAnew, FaxTimeLatches::kUnreadAllowance}}) {
        SCOPED_TRACE(c.name);
        FaxTimeLatches latches;
        if (c.caller != Caller::NeverAsked && c.caller != Caller::OnlyStarts) {
            EXPECT_TRUE(latches.pollFindsNoFinished());
        }
        if (c.caller == Caller::SetUpAnew)
            latches.forgetCaller();
        const Clock::time_point finished = Clock::now();
        latches.latchFinished(5, finished);
        Clock::time_point from = finished;
        if (c.caller == Caller::OnlyStarts)
            latches.takeStart();
        if (c.caller == Caller::AskedAndRead) {
            from = finished + seconds(3);
            EXPECT_EQ(latches.takeFinished(from), 5);
        }
        EXPECT_TRUE(latches.finishedUnseen(from + c.heldFor - std::chrono::milliseconds(1)));
        EXPECT_FALSE(latches.finishedUnseen(from + c.heldFor));
    }
}

// A caller that let a finished fax wait its whole allowance has stopped
// polling: later faxes wait for it only as for one that never asked, until
// it asks again.
TEST(FaxTimeLatches, ACallerThatStoppedPollingHoldsTheNextFaxOnlyBriefly)
{
    using dvd::FaxTimeLatches;
    FaxTimeLatches latches;
    EXPECT_TRUE(latches.pollFindsNoFinished());
    const Clock::time_point first = Clock::now();
    latches.latchFinished(5, first);
    EXPECT_EQ(latches.takeFinished(first), 5);
    EXPECT_FALSE(latches.finishedUnseen(first + FaxTimeLatches::kReaderAllowance)) << "it never polled again";

    const Clock::time_point second = first + FaxTimeLatches::kReaderAllowance + std::chrono::seconds(1);
    latches.latchFinished(6, second);
    EXPECT_FALSE(latches.finishedUnseen(second + FaxTimeLatches::kUnreadAllowance));

    EXPECT_EQ(latches.takeFinished(second), 6); // it is back
    const Clock::time_point third = second + std::chrono::seconds(10);
    EXPECT_TRUE(latches.pollFindsNoFinished());
    latches.latchFinished(7, third);
    EXPECT_TRUE(latches.finishedUnseen(third + FaxTimeLatches::kUnreadAllowance));
}
