// Sprite, label and button widgets: translated texts, fonts and presets, the sprite's
// own position and colour, button slots.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "drawing/fast_sprite.h"
#include "foundation/function.h"
#include "drawing/sprite_manager.h"
#include "ui/callback_list.h"
#include "ui/text_manager.h"
#include "ui/ui_button.h"
#include "ui_fixture.h"
#include "ui/ui_font.h"
#include "ui/ui_font_manager.h"
#include "ui/ui_label.h"
#include "ui/ui_sprite.h"

namespace {

using QN::UILabel;
using QN::UISprite;
using QN::Vector2;

// Gives the tests a small set of in-memory files: one translation, two fonts and one preset. The
// labels reach the fonts by file name and the translation by its key, so the names used in the
// tests have to match those added here.
class UIWidgetsTest : public uitest::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        mFiles.add("/loc/strings.xml",
                   "<root><s><text>HELLO</text><translate>Hallo</translate></s></root>", "strings_xml", "xx");
        // The file must be added before this call, which reads the translations for the language
        // it was added under.
        mTexts.load("xx");
        mFiles.add("/fonts/one_fnt", "Image = \"none\"\nCharList = { { 97, 0, 0, 5, 9 } }\n", "one_fnt");
        mFiles.add("/fonts/system_font_fnt", "Image = \"none\"\nCharList = { { 97, 0, 0, 3, 9 } }\n", "system_font_fnt");
        mFiles.add("/fonts/presets_lua",
                   "red = { font = \"one_fnt\", halign = 2, valign = 1, xcoeff = 1.5, wordWrap = 1, "
                   "color = { 255, 0, 0, 255 } }\n",
                   "presets_lua");
        mFonts = std::make_unique<QN::UIFontManager>();
    }
    // The order matters: the widgets go first, because labels hold references to fonts and give
    // them back to the font manager, which must still exist then.
    void TearDown() override {
        mUI.reset();
        mFonts.reset();
        UITest::TearDown();
    }
    QN::TextManager mTexts;
    std::unique_ptr<QN::UIFontManager> mFonts;
};

TEST_F(UIWidgetsTest, LabelTexts) {
    struct Case {
        const char* text;
        std::u16string shown;
    };
    // A leading "#" marks a translation key, and an unknown key shows "!ERROR!" in place of the
    // text. A lone "#" has no key behind it and is shown as it is, and so is text without the
    // mark.
    const Case cases[] = {
        {"#", u"#"}, {"#HELLO", u"Hallo"}, {"#NOPE", u"!ERROR!"}, {"plain", u"plain"}, {"", u""},
    };
    for (const Case& c : cases) {
        UILabel label("l", nullptr);
        label.setText(c.text);
        EXPECT_EQ(label.getText(), c.shown) << c.text;
    }
}

TEST_F(UIWidgetsTest, LabelKeysPresetsAndFontReferences) {
    // Keys take effect in the order they are written, so those after `fontPreset` override single
    // values of the preset. `sizeof` names another widget, here one defined earlier, and takes
    // over its size. The last label names a preset file but no entry in it.
    auto* w = loadWindow(R"({ id = "win", class = "UIWidget", childs = {
        { id = "box", class = "UIWidget", childs = { { id = "inner", class = "UIWidget", position = { 0, 0 } } } },
        { id = "plain", class = "UILabel", text = "#HELLO", size = { 40, 10 } },
        { id = "preset", class = "UILabel", fontPreset = "presets_lua:red", halign = 0 },
        { id = "both", class = "UILabel", fontPreset = "presets_lua:red", font = "system_font_fnt",
          color = { 1, 2, 3, 4 }, sizeof = "plain" },
        { id = "broken", class = "UILabel", fontPreset = "presets_lua", pixelPrecision = 0 } } })");
    auto* plain = static_cast<UILabel*>(w->findChild("plain"));
    auto* preset = static_cast<UILabel*>(w->findChild("preset"));
    auto* both = static_cast<UILabel*>(w->findChild("both"));
    auto* broken = static_cast<UILabel*>(w->findChild("broken"));
    EXPECT_EQ(plain->getText(), u"Hallo");
    EXPECT_EQ(plain->getSize(), Vector2<float>(40, 10));
    // Without a colour a label's text is fully transparent.
    EXPECT_EQ(plain->getTextColor().argb, 0u);
    ASSERT_NE(plain->getFont(), nullptr);
    // A label with neither a font nor a preset falls back to the system font.
    EXPECT_EQ(plain->getFont()->getName(), "system_font_fnt");
    EXPECT_EQ(preset->getFont()->getName(), "one_fnt");
    EXPECT_EQ(preset->getHAlign(), 0);  // the key after the preset wins
    EXPECT_EQ(preset->getVAlign(), 1);
    EXPECT_TRUE(preset->getWordWrap());
    EXPECT_FLOAT_EQ(preset->getXCoeff(), 1.5f);
    EXPECT_EQ(preset->getTextColor().argb, QN::Color(255, 0, 0, 255).argb);
    // The preset's font and colour have both given way to the keys that follow it.
    EXPECT_EQ(both->getFont()->getName(), "system_font_fnt");
    EXPECT_EQ(both->getTextColor().argb, QN::Color(1, 2, 3, 4).argb);
    EXPECT_EQ(both->getSize(), Vector2<float>(40, 10));
    // A preset reference without ":" and an entry name cannot be resolved, so the label gets the
    // system font. Its remaining keys are still read, as the next check shows.
    EXPECT_EQ(broken->getFont()->getName(), "system_font_fnt");
    EXPECT_FALSE(broken->getPixelPrecision());
    // The font replaced by the "font" key was given back: each font is held once per
    // label that shows it.
    EXPECT_EQ(preset->getFont()->getRefCount(), 1);
    // Held by "plain", "both" and "broken". "both" took the preset's font first and gave it back,
    // which leaves "preset" as the one holder of the other font.
    EXPECT_EQ(plain->getFont()->getRefCount(), 3);
    mUI->destroyWidget(w);
    // The count is read after one more frame. With the window gone, both fonts have lost their
    // last reference and left the manager.
    frame();
    EXPECT_EQ(mFonts->getFontCount(), 0u);
}

