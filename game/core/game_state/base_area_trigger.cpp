/*
 * Supplies what all trigger classes share: filling the common fields, finding the trigger's place
 * on screen and calling its script handlers. initCommon sets the shared fields and then calls
 * initFromDescription, so an override can rely on them. For script events a class builds a handler
 * name from the view and trigger ids and passes it to a call helper, which looks up the Lua state
 * anew each time.
 */
#include "game_state/base_area_trigger.h"

#include <cstring>

#include "game_lua_state.h"
#include "game_state/trigger_description.h"
#include "game_state/view.h"
#include "game_state/view_factory.h"
#include "game_state/view_host.h"

namespace HOG {

// Zeroing the whole field provides the terminator, since strncpy adds none when the text fills all
// size - 1 characters. Null text leaves the field empty. The size must be at least 1, because size
// - 1 would wrap round at 0.
void copyFixedText(char* field, size_t size, const char* text) {
    std::memset(field, 0, size);
    if (text != nullptr) std::strncpy(field, text, size - 1);
}

void IBaseAreaTrigger::initCommon(const TriggerDescription& description) {
    mViewId = description.viewId;
    mTriggerId = description.triggerID;
    mCenter = description.center;
    mSize = description.size;
    mAngle = description.angle;
    mEnabled = description.enabled;
    mDead = description.dead;
    for (int i = 0; i < 3; ++i) mState[i] = description.flags[i];
    mCursorType = description.cursorType;
    mDebug = description.debug;
    mUseByHints = description.useByHints ? 1 : 0;
    mHighlight = description.highlight ? 1 : 0;
    mHighlightAnimation = description.highlightAnimation;
    copyFixedText(mGlowEffectName, sizeof(mGlowEffectName), description.backlightParticleFX.c_str());
    initFromDescription(description);
}

void IBaseAreaTrigger::getScreenPosition(QN::Vector2<float>* out) const {
    QN::Vector2<float> position = mCenter;
    ViewHost* host = ViewHost::get();
    ViewFactory* views = host != nullptr ? host->getViewFactory() : nullptr;
    if (views != nullptr) {
        for (View* view : views->getViews()) {
            // The first view with the id decides. A centre of (100, 50) on a view at (20, 0) gives
            // (120, 50).
            if (view->getId() != mViewId) continue;
            position += view->getPosition();
            break;
        }
    }
    *out = position;
}

std::string IBaseAreaTrigger::handlerName(const char* event) const {
    return GameLuaState::triggerHandlerName(mViewId, mTriggerId, event);
}
std::string IBaseAreaTrigger::objectHandlerName(const char* event) const {
    return GameLuaState::triggerObjectHandlerName(mViewId, mTriggerId, event);
}

void IBaseAreaTrigger::callHandler(const std::string& name) {
    if (GameLuaState* lua = hostLuaState()) lua->callFunction(name.c_str());
}
int32_t IBaseAreaTrigger::callIntHandler(const std::string& name, uint32_t argument) {
    GameLuaState* lua = hostLuaState();
    // The fallback 0 equals TAR_REFUSED, so a class that returns it as its apply result refuses
    // the object or item.
    return lua != nullptr ? lua->callIntFunction(name.c_str(), argument) : 0;
}
int32_t IBaseAreaTrigger::callIntHandler(const std::string& name, const char* argument) {
    GameLuaState* lua = hostLuaState();
    return lua != nullptr ? lua->callIntFunction(name.c_str(), argument) : 0;
}
bool IBaseAreaTrigger::callBoolHandler(const std::string& name) {
    GameLuaState* lua = hostLuaState();
    return lua != nullptr && lua->callIntFunction(name.c_str()) != 0;
}
std::string IBaseAreaTrigger::callTextHandler(const std::string& name) {
    GameLuaState* lua = hostLuaState();
    return lua != nullptr ? lua->callStringFunction(name.c_str()) : std::string();
}

}  // namespace HOG
