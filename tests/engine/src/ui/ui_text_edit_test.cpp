// Text edit: typing, Backspace, Delete and the arrows at the cursor, maxLength, the filter
// of special characters, Return's callbacks, the caption's sizing and centring, the blink,
// and disabled edits.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/function.h"
#include "foundation/lex_binder.h"
#include "text_fixture.h"
#include "ui/callback_list.h"
#include "ui/ui_font.h"
#include "ui/ui_font_manager.h"
#include "ui/ui_label.h"
#include "ui/ui_text_edit.h"
#include "ui_fixture.h"

namespace {

using QN::UITextEdit;
using QN::Vector2;

// Key codes as makeKeyEvent takes them, not characters: 37, 39 and 46 would read as '%', an
// apostrophe and '.' in ASCII. The character a key yields travels apart from its code, through
// press.
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kReturn = 13;
constexpr uint8_t kLeft = 37;
constexpr uint8_t kRight = 39;
constexpr uint8_t kDelete = 46;
// The virtual-key code of the ';' key, which yields whatever character the test sets.
constexpr uint8_t kPunctuationKey = 0xBA;
// A widget shows again after a hide only through an idle state of its own.
std::string idleState(const std::string& name) {
    // The fragment ends in a comma so that more keys can follow it. When none do, as in loadEdit
    // with no extra keys, Lua accepts the comma before the closing brace.
    return "states = { { id = \"onIdle\", propertyChanges = { { target = \"" + name +
           "\", property = \"transparency\", value = 1 } } } }, ";
}
const std::string kWindowKeys = "id = \"win\", class = \"UIWidget\", size = { 800, 600 }, " + idleState("win");

class UITextEditTest : public uitest::UITest {
protected:
    // In each list entry the last two numbers are the glyph's width and height. 'm' (109) is 8 by
    // 12, so an edit with maxLength 4 comes out about 32 wide and 12 high in
    // CaptionSizesAndCentresTheEdit.
    void SetUp() override {
        UITest::SetUp();
        // 'm' is the widest glyph and the tallest.
        mFiles.add("/fonts/edit_fnt",
                   "Image = \"none\"\nCharList = { { 97, 0, 0, 5, 9 }, { 109, 0, 0, 8, 12 }, { 124, 0, 0, 2, 10 } }\n",
                   "edit_fnt");
        mFiles.add("/fonts/system_font_fnt", "Image = \"none\"\nCharList = { { 97, 0, 0, 3, 9 } }\n",
                   "system_font_fnt");
        mFonts = std::make_unique<QN::UIFontManager>();
        useScriptedInput();
    }
    // The order matters: captions point to fonts, so the UI is dropped while the font manager
    // still stands, and the base fixture is torn down last.
    void TearDown() override {
        mUI.reset();
        mFonts.reset();
        UITest::TearDown();
    }

    // A fresh manager for each case of a table.
    void renewManager() {
        // The explicit reset destroys the old manager before the new one is built. Assigning alone
        // would construct the second while the first was still alive.
        mUI.reset();
        mUI = std::make_unique<QN::UIManager>();
    }
    // A shown window holding the edit "edit" at (100, 50) with the given extra keys.
    UITextEdit* loadEdit(const std::string& keys = "") {
        // The extra keys go last inside the edit's table, so callers write them as "name = value"
        // without a leading comma. Null comes back when the window does not load, hence the
        // ASSERT_NE after each call.
        QN::UIWidget* window = loadWindow("{ " + kWindowKeys +
                                          "childs = { { id = \"edit\", class = "
                                          "\"UITextEdit\", position = { 100, 50 }, font = \"edit_fnt\", " +
                                          idleState("edit") + keys + " } } }");
        if (window != nullptr) window->showForcibly();
        return window != nullptr ? static_cast<UITextEdit*>(window->findChild("edit")) : nullptr;
    }
    // One key press through the controller, the key yielding `character`; what it consumed.
    int press(uint8_t key, char16_t character = 0) {
        // The event holds only the key, so the character has to be in the scripted source before
        // the delivery; the default 0 stands for a key that yields none. The pointer is put at (0,
        // 0), outside the edit's box, which shows that keys need no pointing.
        mSource.character = character;
        return deliver(QN::makeKeyEvent(QN::kUIEventKeyPressed, key), 0, 0);
    }
    // Letters and digits type themselves; '<' and '>' are the arrows, '-' Backspace and
    // '~' Delete. Every press must be consumed.
    void play(const std::string& keys) {
        for (char c : keys) {
            int consumed = 0;
            if (c == '<') {
                consumed = press(kLeft);
            } else if (c == '>') {
                consumed = press(kRight);
            } else if (c == '-') {
                consumed = press(kBackspace);
            } else if (c == '~') {
                consumed = press(kDelete);
            } else {
                // A letter's key code is its capital: 'c' goes out as key 67 with the character
                // 'c'. Sent unchanged, 'a' would be key 97, which is numeric-pad 1. Digits have
                // the same number as key and as character.
                const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
                consumed = press(static_cast<uint8_t>(upper), static_cast<char16_t>(c));
            }
            EXPECT_EQ(consumed, 1) << "key '" << c << "'";
        }
    }

