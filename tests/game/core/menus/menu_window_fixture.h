#pragma once

// The menu windows over the built media's content: their real UI scripts, scenes, texts
// and samples, with a UI manager fed by a scripted mouse on the 1366 x 768 workspace, the
// application states the windows switch between, player profiles in a temporary folder
// and a sound manager on OpenAL's loopback device.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../../engine/src/ui/ui_fixture.h"
#include "app_state_manager.h"
#include "application.h"
#include "content_io/file_system.h"
#include "data_readers/xml_cached_files_manager.h"
#include "drawing/fast_sprite.h"
#include "drawing/render_system.h"
#include "drawing/sprite.h"
#include "drawing/sprite_manager.h"
#include "drawing/texture_manager.h"
#include "foundation/config_manager.h"
#include "foundation/engine_allocators.h"
#include "foundation/lex_binder.h"
#include "foundation/log_system.h"
#include "foundation/timer_manager.h"
#include "input/input_manager.h"
#include "log_capture.h"
#include "menus/authors_movie.h"
#include "plain_app_state.h"
#include "profile_system.h"
#include "render_system_fixture.h"
#include "scene/scene_globals.h"
#include "scripted_input_source.h"
#include "sound_fixture.h"
#include "temp_directory.h"
#include "ui/text_manager.h"
#include "ui/ui_font_manager.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace menutest {

// A state that only has a name.
class NamedState : public HOG::IAppState {
public:
    explicit NamedState(const char* name) : mName(name) {}
    const char* getName() const override { return mName; }
    void update(float) override {}
    void render() override {}
    void load() override {}
    void unload() override {}
    void onActivate() override {}
    void onDeactivate() override {}

private:
    const char* mName;
};

class MenuWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Scenes load as in the game (the credits' among them), sprite tables through the
        // cache of XML files, whatever an earlier test left the mode at.
        mSavedRuntimeMode = SG::runtimeMode;
        SG::runtimeMode = 1;
        mAllocators.createAllocators();
        QN::FileSystem::setContentDirectory(QN_TEST_MEDIA_DIR);
        mFileSystem = std::make_unique<QN::FileSystem>();
        mConfig = std::make_unique<QN::ConfigManager>();
        mFileSystem->reloadLocations();
        QN::setWindowClientSizeSource(&mWidth, &mHeight);
        mBinders = std::make_unique<QN::LexBindedFunctionManager>();
        mTimer = std::make_unique<QN::TimerManager>(QN::CounterSource{&uitest::fakeRead, &uitest::fakeFrequency});
        mInput = std::make_unique<QN::InputManager>(nullptr, &mMouse);
        mInput->initDevices();
        mSounds = std::make_unique<QN::SoundManager>();
        mTextures = std::make_unique<QN::TextureManager>();
        mSprites = std::make_unique<QN::SpriteManager<QN::FastSprite>>();
        mPlainSprites = std::make_unique<QN::SpriteManager<QN::Sprite>>();
        mFonts = std::make_unique<QN::UIFontManager>();
        mUI = std::make_unique<QN::UIManager>();
        mCache = std::make_unique<QN::XmlCachedFilesManager>();
        mTexts.load("en");
        mStates = std::make_unique<HOG::AppStateManager>();
        mStates->addState(new NamedState("MainMenu"));
        mStates->addState(new NamedState("Game"));
        mStates->addState(new HOG::AuthorsMovie());
        mProfiles = std::make_unique<HOG::ProfileSystem>(mFolder.path() + "/");
        ASSERT_TRUE(mProfiles->createProfile(u"Ann"));
    }
    void TearDown() override {
        destroyWindows();
        if (mRender) mRender->releaseRenderData();
        mStates.reset();
        mProfiles.reset();
        mUI.reset();
        mFonts.reset();
        mSprites.reset();
        mPlainSprites.reset();
        mTextures.reset();
        mRender.reset();
        mSounds.reset();
        mInput.reset();
        mCache.reset();
        QN::setWindowClientSizeSource(nullptr, nullptr);
        SG::runtimeMode = mSavedRuntimeMode;
    }
    // The windows under test go before the managers they use.
    virtual void destroyWindows() {}

    // A render system for the tests that look at what is drawn; false when there is no GL
    // (the test has ended then).
    bool startDrawing() {
        mRender = rendertest::startOffscreenDrawing(mWidth, mHeight, mWindowInfo);
        return mRender != nullptr;
    }
    uint32_t pixel(int x, int y) { return rendertest::framePixel(*mRender, x, y); }

    HOG::PlayerProfile& profile() { return *mProfiles->getCurrentProfile(); }
    const char* state() const { return mStates->getCurrentState()->getName(); }

    // One frame of dt seconds with the pointer at (x, y): the clock, the input, the UI and
    // the sounds; then the window under test (the owner's share).
    void frame(int x, int y, bool down, float dt = 1.0f / 60.0f) {
        mMouse.frame.x = x;
        mMouse.frame.y = y;
        mMouse.frame.button0 = down;
        uitest::fakeTicks() += static_cast<int64_t>(dt * 1000000.0f);
        mTimer->update();
        mInput->update();
        mUI->update();
        updateWindow(dt);
        mSounds->update();
    }
    virtual void updateWindow(float /*dt*/) {}
    void idle(int count, int x = 0, int y = 0) {
        for (int i = 0; i < count; ++i) frame(x, y, false);
    }
    // A press and release at (x, y), as a person clicks, and the frames a UI command
    // takes to run.
    void click(int x, int y) {
        frame(x, y, false);
        frame(x, y, true);
        frame(x, y, true);
        frame(x, y, false);
        frame(x, y, false);
    }

    QN::LogSystem mLog;
    QN::EngineAllocators mAllocators;
    testfiles::TempDirectory mFolder;
    std::unique_ptr<QN::FileSystem> mFileSystem;
    std::unique_ptr<QN::ConfigManager> mConfig;
    int32_t mWidth = 1366;
    int32_t mHeight = 768;
    std::unique_ptr<QN::LexBindedFunctionManager> mBinders;
    std::unique_ptr<QN::TimerManager> mTimer;
    ScriptedInputSource mMouse;
    std::unique_ptr<QN::InputManager> mInput;
    soundtest::LoopbackDevice mLoopback;
    std::unique_ptr<QN::SoundManager> mSounds;
    std::unique_ptr<QN::TextureManager> mTextures;
    std::unique_ptr<QN::SpriteManager<QN::FastSprite>> mSprites;
    std::unique_ptr<QN::SpriteManager<QN::Sprite>> mPlainSprites;
    std::unique_ptr<QN::UIFontManager> mFonts;
    std::unique_ptr<QN::UIManager> mUI;
    std::unique_ptr<QN::XmlCachedFilesManager> mCache;
    int mSavedRuntimeMode = 0;
    QN::TextManager mTexts;
    std::unique_ptr<HOG::AppStateManager> mStates;
    std::unique_ptr<HOG::ProfileSystem> mProfiles;
    WindowInfo mWindowInfo;
    std::unique_ptr<QN::RenderSystem> mRender;
};

}  // namespace menutest
