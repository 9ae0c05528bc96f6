// A window built from a UI script drawn on the offscreen device: a label, a transparent
// label and a button over a sprite; a click driven through the input devices calls the
// button's command and plays the click sound on the loopback device.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "drawing/fast_sprite.h"
#include "input/input_manager.h"
#include "foundation/lex_binder.h"
#include "scripted_input_source.h"
#include "sound_fixture.h"
#include "text_fixture.h"
#include "foundation/timer_manager.h"
#include "ui/ui_controller.h"
#include "ui/ui_font_manager.h"
#include "ui/ui_manager.h"
#include "ui/ui_scroll_area.h"
#include "ui/ui_sprite.h"
#include "ui/ui_widget.h"
#include "ui_fixture.h"

namespace {

using QN::UIWidget;

// Widgets built from a script end hidden; each one that shows has its own idle state.
const char* const kWindow = R"(
local function idle(id)
    return { { id = "onIdle", propertyChanges = { { target = id, property = "transparency", value = 1 } } } }
end
window = { id = "win", class = "UIWidget", initialState = "onIdle", customClientRect = { 0, 0, 16, 16 },
    states = idle("win"),
    childs = {
        { id = "title", class = "UILabel", text = "aa", font = "pix_fnt", color = { 255, 255, 255, 255 },
          size = { 16, 2 }, states = idle("title") },
        { id = "ghost", class = "UILabel", text = "aa", font = "pix_fnt", position = { 0, 3 }, size = { 16, 2 },
          states = idle("ghost") },
        { id = "ok", class = "UIButton", position = { 4, 8 }, font = "pix_fnt", text = "a", color = { 255, 0, 0, 255 },
          states = idle("ok"),
          childs = { { id = "bg", class = "UISprite", imagename = "pix_sprites", tablename = "square",
                       states = idle("bg") } },
          events = { { element = "ok", slot = "clicked", command = "record:ok" } } } } }
)";

// Builds the managers a window needs over scripted input, a fake clock and a loopback sound
// device, then loads the window from files added in memory. A test changes the input source or a
// widget, calls frame() to let time and input reach the UI, and calls draw() to get pixels it can
// read by row or by point.
class UIRenderTest : public texttest::TextRenderFixture {
protected:
    void SetUp() override {
        TextRenderFixture::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be asked for
        // here before anything is built on the device.
        if (IsSkipped()) return;
        whiteAtlas("pix", 16, 16);
        // Character 97 is "a", a 2 x 2 glyph, so the text "aa" covers four pixels in a row.
        addFile("pix_fnt", "Image = \"pix\"\nCharList = { { 97, 0, 0, 2, 2 } }\n");
        // Drawn 1 right of its widget: the sprite's own position is an offset.
        addFile("pix_sprites", "square = { Image0 = \"pix\", SrcRect0 = { 0, 0, 4, 4 }, Size = { 4, 4 }, Pos = { 1, 0 } }\n");
        addFile("window_ui", kWindow);
        addFile("button_clicked_sound", soundgen::encodeOggVorbis(soundtest::recipe("tone", 1, 22050, 441.0f, 0.5f)));
        mBinders = std::make_unique<QN::LexBindedFunctionManager>();
        // The window's command "record:ok" arrives here as a call with "ok". The binder keeps a
        // pointer to mRecorder, so TearDown drops the binders while the recorder still exists.
        mBinders->registerFunction(
            "record", new QN::LexBinder1<const std::string&, uitest::Recorder>(&mRecorder, &uitest::Recorder::record));
        mTimer = std::make_unique<QN::TimerManager>(QN::CounterSource{&uitest::fakeRead, &uitest::fakeFrequency});
        mSounds = std::make_unique<QN::SoundManager>();
        mInput = std::make_unique<QN::InputManager>(nullptr, &mSource);
        mInput->initDevices();
        mFonts = std::make_unique<QN::UIFontManager>();
        mUI = std::make_unique<QN::UIManager>();
        // The window is loaded last, once its files, fonts, sounds and command binding are in
        // place.
        mWindowWidget = mUI->loadUI("window_ui", "window", nullptr, "default");
    }
    // The reverse of the order in SetUp, with the UI before the managers it uses. After a skipped
    // SetUp the pointers are null and reset() does nothing.
    void TearDown() override {
        mUI.reset();
        mFonts.reset();
        mInput.reset();
        mSounds.reset();
        mTimer.reset();
        mBinders.reset();
        TextRenderFixture::TearDown();
    }
    // One tick is a microsecond, so 0.05 s adds 50000. The timer goes first and the input second,
    // so the UI update sees this frame's time and pointer.
    void frame(float dt = 0.05f) {
        uitest::fakeTicks() += static_cast<int64_t>(dt * 1000000.0f);
        mTimer->update();
        mInput->update();
        mUI->update();
    }
    // Draws without moving the clock, so a test can draw twice in the same state.
    void draw() {
        drawFrame([this] { mUI->render(); });
    }

