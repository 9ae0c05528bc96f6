// The six trigger classes: a plain area whose events go to the story scripts, an object the
// player picks up and carries, a passage to another view, a place that takes an item or a
// carried object and plays its reaction, an animation played on click, and a hidden-object
// item to find. Actions that change nodes or open views go through the trigger world as
// queued tasks.
#pragma once

#include <cstdint>
#include <string>

#include "game_state/base_area_trigger.h"

namespace HOG {

class ViewFactory;

// The events a class does not script do nothing; it takes no objects and no items.
class QuietTrigger : public IBaseAreaTrigger {
public:
    void onInit() override {}
    void onMouseOver() override {}
    void onMouseLeave() override {}
    int32_t onObjectApplied(int32_t) override { return TAR_REFUSED; }
    int32_t onInventoryItemApplied(const char*) override { return TAR_REFUSED; }
};

class AreaTrigger : public IBaseAreaTrigger {
public:
    AreaTrigger() { mApplicableItemName[0] = '\0'; }
    void onInit() override;
    void invokeOnActivate() override;
    void onClick() override;
    void onMouseOver() override;
    void onMouseLeave() override;
    int32_t onObjectApplied(int32_t objectTriggerId) override;
    int32_t onInventoryItemApplied(const char* itemName) override;
    bool canInteract() override;
    int32_t getType() const override { return static_cast<int32_t>(TriggerType::TT_AREA); }

    // The script's answer, kept in the trigger; empty when no item applies ("0" or none).
    const char* getApplicableItemName();

    // The common fields, then the class's own at their record offsets.
    template <typename Visitor>
    void visitRecord(Visitor& visitor) {
        IBaseAreaTrigger::visitRecord(visitor);
        visitor.text(128, mApplicableItemName);
    }

private:
    char mApplicableItemName[kNameSize];
};

class TriggerObject : public QuietTrigger {
public:
    TriggerObject() { mNodeName[0] = '\0'; }
    void onInit() override;
    void invokeOnActivate() override;
    void onClick() override;
    void onMouseOver() override;
    void onMouseLeave() override;
    int32_t getType() const override { return static_cast<int32_t>(TriggerType::TT_OBJECT); }
    void initFromDescription(const TriggerDescription& description) override;

    // The carried object came back to its place.
    void dropped();
    const char* getNodeName() const { return mNodeName; }

    template <typename Visitor>
    void visitRecord(Visitor& visitor) {
        IBaseAreaTrigger::visitRecord(visitor);
        visitor.text(128, mNodeName);
    }

private:
    char mNodeName[kNameSize];
};

class TransitionTrigger : public QuietTrigger {
public:
    TransitionTrigger() { mTargetLocation[0] = '\0'; }
    void invokeOnActivate() override;
    void onClick() override { performTransition(false); }
    int32_t getType() const override { return static_cast<int32_t>(TriggerType::TT_TRANSITION); }
    void initFromDescription(const TriggerDescription& description) override;

    void performTransition(bool immediate);
    const char* getTargetLocation() const { return mTargetLocation; }
    bool isSingleUse() const { return mSingleUse != 0; }
    int32_t getRelativeTrigger() const { return mRelativeTrigger; }

    template <typename Visitor>
    void visitRecord(Visitor& visitor) {
        IBaseAreaTrigger::visitRecord(visitor);
        visitor.text(128, mTargetLocation);
        visitor.u8(192, mSingleUse);
        visitor.text(193, mItemSceneNode);
        visitor.i32(260, mRelativeTrigger);
    }

private:
    char mTargetLocation[kNameSize];
    uint8_t mSingleUse = 0;
    char mItemSceneNode[kNameSize] = {};
    int32_t mRelativeTrigger = -1;
};

class ItemTrigger : public QuietTrigger {
public:
    ItemTrigger();
    void invokeOnActivate() override;
    void onClick() override;
    int32_t onObjectApplied(int32_t objectTriggerId) override;
    int32_t onInventoryItemApplied(const char* itemName) override;
    bool canInteract() override;
    int32_t getType() const override { return static_cast<int32_t>(TriggerType::TT_ITEM); }
    void initFromDescription(const TriggerDescription& description) override;

    void processOnDoneAction();
    const char* getItemName() const { return mItemName; }
    const char* getApplicableItemName() const { return mApplicableItemName; }
    int32_t getApplicableObjectId() const { return mApplicableObjectId; }
    int32_t getWrongItemId(int index) const { return mWrongItemId[index]; }
    int32_t getRelativeTrigger() const { return mRelativeTrigger; }

