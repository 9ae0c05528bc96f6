#pragma once

#include <cstdint>
#include <cstring>

namespace HOG {

class GameMessageListener;

// What a game message tells; the payload each type carries is noted beside it.
enum GameMessageType : int32_t {
    GMT_ITEM_ADDED = 1,                // text: the item's name
    GMT_ITEM_PICKED = 2,               // object: the item
    GMT_ITEM_REMOVED = 3,              // object: the item
    GMT_ACTIVE_ITEM_CLEARED = 4,
    GMT_SELECT_PANEL_ITEM = 5,         // object: the item
    GMT_ITEM_TO_PANEL = 6,             // start point x, y; object: the item
    GMT_SHOW_INVENTORY_PANEL = 7,      // flag: 1 show, 0 hide
    GMT_DISABLE_INVENTORY_PANEL = 8,
    GMT_REFRESH_INVENTORY_PANEL = 9,
    GMT_REFRESH_INVENTORY_PANEL_2 = 10,
    GMT_SHOW_NOTEBOOK_RECORD = 11,     // text: "section|record", "section" or empty
    GMT_NOTEBOOK_OPENED = 12,
    GMT_NOTEBOOK_CLOSED = 13,
    GMT_VIEW_EXTENSION_CHANGED = 14,   // object: the extension now in effect, or null
    GMT_HOS_LIST_CHANGED = 15,
    GMT_OBJECT_TAKEN = 16,             // object: the trigger object
    GMT_OBJECT_DROPPED = 17,           // object: the trigger object
    GMT_TRIGGER_STATE_CHANGED = 18,    // object: the trigger
    GMT_VIEW_ACTIVATED = 19,           // object: the view
    GMT_VIEW_DEACTIVATED = 20,         // object: the view
    GMT_HOS_ITEM_TRIGGER_DONE = 21,    // object: the hidden-object item trigger
    GMT_TRANSITION_TRIGGER_DONE = 22,  // object: the transition trigger
    GMT_ANIMATION_TRIGGER_DONE = 23,   // object: the animation trigger
    GMT_ITEM_TRIGGER_DONE = 24,        // object: the item trigger
    GMT_INGAME_MENU_OPENED = 25,
    GMT_INGAME_MENU_CLOSED = 26,
    GMT_ACTIVE_VIEW_CHANGED = 27,
    GMT_VIEW_EXTENSION_RESUMED = 28,
    GMT_VIEW_EXTENSION_SUSPENDED = 29,
    GMT_GAME_STARTED = 30,
    GMT_MAP_OPENED = 31,
    GMT_MAP_CLOSED = 32,
};

// One notification, handed by reference to every listener but its sender. The payload
// members a type does not use stay zero.
struct GameMessage {
    static constexpr size_t kTextSize = 64;

    GameMessageType type = static_cast<GameMessageType>(0);
    // A view, trigger, extension or inventory item, as the type says.
    void* object = nullptr;
    // At most 63 characters and the terminating zero.
    char text[kTextSize] = {};
    uint8_t flag = 0;
    // The start point of an item flying to the panel.
    float x = 0.0f;
    float y = 0.0f;
    // The listener that sent it, which is not told; null reaches everyone.
    GameMessageListener* sender = nullptr;

    GameMessage() = default;
    explicit GameMessage(GameMessageType messageType, GameMessageListener* from = nullptr)
        : type(messageType), sender(from) {}

    static GameMessage withObject(GameMessageType type, void* object, GameMessageListener* from = nullptr) {
        GameMessage message(type, from);
        message.object = object;
        return message;
    }
    static GameMessage withText(GameMessageType type, const char* value, GameMessageListener* from = nullptr) {
        GameMessage message(type, from);
        message.setText(value);
        return message;
    }
    static GameMessage withFlag(GameMessageType type, uint8_t value, GameMessageListener* from = nullptr) {
        GameMessage message(type, from);
        message.flag = value;
        return message;
    }
    static GameMessage itemToPanel(float startX, float startY, void* item, GameMessageListener* from = nullptr) {
        GameMessage message(GMT_ITEM_TO_PANEL, from);
        message.x = startX;
        message.y = startY;
        message.object = item;
        return message;
    }

    // Keeps at most the field's size less one characters.
    void setText(const char* value) {
        std::memset(text, 0, sizeof(text));
        if (value != nullptr) std::strncpy(text, value, sizeof(text) - 1);
    }
};

}  // namespace HOG
