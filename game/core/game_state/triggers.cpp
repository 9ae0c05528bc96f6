/*
 * Carries out what the trigger classes do when their view is activated, when they are clicked and
 * when something is applied to them. initFromDescription copies a class's fields from the loaded
 * record, and invokeOnActivate uses them to put scene nodes into the state the dead flag calls
 * for. Finishing a trigger mixes script handlers, flag changes and a done message in an order that
 * scripts and listeners can observe. Node actions, sounds and inventory go through TriggerWorld,
 * done messages and trigger lookups through ViewHost; both are fetched at each use and may be
 * null.
 */
#include "game_state/triggers.h"

#include <climits>
#include <cstring>

#include "game_message.h"
#include "game_state/trigger_description.h"
#include "game_state/trigger_world.h"
#include "game_state/view.h"
#include "game_state/view_factory.h"
#include "game_state/view_host.h"
#include "inventory_item_factory.h"
#include "foundation/log_system.h"
#include "scene_state_journal.h"
#include "ui/text_manager.h"

namespace HOG {

namespace {

constexpr float kMessageSeconds = 3.0f;
constexpr const char* kBadObjectMessage = "BAD_OBJECT_APPLIED_0";
// Event sound types.
constexpr int32_t kSoundHosItemFound = 1;
constexpr int32_t kSoundTransition = 2;
constexpr int32_t kSoundItemTriggerDone = 5;

void nodeAction(NodeAction action, int32_t viewId, const char* node, bool value, bool queued) {
    if (TriggerWorld* world = TriggerWorld::get()) world->nodeAction(action, viewId, node, value, queued);
}
void queueNode(NodeAction action, int32_t viewId, const char* node, bool value = true) {
    nodeAction(action, viewId, node, value, true);
}
void showMessage(const char* key) {
    if (TriggerWorld* world = TriggerWorld::get()) world->showMessage(key, kMessageSeconds);
}
void raiseLockTimer(float seconds) {
    if (TriggerWorld* world = TriggerWorld::get()) world->raiseLockTimer(seconds);
}
void playEventSound(int32_t type) {
    if (TriggerWorld* world = TriggerWorld::get()) world->playEventSound(type);
}
void sendDone(GameMessageType type, IBaseAreaTrigger* trigger) {
    if (ViewHost* host = ViewHost::get()) host->sendMessage(GameMessage::withObject(type, trigger));
}
InventoryItem* findItemDefinition(const char* name) {
    TriggerWorld* world = TriggerWorld::get();
    return world != nullptr && name != nullptr ? world->findItemDefinition(name) : nullptr;
}

// The world is told whenever the trigger is found, even if the flag already had this value.
// setDeadFlag sends no such notice.
void setEnabledNotified(int32_t viewId, int32_t triggerId, bool enabled) {
    IBaseAreaTrigger* trigger = lookUpTrigger(viewId, triggerId);
    if (trigger == nullptr) return;
    trigger->setEnabled(enabled);
    if (TriggerWorld* world = TriggerWorld::get()) world->notifyTriggerChanged(trigger);
}
void setDeadFlag(int32_t viewId, int32_t triggerId, bool dead) {
    if (IBaseAreaTrigger* trigger = lookUpTrigger(viewId, triggerId)) trigger->setDead(dead);
}
// A used-up trigger's follow-up loses its enabled flag.
void useUp(int32_t viewId, int32_t ownId, int32_t followUp) {
    // Callers run wakeFollowUp after this for the same follow-up: its flag goes off and then on,
    // with a notification each time. In the other order it would end up disabled.
    setDeadFlag(viewId, ownId, true);
    setEnabledNotified(viewId, followUp, false);
}
// The follow-up comes alive: enabled with notification, then no longer dead.
void wakeFollowUp(int32_t viewId, int32_t followUp) {
    // Only a negative id means no follow-up; 0 is looked up like any other.
    if (followUp < 0) return;
    setEnabledNotified(viewId, followUp, true);
    setDeadFlag(viewId, followUp, false);
}

// Node states re-applied at activation must not add journal records for nodes the scripts
// already recorded; the journal's replay follows and restores those.
class JournalGuard {
public:
    // The journal is kept for the destructor, so the guard is lowered on the one it was raised on
    // even if the host changes in between. Without a journal the object does nothing.
    JournalGuard() {
        ViewHost* host = ViewHost::get();
        mJournal = host != nullptr ? host->getSceneStateJournal() : nullptr;
        if (mJournal != nullptr) mJournal->raiseReplayGuard();
    }
    ~JournalGuard() {
        if (mJournal != nullptr) mJournal->lowerReplayGuard();
    }
    JournalGuard(const JournalGuard&) = delete;
    JournalGuard& operator=(const JournalGuard&) = delete;

private:
    SceneStateJournal* mJournal;
};

void applyNow(NodeAction action, int32_t viewId, const char* node, bool value = true) {
    // Not queued: the action has to run while the caller's JournalGuard is still raised, and a
    // queued one could run after it.
    nodeAction(action, viewId, node, value, false);
}
// The node of a live trigger is left as it is, not shown.
void hideIfDead(bool dead, int32_t viewId, const char* node) {
    if (dead && node[0] != '\0') applyNow(NodeAction::Enable, viewId, node, false);
}
// Stopped at the end when atEnd, at the beginning otherwise; a dead trigger's animation is
// shown first when its nodes are enabled by the trigger.
void restoreAnimation(const char* node, int32_t viewId, bool dead, bool enableNodes, bool atEnd) {
    if (node[0] == '\0') return;
    // Stopped before it is rewound, so that it rests at the chosen end and does not play on from
    // there.
    applyNow(NodeAction::Play, viewId, node, false);
    if (dead && enableNodes) applyNow(NodeAction::Enable, viewId, node, true);
    applyNow(atEnd ? NodeAction::RewindToEnd : NodeAction::RewindToBegin, viewId, node);
}
void logFirstLocation(int32_t viewId) {
    if (viewId == 0) QN::log("void ItemTrigger::invokeOnActivate(), location01, %i", 0);
}

}  // namespace

// Each run of digits is one id and everything else separates, signs included: "12, 7;30" gives 12,
// 7 and 30, and "-5" gives 5. Ids past max are dropped, and the slots of ids behind the returned
// count are not touched.
int32_t parseTriggerIdList(const char* text, int32_t* ids, int32_t max) {
    int32_t count = 0;
    if (text == nullptr) return 0;
    for (const char* p = text; *p != '\0';) {
        if (*p < '0' || *p > '9') {
            ++p;
            continue;
        }
        int64_t value = 0;
        for (; *p >= '0' && *p <= '9'; ++p) {
            // Growth stops at the first value above INT32_MAX while the digits are still consumed:
            // 99999999999 stops at 9999999999, which fits 64 bits, and is stored as 2147483647.
            if (value <= INT32_MAX) value = value * 10 + (*p - '0');
        }
        if (count < max) ids[count++] = value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
    }
    return count;
}

// The first view with the id decides, even if it lacks the trigger. Each failure is logged, a
// missing host or factory as a missing view, so callers need only test for null.
IBaseAreaTrigger* lookUpTrigger(int32_t viewId, int32_t triggerId) {
    ViewHost* host = ViewHost::get();
    ViewFactory* views = host != nullptr ? host->getViewFactory() : nullptr;
    if (views != nullptr) {
        for (View* view : views->getViews()) {
            if (view->getId() != viewId) continue;
            IBaseAreaTrigger* trigger = view->findTrigger(triggerId);
            if (trigger == nullptr) QN::log("LuaIntegration::getTriggerState(..), Failed to locate trigger: %i", triggerId);
            return trigger;
        }
    }
    QN::log("LuaIntegration::getTriggerState(..), Failed to locate view: %i", viewId);
    return nullptr;
}

// --- area ---

void AreaTrigger::onInit() { callHandler(handlerName("onInit")); }
void AreaTrigger::invokeOnActivate() { callHandler(handlerName("onLocationShowed")); }
void AreaTrigger::onClick() { callHandler(handlerName("onClick")); }
void AreaTrigger::onMouseOver() { callHandler(handlerName("onMouseOver")); }
void AreaTrigger::onMouseLeave() { callHandler(handlerName("onMouseLeave")); }

// The script decides. On acceptance the object leaves the cursor and its trigger is disabled in
// the active view; an answer that is neither the accepting nor the quiet one shows the refusal
// message.
int32_t AreaTrigger::onObjectApplied(int32_t objectTriggerId) {
    const int32_t r = callIntHandler(handlerName("onObjectApplied"), static_cast<uint32_t>(objectTriggerId));
    if (r == TAR_ACCEPTED) {
        if (TriggerWorld* world = TriggerWorld::get()) {
            world->dropTakedObject(false);
            world->disableActiveViewTrigger(objectTriggerId);
        }
    } else if (r != TAR_REFUSED_QUIETLY) {
        // The quiet answer keeps the refusal message off.
        showMessage(kBadObjectMessage);
    }
    return r;
}

int32_t AreaTrigger::onInventoryItemApplied(const char* itemName) {
    const int32_t r = callIntHandler(handlerName("onInventoryItemApplied"), itemName);
    // Only TAR_REFUSED brings the message here, while onObjectApplied shows it for unknown answers
    // too.
    if (r == TAR_REFUSED) showMessage(kBadObjectMessage);
    if (r == TAR_ACCEPTED) {
        if (TriggerWorld* world = TriggerWorld::get()) world->setSelectedItem(nullptr);
    }
    return r;
}

bool AreaTrigger::canInteract() { return callBoolHandler(handlerName("canInteractHandlerScript")); }

// The returned pointer leads into this trigger's own buffer, which the next call overwrites. The
// script is asked each time; an empty answer or "0" leaves the buffer empty, meaning no item.
const char* AreaTrigger::getApplicableItemName() {
    std::memset(mApplicableItemName, 0, sizeof(mApplicableItemName));
    const std::string answer = callTextHandler(handlerName("getApplicableItemNameScript"));
    if (!answer.empty() && answer != "0") copyFixedText(mApplicableItemName, sizeof(mApplicableItemName), answer.c_str());
    return mApplicableItemName;
}

// --- object ---

void TriggerObject::onInit() { callHandler(objectHandlerName("onInit")); }
void TriggerObject::invokeOnActivate() {
    callHandler(objectHandlerName("onLocationShowed"));
    if (mNodeName[0] == '\0') return;
    // Raised only after the script handler has returned, so the guard covers the node action
    // alone.
    JournalGuard guard;
    applyNow(NodeAction::Enable, mViewId, mNodeName, !isDead());
}
void TriggerObject::onClick() {
    if (TriggerWorld* world = TriggerWorld::get()) world->takeTriggerObject(mTriggerId);
    // Spelled with "AT", as the scripts name it.
    callHandler(handlerName("onObjectToken"));
}
void TriggerObject::onMouseOver() { callHandler(objectHandlerName("onMouseOver")); }
void TriggerObject::onMouseLeave() { callHandler(objectHandlerName("onMouseLeave")); }
void TriggerObject::initFromDescription(const TriggerDescription& description) {
    copyFixedText(mNodeName, sizeof(mNodeName), description.sceneObjectTriggerSceneNode.c_str());
}
void TriggerObject::dropped() { callHandler(handlerName("onObjectDropped")); }

// --- transition ---

void TransitionTrigger::invokeOnActivate() {
    JournalGuard guard;
    hideIfDead(isDead(), mViewId, mItemSceneNode);
}

void TransitionTrigger::initFromDescription(const TriggerDescription& description) {
    copyFixedText(mTargetLocation, sizeof(mTargetLocation), description.targetLocation.c_str());
    mSingleUse = description.singleUse ? 1 : 0;
    copyFixedText(mItemSceneNode, sizeof(mItemSceneNode), description.transitionTriggerItemSceneNode.c_str());
    mRelativeTrigger = description.transitionTriggerRelativeTrigger;
}

// Without a target nothing happens, not even the script handler. The world queues the view change,
// so the steps after openView do not wait for the new view. The follow-up wakes whether or not the
// transition is used up, and an immediate transition plays no sound.
void TransitionTrigger::performTransition(bool immediate) {
    if (mTargetLocation[0] == '\0') return;
    callHandler(handlerName("beforeActionDone"));
    TriggerWorld* world = TriggerWorld::get();
    if (world != nullptr) world->openView(mTargetLocation, immediate);
    if (mSingleUse != 0) useUp(mViewId, mTriggerId, mRelativeTrigger);
    wakeFollowUp(mViewId, mRelativeTrigger);
    if (mItemSceneNode[0] != '\0') queueNode(NodeAction::Enable, mViewId, mItemSceneNode, false);
    if (!immediate) playEventSound(kSoundTransition);
    sendDone(GMT_TRANSITION_TRIGGER_DONE, this);
}

// --- item ---

ItemTrigger::ItemTrigger() {
    mItemName[0] = '\0';
    mApplicableItemName[0] = '\0';
    mAnimation[0] = '\0';
    mItemSceneNode[0] = '\0';
    mMessage[0] = '\0';
}

void ItemTrigger::invokeOnActivate() {
    logFirstLocation(mViewId);
    JournalGuard guard;
    hideIfDead(isDead(), mViewId, mItemSceneNode);
    restoreAnimation(mAnimation, mViewId, isDead(), mEnableAnimationNodes != 0, isDead());
}

void ItemTrigger::initFromDescription(const TriggerDescription& description) {
    copyFixedText(mItemName, sizeof(mItemName), description.itemTriggerItemName.c_str());
    copyFixedText(mApplicableItemName, sizeof(mApplicableItemName), description.itemTriggerApplicableItemName.c_str());
    mApplicableObjectId = description.itemTriggerApplicableObjectID;
    copyFixedText(mAnimation, sizeof(mAnimation), description.itemTriggerAnimation.c_str());
    copyFixedText(mItemSceneNode, sizeof(mItemSceneNode), description.itemTriggerItemSceneNode.c_str());
    copyFixedText(mMessage, sizeof(mMessage), description.itemTriggerMessage.c_str());
    mDelay = description.itemTriggerDelay;
    for (int i = 0; i < 2; ++i) {
        // Names are resolved to ids once, here, so the world and its item definitions must be in
        // place before triggers are initialised; a name not found gives 0.
        const InventoryItem* wrong = findItemDefinition(description.itemTriggerWrongItemApplied[i].c_str());
        mWrongItemId[i] = wrong != nullptr ? wrong->id : 0;
        copyFixedText(mWrongItemMessage[i], kNameSize, description.itemTriggerWrongItemAppliedMessage[i].c_str());
    }
    mRelativeTrigger = description.itemTriggerRelativeTrigger;
    mEnableAnimationNodes = description.itemTriggerEnableAnimationNodes ? 1 : 0;
}

// A trigger that needs neither an item nor an object is done at the first click; otherwise the
// click only shows the message, if there is one.
void ItemTrigger::onClick() {
    const bool needs = mApplicableItemName[0] != '\0' || mApplicableObjectId > 0;
    if (!needs) {
        processOnDoneAction();
        return;
    }
    if (mMessage[0] != '\0') showMessage(mMessage);
}

int32_t ItemTrigger::onObjectApplied(int32_t objectTriggerId) {
    if (mApplicableObjectId <= 0 || mApplicableObjectId != objectTriggerId) return TAR_REFUSED;
    processOnDoneAction();
    return TAR_ACCEPTED;
}

// The wanted item is tried first, then the wrong ones that have their own message. With wrong ids
// 7 and 12, an item of id 12 skips the first entry, shows the second message and returns the quiet
// answer. An entry without a message is passed over.
int32_t ItemTrigger::onInventoryItemApplied(const char* itemName) {
    if (itemName == nullptr || itemName[0] == '\0') return TAR_REFUSED;
    if (mApplicableItemName[0] != '\0' && std::strcmp(mApplicableItemName, itemName) == 0) {
        processOnDoneAction();
        return TAR_ACCEPTED;
    }
    const InventoryItem* applied = findItemDefinition(itemName);
    for (int i = 0; i < 2; ++i) {
        if (mWrongItemMessage[i][0] == '\0' || applied == nullptr || applied->id != mWrongItemId[i]) continue;
        showMessage(mWrongItemMessage[i]);
        return TAR_REFUSED_QUIETLY;
    }
    return TAR_REFUSED;
}

bool ItemTrigger::canInteract() {
    if (mApplicableItemName[0] == '\0') return true;
    TriggerWorld* world = TriggerWorld::get();
    const InventoryItem* item = findItemDefinition(mApplicableItemName);
    if (item == nullptr || world == nullptr || !world->isItemPresent(mApplicableItemName)) return false;
    // A group item counts only when complete: 3 of 5 collected gives false, 5 of 5 true. A single
    // item only has to be present.
    return item->isGroup == 0 || item->groupCount == item->maxGroupCount;
}

// Shared by a click, an applied object and an applied item. beforeActionDone runs before anything
// has changed; onActionDone and the done message come once the trigger is disabled and dead, so
// they see the finished state.
void ItemTrigger::processOnDoneAction() {
    callHandler(handlerName("beforeActionDone"));
    if (mAnimation[0] != '\0') {
        QN::log("ItemTrigger::processOnDoneAction() %s", mAnimation);
        // Queued in the order they have to take effect: shown, rewound, played. Without the flag
        // the visibility of the node is left alone.
        if (mEnableAnimationNodes != 0) queueNode(NodeAction::Enable, mViewId, mAnimation, true);
        queueNode(NodeAction::RewindToBegin, mViewId, mAnimation);
        queueNode(NodeAction::Play, mViewId, mAnimation, true);
    }
    if (mItemSceneNode[0] != '\0') queueNode(NodeAction::Enable, mViewId, mItemSceneNode, false);
    raiseLockTimer(mDelay);
    TriggerWorld* world = TriggerWorld::get();
    if (mApplicableItemName[0] != '\0' && world != nullptr) world->removeItem(mApplicableItemName);
    // Only a real object: trigger 0 is the view's way back and is never used up here.
    if (mApplicableObjectId > 0) {
        setDeadFlag(mViewId, mApplicableObjectId, true);
        if (world != nullptr) {
            world->dropTakedObject(false);
            world->disableActiveViewTrigger(mApplicableObjectId);
        }
    }
    if (world != nullptr) world->addItem(mItemName);
    playEventSound(kSoundItemTriggerDone);
    wakeFollowUp(mViewId, mRelativeTrigger);
    // Set directly and not through useUp: the follow-up has just been woken and must not lose its
    // enabled flag again.
    setEnabled(false);
    setDead(true);
    callHandler(handlerName("onActionDone"));
    sendDone(GMT_ITEM_TRIGGER_DONE, this);
}

// --- animation ---

void AnimationTrigger::invokeOnActivate() {
    JournalGuard guard;
    // Reversed animations rest at their end and finish at their beginning.
    const bool atEnd = isDead() != (mPlayReverse != 0);
    // Live and reversed gives false != true, so the animation rests at its end; dead and reversed
    // gives true != true, so at its beginning.
    restoreAnimation(mAnimation, mViewId, isDead(), mEnableAnimationNodes != 0, atEnd);
    hideIfDead(isDead(), mViewId, mItemSceneNode);
}

void AnimationTrigger::initFromDescription(const TriggerDescription& description) {
    copyFixedText(mAnimation, sizeof(mAnimation), description.animTriggerAnimation.c_str());
    mEnableAnimationNodes = description.animTriggerEnableAnimationNodes ? 1 : 0;
    mPlayReverse = description.animTriggerPlayReverse ? 1 : 0;
    mRelativeTrigger = description.animTriggerRelativeTrigger;
    mDelay = description.animTriggerDelay;
    mMultipleUse = description.animTriggerMultipleUse ? 1 : 0;
    copyFixedText(mItemSceneNode, sizeof(mItemSceneNode), description.animTriggerItemSceneNode.c_str());
}

void AnimationTrigger::onClick() {
    callHandler(handlerName("beforeAnimationPlayed"));
    if (mAnimation[0] != '\0') {
        const bool reverse = mPlayReverse != 0;
        if (mEnableAnimationNodes != 0) queueNode(NodeAction::Enable, mViewId, mAnimation, true);
        // A reversed run starts from the end, which is also where invokeOnActivate leaves a live
        // trigger's animation.
        queueNode(reverse ? NodeAction::RewindToEnd : NodeAction::RewindToBegin, mViewId, mAnimation);
        queueNode(reverse ? NodeAction::PlayReversed : NodeAction::Play, mViewId, mAnimation, true);
    }
    if (mItemSceneNode[0] != '\0') queueNode(NodeAction::Enable, mViewId, mItemSceneNode, false);
    raiseLockTimer(mDelay);
    if (mMultipleUse == 0) useUp(mViewId, mTriggerId, mRelativeTrigger);
    wakeFollowUp(mViewId, mRelativeTrigger);
    // A multiple-use trigger stays enabled and can be clicked again; a single-use one was marked
    // dead by useUp and is now disabled as well.
    setEnabled(mMultipleUse != 0);
    callHandler(handlerName("onAnimationPlayed"));
    sendDone(GMT_ANIMATION_TRIGGER_DONE, this);
}

// --- hidden-object item ---

void HOSItemTrigger::invokeOnActivate() {
    logFirstLocation(mViewId);
    JournalGuard guard;
    // Unlike hideIfDead, this also shows the node of an item not yet found.
    applyNow(NodeAction::Enable, mViewId, mNodeName, !isDead());
}

// The node name doubles as the text key, so mNodeName has to be filled before this runs. Only the
// address of the text is kept, so the text must outlive its use here; without a text manager the
// pointer is null.
void HOSItemTrigger::afterLoad() {
    QN::TextManager* texts = QN::TextManager::getInstancePtr();
    mDisplayName = texts != nullptr ? &texts->getText(mNodeName) : nullptr;
}

bool HOSItemTrigger::canInteract() { return mNodeName[0] != '\0' && mActive != 0; }

void HOSItemTrigger::initFromDescription(const TriggerDescription& description) {
    copyFixedText(mNodeName, sizeof(mNodeName), description.HOSItemTriggerItemSceneNode.c_str());
    afterLoad();
    mGroup = description.HOSItemTriggerPartOfGroup;
    mRelatedCount = parseTriggerIdList(description.HOSItemTriggerRelativeTriggersStr.c_str(), mRelated,
                                       kMaxRelatedTriggers);
}

void HOSItemTrigger::onClick() {
    if (mNodeName[0] == '\0' || !canInteract()) return;
    // The flags are set before the handler and the message, so both see the item as found. This
    // method does not hide the node itself.
    setEnabled(false);
    setDead(true);
    callHandler(handlerName("onActionDone"));
    sendDone(GMT_HOS_ITEM_TRIGGER_DONE, this);
    playEventSound(kSoundHosItemFound);
}

// targetNameOf casts a TT_TRANSITION trigger to TransitionTrigger, so that type has to stay paired
// with that class.
void registerTriggerClasses(ViewFactory& factory) {
    factory.setTriggerClass<AreaTrigger>(static_cast<int32_t>(TriggerType::TT_AREA));
    factory.setTriggerClass<TriggerObject>(static_cast<int32_t>(TriggerType::TT_OBJECT));
    factory.setTriggerClass<TransitionTrigger>(static_cast<int32_t>(TriggerType::TT_TRANSITION));
    factory.setTriggerClass<ItemTrigger>(static_cast<int32_t>(TriggerType::TT_ITEM));
    factory.setTriggerClass<AnimationTrigger>(static_cast<int32_t>(TriggerType::TT_ANIMATION));
    factory.setTriggerClass<HOSItemTrigger>(static_cast<int32_t>(TriggerType::TT_HOS_ITEM));
}

}  // namespace HOG
