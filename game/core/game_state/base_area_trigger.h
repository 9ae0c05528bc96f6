// The base of every trigger: a rectangle, possibly rotated, on a view that the player can
// click, drop a carried object on or apply an inventory item to.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/vector2.h"

namespace HOG {

struct TriggerDescription;

enum class TriggerType : int32_t {
    TT_AREA = 0,
    TT_OBJECT = 1,
    TT_TRANSITION = 2,
    TT_ITEM = 3,
    TT_ANIMATION = 4,
    TT_HOS_ITEM = 5,
};

// What onObjectApplied and onInventoryItemApplied answer; any other value refuses too.
enum TriggerApplyResult : int32_t {
    TAR_REFUSED = 0,
    TAR_ACCEPTED = 1,
    // Refused without the general wrong-object message.
    TAR_REFUSED_QUIETLY = 2,
};

class IBaseAreaTrigger {
public:
    static constexpr size_t kNameSize = 64;

    // Centre and size zero; everything else comes from the description.
    IBaseAreaTrigger() = default;
    IBaseAreaTrigger(const IBaseAreaTrigger&) = delete;
    IBaseAreaTrigger& operator=(const IBaseAreaTrigger&) = delete;

    virtual void onInit() = 0;
    // The trigger's view has been activated: re-applies the trigger's node states.
    virtual void invokeOnActivate() = 0;
    virtual void onClick() = 0;
    virtual void onMouseOver() = 0;
    virtual void onMouseLeave() = 0;
    virtual int32_t onObjectApplied(int32_t objectTriggerId) = 0;
    virtual int32_t onInventoryItemApplied(const char* itemName) = 0;
    // The trigger has just been restored from a save game.
    virtual void afterLoad() {}
    virtual void forceTriggerProcessing() { onClick(); }
    virtual bool canInteract() { return true; }
    virtual int32_t getType() const = 0;
    // The class's own fields.
    virtual void initFromDescription(const TriggerDescription& /*description*/) {}
    virtual ~IBaseAreaTrigger() = default;

    // The fields every class shares, then the class's own.
    void initCommon(const TriggerDescription& description);

    // Centre plus the position of the view with this trigger's view id; the centre alone
    // when the view database has no such view.
    void getScreenPosition(QN::Vector2<float>* out) const;

    int32_t getViewId() const { return mViewId; }
    int32_t getTriggerId() const { return mTriggerId; }
    const QN::Vector2<float>& getCenter() const { return mCenter; }
    const QN::Vector2<float>& getSize() const { return mSize; }
    float getAngle() const { return mAngle; }
    bool isEnabled() const { return mEnabled != 0; }
    bool isDead() const { return mDead != 0; }
    int32_t getState(int index) const { return mState[index]; }
    int32_t getCursorType() const { return mCursorType; }
    const char* getGlowEffectName() const { return mGlowEffectName; }
    bool isDebug() const { return mDebug != 0; }
    bool isUsedByHints() const { return mUseByHints != 0; }
    // What the trigger visualiser shows on it: whether it takes part at all, and the index
    // of its animation (negative: none).
    bool isHighlighted() const { return mHighlight != 0; }
    int32_t getHighlightAnimation() const { return mHighlightAnimation; }

    void setEnabled(bool enabled) { mEnabled = enabled ? 1 : 0; }
    void setDead(bool dead) { mDead = dead ? 1 : 0; }
    void setUseByHints(bool use) { mUseByHints = use ? 1 : 0; }
    void setHighlight(bool highlight, int32_t animation) {
        mHighlight = highlight ? 1 : 0;
        mHighlightAnimation = animation;
    }
    void setCursorType(int32_t type) { mCursorType = type; }
    void setState(int index, int32_t value) { mState[index] = value; }
    void setCenter(const QN::Vector2<float>& center) { mCenter = center; }
    void setSize(const QN::Vector2<float>& size) { mSize = size; }
    void setAngle(float angle) { mAngle = angle; }

    // The fields every class shares, each with its byte offset in the trigger record of the
    // save game; visitor.i32, f32, u8 and text take (offset, field).
    template <typename Visitor>
    void visitRecord(Visitor& visitor) {
        visitor.i32(4, mViewId);
        visitor.i32(8, mTriggerId);
        visitor.f32(12, mCenter.x);
        visitor.f32(16, mCenter.y);
        visitor.f32(20, mSize.x);
        visitor.f32(24, mSize.y);
        visitor.f32(28, mAngle);
        visitor.i32(32, mEnabled);
        visitor.i32(36, mDead);
        for (int i = 0; i < 3; ++i) visitor.i32(40 + 4 * static_cast<size_t>(i), mState[i]);
        visitor.i32(52, mCursorType);
        visitor.text(56, mGlowEffectName);
        visitor.i32(120, mDebug);
        visitor.u8(124, mUseByHints);
    }

protected:
    // The handler names of this trigger's events.
    std::string handlerName(const char* event) const;
    std::string objectHandlerName(const char* event) const;

    // The script call shapes; without a game Lua state they do nothing and give 0 or no text.
    static void callHandler(const std::string& name);
    static int32_t callIntHandler(const std::string& name, uint32_t argument);
    static int32_t callIntHandler(const std::string& name, const char* argument);
    static bool callBoolHandler(const std::string& name);
    static std::string callTextHandler(const std::string& name);

    int32_t mViewId = 0;
    int32_t mTriggerId = 0;
    QN::Vector2<float> mCenter{0.0f, 0.0f};
    // Already multiplied by the game's globalTriggersScale.
    QN::Vector2<float> mSize{0.0f, 0.0f};
    // Degrees.
    float mAngle = 0.0f;
    int32_t mEnabled = 0;
    int32_t mDead = 0;
    // Script-visible values.
    int32_t mState[3] = {0, 0, 0};
    int32_t mCursorType = 0;
    char mGlowEffectName[kNameSize] = {};
    // Clickable only while the game's debug-triggers flag is set.
    int32_t mDebug = 0;
    uint8_t mUseByHints = 0;
    // From the description only, outside the save game's record: play never changes them.
    uint8_t mHighlight = 0;
    int32_t mHighlightAnimation = -1;
};

// Copies text into a fixed field: at most size - 1 characters, always terminated.
void copyFixedText(char* field, size_t size, const char* text);

}  // namespace HOG
