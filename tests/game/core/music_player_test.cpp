// The music player: its configuration, the order of its tracks on the engine's generator,
// the end-of-track check and its period, and loads on the view streamer's thread that a
// stop or a newer start overtakes.
#include "music_player.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/engine_allocators.h"
#include "foundation/random.h"
#include "foundation/thread.h"
#include "log_capture.h"
#include "sound_fixture.h"
#include "view_streamer.h"

namespace {

using HOG::MusicPlayer;

std::string trackName(int index) { return "track" + std::to_string(index) + "_ogg"; }
// Each track its own pitch, so what is heard tells which one plays.
float trackFrequency(int index) { return 300.0f + 200.0f * static_cast<float>(index); }

std::string trackList(int count) {
    std::string list = "<TrackList>";
    for (int i = 0; i < count; ++i) {
        const std::string tag = "v" + std::to_string(i);
        list += "<" + tag + "><filename v=\"" + trackName(i) + "\"/></" + tag + ">";
    }
    return list + "</TrackList>";
}

std::string config(const std::string& body) {
    return "<root><MusicPlayerConfig>" + body + "</MusicPlayerConfig></root>";
}

class MusicPlayerTest : public ::testing::Test {
protected:
    MusicPlayerTest() { allocators.createAllocators(); }

    void setConfig(const std::string& text) {
        files.files().add("/config/music_player_config.xml", text, "music_player_config_xml");
    }
    // count tracks of 0.05 s each and a player that has read them.
    void makePlayer(int count, const std::string& period = "<CheckPeriod v=\"1\"/>") {
        for (int i = 0; i < count; ++i) files.add(trackName(i), soundtest::recipe("tone", 1, 2205, trackFrequency(i)));
        setConfig(config(period + trackList(count)));
        player = std::make_unique<MusicPlayer>();
        ASSERT_EQ(player->loadConfig(), 0);
        player->setViewStreamer(&streamer);
    }
    MusicPlayer::Track current() { return player->getTrack(player->getCurrentTrack()); }
    // The track whose pitch is loudest in what the device plays now.
    int heardTrack(int count) {
        manager.update();
        const std::vector<int16_t> samples = soundtest::render(manager, 1024);
        int loudest = -1;
        double best = 0.05;
        for (int i = 0; i < count; ++i) {
            const double level = soundtest::toneLevel(samples, trackFrequency(i));
            if (level > best) {
                best = level;
                loudest = i;
            }
        }
        return loudest;
    }
    // Renders the device's output until the current track's source has ended.
    bool playToEnd() {
        const int source = current().source;
        for (int i = 0; i < 200 && manager.isPlaying(source); ++i) {
            manager.update();
            soundtest::render(manager, 1024);
        }
        return !manager.isPlaying(source);
    }
    // Bounded waits for the streamer's thread; nothing here depends on speed.
    bool waitFor(const std::function<bool()>& condition) {
        for (int tries = 0; tries < 20000 && !condition(); ++tries) {
            streamer.wake();
            QN::sleep(1);
        }
        return condition();
    }
    int playLines(const LogCapture& log) {
        int count = 0;
        for (const std::string& line : log.lines()) count += line.find("play track") != std::string::npos ? 1 : 0;
        return count;
    }

