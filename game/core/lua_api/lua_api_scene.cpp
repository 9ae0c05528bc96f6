// gScene: the scene actions on a view's nodes and their journal records, by view id or
// by view name.
#include <lua.hpp>

#include "foundation/log_system.h"
#include "lua_api/lua_api_shared.h"
#include "scene/scene_node.h"
#include "scene_state_journal.h"

namespace LuaIntegration {

// ---- scene actions

namespace {

// Adds one entry to the scene-state journal. The view id is stored signed, so ids above 2147483647
// are recorded as negative numbers. A missing journal is logged and does not undo the action
// already done on the node.
void record(uint32_t viewId, int32_t kind, const char* name, bool value) {
    if (getTargets().journal == nullptr) {
        QN::log("LuaIntegration: the scene-state journal is missing; [%s] not recorded", name);
        return;
    }
    getTargets().journal->add(HOG::SceneStateRecord::make(static_cast<int32_t>(viewId), kind, name, value));
}

}  // namespace

// The record is written whether or not the node was reached, so a view that is being streamed or
// has no scene still gets its journal entry.
void setNodeEnable(uint32_t viewId, const char* name, bool enable) {
    {
        // The lookup holds the view's scene lock for as long as it lives. The inner block ends it,
        // and so frees the scene, before the journal is touched; the other scene actions do the
        // same.
        SceneNodeLookup lookup(viewId, name);
        if (lookup.node() != nullptr) lookup.node()->setEnabled(enable);
    }
    record(viewId, HOG::SceneStateRecord::kEnable, name, enable);
}

void setNodePlay(uint32_t viewId, const char* name, bool play) {
    // Carries the outcome out of the block, since the lookup is gone by the time of the record.
    // Unlike the other actions here, this one records only when the node was found.
    bool found = false;
    {
        SceneNodeLookup lookup(viewId, name);
        if (SG::ISceneNode* node = lookup.node()) {
            found = true;
            if (play) {
                node->play(true);
            } else {
                node->stop(true);
            }
        }
    }
    if (found) record(viewId, HOG::SceneStateRecord::kPlay, name, play);
}

void setNodePlayReversed(uint32_t viewId, const char* name, bool play) {
    {
        SceneNodeLookup lookup(viewId, name);
        if (SG::ISceneNode* node = lookup.node()) {
            if (play) {
                node->playInDirection(true, true);
            } else {
                node->stop(true);
            }
        }
    }
    // Recorded under its own kind, apart from kPlay, and also when no node was found. With play
    // false the node is stopped just as in setNodePlay, but the entry still says kPlayReversed.
    record(viewId, HOG::SceneStateRecord::kPlayReversed, name, play);
}

void rewindNodeAnimationToBegin(uint32_t viewId, const char* name) {
    {
        SceneNodeLookup lookup(viewId, name);
        if (SG::ISceneNode* node = lookup.node()) {
            node->rewindToBegin();
            // A zero-length update follows the rewind within the same lock, so no animation time
            // passes. Rewinding to the end makes no such call.
            node->update(0.0f);
        }
    }
    // Rewinds have no on or off state, so the value is a fixed false and the kind alone tells what
    // was done.
    record(viewId, HOG::SceneStateRecord::kRewindToBegin, name, false);
}

void rewindNodeAnimationToEnd(uint32_t viewId, const char* name) {
    {
        SceneNodeLookup lookup(viewId, name);
        if (SG::ISceneNode* node = lookup.node()) node->rewindToEnd();
    }
    record(viewId, HOG::SceneStateRecord::kRewindToEnd, name, false);
}

namespace {

// (view, node[, flag]) of the scene functions, by id or by name; unknown names do nothing.
template <void (*kAction)(uint32_t, const char*, bool)>
int sceneFlagById(lua_State* state, const char* function) {
    // The flag is the last argument and is popped first, then the node, then the view. Changing
    // this order would read the arguments from the wrong slots.
    const bool flag = popBool(state);
    std::string node;
    const bool haveNode = popText(state, &node, function);
    // Taken off before the node's text is judged. Nothing is queued unless that text was read; an
    // unreadable id comes back as 0.
    const uint32_t viewId = popUnsigned(state);
    if (haveNode) queue(function, kAction, viewId, node.c_str(), flag);
    return 0;
}
// Same as the form by id, except that the name is turned into an id now, during the script's call.
// The queued action carries only the id and finds the view again when it runs.
template <void (*kAction)(uint32_t, const char*, bool)>
int sceneFlagByName(lua_State* state, const char* function) {
    const bool flag = popBool(state);
    std::string node;
    const bool haveNode = popText(state, &node, function);
    std::string viewName;
    const bool haveView = popText(state, &viewName, function);
    LuaView* view = haveView ? findView(viewName.c_str()) : nullptr;
    // An unknown view name ends here without a log line, because findView reports nothing itself.
    if (haveNode && view != nullptr) queue(function, kAction, view->getId(), node.c_str(), flag);
    return 0;
}
// The rewinds take no flag, so the node is on top of the stack and the view id below it.
template <void (*kAction)(uint32_t, const char*)>
int sceneRewindById(lua_State* state, const char* function) {
    std::string node;
    const bool haveNode = popText(state, &node, function);
    const uint32_t viewId = popUnsigned(state);
    if (haveNode) queue(function, kAction, viewId, node.c_str());
    return 0;
}
template <void (*kAction)(uint32_t, const char*)>
int sceneRewindByName(lua_State* state, const char* function) {
    std::string node;
    const bool haveNode = popText(state, &node, function);
    std::string viewName;
    const bool haveView = popText(state, &viewName, function);
    // The view name is looked up only if it was read; otherwise the null view stops the call in
    // the test below.
    LuaView* view = haveView ? findView(viewName.c_str()) : nullptr;
    if (haveNode && view != nullptr) queue(function, kAction, view->getId(), node.c_str());
    return 0;
}

// ---- gScene

QN_LUA_FN(setNodePlay, sceneFlagById<setNodePlay>)
QN_LUA_FN(setNodeEnable, sceneFlagById<setNodeEnable>)
QN_LUA_FN(rewindNodeAnimationToBegin, sceneRewindById<rewindNodeAnimationToBegin>)
QN_LUA_FN(rewindNodeAnimationToEnd, sceneRewindById<rewindNodeAnimationToEnd>)
QN_LUA_FN(setNodePlayS, sceneFlagByName<setNodePlay>)
QN_LUA_FN(setNodeEnableS, sceneFlagByName<setNodeEnable>)
QN_LUA_FN(rewindNodeAnimationToBeginS, sceneRewindByName<rewindNodeAnimationToBegin>)
QN_LUA_FN(rewindNodeAnimationToEndS, sceneRewindByName<rewindNodeAnimationToEnd>)

}  // namespace

// Names ending in S take the view's name, the others its id; both run the same action. The pair of
// nulls must stay last, as it ends the list.
const luaL_Reg kScene[] = {
    {"setNodePlay", setNodePlayL},
    {"setNodeEnable", setNodeEnableL},
    {"rewindNodeAnimationToBegin", rewindNodeAnimationToBeginL},
    {"rewindNodeAnimationToEnd", rewindNodeAnimationToEndL},
    {"setNodePlayS", setNodePlaySL},
    {"setNodeEnableS", setNodeEnableSL},
    {"rewindNodeAnimationToBeginS", rewindNodeAnimationToBeginSL},
    {"rewindNodeAnimationToEndS", rewindNodeAnimationToEndSL},
    {nullptr, nullptr},
};

}  // namespace LuaIntegration
