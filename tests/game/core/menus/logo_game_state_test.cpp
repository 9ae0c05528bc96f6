// The logo sequence over logo lists and pictures served from memory: its timings, the
// skips a click or a key makes, the fade, where the pictures are read from and how they
// are fitted to the 1366 x 768 workspace, and the lists and pictures that are broken.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app_state_manager.h"
#include "application.h"
#include "drawing/render_system.h"
#include "drawing/sprite.h"
#include "drawing/sprite_manager.h"
#include "drawing/texture_manager.h"
#include "foundation/config_manager.h"
#include "foundation/engine_allocators.h"
#include "image_writers.h"
#include "input/input_manager.h"
#include "log_capture.h"
#include "memory_files.h"
#include "menu_window_fixture.h"
#include "menus/logo_game_state.h"
#include "render_system_fixture.h"
#include "scripted_input_source.h"

namespace {

constexpr int kWidth = 1366;
constexpr int kHeight = 768;
constexpr float kDt = 0.05f;
constexpr int kEscape = 27, kEnter = 13, kSpace = 32;

std::string flatPng(uint32_t width, uint32_t height, uint8_t r, uint8_t g, uint8_t b) {
    imagegen::RgbaImage image(width, height);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = image.at(x, y);
            p[0] = r;
            p[1] = g;
            p[2] = b;
            p[3] = 255;
        }
    }
    imagegen::PngOptions options;
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(imagegen::encodePng(image, options, bytes, error)) << error;
    return std::string(bytes.begin(), bytes.end());
}

class LogoGameStateTest : public ::testing::Test {
protected:
    void SetUp() override { mAllocators.createAllocators(); }
    void TearDown() override {
        mStates.reset();
        if (mRender) mRender->releaseRenderData();
        mSprites.reset();
        mTextures.reset();
        mRender.reset();
        mInput.reset();
        mConfig.reset();
        QN::setWindowClientSizeSource(nullptr, nullptr);
    }

    void addList(const std::string& text) { mFiles.add(HOG::LogoGameState::kListPath, text); }
    void addPicture(const std::string& path, uint32_t width = 8, uint32_t height = 8) {
        mFiles.add(path, flatPng(width, height, 0x20, 0x80, 0xE0));
    }
    // The managers and the states, the logos first, so they are entered at once.
    void start(const char* language = "en") {
        mFiles.add("/config.lua", std::string("config = { platforms = { { name = \"pc\", directories = {}, "
                                              "resolution = { 1366, 768 } } }, currentPlatform = \"pc\", "
                                              "currentLanguage = \"") +
                                      language + "\" }");
        mConfig = std::make_unique<QN::ConfigManager>();
        QN::setWindowClientSizeSource(&mWindowWidth, &mWindowHeight);
        mInput = std::make_unique<QN::InputManager>(nullptr, &mSource);
        mInput->initDevices();
        mTextures = std::make_unique<QN::TextureManager>();
        mSprites = std::make_unique<QN::SpriteManager<QN::Sprite>>();
        mStates = std::make_unique<HOG::AppStateManager>();
        mLogos = new HOG::LogoGameState();
        mStates->addState(mLogos);
        mStates->addState(new menutest::NamedState("MainMenu"));
    }
    // The same with the render system the fade and the pictures are drawn with; false
    // without GL.
    bool startDrawing() {
        start();
        mRender = rendertest::startOffscreenDrawing(kWidth, kHeight, mWindowInfo);
        return mRender != nullptr;
    }

    bool inLogos() const { return std::string(mStates->getCurrentState()->getName()) == "LogoGameState"; }
    // One frame: the input polled, then the current state's update, as the application runs it.
    void frame(bool down = false, std::vector<int> keys = {}) {
        mSource.frame.button0 = down;
        mSource.frame.keys = std::move(keys);
        mInput->update();
        HOG::IAppState* current = mStates->getCurrentState();
        if (current->mLoaded != 0) current->update(kDt);
    }
    // Frames until the current logo has been shown that long.
    void playTo(float seconds) {
        while (inLogos() && mLogos->getLogos()[mLogos->getCurrent()].elapsed < seconds - kDt / 2) frame();
    }
    // A button or keys held for a frame and let go in the next, when the logo has been
    // shown `seconds`.
    void releaseAt(float seconds, bool button, std::vector<int> keys = {}) {
        playTo(seconds - kDt);
        frame(button, keys);
        frame();
    }
    float fadeNow() {
        mLogos->render();
        return mRender->mFade;
    }

