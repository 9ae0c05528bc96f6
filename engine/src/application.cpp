/*
 * Creates the engine's managers in a fixed order, runs them every frame and deletes them at the
 * end. The constructor makes the window record and calls init(), which ends by activating the
 * application; initDevices() follows once the window exists. update() and render() do nothing
 * unless mInitialized and mActive are both set, and each asks the job manager whether loading is
 * running before it takes the loading, movie or game path. terminate() must run before the object
 * is destroyed, because the destructor deletes only the window record.
 */
#include "application.h"

#include "foundation/benchmarker.h"
#include "foundation/config_manager.h"
#include "foundation/crash_handler.h"
#include "foundation/engine_allocators.h"
#include "drawing/fast_sprite.h"
#include "content_io/file_system.h"
#include "drawing/font.h"
#include "input/input_manager.h"
#include "foundation/job_manager.h"
#include "foundation/lex_binder.h"
#include "foundation/log_system.h"
#include "foundation/notification.h"
#include "foundation/object_factory.h"
#include "particles/particle_system.h"
#include "drawing/render_system.h"
#include "foundation/resource_group_manager.h"
#include "sound_system/sound_manager.h"
#include "drawing/sprite.h"
#include "drawing/sprite_manager.h"
#include "drawing/texture_manager.h"
#include "foundation/timer_manager.h"
#include "ui/text_manager.h"
#include "ui/ui_font_manager.h"
#include "ui/ui_manager.h"
#include "video/video_player.h"
#include "video/video_surface_streamer.h"
#include "data_readers/xml_cached_files_manager.h"

// Constant-initialised, so no static constructor can see it unset.
QN::CounterSource Application::sTimerCounter{&QN::platform::readCounter, &QN::platform::counterFrequency};

// The window record has to exist before init(), which hands out the addresses of its width and
// height. The text and config managers used after init() are created inside it.
Application::Application() {
    // The platform shows no fault box of its own; the crash handler reports instead.
    QN::installCrashHandler();
    mWindowInfo = new WindowInfo();
    mWindowInfo->mCustomCursor = 0;
    init();
    QN::TextManager::getInstance()->load();
    mConfigManager->setVertexFormat(21);
    mSystemFont = new QN::Font("system_font_fnt");
}

Application::~Application() {
    // The workspace mapping must not read a window record that is gone.
    QN::setWindowClientSizeSource(nullptr, nullptr);
    delete mWindowInfo;
    mWindowInfo = nullptr;
}

// The dispatcher is created first because activate() notifies through it at the end, and the log
// system comes before the first log line here. The managers made with a bare new are kept in no
// member; shutdown() finds them again through getInstancePtr().
void Application::init() {
    QN::EngineNotificationDispatcher::createInstance();
    mBenchmarker = new QN::Benchmarker();
    mObjectFactory = new QN::ObjectFactory();
    mLogSystem = new QN::LogSystem();

    QN::log("Init EngineAllocators ...");
    mEngineAllocators = new QN::EngineAllocators();
    mEngineAllocators->createAllocators();

    QN::log("Init LexBindedFunctionManager...");
    mBinderManager = new QN::LexBindedFunctionManager();
    QN::log("Init JobManager...");
    mJobManager = new QN::JobManager();
    QN::log("Init TimerManager...");
    mTimerManager = new QN::TimerManager(sTimerCounter);
    QN::log("Init FileSystem...");
    mFileSystem = new QN::FileSystem();
    QN::log("Init TextManager...");
    new QN::TextManager();
    QN::log("Init ConfigManager...");
    mConfigManager = new QN::ConfigManager();
    // Passes addresses, not values: the size is still zero here and is filled in with the window.
    // The record must therefore outlive this registration, which shutdown() and the destructor
    // withdraw.
    QN::setWindowClientSizeSource(&mWindowInfo->mWndWidth, &mWindowInfo->mWndHeight);

    // The device comes later, with the window (initDevices).
    QN::log("Init RenderSystem...");
    mRenderSystem = new QN::RenderSystem(this);

    QN::log("Init SoundManager...");
    // Receives the address of mActive, so activate() and deactivate() write the flag before they
    // call updateListenerGain().
    mSoundManager = new QN::SoundManager(&mActive);

    mResourceGroupManager = new QN::ResourceGroupManager();

    QN::log("Init ParticleSystem...");
    mParticleSystem = new QN::ParticleSystem();

    QN::log("Init InputManager...");
    mInputManager = new QN::InputManager(this);

    QN::log("Init SpriteManager...");
    mSpriteManager = new QN::SpriteManager<QN::Sprite>();
    mFastSpriteManager = new QN::SpriteManager<QN::FastSprite>();

    QN::log("Init TextureManager...");
    mTextureManager = new QN::TextureManager();

    QN::log("Init UIManager...");
    mUIManager = new QN::UIManager();

    QN::log("Init UIFontManager...");
    new QN::UIFontManager();

    QN::log("Init VideoSurfaceStreame...");
    mVideoSurfaceStreamer = new QN::VideoSurfaceStreamer();
    QN::log("Init VideoPlayer...");
    mVideoPlayer = new QN::VideoPlayer();

    mXmlCache = new QN::XmlCachedFilesManager();

    // Needs the config manager created above, which supplies the directories whose file lists are
    // loaded; without it only the built-in locations would be registered.
    mFileSystem->reloadLocations();
    mInitialized = 1;
    activate();
}

void Application::initDevices() {
    if (mRenderSystem != nullptr) mRenderSystem->init();
    if (mInputManager != nullptr) mInputManager->initDevices();
}