    soundtest::SoundFiles files;
    QN::EngineAllocators allocators;
    soundtest::LoopbackDevice loopback;
    QN::SoundManager manager;
    // Paused until a test lets it run; stopped after the player has gone.
    HOG::ViewStreamer streamer;
    std::unique_ptr<MusicPlayer> player;
};

TEST_F(MusicPlayerTest, ConfigurationKeepsSixteenTracksWithTheirNamesCutAndIsReadOnce) {
    const std::string longName(70, 'n');
    std::string list = trackList(17);
    list.replace(list.find(trackName(15)), trackName(15).size(), longName);
    setConfig(config("<CheckPeriod v=\"0.5\"/>" + list));
    MusicPlayer configured;
    EXPECT_FLOAT_EQ(configured.getCheckPeriod(), MusicPlayer::kInitialCheckPeriod);
    ASSERT_EQ(configured.loadConfig(), 0);
    EXPECT_FLOAT_EQ(configured.getCheckPeriod(), 0.5f);
    ASSERT_EQ(configured.getTrackCount(), MusicPlayer::kMaxTracks);
    for (int i = 0; i < 15; ++i) EXPECT_STREQ(configured.getTrack(i).name, trackName(i).c_str()) << i;
    // The 16th entry's long name is cut to 63 characters; the 17th entry is ignored.
    EXPECT_EQ(std::string(configured.getTrack(15).name), longName.substr(0, MusicPlayer::kNameSize - 1));
    EXPECT_EQ(configured.getTrack(0).soundId, 0);
    EXPECT_EQ(configured.getCurrentTrack(), -1);
    EXPECT_EQ(configured.getLastTrack(), -1);

    setConfig(config(trackList(2)));
    EXPECT_EQ(configured.loadConfig(), 1);
    EXPECT_EQ(configured.getTrackCount(), MusicPlayer::kMaxTracks);
    // Read again by a new player: a missing period is 1 s.
    MusicPlayer other;
    ASSERT_EQ(other.loadConfig(), 0);
    EXPECT_FLOAT_EQ(other.getCheckPeriod(), MusicPlayer::kDefaultCheckPeriod);
    EXPECT_EQ(other.getTrackCount(), 2);
}

TEST_F(MusicPlayerTest, WithoutTracksStartAndUpdateDoNothing) {
    struct Case {
        const char* what;
        std::string text;
        int result;
    };
    const Case cases[] = {
        {"no file", "", 1},
        {"no section", "<root/>", 1},
        {"no track list", config("<CheckPeriod v=\"3\"/>"), 1},
        {"an empty track list", config("<TrackList/>"), 0},
    };
    files.add(trackName(0), soundtest::recipe("tone", 1, 2205));
    for (const Case& c : cases) {
        if (c.text.empty()) {
            files.files().remove("/config/music_player_config.xml");
        } else {
            setConfig(c.text);
        }
        LogCapture log;
        MusicPlayer empty;
        empty.setViewStreamer(&streamer);
        EXPECT_EQ(empty.loadConfig(), c.result) << c.what;
        EXPECT_EQ(empty.getTrackCount(), 0) << c.what;
        empty.start();
        EXPECT_TRUE(empty.isStarted()) << c.what;
        EXPECT_FALSE(empty.isLoading()) << c.what;
        for (int i = 0; i < 3; ++i) empty.update(10.0f);
        EXPECT_EQ(empty.getCurrentTrack(), -1) << c.what;
        EXPECT_EQ(streamer.getBackgroundTaskCount(), 0u) << c.what;
        EXPECT_EQ(playLines(log), 0) << c.what;
        empty.stop();
        EXPECT_FALSE(empty.isStarted()) << c.what;
    }
}

TEST_F(MusicPlayerTest, OneTrackRepeatsTwoAlternateAndThreeNeverRepeatAtOnce) {
    struct Case {
        int tracks;
        // The engine generator's draws from its start value 1: 41, 18467, 6334, 26500, 19169, 15724,
        // 11478, 29358, 26962, 24464, each modulo the track count, a repeat drawn again.
        std::vector<int> order;
    };
    const Case cases[] = {
        {1, {0, 0, 0, 0}},
        {2, {1, 0, 1, 0, 1}},
        {3, {2, 1, 2, 1, 0, 1, 2}},
    };
    for (const Case& c : cases) {
        makePlayer(c.tracks);
        QN::srand(1);
        player->start();
        std::vector<int> order, heard;
        for (size_t i = 0; i < c.order.size(); ++i) {
            // Loaded on the streamer's pass, then played.
            ASSERT_TRUE(player->isLoading()) << c.tracks;
            EXPECT_EQ(player->getCurrentTrack(), i == 0 ? -1 : order.back()) << c.tracks;
            streamer.runPass();
            ASSERT_FALSE(player->isLoading()) << c.tracks;
            order.push_back(player->getCurrentTrack());
            EXPECT_EQ(player->getLastTrack(), order.back());
            EXPECT_EQ(current().playing, 1);
            heard.push_back(heardTrack(c.tracks));
            ASSERT_TRUE(playToEnd()) << c.tracks;
            // The check finds it ended: the sound goes, the next one loads.
            const int ended = current().soundId;
            player->update(1.0f);
            EXPECT_EQ(manager.getResource(ended), nullptr) << c.tracks;
        }
        EXPECT_EQ(order, c.order) << c.tracks;
        EXPECT_EQ(heard, c.order) << c.tracks;
        player->stop();
        streamer.runPass();
        player.reset();
    }
}

TEST_F(MusicPlayerTest, TheCheckComesEachPeriodAndWaitsWhileATrackLoads) {
    makePlayer(2, "<CheckPeriod v=\"2\"/>");
    QN::srand(1);
    player->start();
    streamer.runPass();
    const int first = player->getCurrentTrack();
    // A check while the track plays leaves it playing.
    player->update(2.0f);
    EXPECT_EQ(player->getCurrentTrack(), first);
    EXPECT_TRUE(manager.isPlaying(current().source));
    ASSERT_TRUE(playToEnd());
    player->update(1.5f);
    EXPECT_FALSE(player->isLoading());
    EXPECT_EQ(current().playing, 1);
    player->update(0.5f);
    ASSERT_TRUE(player->isLoading());
    EXPECT_EQ(current().soundId, 0);
    // The time a load takes does not count towards the next check.
    player->update(5.0f);
    streamer.runPass();
    const int second = player->getCurrentTrack();
    EXPECT_NE(second, first);
    ASSERT_TRUE(playToEnd());
    player->update(1.5f);
    EXPECT_FALSE(player->isLoading());
    player->update(0.5f);
    EXPECT_TRUE(player->isLoading());
}

TEST_F(MusicPlayerTest, AStopDuringALoadLetsItFinishOnTheThreadPlayingNothingAndTheNextStartPicksAgain) {
    makePlayer(2);
    ASSERT_EQ(streamer.start(), 0);
    QN::srand(1);
    player->start();
    ASSERT_TRUE(player->isLoading());
    player->stop();
    EXPECT_FALSE(player->isLoading());
    EXPECT_FALSE(player->isStarted());
    EXPECT_EQ(player->getLoadsInFlight(), 1u);

    LogCapture log;
    streamer.setPaused(false);
    ASSERT_TRUE(waitFor([&] { return player->getLoadsInFlight() == 0; }));
    // Loaded on the thread (41 % 2 picked the second track), then let go unplayed.
    EXPECT_TRUE(log.contains("MusicPlayer::loadSoundResource(void* data), " + trackName(1)));
    EXPECT_EQ(playLines(log), 0);
    EXPECT_EQ(player->getCurrentTrack(), -1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(player->getTrack(i).soundId, 0);
        EXPECT_EQ(player->getTrack(i).source, 0);
    }
    EXPECT_EQ(manager.findSound(trackName(1)), 0);

    player->start();
    ASSERT_TRUE(waitFor([&] { return player->getCurrentTrack() >= 0; }));
    EXPECT_EQ(playLines(log), 1);
    const MusicPlayer::Track playing = current();
    EXPECT_TRUE(manager.isPlaying(playing.source));
    ASSERT_NE(manager.getResource(playing.soundId), nullptr);
    EXPECT_EQ(manager.getResource(playing.soundId)->mRefCount, 1);
    EXPECT_EQ(manager.getResource(playing.soundId)->mGroup, MusicPlayer::kMusicGroup);
    // Leaving releases the playing track's sound.
    player.reset();
    EXPECT_EQ(manager.getResource(playing.soundId), nullptr);
}

TEST_F(MusicPlayerTest, ANewerStartDuringALoadPlaysOnlyItsOwnTrackAndReleasesTheOlderOne) {
    makePlayer(3);
    ASSERT_EQ(streamer.start(), 0);
    // From the start value 2 the first pick is the first track, the second pick the third.
    QN::srand(2);
    player->start();
    player->stop();
    player->start();
    EXPECT_TRUE(player->isLoading());
    EXPECT_EQ(player->getLoadsInFlight(), 2u);
    EXPECT_EQ(streamer.getBackgroundTaskCount(), 2u);

    LogCapture log;
    streamer.setPaused(false);
    ASSERT_TRUE(waitFor([&] { return player->getLoadsInFlight() == 0; }));
    EXPECT_TRUE(log.contains("MusicPlayer::loadSoundResource(void* data), " + trackName(0)));
    EXPECT_EQ(log.lines().back(), "MusicPlayer::playTrack(...), play track: " + trackName(2));
    EXPECT_EQ(playLines(log), 1);
    EXPECT_EQ(player->getCurrentTrack(), 2);
    EXPECT_EQ(manager.findSound(trackName(0)), 0);
    EXPECT_EQ(player->getTrack(0).soundId, 0);
    const MusicPlayer::Track playing = current();
    EXPECT_TRUE(manager.isPlaying(playing.source));
    EXPECT_EQ(manager.getResource(playing.soundId)->mRefCount, 1);
    EXPECT_EQ(heardTrack(3), 2);
}

TEST_F(MusicPlayerTest, APlayerLeavingWithItsLoadStillQueuedTakesItOffTheStreamer) {
    makePlayer(1);
    ASSERT_EQ(streamer.start(), 0);
    player->start();
    player->stop();
    player->start();
    EXPECT_EQ(streamer.getBackgroundTaskCount(), 2u);
    player.reset();
    EXPECT_EQ(streamer.getBackgroundTaskCount(), 0u);
    // Nothing runs for it once the thread goes on.
    LogCapture log;
    streamer.setPaused(false);
    const uint64_t passes = streamer.getPassCount() + 2;
    ASSERT_TRUE(waitFor([&] { return streamer.getPassCount() >= passes; }));
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(manager.findSound(trackName(0)), 0);
}

}  // namespace
