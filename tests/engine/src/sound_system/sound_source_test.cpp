/*
 * Plays generated tones through a loopback audio device and judges playback by the level of the
 * rendered samples. The fixture's play helper alternates a manager update with a short render, so
 * sources can refill their queues while time passes. Several tests also look into the resource's
 * blocks of 8192 frames, which sources share by reference count: a block is loaded while some
 * source holds it and unloaded at the last release.
 */
#include "sound_system/sound_source.h"

#include <gtest/gtest.h>

#include <vector>

#include <AL/al.h>

#include "log_capture.h"
#include "sound_fixture.h"

namespace {

using QN::SoundManager;
using QN::SoundParams;
using soundtest::level;
using soundtest::recipe;
using soundtest::render;

class SoundSourceTest : public testing::Test {
protected:
    // Renders in steps of 2048 frames with an update before each, as frames would.
    std::vector<int16_t> play(int frames) {
        std::vector<int16_t> all;
        // The length is rounded up to whole steps: asking for 5000 frames would return 6144.
        for (int done = 0; done < frames; done += 2048) {
            manager.update();
            std::vector<int16_t> part = render(manager, 2048);
            all.insert(all.end(), part.begin(), part.end());
        }
        return all;
    }
    static std::vector<int16_t> slice(const std::vector<int16_t>& samples, int firstFrame, int frames) {
        // The output is interleaved stereo, two values per frame, so firstFrame 2048 starts at
        // element 4096. The range is not checked and must lie within samples.
        return std::vector<int16_t>(samples.begin() + firstFrame * 2, samples.begin() + (firstFrame + frames) * 2);
    }

    soundtest::SoundFiles files;
    soundtest::LoopbackDevice loopback;
    // Declared last, so it is destroyed first, while the loopback device and the files still
    // exist.
    SoundManager manager;
};

TEST_F(SoundSourceTest, ToneSoundsAtItsLevelAndStops) {
    // Two seconds are 88200 frames, while the test renders 24576 in all. The silence at the end
    // can therefore only come from stop, not from the sound running out.
    files.add("tone", recipe("tone", 2, 44100 * 2, 441.0f, 0.5f));
    const int id = manager.loadSound(SoundParams("tone", 1, 1.0f, false, 0));
    const int handle = manager.createAndPlay(id);
    ASSERT_NE(handle, 0);
    // The mixer ramps gain changes and stops over a few hundred frames: each level is
    // read after such a ramp.
    const double full = level(slice(play(8192), 2048, 6144));
    // A sine of amplitude 0.5 has a level of 0.354; the stereo mix may pan it down.
    EXPECT_GT(full, 0.2);
    EXPECT_LT(full, 0.4);
    manager.setSourceVolume(handle, 0.5f);
    // Comparing with the measured full level cancels whatever factor the stereo mix applied.
    EXPECT_NEAR(level(slice(play(8192), 2048, 6144)) / full, 0.5, 0.03);
    EXPECT_TRUE(manager.isPlaying(handle));
    manager.stop(handle);
    EXPECT_FALSE(manager.isPlaying(handle));
    EXPECT_LT(level(slice(play(8192), 2048, 6144)), 1e-4);
}

TEST_F(SoundSourceTest, NonLoopedSoundRunsDryAtItsEnd) {
    // One frame more than a block, so the sound ends with a second block of a single frame.
    files.add("short", recipe("tone", 1, 8193, 441.0f, 0.5f));
    const int handle = manager.createAndPlay(manager.loadSound(SoundParams("short", 1, 1.0f, false, 0)));
    std::vector<int16_t> out = play(8192 * 3);
    EXPECT_GT(level(slice(out, 0, 8000)), 0.1);
    // The window opens at frame 10240, which is 2047 frames past the end of the sound and leaves
    // time for the mixer's ramp.
    EXPECT_LT(level(slice(out, 8192 + 2048, 8192)), 1e-4);
    EXPECT_FALSE(manager.isPlaying(handle));
}

TEST_F(SoundSourceTest, TwoSourcesShareOneDecodedBlock) {
    files.add("tone", recipe("tone", 2, 8192 * 4, 441.0f, 0.5f));
    const int id = manager.loadSound(SoundParams("tone", 1, 1.0f, false, 0));
    QN::SoundResource* resource = manager.getResource(id);
    const int first = manager.createAndPlay(id);
    const int second = manager.createAndPlay(id);
    // Each of the first two blocks was decoded and uploaded once for both sources.
    EXPECT_EQ(resource->getDecodeCount(), 2);
    EXPECT_EQ(resource->getBuffer(0)->mRefCount, 2);
    // 8192 frames of two channels at two bytes each make 32768 bytes.
    EXPECT_EQ(resource->getBuffer(0)->mByteSize, 8192 * 2 * 2);
    const unsigned name = resource->getBuffer(0)->mName;
    manager.stop(first);
    EXPECT_TRUE(resource->getBuffer(0)->mLoaded);
    // An unchanged name shows that the block was kept for the second source, not unloaded and
    // uploaded again.
    EXPECT_EQ(resource->getBuffer(0)->mName, name);
    EXPECT_EQ(resource->getBuffer(0)->mRefCount, 1);
    manager.stop(second);
    EXPECT_FALSE(resource->getBuffer(0)->mLoaded);
    EXPECT_EQ(resource->getBuffer(0)->mRefCount, 0);
    EXPECT_EQ(resource->getBuffer(0)->mName, 0u);
}

TEST_F(SoundSourceTest, LoopedOneBlockSoundKeepsSounding) {
    files.add("loop", recipe("tone", 1, 8192, 441.0f, 0.5f));
    const int id = manager.loadSound(SoundParams("loop", 1, 1.0f, true, 0));
    const int handle = manager.createAndPlay(id);
    EXPECT_EQ(manager.getResource(id)->getBufferCount(), 1);
    std::vector<int16_t> out = play(8192 * 6);
    // Each window covers frames 1000 to 7000 of its block, so a loop that failed to queue its only
    // block again would show as a silent window.
    for (int block = 0; block < 6; ++block)
        EXPECT_GT(level(slice(out, block * 8192 + 1000, 6000)), 0.1) << "block " << block;
    // A stopped looped source reports not playing at once.
    EXPECT_TRUE(manager.isPlaying(handle));
    manager.stop(handle);
    EXPECT_FALSE(manager.isPlaying(handle));
    EXPECT_EQ(manager.getResource(id)->getBuffer(0)->mRefCount, 0);
}

TEST_F(SoundSourceTest, StreamsOfMoreThanTwoChannelsAreRefused) {
    files.add("surround", recipe("tone", 4, 8192));
    // The file opens as a stream, but the resource divides it into no blocks, so there is nothing
    // to queue.
    QN::SoundResource resource(SoundParams("surround", 1, 1.0f, false, 0));
    EXPECT_TRUE(resource.getStream().isOpen());
    EXPECT_EQ(resource.getBufferCount(), 0);
}

}  // namespace

