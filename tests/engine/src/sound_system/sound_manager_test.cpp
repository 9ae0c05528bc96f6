/*
 * Drives the sound manager with generated sounds on a loopback device and checks its bookkeeping
 * as well as its gains. Loading turns a name into a resource id, playing turns the id into a
 * source handle, and 0 means failure for both. Updates step the fades and free stopped sources, so
 * the tests count their update calls. The fade tests share one fake clock and advance clock,
 * timers and manager in that order. The last tests build their own manager, with the sound
 * inactive or without a device.
 */
#include "sound_system/sound_manager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <AL/al.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "log_capture.h"
#include "sound_fixture.h"
#include "foundation/timer_manager.h"

namespace {

using QN::SoundManager;
using QN::SoundParams;
using soundtest::recipe;

// A frame clock that advances 0.05 s per update, so fades are checked at exact steps.
std::atomic<int64_t> gTicks{0};
int64_t fakeCounter() { return gTicks.load(); }
int64_t fakeFrequency() { return 1000; }

class SoundManagerTest : public testing::Test {
protected:
    SoundManagerTest() {
        files.add("tone", recipe("tone", 1, 44100, 441.0f, 0.5f));
        files.add("short", recipe("tone", 2, 8193, 441.0f, 0.5f));
    }
    // Looping and priority come before volume here, unlike in SoundParams. A name needs no file to
    // get an id; an absent file shows when the sound is played.
    int load(const std::string& name, int group, bool looped = false, int priority = 0, float volume = 1.0f) {
        return manager.loadSound(SoundParams(name, group, volume, looped, priority));
    }
    float gainOf(int handle) { return soundtest::sourceGain(manager, handle); }
    void updates(int count) {
        for (int i = 0; i < count; ++i) manager.update();
    }

