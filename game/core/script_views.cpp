/*
 * Wraps views, triggers and extensions for the scripts and forwards their calls to the game's
 * objects. The wrappers hold plain pointers and own none of those objects. They are made on first
 * request, kept, and made again when the pointer behind them has changed, so a script should ask
 * for a wrapper afresh instead of keeping it across a rebuild of the lists.
 */
#include "script_views.h"

#include <cstring>

#include "game_state/base_area_trigger.h"
#include "game_state/view.h"
#include "game_state/view_extension.h"

namespace HOG {

uint32_t ScriptTrigger::getTriggerId() const { return static_cast<uint32_t>(mTrigger->getTriggerId()); }
int32_t ScriptTrigger::getType() const { return mTrigger->getType(); }
// Slots 0 to 2 exist; another slot reads as 0, and setState ignores a write to it.
int32_t ScriptTrigger::getState(uint32_t slot) const { return slot < 3 ? mTrigger->getState(static_cast<int>(slot)) : 0; }
void ScriptTrigger::setState(uint32_t slot, int32_t value) {
    if (slot < 3) mTrigger->setState(static_cast<int>(slot), value);
}
bool ScriptTrigger::isEnabled() const { return mTrigger->isEnabled(); }
void ScriptTrigger::setEnabled(bool enabled) { mTrigger->setEnabled(enabled); }
bool ScriptTrigger::isDead() const { return mTrigger->isDead(); }
void ScriptTrigger::setDead(bool dead) { mTrigger->setDead(dead); }
bool ScriptTrigger::getUseByHints() const { return mTrigger->isUsedByHints(); }
void ScriptTrigger::setUseByHints(bool use) { mTrigger->setUseByHints(use); }
int32_t ScriptTrigger::getCursorType() const { return mTrigger->getCursorType(); }
void ScriptTrigger::setCursorType(int32_t type) { mTrigger->setCursorType(type); }
void ScriptTrigger::forceTriggerProcessing() { mTrigger->forceTriggerProcessing(); }

bool ScriptExtension::isSuspended() const { return mExtension->isSuspended(); }
void ScriptExtension::setSuspended(bool suspended) { mExtension->setSuspended(suspended); }

uint32_t ScriptView::getId() const { return static_cast<uint32_t>(mView->getId()); }
const char* ScriptView::getName() const { return mView->getName(); }
uint32_t ScriptView::getVisitsCount() const { return static_cast<uint32_t>(mView->getVisitCount()); }

int32_t ScriptView::getState(uint32_t slot) const {
    int32_t value = 0;
    if (slot >= 3) return value;
    // The slot's storage is untyped, so its bytes are copied into an integer. A slot without
    // storage leaves the value 0.
    if (const void* data = mView->getStateSlots().at(static_cast<int32_t>(slot))) std::memcpy(&value, data, sizeof value);
    return value;
}

void ScriptView::setState(uint32_t slot, int32_t value) {
    if (slot >= 3) return;
    if (void* data = mView->getStateSlots().at(static_cast<int32_t>(slot))) std::memcpy(data, &value, sizeof value);
}

size_t ScriptView::getTriggerCount() const { return mView->getTriggers().size(); }

LuaTrigger* ScriptView::getTrigger(size_t index) {
    const std::vector<IBaseAreaTrigger*>& triggers = mView->getTriggers();
    if (index >= triggers.size()) return nullptr;
    // The sizes are compared first, which keeps the index within mTriggers. Just the requested
    // entry is checked: if A, B, C became A, D, C, asking for index 0 keeps the wrappers and
    // asking for index 1 rebuilds them all. A rebuild ends the use of trigger pointers handed out
    // before.
    if (mTriggers.size() != triggers.size() || mTriggers[index].get() != triggers[index]) {
        mTriggers.clear();
        mTriggers.reserve(triggers.size());
        for (IBaseAreaTrigger* trigger : triggers) mTriggers.emplace_back(trigger);
    }
    return &mTriggers[index];
}

LuaViewExtension* ScriptView::getExtension() {
    IViewExtension* extension = mView->getExtension();
    if (extension == nullptr) return nullptr;
    // The address decides: another extension on the same view gets a new wrapper, and the old one
    // is destroyed.
    if (mExtension == nullptr || mExtension->get() != extension) mExtension = std::make_unique<ScriptExtension>(extension);
    return mExtension.get();
}

LuaView::SceneAccess ScriptView::tryLockScene(SG::ISceneNode** scene) {
    // The streamer holds the lock while it loads or unloads the view.
    if (mView->getMutex().tryLock() != 0) return SceneAccess::kBusy;
    // These are read under the lock, since the streamer could change them otherwise. Without a
    // scene the lock is released here, so the caller must not call unlockScene.
    if (!mView->isLoaded() || mView->getScene() == nullptr) {
        mView->getMutex().unlock();
        return SceneAccess::kNoScene;
    }
    *scene = mView->getScene();
    // The mutex stays held on this path alone, and the caller must end it with unlockScene.
    return SceneAccess::kLocked;
}

void ScriptView::unlockScene() { mView->getMutex().unlock(); }

LuaView* ScriptViewDatabase::getView(size_t index) {
    if (mSource == nullptr || index >= mSource->size()) return nullptr;
    View* view = (*mSource)[index];
    // mViews grows but does not shrink; the index check against the source keeps leftover wrappers
    // out of reach. Growth moves the owning pointers and not the wrappers, so views already handed
    // out stay valid.
    if (mViews.size() < mSource->size()) mViews.resize(mSource->size());
    if (mViews[index] == nullptr || mViews[index]->get() != view) mViews[index] = std::make_unique<ScriptView>(view);
    return mViews[index].get();
}

}  // namespace HOG
