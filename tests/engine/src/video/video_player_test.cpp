// The movie queue: what a movie file queues, its limits, the skip label's place, hover
// colour and click, movies whose video does not open, and the movie's sound track.
#include "video/video_player.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "foundation/engine_allocators.h"
#include "input/input_manager.h"
#include "log_capture.h"
#include "scripted_input_source.h"
#include "sound_fixture.h"
#include "sound_system/sound_manager.h"
#include "text_fixture.h"
#include "ui/text_manager.h"
#include "ui/ui_font_manager.h"
#include "video/video_surface.h"
#include "video/video_surface_streamer.h"
#include "video_writer.h"

namespace {

using V2 = QN::Vector2<float>;

struct MovieFields {
    std::string video = "clip_ogv";
    std::string track;
    std::string preset = "skip_label";
    std::string extra;
};

std::string movieXml(const MovieFields& f) {
    return "<root><Movie><VideoFilename v=\"" + f.video + "\"/><SoundTrackFilename v=\"" + f.track +
           "\"/><fontPresetFile v=\"font_presets_lua\"/><fontPresetTable v=\"" + f.preset + "\"/>" + f.extra +
           "</Movie></root>";
}

// A 64 x 32 grey clip at 25 frames per second.
std::string greyClip(int frames) {
    videogen::VideoRecipe recipe;
    recipe.width = 64;
    recipe.height = 32;
    recipe.frames = frames;
    return videogen::encodeOggTheora(recipe);
}

class VideoPlayerTest : public texttest::TextRenderFixture {
protected:
    void SetUp() override {
        TextRenderFixture::SetUp();
        if (IsSkipped()) return;
        mAllocators.createAllocators();
        // A 1024 x 768 workspace; "SKIP" is 50 x 20 in the label's font.
        useSkipFontWorkspace(1024, 768, "label_fnt");
        addFile("font_presets_lua",
                "skip_label = { font = \"label_fnt\", halign = 2, valign = 2, xcoeff = 0, color = { 200, 100, 40, 255 } }\n");
        addFile("strings_xml",
                "<root><string><text>SKIP</text><translate>SKIP</translate></string>"
                "<string><text>LINE</text><translate>a</translate></string></root>");
        addFile("movie_xml", movieXml(MovieFields()));
        // Ten frames of grey: a movie plays on until a test moves the movie clock past them.
        addFile("clip_ogv", greyClip(10));
        mFonts = std::make_unique<QN::UIFontManager>();
        mTexts = std::make_unique<QN::TextManager>();
        mTexts->loadFile("strings_xml", "default");
        mSounds = std::make_unique<QN::SoundManager>();
        mInput = std::make_unique<QN::InputManager>(nullptr, &mSource);
        mInput->initDevices();
        mStreamer = std::make_unique<QN::VideoSurfaceStreamer>();
        mStreamer->setClockSource([this] { return mMovieSeconds.load(); });
        mStreamer->setApplicationActive(true);
        mPlayer = std::make_unique<QN::VideoPlayer>();
    }
    void TearDown() override {
        mPlayer.reset();
        mStreamer.reset();
        mInput.reset();
        mSounds.reset();
        mTexts.reset();
        mFonts.reset();
        TextRenderFixture::TearDown();
    }
    int queue(const MovieFields& fields) {
        static int serial = 0;
        const std::string name = "queued" + std::to_string(++serial) + "_xml";
        addFile(name, movieXml(fields));
        return mPlayer->playMovie(name);
    }
    void addSound(const std::string& name, int frames = 44100) {
        mFiles.add("/sounds/" + name, soundgen::encodeOggVorbis(soundtest::recipe("tone", 1, frames)), name.c_str());
    }
    // One frame of pointer input, polled as the application does after the player's update.
    void poll(int x, int y, bool left = false, bool right = false) {
        mSource.frame.x = x;
        mSource.frame.y = y;
        mSource.frame.button0 = left;
        mSource.frame.button1 = right;
        mInput->update();
    }

    // Updates and draws, the movie clock one video frame on each time, until the queue has
    // `count` movies left; false after `frames` frames.
    bool playUntilQueued(int count, int frames = 100) {
        for (int i = 0; i < frames; ++i) {
            if (mPlayer->getQueuedCount() == count) return true;
            if (mPlayer->getCurrentIndex() == 0 && mPlayer->getMovie(0).surface != nullptr) {
                QN::VideoSurface* surface = mPlayer->getMovie(0).surface;
                mLastFrames = surface->getFramesDecoded();
                mMovieSeconds = mMovieSeconds.load() + 1.0 / surface->getFrameRate();
                // The frame now due is decoded here, unless the decoding thread took it first.
                surface->advance();
            }
            mPlayer->update();
            mPlayer->render();
        }
        return mPlayer->getQueuedCount() == count;
    }

