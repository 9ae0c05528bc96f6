#pragma once

#include <string>

#include "ui/ui_widget.h"

namespace QN {

class CallbackList;
class UILabel;

// A one-line text entry: typed characters go into the caption label at a blinking
// cursor, Backspace, Delete and the arrows edit, Return queues the "textEntered"
// callbacks. There is no focus: every reachable text edit takes the key presses.
class UITextEdit : public UIWidget {
public:
    static constexpr int kDefaultMaxLength = 10;

    UITextEdit(const std::string& name, UIWidget* parent);
    ~UITextEdit() override;

    int getType() const override { return kTypeTextEdit; }
    int connect(const std::string& slot, IFunction* function) override;
    int processMessage(uint32_t code) override;
    void onUpdate(float dt) override;
    void onRenderAfterChildren() override;
    void load(LuaScript& script) override;

    // The caption's text; empty without a caption.
    std::u16string getText();
    // Through the caption ("#key" is translated); a cursor past the new end goes to it.
    void setText(const std::string& text);
    void moveCursorToEnd();
    size_t getCursor();

    void setMaxLength(int length) { mMaxLength = length; }
    int getMaxLength() const { return mMaxLength; }
    // Rejects the ASCII control characters and punctuation (the space passes).
    void setFilterSpecialCharacters(bool filter) { mFilterSpecialCharacters = filter ? 1 : 0; }
    bool getFilterSpecialCharacters() const { return mFilterSpecialCharacters != 0; }
    CallbackList* getListeners() const { return mCallbacks; }
    // The cursor shows for the odd whole parts of the blink timer.
    bool isCursorShown() const;
    // Null until found; the lookup is made at the first use, once.
    UILabel* getCaption();

    // Keys that may produce a character: digits, letters, the numeric pad but its 0, the
    // function keys and the punctuation keys; not the space bar.
    static bool isTypableKey(uint8_t key);
    static bool isSpecialCharacter(char16_t character);

private:
    void onKeyPressed(uint8_t key);
    void insert(uint8_t key);
    void eraseBeforeCursor();
    void eraseAtCursor();
    // The caption's text may change behind this widget's back.
    size_t clampCursor();

    CallbackList* mCallbacks;
    UILabel* mCaption = nullptr;
    uint8_t mCaptionLookedUp = 0;
    int mMaxLength = kDefaultMaxLength;
    float mBlinkTimer = 0.0f;
    size_t mCursor = 0;
    uint8_t mFilterSpecialCharacters = 0;
};

}  // namespace QN