    template <typename Visitor>
    void visitRecord(Visitor& visitor) {
        IBaseAreaTrigger::visitRecord(visitor);
        visitor.text(128, mItemName);
        visitor.text(192, mApplicableItemName);
        visitor.i32(256, mApplicableObjectId);
        visitor.text(260, mAnimation);
        visitor.text(324, mItemSceneNode);
        visitor.text(388, mMessage);
        visitor.f32(452, mDelay);
        visitor.i32(456, mWrongItemId[0]);
        visitor.i32(460, mWrongItemId[1]);
        visitor.text(464, mWrongItemMessage[0]);
        visitor.text(528, mWrongItemMessage[1]);
        visitor.i32(592, mRelativeTrigger);
        visitor.u8(596, mEnableAnimationNodes);
    }

private:
    char mItemName[kNameSize];
    char mApplicableItemName[kNameSize];
    int32_t mApplicableObjectId = 0;
    char mAnimation[kNameSize];
    char mItemSceneNode[kNameSize];
    char mMessage[kNameSize];
    float mDelay = 0.0f;
    int32_t mWrongItemId[2] = {0, 0};
    char mWrongItemMessage[2][kNameSize] = {};
    int32_t mRelativeTrigger = -1;
    uint8_t mEnableAnimationNodes = 1;
};

class AnimationTrigger : public QuietTrigger {
public:
    AnimationTrigger() { mAnimation[0] = '\0'; }
    void invokeOnActivate() override;
    void onClick() override;
    int32_t getType() const override { return static_cast<int32_t>(TriggerType::TT_ANIMATION); }
    void initFromDescription(const TriggerDescription& description) override;

    int32_t getRelativeTrigger() const { return mRelativeTrigger; }
    bool isMultipleUse() const { return mMultipleUse != 0; }

    template <typename Visitor>
    void visitRecord(Visitor& visitor) {
        IBaseAreaTrigger::visitRecord(visitor);
        visitor.text(128, mAnimation);
        visitor.u8(192, mEnableAnimationNodes);
        visitor.u8(193, mPlayReverse);
        visitor.i32(196, mRelativeTrigger);
        visitor.f32(200, mDelay);
        visitor.u8(204, mMultipleUse);
        visitor.text(205, mItemSceneNode);
    }

private:
    char mAnimation[kNameSize];
    uint8_t mEnableAnimationNodes = 1;
    uint8_t mPlayReverse = 0;
    int32_t mRelativeTrigger = -1;
    float mDelay = 0.0f;
    uint8_t mMultipleUse = 0;
    char mItemSceneNode[kNameSize] = {};
};

class HOSItemTrigger : public QuietTrigger {
public:
    static constexpr int32_t kMaxRelatedTriggers = 16;

    HOSItemTrigger() { mNodeName[0] = '\0'; }
    void invokeOnActivate() override;
    void onClick() override;
    void afterLoad() override;
    bool canInteract() override;
    int32_t getType() const override { return static_cast<int32_t>(TriggerType::TT_HOS_ITEM); }
    void initFromDescription(const TriggerDescription& description) override;

    const char* getNodeName() const { return mNodeName; }
    // The translated name of the node's text key; null without translations.
    const std::u16string* getDisplayName() const { return mDisplayName; }
    bool isActive() const { return mActive != 0; }
    void setActive(bool active) { mActive = active ? 1 : 0; }
    int32_t getGroup() const { return mGroup; }
    int32_t getRelatedCount() const { return mRelatedCount; }
    int32_t getRelated(int32_t index) const { return mRelated[index]; }

    // The display name's word at 192 is left 0: afterLoad looks the name up again. A
    // count beyond the list is cut to it.
    template <typename Visitor>
    void visitRecord(Visitor& visitor) {
        IBaseAreaTrigger::visitRecord(visitor);
        visitor.text(128, mNodeName);
        visitor.u8(196, mActive);
        visitor.i32(200, mGroup);
        for (int32_t i = 0; i < kMaxRelatedTriggers; ++i) visitor.i32(204 + 4 * static_cast<size_t>(i), mRelated[i]);
        visitor.i32(268, mRelatedCount);
        if (mRelatedCount < 0) mRelatedCount = 0;
        if (mRelatedCount > kMaxRelatedTriggers) mRelatedCount = kMaxRelatedTriggers;
    }

private:
    char mNodeName[kNameSize];
    const std::u16string* mDisplayName = nullptr;
    uint8_t mActive = 0;
    int32_t mGroup = -1;
    int32_t mRelated[kMaxRelatedTriggers] = {};
    int32_t mRelatedCount = 0;
};

// Every maximal run of decimal digits is one id, in order; any other character separates
// runs. At most max ids are kept; a run too long for int32 saturates. Returns the count.
int32_t parseTriggerIdList(const char* text, int32_t* ids, int32_t max);

// The trigger of a view by ids, through the view database; null (logged) when missing.
IBaseAreaTrigger* lookUpTrigger(int32_t viewId, int32_t triggerId);

// The six classes, each under its type.
void registerTriggerClasses(ViewFactory& factory);

}  // namespace HOG
