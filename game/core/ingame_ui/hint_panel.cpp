/*
 * Runs the HUD's hint button, from its recharge to the visual answer to a click. update() fills
 * one of two charges, for hints or for skipping a minigame, and marks the button charged at the
 * limit; a click then asks the minigame to skip or looks for a hint. aimAtTarget() turns the hint
 * into a scene point and, where there is one, a second point; each has its own ribbon set, and the
 * second set waits for a timer in update(). loadConfig() has to come first, since it creates the
 * window, markers and ribbons. Game messages switch the mode or end a running hint.
 */
#include "ingame_ui/hint_panel.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "data_readers/xml_data_reader.h"
#include "foundation/log_system.h"
#include "game.h"
#include "game_lua_state.h"
#include "game_state/base_area_trigger.h"
#include "game_state/triggers.h"
#include "game_state/view.h"
#include "game_state/view_extension.h"
#include "game_state/view_host.h"
#include "ingame_ui/hint_ribbons.h"
#include "ingame_ui/in_game_ui.h"
#include "ingame_ui/inventory_panel_ui.h"
#include "ingame_ui/objects_list_panel_behaviour.h"
#include "profile_system.h"
#include "scene/scene_node.h"
#include "scene/text_scene_node.h"
#include "sound_system/sound_manager.h"
#include "ui/ui_manager.h"
#include "ui/ui_scene_node.h"
#include "ui/ui_scroll_area.h"
#include "ui/ui_widget.h"

