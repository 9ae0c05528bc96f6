/*
 * Shows one short text at a time, fading it in and out over a black backdrop. Both show functions
 * go through startMessage(), which drops the current message and takes a pool slot, so mQueue
 * holds at most one entry; the caller then fills in either a borrowed translation or an owned
 * copy. update() ages that entry, releases it once its time is up and refreshes the layout, while
 * render() derives the opacity from the entry's age. Slots go back to the pool through
 * releaseSlot(), whether a message expires or is replaced.
 */
#include "ingame_ui/ui_message_manager.h"

#include <cmath>
#include <cstring>

#include "drawing/sprite.h"
#include "drawing/sprite_manager.h"
#include "foundation/color.h"
#include "foundation/config_manager.h"
#include "foundation/fatal_error.h"
#include "foundation/log_system.h"
#include "foundation/rect.h"
#include "foundation/text_convert.h"
#include "ui/text_manager.h"
#include "ui/ui_font.h"
#include "ui/ui_font_manager.h"

namespace {

constexpr const char* kFontName = "font02_fnt";
constexpr const char* kPoolFailure = "UIMessageManager::showMessage(), Failed to allocate memory on pool";

// Seconds clamped to [0, kFadeSeconds]; anything that is not a number counts as none.
float fadePart(float seconds) {
    if (!(seconds > 0.0f)) return 0.0f;
    return seconds < UIMessageManager::kFadeSeconds ? seconds : UIMessageManager::kFadeSeconds;
}

// Infinity is refused too: elapsed could never exceed it, so update() would never release the
// message.
bool isDuration(float seconds) { return std::isfinite(seconds) && seconds > 0.0f; }

}  // namespace

UIMessageManager::UIMessageManager() {
    mQueue.reserve(kSlotCount);
    mSlots.init();
    if (QN::UIFontManager* fonts = QN::UIFontManager::getInstancePtr()) mFont = fonts->getFont(kFontName);
    // Has to run before the backdrop is created, whose height is taken from mTextBoxSize.y.
    updateLayout();
    if (auto* sprites = QN::SpriteManager<QN::Sprite>::getInstancePtr()) {
        mBackdrop = sprites->createSprite(static_cast<QN::Texture*>(nullptr));
        mBackdrop->setSize(QN::Vector2<float>(QN::getWorkspaceResolution().x, mTextBoxSize.y));
    }
}

UIMessageManager::~UIMessageManager() {
    // The queued slots live in pool memory and may own a literal, so they are released before
    // mSlots is.
    hideAllMessages();
    if (mBackdrop != nullptr) {
        if (auto* sprites = QN::SpriteManager<QN::Sprite>::getInstancePtr()) sprites->releaseSprite(mBackdrop);
        mBackdrop = nullptr;
    }
    if (mFont != nullptr) {
        if (QN::UIFontManager* fonts = QN::UIFontManager::getInstancePtr()) fonts->releaseFont(mFont);
        mFont = nullptr;
    }
    mSlots.release();
}

UIMessageManager::Slot* UIMessageManager::startMessage(const char* function, float seconds) {
    // A duration that is not a number would keep the message forever, one of no time
    // would never show it.
    if (!isDuration(seconds)) {
        QN::log("UIMessageManager::%s(), refused: the duration %f is not a positive number of seconds", function,
                static_cast<double>(seconds));
        return nullptr;
    }
    hideAllMessages();
    void* memory = mSlots.take();
    if (memory == nullptr) QN::reportAssert("QN", kPoolFailure, "ui_message_manager", __LINE__);
    // Both text pointers start null; the calling show function sets one of them.
    Slot* slot = new (memory) Slot{nullptr, nullptr, 0.0f, seconds};
    mQueue.push_back(slot);
    return slot;
}

void UIMessageManager::showMessage(const char* key, float seconds) {
    QN::TextManager* texts = QN::TextManager::getInstancePtr();
    if (key == nullptr || texts == nullptr) {
        QN::log("UIMessageManager::showMessage(), skipped: no key or no texts");
        return;
    }
    // Keeps the address of the text manager's string, not a copy, so that string must outlive the
    // message.
    if (Slot* slot = startMessage("showMessage", seconds)) slot->text = &texts->getText(key);
}

void UIMessageManager::showNonLocalizedMessage(const char* text, float seconds) {
    if (text == nullptr) {
        QN::log("UIMessageManager::showNonLocalizedMessage(), skipped: no text");
        return;
    }
    if (Slot* slot = startMessage("showNonLocalizedMessage", seconds)) {
        const size_t length = std::strlen(text);
        // The copy, with its terminating zero, lets the caller's buffer go away while the message
        // is still shown.
        slot->literal = new char[length + 1];
        std::memcpy(slot->literal, text, length + 1);
    }
}

