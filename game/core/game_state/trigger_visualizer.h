// Small animations over the top view's interactive places: one highlighted trigger after
// another, each for a phase; markers on the triggers that carry them, all the time; and,
// while the cursor carries an object or holds an item, an apply animation on every trigger
// that could take it, with a half-size picture of the held item. It loads its scenes with
// the game state, but stays dormant: nothing in the game enables it.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/vector2.h"
#include "game_message_dispatcher.h"

namespace QN {
class FastSprite;
}

namespace SG {
class ISceneNode;
}

namespace HOG {

class IBaseAreaTrigger;
class View;

// What the visualiser asks of the game: the player's mode and what the cursor holds.
class TriggerVisualizerHost {
public:
    virtual ~TriggerVisualizerHost() = default;
    virtual bool isHardMode() const = 0;
    // The cursor carries a trigger object.
    virtual bool isObjectCarried() const = 0;
    // The cursor holds an inventory item.
    virtual bool isItemHeld() const = 0;
    // The held item's picture; null while it has none.
    virtual QN::FastSprite* getHeldItemPicture() const = 0;
};

class TriggerVisualizer : public GameMessageListener {
public:
    static constexpr const char* kConfigName = "trigger_visualizer_config_xml";
    // Animation indices shown on every trigger that has them, all the time.
    static constexpr int32_t kFirstMarker = 3;
    static constexpr int32_t kSecondMarker = 4;
    static constexpr float kDefaultPhase = 1.0f;

    // Not owned; without a host nothing is held and the mode is never hard.
    explicit TriggerVisualizer(TriggerVisualizerHost* host = nullptr);
    ~TriggerVisualizer() override;
    TriggerVisualizer(const TriggerVisualizer&) = delete;
    TriggerVisualizer& operator=(const TriggerVisualizer&) = delete;

    // Nothing when loaded already; a missing configuration is logged and leaves it unloaded.
    void load();
    void unload();
    // Seconds each trigger is highlighted, in the current player's mode.
    float getPhase() const;
    // The cycle starts again: no current trigger, the first reached after half a phase.
    void reset();
    void onMessage(const GameMessage& message) override;
    // Only while loaded and enabled.
    void update(float dt);
    // Over the top view, only while loaded and enabled and the view is loaded.
    void draw(View* view);

    // Tests only: nothing in the game sets it, so there the visualiser neither updates nor
    // draws.
    void setEnabledForTesting(bool enabled) { mEnabled = enabled ? 1 : 0; }
    bool isEnabled() const { return mEnabled != 0; }
    bool isLoaded() const { return mLoaded != 0; }
    // By animation index; an entry may be null.
    const std::vector<SG::ISceneNode*>& getTriggerAnimations() const { return mTriggerAnimations; }
    SG::ISceneNode* getApplyAnimation() const { return mApplyAnimation; }
    const QN::Vector2<float>& getApplyAnimationSize() const { return mApplyAnimationSize; }
    // Index into the view's trigger list; -1 none.
    int32_t getCurrentTrigger() const { return mCurrentTrigger; }
    float getNormalPhase() const { return mPhase; }
    float getHardModePhase() const { return mHardModePhase; }
    float getTimer() const { return mTimer; }

    // Enabled, not dead and marked for highlighting.
    static bool takesPart(const IBaseAreaTrigger* trigger);
    // The trigger's centre on the view, through the view's transform.
    static QN::Vector2<float> screenPoint(const View* view, const IBaseAreaTrigger* trigger);

protected:
    // One animation at its place (already set), brought up to date and drawn.
    virtual void renderAnimation(SG::ISceneNode* animation);
    // The held item's picture, placed and scaled already.
    virtual void renderPicture(QN::FastSprite* picture);

private:
    void nextTrigger(const View* view);
    void drawHighlights(const View* view);
    // The apply animation on every area and item trigger that takes part; with a picture,
    // the picture at half size over each.
    void drawApplyTargets(const View* view, QN::FastSprite* picture);
    SG::ISceneNode* animationAt(int32_t index) const;

    TriggerVisualizerHost* mHost;
    uint8_t mLoaded = 0;
    uint8_t mEnabled = 0;
    std::vector<SG::ISceneNode*> mTriggerAnimations;
    SG::ISceneNode* mApplyAnimation = nullptr;
    QN::Vector2<float> mApplyAnimationSize{0.0f, 0.0f};
    int32_t mCurrentTrigger = -1;
    float mPhase = kDefaultPhase;
    float mHardModePhase = kDefaultPhase;
    float mTimer = 0.0f;
};

}  // namespace HOG
