// gProfile: the in-game interface's buttons the story enables, kept in the profile.
#include <lua.hpp>

#include "foundation/log_system.h"
#include "lua_api/lua_api_shared.h"
#include "profile_system.h"

namespace LuaIntegration {

namespace {

// The member pointer picks which option to switch on, so one function serves all three buttons. It
// can only set a flag to 1 and has no way to clear one. Without a profile system or a current
// profile it logs and changes nothing.
void setProfileFlag(int32_t HOG::ProfileOptions::*flag) {
    HOG::ProfileSystem* profiles = HOG::ProfileSystem::getInstancePtr();
    HOG::PlayerProfile* profile = profiles != nullptr ? profiles->getCurrentProfile() : nullptr;
    if (profile == nullptr) {
        QN::log("LuaIntegration: no current profile for the button flag");
        return;
    }
    profile->mOptions.*flag = 1;
}

// ---- tasks

void taskEnableNotebookBtn() {
    // The flag is set before the panels are looked up, so the profile keeps it even when there is
    // no panel to show the button.
    setProfileFlag(&HOG::ProfileOptions::notebookButtonEnabled);
    if (HOG::LuaPanelsTarget* target = panels("enableNotebookBtn")) target->enableNotebookButton();
}
void taskEnableAmuletsBtn(bool enabled) {
    HOG::LuaPanelsTarget* target = panels("enableAmuletsBtn");
    // Disabling only hides the button; the profile's flag is left as it was.
    if (!enabled) {
        if (target != nullptr) target->hideAmuletsButton();
        return;
    }
    // The appearing animation sets the flag at its end; without one it is set now.
    if (target == nullptr || !target->playAmuletsButtonAppearing()) {
        // Reached with no panels or with a false answer from the animation call. The null test
        // comes first, so the call is never made on an absent target.
        setProfileFlag(&HOG::ProfileOptions::amuletsButtonEnabled);
    }
}
void taskEnableLocationsMapBtn() {
    setProfileFlag(&HOG::ProfileOptions::locationsMapButtonEnabled);
    if (HOG::LuaPanelsTarget* target = panels("enableLocationsMapBtn")) target->showLocationsMapButton();
}

// ---- gProfile

int enableNotebookBtn(lua_State*) {
    queue("enableNotebookBtn", taskEnableNotebookBtn);
    return 0;
}
int enableAmuletsBtn(lua_State* L) {
    // A value that is not a boolean pops as false, so the queued task then takes the hiding
    // branch.
    queue("enableAmuletsBtn", taskEnableAmuletsBtn, popBool(L));
    return 0;
}
int enableLocationsMapBtn(lua_State*) {
    queue("enableLocationsMapBtn", taskEnableLocationsMapBtn);
    return 0;
}

}  // namespace

const luaL_Reg kProfile[] = {
    {"enableNotebookBtn", enableNotebookBtn},
    {"enableAmuletsBtn", enableAmuletsBtn},
    {"enableLocationsMapBtn", enableLocationsMapBtn},
    {nullptr, nullptr},
};

}  // namespace LuaIntegration
