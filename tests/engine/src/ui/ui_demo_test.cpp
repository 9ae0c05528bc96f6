// The demo's UI scripts as built into the media folder: the first window in both
// languages, its instance and related window, and what its buttons do.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/config_manager.h"
#include "drawing/fast_sprite.h"
#include "drawing/sprite.h"
#include "content_io/file_system.h"
#include "foundation/lex_binder.h"
#include "log_capture.h"
#include "foundation/log_system.h"
#include "drawing/sprite_manager.h"
#include "drawing/texture_manager.h"
#include "foundation/timer_manager.h"
#include "ui/text_manager.h"
#include "ui/ui_button.h"
#include "ui/ui_font_manager.h"
#include "ui/ui_label.h"
#include "ui/ui_manager.h"
#include "ui_fixture.h"

namespace {

using QN::UIWidget;

// Runs the built scripts through real managers rather than files in memory, so a test fails when
// the shipped script and the engine disagree. loadDemo() picks the language and loads the window,
// text() reads a label, and click() presses a button and carries out what it queued.
class UIDemoTest : public ::testing::Test {
protected:
    // The order matters: the content directory is set before the file system is made, the
    // locations are reloaded once the config exists, and the UI manager comes last, over fonts,
    // sprites and textures that are already there.
    void SetUp() override {
        QN::FileSystem::setContentDirectory(QN_TEST_MEDIA_DIR);
        mFileSystem = std::make_unique<QN::FileSystem>();
        mConfig = std::make_unique<QN::ConfigManager>();
        mFileSystem->reloadLocations();
        mBinders = std::make_unique<QN::LexBindedFunctionManager>();
        // The scripts' setState lands in mStates instead of changing any state, so a test can
        // compare the strings the buttons pass.
        mBinders->registerFunction(
            "setState", new QN::LexBinder1<const std::string&, uitest::Recorder>(&mStates, &uitest::Recorder::record));
        // Nothing in these tests moves the fake counter, so no time passes while they run.
        mTimer = std::make_unique<QN::TimerManager>(QN::CounterSource{&uitest::fakeRead, &uitest::fakeFrequency});
        mTextures = std::make_unique<QN::TextureManager>();
        mSprites = std::make_unique<QN::SpriteManager<QN::FastSprite>>();
        mSceneSprites = std::make_unique<QN::SpriteManager<QN::Sprite>>();
        mFonts = std::make_unique<QN::UIFontManager>();
        mUI = std::make_unique<QN::UIManager>();
    }
    void TearDown() override {
        // Users go before what they use: widgets, then fonts, then sprites, then textures. The
        // timer, binders, config and file system follow as members, in reverse order of
        // declaration.
        mUI.reset();
        mFonts.reset();
        mSceneSprites.reset();
        mSprites.reset();
        mTextures.reset();
    }
    // The texts are loaded first, so the window is built with the requested language in place.
    UIWidget* loadDemo(const char* language) {
        mTexts.load(language);
        return mUI->loadUI("demo_window_ui", "demo_window", nullptr, "default");
    }
    // The cast is unchecked, so the name must belong to a label that exists under the given
    // widget.
    std::u16string text(UIWidget* window, const char* name) {
        return static_cast<QN::UILabel*>(window->findChild(name))->getText();
    }
    void click(UIWidget* window, const char* name) {
        static_cast<QN::UIButton*>(window->findChild(name))->click();
        // The click leaves its commands in the controller's queue; without this call the checks
        // after a click would not see their effect.
        static_cast<QN::UIPCController*>(mUI->getController())->runQueuedCommands();
    }

