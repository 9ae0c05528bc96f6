// The hidden-object scene: which of the view's hidden-object items are listed to be found,
// the refills as items are found, the item-found effect, the penalty for random clicking in
// hard mode, and the finish once nothing is left to find.
#pragma once

#include <cstdint>

#include "game_message_dispatcher.h"
#include "game_state/view_extension.h"

namespace QN {
class ParticleFX;
}

namespace HOG {

class HOSItemTrigger;

class HOSViewExtension : public IViewExtension, public GameMessageListener {
public:
    static constexpr int32_t kMaxActiveItems = 32;
    static constexpr size_t kParticleNameSize = 128;
    static constexpr const char* kDefaultPenaltyParticle = "blackout_screen_fx";

    // The values every scene starts from, "hos_base_config_xml" applied over them.
    struct BaseValues {
        int32_t maxActiveItems = 8;
        float clickPenaltyTime = 5.0f;
        int32_t maxClickMissNumToPenalty = 5;
    };

    // Joins the game's dispatcher; the first scene of a run reads "hos_base_config_xml".
    HOSViewExtension();
    ~HOSViewExtension() override;

    void render() override;
    void update(float dt) override;
    void onActivate() override;
    void onDeactivate() override {}
    // The penalty effect of penaltyParticle, still until a penalty starts.
    void onLoad() override;
    void onUnload() override;
    // 2 swallows the click while the penalty holds.
    int32_t onMouseClick(const InputSnapshot& input) override;
    // Never suspended, so a finished scene still takes its clicks.
    bool isSuspendable() override { return false; }
    int32_t getKind() override { return static_cast<int32_t>(ViewExtensionKind::VEK_HOS); }
    // The file's "HOSConfig"; a key it leaves out takes the base value.
    void loadConfig(const char* configurationFile) override;
    // A found item of this view (message 21).
    void onMessage(const GameMessage& message) override;

    // Lists the items of the view that are not listed yet, up to the limits.
    void refill();
    // The base values as read by the first scene; the next scene reads the file again
    // (a new run, as tests start one).
    static const BaseValues& getBaseValues();
    static void forgetBaseValues();

    int32_t getMaxActiveItems() const { return mMaxActiveItems; }
    float getClickPenaltyTime() const { return mClickPenaltyTime; }
    int32_t getMaxClickMissNumToPenalty() const { return mMaxClickMissNumToPenalty; }
    int32_t getActiveCount() const { return mActiveCount; }
    HOSItemTrigger* getActiveItem(int32_t index) const { return mActiveItems[index]; }
    int32_t getRemainingCount() const { return mRemainingCount; }
    uint32_t getMissCount() const { return mMissCount; }
    bool isFinishedOnce() const { return mFinishedOnce != 0; }
    const char* getPenaltyParticle() const { return mPenaltyParticle; }
    QN::ParticleFX* getPenaltyEffect() const { return mPenaltyEffect; }

private:
    void applyBaseValues();
    void reset();
    void updatePenalty(float dt);
    void startItemFoundEffect(HOSItemTrigger* item);
    void removeActiveItem(HOSItemTrigger* item);
    void appendActiveItem(HOSItemTrigger* item);

    int32_t mMaxActiveItems = 8;
    float mClickPenaltyTime = 5.0f;
    int32_t mMaxClickMissNumToPenalty = 5;
    int32_t mActiveCount = 0;
    int32_t mRemainingCount = 0;
    uint8_t mFinishedOnce = 0;
    uint32_t mMissCount = 0;
    // Game time since the penalty started: the frames' dt, so a paused or fixed clock holds.
    float mPenaltySeconds = 0.0f;
    HOSItemTrigger* mActiveItems[kMaxActiveItems] = {};
    QN::ParticleFX* mPenaltyEffect = nullptr;
    char mPenaltyParticle[kParticleNameSize] = {};
    // Set when the view hands this frame's input to the extension: a click result is read
    // once, in the frame it happened.
    uint8_t mInputSeen = 0;
};

}  // namespace HOG