    // Kept across renewManager, so the cases of a table share one font manager while each gets its
    // own UI manager.
    std::unique_ptr<QN::UIFontManager> mFonts;
};

// Each row plays its keys, may then replace the text and move the cursor, plays the second keys,
// and is judged only by the final text and cursor. Since play expects every press to be consumed,
// refused letters and arrows at either end must report 1 as well.
TEST_F(UITextEditTest, EditingAtTheCursor) {
    struct Case {
        const char* name;
        std::string keys;
        int maxLength;         // 0: the default
        const char* replaced;  // setText after the keys, unless null
        bool toEnd;            // moveCursorToEnd after setText
        std::string after;     // keys after setText
        std::u16string text;
        size_t cursor;
    };
    // Two rows traced: "abcd-e" with room for 3 refuses 'd', Backspace leaves "ab", and 'e' fits
    // again, giving "abe". After "abcdef" the cursor is 6; with the text set to "xy" the next key
    // acts from 2, so '<' goes to 1 and 'z' lands between the letters, giving "xzy" and cursor 2.
    const Case cases[] = {
        {"typing", "ab", 0, nullptr, false, "", u"ab", 2},
        {"insert at the cursor", "ab<<c", 0, nullptr, false, "", u"cab", 1},
        {"backspace at the end", "abc-", 0, nullptr, false, "", u"ab", 2},
        {"backspace inside", "abc<-", 0, nullptr, false, "", u"ac", 1},
        {"backspace at the start", "ab<<-", 0, nullptr, false, "", u"ab", 0},
        {"delete inside", "abc<<~", 0, nullptr, false, "", u"ac", 1},
        {"delete at the end", "ab~", 0, nullptr, false, "", u"ab", 2},
        {"editing keys on nothing", "-~<>", 0, nullptr, false, "", u"", 0},
        {"right stops at the end", "a>>>b", 0, nullptr, false, "", u"ab", 2},
        {"left stops at the start", "a<<<b", 0, nullptr, false, "", u"ba", 1},
        {"digits", "a1b2", 0, nullptr, false, "", u"a1b2", 4},
        {"default maxLength ten", "abcdefghijk", 0, nullptr, false, "", u"abcdefghij", 10},
        {"full text refuses inserts inside", "abc<<x", 3, nullptr, false, "", u"abc", 1},
        {"full text still edits", "abcd-e", 3, nullptr, false, "", u"abe", 3},
        {"setText keeps the cursor", "", 0, "hello", false, "w", u"whello", 1},
        {"moveCursorToEnd", "", 0, "hello", true, "w", u"hellow", 6},
        {"setText shorter than the cursor, typing", "abcdef", 0, "xy", false, "z", u"xyz", 3},
        {"setText shorter than the cursor, left", "abcdef", 0, "xy", false, "<z", u"xzy", 2},
        {"setText shorter than the cursor, backspace", "abcdef", 0, "xy", false, "-", u"x", 1},
        {"setText empty", "abc", 0, "", false, "~-a", u"a", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every edit on screen takes the keys, so the previous case's window must be gone before
        // this one is played.
        renewManager();
        // With 0 the key is left out of the script and the widget's own default applies. The table
        // pins that to 10: the eleventh letter, 'k', is dropped.
        UITextEdit* edit = loadEdit(c.maxLength > 0 ? "maxLength = " + std::to_string(c.maxLength) : "");
        ASSERT_NE(edit, nullptr);
        play(c.keys);
        // Tested against null and not for emptiness, because the last row really sets an empty
        // text.
        if (c.replaced != nullptr) {
            edit->setText(c.replaced);
            if (c.toEnd) edit->moveCursorToEnd();
        }
        play(c.after);
        EXPECT_EQ(edit->getText(), c.text);
        EXPECT_EQ(edit->getCursor(), c.cursor);
    }
}

// Two gates are checked. The key code comes first: key 96 types nothing although its character '0'
// is acceptable. Then the character counts: 0 is never typed, and the filter, when on, may still
// drop it, so '!' from the same key passes only with the filter off.
TEST_F(UITextEditTest, WhichKeysAndCharactersAreTyped) {
    struct Case {
        uint8_t key;
        char16_t character;
        bool filter;
        bool typed;
    };
    const Case cases[] = {
        // The space bar, numeric-pad 0, Escape, Tab and the arrows' neighbours are not typable.
        {32, u' ', false, false},
        {96, u'0', false, false},
        {27, u'a', false, false},
        {9, u'a', false, false},
        {38, u'a', false, false},
        // Numeric-pad 1, F1 and the punctuation keys are.
        {97, u'1', false, true},
        {112, u'a', false, true},
        {kPunctuationKey, u';', false, true},
        {0xDE, u'\u00e4', false, true},
        // A key that yields no character (a dead key) types nothing.
        {'A', 0, false, false},
        // The filter drops control characters and ASCII punctuation.
        {kPunctuationKey, u'!', true, false},
        {kPunctuationKey, u'@', true, false},
        {kPunctuationKey, u'~', true, false},
        {kPunctuationKey, u'/', true, false},
        {kPunctuationKey, u':', true, false},
        {kPunctuationKey, u'[', true, false},
        {kPunctuationKey, u'`', true, false},
        {kPunctuationKey, u'{', true, false},
        {kPunctuationKey, u'\x1f', true, false},
        // ... and keeps letters, digits, the space and all above 126.
        {kPunctuationKey, u' ', true, true},
        {kPunctuationKey, u'0', true, true},
        {kPunctuationKey, u'9', true, true},
        {kPunctuationKey, u'A', true, true},
        {kPunctuationKey, u'z', true, true},
        {kPunctuationKey, u'\x7f', true, true},
        {kPunctuationKey, u'\u00e9', true, true},
        {kPunctuationKey, u'!', false, true},
    };
    for (const Case& c : cases) {
        // The casts make the trace show numbers; a uint8_t would be streamed as a character.
        SCOPED_TRACE(testing::Message() << "key " << int(c.key) << " character " << int(c.character) << " filter "
                                        << c.filter);
        renewManager();
        UITextEdit* edit = loadEdit(c.filter ? "filterSpecialCharacters = 1" : "");
        ASSERT_NE(edit, nullptr);
        // The press is consumed whether or not it types something, so the return value cannot tell
        // the two apart; only the text and cursor can.
        EXPECT_EQ(press(c.key, c.character), 1);
        EXPECT_EQ(edit->getText(), c.typed ? std::u16string(1, c.character) : std::u16string());
        EXPECT_EQ(edit->getCursor(), c.typed ? 1u : 0u);
    }
}

// Return does not run its commands itself: the edit queues them, and the controller runs the queue
// once the delivery is over. Both halves are tested, first together through press, then apart by
// calling processMessage and runQueuedCommands.
TEST_F(UITextEditTest, ReturnRunsTheTextEnteredCommandsAfterTheDelivery) {
    UITextEdit* edit =
        loadEdit("events = { { element = \"edit\", slot = \"textEntered\", command = \"record:name\" } }");
    ASSERT_NE(edit, nullptr);
    play("ab");
    // Typing letters alone must not fire the slot.
    EXPECT_TRUE(mRecorder.calls.empty());
    EXPECT_EQ(press(kReturn), 1);
    EXPECT_EQ(mRecorder.calls, std::vector<std::string>{"name"});
    EXPECT_EQ(edit->getText(), u"ab");

    // Handled alone, the press only queues them.
    EXPECT_EQ(edit->processMessage(QN::makeKeyEvent(QN::kUIEventKeyPressed, kReturn)), 1);
    EXPECT_EQ(mRecorder.calls.size(), 1u);
    EXPECT_EQ(mUI->getQueuedCommandCount(), 1u);
    controller()->runQueuedCommands();
    EXPECT_EQ(mRecorder.calls.size(), 2u);

    // Only "textEntered" takes a function; another slot deletes it.
    struct Count {
        int runs = 0;
        void run() { ++runs; }
    } count;
    // connect takes over the function it is given, even when it refuses the slot and returns 0, so
    // the caller must not delete it afterwards.
    EXPECT_EQ(edit->connect("clicked", new QN::Function<Count>(&count, &Count::run)), 0);
    EXPECT_EQ(edit->connect("textEntered", new QN::Function<Count>(&count, &Count::run)), 1);
    // The scripted command and the function just connected; the refused one was not added.
    EXPECT_EQ(edit->getListeners()->size(), 2u);

    // An edit that goes with a Return still queued leaves nothing in the queue.
    edit->processMessage(QN::makeKeyEvent(QN::kUIEventKeyPressed, kReturn));
    EXPECT_EQ(mUI->destroyWidget(edit), 0);
    EXPECT_EQ(mUI->getQueuedCommandCount(), 0u);
    // This edit has no parent and is deleted directly, so the cleanup must also hold without
    // destroyWidget.
    auto* alone = new UITextEdit("alone", nullptr);
    alone->processMessage(QN::makeKeyEvent(QN::kUIEventKeyPressed, kReturn));
    delete alone;
    EXPECT_EQ(mUI->getQueuedCommandCount(), 0u);
    // The Return queued before the edit was destroyed was dropped with it, so the connected
    // function never ran.
    EXPECT_EQ(count.runs, 0);
}

TEST_F(UITextEditTest, DisabledEditTakesNoKeys) {
    UITextEdit* edit = loadEdit();
    ASSERT_NE(edit, nullptr);
    play("ab");
    edit->disable();
    // The cast gives the list a single element type; a plain 'C' is a char, and the type of the
    // list could not be deduced.
    for (uint8_t key : {uint8_t('C'), kBackspace, kDelete, kLeft, kReturn}) {
        SCOPED_TRACE(int(key));
        // Both routes must refuse the key: the delivery through the controller, and the edit's own
        // handler called directly.
        EXPECT_EQ(press(key, u'c'), 0);
        EXPECT_EQ(edit->processMessage(QN::makeKeyEvent(QN::kUIEventKeyPressed, key)), 0);
    }
    EXPECT_EQ(edit->getText(), u"ab");
    EXPECT_EQ(edit->getCursor(), 2u);
    EXPECT_EQ(mUI->getQueuedCommandCount(), 0u);
    edit->enable();
    // The cursor outlived the disabling: from 2 the arrow takes it to 1, and 'c' goes in between
    // 'a' and 'b'.
    play("<c");
    EXPECT_EQ(edit->getText(), u"acb");
}

TEST_F(UITextEditTest, EveryEditOnScreenTakesTheKeys) {
    QN::UIWidget* window =
        loadWindow("{ " + kWindowKeys +
                   "childs = { "
                   "{ id = \"one\", class = \"UITextEdit\", position = { 100, 50 }, maxLength = 2, " +
                   idleState("one") +
                   "}, "
                   "{ id = \"two\", class = \"UITextEdit\", position = { 300, 50 }, " +
                   idleState("two") + "} } }");
    ASSERT_NE(window, nullptr);
    window->showForcibly();
    // One edit consuming a key does not keep it from the other, and the press still reports 1, not
    // 2. The third letter finds "one" full at two characters, yet "two" takes it.
    play("abc");
    EXPECT_EQ(static_cast<UITextEdit*>(window->findChild("one"))->getText(), u"ab");
    EXPECT_EQ(static_cast<UITextEdit*>(window->findChild("two"))->getText(), u"abc");
}

// The edit's size and place come from its caption: as wide as maxLength times the widest glyph, as
// high as the tallest, and centred on the scripted position. For (100, 50) and about 32 by 12 that
// gives a corner near (84, 44).
TEST_F(UITextEditTest, CaptionSizesAndCentresTheEdit) {
    UITextEdit* edit =
        loadEdit("maxLength = 4, captionOrder = 0, childs = { { id = \"back\", class = \"UIWidget\" } }");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->getMaxLength(), 4);
    QN::UILabel* caption = edit->getCaption();
    ASSERT_NE(caption, nullptr);
    // captionOrder = 0 puts the caption ahead of the child "back", which the script had already
    // given the edit.
    EXPECT_EQ(edit->getChildren().front(), caption);
    ASSERT_NE(caption->getFont(), nullptr);
    EXPECT_EQ(caption->getFont()->getName(), "edit_fnt");
    const float width = caption->getFont()->getTextWidth(std::u16string(u"mmmm"), 0.0f);
    // A floor for the value measured by the font itself. Without it, the comparisons below would
    // also pass if the font measured nothing.
    EXPECT_GT(width, 4 * 8.0f - 0.5f);
    EXPECT_EQ(edit->getSize().x, width);
    EXPECT_EQ(edit->getSize().y, 12.0f);
    EXPECT_EQ(edit->getPosition().x, 100.0f - width / 2.0f);
    EXPECT_EQ(edit->getPosition().y, 44.0f);
    // The caption stays where the edit stood.
    EXPECT_EQ(caption->getAbsolutePosition().x, 100.0f);
    EXPECT_EQ(caption->getAbsolutePosition().y, 50.0f);
    // Once only: later uses move nothing.
    edit->getText();
    edit->update(0.1f);
    EXPECT_EQ(edit->getPosition().y, 44.0f);
    EXPECT_EQ(caption->getAbsolutePosition().y, 50.0f);
    EXPECT_FALSE(edit->getFilterSpecialCharacters());

    // Without a caption it has no text and types nothing, but still consumes the keys.
    UITextEdit bare("bare", nullptr);
    // A size of its own, to show that an edit without a caption is not resized.
    bare.setSize(Vector2<float>(20.0f, 10.0f));
    mSource.character = u'a';
    EXPECT_EQ(bare.processMessage(QN::makeKeyEvent(QN::kUIEventKeyPressed, 'A')), 1);
    bare.setText("x");
    bare.moveCursorToEnd();
    EXPECT_EQ(bare.getCaption(), nullptr);
    EXPECT_EQ(bare.getText(), u"");
    EXPECT_EQ(bare.getCursor(), 0u);
    EXPECT_EQ(bare.getSize().x, 20.0f);
}

TEST_F(UITextEditTest, PointerEventsCaptureAndRelease) {
    UITextEdit* edit = loadEdit("maxLength = 4");
    ASSERT_NE(edit, nullptr);
    // Called for its effect: the first use of the caption sizes and centres the edit, and the
    // press positions below rely on that box.
    edit->getCaption();
    struct Case {
        uint32_t code;
        float pressX;  // the press position; the box spans about 84 to 116 across
        int consumed;
        bool captured;
    };
    // The rows share one edit and run in order, so each starts from the capture the last one left:
    // the first captures and the second releases. What counts for a held button is where it was
    // pressed, so 300 captures nothing, while a release is consumed anywhere.
    const Case cases[] = {
        {QN::kUIEventLeftHeld, 100.0f, 1, true},
        {QN::kUIEventLeftReleased, 100.0f, 1, false},
        {QN::kUIEventLeftHeld, 300.0f, 0, false},
        {QN::kUIEventLeftReleased, 300.0f, 1, false},
        {QN::kUIEventLeftPressed, 100.0f, 0, false},
        {QN::kUIEventWheelForward, 100.0f, 0, false},
        {QN::kUIEventWheelBackward, 100.0f, 0, false},
        {QN::kUIEventClick, 100.0f, 0, false},
        {QN::makeKeyEvent(QN::kUIEventKeyHeld, 'A'), 100.0f, 0, false},
        {QN::makeKeyEvent(QN::kUIEventKeyReleased, 'A'), 100.0f, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " at " << c.pressX);
        controller()->setPressPosition(Vector2<float>(c.pressX, 50.0f));
        EXPECT_EQ(edit->processMessage(c.code), c.consumed);
        EXPECT_EQ(mUI->getCapturedWidget() == edit, c.captured);
    }
    EXPECT_EQ(edit->getText(), u"");
}

TEST_F(UITextEditTest, CursorBlinksOncePerSecondStartingOff) {
    UITextEdit edit("e", nullptr);
    // Whole seconds of the timer, which runs at twice the clock.
    const bool shown[] = {false, false, true, true, false, false, true, true, false};
    // The state is read before each update, so entry i belongs to i * 0.25 seconds. At i = 2 the
    // clock is at 0.5 and the timer at 1, an odd second, so the cursor shows; at i = 4 the timer
    // is at 2 and it is off again. Quarters are exact in binary, so no step misses its boundary by
    // rounding.
    for (size_t i = 0; i < sizeof(shown) / sizeof(shown[0]); ++i) {
        SCOPED_TRACE(testing::Message() << i * 0.25 << " s");
        EXPECT_EQ(edit.isCursorShown(), shown[i]);
        edit.update(0.25f);
    }
}

// The cursor drawn on the offscreen device: a red bar two units wide over the white caption
// text "aa" (two units a letter) centred at (8, 4) in a box six units wide.
class UITextEditRenderTest : public texttest::TextRenderFixture {
protected:
    void SetUp() override {
        TextRenderFixture::SetUp();
        // A skip in the base's SetUp only returns from that function, so it has to be asked for
        // here before anything is set up for drawing.
        if (IsSkipped()) return;
        whiteAtlas("pix", 16, 16);
        addFile("pix_fnt", "Image = \"pix\"\nCharList = { { 97, 0, 0, 2, 2 }, { 124, 0, 0, 2, 2 } }\n");
        addFile("edit_ui",
                "local function idle(id)\n"
                "    return { { id = \"onIdle\", propertyChanges = { { target = id, property = \"transparency\", "
                "value = 1 } } } }\n"
                "end\n"
                "window = { id = \"win\", class = \"UIWidget\", size = { 16, 16 }, states = idle(\"win\"),\n"
                "    childs = { { id = \"edit\", class = \"UITextEdit\", position = { 8, 4 }, maxLength = 3,\n"
                "                 size = { 6, 2 }, font = \"pix_fnt\", color = { 255, 255, 255, 255 },\n"
                "                 states = idle(\"edit\") } } }\n");
        mBinders = std::make_unique<QN::LexBindedFunctionManager>();
        mFonts = std::make_unique<QN::UIFontManager>();
        mUI = std::make_unique<QN::UIManager>();
        QN::UIWidget* window = mUI->loadUI("edit_ui", "window", nullptr, "default");
        // A failed load leaves mEdit null, and the test stops at its ASSERT_NE.
        if (window == nullptr) return;
        window->showForcibly();
        mEdit = static_cast<UITextEdit*>(window->findChild("edit"));
        // Set after the load, this colours the cursor alone; the caption keeps the white from the
        // script. That is how look() tells the two apart.
        mEdit->setColor(QN::Color(255, 0, 0, 255));
        // setText leaves the cursor at 0, so it is first drawn in front of the text.
        mEdit->setText("aa");
    }
    void TearDown() override {
        // Torn down in the reverse of the order in SetUp, the UI first and the binders after the
        // fonts.
        mUI.reset();
        mFonts.reset();
        mBinders.reset();
        TextRenderFixture::TearDown();
    }
    void draw() {
        drawFrame([this] { mUI->render(); });
    }
    // Per column of row 4: 0 dark, w white text, r the red cursor.
    std::string look() {
        std::string out;
        for (int x = 0; x < mSize; ++x) {
            const uint32_t colour = pixel(x, 4);
            // Any other colour, such as a blend at a badly aligned edge, becomes '?' and fails the
            // comparison.
            out += colour == 0 ? '0' : colour == 0xFF0000u ? 'r' : colour == 0xFFFFFFu ? 'w' : '?';
        }
        return out;
    }