void Application::update() {
    if (mInitialized == 0 || mActive == 0) return;
    // The player goes first: a skip click or a finished movie hands the frame back now.
    if (mVideoPlayer != nullptr) mVideoPlayer->update();
    if (mTimerManager != nullptr) mTimerManager->update();
    if (mInputManager != nullptr) mInputManager->update();
    if (mParticleSystem != nullptr) mParticleSystem->update();
    if (mSoundManager != nullptr) mSoundManager->update();
    // A positive result means jobs are still running, so the frame ends in the loading hook.
    // Timers, input, particles and sound have been updated by then; the UI and the game have not.
    int running = mJobManager != nullptr ? mJobManager->update() : 0;
    if (running > 0) {
        onUpdateLoading();
        return;
    }
    // A queued movie holds the game; the UI may queue one, so the game asks again.
    if (mUIManager != nullptr && !isMoviePlaying()) mUIManager->update();
    if (!isMoviePlaying()) onUpdate();
}

void Application::render() {
    if (mInitialized == 0 || mActive == 0) return;
    // Asks again instead of reusing the answer update() got, so loading can end between the update
    // and the render of one frame.
    int running = mJobManager != nullptr ? mJobManager->update() : 0;
    if (running > 0) {
        onRenderLoading();
        return;
    }
    // A movie draws, composes and presents its own frame.
    if (isMoviePlaying()) {
        mVideoPlayer->render();
        return;
    }
    onRender();
}

bool Application::isMoviePlaying() const { return mVideoPlayer != nullptr && mVideoPlayer->isPlaying(); }

void Application::onRenderLoading() {
    // No device yet: nothing to draw into.
    if (mRenderSystem == nullptr || mRenderSystem->getDevice() == nullptr) return;
    mRenderSystem->beginFrame();
    if (mSystemFont != nullptr) {
        const float delta = mTimerManager != nullptr ? mTimerManager->getDelta() : 0.0f;
        const QN::Color white(1.0f, 1.0f, 1.0f, 1.0f);
        // A zero delta, as when there is no timer manager, shows 0 instead of dividing by zero; a
        // delta of 0.02 shows about 50.
        const std::string fps = QN::formatString("FPS %f", delta > 0.0f ? 1.0f / delta : 0.0f);
        mSystemFont->drawText(QN::Vector2<float>(0.0f, 0.0f), fps.c_str(), 1.0f, white);
        mSystemFont->drawText(QN::Vector2<float>(0.0f, 20.0f), "Loading...", 1.0f, white);
    }
    mRenderSystem->renderFrame();
    mRenderSystem->present();
}

// Only a change from inactive sends the notification, and it goes out before mActive is written. A
// repeated call sends none but still passes the state to the streamer and refreshes the gain.
void Application::activate() {
    if (mActive == 0) {
        QN::EngineNotificationDispatcher* dispatcher = QN::EngineNotificationDispatcher::getInstancePtr();
        if (dispatcher != nullptr) dispatcher->notify(QN::Notification(QN::Notification::kApplicationActivated));
    }
    mActive = 1;
    if (mVideoSurfaceStreamer != nullptr) mVideoSurfaceStreamer->setApplicationActive(true);
    if (mSoundManager != nullptr) mSoundManager->updateListenerGain();
}

void Application::deactivate() {
    if (mActive != 0) {
        QN::EngineNotificationDispatcher* dispatcher = QN::EngineNotificationDispatcher::getInstancePtr();
        if (dispatcher != nullptr) dispatcher->notify(QN::Notification(QN::Notification::kApplicationDeactivated));
    }
    mActive = 0;
    if (mVideoSurfaceStreamer != nullptr) mVideoSurfaceStreamer->setApplicationActive(false);
    if (mSoundManager != nullptr) mSoundManager->updateListenerGain();
}

void Application::terminate() { shutdown(); }

namespace {
// Takes the pointer by reference so that the member itself becomes null and later null checks see
// it. T must be a complete type for its destructor to run, hence the manager headers above; the
// class header only forward-declares them.
template <typename T>
void destroy(T*& pointer) {
    delete pointer;
    pointer = nullptr;
}
}  // namespace

// Jobs are dropped first, then onShutdown() runs while the managers still exist. It is a virtual
// call, so it belongs here and not in the base destructor, where a derived override would no
// longer be reached.
void Application::shutdown() {
    if (mJobManager != nullptr) mJobManager->deleteAll();
    onShutdown();
    mInitialized = 0;
    destroy(mSystemFont);
    if (mRenderSystem != nullptr) mRenderSystem->releaseRenderData();
    // The player gives its surfaces back before the streamer goes.
    destroy(mVideoPlayer);
    destroy(mVideoSurfaceStreamer);
    destroy(mUIManager);
    delete QN::UIFontManager::getInstancePtr();
    destroy(mParticleSystem);
    destroy(mSpriteManager);
    destroy(mFastSpriteManager);
    destroy(mTextureManager);
    destroy(mSoundManager);
    destroy(mRenderSystem);
    destroy(mResourceGroupManager);
    destroy(mInputManager);
    destroy(mConfigManager);
    QN::setWindowClientSizeSource(nullptr, nullptr);
    destroy(mFileSystem);
    delete QN::TextManager::getInstancePtr();
    destroy(mTimerManager);
    destroy(mJobManager);
    destroy(mObjectFactory);
    destroy(mLogSystem);
    destroy(mBinderManager);
    destroy(mXmlCache);
    destroy(mEngineAllocators);
    destroy(mBenchmarker);
    QN::EngineNotificationDispatcher::destroy();
}