    // With the log system the captures record from.
    testfiles::MemoryFileSystem mFiles;
    QN::EngineAllocators mAllocators;
    std::unique_ptr<QN::ConfigManager> mConfig;
    int32_t mWindowWidth = kWidth;
    int32_t mWindowHeight = kHeight;
    ScriptedInputSource mSource;
    std::unique_ptr<QN::InputManager> mInput;
    std::unique_ptr<QN::TextureManager> mTextures;
    std::unique_ptr<QN::SpriteManager<QN::Sprite>> mSprites;
    WindowInfo mWindowInfo;
    std::unique_ptr<QN::RenderSystem> mRender;
    std::unique_ptr<HOG::AppStateManager> mStates;
    HOG::LogoGameState* mLogos = nullptr;
};

// A click or a key cuts a skippable logo short only after min(duration / 3, 0.5) s, and
// a logo that is not skippable takes none; the frame of the release still adds its time.
TEST_F(LogoGameStateTest, ASkipIsTakenOnlyPastItsThreshold) {
    struct Case {
        const char* what;
        float duration;
        int esc;
        float releasedAt;
        bool button;
        std::vector<int> keys;
        bool skipped;
    };
    const Case cases[] = {
        {"a click at 0.4 s of a 4 s logo", 4.0f, 1, 0.4f, true, {}, false},
        {"a click at 0.6 s of a 4 s logo", 4.0f, 1, 0.6f, true, {}, true},
        {"a click at 0.35 s of a 1.2 s logo", 1.2f, 1, 0.35f, true, {}, false},
        {"a click at 0.45 s of a 1.2 s logo", 1.2f, 1, 0.45f, true, {}, true},
        {"Escape at 0.6 s", 4.0f, 1, 0.6f, false, {kEscape}, true},
        {"Enter at 0.6 s", 4.0f, 1, 0.6f, false, {kEnter}, true},
        {"Space at 0.6 s", 4.0f, 1, 0.6f, false, {kSpace}, true},
        {"another key at 0.6 s", 4.0f, 1, 0.6f, false, {'A'}, false},
        {"a click at 2 s of a logo that is not skippable", 4.0f, 0, 2.0f, true, {kEscape}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        addList("<root><a name=\"a.png\" duration=\"" + std::to_string(c.duration) + "\" esc=\"" +
                std::to_string(c.esc) + "\"/><b name=\"b.png\" duration=\"4\" esc=\"1\"/></root>");
        addPicture("/pc_logo/a.png");
        addPicture("/pc_logo/b.png");
        start();
        ASSERT_EQ(mLogos->getLogos().size(), 2u);
        releaseAt(c.releasedAt, c.button, c.keys);
        EXPECT_EQ(mLogos->getCurrent(), c.skipped ? 1 : 0);
        // The next logo has only the time of the frame that skipped to it.
        if (c.skipped) {
            EXPECT_FLOAT_EQ(mLogos->getLogos()[1].elapsed, kDt);
        }
    }
}

// A click and Escape let go in one frame skip once: the second skip sees the next logo at
// its start.
TEST_F(LogoGameStateTest, AClickAndAKeyInOneFrameSkipOneLogo) {
    addList(
        "<root><a name=\"a.png\" duration=\"4\" esc=\"1\"/><b name=\"b.png\" duration=\"4\" esc=\"1\"/>"
        "<c name=\"c.png\" duration=\"4\" esc=\"1\"/></root>");
    for (const char* name : {"/pc_logo/a.png", "/pc_logo/b.png", "/pc_logo/c.png"}) addPicture(name);
    start();
    releaseAt(1.0f, true, {kEscape});
    EXPECT_EQ(mLogos->getCurrent(), 1);
}

// Each logo runs its time and the next follows; after the last the main menu is entered and
// the logos are let go.
TEST_F(LogoGameStateTest, TheLogosRunInOrderAndHandOverToTheMainMenu) {
    addList(
        "<root><a name=\"a.png\" duration=\"0.52\"/><!-- no logo --><b name=\"b.png\" duration=\"1.03\" "
        "esc=\"1\" localized=\"0\"/></root>");
    addPicture("/pc_logo/a.png");
    addPicture("/pc_logo/b.png");
    start();
    ASSERT_EQ(mLogos->getLogos().size(), 2u);
    EXPECT_FLOAT_EQ(mLogos->getLogos()[0].duration, 0.52f);
    EXPECT_EQ(mLogos->getLogos()[0].skippable, 0u);
    EXPECT_EQ(mLogos->getLogos()[1].skippable, 1u);
    EXPECT_EQ(mSprites->getSpriteCount(), 2u);
    int frames = 0;
    while (inLogos() && frames < 100) {
        frame();
        ++frames;
    }
    // At 0.05 s a frame the first is over in frame 11, whose time the second starts with, and
    // that one in frame 31.
    EXPECT_EQ(frames, 31);
    EXPECT_STREQ(mStates->getCurrentState()->getName(), "MainMenu");
    EXPECT_FALSE(mLogos->isListLoaded());
    EXPECT_TRUE(mLogos->getLogos().empty());
    EXPECT_EQ(mSprites->getSpriteCount(), 0u);
}

// A second's fade in and a second's fade out: a 1.2 s logo peaks at 0.36, a 4 s one is at
// full brightness from 1 s to 3 s.
TEST_F(LogoGameStateTest, TheFadeFollowsTheLogosTime) {
    struct Case {
        float duration;
        float at;
        float fade;
    };
    const Case cases[] = {{1.2f, 0.6f, 0.36f}, {1.2f, 0.3f, 0.27f}, {4.0f, 0.5f, 0.5f},
                          {4.0f, 2.0f, 1.0f},  {4.0f, 3.5f, 0.5f},  {4.0f, 3.9f, 0.1f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.duration) + " s at " + std::to_string(c.at));
        TearDown();
        SetUp();
        addList("<root><a name=\"a.png\" duration=\"" + std::to_string(c.duration) + "\"/></root>");
        addPicture("/pc_logo/a.png");
        if (!startDrawing()) return;
        playTo(c.at);
        EXPECT_NEAR(fadeNow(), c.fade, 1e-3f);
    }
    // Leaving for the menu sets the screen back to full brightness.
    playTo(3.9f);
    EXPECT_LT(fadeNow(), 1.0f);
    mStates->setState("MainMenu");
    EXPECT_FLOAT_EQ(mRender->mFade, 1.0f);
}

