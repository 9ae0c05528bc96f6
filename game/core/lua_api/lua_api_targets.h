// What the scripts' native functions act on. Each target is a small interface that the
// game's own objects fill as they come; a function whose target is not there logs that
// and does nothing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace SG {
class ISceneNode;
}

namespace HOG {

class GameMessageDispatcher;
class GameTaskManager;
class SceneStateJournal;

class LuaTrigger {
public:
    static constexpr int32_t kTypeTransition = 2;

    virtual ~LuaTrigger() = default;
    virtual uint32_t getTriggerId() const = 0;
    virtual int32_t getType() const = 0;
    // slot is 0, 1 or 2.
    virtual int32_t getState(uint32_t slot) const = 0;
    virtual void setState(uint32_t slot, int32_t value) = 0;
    virtual bool isEnabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isDead() const = 0;
    virtual void setDead(bool dead) = 0;
    virtual bool getUseByHints() const = 0;
    virtual void setUseByHints(bool use) = 0;
    virtual int32_t getCursorType() const = 0;
    virtual void setCursorType(int32_t type) = 0;
    // The trigger's click action.
    virtual void forceTriggerProcessing() = 0;
};

class LuaViewExtension {
public:
    virtual ~LuaViewExtension() = default;
    // True only when the extension is suspendable and suspended.
    virtual bool isSuspended() const = 0;
    virtual void setSuspended(bool suspended) = 0;
};

class LuaView {
public:
    enum class SceneAccess {
        kLocked,   // the scene is held for the caller until unlockScene
        kNoScene,  // the view has no scene
        kBusy,     // the streamer holds the view: its scene may be on its way out
    };

    virtual ~LuaView() = default;
    virtual uint32_t getId() const = 0;
    virtual const char* getName() const = 0;
    virtual uint32_t getVisitsCount() const = 0;
    // slot is 0, 1 or 2.
    virtual int32_t getState(uint32_t slot) const = 0;
    virtual void setState(uint32_t slot, int32_t value) = 0;
    // Null when the view has none.
    virtual LuaViewExtension* getExtension() = 0;
    virtual size_t getTriggerCount() const = 0;
    virtual LuaTrigger* getTrigger(size_t index) = 0;
    // Tries the view's lock without waiting; on kLocked, scene is set and the caller
    // calls unlockScene when done.
    virtual SceneAccess tryLockScene(SG::ISceneNode** scene) = 0;
    virtual void unlockScene() = 0;
};

// The view database in its list order.
class LuaViewDatabase {
public:
    virtual ~LuaViewDatabase() = default;
    virtual size_t getViewCount() const = 0;
    virtual LuaView* getView(size_t index) = 0;
};

// The game object: its view stack, lock timer and flags.
class LuaGameTarget {
public:
    virtual ~LuaGameTarget() = default;
    virtual void requestOpenView(const char* name) = 0;
    virtual void openView(const char* name) = 0;
    virtual void closeActiveView() = 0;
    virtual void addLockTime(float seconds) = 0;
    virtual void startCutScene(uint32_t viewId, const char* name, bool required) = 0;
    virtual void endGame() = 0;
    virtual void advanceDialog() = 0;
    virtual int32_t getViewChangeLockCount() const = 0;
    virtual void setViewChangeLockCount(int32_t count) = 0;
    virtual void setDebugTriggersEnabled(bool enabled) = 0;
    virtual void setAutosaveEnabled(bool enabled) = 0;
    virtual void notifyTriggerChanged(LuaTrigger* trigger) = 0;
};

class LuaInventoryTarget {
public:
    virtual ~LuaInventoryTarget() = default;
    virtual bool isItemPresent(const char* name) = 0;
    // False when the item is already there or cannot be added.
    virtual bool addItem(const char* name, bool notify) = 0;
    // 0 when the item was in the inventory, 1 otherwise.
    virtual int32_t removeItem(const char* name) = 0;
    // The item definition's record, or null when no item has that name.
    virtual void* findItemDefinition(const char* name) = 0;
};

// The in-game interface's panels and buttons.
class LuaPanelsTarget {
public:
    virtual ~LuaPanelsTarget() = default;
    virtual void updateInventoryItemsUI() = 0;
    // The inventory panel's lock and the interface's input lock.
    virtual void setInventoryPanelLocking(bool locked) = 0;
    virtual void pushNotebookRecord(const char* section, const char* record) = 0;
    virtual void showNotebookRecord(const char* section, const char* record) = 0;
    virtual void pushNotebookRecordImmediately(const char* section, const char* record) = 0;
    // The book button's appearance; the profile flag is set by the caller.
    virtual void enableNotebookButton() = 0;
    virtual void openAmulets() = 0;
    virtual void setAmuletScenePlay(const char* scene, bool play) = 0;
    virtual void hideAmuletsButton() = 0;
    // False when the button has no appearing animation (the caller then sets the flag).
    virtual bool playAmuletsButtonAppearing() = 0;
    // Plays the hint panel's map-button marker, or opens the map button at once.
    virtual void showLocationsMapButton() = 0;
};

class LuaMessagesTarget {
public:
    virtual ~LuaMessagesTarget() = default;
    virtual void showMessage(const char* key, float seconds) = 0;
    virtual void showNonLocalizedMessage(const char* text, float seconds) = 0;
    virtual void hideAllMessages() = 0;
};

class LuaMediaTarget {
public:
    virtual ~LuaMediaTarget() = default;
    // The default cursor, then the movie queued.
    virtual void playMovie(const char* name) = 0;
    virtual void showInterstitial(const char* name) = 0;
};

// The sound groups (0 sounds, 1 music, 2 ambient).
class LuaSoundTarget {
public:
    virtual ~LuaSoundTarget() = default;
    virtual void startVolumeFilter(int group, float fadeOut, float hold, float fadeIn) = 0;
    virtual void startVolumeFilterAllGroups(float fadeOut, float hold, float fadeIn) = 0;
    virtual void playSound(const char* name) = 0;
    virtual void stopAll() = 0;
    virtual void stopGroup(int group) = 0;
};

// Everything the functions reach. Null members are targets not there (yet); sound
// falls back on the engine's sound manager when it exists.
struct LuaApiTargets {
    GameTaskManager* tasks = nullptr;
    SceneStateJournal* journal = nullptr;
    GameMessageDispatcher* messages = nullptr;
    LuaViewDatabase* views = nullptr;
    LuaGameTarget* game = nullptr;
    LuaInventoryTarget* inventory = nullptr;
    LuaPanelsTarget* panels = nullptr;
    LuaMessagesTarget* uiMessages = nullptr;
    LuaMediaTarget* media = nullptr;
    LuaSoundTarget* sound = nullptr;
};

}  // namespace HOG