void UIMessageManager::releaseSlot(Slot* slot) {
    delete[] slot->literal;
    // The slot was built with placement new, so its destructor is called by hand before the memory
    // returns to the pool. A translation is left alone because the text manager owns it.
    slot->~Slot();
    mSlots.give(slot);
}

void UIMessageManager::hideAllMessages() {
    for (Slot* slot : mQueue) releaseSlot(slot);
    mQueue.clear();
}

void UIMessageManager::update(float dt) {
    if (!mQueue.empty()) {
        Slot* shown = mQueue.front();
        // Only time that passes counts.
        if (std::isfinite(dt) && dt > 0.0f) shown->elapsed += dt;
        if (shown->elapsed > shown->duration) {
            releaseSlot(shown);
            mQueue.erase(mQueue.begin());
        }
    }
    updateLayout();
}

// The two fades are multiplied, so a message shorter than 0.5 seconds never becomes fully opaque.
// With a duration of 0.25 and 0.125 elapsed, both parts are 0.5 and the alpha peaks at 0.25.
float UIMessageManager::computeAlpha(float elapsed, float duration) {
    const float fadeIn = fadePart(elapsed) / kFadeSeconds;
    const float fadeOut = fadePart(duration - elapsed) / kFadeSeconds;
    const float alpha = fadeIn * fadeOut;
    return alpha < 1.0f ? alpha : 1.0f;
}

float UIMessageManager::getShownAlpha() const {
    return mQueue.empty() ? 0.0f : computeAlpha(mQueue.front()->elapsed, mQueue.front()->duration);
}

std::u16string UIMessageManager::getShownText() const {
    if (mQueue.empty()) return std::u16string();
    const Slot* shown = mQueue.front();
    if (shown->text != nullptr) return *shown->text;
    return shown->literal != nullptr ? QN::toWideString(shown->literal) : std::u16string();
}

void UIMessageManager::render() {
    if (mQueue.empty()) return;
    const Slot* shown = mQueue.front();
    const float alpha = computeAlpha(shown->elapsed, shown->duration);
    if (mBackdrop != nullptr) {
        // The backdrop follows the text's alpha up to 0.5 and stays there, so in a long message it
        // is at full strength 0.125 seconds in, while the text goes on brightening.
        mBackdrop->setColor(QN::Color(0.0f, 0.0f, 0.0f, alpha < kBackdropAlpha ? alpha : kBackdropAlpha));
        mBackdrop->render();
    }
    if (mFont == nullptr) return;
    mFont->setColor(QN::Color(1.0f, 1.0f, 1.0f, alpha));
    if (shown->text != nullptr) {
        mFont->drawText(mTextPosition, *shown->text, true, mTextBoxSize.x, mTextBoxSize.y, 1, 1, -1.0f, -2.0f, false,
                        QN::Rect(), true, -1);
    } else if (shown->literal != nullptr) {
        mFont->drawText(mTextPosition, std::string(shown->literal), true, mTextBoxSize.x, mTextBoxSize.y, 1, 1, -1.0f,
                        -2.0f, false, QN::Rect(), true, -1);
    }
}

void UIMessageManager::computeLayout(const QN::Vector2<float>& workspace, const QN::Vector2<float>& offset, float scale,
                                     QN::Vector2<float>* position, QN::Vector2<float>* boxSize) {
    // Dividing by the scale turns the window offset into workspace units. With offset -100, scale
    // 2 and a workspace 1000 wide, x is 50 + 64 = 114 and the box is 1000 - 228 = 772 wide, the
    // same inset on both sides.
    const float x = -offset.x / scale + kTextMargin;
    *position = QN::Vector2<float>(x, 0.0f);
    *boxSize = QN::Vector2<float>(workspace.x - 2.0f * x, kBandHeight * workspace.y);
}

void UIMessageManager::updateLayout() {
    QN::ConfigManager* config = QN::ConfigManager::getInstancePtr();
    if (config == nullptr || config->getCurrentPlatform() == nullptr) return;
    QN::Vector2<float> size;
    QN::Vector2<float> offset;
    float scale = 1.0f;
    QN::getWorkspaceViewport(&size, &offset, &scale);
    // computeLayout() divides by the scale; on zero, a negative value or NaN the previous layout
    // stays in use.
    if (!(scale > 0.0f)) return;
    computeLayout(QN::getWorkspaceResolution(), offset, scale, &mTextPosition, &mTextBoxSize);
}
