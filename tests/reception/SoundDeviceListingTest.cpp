// The sound devices listed off the window's thread, against the recording
// engine: the list comes back on the listing object's thread, however late;
// a listing that a sound system holds is said once the time limit passes,
// is told to the program's end, and outlives an owner that went meanwhile.
#include "RecordingEngine.h"
#include "SoundDeviceFixtures.h"
#include "WaitFor.h"

#include "reception/SoundDeviceListing.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <memory>
#include <vector>

namespace {

constexpr int kEndMs = 10000;

// What a listing object told, and on which thread.
struct Heard {
    explicit Heard(rv::SoundDeviceListing &listing)
    {
        QObject::connect(&listing, &rv::SoundDeviceListing::listed, &listing, [this](const rv::SoundDeviceList &list) {
            lists.push_back(list);
            threads.push_back(QThread::currentThread());
        });
        QObject::connect(&listing, &rv::SoundDeviceListing::overdue, &listing, [this] { ++overdue; });
    }
    std::vector<rv::SoundDeviceList> lists;
    std::vector<QThread *> threads;
    int overdue = 0;
};

} // namespace

// A sound system that answers late: the time limit says so, the list still
// comes, on the owner's thread, and only then may the next listing begin.
TEST(SoundDeviceListing, AListComesOnTheOwnersThreadHoweverLate)
{
    RecordingEngine engine;
    setDevices(engine, {{"Built-in Microphone", 1, 0}, {"USB Audio", 1, 0}});
    engine.holdDeviceListing(true);
    rv::SoundDeviceListing listing(50);
    Heard heard(listing);

    ASSERT_TRUE(listing.start(engine.client.soundDeviceCalls()));
    EXPECT_TRUE(listing.underWay());
    EXPECT_FALSE(listing.start(engine.client.soundDeviceCalls())) << "one listing at a time";
    ASSERT_TRUE(waitFor([&] { return heard.overdue > 0; }));
    EXPECT_TRUE(heard.lists.empty());
    EXPECT_TRUE(listing.underWay());

    engine.holdDeviceListing(false);
    ASSERT_TRUE(waitFor([&] { return !heard.lists.empty(); }));
    EXPECT_EQ(heard.lists[0].devices.size(), 2u);
    EXPECT_EQ(heard.threads[0], QThread::currentThread());
    EXPECT_FALSE(listing.underWay());

    ASSERT_TRUE(listing.start(engine.client.soundDeviceCalls())) << "a listing after the last one came";
    ASSERT_TRUE(waitFor([&] { return heard.lists.size() == 2; }));
    EXPECT_EQ(engine.callsNamed("BuildSoundDeviceList").size(), 2);
}

// The program's end asks whether a listing is still under way: one that a
// sound system holds is told, and once it is let go, it ends.
TEST(SoundDeviceListing, TheEndOfTheProgramIsToldOfAListingStillHeld)
{
    RecordingEngine engine;
    ASSERT_TRUE(rv::SoundDeviceListing::letListingsEnd(kEndMs)) << "none under way";
    engine.holdDeviceListing(true);
    rv::SoundDeviceListing listing;
    ASSERT_TRUE(listing.start(engine.client.soundDeviceCalls()));
    EXPECT_FALSE(rv::SoundDeviceListing::letListingsEnd(50));
    engine.holdDeviceListing(false);
    EXPECT_TRUE(rv::SoundDeviceListing::letListingsEnd(kEndMs));
}

// An owner that goes (its window closed) while its listing is held hears
// nothing of the list that comes later, and nothing breaks.
TEST(SoundDeviceListing, AnOwnerThatWentIsToldNothing)
{
    RecordingEngine engine;
    setDevices(engine, {{"USB Audio", 1, 0}});
    engine.holdDeviceListing(true);
    bool heard = false;
    {
        rv::SoundDeviceListing listing;
        QObject::connect(&listing, &rv::SoundDeviceListing::listed, [&heard] { heard = true; });
        QObject::connect(&listing, &rv::SoundDeviceListing::overdue, [&heard] { heard = true; });
        ASSERT_TRUE(listing.start(engine.client.soundDeviceCalls()));
    }
    engine.holdDeviceListing(false);
    ASSERT_TRUE(rv::SoundDeviceListing::letListingsEnd(kEndMs));
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(heard);
    EXPECT_EQ(engine.callsNamed("BuildSoundDeviceList").size(), 1);
}