namespace {

TEST_F(SoundSourceTest, FailedQueueReleasesTheBlockItTook) {
    files.add("tone", recipe("tone", 1, 8192 * 3));
    const int id = manager.loadSound(SoundParams("tone", 1, 1.0f, false, 0));
    QN::SoundResource* resource = manager.getResource(id);
    LogCapture log;
    QN::SoundSource source(resource);
    // The OpenAL source goes away behind the object: every call on it now fails.
    ALuint name = source.mName;
    alDeleteSources(1, &name);
    source.play();
    // play takes the block before queueing fails. Without a release on that path the count would
    // stay at 1 and the block would remain loaded.
    EXPECT_EQ(resource->getBuffer(0)->mRefCount, 0);
    EXPECT_FALSE(resource->getBuffer(0)->mLoaded);
    bool logged = false;
    // Only the start of the line is compared, because the source line number after the colon may
    // change.
    for (const std::string& line : log.lines())
        logged = logged || line.rfind("OpenAL Error: 40961 Invalid Name at sound_source.cpp:", 0) == 0;
    EXPECT_TRUE(logged);
    source.mValid = false;  // already deleted
}

TEST(SoundResourceLayout, StreamWithoutFramesHasNoBlocks) {
    soundtest::SoundFiles files;
    files.add("nothing", recipe("tone", 2, 0));
    QN::SoundResource resource(SoundParams("nothing", 0, 1.0f, false, 0));
    ASSERT_TRUE(resource.getStream().isOpen());
    // Zero and a negative count both pass here; either must lead to a resource without blocks.
    EXPECT_LE(resource.getStream().getTotalFrames(), 0);
    EXPECT_EQ(resource.getBufferCount(), 0);
    EXPECT_EQ(resource.getBuffer(0), nullptr);
}

}  // namespace
