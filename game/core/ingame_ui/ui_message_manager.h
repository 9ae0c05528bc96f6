// The short texts shown in the band at the top of the screen: one at a time, faded in and
// out over a quarter of a second at each end, on a half-transparent black backdrop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/vector2.h"
#include "game_state/pool.h"
#include "lua_api/lua_api_targets.h"

namespace QN {
class Sprite;
class UIFont;
}  // namespace QN

class UIMessageManager {
public:
    static constexpr int32_t kSlotCount = 32;
    // Seconds of the fade at each end.
    static constexpr float kFadeSeconds = 0.25f;
    static constexpr float kBackdropAlpha = 0.5f;
    // Units the text keeps from both edges of what the window shows.
    static constexpr float kTextMargin = 64.0f;
    // The band's height as a part of the workspace height.
    static constexpr float kBandHeight = 0.15f;

    // Works without the font, sprite, text or configuration managers (nothing is drawn).
    UIMessageManager();
    ~UIMessageManager();
    UIMessageManager(const UIMessageManager&) = delete;
    UIMessageManager& operator=(const UIMessageManager&) = delete;

    // Both replace whatever is shown. A duration that is not a positive finite number of
    // seconds is refused and changes nothing.
    void showMessage(const char* key, float seconds);
    // The text is shown as given (UTF-8).
    void showNonLocalizedMessage(const char* text, float seconds);
    void hideAllMessages();
    void update(float dt);
    void render();

    // A message's fade, elapsed seconds into its duration: in [0, 1] whatever the numbers.
    static float computeAlpha(float elapsed, float duration);
    // Where the text goes for a workspace of that size shown at that offset and scale.
    static void computeLayout(const QN::Vector2<float>& workspace, const QN::Vector2<float>& offset, float scale,
                              QN::Vector2<float>* position, QN::Vector2<float>* boxSize);

    size_t getQueuedCount() const { return mQueue.size(); }
    int32_t getFreeCount() const { return mSlots.getFreeCount(); }
    // The shown message's text: the translation, or the literal text as UTF-16; empty
    // when nothing is shown.
    std::u16string getShownText() const;
    float getShownElapsed() const { return mQueue.empty() ? 0.0f : mQueue.front()->elapsed; }
    float getShownDuration() const { return mQueue.empty() ? 0.0f : mQueue.front()->duration; }
    float getShownAlpha() const;
    const QN::Vector2<float>& getTextPosition() const { return mTextPosition; }
    const QN::Vector2<float>& getTextBoxSize() const { return mTextBoxSize; }
    QN::Sprite* getBackdrop() const { return mBackdrop; }
    QN::UIFont* getFont() const { return mFont; }

private:
    struct Slot {
        // The translation, owned by the text manager; null for a literal text.
        const std::u16string* text;
        // The owned copy of a literal text, or null.
        char* literal;
        float elapsed;
        float duration;
    };

    // Null when the duration is refused, after saying so.
    Slot* startMessage(const char* function, float seconds);
    void releaseSlot(Slot* slot);
    void updateLayout();

    std::vector<Slot*> mQueue;
    HOG::Pool<kSlotCount, HOG::poolSlotSizeFor(sizeof(Slot))> mSlots;
    QN::UIFont* mFont = nullptr;
    QN::Vector2<float> mTextPosition;
    QN::Vector2<float> mTextBoxSize;
    QN::Sprite* mBackdrop = nullptr;
};

namespace HOG {

// What the scripts' message functions act on.
class UIMessageScriptTarget final : public LuaMessagesTarget {
public:
    explicit UIMessageScriptTarget(UIMessageManager* manager = nullptr) : mManager(manager) {}
    void setManager(UIMessageManager* manager) { mManager = manager; }
    void showMessage(const char* key, float seconds) override {
        if (mManager != nullptr) mManager->showMessage(key, seconds);
    }
    void showNonLocalizedMessage(const char* text, float seconds) override {
        if (mManager != nullptr) mManager->showNonLocalizedMessage(text, seconds);
    }
    void hideAllMessages() override {
        if (mManager != nullptr) mManager->hideAllMessages();
    }

private:
    UIMessageManager* mManager;
};

}  // namespace HOG
