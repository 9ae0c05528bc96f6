// The demo's intro movie played by the real game application on the offscreen device:
// its parts by colour, its sound track, its subtitles and its skip label, and the frame
// handed back to the game at its end.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game_app_fixture.h"
#include "sound_fixture.h"
#include "sound_system/sound_manager.h"
#include "video/video_player.h"
#include "video/video_surface.h"
#include "video/video_surface_streamer.h"
#include "video_writer.h"

namespace {

class IntroMovieTest : public testsupport::GameAppTest {
protected:
    // The sound track is heard on OpenAL's loopback device, set before the game starts.
    soundtest::LoopbackDevice mLoopback;
};

TEST_F(IntroMovieTest, PlaysWithItsSoundTrackSubtitlesAndSkipLabelThenHandsTheFrameBack) {
    if (IsSkipped()) return;
    QN::VideoPlayer* player = mApp->getVideoPlayer();
    ASSERT_NE(player, nullptr);
    // The movie's clock moves by 1/50 s a frame, and the video frame it makes due is decoded
    // before the game's frame is drawn, however slowly a loaded machine runs.
    auto movieSeconds = std::make_shared<std::atomic<double>>(0.0);
    ASSERT_NE(QN::VideoSurfaceStreamer::getInstancePtr(), nullptr);
    QN::VideoSurfaceStreamer::getInstancePtr()->setClockSource([movieSeconds] { return movieSeconds->load(); });
    ASSERT_EQ(player->playMovie("movie_intro_xml"), 0);
    QN::SoundManager* sounds = QN::SoundManager::getInstance();

    // The workspace is 1366 x 768: the 320 x 240 movie is fitted to 1024 x 768 at x 171.
    const int centreX = 683;
    const int centreY = 300;
    const int kSubtitleColour[3] = {255, 232, 64};
    const int kWhite[3] = {255, 255, 255};
    enum Part { kNone, kRed, kBlue, kGradient };
    std::vector<Part> parts;
    bool trackPlayed = false;
    double trackLevel = 0.0;
    bool subtitleShown[2] = {false, false};
    int framesWithoutSubtitle = 0;
    bool subtitleWithoutEntry = false;
    bool labelShown = false;
    int frames = 0;
    for (; frames < 4000 && player->isPlaying(); ++frames) {
        movieSeconds->store(movieSeconds->load() + 0.02);
        // Decoded here, unless the decoding thread took it first.
        if (player->getCurrentIndex() == 0 && player->getMovie(0).surface != nullptr) {
            player->getMovie(0).surface->advance();
        }
        mApp->update();
        mApp->render();
        if (player->getCurrentIndex() != 0) continue;
        const QN::VideoPlayer::Movie& movie = player->getMovie(0);
        ASSERT_NE(movie.surface, nullptr);
        if (!trackPlayed && movie.soundHandle != 0 && sounds->isPlaying(movie.soundHandle)) {
            trackPlayed = true;
            trackLevel = soundtest::level(soundtest::render(*sounds, 4410));
        }
        // Nothing is drawn before the first frame is up.
        if (movie.surface->getFramesDecoded() == 0) continue;
        const uint32_t centre = scenePixel(centreX, centreY);
        Part part = kGradient;
        if (rgbNear(centre, videogen::kIntroRed, 24)) part = kRed;
        if (rgbNear(centre, videogen::kIntroBlue, 24)) part = kBlue;
        if (rgbNear(centre, {0, 0, 0}, 8)) part = kNone;
        // The first decoded frame is uploaded only as this frame is composed.
        if (parts.empty() && part == kNone) continue;
        if (parts.empty() || parts.back() != part) parts.push_back(part);
        // The subtitle shown in this frame, in its preset's colour inside the box.
        const int entry = movie.subtitles.findCurrentEntry();
        const QN::Vector2<float> box = movie.subtitles.getBoxPosition();
        const QN::Vector2<float> boxSize = movie.subtitles.getBoxSize();
        const bool yellowInBox = sceneHas(static_cast<int>(box.x), static_cast<int>(box.y),
                                          static_cast<int>(boxSize.x), static_cast<int>(boxSize.y), kSubtitleColour, 8);
        if (entry >= 0 && entry < 2) subtitleShown[entry] = subtitleShown[entry] || yellowInBox;
        // Before the first entry begins the flat red part shows no subtitle colour.
        if (entry < 0 && part == kRed) {
            ++framesWithoutSubtitle;
            subtitleWithoutEntry = subtitleWithoutEntry || yellowInBox;
        }
        if (!labelShown) {
            labelShown = sceneHas(static_cast<int>(movie.labelPosition.x), static_cast<int>(movie.labelPosition.y),
                                  static_cast<int>(movie.labelSize.x), static_cast<int>(movie.labelSize.y), kWhite, 8);
        }
    }
    EXPECT_FALSE(player->isPlaying()) << "still playing after " << frames << " frames";
    // The last update may compose one frame after the movie's last picture has gone.
    if (!parts.empty() && parts.back() == kNone) parts.pop_back();
    EXPECT_EQ(parts, (std::vector<Part>{kRed, kBlue, kGradient}));
    ASSERT_TRUE(sounds->isInitialized());
    EXPECT_TRUE(trackPlayed);
    EXPECT_GT(trackLevel, 0.05);
    EXPECT_TRUE(subtitleShown[0]);
    EXPECT_TRUE(subtitleShown[1]);
    EXPECT_GT(framesWithoutSubtitle, 0);
    EXPECT_FALSE(subtitleWithoutEntry);
    EXPECT_TRUE(labelShown);

    // The game has its frame back: it draws its own (still black) picture again.
    const int presents = mRender->getDevice()->statistics().presents;
    mApp->update();
    mApp->render();
    EXPECT_EQ(mRender->getDevice()->statistics().presents, presents + 1);
    EXPECT_EQ(scenePixel(centreX, centreY), 0u);
}

}  // namespace