    // The movies' clock in seconds: every surface runs on it, and it stands until a test
    // moves it.
    std::atomic<double> mMovieSeconds{0.0};
    int mLastFrames = 0;  // decoded by the current movie before the last update
    QN::EngineAllocators mAllocators;
    std::unique_ptr<QN::UIFontManager> mFonts;
    std::unique_ptr<QN::TextManager> mTexts;
    soundtest::LoopbackDevice mLoopback;
    std::unique_ptr<QN::SoundManager> mSounds;
    ScriptedInputSource mSource;
    std::unique_ptr<QN::InputManager> mInput;
    std::unique_ptr<QN::VideoSurfaceStreamer> mStreamer;
    std::unique_ptr<QN::VideoPlayer> mPlayer;
};

TEST_F(VideoPlayerTest, QueueHoldsEightMoviesAndRefusesBadFiles) {
    if (IsSkipped()) return;
    EXPECT_FALSE(mPlayer->isPlaying());
    EXPECT_EQ(mPlayer->getCurrentIndex(), -1);
    // Refused, queue unchanged: no file, no "Movie", no video named.
    addFile("no_movie_xml", "<root><Film><VideoFilename v=\"clip_ogv\"/></Film></root>");
    EXPECT_EQ(mPlayer->playMovie("missing_xml"), 1);
    EXPECT_EQ(mPlayer->playMovie("no_movie_xml"), 1);
    MovieFields unnamed;
    unnamed.video = "";
    EXPECT_EQ(queue(unnamed), 1);
    EXPECT_EQ(mPlayer->getQueuedCount(), 0);
    // The refused record gave its label font back.
    EXPECT_EQ(mFonts->getFontCount(), 0u);

    for (int i = 0; i < QN::VideoPlayer::kMaxMovies; ++i) EXPECT_EQ(mPlayer->playMovie("movie_xml"), 0) << i;
    EXPECT_EQ(mPlayer->playMovie("movie_xml"), 1);
    EXPECT_EQ(mPlayer->getQueuedCount(), 8);
    EXPECT_TRUE(mPlayer->isPlaying());
    EXPECT_EQ(mPlayer->getCurrentIndex(), -1);  // nothing starts before an update
}

TEST_F(VideoPlayerTest, NamesAreCutTo63CharactersAndTheLabelIsMeasured) {
    if (IsSkipped()) return;
    MovieFields fields;
    fields.video = std::string(63, 'v') + "7890123";
    fields.track = std::string(64, 't');
    ASSERT_EQ(queue(fields), 0);
    const QN::VideoPlayer::Movie& movie = mPlayer->getMovie(0);
    EXPECT_EQ(std::string(movie.videoFile), std::string(63, 'v'));
    EXPECT_EQ(std::string(movie.soundTrackFile), std::string(63, 't'));
    EXPECT_EQ(movie.skipText, u"SKIP");
    EXPECT_EQ(movie.labelSize, V2(50, 20));
    // The label is placed by its own position: the preset's alignment is dropped.
    EXPECT_EQ(movie.skipPreset.halign, 0);
    EXPECT_EQ(movie.skipPreset.valign, 0);
    // No preset table: no font, the label has no size.
    MovieFields bare;
    bare.preset = "no_such_table";
    ASSERT_EQ(queue(bare), 0);
    EXPECT_EQ(mPlayer->getMovie(1).skipPreset.font, nullptr);
    EXPECT_EQ(mPlayer->getMovie(1).labelSize, V2(0, 0));
}

TEST_F(VideoPlayerTest, MovieThatDoesNotOpenEndsOnTheUpdateThatStartsIt) {
    if (IsSkipped()) return;
    addSound("track_ogg");
    MovieFields broken;
    broken.video = "nowhere_ogv";
    broken.track = "track_ogg";
    broken.extra = "<Subtitles><v0><beg v=\"0\"/><end v=\"9\"/><text v=\"LINE\"/></v0></Subtitles>";
    ASSERT_EQ(queue(broken), 0);
    // The second has its own track in a preset font.
    MovieFields second;
    second.video = "nowhere_ogv";
    second.extra =
        "<FontProperties><FontPresetFile v=\"font_presets_lua\"/><FontPresetTable v=\"skip_label\"/></FontProperties>"
        "<Subtitles><v0><beg v=\"0\"/><end v=\"1\"/><text v=\"LINE\"/></v0><v1><beg v=\"1\"/><end v=\"2\"/>"
        "<text v=\"SKIP\"/></v1></Subtitles>";
    ASSERT_EQ(queue(second), 0);
    EXPECT_EQ(mPlayer->getMovie(0).subtitles.getEntryCount(), 1u);
    QN::UIFont* secondFont = mPlayer->getMovie(1).subtitles.getFont();
    ASSERT_NE(secondFont, nullptr);

    mPlayer->update();
    // The first ended at once, its track started and stopped; the second waits for the next update.
    EXPECT_EQ(mPlayer->getQueuedCount(), 1);
    EXPECT_EQ(mPlayer->getCurrentIndex(), -1);
    EXPECT_TRUE(mPlayer->isPlaying());
    const int id = mSounds->findSound("track_ogg");
    ASSERT_NE(id, 0);  // kept loaded after the movie
    const std::vector<QN::SoundSource*> queued = mSounds->getQueue();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0]->mResource, mSounds->getResource(id));
    EXPECT_FALSE(queued[0]->isPlaying());
    // The second moved up with its own subtitles and font; the record behind it owns none.
    const QN::Subtitles& moved = mPlayer->getMovie(0).subtitles;
    ASSERT_EQ(moved.getEntryCount(), 2u);
    EXPECT_EQ(moved.getEntry(1).text, u"SKIP");
    EXPECT_EQ(moved.getFont(), secondFont);
    EXPECT_EQ(mPlayer->getMovie(1).subtitles.getEntryCount(), 0u);
    EXPECT_EQ(mPlayer->getMovie(1).subtitles.getFont(), nullptr);
    EXPECT_EQ(mPlayer->getMovie(1).skipPreset.font, nullptr);
    EXPECT_EQ(mPlayer->getMovie(1).videoFile[0], '\0');
    // label_fnt is held by the second's label and its subtitles, system_font_fnt by nothing.
    EXPECT_EQ(secondFont->getRefCount(), 2);

    mPlayer->update();
    EXPECT_FALSE(mPlayer->isPlaying());
    EXPECT_EQ(mFonts->getFontCount(), 0u);
}