    // The order matters: the manager is built last, when its files, device and log exist, and is
    // destroyed first.
    soundtest::SoundFiles files;
    soundtest::LoopbackDevice loopback;
    LogCapture log;
    SoundManager manager;
};

TEST_F(SoundManagerTest, IdsRotateAndWrapPastZero) {
    ASSERT_TRUE(manager.isInitialized());
    EXPECT_EQ(load("a", 1), 1);
    EXPECT_EQ(load("b", 1), 2);
    // The same name again: refused, and no reference is added.
    EXPECT_EQ(load("a", 1), 0);
    EXPECT_EQ(manager.findSound("a"), 1);
    // The load holds one reference and findSound added the second, so it takes two releases to
    // empty the slot. getResource adds none.
    EXPECT_EQ(manager.getResource(1)->mRefCount, 2);
    manager.releaseSound(1);
    manager.releaseSound(1);
    EXPECT_EQ(manager.getResource(1), nullptr);
    // A freed id comes back only after the others.
    EXPECT_EQ(load("c", 1), 3);
    // Each pass takes the next id and frees it, which moves the search to the end of the range,
    // 1023. It then wraps to 1, free since the releases above, skips 2 and 3, still held by b and
    // c, and gives 4.
    for (int id = 4; id < 1024; ++id) {
        ASSERT_EQ(load("n" + std::to_string(id), 1), id);
        manager.releaseSound(id);
    }
    EXPECT_EQ(load("wrapped", 1), 1);
    EXPECT_EQ(load("next", 1), 4);
    EXPECT_EQ(manager.findSound("absent"), 0);
}

TEST_F(SoundManagerTest, ReleaseIgnoresIdsOutOfRangeAndEmptySlots) {
    const int id = load("a", 1);
    for (int bad : {-1, 0, 1024, 5000, id + 1}) {
        manager.releaseSound(bad);
        manager.unloadSound(bad);
    }
    ASSERT_NE(manager.getResource(id), nullptr);
    EXPECT_EQ(manager.getResource(id)->mRefCount, 1);
    manager.releaseSound(id);
    EXPECT_EQ(manager.getResource(id), nullptr);
    // Released twice: the slot is empty now and stays so.
    manager.releaseSound(id);
    EXPECT_EQ(manager.findSound("a"), 0);
}

TEST_F(SoundManagerTest, HandlesRotateUpToSixtyThreeSources) {
    const int id = load("tone", 1, true);
    for (int expected = 1; expected <= 63; ++expected) ASSERT_EQ(manager.createAndPlay(id), expected);
    log.clear();
    EXPECT_EQ(manager.createAndPlay(id), 0);
    EXPECT_TRUE(log.contains("ERROR: SoundManager::createSound Can't play sound"));
    EXPECT_EQ(manager.stop(7), 0);
    EXPECT_FALSE(manager.isPlaying(7));
    // A stopped source keeps its handle for six more updates and loses it on the seventh. Handle 7
    // is then the one free handle, so the next sound gets it.
    updates(6);
    EXPECT_NE(manager.getSource(7), nullptr);
    manager.update();
    EXPECT_EQ(manager.getSource(7), nullptr);
    EXPECT_EQ(manager.createAndPlay(id), 7);
    // stop answers 0 when it stopped a source and 1 for a handle that has none, here one past the
    // range and zero.
    EXPECT_EQ(manager.stop(64), 1);
    EXPECT_EQ(manager.stop(0), 1);
    log.clear();
    EXPECT_EQ(manager.createSound(nullptr), 0);
    EXPECT_TRUE(log.contains("WARNING: SoundManager::createSound Bad sound resource ptr!"));
}

TEST_F(SoundManagerTest, GroupZeroQueueKeepsFiveWithFallingVolumes) {
    std::vector<int> handles;
    for (int i = 0; i < 5; ++i) handles.push_back(manager.createAndPlay(load("q" + std::to_string(i), 0, true)));
    std::vector<QN::SoundSource*> queue = manager.getQueue();
    ASSERT_EQ(queue.size(), 5u);
    // Newest first among equal keys.
    const float expected[] = {1.0f, 0.8f, 0.6f, 0.4f, 0.2f};
    // Each place down the queue costs 0.2 of the volume. handles is oldest first and the queue
    // newest first, hence 4 - place: place 0 holds handles[4] at 1.0, place 4 holds handles[0] at
    // 0.2.
    for (int place = 0; place < 5; ++place) {
        EXPECT_EQ(queue[place], manager.getSource(handles[4 - place])) << place;
        EXPECT_NEAR(queue[place]->mVolume, expected[place], 1e-6) << place;
        EXPECT_NEAR(gainOf(handles[4 - place]), expected[place], 1e-6) << place;
    }
    // All keys are 0: a sixth of priority 0 is refused.
    log.clear();
    EXPECT_EQ(manager.createAndPlay(load("refused", 0, true)), 0);
    EXPECT_TRUE(log.contains("ERROR: SoundManager::createSound Sound can not be queued"));
    // A higher key plays and the last queued falls silent, released.
    const int loud = manager.createAndPlay(load("loud", 0, true, 3));
    ASSERT_NE(loud, 0);
    queue = manager.getQueue();
    ASSERT_EQ(queue.size(), 5u);
    EXPECT_EQ(queue[0], manager.getSource(loud));
    // Nothing has called update, so the dropped source can still be looked up, though it is no
    // longer valid. The others moved down a place, and handles[1] now ends the queue at 0.2.
    QN::SoundSource* dropped = manager.getSource(handles[0]);
    EXPECT_FALSE(dropped->mValid);
    EXPECT_EQ(dropped->mVolume, 0.0f);
    EXPECT_NEAR(queue[4]->mVolume, 0.2f, 1e-6);
    // Music never enters the queue and keeps the volume it was given.
    const int music = manager.createAndPlay(load("m", 1, true));
    manager.setSourceVolume(music, 0.7f);
    EXPECT_EQ(manager.getQueue().size(), 5u);
    EXPECT_NEAR(gainOf(music), 0.7f, 1e-6);
}

TEST_F(SoundManagerTest, StoppedSoundsDoNotFillTheQueue) {
    for (int i = 0; i < 5; ++i) manager.stop(manager.createAndPlay(load("q" + std::to_string(i), 0, true)));
    // Five stopped sources still hold their slots until the updates free them.
    log.clear();
    const int handle = manager.createAndPlay(load("next", 0, true));
    EXPECT_NE(handle, 0);
    EXPECT_FALSE(log.contains("ERROR: SoundManager::createSound Sound can not be queued"));
    ASSERT_EQ(manager.getQueue().size(), 1u);
    EXPECT_NEAR(gainOf(handle), 1.0f, 1e-6);
}

TEST_F(SoundManagerTest, NegativePriorityCountsAsZero) {
    for (int i = 0; i < 5; ++i) manager.createAndPlay(load("q" + std::to_string(i), 0, true));
    const int negative = load("negative", 0, true, -5);
    EXPECT_EQ(manager.getResource(negative)->mPriority, 0);
    EXPECT_EQ(manager.createAndPlay(negative), 0);
}

TEST_F(SoundManagerTest, MissingFileHandleIsFreedOnTheSeventhUpdate) {
    const int handle = manager.playSound("missing");
    ASSERT_NE(handle, 0);
    EXPECT_TRUE(log.contains("WARNING. Sound not found missing"));
    EXPECT_FALSE(manager.isPlaying(handle));
    updates(6);
    EXPECT_NE(manager.getSource(handle), nullptr);
    manager.update();
    EXPECT_EQ(manager.getSource(handle), nullptr);
    // playSound keeps no reference of its own per call: the sound stays loaded once.
    const int id = manager.findSound("missing");
    EXPECT_EQ(manager.getResource(id)->mRefCount, 2);
}

TEST_F(SoundManagerTest, VolumeFilterFadesHoldsAndRestores) {
    QN::TimerManager timers(QN::CounterSource{&fakeCounter, &fakeFrequency});
    const int music = manager.createAndPlay(load("tone", 1, true));
    manager.setGroupVolume(1, 0.8f);
    // The times are fade-out 1 s, hold 0.5 s and fade-in 2 s. Step 5 is 0.25 s: 0.8 x (1 - 0.25) =
    // 0.6. Step 24, 1.2 s, lies in the hold that ends at 1.5 s. Step 50, 2.5 s, is 1 s into the
    // fade-in: 0.8 x 0.5 = 0.4. Step 70 is 3.5 s, the end.
    manager.startVolumeFilter(1, 1.0f, 0.5f, 2.0f);
    EXPECT_NEAR(manager.getGroupVolume(1), 0.8f, 1e-6);
    struct Check {
        int steps;  // of 0.05 s, counted from the start
        float volume;
    };
    // 0.25 s into the fade-out, inside the hold, halfway up the fade-in, at the end.
    const Check checks[] = {{5, 0.6f}, {24, 0.0f}, {50, 0.4f}, {70, 0.8f}};
    int done = 0;
    for (const Check& check : checks) {
        for (; done < check.steps; ++done) {
            gTicks += 50;
            timers.update();
            manager.update();
        }
        SCOPED_TRACE(testing::Message() << done * 0.05 << " s");
        EXPECT_NEAR(manager.getGroupVolume(1), check.volume, 1e-4);
        EXPECT_NEAR(gainOf(music), check.volume, 1e-4);
        EXPECT_NEAR(manager.getGroupVolume(0), 1.0f, 1e-6);
    }
    gTicks += 50;
    timers.update();
    manager.update();
    EXPECT_EQ(manager.getGroupVolume(1), 0.8f);
}

TEST_F(SoundManagerTest, OptionsChangeDuringAFadeIsKept) {
    QN::TimerManager timers(QN::CounterSource{&fakeCounter, &fakeFrequency});
    manager.startVolumeFilterAllGroups(0.5f, 0.0f, 0.5f);
    // Four steps are 0.2 s of a 0.5 s fade-out, so the filters are still running when the volume
    // is set. Stopping them brings group 0 back to 1 and leaves group 2 at the new 0.3.
    for (int i = 0; i < 4; ++i) {
        gTicks += 50;
        timers.update();
        manager.update();
    }
    manager.setGroupVolume(2, 0.3f);
    manager.stopVolumeFilters();
    EXPECT_EQ(manager.getGroupVolume(2), 0.3f);
    EXPECT_EQ(manager.getGroupVolume(0), 1.0f);
    // Groups outside 0..2 have the fixed volume 1.
    manager.setGroupVolume(7, 0.1f);
    EXPECT_EQ(manager.getGroupVolume(7), 1.0f);
}

TEST_F(SoundManagerTest, LoadsOfOneNameFromSeveralThreadsShareOneId) {
    files.add("shared", recipe("tone", 2, 44100 * 3));
    std::vector<int> ids(6, -1);
    // Not vector<bool>: its elements share bytes, so the threads' writes would race.
    std::vector<char> hadResource(6, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < ids.size(); ++t) {
        threads.emplace_back([&, t] {
            // Another thread may load the name between the search and the load, which is then
            // refused with 0; the second search finds that thread's sound. On either path a thread
            // ends with one reference, from a load or from a search, so six threads make a count
            // of 6.
            int id = manager.findSound("shared");
            if (id == 0) id = manager.loadSound(SoundParams("shared", 1, 1.0f, false, 0));
            if (id == 0) id = manager.findSound("shared");
            ids[t] = id;
            hadResource[t] = manager.getResource(id) != nullptr ? 1 : 0;
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (size_t t = 0; t < ids.size(); ++t) {
        EXPECT_EQ(ids[t], ids[0]) << t;
        EXPECT_EQ(hadResource[t], 1) << t;
    }
    EXPECT_NE(ids[0], 0);
    EXPECT_EQ(manager.getResource(ids[0])->mRefCount, 6);
}

TEST(SoundManagerInactive, MasterGainIsZeroWhileInactive) {
    soundtest::SoundFiles files;
    files.add("tone", recipe("tone", 1, 44100, 441.0f, 0.5f));
    soundtest::LoopbackDevice loopback;
    // The manager is given the address and reads the flag again later, so active is declared first
    // and outlives it.
    uint8_t active = 0;
    SoundManager manager(&active);
    EXPECT_EQ(manager.getMasterGain(), 0.0f);
    const int handle = manager.createAndPlay(manager.loadSound(SoundParams("tone", 1, 1.0f, true, 0)));
    EXPECT_EQ(soundtest::sourceGain(manager, handle), 0.0f);
    manager.update();
    EXPECT_LT(soundtest::level(soundtest::render(manager, 4096)), 1e-4);
    active = 1;
    manager.updateListenerGain();
    manager.setSourceVolume(handle, 1.0f);
    EXPECT_EQ(manager.getMasterGain(), 1.0f);
    EXPECT_GT(soundtest::level(soundtest::render(manager, 4096)), 0.1);
}

TEST(SoundManagerFailure, NoDeviceAnswersEmpty) {
    testfiles::MemoryFileSystem files;
    QN::SoundDeviceOptions options;
    options.name = "no such sound device";
    const QN::SoundDeviceOptions saved = QN::SoundDevice::getOptions();
    // The options are shared by the process. They need to hold just while the manager is
    // constructed, so the saved ones go back at once and later tests find their device.
    QN::SoundDevice::setOptions(options);
    LogCapture log;
    SoundManager manager;
    QN::SoundDevice::setOptions(saved);
    EXPECT_FALSE(manager.isInitialized());
    EXPECT_TRUE(log.contains("Creating AL Device..."));
    EXPECT_TRUE(log.contains("ERROR: Failed to create AL Device"));
    EXPECT_EQ(manager.loadSound(SoundParams("a", 0, 1.0f, false, 0)), 0);
    EXPECT_EQ(manager.playSound("a"), 0);
    EXPECT_EQ(manager.findSound("a"), 0);
    // Without a device stop and setSourceVolume answer 1, as for a handle with no source, and a
    // group volume is 0 rather than 1.
    EXPECT_EQ(manager.stop(1), 1);
    EXPECT_EQ(manager.setSourceVolume(1, 0.5f), 1);
    EXPECT_FALSE(manager.isPlaying(1));
    EXPECT_EQ(manager.getGroupVolume(1), 0.0f);
    manager.update();
    manager.releaseSound(1);
}

// Without a device the player reads one line of ours, once; what the audio library prints
// goes to the log instead. The library reads its log level at its first call, so the
// check runs in a fresh child.
TEST(SoundManagerFailure, NoDeviceIsSaidOnceAndTheLibrarysOwnLinesGoToTheLog) {
    // The inner braces destroy the manager before the log is read. rfind with position 0 tests for
    // a prefix. _exit skips exit handlers and static destructors, so they add nothing to the error
    // output, which the anchored pattern needs to hold just the one line.
    EXPECT_EXIT(
        {
            setenv("ALSOFT_LOGLEVEL", "2", 1);
            testfiles::MemoryFileSystem files;
            LogCapture log;
            QN::SoundDeviceOptions options;
            options.name = "no such sound device";
            QN::SoundDevice::setOptions(options);
            { SoundManager manager; }
            bool libraryLogged = false;
            for (const std::string& line : log.lines()) libraryLogged |= line.rfind("Audio library: AL lib: ", 0) == 0;
            _exit(libraryLogged ? 0 : 1);
        },
        testing::ExitedWithCode(0), "^No audio device was found; the game runs without sound\\.\n$");
}

}  // namespace
