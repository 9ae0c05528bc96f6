#include "game_state/view_host.h"

#include <atomic>

namespace HOG {

namespace {
std::atomic<ViewHost*> gHost{nullptr};
}

ViewHost* ViewHost::get() { return gHost.load(); }
void ViewHost::set(ViewHost* host) { gHost.store(host); }

GameLuaState* hostLuaState() {
    ViewHost* host = ViewHost::get();
    return host != nullptr ? host->getLuaState() : nullptr;
}
float hostGlobalTriggersScale() {
    ViewHost* host = ViewHost::get();
    return host != nullptr ? host->getGlobalTriggersScale() : 1.0f;
}
float hostCloseupSystemScale() {
    ViewHost* host = ViewHost::get();
    return host != nullptr ? host->getCloseupSystemScale() : 1.0f;
}
float hostInventoryPanelHeight() {
    ViewHost* host = ViewHost::get();
    return host != nullptr ? host->getInventoryPanelHeight() : 150.0f;
}

}  // namespace HOG