TEST_F(VideoPlayerTest, SoundTrackStartsWhileFivePlainSoundsPlay) {
    if (IsSkipped()) return;
    addSound("track_ogg");
    for (int i = 0; i < 5; ++i) {
        const std::string name = "plain" + std::to_string(i) + "_ogg";
        addSound(name);
        const int id = mSounds->loadSound(QN::SoundParams(name, QN::kSoundGroupSounds, 1.0f, true, 0));
        ASSERT_NE(mSounds->createAndPlay(id), 0) << i;
    }
    ASSERT_EQ(mSounds->getQueue().size(), 5u);
    MovieFields fields;
    fields.track = "track_ogg";
    ASSERT_EQ(queue(fields), 0);
    LogCapture capture;
    mPlayer->update();
    // The start stopped the five, so the queue took the track.
    EXPECT_FALSE(capture.contains("ERROR: SoundManager::createSound Sound can not be queued"));
    const int handle = mPlayer->getMovie(0).soundHandle;
    ASSERT_NE(handle, 0);
    EXPECT_TRUE(mSounds->isPlaying(handle));
    const std::vector<QN::SoundSource*> queued = mSounds->getQueue();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0], mSounds->getSource(handle));
}

TEST_F(VideoPlayerTest, MovieIsFittedIntoTheWorkspaceWithAnEdgeOfOverlap) {
    if (IsSkipped()) return;
    ASSERT_EQ(mPlayer->playMovie("movie_xml"), 0);
    mPlayer->update();
    ASSERT_EQ(mPlayer->getCurrentIndex(), 0);
    const QN::VideoPlayer::Movie& movie = mPlayer->getMovie(0);
    ASSERT_NE(movie.surface, nullptr);
    EXPECT_EQ(movie.videoSize, V2(64, 32));
    // 64 x 32 scaled by 16 into 1024 x 768: 1024 x 512 at (0, 128), one unit more on each edge.
    QN::Sprite* sprite = movie.surface->getCurrentSprite(movie.surface->usesShader() ? 1 : 0);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getPosition(), V2(-1, 127));
    EXPECT_EQ(movie.surface->getVideoSize(), V2(1026, 514));
}

