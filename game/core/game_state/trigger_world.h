// What the trigger classes and the view's input ask of the game world beyond the view host:
// scene-node actions, on-screen messages, the carried object, view changes, sounds, the
// lock timer and the inventory. The game fills it in; tests fill it with a recorder.
// Without one, actions do nothing and lookups find nothing.
#pragma once

#include <cstdint>

namespace HOG {

class IBaseAreaTrigger;
struct InventoryItem;

// The scene-node actions of the script API, each recorded in the scene-state journal.
enum class NodeAction : int32_t {
    Enable = 0,
    Play = 1,
    PlayReversed = 2,
    RewindToBegin = 3,
    RewindToEnd = 4,
};

class TriggerWorld {
public:
    virtual ~TriggerWorld() = default;

    // The one in use, or null.
    static TriggerWorld* get();
    static void set(TriggerWorld* world);

    // A node of a view's scene; value is the flag of Enable, Play and PlayReversed. Queued
    // as a game task, or run at once (view activation re-applying node states).
    virtual void nodeAction(NodeAction action, int32_t viewId, const char* node, bool value, bool queued) = 0;
    virtual void showMessage(const char* key, float seconds) = 0;

    // The carried object (the game's taken trigger id, -1 none).
    virtual int32_t getTakenObjectId() const = 0;
    virtual void takeTriggerObject(int32_t triggerId) = 0;
    virtual void dropTakedObject(bool atOnce) = 0;
    virtual void disableActiveViewTrigger(int32_t triggerId) = 0;
    // The trigger's enabled flag changed (message 18 and the visualiser).
    virtual void notifyTriggerChanged(IBaseAreaTrigger* trigger) = 0;

    // Queued: opens the view by name, at once or with the fade.
    virtual void openView(const char* name, bool immediate) = 0;
    // Queued event sound of that type.
    virtual void playEventSound(int32_t type) = 0;
    virtual void raiseLockTimer(float seconds) = 0;
    virtual bool isBusy() const = 0;
    virtual uint8_t getDebugTriggers() const = 0;
    // The cursor shape over the view: the in-game interface's wish, handed to the cursor
    // manager. While the interface's window is hovered the view wishes the plain cursor.
    virtual bool isInterfaceHovered() const = 0;
    virtual void setCursorWish(int32_t type) = 0;

    // The selected inventory item; setting null tells every listener but the game.
    virtual InventoryItem* getSelectedItem() const = 0;
    virtual void setSelectedItem(InventoryItem* item) = 0;
    // The item definitions and the inventory.
    virtual InventoryItem* findItemDefinition(const char* name) const = 0;
    virtual bool isItemPresent(const char* name) const = 0;
    virtual void removeItem(const char* name) = 0;
    // Queued, with notification; an empty name adds nothing.
    virtual void addItem(const char* name) = 0;
};

}  // namespace HOG