namespace HOG {

namespace {

using V2 = QN::Vector2<float>;

// Registered only while the window is built: the window keeps its copies.
const UICommand<HintPanel> kCommands[] = {
    {"hintBtnClicked", &HintPanel::hintBtnClicked},
    {"mapBtnClicked", &HintPanel::mapBtnClicked},
    {"backBtnClicked", &HintPanel::backBtnClicked},
};

// A null result counts as normal difficulty in getChargeLimit() and as a disabled map button in
// findSceneParts().
PlayerProfile* currentProfile() {
    ProfileSystem* profiles = ProfileSystem::getInstancePtr();
    return profiles != nullptr ? profiles->getCurrentProfile() : nullptr;
}

SG::Marker* markerOf(SG::ISceneNode* node, const char* name) {
    return node != nullptr ? node->getMarker(name) : nullptr;
}

void play(SG::Marker* marker) {
    if (marker != nullptr) marker->play(true);
}

// Null for a missing panel and for a behaviour of another type alike, so callers need a single
// test.
ObjectsListPanelBehaviour* objectsListOf(InventoryPanelUI* panel) {
    return panel != nullptr ? dynamic_cast<ObjectsListPanelBehaviour*>(panel->getBehaviour("ObjectsListPanelBehaviour"))
                            : nullptr;
}

}  // namespace

HintPanel::HintPanel(InGameUIHost* host, HintWorld* world)
    : mRibbonsConfig(std::make_unique<HintRibbonsConfig>()), mHost(host), mWorld(world) {}

HintPanel::~HintPanel() {
    mSceneRibbons.reset();
    mSlotRibbons.reset();
    // The id starts at -1, so a panel that never loaded a click sound has nothing to release.
    if (mHintSound > 0) {
        if (QN::SoundManager* sounds = QN::SoundManager::getInstancePtr()) sounds->releaseSound(mHintSound);
    }
    if (mWindow != nullptr) {
        if (QN::UIManager* ui = QN::UIManager::getInstancePtr()) ui->destroyWidget(mWindow);
    }
}

void HintPanel::setWorld(HintWorld* world) { mWorld = world; }

View* HintPanel::getTopView() {
    // Only the list of pointers is copied, bottom view first, so the last element is the top view
    // and stays usable after the copy is gone.
    HintWorld& world = mWorld != nullptr ? *mWorld : gameWorld();
    const std::vector<View*> stack = world.copyViewStack();
    return stack.empty() ? nullptr : stack.back();
}

// ---------------------------------------------------------------------------------------
// Building

void HintPanel::readConfig() {
    // A file that cannot be loaded leaves the members at their initial values, which is 1 second
    // for each of the four charge limits.
    QN::XmlDataReader reader;
    if (!reader.load(kConfigName, "default")) {
        QN::log("ERROR: Can't load hint config file!");
        return;
    }
    reader.getKept("disableTime", &mDisableTime);
    reader.getKept("disableTimeHard", &mDisableTimeHard);
    reader.getKept("minigameDisableTime", &mMinigameDisableTime);
    reader.getKept("minigameDisableTimeHard", &mMinigameDisableTimeHard);
    reader.getKept("clickNode", &mClickNode);
    HintRibbonsConfig& ribbons = *mRibbonsConfig;
    // Read at the top level, before the table is opened, so a file without "FlashEffect" can still
    // name the flash.
    reader.getKept("doActionParticle", &ribbons.flashEffect);
    if (!reader.openTable("FlashEffect")) return;
    reader.getKept("SpriteFile", &ribbons.spriteFile);
    reader.getKept("SpriteTable", &ribbons.spriteTable);
    reader.getKept("effect", &ribbons.effect);
    reader.getKept("curvatureCoef", &ribbons.curvatureCoef);
    reader.getKept("ribbonFlyingTime", &ribbons.flyingTime);
    reader.getKept("randomStartingDelay", &ribbons.randomStartingDelay);
    reader.getKept("rbEmitCoef", &ribbons.emitCoef);
    reader.getKept("ribbonsCount", &ribbons.ribbonsCount);
    reader.getKept("rbSegmentsCount", &ribbons.segmentsCount);
    reader.getKept("animFramesCount", &ribbons.animFramesCount);
    reader.getKept("skipRibbonDrawing", &ribbons.skipDrawing);
    reader.closeTable();
}

// Collects the nodes and markers the other methods drive. A part that is not found stays null and
// the rest is still looked up, which is why later uses test each pointer first.
void HintPanel::findSceneParts() {
    SG::ISceneNode* scene = QN::findWindowScene(mWindow);
    if (scene == nullptr) return;
    if (SG::ISceneNode* progress = scene->findByPath(kProgressPath)) {
        mProgressMarker = progress->getMarker("progress");
        if (mProgressMarker != nullptr) {
            // Kept because update() turns the filled share of the gauge into a time on this
            // marker: half full of a 4 second animation is time 2.
            mProgressDuration = mProgressMarker->getDuration();
        } else {
            QN::log("ERROR: Can't get proress marker for accumulation animation of hint panel");
        }
    } else {
        QN::log("ERROR: Can't get eccum progress node in hint panel scene");
    }
    if (SG::ISceneNode* button = scene->findByPath(kButtonPath)) {
        mButtonOpen = markerOf(button, "open");
        mButtonClose = markerOf(button, "close");
        if (mButtonOpen != nullptr) mButtonOpen->stop(true);
        if (mButtonClose != nullptr) mButtonClose->stop(true);
    } else {
        QN::log("ERROR: Can't get hint button controller node in hint panel scene");
    }
    // The cast yields null both for a missing node and for one that is not a text node;
    // onMessage() then leaves the caption alone.
    mCaption = dynamic_cast<SG::TextSceneNode*>(scene->findByPath(kCaptionPath));
    SG::ISceneNode* map = scene->findByPath(kMapButtonPath);
    if (map != nullptr) {
        mMapAppear = markerOf(map, "appear");
        mMapOpen = markerOf(map, "open");
        mMapClose = markerOf(map, "close");
        const PlayerProfile* profile = currentProfile();
        // The profile remembers whether showMapButton() has enabled the button. Until then, or
        // without a profile, the button is hidden as soon as the scene is built.
        if (profile == nullptr || profile->mOptions.locationsMapButtonEnabled == 0) {
            map->playMarkerIfPresent("force_hide", true);
        }
    } else {
        QN::log("ERROR: Can't get map button controller node in hint panel scene");
    }
    // All five markers report here, but onMarkerFinished() acts only on the end of "appear".
    for (SG::Marker* marker : {mButtonOpen, mButtonClose, mMapAppear, mMapOpen, mMapClose}) {
        if (marker != nullptr) marker->addListener(this);
    }
}

void HintPanel::loadConfig() {
    // The configuration comes first: the sound needs the click node's name, and the ribbon sets
    // take their counts and times from it when they are constructed.
    readConfig();
    if (!mClickNode.empty()) {
        if (QN::SoundManager* sounds = QN::SoundManager::getInstancePtr()) {
            mHintSound = sounds->loadSound(QN::SoundParams(mClickNode, QN::kSoundGroupSounds, 1.0f, false, 0));
        }
    }
    mCommands.add(this, kCommands);
    mWindow = loadOwnerDrawnWindow(kWindowScript, kWindowTable);
    if (mWindow == nullptr) {
        QN::log("ERROR: Failed to load hint panel widget!");
        // The commands are withdrawn on this path as well. The ribbon sets and markers stay null,
        // and update() and render() pass over them.
        mCommands.removeAll();
        return;
    }
    // Part of the HUD: there from the start, where a window with looks would load hidden.
    mWindow->showForcibly();
    findSceneParts();
    mSceneRibbons = std::make_unique<HintRibbons>(*mRibbonsConfig);
    mSlotRibbons = std::make_unique<HintRibbons>(*mRibbonsConfig);
    mCommands.removeAll();
}

// ---------------------------------------------------------------------------------------
// Charge

float HintPanel::getChargeLimit() const {
    // Picks one of four limits by mode and difficulty. It is asked for anew in each update, so a
    // change of hard mode takes effect without a reload.
    const PlayerProfile* profile = currentProfile();
    const bool hard = profile != nullptr && profile->mOptions.hardMode != 0;
    if (mSkipMode != 0) return hard ? mMinigameDisableTimeHard : mMinigameDisableTime;
    return hard ? mDisableTimeHard : mDisableTime;
}

void HintPanel::spendCharge() {
    // The charge is emptied even when the button was not yet charged; the closing animation plays
    // only if the button had opened, and the opening is first brought to its end. mShownCharge is
    // not touched, so the gauge runs down in update() rather than jumping.
    mCharge = 0.0f;
    if (mCharged == 0) return;
    mCharged = 0;
    if (mButtonOpen != nullptr) mButtonOpen->skipToEnd();
    play(mButtonClose);
}

void HintPanel::resetCharge() { spendCharge(); }

void HintPanel::update(float dt) {
    const float limit = getChargeLimit();
    // A reference, so the mode decides which of the two charges grows below. The other one stands
    // still until the mode changes back.
    float& charge = mSkipMode != 0 ? mSkipCharge : mCharge;
    if (limit > charge) charge += dt;
    const float difference = charge - mShownCharge;
    // The gauge follows the real charge by at most 5 units a second, in both directions. After a
    // full charge of 30 is spent, it sinks from 30 while the new charge climbs by 1 a second, and
    // the two meet at 5 after about 5 seconds.
    const float step = std::min(std::fabs(difference), 5.0f * dt);
    mShownCharge += difference < 0.0f ? -step : step;
    if (mProgressMarker != nullptr) {
        // A limit of 0 never charges: the gauge stays empty.
        const float filled = limit > 0.0f ? std::max(0.0f, std::min(1.0f, mShownCharge / limit)) : 0.0f;
        mProgressMarker->setTime(mProgressDuration * filled);
    }
    // Reaching the limit is enough: steps that add up to it exactly would never pass it.
    if (mCharged == 0 && limit > 0.0f && charge >= limit) {
        if (mButtonClose != nullptr) mButtonClose->skipToEnd();
        play(mButtonOpen);
        mCharged = 1;
    }
    if (mSceneRibbons != nullptr) mSceneRibbons->update(dt);
    if (mSlotRibbons != nullptr) mSlotRibbons->update(dt);
    mSlotTimer += dt;
    // True only in the one update that carries the timer across the delay. With a delay of 1 and
    // steps of 0.4, the timer goes 0.4, 0.8, 1.2 and the launch happens at 1.2, since 0.8 is still
    // within the delay. A timer parked at delay + 1 is already past it and never fires.
    if (mSlotTimer - dt <= mSlotDelay && mSlotTimer > mSlotDelay) {
        if (mSlotIndex >= 0) {
            InventoryPanelUI* panel = mUI != nullptr ? mUI->getInventoryPanel() : nullptr;
            // The slot's centre is read again at launch, because the list may have scrolled since
            // the click. Without a slot index the point set by aimAtTarget() stands.
            if (ObjectsListPanelBehaviour* list = objectsListOf(panel)) mSlotPoint = list->getSlotCenter(mSlotIndex);
        }
        if (mSlotRibbons != nullptr) mSlotRibbons->launch(mRibbonStart, mSlotPoint);
    }
    // The panel held in for the hint has gone out again: its own time serves once more.
    if (mPanelHeld != 0 && mUI != nullptr && !mUI->getInventoryPanel()->isShown()) releasePanelHold();
}

// ---------------------------------------------------------------------------------------
// Messages and markers

void HintPanel::stopRibbons() {
    for (HintRibbons* ribbons : {mSceneRibbons.get(), mSlotRibbons.get()}) {
        if (ribbons != nullptr && ribbons->isActive()) ribbons->stop();
    }
    // A slot flight not yet started belongs to the hint just stopped.
    if (mSlotTimer <= mSlotDelay) mSlotTimer = mSlotDelay + 1.0f;
    releasePanelHold();
}

void HintPanel::releasePanelHold() {
    // May be called at any time: without a hold it does nothing, so the panel's time is not
    // overwritten with a stale value.
    if (mPanelHeld == 0) return;
    mPanelHeld = 0;
    if (mUI != nullptr) mUI->getInventoryPanel()->setDisappearTime(mPanelDisappearTime);
}

void HintPanel::onMessage(const GameMessage& message) {
    switch (message.type) {
    case GMT_MAP_CLOSED:
        play(mMapClose);
        break;
    case GMT_VIEW_ACTIVATED:
    case GMT_VIEW_EXTENSION_RESUMED:
        mSkipMode = isSkipMode() ? 1 : 0;
        // Each activated or resumed minigame starts its skip charge from empty. mCharge is left as
        // it is, so progress toward the next hint is not lost here.
        if (mSkipMode != 0) {
            mCharged = 0;
            mSkipCharge = 0.0f;
        }
        if (mCaption != nullptr) mCaption->setText(mSkipMode != 0 ? "SKIP" : "HINT");
        stopRibbons();
        break;
    case GMT_ITEM_ADDED:
    case GMT_SHOW_NOTEBOOK_RECORD:
    case GMT_NOTEBOOK_OPENED:
    case GMT_TRANSITION_TRIGGER_DONE:
    case GMT_ACTIVE_VIEW_CHANGED:
    case GMT_MAP_OPENED:
        stopRibbons();
        break;
    default:
        break;
    }
}

void HintPanel::onMarkerFinished(SG::Marker* marker) {
    // Second half of showMapButton(): the map opens by itself once the button has finished
    // appearing.
    if (marker != nullptr && marker == mMapAppear) mapBtnClicked();
}

bool HintPanel::isSkipMode() {
    // A suspended minigame does not count, so the button goes back to giving hints while the
    // minigame is on hold.
    View* top = getTopView();
    IViewExtension* extension = top != nullptr ? top->getExtension() : nullptr;
    return extension != nullptr && extension->getKind() == static_cast<int32_t>(ViewExtensionKind::VEK_MINIGAME) &&
           !extension->isSuspended();
}

// ---------------------------------------------------------------------------------------
// The hint

int HintPanel::aimAtTarget(V2& slotPoint, const HintInfo& info, V2& point) {
    switch (info.type) {
    case HT_DO_ACTION:
        if (info.trigger == nullptr) return 0;
        info.trigger->getScreenPosition(&point);
        // Only a hint for something usable in the current view costs the charge. One that points
        // to another location or out of a close-up leaves the button ready for the next step.
        spendCharge();
        break;
    case HT_CHANGE_LOCATION:
        if (info.entranceTrigger == nullptr) return 0;
        info.entranceTrigger->getScreenPosition(&point);
        // The way back lies along the bottom edge: aim above it.
        if (info.entranceTrigger->getTriggerId() == 0) point.y -= info.entranceTrigger->getSize().y / 2.0f;
        break;
    case HT_CLOSE_CLOSEUP: {
        View* top = getTopView();
        if (top == nullptr) return 0;
        // Just outside the close-up's right edge, near its top: a view at (400, 200) that is 800
        // wide gives (1224, 233).
        point = V2(top->getPosition().x + top->getSize().x + 24.0f, top->getPosition().y + 33.0f);
        break;
    }
    default:
        return 0;
    }
    // From here on the scene point is valid. The result rises to 2 only if a second point is found
    // below, either an inventory slot or another object in the view.
    int result = 1;
    const bool throughEntrance = info.type == HT_CHANGE_LOCATION || info.type == HT_CLOSE_CLOSEUP;
    const IBaseAreaTrigger* examined = throughEntrance ? info.entranceTrigger : info.trigger;
    std::string itemName;
    int32_t objectId = 0;
    if (examined != nullptr && examined->getType() == static_cast<int32_t>(TriggerType::TT_ITEM)) {
        if (auto* item = dynamic_cast<ItemTrigger*>(info.trigger)) {
            itemName = item->getApplicableItemName();
            objectId = item->getApplicableObjectId();
        }
    } else if (examined != nullptr && examined->getType() == static_cast<int32_t>(TriggerType::TT_AREA)) {
        if (auto* area = dynamic_cast<AreaTrigger*>(info.trigger)) itemName = area->getApplicableItemName();
    }
    // Cleared before the search, or update() would replace this hint's second point with the slot
    // of an earlier one.
    mSlotIndex = -1;
    mSlotTarget = 0;
    InventoryPanelUI* panel = mUI != nullptr ? mUI->getInventoryPanel() : nullptr;
    if (!itemName.empty()) {
        if (panel != nullptr) {
            panel->slide(true);
            panel->resetIdleTime();
            // The panel's own time is saved only when no hold is running. A second hint during a
            // hold would otherwise save the hold time of 9 seconds as the panel's own and restore
            // that later.
            if (mPanelHeld == 0) mPanelDisappearTime = panel->getDisappearTime();
            mPanelHeld = 1;
            panel->setDisappearTime(kPanelHoldTime);
        }
        ObjectsListPanelBehaviour* list = objectsListOf(panel);
        int index = -1;
        const ObjectsListPanelBehaviour::Slot* slot =
            list != nullptr ? list->findSlotByItemName(itemName.c_str(), &index) : nullptr;
        if (slot != nullptr) {
            // The scroll is started before the offsets are read below, since it is what sets the
            // strip's target. An item already held is still scrolled to, but gets no ribbons.
            list->scrollToPageOf(index);
            if (slot->held == 0) {
                float pending = 0.0f;
                if (const QN::UIScrollArea* strip = list->getScrollArea()) {
                    pending = strip->getTargetOffset() - strip->getPosition();
                }
                // Aims at where the slot will stand when scrolling ends: with the strip at 0 and
                // heading for 300, a slot now at x 700 is aimed at x 400.
                slotPoint = list->getSlotCenter(index) - V2(pending, 0.0f);
                mSlotIndex = index;
                // Tells render() that the second point lies in the HUD. The object case below
                // leaves it 0, so there the slot set draws its flash but no trails.
                mSlotTarget = 1;
                result = 2;
            }
        }
    } else if (objectId > 0) {
        View* top = getTopView();
        if (IBaseAreaTrigger* object = top != nullptr ? top->findTrigger(objectId) : nullptr) {
            object->getScreenPosition(&slotPoint);
            result = 2;
        }
    }
    return result;
}

void HintPanel::hintBtnClicked() {
    if (mCharged == 0) return;
    if (mUI != nullptr && (mUI->getScreens().isNotebookOpen() || mUI->getScreens().isMapShown())) return;
    HintInfo info;
    findHint(info);
    // Leaves before anything is spent, so the button stays charged when there is nothing to show.
    if (info.type == HT_HINT_NOT_AVAIL) return;
    View* top = getTopView();
    if (mSkipMode != 0 && top != nullptr && top->getExtension() != nullptr) {
        IViewExtension* extension = top->getExtension();
        // An unfinished minigame takes the click whether or not it allows a skip. A finished one
        // falls through to an ordinary hint.
        if (extension->mFinished == 0) {
            if (extension->mEnableHint != 0) extension->mSkipRequested = 1;
            return;
        }
    }
    if (PlayerProfile* profile = currentProfile()) {
        if (profile->mOptions.firstHintPending != 0) {
            // Cleared together with the call, so later clicks do not run the Lua function again.
            profile->mOptions.firstHintPending = 0;
            if (GameLuaState* lua = hostLuaState()) lua->callFunction("onHintFirstClick");
        }
    }
    V2 point(0.0f, 0.0f);
    const int aimed = aimAtTarget(mSlotPoint, info, point);
    if (aimed > 0 && mSceneRibbons != nullptr) mSceneRibbons->launch(mRibbonStart, point);
    // Only a result of 2 starts the slot timer at 0; otherwise it is parked past the delay so that
    // no second flight starts.
    mSlotTimer = aimed < 2 ? mSlotDelay + 1.0f : 0.0f;
    if (top != nullptr && top->getType() != Game::kCloseUpViewType) {
        const V2 workspace = workspaceSize();
        TransformationController& camera = top->getTransformationController();
        // The offset that brings the point to the middle of the workspace: with a width of 1600, a
        // point at x 1000 needs 800 - 1000 = -200. Close-ups are not panned.
        camera.moveTo(V2(workspace.x / 2.0f - point.x, workspace.y / 2.0f - point.y), kCameraTime);
        if (aimed == 2) camera.zoomTo(1.0f, kCameraTime);
    }
    if (mHintSound > 0) {
        if (QN::SoundManager* sounds = QN::SoundManager::getInstancePtr()) sounds->createAndPlay(mHintSound);
    }
}

// ---------------------------------------------------------------------------------------
// The map and back buttons

void HintPanel::mapBtnClicked() {
    // The notebook is closed before the map opens, so the two screens are not up together.
    if (mUI != nullptr && mUI->getScreens().isNotebookOpen()) mUI->getScreens().closeNotebook();
    play(mMapOpen);
    if (mUI != nullptr) mUI->getScreens().openMap();
}

void HintPanel::backBtnClicked() {
    if (mUI != nullptr) mUI->goBackwardButtonClicked();
}

void HintPanel::showMapButton() {
    // Stored in the profile so that a panel built later does not hide the button again. Without an
    // "appear" marker there is no end to wait for, and the map opens at once.
    if (PlayerProfile* profile = currentProfile()) profile->mOptions.locationsMapButtonEnabled = 1;
    if (mMapAppear != nullptr) {
        mMapAppear->play(true);
    } else {
        mapBtnClicked();
    }
}

// ---------------------------------------------------------------------------------------
// Drawing

void HintPanel::render() {
    if (mSceneRibbons != nullptr) {
        View* top = getTopView();
        // The flash stands at a scene point, so it is drawn under the top view's zoom. The
        // viewport is restored before the slot ribbons, which are drawn in workspace coordinates.
        if (top != nullptr) top->applyZoomViewport();
        mSceneRibbons->renderFlash();
        if (top != nullptr) top->restoreViewport();
    }
    if (mSlotRibbons != nullptr) {
        // Their target is a slot of the HUD's panel: drawn in the workspace as it is.
        if (mSlotTarget != 0) mSlotRibbons->renderTrails();
        mSlotRibbons->renderFlash();
    }
}

}  // namespace HOG