    std::unique_ptr<QN::LexBindedFunctionManager> mBinders;
    std::unique_ptr<QN::UIFontManager> mFonts;
    std::unique_ptr<QN::UIManager> mUI;
    // Belongs to the window's tree, not to the fixture.
    UITextEdit* mEdit = nullptr;
};

TEST_F(UITextEditRenderTest, CursorStandsAtItsPlaceInTheCentredText) {
    if (IsSkipped()) return;
    ASSERT_NE(mEdit, nullptr);
    // The first half second is the off phase.
    draw();
    EXPECT_EQ(look(), "000000000wwww000");
    // Half a second of clock is one second of the blink timer, the start of the first on phase.
    mEdit->update(0.5f);
    ASSERT_TRUE(mEdit->isCursorShown());
    draw();
    // The text covers columns 9 to 12. The two-wide cursor is centred on the edge where the next
    // letter would go, here the left edge of column 9, so it takes columns 8 and 9 and hides the
    // first column of text.
    EXPECT_EQ(look(), "00000000rrwww000");
    mEdit->moveCursorToEnd();
    draw();
    // At the end the edge is after column 12, so the cursor takes 12 and 13 and hides the last
    // column of text. Moving it did not restart the blink, as it shows without another update.
    EXPECT_EQ(look(), "000000000wwwrr00");
    // Other rows hold neither text nor cursor.
    EXPECT_EQ(row(3), "0000000000000000");
    EXPECT_EQ(row(6), "0000000000000000");
}

}  // namespace