    QN::LogSystem mLog;
    std::unique_ptr<QN::FileSystem> mFileSystem;
    std::unique_ptr<QN::ConfigManager> mConfig;
    std::unique_ptr<QN::LexBindedFunctionManager> mBinders;
    uitest::Recorder mStates;
    std::unique_ptr<QN::TimerManager> mTimer;
    QN::TextManager mTexts;
    std::unique_ptr<QN::TextureManager> mTextures;
    std::unique_ptr<QN::SpriteManager<QN::FastSprite>> mSprites;
    std::unique_ptr<QN::SpriteManager<QN::Sprite>> mSceneSprites;
    std::unique_ptr<QN::UIFontManager> mFonts;
    std::unique_ptr<QN::UIManager> mUI;
};

TEST_F(UIDemoTest, TheFirstWindowInBothLanguages) {
    struct Case {
        const char* language;
        std::u16string title;
        std::u16string start;
    };
    const Case cases[] = {{"en", u"The Ember Vault", u"Start"}, {"ru", u"Хранилище углей", u"Начать"}};
    for (const Case& c : cases) {
        LogCapture log;
        UIWidget* window = loadDemo(c.language);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(text(window, "title"), c.title) << c.language;
        EXPECT_EQ(text(window->findChild("btn_start"), "caption"), c.start) << c.language;
        // The longer texts are not compared word for word, they only must not be the error marker.
        for (const char* label : {"body", "info_text"}) {
            EXPECT_NE(text(window, label), u"!ERROR!") << label;
        }
        for (const std::string& line : log.lines()) EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
        // The loop walks a copy of the list, so destroying windows cannot disturb it. The update
        // then gives the manager a frame before the next language loads.
        for (UIWidget* w : std::vector<UIWidget*>(mUI->getWindows())) mUI->destroyWidget(w);
        mUI->update();
    }
}

TEST_F(UIDemoTest, InstanceRelatedWindowAndButtons) {
    UIWidget* window = loadDemo("en");
    // One load brings four windows: the three related ones come first and the requested one is
    // last.
    ASSERT_EQ(mUI->getWindows().size(), 4u);
    UIWidget* help = mUI->getWindows()[0];
    EXPECT_EQ(help->getName(), "demo_help");
    EXPECT_EQ(mUI->getWindows()[1]->getName(), "demo_settings");
    EXPECT_EQ(mUI->getWindows()[2]->getName(), "demo_lists");
    EXPECT_EQ(mUI->getWindows()[3], window);
    UIWidget* info = window->findChild("info");
    ASSERT_NE(info, nullptr);
    EXPECT_NE(info->findChild("info_text"), nullptr);
    EXPECT_EQ(info->getPosition(), QN::Vector2<float>(300, 170));

    // No frame runs between this call and the checks, so full alpha has to be there at once.
    window->showForcibly();
    EXPECT_EQ(window->findChild("title")->getAlpha(), 1.0f);
    EXPECT_EQ(window->findChild("btn_start_bg")->getAlpha(), 1.0f);
    auto* caption = static_cast<QN::UILabel*>(window->findChild("btn_start")->findChild("caption"));
    EXPECT_EQ(caption->getAlpha(), 1.0f);
    EXPECT_NE(caption->getFont(), nullptr);
    EXPECT_EQ(caption->getTextColor().argb, 0xFFFFFFFFu);
    EXPECT_EQ(caption->getSize(), QN::Vector2<float>(160, 48));
    EXPECT_EQ(caption->getParent()->getChildren().back(), caption);
    click(window, "btn_start");
    EXPECT_EQ(mStates.calls, std::vector<std::string>{"MainMenu"});
    click(window, "btn_help");
    EXPECT_EQ(mUI->getTopShownWindow(), help);
    // While the help window is on top, the button beneath it cannot be reached; closing help makes
    // it reachable again. click() calls the button directly, so only these two checks cover
    // reachability.
    EXPECT_FALSE(mUI->isWidgetReachable(window->findChild("btn_close")));
    click(help, "help_ok");
    EXPECT_FALSE(help->isVisible());
    EXPECT_TRUE(mUI->isWidgetReachable(window->findChild("btn_close")));
    click(window, "btn_close");
    EXPECT_FALSE(window->isVisible());
}

}  // namespace