// A picture fills the workspace's height and is centred across it: 800 x 600 is drawn
// 1024 x 768 from x = 171 on 1366 x 768.
TEST_F(LogoGameStateTest, APictureFillsTheHeightAndIsCentred) {
    addList("<root><a name=\"wide.png\" duration=\"4\"/></root>");
    mFiles.add("/pc_logo/wide.png", flatPng(800, 600, 0x20, 0x80, 0xE0));
    if (!startDrawing()) return;
    const QN::Sprite* sprite = mLogos->getLogos()[0].sprite;
    ASSERT_NE(sprite, nullptr);
    EXPECT_FLOAT_EQ(sprite->getSize().x, 1024.0f);
    EXPECT_FLOAT_EQ(sprite->getSize().y, 768.0f);
    EXPECT_FLOAT_EQ(sprite->getPosition().x, 171.0f);
    EXPECT_FLOAT_EQ(sprite->getPosition().y, 0.0f);

    mTextures->uploadTextures();
    mRender->beginFrame();
    mRender->clear(0, 0, 0, 0);
    mLogos->render();
    mRender->flush();
    for (int y : {1, 384, 766}) {
        EXPECT_EQ(rendertest::framePixel(*mRender, 169, y), 0x000000u) << y;
        EXPECT_EQ(rendertest::framePixel(*mRender, 172, y), 0x2080E0u) << y;
        EXPECT_EQ(rendertest::framePixel(*mRender, 1193, y), 0x2080E0u) << y;
        EXPECT_EQ(rendertest::framePixel(*mRender, 1196, y), 0x000000u) << y;
    }
    mRender->endScene();
}

