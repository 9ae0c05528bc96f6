// gUIMessageManager: the on-screen messages.
#include <lua.hpp>

#include "lua_api/lua_api_shared.h"

namespace LuaIntegration {

namespace {

// ---- tasks

void taskShowMessage(const char* key, float seconds) {
    // The text is a key here, while the non-localized variant below hands its text over as the
    // words to show.
    if (HOG::LuaMessagesTarget* target = uiMessages("showMessage")) target->showMessage(key, seconds);
}
void taskShowNonLocalizedMessage(const char* text, float seconds) {
    if (HOG::LuaMessagesTarget* target = uiMessages("showNonLocalizedMessage")) {
        target->showNonLocalizedMessage(text, seconds);
    }
}

// (text, seconds).
template <void (*kTask)(const char*, float)>
int queueWithTextAndTime(lua_State* state, const char* function) {
    // The seconds are the last argument and so the first popped. An unreadable number becomes 0
    // and the message is still queued, whereas unreadable text skips the call.
    const float seconds = popFloat(state);
    std::string text;
    if (popText(state, &text, function)) queue(function, kTask, text.c_str(), seconds);
    return 0;
}

// ---- gUIMessageManager

int showMessage(lua_State* L) { return queueWithTextAndTime<taskShowMessage>(L, "showMessage"); }
int showNonLocalizedMessage(lua_State* L) {
    return queueWithTextAndTime<taskShowNonLocalizedMessage>(L, "showNonLocalizedMessage");
}
// Acts at once, while both show functions go through the task queue, so it does not wait for shows
// that are still queued.
int hideAllMessages(lua_State*) {
    if (HOG::LuaMessagesTarget* target = uiMessages("hideAllMessages")) target->hideAllMessages();
    return 0;
}

}  // namespace

// The pair of nulls ends the list for Lua's registration, so new entries go above it.
const luaL_Reg kMessages[] = {
    {"showMessage", showMessage},
    {"showNonLocalizedMessage", showNonLocalizedMessage},
    {"hideAllMessages", hideAllMessages},
    {nullptr, nullptr},
};

}  // namespace LuaIntegration