    soundtest::LoopbackDevice mLoopback;
    std::unique_ptr<QN::LexBindedFunctionManager> mBinders;
    uitest::Recorder mRecorder;
    std::unique_ptr<QN::TimerManager> mTimer;
    std::unique_ptr<QN::SoundManager> mSounds;
    ScriptedInputSource mSource;
    std::unique_ptr<QN::InputManager> mInput;
    std::unique_ptr<QN::UIFontManager> mFonts;
    std::unique_ptr<QN::UIManager> mUI;
    // A plain pointer into the UI's tree; a test that destroys the window must not use it
    // afterwards.
    UIWidget* mWindowWidget = nullptr;
};

TEST_F(UIRenderTest, ALabelAndAButtonOverItsSprite) {
    if (IsSkipped()) return;
    ASSERT_NE(mWindowWidget, nullptr);
    draw();
    EXPECT_EQ(row(0), "1111000000000000");
    // No colour: fully transparent text.
    EXPECT_EQ(row(3), "0000000000000000");
    // The button is at x = 4 and the sprite's offset adds 1, so the 4 x 4 square covers columns 5
    // to 8 and rows 8 to 11.
    EXPECT_EQ(row(8), "0000011110000000");
    EXPECT_EQ(row(11), "0000011110000000");
    // The caption, centred in the button's box over the sprite.
    EXPECT_EQ(pixel(5, 9), 0xFF0000u);
    // The 2 x 2 glyph in the 4 x 4 box at (4, 8) starts at 4 + (4 - 2) / 2 = 5 and 8 + 1 = 9. The
    // sprite's offset does not move it.
    EXPECT_EQ(pixel(6, 10), 0xFF0000u);
    EXPECT_EQ(pixel(7, 9), 0xFFFFFFu);
    EXPECT_EQ(row(12), "0000000000000000");
    auto* bg = static_cast<QN::UISprite*>(mWindowWidget->findChild("bg"));
    // Drawing must leave the sprite's own offset as it was; a widget position written into it
    // would shift the next frame.
    EXPECT_EQ(bg->getSprite()->getPosition(), QN::Vector2<float>(1, 0));
}

TEST_F(UIRenderTest, ATintIsAppliedToTheBaseColourEveryFrame) {
    if (IsSkipped()) return;
    mWindowWidget->findChild("bg")->setColor(QN::Color(128, 128, 128, 255));
    draw();
    const uint32_t first = pixel(8, 11);
    draw();
    // If the tint were multiplied into the stored colour, the second draw would give about 64
    // instead of 128. The point (8, 11) is a corner of the square that the caption leaves free.
    EXPECT_EQ(pixel(8, 11), first);
    EXPECT_NEAR(static_cast<int>(first & 0xFF), 128, 2);
}

TEST_F(UIRenderTest, AHidingWindowFadesItsSpriteAndLabel) {
    if (IsSkipped()) return;
    mWindowWidget->hide();
    // 0.1 s of the 0.25 s hide state leaves a third of the alpha: 1 - 0.1 / 0.15.
    frame(0.1f);
    draw();
    // A third of 255 is 85, for the sprite and the label alike: the window's alpha reaches its
    // children.
    EXPECT_NEAR(static_cast<int>(pixel(8, 11) & 0xFF), 85, 3);
    EXPECT_NEAR(static_cast<int>(pixel(0, 0) & 0xFF), 85, 3);
    // Now 0.2 s have passed, more than the 0.15 s of the fade, so the alpha is 0.
    frame(0.1f);
    draw();
    EXPECT_EQ(pixel(8, 11), 0u);
    EXPECT_EQ(row(0), "0000000000000000");
}

