/*
 * Runs a HUD button that leads to one configured location, mostly through scene markers: a request
 * starts an animation, and onMarkerFinished applies the result when it ends. Where the opening or
 * closing marker is missing, the result is applied directly. Game messages start the closing when
 * the location's view is left, and disable the button while the notebook or menu is open.
 * Separately, setAmuletScenePlay shows one totem and arms a timer, counted in update, that opens
 * the location without a click.
 */
#include "ingame_ui/amulets_button.h"

#include <utility>

#include "data_readers/xml_data_reader.h"
#include "foundation/log_system.h"
#include "game.h"
#include "ingame_ui/in_game_ui.h"
#include "profile_system.h"
#include "scene/scene_loader.h"
#include "scene/scene_node.h"

namespace HOG {

AmuletsButton::AmuletsButton(SG::ISceneNode* node, InGameUIHost& host, std::function<void()> showHud)
    : mNode(node), mHost(host), mShowHud(std::move(showHud)) {}

// Only the totems scene is owned. The nodes in mTotems are its children and go with it, and mNode
// belongs to the HUD scene.
AmuletsButton::~AmuletsButton() { delete mTotemsScene; }

void AmuletsButton::load() {
    QN::XmlDataReader reader;
    if (!reader.load(kConfigName, "default")) return;
    reader.getString("location", &mLocation);
    if (mNode != nullptr) {
        mNode->stop(true);
        const struct {
            const char* key;
            SG::Marker** marker;
        } markers[] = {
            {"openingAnim", &mOpeningMarker},
            {"closingAnim", &mClosingMarker},
            {"appearingAnim", &mAppearingMarker},
            {"disappearingAnim", &mDisappearingMarker},
        };
        // Each animation is optional: a missing name or marker leaves the pointer null, which the
        // callers check. Listening is what brings the end of an animation to onMarkerFinished.
        for (const auto& entry : markers) {
            std::string name;
            if (!reader.getString(entry.key, &name) || name.empty()) continue;
            *entry.marker = mNode->getMarker(name);
            if (*entry.marker != nullptr) (*entry.marker)->addListener(this);
        }
        // The button starts hidden until the story has shown it.
        if (!isEnabledInProfile() && mDisappearingMarker != nullptr) mDisappearingMarker->skipToEnd();
    }
    if (!reader.openTable("getAmuletsScenes")) return;
    mTotemsScene = SG::loadScene(kTotemsScene);
    if (mTotemsScene == nullptr) {
        QN::log("AmuletsButton: no totems scene %s", kTotemsScene);
        return;
    }
    mTotemsScene->stop(true);
    for (auto it = reader.begin(); it != reader.end(); ++it) {
        TotemEntry entry;
        if (!reader.getString(&entry.name)) continue;
        entry.node = mTotemsScene->findChild(entry.name);
        // Names without a node in the scene are dropped, so entry.node is never null in mTotems
        // and is used unchecked later.
        if (entry.node == nullptr) continue;
        entry.node->stop(true);
        mTotems.push_back(std::move(entry));
    }
}

bool AmuletsButton::isEnabledInProfile() {
    ProfileSystem* profiles = ProfileSystem::getInstancePtr();
    const PlayerProfile* profile = profiles != nullptr ? profiles->getCurrentProfile() : nullptr;
    return profile != nullptr && profile->mOptions.amuletsButtonEnabled != 0;
}

void AmuletsButton::setProfileFlag(bool enabled) {
    ProfileSystem* profiles = ProfileSystem::getInstancePtr();
    PlayerProfile* profile = profiles != nullptr ? profiles->getCurrentProfile() : nullptr;
    if (profile != nullptr) profile->mOptions.amuletsButtonEnabled = enabled ? 1 : 0;
}

// mOpen stays 0 while the animation plays; open() sets it after the request is accepted.
void AmuletsButton::startOpening() {
    for (TotemEntry& entry : mTotems) {
        entry.play = 0;
        entry.node->stop(true);
    }
    if (mOpeningMarker != nullptr) {
        mOpeningMarker->play(true);
    } else {
        open();
    }
}

void AmuletsButton::startClosing() {
    if (mClosingMarker != nullptr) {
        mClosingMarker->play(true);
    } else {
        mOpen = 0;
    }
}

// Compares with mOpen, which still holds the old state while an opening or closing animation runs.
void AmuletsButton::setOpened(bool wanted) {
    if (mDisabled != 0 || wanted == (mOpen != 0)) return;
    if (wanted) {
        startOpening();
    } else {
        startClosing();
    }
}

void AmuletsButton::open() {
    // A close-up on top is asked to close first, so the location is not opened over it.
    if (mHost.getTopView().type == Game::kCloseUpViewType) mHost.closeActiveView();
    if (mShowHud) mShowHud();
    // Open only once the game has taken the request: a refused one would leave the button
    // waiting for a location that never comes.
    if (mHost.requestOpenView(mLocation.c_str())) mOpen = 1;
}

void AmuletsButton::disappear() {
    if (mDisappearingMarker != nullptr) mDisappearingMarker->play(true);
    // Cleared without waiting for the animation, so the profile already counts the button as
    // disabled while it fades; appear() leaves raising the flag to the end of its marker.
    setProfileFlag(false);
}

bool AmuletsButton::appear() {
    if (mAppearingMarker == nullptr) return false;
    mAppearingMarker->play(true);
    return true;
}

void AmuletsButton::openAmulets() {
    if (mDisabled != 0 || mOpen != 0) return;
    startOpening();
}

void AmuletsButton::setAmuletScenePlay(const char* name, bool flag) {
    if (mTotemsScene == nullptr || name == nullptr) return;
    TotemEntry* found = nullptr;
    for (TotemEntry& entry : mTotems) {
        // There is no break, so with duplicate names the last entry wins.
        if (entry.name == name) found = &entry;
    }
    if (found == nullptr) return;
    if (SG::ISceneNode* group = mTotemsScene->findChild(kTotemsGroup)) {
        // The whole group is disabled first, so a totem shown earlier does not stay visible beside
        // the new one.
        for (unsigned i = 0; i < group->getChildCount(); ++i) group->getChild(i)->setEnabled(false);
    }
    mTotemsScene->stop(true);
    found->node->setEnabled(true);
    mTotemsScene->play(true);
    mTotemShown = 1;
    found->play = flag ? 1 : 0;
    // Each call restarts the wait: a second call 3 s after the first opens the location 4 s after
    // the second.
    mAutoOpenTime = 0.0f;
    mAutoOpenArmed = 1;
}

void AmuletsButton::onMarkerFinished(SG::Marker* marker) {
    // Markers that were not configured are null too, so a null argument would otherwise match one
    // of them.
    if (marker == nullptr) return;
    if (marker == mOpeningMarker) {
        open();
    } else if (marker == mClosingMarker) {
        mOpen = 0;
    } else if (marker == mAppearingMarker) {
        setProfileFlag(true);
    } else if (marker == mDisappearingMarker) {
        setProfileFlag(false);
    }
}

void AmuletsButton::onMessage(const GameMessage& message) {
    switch (message.type) {
    case GMT_VIEW_DEACTIVATED:
        // Relies on the view being left still being the top one: Game's openView and
        // closeActiveView send this message before they change the stack.
        if (mOpen != 0 && !mLocation.empty() && mHost.getTopView().name == mLocation) startClosing();
        break;
    case GMT_NOTEBOOK_OPENED:
    case GMT_INGAME_MENU_OPENED:
        mDisabled = 1;
        break;
    case GMT_NOTEBOOK_CLOSED:
    case GMT_INGAME_MENU_CLOSED:
        mDisabled = 0;
        break;
    default:
        break;
    }
}

void AmuletsButton::update(float dt) {
    if (mTotemsScene != nullptr) mTotemsScene->update(dt);
    if (mAutoOpenArmed == 0) return;
    // Time also counts while the button is disabled. With dt 0.5 the eighth update reaches the 4.0
    // s delay; if the menu is open then, the location opens in the first update after it closes.
    mAutoOpenTime += dt;
    // Under the pause menu or the notebook it waits until they close.
    if (mAutoOpenTime < mAutoOpenDelay || mDisabled != 0) return;
    // Disarmed before the call, so the timer fires once even when the request is refused.
    mAutoOpenArmed = 0;
    open();
}

void AmuletsButton::renderTotems() {
    // Nothing of it shows before the story starts a totem scene.
    if (mTotemsScene != nullptr && mTotemShown != 0) mTotemsScene->renderTree();
}

}  // namespace HOG
