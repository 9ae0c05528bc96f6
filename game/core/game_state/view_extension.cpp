#include "game_state/view_extension.h"

#include "game_message.h"
#include "game_state/view_host.h"

namespace HOG {

namespace {
void sendExtensionChanged(IViewExtension* extension) {
    if (ViewHost* host = ViewHost::get()) host->sendMessage(GameMessage::withObject(GMT_VIEW_EXTENSION_CHANGED, extension));
}
}  // namespace

void IViewExtension::postExtensionActive() { sendExtensionChanged(this); }
void IViewExtension::postNoExtensionActive() { sendExtensionChanged(nullptr); }

}  // namespace HOG