// Localised pictures are read from the language's folder, or for the language "local"
// from the localisation folder itself; the others from the logo folder.
TEST_F(LogoGameStateTest, PicturesAreReadFromTheirLanguagesFolder) {
    struct Case {
        const char* name;
        bool localized;
        const char* language;
        const char* path;
    };
    const Case cases[] = {
        {"title.png", true, "local", "/pc_localization/title.png"},
        {"title.png", true, "en", "/pc_localization/en/title.png"},
        {"title.png", true, "ru", "/pc_localization/ru/title.png"},
        {"studio.png", false, "en", "/pc_logo/studio.png"},
        {"studio.png", false, "local", "/pc_logo/studio.png"},
        {"sub/studio.png", false, "en", "/pc_logo/sub/studio.png"},
        {"../studio.png", false, "en", ""},
        {"sub/../../studio.png", true, "en", ""},
        {"..", false, "en", ""},
        {"/etc/studio.png", false, "en", ""},
        {"\\studio.png", false, "en", ""},
        {"c:studio.png", false, "en", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " in " + c.language);
        EXPECT_EQ(HOG::LogoGameState::picturePath(c.name, c.localized, c.language), c.path);
    }

    // In the running state: the English picture, of its own size, is the one shown.
    addList("<root><a name=\"title.png\" duration=\"3\" localized=\"1\"/></root>");
    mFiles.add("/pc_localization/title.png", flatPng(16, 16, 1, 2, 3));
    mFiles.add("/pc_localization/en/title.png", flatPng(32, 16, 1, 2, 3));
    start("en");
    ASSERT_EQ(mLogos->getLogos().size(), 1u);
    ASSERT_NE(mLogos->getLogos()[0].sprite, nullptr);
    EXPECT_FLOAT_EQ(mLogos->getLogos()[0].sprite->getSize().x, 1536.0f);
}

// Broken pictures: one that is missing, cannot be decoded or has a refused name is logged
// and left out; one that is no PNG keeps its time on a black screen.
TEST_F(LogoGameStateTest, MissingDamagedAndRefusedPicturesAreLeftOut) {
    LogCapture log;
    addList(
        "<root><a name=\"missing.png\" duration=\"4\"/><b name=\"../up.png\" duration=\"4\"/>"
        "<c name=\"damaged.png\" duration=\"4\"/><d name=\"text.png\" duration=\"2\"/>"
        "<e name=\"good.png\" duration=\"1\"/><f duration=\"1\"/></root>");
    mFiles.add("/up.png", flatPng(8, 8, 1, 2, 3));
    std::string damaged = flatPng(8, 8, 1, 2, 3);
    damaged.resize(40);
    mFiles.add("/pc_logo/damaged.png", damaged);
    mFiles.add("/pc_logo/text.png", "not a picture");
    addPicture("/pc_logo/good.png");
    start();
    ASSERT_EQ(mLogos->getLogos().size(), 2u);
    EXPECT_EQ(mLogos->getLogos()[0].sprite, nullptr);
    EXPECT_FLOAT_EQ(mLogos->getLogos()[0].duration, 2.0f);
    EXPECT_NE(mLogos->getLogos()[1].sprite, nullptr);
    EXPECT_TRUE(log.contains("Logo picture refused: ../up.png"));
    int leftOut = 0;
    for (const std::string& line : log.lines()) leftOut += line.find("the logo is left out") != std::string::npos;
    EXPECT_EQ(leftOut, 3);
}

// Without a list, or with one that does not parse, the menu comes on the first update
// (logged); an empty list is no list of logos.
TEST_F(LogoGameStateTest, AMissingMalformedOrEmptyListGoesStraightToTheMainMenu) {
    for (const char* list : {static_cast<const char*>(nullptr), "", "<root/>", "<other><a name=\"a.png\"/></other>",
                             "<root><a name=\"a.png\" duration=\"4\"></root>"}) {
        SCOPED_TRACE(list != nullptr ? list : "no list");
        TearDown();
        SetUp();
        LogCapture log;
        mFiles.remove(HOG::LogoGameState::kListPath);
        if (list != nullptr) addList(list);
        addPicture("/pc_logo/a.png");
        start();
        EXPECT_EQ(log.contains("Failed to load logo.xml"), list == nullptr);
        bool parseFailure = false;
        for (const std::string& line : log.lines()) parseFailure |= line.rfind("Failed to parse XML: logo.xml", 0) == 0;
        EXPECT_EQ(parseFailure, list != nullptr && std::string(list).find("</root>") != std::string::npos);
        EXPECT_TRUE(mLogos->getLogos().empty());
        EXPECT_TRUE(inLogos());
        frame();
        EXPECT_STREQ(mStates->getCurrentState()->getName(), "MainMenu");
    }
}

}  // namespace
