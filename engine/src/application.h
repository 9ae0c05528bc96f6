#pragma once

#include <cstdint>
#include <string>

#include "platform/window_handle.h"
#include "foundation/timer_manager.h"
#include "foundation/vector2.h"

namespace QN {
class ConfigManager;
class RenderSystem;
class Sprite;
class FastSprite;
template <typename T>
class SpriteManager;
class FileSystem;
class TextureManager;
class LogSystem;
class InputManager;
class ParticleSystem;
class ObjectFactory;
class JobManager;
class ResourceGroupManager;
class UIManager;
class LexBindedFunctionManager;
class SoundManager;
class XmlCachedFilesManager;
class VideoSurfaceStreamer;
class VideoPlayer;
class Font;
class EngineAllocators;
class Benchmarker;
namespace platform {
class MainWindow;
}
}  // namespace QN

// The window record: the entry point fills it when it creates the window; the render
// system sizes its back buffer from the client size.
struct WindowInfo {
    int32_t mWndWidth = 0;
    int32_t mWndHeight = 0;
    // Set: the game draws its own cursor, so the system one is hidden over the client area.
    int32_t mCustomCursor = 0;
    QN::platform::MainWindow* mWindow = nullptr;
    // The drawing surface of the window: the layer's handle of it.
    QN::platform::WindowHandle mDeviceContext = nullptr;
    // There is no module handle here; kept for the record's shape.
    void* mInstance = nullptr;
    // Written and read by nobody; kept for the record's shape.
    uint32_t mReserved = 0;
    // The framed style: visible, caption, system menu and minimise box.
    uint32_t mStyle = 0;
};

// The engine's application base: creates the managers in a fixed order, runs each
// frame's update and render for the message loop and deletes the managers at the end.
class Application {
public:
    virtual ~Application();

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Render device, then input devices; once the window exists.
    void initDevices();
    void update();
    void render();
    void activate();
    void deactivate();
    // The engine shutdown; once, after the message loop.
    void terminate();

    virtual void onUpdate() {}
    virtual void onRender() {}
    virtual void onInit() {}
    virtual void onShutdown() {}
    virtual void onUpdateLoading() {}
    virtual void onRenderLoading();
    virtual void onRenderScene(const QN::Vector2<float>& /*viewportSize*/, const QN::Vector2<float>& /*viewportOffset*/) {}
    virtual void onRenderOverlay(float /*scale*/) {}

    const std::string& getName() const { return mName; }
    WindowInfo* getWindowInfo() const { return mWindowInfo; }
    QN::Font* getSystemFont() const { return mSystemFont; }
    QN::VideoPlayer* getVideoPlayer() const { return mVideoPlayer; }
    // A queued movie holds the game's update and draws instead of it.
    bool isMoviePlaying() const;

    // The counter the next application's timer manager reads: the system's unless set.
    // End-to-end tests set one they advance by a fixed frame time.
    static void setTimerCounter(const QN::CounterSource& counter) { sTimerCounter = counter; }
    static void resetTimerCounter() { sTimerCounter = QN::systemCounter(); }

    std::string mName;
    uint8_t mActive = 0;
    uint8_t mInitialized = 0;
    uint8_t mQuit = 0;
    WindowInfo* mWindowInfo = nullptr;

protected:
    Application();

    // The engine start-up: every manager in order, then the file locations.
    void init();
    void shutdown();

    QN::ConfigManager* mConfigManager = nullptr;
    QN::RenderSystem* mRenderSystem = nullptr;
    QN::SpriteManager<QN::Sprite>* mSpriteManager = nullptr;
    QN::SpriteManager<QN::FastSprite>* mFastSpriteManager = nullptr;
    QN::FileSystem* mFileSystem = nullptr;
    QN::TextureManager* mTextureManager = nullptr;
    QN::LogSystem* mLogSystem = nullptr;
    QN::TimerManager* mTimerManager = nullptr;
    QN::InputManager* mInputManager = nullptr;
    QN::ParticleSystem* mParticleSystem = nullptr;
    QN::ObjectFactory* mObjectFactory = nullptr;
    QN::JobManager* mJobManager = nullptr;
    QN::ResourceGroupManager* mResourceGroupManager = nullptr;
    QN::UIManager* mUIManager = nullptr;
    QN::LexBindedFunctionManager* mBinderManager = nullptr;
    QN::SoundManager* mSoundManager = nullptr;
    QN::XmlCachedFilesManager* mXmlCache = nullptr;
    QN::VideoSurfaceStreamer* mVideoSurfaceStreamer = nullptr;
    QN::VideoPlayer* mVideoPlayer = nullptr;
    QN::Font* mSystemFont = nullptr;
    QN::EngineAllocators* mEngineAllocators = nullptr;
    QN::Benchmarker* mBenchmarker = nullptr;

private:
    static QN::CounterSource sTimerCounter;
};
