// gInventory: the carried items and the inventory panel.
#include <lua.hpp>

#include "game_message.h"
#include "game_message_dispatcher.h"
#include "foundation/log_system.h"
#include "lua_api/lua_api_shared.h"

namespace LuaIntegration {

namespace {

// ---- tasks

void taskAddItem(const char* name) {
    // Passing true as notify is the only difference from the forcible variant below, which passes
    // false. The result of addItem is dropped, so an item that is already there passes unremarked.
    if (HOG::LuaInventoryTarget* target = inventory("addItem")) target->addItem(name, true);
}
void taskAddItemForcibly(const char* name) {
    if (HOG::LuaInventoryTarget* target = inventory("addItemForcibly")) target->addItem(name, false);
}
// Adds the item without notify, then dispatches a message carrying its definition and the point x,
// y. The message goes out only if the definition exists and addItem returned true, so an item
// already held sends none.
void taskAddItemNonModal(const char* name, float x, float y) {
    HOG::LuaInventoryTarget* target = inventory("addItemNonModal");
    if (target == nullptr || name == nullptr) return;
    void* item = target->findItemDefinition(name);
    if (item == nullptr || !target->addItem(name, false)) return;
    // Checked after the item has gone in: with no dispatcher the item stays in the inventory and
    // only the message is lost.
    if (getTargets().messages == nullptr) {
        QN::log("LuaIntegration::addItemNonModal(..), the game messages are missing");
        return;
    }
    HOG::GameMessage message = HOG::GameMessage::withObject(HOG::GameMessageType::GMT_ITEM_TO_PANEL, item);
    message.x = x;
    message.y = y;
    getTargets().messages->dispatchMessage(message);
}
void taskUpdateInventoryItemsUI() {
    if (HOG::LuaPanelsTarget* target = panels("updateInventoryItemsUI")) target->updateInventoryItemsUI();
}

// ---- gInventory

int isItemPresent(lua_State* L) {
    // Answered at once instead of through the queue, because the script needs the result from this
    // very call. Unreadable text or an absent inventory both answer false.
    std::string name;
    bool present = false;
    if (popText(L, &name, "isItemPresent")) {
        if (HOG::LuaInventoryTarget* target = inventory("isItemPresent")) present = target->isItemPresent(name.c_str());
    }
    lua_pushboolean(L, present ? 1 : 0);
    return 1;
}
int addItem(lua_State* L) {
    queueWithText<taskAddItem>(L, "addItem");
    // Pushed whatever happens to the queued task, so the script cannot learn from this 0 whether
    // the item was added.
    pushInt(L, 0);
    return 1;
}
int addItemForcibly(lua_State* L) {
    queueWithText<taskAddItemForcibly>(L, "addItemForcibly");
    pushInt(L, 0);
    return 1;
}
int removeItem(lua_State* L) {
    std::string name;
    // Starts at the value removeItem itself gives for an item that was not held, so a script sees
    // 1 for that, for unreadable text and for an absent inventory alike.
    int32_t result = 1;
    if (popText(L, &name, "removeItem")) {
        if (HOG::LuaInventoryTarget* target = inventory("removeItem")) result = target->removeItem(name.c_str());
    }
    pushInt(L, result);
    return 1;
}
int addItemNonModal(lua_State* L) {
    // Arguments come off the top of the stack, so they are popped last to first: for (name, x, y)
    // that is y, x, then name.
    const float y = popFloat(L);
    const float x = popFloat(L);
    std::string name;
    if (popText(L, &name, "addItemNonModal")) queue("addItemNonModal", taskAddItemNonModal, name.c_str(), x, y);
    return 0;
}
int updateInventoryItemsUI(lua_State*) {
    queue("updateInventoryItemsUI", taskUpdateInventoryItemsUI);
    return 0;
}
int setInventoryPanelLocking(lua_State* L) {
    // Popped before the target is looked up, and applied immediately, unlike the queued panel
    // update above. A value that is not a boolean counts as false, which unlocks.
    const bool locked = popBool(L);
    if (HOG::LuaPanelsTarget* target = panels("setInventoryPanelLocking")) target->setInventoryPanelLocking(locked);
    return 0;
}

}  // namespace

const luaL_Reg kInventory[] = {
    {"isItemPresent", isItemPresent},
    {"addItem", addItem},
    {"addItemForcibly", addItemForcibly},
    {"removeItem", removeItem},
    {"addItemNonModal", addItemNonModal},
    {"updateInventoryItemsUI", updateInventoryItemsUI},
    {"setInventoryPanelLocking", setInventoryPanelLocking},
    {nullptr, nullptr},
};

}  // namespace LuaIntegration
