/*
 * Holds the one host pointer of the process and gives callers its settings, with fallbacks while
 * no host is set. The last function reads the configuration instead of the host.
 */
#include "game_state/view_host.h"

#include <atomic>

#include "foundation/config_manager.h"

namespace HOG {

namespace {
// Atomic, so a thread reading it sees either the old or the new pointer. It does not own the host.
std::atomic<ViewHost*> gHost{nullptr};
}

ViewHost* ViewHost::get() { return gHost.load(); }
void ViewHost::set(ViewHost* host) { gHost.store(host); }

GameLuaState* hostLuaState() {
    // Loaded once into a local, so a set(nullptr) between the test and the call cannot turn the
    // tested pointer into null.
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
QN::Vector2<float> workspaceSize() {
    QN::ConfigManager* config = QN::ConfigManager::getInstancePtr();
    if (config == nullptr || config->getCurrentPlatform() == nullptr) return QN::Vector2<float>(0.0f, 0.0f);
    const QN::Vector2<int>& resolution = config->getCurrentPlatform()->resolution;
    return QN::Vector2<float>(static_cast<float>(resolution.x), static_cast<float>(resolution.y));
}

}  // namespace HOG
