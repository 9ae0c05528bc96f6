/*
 * Starts the whole engine without a visible window and checks its life cycle: which managers
 * start-up creates, which hooks a frame calls, and what shutdown removes and when. A fixture
 * builds an application that records its hook calls, feeds it scripted input and initialises its
 * devices; each test then drives update and render by hand and reads the recorded calls, the input
 * counters and the device statistics. The managers are reached through global instances, so the
 * fixture has to terminate and delete one application before the next test builds another. Tests
 * that need the loading state hold a job open with a shared flag, which must be set again before
 * anything waits for that job.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "application.h"
#include "foundation/benchmarker.h"
#include "foundation/config_manager.h"
#include "foundation/engine_allocators.h"
#include "content_io/file_system.h"
#include "drawing/font.h"
#include "input/input_manager.h"
#include "foundation/job_manager.h"
#include "foundation/lex_binder.h"
#include "foundation/log_system.h"
#include "foundation/notification.h"
#include "foundation/object_factory.h"
#include "particles/particle_system.h"
#include "drawing/fast_sprite.h"
#include "drawing/render_system.h"
#include "drawing/sprite.h"
#include "drawing/sprite_manager.h"
#include "foundation/resource_group_manager.h"
#include "scripted_input_source.h"
#include "sound_system/sound_manager.h"
#include "foundation/thread.h"
#include "drawing/texture.h"
#include "drawing/texture_manager.h"
#include "foundation/timer_manager.h"
#include "ui/text_manager.h"
#include "ui/ui_manager.h"
#include "video/video_player.h"
#include "ui/ui_font_manager.h"
#include "video/video_surface.h"
#include "video/video_surface_streamer.h"
#include "data_readers/xml_cached_files_manager.h"

namespace {

// Whether every engine manager that exists so far is there.
int countManagers() {
    // Each comparison gives a bool that is promoted to int, so the sum is the number of live
    // managers: 0 when none exists. The parentheses are needed because + binds tighter than !=.
    return (QN::EngineNotificationDispatcher::getInstancePtr() != nullptr) +
           (QN::Benchmarker::getInstancePtr() != nullptr) + (QN::ObjectFactory::getInstancePtr() != nullptr) +
           (QN::LogSystem::getInstancePtr() != nullptr) + (QN::EngineAllocators::getInstancePtr() != nullptr) +
           (QN::LexBindedFunctionManager::getInstancePtr() != nullptr) +
           (QN::JobManager::getInstancePtr() != nullptr) + (QN::TimerManager::getInstancePtr() != nullptr) +
           (QN::FileSystem::getInstancePtr() != nullptr) + (QN::TextManager::getInstancePtr() != nullptr) +
           (QN::ConfigManager::getInstancePtr() != nullptr) + (QN::RenderSystem::getInstancePtr() != nullptr) +
           (QN::TextureManager::getInstancePtr() != nullptr) +
           (QN::SpriteManager<QN::Sprite>::getInstancePtr() != nullptr) +
           (QN::SpriteManager<QN::FastSprite>::getInstancePtr() != nullptr) + (QN::ResourceGroupManager::getInstancePtr() != nullptr) +
           (QN::InputManager::getInstancePtr() != nullptr) + (QN::UIManager::getInstancePtr() != nullptr) +
           (QN::XmlCachedFilesManager::getInstancePtr() != nullptr) +
           (QN::ParticleSystem::getInstancePtr() != nullptr) +
           (QN::UIFontManager::getInstancePtr() != nullptr) +
           (QN::VideoSurfaceStreamer::getInstancePtr() != nullptr) +
           (QN::VideoPlayer::getInstancePtr() != nullptr);
}
// Must equal the number of terms in the sum above, so a manager added there raises this too. The
// sound manager is not in the sum; its own test checks its creation and its end.
constexpr int kManagerCount = 23;

// The frame hooks replace the base versions without calling them, so an ordinary frame here leaves
// only a name in the list. A test that wants the base drawing calls it with the qualified name
// Application::onRenderLoading.
class RecordingApplication : public Application {
public:
    RecordingApplication() = default;

    void onUpdate() override { calls.push_back("update"); }
    void onRender() override { calls.push_back("render"); }
    void onUpdateLoading() override { calls.push_back("updateLoading"); }
    void onRenderLoading() override { calls.push_back("renderLoading"); }
    void onShutdown() override {
        calls.push_back("shutdown");
        // Counted inside the hook, because after terminate returns the managers are gone and the
        // order could no longer be seen.
        managersAtShutdown = countManagers();
        jobsAtShutdown = QN::JobManager::getInstance()->getJobCount();
    }

    std::vector<std::string> calls;
    int managersAtShutdown = 0;
    // Starts at a value no test expects, so a shutdown hook that never ran cannot pass for one
    // that found 0 jobs.
    size_t jobsAtShutdown = 99;
};

// Atomic because the test sets it while the job reads it from another thread. Each test clears it
// before starting its job, since an earlier test leaves it true.
std::atomic<bool> gReleaseJob{false};
// Keeps its job unfinished until the flag is set, which holds the application in its loading state
// for as long as a test needs.
void blockingJob() {
    while (!gReleaseJob.load()) QN::sleep(1);
}

// Builds a fresh application for each test and tears it down afterwards, also when an assertion
// ended the test early.
class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The render device needs a GL context; SDL's offscreen driver gives one anywhere.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // Set before the application exists, so that everything start-up loads is looked for in
        // the test media.
        QN::FileSystem::setContentDirectory(QN_TEST_MEDIA_DIR);
        mApp = new RecordingApplication();
        // The constructor has already created the input manager, and the devices are not
        // initialised yet, so every poll the tests count goes to the scripted source.
        QN::InputManager::getInstance()->setSource(&mSource);
        mApp->initDevices();
    }
    void TearDown() override {
        // A test that terminates the application itself deletes it and sets the pointer to null,
        // which keeps this from ending it a second time.
        if (mApp != nullptr) {
            mApp->terminate();
            delete mApp;
        }
    }

    RecordingApplication* mApp = nullptr;
    // A member of the fixture, so it outlives the application, which is deleted in TearDown while
    // the input manager may still point here.
    ScriptedInputSource mSource;
};

TEST_F(ApplicationTest, StartUpCreatesTheManagersAndActivates) {
    EXPECT_EQ(countManagers(), kManagerCount);
    EXPECT_EQ(mApp->mInitialized, 1);
    EXPECT_EQ(mApp->mActive, 1);
    EXPECT_EQ(mApp->mQuit, 0);
    EXPECT_TRUE(mApp->getName().empty());
    EXPECT_EQ(mApp->mWindowInfo->mCustomCursor, 0);
    EXPECT_EQ(QN::ConfigManager::getInstance()->getVertexFormat(), 21);
    EXPECT_TRUE(QN::Benchmarker::getInstance()->isEnabled());
    EXPECT_NE(QN::EngineAllocators::getInstance()->getStackAllocator(), nullptr);
    // The texts are loaded and the file locations of the platform are known.
    EXPECT_GT(QN::TextManager::getInstance()->getTextCount(), 0u);
    // The UI manager's four commands are registered.
    for (const char* name : {"hide", "hideForcibly", "show", "showForcibly"}) {
        EXPECT_NE(QN::LexBindedFunctionManager::getInstance()->findFunction(name), nullptr) << name;
    }
    // The part before the colon picks one of the commands checked above, and the rest is its
    // argument, here a widget path.
    QN::LexBindedFunction* command = QN::createLexBindedFunction("hide:menu/window");
    ASSERT_NE(command, nullptr);
    command->call();  // no widget by that path: nothing happens
    // The created command belongs to the caller.
    delete command;
}

TEST_F(ApplicationTest, DevicesGiveTheRenderSystemItsDeviceAndTheTexturesTheirs) {
    QN::RenderSystem* render = QN::RenderSystem::getInstancePtr();
    ASSERT_NE(render, nullptr);
    ASSERT_NE(render->getDevice(), nullptr);
    // The global accessor and the render system must hand out the same device.
    EXPECT_EQ(QN::getRenderDevice(), render->getDevice());
    // The first reset made the scene texture at the window's size (no window: the
    // smallest back buffer), in the texture manager of the start-up.
    QN::Texture* scene = render->getSceneTexture();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getUsage(), QN::TU_RENDER_TEXTURE);
    EXPECT_TRUE(scene->isReady());
}

TEST_F(ApplicationTest, BaseLoadingFrameBeginsUploadsAndPresents) {
    QN::RenderSystem* render = QN::RenderSystem::getInstance();
    // A new empty texture is not ready until a frame begins, which makes it a probe for the upload
    // step.
    QN::Texture* waiting = QN::TextureManager::getInstance()->createEmptyTexture(4, 4, QN::TF_A8R8G8B8);
    ASSERT_FALSE(waiting->isReady());
    // Read before the frame and compared as a difference, because start-up may have presented
    // already.
    const int presents = render->getDevice()->statistics().presents;
    // The qualified call skips the recording override and runs the base loading frame itself.
    mApp->Application::onRenderLoading();
    EXPECT_EQ(render->getDevice()->statistics().presents, presents + 1);
    EXPECT_FALSE(render->isFrameBegun());
    EXPECT_TRUE(waiting->isReady());
    // The test takes a reference of its own and gives it back through the manager.
    waiting->addRef();
    QN::TextureManager::getInstance()->releaseTexture(waiting);
}

// Repeats the base set-up instead of calling it, because the window size must be filled in after
// construction and before the devices are initialised. TearDown is inherited.
class ApplicationWindowTest : public ApplicationTest {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        QN::FileSystem::setContentDirectory(QN_TEST_MEDIA_DIR);
        mApp = new RecordingApplication();
        QN::InputManager::getInstance()->setSource(&mSource);
        // A window of the demo's workspace size: one pixel per workspace unit.
        mApp->getWindowInfo()->mWndWidth = 1366;
        mApp->getWindowInfo()->mWndHeight = 768;
        mApp->initDevices();
        // The loading frame is read after it is presented, from the scene texture.
        QN::RenderSystem::getInstance()->setSceneTextureForced(true);
    }
};

// The loading frame's two white lines, "FPS ..." from row 0 and "Loading..." from row 20,
// in the system font of the demo media, while a job runs.
TEST_F(ApplicationWindowTest, LoadingFrameWritesTheFrameRateAndLoadingLines) {
    ASSERT_NE(mApp->getSystemFont(), nullptr);
    const QN::Font::Glyph* glyph = mApp->getSystemFont()->getGlyph('L');
    ASSERT_NE(glyph, nullptr);
    const int lineHeight = static_cast<int>(glyph->height);
    ASSERT_GT(lineHeight, 4);
    // The second line starts at row 20, so a taller font would run the two lines into each other
    // and the row checks below would mean nothing.
    ASSERT_LE(lineHeight, 20);
    gReleaseJob = false;
    QN::Job* job = QN::JobManager::getInstance()->addJob(new QN::Function<QN::Dummy>(&blockingJob));
    job->start();
    mApp->update();
    // The first frame uploads the font's image; the second draws with it.
    mApp->Application::onRenderLoading();
    mApp->Application::onRenderLoading();
    // Released before any assertion on the picture, so a failed check cannot leave the job
    // blocked.
    gReleaseJob = true;
    while (!job->isFinished()) QN::sleep(1);

    QN::RenderSystem* render = QN::RenderSystem::getInstance();
    QN::Texture* scene = render->getSceneTexture();
    const int width = 120;
    // Leaves one empty line height below the second text line. With a line height of 16 this is 52
    // rows: text in 0 to 15, a gap in 16 to 19, text in 20 to 35 and nothing in 36 to 51.
    const int height = 20 + 2 * lineHeight;
    ASSERT_GE(static_cast<int>(scene->getHeight()), height) << scene->getWidth() << "x" << scene->getHeight();
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(render->getDevice()->readPixels(scene->getHandle()->getSurfaceLevel(0), 0, 0, width, height, pixels));
    ASSERT_EQ(pixels.size(), static_cast<size_t>(width * height));
    // Counts the pixels that are not black in rows top up to, but not including, bottom. An empty
    // range gives 0, so with a line height of 20 the gap check passes by itself.
    auto litIn = [&](int top, int bottom) {
        int lit = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < width; ++x) {
                // The pixels lie row by row, and the mask drops the top byte so that only the
                // three colour channels decide whether a pixel is lit.
                const uint32_t p = pixels[static_cast<size_t>(y * width + x)] & 0x00FFFFFFu;
                if (p == 0) continue;
                ++lit;
                // White text: grey levels only.
                EXPECT_EQ(p & 0xFF, (p >> 8) & 0xFF) << x << "," << y;
                // Equal channels also let softened glyph edges through: 0x808080 passes, 0x80FF80
                // does not.
                EXPECT_EQ(p & 0xFF, (p >> 16) & 0xFF) << x << "," << y;
            }
        }
        return lit;
    };
    // A lower bound rather than an exact count, since the frame rate text differs from run to run.
    EXPECT_GT(litIn(0, lineHeight), 30);
    EXPECT_GT(litIn(20, 20 + lineHeight), 30);
    EXPECT_EQ(litIn(lineHeight, 20), 0);
    EXPECT_EQ(litIn(20 + lineHeight, height), 0);
}

TEST_F(ApplicationTest, FramesRunOnlyWhileInitialisedAndActive) {
    mApp->update();
    mApp->render();
    EXPECT_EQ(mApp->calls, (std::vector<std::string>{"update", "render"}));
    // One update polls each device once, and render adds no poll.
    EXPECT_EQ(mSource.mouseReads, 1);
    EXPECT_EQ(mSource.keyboardReads, 1);

    mApp->calls.clear();
    mApp->deactivate();
    mApp->update();
    mApp->render();
    EXPECT_TRUE(mApp->calls.empty());
    // Still the count from the first update: an inactive application does not poll its input
    // either.
    EXPECT_EQ(mSource.mouseReads, 1);

    mApp->activate();
    // Activated again first, so the cleared flag is the only thing left that can stop the frame.
    mApp->mInitialized = 0;
    mApp->update();
    mApp->render();
    EXPECT_TRUE(mApp->calls.empty());
}

TEST_F(ApplicationTest, WhileAJobRunsTheLoadingHooksDrawAndInputStillPolls) {
    gReleaseJob = false;
    QN::Job* job = QN::JobManager::getInstance()->addJob(new QN::Function<QN::Dummy>(&blockingJob));
    job->start();
    mApp->update();
    mApp->render();
    // A running job swaps both hooks of the frame, not just the drawing one.
    EXPECT_EQ(mApp->calls, (std::vector<std::string>{"updateLoading", "renderLoading"}));
    EXPECT_EQ(mSource.mouseReads, 1);

    gReleaseJob = true;
    while (!job->isFinished()) QN::sleep(1);
    mApp->calls.clear();
    mApp->update();
    mApp->render();
    EXPECT_EQ(mApp->calls, (std::vector<std::string>{"update", "render"}));
    // The finished job has left the manager by now, so the job pointer is not used after the wait
    // above.
    EXPECT_EQ(QN::JobManager::getInstance()->getJobCount(), 0u);
}

TEST_F(ApplicationTest, QueuedMovieHoldsTheGameHooksAndDrawsItsOwnFrames) {
    QN::VideoPlayer* player = mApp->getVideoPlayer();
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(player->playMovie("movie_intro_xml"), 0);
    QN::RenderSystem* render = QN::RenderSystem::getInstance();
    // Taken after the movie is queued, so the difference below covers just the three frames of the
    // loop.
    const int presents = render->getDevice()->statistics().presents;
    for (int i = 0; i < 3; ++i) {
        mApp->update();
        mApp->render();
    }
    // Input still polls; the game's update and render wait while the movie draws and presents.
    EXPECT_TRUE(mApp->calls.empty());
    EXPECT_EQ(mSource.mouseReads, 3);
    // One present for each render, made by the movie since the recording hooks draw nothing.
    EXPECT_EQ(render->getDevice()->statistics().presents, presents + 3);
    EXPECT_EQ(player->getCurrentIndex(), 0);
    // The shutdown ends the playing movie before the managers it uses go.
}

TEST_F(ApplicationTest, ShutdownDeletesEveryManagerAfterTheGameHook) {
    gReleaseJob = false;
    QN::Job* job = QN::JobManager::getInstance()->addJob(new QN::Function<QN::Dummy>(&blockingJob));
    job->start();
    // Must come before terminate, which waits for the job and would otherwise never return.
    gReleaseJob = true;  // the shutdown joins it first
    mApp->terminate();
    EXPECT_EQ(mApp->calls, (std::vector<std::string>{"shutdown"}));
    EXPECT_EQ(mApp->managersAtShutdown, kManagerCount);
    // Zero inside the hook shows that the job was joined before the game's own shutdown ran, not
    // merely before the managers went.
    EXPECT_EQ(mApp->jobsAtShutdown, 0u);
    EXPECT_EQ(mApp->mInitialized, 0);
    EXPECT_EQ(countManagers(), 0);
    delete mApp;
    mApp = nullptr;
}

TEST_F(ApplicationTest, SoundManagerUpdatesWithTheFramesAndFollowsActivation) {
    QN::SoundManager* sound = QN::SoundManager::getInstancePtr();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->getMasterGain(), 1.0f);
    // A sound that cannot be found still gets a source, which the frames' updates free
    // on the seventh.
    const int handle = sound->playSound("no_such_sound_ogg");
    // On a machine where sound does not start, the checks of sources and tones are skipped, while
    // the gain and shutdown checks still run.
    if (sound->isInitialized()) {
        ASSERT_NE(handle, 0);
        for (int frame = 0; frame < 6; ++frame) mApp->update();
        // After six updates the source is still there; the next one removes it.
        EXPECT_NE(sound->getSource(handle), nullptr);
        mApp->update();
        EXPECT_EQ(sound->getSource(handle), nullptr);
    }
    // The demo's test tones come from the packed content with their exact lengths.
    struct Tone {
        const char* name;
        int channels, frames, blocks;
    };
    // The lengths sit on either side of a block edge: 8192 frames fill one block and 8193 need a
    // second. The stereo tones give the same counts, so a block is measured in frames and not in
    // single samples.
    for (const Tone& tone : {Tone{"tone_8192_mono_ogg", 1, 8192, 1}, Tone{"tone_8193_mono_ogg", 1, 8193, 2},
                             Tone{"tone_8192_stereo_ogg", 2, 8192, 1}, Tone{"tone_8193_stereo_ogg", 2, 8193, 2}}) {
        if (!sound->isInitialized()) break;
        // Adds the tone's name to any failure message in this pass of the loop.
        SCOPED_TRACE(tone.name);
        QN::SoundResource* resource = sound->getResource(sound->loadSound(QN::SoundParams(tone.name, 0, 1.0f, false, 0)));
        ASSERT_NE(resource, nullptr);
        EXPECT_EQ(resource->getStream().getChannels(), tone.channels);
        EXPECT_EQ(resource->getStream().getTotalFrames(), tone.frames);
        EXPECT_EQ(resource->getBufferCount(), tone.blocks);
    }
    mApp->deactivate();
    // Deactivation mutes through the master gain, and activation must bring back the earlier value
    // of 1.
    EXPECT_EQ(sound->getMasterGain(), 0.0f);
    mApp->activate();
    EXPECT_EQ(sound->getMasterGain(), 1.0f);
    mApp->terminate();
    EXPECT_EQ(QN::SoundManager::getInstancePtr(), nullptr);
    delete mApp;
    mApp = nullptr;
}

TEST_F(ApplicationTest, VideoStreamerFollowsActivationAndOpensTheDemoClips) {
    QN::VideoSurfaceStreamer* streamer = QN::VideoSurfaceStreamer::getInstancePtr();
    ASSERT_NE(streamer, nullptr);
    EXPECT_TRUE(streamer->isApplicationActive());
    mApp->deactivate();
    EXPECT_FALSE(streamer->isApplicationActive());
    mApp->activate();
    EXPECT_TRUE(streamer->isApplicationActive());
    // For a clip that must not open, the sizes are placeholders that are never compared.
    struct Clip {
        const char* name;
        bool opens;
        float width, height;
    };
    // Coded sizes: whole 16 x 16 blocks.
    for (const Clip& clip : {Clip{"intro_ogv", true, 320, 240}, Clip{"bench_640x360_ogv", true, 640, 368},
                             Clip{"chroma444_ogv", false, 0, 0}, Clip{"intro_track_ogg", false, 0, 0}}) {
        QN::VideoSurface* surface = streamer->createSurface(clip.name);
        EXPECT_EQ(surface != nullptr, clip.opens) << clip.name;
        // A refused clip gives null, so there is nothing to measure or release.
        if (surface == nullptr) continue;
        EXPECT_EQ(surface->getVideoSize().x, clip.width) << clip.name;
        EXPECT_EQ(surface->getVideoSize().y, clip.height) << clip.name;
        EXPECT_FLOAT_EQ(surface->getFrameRate(), 25.0f) << clip.name;
        // Each opened surface goes back to the streamer before the next clip is tried.
        EXPECT_EQ(streamer->releaseSurface(surface), 0);
    }
}

}  // namespace