TEST_F(UIWidgetsTest, LabelsConsumeNothing) {
    UILabel label("l", nullptr);
    label.setProcessMessageReturnValue(5);
    // A label answers 0 even with a return value set, so a message passes through it to whatever
    // lies below. The plain widget returns the value it was given.
    EXPECT_EQ(label.processMessage(1), 0);
    QN::UIWidget plain("w", nullptr);
    plain.setProcessMessageReturnValue(5);
    EXPECT_EQ(plain.processMessage(1), 5);
}

TEST_F(UIWidgetsTest, SpriteOwnershipAndSize) {
    // Fonts would draw through it; these tests draw nothing.
    auto mSprites = std::make_unique<QN::SpriteManager<QN::FastSprite>>();
    QN::FastSprite* first = mSprites->createSprite(nullptr);
    first->setSize({8, 4});
    QN::FastSprite* second = mSprites->createSprite(nullptr);
    QN::FastSprite* kept = mSprites->createSprite(nullptr);
    {
        // The last argument makes the widget the owner of the sprite. Its size is taken over from
        // the sprite at this point.
        UISprite sprite("s", first, nullptr, true);
        EXPECT_EQ(sprite.getSize(), Vector2<float>(8, 4));
        // The size is scaled per axis: 8 * 2 = 16 and 4 * 0.5 = 2.
        sprite.setScale({2, 0.5f});
        EXPECT_EQ(sprite.getSize(), Vector2<float>(16, 2));
        // Setting the owned sprite again must not give it back first, or the widget would be left
        // with a deleted one. The count of 3 shows that it was kept.
        sprite.setSprite(first, true);  // the same again: kept
        EXPECT_EQ(mSprites->getSpriteCount(), 3u);
        sprite.setSprite(second, true);  // the first goes back
        EXPECT_EQ(mSprites->getSpriteCount(), 2u);
        EXPECT_EQ(sprite.getSize(), Vector2<float>(16, 2));  // the size stays
        // Taking the sprite away gives the owned one back as well: the count falls from 2 to 1,
        // and `kept` is what remains.
        sprite.setSprite(nullptr, false);
        EXPECT_EQ(mSprites->getSpriteCount(), 1u);
        sprite.setSprite(kept, false);
    }
    // Not owned: still there.
    EXPECT_EQ(mSprites->getSpriteCount(), 1u);
}

TEST_F(UIWidgetsTest, SpriteKeysOnAWidgetWithoutASprite) {
    auto* w = loadWindow(R"({ id = "s", class = "UISprite", size = { 10, 20 }, scale = { 2, 3 }, color = { 1, 2, 3, 4 } })");
    auto* sprite = static_cast<UISprite*>(w);
    EXPECT_EQ(sprite->getSprite(), nullptr);
    // Size and scale are the widget's own and work without a sprite: 10 * 2 = 20 and 20 * 3 = 60.
    EXPECT_EQ(sprite->getSize(), Vector2<float>(20, 60));
    EXPECT_EQ(sprite->getType(), QN::UIWidget::kTypeSprite);
}

TEST_F(UIWidgetsTest, ButtonSlotsAndDuplicateConnects) {
    QN::UIButton button("b", nullptr);
    struct Count {
        int runs = 0;
        void run() { ++runs; }
    } count;
    auto* function = new QN::Function<Count>(&count, &Count::run);
    EXPECT_EQ(button.connect("clicked", function), 1);
    // The same function again is accepted with 1 but not stored twice, so one click runs it once.
    EXPECT_EQ(button.connect("clicked", function), 1);
    EXPECT_EQ(button.getListeners()->size(), 1u);
    // Another slot deletes the function (the leak check sees it otherwise).
    EXPECT_EQ(button.connect("pressed", new QN::Function<Count>(&count, &Count::run)), 0);
    EXPECT_EQ(button.processMessage(QN::kUIEventClick), 1);
    EXPECT_EQ(button.processMessage(QN::kUIEventWheelForward), 0);
    // A click only queues the function; it runs when the controller works through its queue. The
    // counts are therefore read after this call.
    controller()->runQueuedCommands();
    EXPECT_EQ(count.runs, 1);
    // Cleared and given one other function: only that one runs.
    button.getListeners()->clear();
    Count other;
    button.connect("clicked", new QN::Function<Count>(&other, &Count::run));
    button.click();
    controller()->runQueuedCommands();
    EXPECT_EQ(count.runs, 1);
    EXPECT_EQ(other.runs, 1);
    // A button deleted with a click still queued leaves nothing behind in the queue.
    auto* doomed = new QN::UIButton("d", nullptr);
    doomed->click();
    delete doomed;
    EXPECT_EQ(mUI->getQueuedCommandCount(), 0u);
}

}  // namespace
