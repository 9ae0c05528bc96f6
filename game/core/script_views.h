// The view database as the scripts' functions see it: each view, its triggers and its
// extension behind the script API's small interfaces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "lua_api/lua_api_targets.h"

namespace HOG {

class IBaseAreaTrigger;
class IViewExtension;
class View;

class ScriptTrigger final : public LuaTrigger {
public:
    explicit ScriptTrigger(IBaseAreaTrigger* trigger) : mTrigger(trigger) {}
    uint32_t getTriggerId() const override;
    int32_t getType() const override;
    int32_t getState(uint32_t slot) const override;
    void setState(uint32_t slot, int32_t value) override;
    bool isEnabled() const override;
    void setEnabled(bool enabled) override;
    bool isDead() const override;
    void setDead(bool dead) override;
    bool getUseByHints() const override;
    void setUseByHints(bool use) override;
    int32_t getCursorType() const override;
    void setCursorType(int32_t type) override;
    void forceTriggerProcessing() override;
    IBaseAreaTrigger* get() const { return mTrigger; }

private:
    IBaseAreaTrigger* mTrigger;
};

class ScriptExtension final : public LuaViewExtension {
public:
    explicit ScriptExtension(IViewExtension* extension) : mExtension(extension) {}
    IViewExtension* get() const { return mExtension; }
    bool isSuspended() const override;
    void setSuspended(bool suspended) override;

private:
    IViewExtension* mExtension;
};

class ScriptView final : public LuaView {
public:
    explicit ScriptView(View* view) : mView(view) {}
    View* get() const { return mView; }
    uint32_t getId() const override;
    const char* getName() const override;
    uint32_t getVisitsCount() const override;
    int32_t getState(uint32_t slot) const override;
    void setState(uint32_t slot, int32_t value) override;
    LuaViewExtension* getExtension() override;
    size_t getTriggerCount() const override;
    LuaTrigger* getTrigger(size_t index) override;
    SceneAccess tryLockScene(SG::ISceneNode** scene) override;
    void unlockScene() override;

private:
    View* mView;
    // Follows the view's own list, which a reload of the database rebuilds in place.
    std::vector<ScriptTrigger> mTriggers;
    std::unique_ptr<ScriptExtension> mExtension;
};

// Follows the database's list of views as it is rebuilt, so scripts run while the views
// load already reach them.
class ScriptViewDatabase final : public LuaViewDatabase {
public:
    // Not owned; null shows no views.
    void setSource(const std::vector<View*>* views) { mSource = views; }
    size_t getViewCount() const override { return mSource != nullptr ? mSource->size() : 0; }
    LuaView* getView(size_t index) override;

private:
    const std::vector<View*>* mSource = nullptr;
    std::vector<std::unique_ptr<ScriptView>> mViews;
};

}  // namespace HOG
