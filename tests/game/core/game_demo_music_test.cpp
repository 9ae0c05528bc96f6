// The game's music in the running game: entering the game plays one of the demo's tracks,
// loaded on the view streamer's thread and heard on OpenAL's loopback device.
#include <gtest/gtest.h>

#include "demo_play.h"
#include "music_player.h"
#include "sound_fixture.h"
#include "sound_system/sound_manager.h"

namespace {

class DemoMusicTest : public testsupport::DemoPlayTest {
protected:
    // Set before the application opens its device.
    soundtest::LoopbackDevice mLoopback;
};

TEST_F(DemoMusicTest, EnteringTheGamePlaysAMusicTrackThatComesBackAfterAStop) {
    enterGame();
    if (IsSkipped() || HasFatalFailure()) return;
    QN::SoundManager* sounds = QN::SoundManager::getInstance();
    ASSERT_TRUE(sounds->isInitialized());
    HOG::MusicPlayer& music = mGame->getMusicPlayer();
    EXPECT_TRUE(music.isStarted());
    ASSERT_EQ(music.getTrackCount(), 3);
    ASSERT_TRUE(playUntil([&] { return music.getCurrentTrack() >= 0; }));
    const HOG::MusicPlayer::Track track = music.getTrack(music.getCurrentTrack());
    EXPECT_EQ(sounds->getResource(track.soundId)->mGroup, HOG::MusicPlayer::kMusicGroup);
    EXPECT_TRUE(sounds->isPlaying(track.source));
    // Only the music group is heard: the event sounds of entering the game are muted.
    sounds->stopVolumeFilters();
    sounds->setGroupVolume(0, 0.0f);
    sounds->setGroupVolume(2, 0.0f);
    frame(10, 10, false);
    EXPECT_GT(soundtest::level(soundtest::render(*sounds, 4410)), 0.01);

    // What was heard was the music: stopped, the device is silent, and the next frame of
    // the game starts it again.
    music.stop();
    // The device fades a stopped source out over its first few milliseconds.
    soundtest::render(*sounds, 441);
    EXPECT_LT(soundtest::level(soundtest::render(*sounds, 4410)), 0.001);
    frame(10, 10, false);
    EXPECT_TRUE(music.isStarted());
    ASSERT_TRUE(playUntil([&] { return music.getCurrentTrack() >= 0; }));
    frame(10, 10, false);
    EXPECT_GT(soundtest::level(soundtest::render(*sounds, 4410)), 0.01);
}

}  // namespace