TEST_F(VideoPlayerTest, SkipLabelSitsTopRightAndTintsWhileHovered) {
    if (IsSkipped()) return;
    ASSERT_EQ(mPlayer->playMovie("movie_xml"), 0);
    mPlayer->update();
    mPlayer->update();  // the started movie's label is placed from here on
    const QN::VideoPlayer::Movie& movie = mPlayer->getMovie(0);
    EXPECT_EQ(movie.labelPosition, V2(910, 64));
    // Strictly inside (910, 64) .. (960, 84).
    const struct {
        int x, y;
        bool hovered;
    } cases[] = {{911, 65, true}, {959, 83, true}, {935, 74, true}, {910, 74, false},
                 {960, 74, false}, {935, 64, false}, {935, 84, false}, {100, 100, false}};
    for (const auto& c : cases) {
        poll(c.x, c.y);
        mPlayer->update();
        EXPECT_EQ(mPlayer->isLabelHovered(), c.hovered) << c.x << "," << c.y;
    }
    // Drawn in the preset's colour, and at 216/255 of it while hovered.
    mPlayer->render();
    EXPECT_EQ(mPlayer->getLabelColor().argb, QN::Color(200, 100, 40, 255).argb);
    poll(935, 74);
    mPlayer->update();
    mPlayer->render();
    EXPECT_EQ(mPlayer->getLabelColor().argb, QN::Color(169, 84, 33, 216).argb);
    EXPECT_TRUE(mPlayer->isPlaying());
}

TEST_F(VideoPlayerTest, ClickOnTheLabelWithEitherButtonSkips) {
    if (IsSkipped()) return;
    for (bool left : {true, false}) {
        SCOPED_TRACE(left ? "left" : "right");
        ASSERT_EQ(mPlayer->playMovie("movie_xml"), 0);
        addSound("track_ogg");
        MovieFields next;
        next.track = "track_ogg";
        ASSERT_EQ(queue(next), 0);
        mPlayer->update();
        poll(935, 74);
        mPlayer->update();
        // Pressed outside the label, then held inside without a new press: nothing happens.
        poll(100, 100, left, !left);
        mPlayer->update();
        poll(935, 74, left, !left);
        mPlayer->update();
        EXPECT_EQ(mPlayer->getQueuedCount(), 2);
        poll(935, 74);
        mPlayer->update();
        poll(935, 74, left, !left);
        mPlayer->update();
        // The press took the first movie off, and the next one started on the same update.
        EXPECT_EQ(mPlayer->getQueuedCount(), 1);
        EXPECT_EQ(mPlayer->getCurrentIndex(), 0);
        EXPECT_NE(mPlayer->getMovie(0).surface, nullptr);
        EXPECT_NE(mPlayer->getMovie(0).soundHandle, 0);
        EXPECT_EQ(mStreamer->getSurfaceCount(), 1);
        poll(935, 74);
        mPlayer->update();
        poll(935, 74, left, !left);
        mPlayer->update();
        // The last one skipped hands the frame straight back.
        EXPECT_FALSE(mPlayer->isPlaying());
        EXPECT_EQ(mStreamer->getSurfaceCount(), 0);
        poll(0, 0);
    }
}

TEST_F(VideoPlayerTest, FinishedMovieEndsAndTheNextStartsOnTheFollowingUpdate) {
    if (IsSkipped()) return;
    ASSERT_EQ(mPlayer->playMovie("movie_xml"), 0);
    ASSERT_EQ(mPlayer->playMovie("movie_xml"), 0);
    mPlayer->update();
    ASSERT_NE(mPlayer->getMovie(0).surface, nullptr);
    ASSERT_TRUE(playUntilQueued(1));
    // The clip is smaller than one read: it still played every frame before it ended.
    EXPECT_EQ(mLastFrames, 10);
    // In between the game stays held and nothing is drawn.
    EXPECT_TRUE(mPlayer->isPlaying());
    EXPECT_EQ(mPlayer->getCurrentIndex(), -1);
    EXPECT_EQ(mStreamer->getSurfaceCount(), 0);
    mPlayer->update();
    EXPECT_EQ(mPlayer->getCurrentIndex(), 0);
    EXPECT_NE(mPlayer->getMovie(0).surface, nullptr);
    ASSERT_TRUE(playUntilQueued(0));
    EXPECT_FALSE(mPlayer->isPlaying());
}

}  // namespace
