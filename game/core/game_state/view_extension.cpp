/*
 * Tells the rest of the game, through messages sent by the host, which view extension is in effect
 * and when it is suspended or resumed. Resuming and finishing both go through setSuspended(),
 * which compares the old and new state to choose its messages. Briefing strings from
 * configurations are resolved here too, and a test extension draws debug lines. With no host set,
 * messages are dropped.
 */
#include "game_state/view_extension.h"

#include "foundation/config_manager.h"
#include "game_lua_state.h"
#include "game_message.h"
#include "game_state/view.h"
#include "game_state/view_host.h"
#include "drawing/render_system.h"
#include "foundation/text_convert.h"
#include "ui/text_manager.h"

namespace HOG {

namespace {
void sendMessage(const GameMessage& message) {
    if (ViewHost* host = ViewHost::get()) host->sendMessage(message);
}
void sendExtensionChanged(IViewExtension* extension) {
    sendMessage(GameMessage::withObject(GMT_VIEW_EXTENSION_CHANGED, extension));
}
}  // namespace

void IViewExtension::postExtensionActive() { sendExtensionChanged(this); }
void IViewExtension::postNoExtensionActive() { sendExtensionChanged(nullptr); }

void IViewExtension::setSuspended(bool suspended) {
    // Read before mSuspended changes, because the messages below depend on the transition. For a
    // non-suspendable extension this is false even while the byte is 1.
    const bool was = isSuspended();
    // Without hints the interface is never told which extension is in effect.
    if (mEnableHint != 0 && was && !suspended) postExtensionActive();
    if (mEnableHint != 0 && !was && suspended) postNoExtensionActive();
    mSuspended = suspended ? 1 : 0;
    sendMessage(GameMessage(suspended ? GMT_VIEW_EXTENSION_SUSPENDED : GMT_VIEW_EXTENSION_RESUMED));
    // A non-suspendable extension stays in effect whatever the byte says, so the interface
    // is told again.
    if (!isSuspended() && mEnableHint != 0 && mView != nullptr && mView->isActive()) postExtensionActive();
}

// The script handler runs first, while the extension still has its old state. mSuspendable has to
// be 1 before setSuspended(true): with the default isSuspendable(), a 0 would keep isSuspended()
// false and the extension could be announced as active again.
void IViewExtension::finish() {
    if (GameLuaState* lua = hostLuaState()) {
        const uint32_t viewId = mView != nullptr ? static_cast<uint32_t>(mView->getId()) : 0u;
        lua->callFunction(GameLuaState::viewExtensionFinishedName(viewId).c_str());
    }
    mSuspendable = 1;
    setSuspended(true);
    // setSuspended() sends this just when hints are on and the state changed; here it goes out
    // regardless.
    postNoExtensionActive();
    // The view comes back to its unzoomed, unpanned picture.
    if (mView != nullptr) mView->getTransformationController().reset();
}

std::u16string briefingText(const std::string& value) {
    if (value.empty()) return std::u16string();
    // "#intro" looks up the key "intro"; without a text manager the result is empty.
    if (value[0] == '#') {
        QN::TextManager* texts = QN::TextManager::getInstancePtr();
        return texts != nullptr ? texts->getText(value.substr(1)) : std::u16string();
    }
    return QN::toWideString(value);
}

void TestViewExtension::render() {
    QN::RenderSystem* render = QN::RenderSystem::getInstancePtr();
    QN::ConfigManager* config = QN::ConfigManager::getInstancePtr();
    if (render == nullptr || config == nullptr || config->getCurrentPlatform() == nullptr) return;
    const float w = static_cast<float>(config->getCurrentPlatform()->resolution.x);
    const float h = static_cast<float>(config->getCurrentPlatform()->resolution.y);
    render->drawDebugLine(QN::Vector2<float>(0.0f, 0.0f), QN::Vector2<float>(w, h));
    render->drawDebugLine(QN::Vector2<float>(0.0f, h), QN::Vector2<float>(w, 0.0f));
}

}  // namespace HOG
