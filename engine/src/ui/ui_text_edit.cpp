/*
 * Lets the player edit text that lives in a child label called "caption", adding a cursor, key
 * handling and a blinking bar. Key presses pass from processMessage to onKeyPressed, whose helpers
 * copy the caption's text, change it and write it back. The caption is looked up once, on first
 * need, so it must exist before the first update, message, render or text call. The cursor is
 * clamped to the text length before use, since the caption's text can also change from outside.
 * Return queues the callback list with the UI manager instead of running it here.
 */
#include "ui/ui_text_edit.h"

#include <algorithm>
#include <cmath>

#include "foundation/function.h"
#include "input/input_manager.h"
#include "ui/callback_list.h"
#include "ui/ui_controller.h"
#include "ui/ui_font.h"
#include "ui/ui_label.h"
#include "ui/ui_manager.h"

namespace QN {

namespace {

// Windows virtual-key codes of the editing keys.
constexpr uint8_t kKeyBackspace = 8;
constexpr uint8_t kKeyReturn = 13;
constexpr uint8_t kKeyLeft = 37;
constexpr uint8_t kKeyRight = 39;
constexpr uint8_t kKeyDelete = 46;

}  // namespace

UITextEdit::UITextEdit(const std::string& name, UIWidget* parent)
    : UIWidget(name, parent), mCallbacks(new CallbackList()) {}

UITextEdit::~UITextEdit() {
    // A Return still waiting in the queue must not reach a freed list.
    if (UIManager* manager = UIManager::getInstancePtr()) manager->forgetCommand(mCallbacks);
    delete mCallbacks;
}

void UITextEdit::load(LuaScript& script) {
    UIManager::applyWidgetProperties(script, this);
    UIManager::applyTextEditProperties(script, this);
}

int UITextEdit::connect(const std::string& slot, IFunction* function) {
    // A function given for an unknown slot is consumed as well: it is deleted, so the caller must
    // not use it after a result of 0.
    if (slot != "textEntered") {
        delete function;
        return 0;
    }
    mCallbacks->add(function);
    return 1;
}

UILabel* UITextEdit::getCaption() {
    if (mCaptionLookedUp != 0) return mCaption;
    // Set before the search, so a failed lookup is not repeated and a caption added later is not
    // picked up.
    mCaptionLookedUp = 1;
    UIWidget* found = findChild("caption");
    if (found == nullptr || found->getType() != kTypeLabel) return nullptr;
    mCaption = static_cast<UILabel*>(found);
    // Sized for maxLength of the widest character; the box is centred on where the edit
    // stood and the caption keeps its place on the screen.
    if (UIFont* font = mCaption->getFont()) {
        // Fonts cut longer texts anyway.
        const size_t count = std::min(static_cast<size_t>(std::max(mMaxLength, 0)), UIFont::kMaxTextLength);
        const std::u16string widest(count, static_cast<char16_t>(font->getWidestChar()));
        const Vector2<float> size(font->getTextWidth(widest, mCaption->getXCoeff()),
                                  font->getCharHeight(font->getTallestChar()));
        mSize = size;
        // For a size of 200 by 20, an edit at (100, 50) moves to (0, 40) and a caption at (0, 0)
        // moves to (100, 10), which still adds up to (100, 50).
        mPosition = mPosition - size / 2.0f;
        mCaption->setPosition(mCaption->getPosition() + size / 2.0f);
    }
    return mCaption;
}

std::u16string UITextEdit::getText() {
    UILabel* caption = getCaption();
    return caption != nullptr ? caption->getText() : std::u16string();
}

void UITextEdit::setText(const std::string& text) {
    UILabel* caption = getCaption();
    if (caption == nullptr) return;
    caption->setText(text);
    // The cursor stays where it was unless the new text is shorter; moveCursorToEnd is the call
    // that places it after the text.
    clampCursor();
}

void UITextEdit::moveCursorToEnd() {
    UILabel* caption = getCaption();
    mCursor = caption != nullptr ? caption->getText().size() : 0;
}

size_t UITextEdit::getCursor() { return clampCursor(); }

size_t UITextEdit::clampCursor() {
    UILabel* caption = getCaption();
    mCursor = std::min(mCursor, caption != nullptr ? caption->getText().size() : size_t(0));
    return mCursor;
}

bool UITextEdit::isTypableKey(uint8_t key) {
    // These are key codes, not characters. A key that passes is still turned into a character by
    // the input manager in insert, where 0 means there is nothing to add.
    return (key >= 48 && key <= 57) || (key >= 65 && key <= 90) || (key >= 97 && key <= 122) || key >= 128;
}

bool UITextEdit::isSpecialCharacter(char16_t c) {
    // Control characters and ASCII punctuation count as special; the space, digits, ASCII letters
    // and everything from 127 up do not.
    return c <= 31 || (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126);
}

int UITextEdit::processMessage(uint32_t code) {
    // The insert and erase helpers read mCaption directly, so the lookup has to happen before a
    // key reaches them.
    getCaption();
    // The low 16 bits hold the kind of event; for a key press the key code sits in the bits above
    // them.
    const uint32_t kind = code & 0xFFFFu;
    UIManager* manager = UIManager::getInstancePtr();
    switch (kind) {
    case kUIEventLeftHeld:
        if (manager != nullptr && hitTest(manager->getController()->getPressPosition())) {
            manager->setCapture(this);
            return 1;
        }
        return 0;
    case kUIEventLeftReleased:
        if (manager != nullptr) manager->releaseCapture(this);
        return 1;
    case kUIEventKeyPressed:
        // Typing into a disabled edit would change a text the player cannot see change.
        if (!isEnabled()) return 0;
        onKeyPressed(static_cast<uint8_t>(code >> 16));
        return 1;
    default:
        return 0;
    }
}

void UITextEdit::onKeyPressed(uint8_t key) {
    switch (key) {
    case kKeyBackspace:
        eraseBeforeCursor();
        break;
    case kKeyReturn:
        if (UIManager* manager = UIManager::getInstancePtr()) manager->queueCommand(mCallbacks);
        break;
    case kKeyLeft:
        if (clampCursor() > 0) --mCursor;
        break;
    case kKeyRight:
        // Steps one past and lets the clamp bring it back, so at the end of the text the cursor
        // stays put.
        mCursor = clampCursor() + 1;
        clampCursor();
        break;
    case kKeyDelete:
        eraseAtCursor();
        break;
    default:
        if (isTypableKey(key)) insert(key);
        break;
    }
}

void UITextEdit::insert(uint8_t key) {
    InputManager* input = InputManager::getInstancePtr();
    const char16_t character = input != nullptr ? input->keyToChar(key) : char16_t(0);
    if (character == 0) return;
    if (mFilterSpecialCharacters != 0 && isSpecialCharacter(character)) return;
    if (mCaption == nullptr) return;
    std::u16string text = mCaption->getText();
    // A maximum length of zero or less admits no character at all.
    if (text.size() >= static_cast<size_t>(std::max(mMaxLength, 0))) return;
    text.insert(clampCursor(), 1, character);
    ++mCursor;
    mCaption->setWideText(text);
}

void UITextEdit::eraseBeforeCursor() {
    // clampCursor also corrects mCursor itself, so past this check it lies between 1 and the text
    // length and mCursor - 1 is a valid index.
    if (mCaption == nullptr || clampCursor() == 0) return;
    std::u16string text = mCaption->getText();
    text.erase(mCursor - 1, 1);
    --mCursor;
    mCaption->setWideText(text);
}

void UITextEdit::eraseAtCursor() {
    if (mCaption == nullptr || clampCursor() >= mCaption->getText().size()) return;
    std::u16string text = mCaption->getText();
    text.erase(mCursor, 1);
    mCaption->setWideText(text);
}

void UITextEdit::onUpdate(float dt) {
    getCaption();
    mBlinkTimer += 2.0f * dt;
}

// The bar shows while the whole part of the timer is odd. The timer grows by twice dt, so each
// phase, shown or hidden, lasts 0.5 in units of dt.
bool UITextEdit::isCursorShown() const { return static_cast<int64_t>(std::floor(mBlinkTimer)) % 2 != 0; }

void UITextEdit::onRenderAfterChildren() {
    UILabel* caption = getCaption();
    if (caption == nullptr) return;
    UIFont* font = caption->getFont();
    if (font == nullptr) return;
    // In the hidden phase the bar is still drawn, but with alpha 0.
    const float alpha = isCursorShown() ? std::trunc(static_cast<float>(mColor.getAlpha()) * mAlpha) : 0.0f;
    Color color = mColor;
    color.set(color.getRed(), color.getGreen(), color.getBlue(), static_cast<uint8_t>(alpha));
    font->setColor(color);
    const std::u16string& text = caption->getText();
    const size_t cursor = clampCursor();
    const float xcoeff = caption->getXCoeff();
    const Vector2<float> box = caption->getSize();
    // Where the cursor falls in a centred caption text.
    const float x = box.x / 2.0f - font->getTextWidth(text, xcoeff) / 2.0f +
                    font->getTextWidth(text.data(), text.data() + cursor, xcoeff) - font->getCharAdvance(u'|') / 2.0f;
    // With a box 200 wide, text 80 wide, 30 of it before the cursor, and a bar advance of 4, x is
    // 100 - 40 + 30 - 2 = 88, which centres the bar on the gap between two characters.
    font->drawText(caption->getAbsolutePosition() + Vector2<float>(x, 0.0f), std::u16string(u"|"), false, box.x, box.y,
                   0, 1, xcoeff, caption->getYCoeff(), mClipEnabled != 0, mClipRect, true, 0);
}

}  // namespace QN