TEST_F(UIRenderTest, ShownWindowsAreDrawnInTheOrderOfTheirLatestShow) {
    if (IsSkipped()) return;
    addFile("stack_ui", R"(
        local function window(id, color)
            return { id = id, class = "UISprite", imagename = "pix_sprites", tablename = "square", color = color,
                     states = { { id = "onIdle", propertyChanges = { { target = id, property = "transparency", value = 1 } } } } }
        end
        red = window("red", { 255, 0, 0, 255 })
        green = window("green", { 0, 255, 0, 255 }))");
    // The first window's title covers (2, 1), the point read below, so that window has to go.
    mUI->destroyWidget(mWindowWidget);
    UIWidget* red = mUI->loadUI("stack_ui", "red", nullptr, "default");
    UIWidget* green = mUI->loadUI("stack_ui", "green", nullptr, "default");
    struct Step {
        UIWidget* shown;
        uint32_t colour;
    };
    // Both squares cover the same pixels, so the colour tells which is on top. The third step
    // shows red again while it is still shown, and that alone must raise it.
    for (const Step& step : {Step{red, 0xFF0000u}, Step{green, 0x00FF00u}, Step{red, 0xFF0000u}}) {
        step.shown->showForcibly();
        draw();
        EXPECT_EQ(pixel(2, 1), step.colour);
    }
    // Hidden at once, the top window no longer covers the other.
    red->hideForcibly();
    draw();
    EXPECT_EQ(pixel(2, 1), 0x00FF00u);
}

TEST_F(UIRenderTest, AClickThroughTheInputDevicesRunsTheCommandAndPlaysTheSound) {
    if (IsSkipped()) return;
    ASSERT_TRUE(mSounds->isInitialized());
    EXPECT_LT(soundtest::level(soundtest::render(*mSounds, 2205)), 0.001);
    mSource.frame.x = 6;
    mSource.frame.y = 10;
    // The pointer comes to rest over the button before the press.
    frame();
    mSource.frame.button0 = true;
    frame();
    EXPECT_EQ(mUI->getController()->getConsumed(), 1);
    frame();
    UIWidget* ok = mWindowWidget->findChild("ok");
    EXPECT_EQ(mUI->getCapturedWidget(), ok);
    // The press is consumed and the capture taken, but the command waits for the release.
    EXPECT_TRUE(mRecorder.calls.empty());
    mSource.frame.button0 = false;
    frame();
    EXPECT_EQ(mRecorder.calls, std::vector<std::string>{"ok"});
    EXPECT_EQ(mUI->getCapturedWidget(), nullptr);
    EXPECT_GT(soundtest::level(soundtest::render(*mSounds, 2205)), 0.05);
    // A release away from the button after a press on it clicks nothing.
    mSource.frame.button0 = true;
    // Two frames held, as in the first click, so the button has the capture before the pointer
    // leaves it.
    frame();
    frame();
    mSource.frame.x = 14;
    frame();
    mSource.frame.button0 = false;
    frame();
    // The one call is still that of the first click.
    EXPECT_EQ(mRecorder.calls.size(), 1u);
}

// A sprite half outside a scroll area's viewport is cut at the viewport's edge, and
// scrolled into it is drawn whole.
TEST_F(UIRenderTest, AScrollAreaClipsItsChildrenToTheViewport) {
    if (IsSkipped()) return;
    addFile("clip_ui", R"(
        local function idle(id)
            return { { id = "onIdle", propertyChanges = { { target = id, property = "transparency", value = 1 } } } }
        end
        window = { id = "clip", class = "UIWidget", initialState = "onIdle", states = idle("clip"), childs = {
            { id = "area", class = "UIScrollArea", position = { 0, 2 }, orientation = "hor", size = { 6, 8 },
              states = idle("area"),
              childs = { { id = "sq", class = "UISprite", imagename = "pix_sprites", tablename = "square",
                           position = { 3, 0 }, states = idle("sq") } } } } })");
    mUI->destroyWidget(mWindowWidget);
    UIWidget* window = mUI->loadUI("clip_ui", "window", nullptr, "default");
    auto* area = static_cast<QN::UIScrollArea*>(window->findChild("area"));
    ASSERT_NE(area, nullptr);
    // The first update measures the content and sets the clip.
    frame();
    draw();
    // The square starts at 3 + 1 = 4 and the viewport ends at x = 6, so columns 4 and 5 remain.
    // Scrolled by 2 it starts at 2 and fits whole.
    for (int y = 2; y < 6; ++y) EXPECT_EQ(row(y), "0000110000000000") << y;
    EXPECT_EQ(row(6), "0000000000000000");
    area->scrollTo(2);
    frame();
    draw();
    for (int y = 2; y < 6; ++y) EXPECT_EQ(row(y), "0011110000000000") << y;
}

}  // namespace
