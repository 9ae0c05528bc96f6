// The map reads the view stack only while copying it (under the stack's lock) and a view's
// triggers only under that view's own lock, one view at a time: the walk into a further
// view starts after the lock of the one it came from is let go, as the hint search does.
#include "notebook_and_map/locations_map.h"

#include "foundation/mutex.h"
#include "game.h"
#include "game_message.h"
#include "game_state/transition_target.h"
#include "game_state/view_host.h"
#include "ingame_ui/hint_panel.h"
#include "ingame_ui/in_game_ui.h"
#include "notebook_and_map/screen_zoom.h"
#include "scene/scene_loader.h"
#include "scene/scene_node.h"
#include "ui/ui_manager.h"
#include "ui/ui_scene_node.h"
#include "ui/ui_widget.h"
#include "ui_commands.h"

namespace HOG {

namespace {

constexpr const char* kCloseCommand = "mapCloseBtnPressed";
// The view types that are places on the map (a close-up belongs to its location's).
constexpr int32_t kLocationView = 0;
// While such a view is on top, the map marks the target of its trigger 0 as the current place, not
// the view itself.
constexpr int32_t kType2View = 2;

// Without a view host the message is dropped, so the map can open and close with no game running
// behind it.
void send(GameMessageType type) {
    if (ViewHost* host = ViewHost::get()) host->sendMessage(GameMessage(type));
}

// A child the scene does not have is passed over, so a place's node may leave out some of the
// state children. The node itself must not be null.
void enableChild(SG::ISceneNode* node, const char* name, bool enabled) {
    if (SG::ISceneNode* child = node->findChild(name)) child->setEnabled(enabled);
}

// Enabled, alive and not a debug trigger: a transition the player can take.
bool isOpenWay(const IBaseAreaTrigger* trigger) {
    return isType(trigger, TriggerType::TT_TRANSITION) && trigger->isEnabled() && !trigger->isDead() &&
           !trigger->isDebug();
}

// Unlike isOpenWay this asks neither the type nor the debug flag, so the callers decide whether a
// transition may count as an action.
bool isOpenAction(const IBaseAreaTrigger* trigger) {
    return trigger->isUsedByHints() && trigger->isEnabled() && !trigger->isDead();
}

}  // namespace

// The controller is bound to members by address, and update() reads the zoom and pan back from
// them. The map must therefore stay where it was built, which the deleted copy operations ensure.
LocationsMap::LocationsMap(InGameUIHost* host, HintWorld* world) : mHost(host), mWorld(world) {
    mController.bindScale(&mZoomScale);
    mController.bindOffset(&mPanOffset);
    mController.bindPosition(&mPanPosition);
    mController.setBaseScale(1.0f);

    mScene = SG::loadScene(kSceneFile);
    if (mScene != nullptr) mScene->setEnabled(mShown != 0);

    // The window keeps its own copy of the binder; the name is free again afterwards. The
    // interface draws the window with the map.
    {
        UICommandSet commands;
        // Added before the window is loaded, since the window takes its copy of the binder from
        // what is registered by then.
        commands.add(this, kCloseCommand, &LocationsMap::close);
        mCloseButton = loadOwnerDrawnWindow(kCloseButtonScript, kCloseButtonTable);
        commands.removeAll();
    }
    if (mCloseButton != nullptr) mCloseButton->hideForcibly();

    // Comes after the scene load: places look up their nodes in the scene, and without a scene
    // none are made.
    createPlaces();
}

// The places hold plain pointers to nodes inside the scene, so they are dropped before it is
// deleted. The scene is deleted here directly, while the window goes back through the UI manager.
LocationsMap::~LocationsMap() {
    mPlaces.clear();
    delete mScene;
    mScene = nullptr;
    if (mCloseButton != nullptr) {
        if (QN::UIManager* ui = QN::UIManager::getInstancePtr()) ui->destroyWidget(mCloseButton);
        mCloseButton = nullptr;
    }
}

HintWorld& LocationsMap::world() const { return mWorld != nullptr ? *mWorld : HintPanel::gameWorld(); }

// Exact comparison. A null name finds nothing, so a view's name or a trigger's target can be
// passed in unchecked.
LocationsMap::Place* LocationsMap::findPlace(const char* name) const {
    if (name == nullptr) return nullptr;
    for (const std::unique_ptr<Place>& place : mPlaces) {
        if (place->viewName == name) return place.get();
    }
    return nullptr;
}

// Can be called again: views that already have a place are skipped. A view with no node in the
// scene still gets a place, because the reachability walk has to pass through it to the places
// beyond; drawing and clicking skip it.
void LocationsMap::createPlaces() {
    if (mScene == nullptr) return;
    ViewFactory* views = world().getViewFactory();
    if (views == nullptr) return;
    for (View* view : views->getViews()) {
        const int32_t type = view->getType();
        if (type != kLocationView && type != kType2View) continue;
        if (findPlace(view->getName()) != nullptr) continue;
        auto place = std::make_unique<Place>();
        place->viewName = view->getName();
        place->node = mScene->findChild(place->viewName);
        if (place->node != nullptr) place->placeNode = place->node->findChild("place");
        mPlaces.push_back(std::move(place));
    }
}

// The marks are worked out here and nowhere else, so a way that opens while the map is up shows at
// the next opening. The nodes are switched last, from the finished marks.
void LocationsMap::open() {
    mShown = 1;
    if (mScene != nullptr) {
        mScene->setEnabled(true);
        mScene->update(0.1f);
    }
    if (mCloseButton != nullptr) mCloseButton->show();
    // Double-clicks on the game's clock where it keeps one for the views.
    if (ViewHost* host = ViewHost::get()) mController.setStopwatch(host->getViewStopwatch());

    for (const std::unique_ptr<Place>& place : mPlaces) {
        // This flag is also the walk's visited mark: a 1 left from the last opening would stop the
        // walk at that place.
        place->reachable = 0;
        place->current = 0;
        place->hasActions = 0;
        place->leadsToType2View = 0;
    }
    // With no known current place the walk does not start, and every place is shown as inactive.
    Place* current = findPlace(currentLocationName().c_str());
    if (current != nullptr) current->current = 1;
    markReachable(current);
    updatePlaceNodes();
    send(GMT_MAP_OPENED);
}

void LocationsMap::close() {
    mController.reset();
    mShown = 0;
    if (mScene != nullptr) mScene->setEnabled(false);
    if (mCloseButton != nullptr) mCloseButton->hideForcibly();
    send(GMT_MAP_CLOSED);
}

std::string LocationsMap::currentLocationName() const {
    const std::vector<View*> stack = world().copyViewStack();
    if (stack.empty() || stack.back() == nullptr) return std::string();
    View* top = stack.back();
    QN::ScopedLock lock(&top->getMutex());
    const std::string name = top->getName();
    switch (top->getType()) {
    case kLocationView:
        return name;
    // A name without a hyphen is kept whole, as find then gives npos and substr runs to the end.
    case View::kCloseup:
        // "town-desk" is a close-up of the town.
        return name.substr(0, name.find('-'));
    case kType2View: {
        const char* target = targetNameOf(top->findTrigger(0));
        return target != nullptr ? std::string(target) : name;
    }
    default:
        return std::string();
    }
}

// Depth-first walk over the open ways. A place is marked before its targets are visited, which
// ends cycles: with town and harbour leading to each other, the walk goes town, harbour, and
// returns at once on meeting town again. A place whose view is not found stays unreachable, and
// nothing beyond it is explored from there.
void LocationsMap::markReachable(Place* place) {
    if (place == nullptr || place->reachable != 0) return;
    ViewFactory* views = world().getViewFactory();
    View* view = views != nullptr ? views->findView(place->viewName.c_str()) : nullptr;
    if (view == nullptr) return;
    place->reachable = 1;

    std::vector<View*> targets;
    {
        QN::ScopedLock lock(&view->getMutex());
        for (IBaseAreaTrigger* trigger : view->getTriggers()) {
            if (isType(trigger, TriggerType::TT_TRANSITION)) {
                // A closed way is left out altogether; it does not fall through to count as an
                // action.
                if (!isOpenWay(trigger)) continue;
                if (View* target = targetOf(trigger, views)) targets.push_back(target);
            } else if (isOpenAction(trigger)) {
                place->hasActions = 1;
            }
        }
    }
    for (View* target : targets) {
        // A type-2 target both marks this place and is walked into, having a place of its own. A
        // close-up has none from createPlaces, so its content is credited to this place instead.
        if (target->getType() == kType2View) place->leadsToType2View = 1;
        if (target->getType() == View::kCloseup) markCloseupActions(place, target);
        markReachable(findPlace(target->getName()));
    }
}

// Called from markReachable for a close-up one step away from the place. Actions found here belong
// to that place, while ways to other locations continue the walk. The two methods call each other,
// and the reachable mark ends that recursion.
void LocationsMap::markCloseupActions(Place* place, View* closeup) {
    ViewFactory* views = world().getViewFactory();
    std::vector<View*> targets;
    {
        QN::ScopedLock lock(&closeup->getMutex());
        for (IBaseAreaTrigger* trigger : closeup->getTriggers()) {
            // No else here: an open transition used by hints counts as an action and is followed
            // as well.
            if (isOpenAction(trigger)) place->hasActions = 1;
            // A close-up's ways are followed while enabled, whatever their dead flag says.
            if (!isType(trigger, TriggerType::TT_TRANSITION) || !trigger->isEnabled() || trigger->isDebug()) continue;
            if (View* target = targetOf(trigger, views)) targets.push_back(target);
        }
    }
    for (View* target : targets) {
        if (target->getType() == View::kCloseup) {
            // A close-up inside a close-up counts as something to do and is not entered, so
            // close-ups that lead to each other cannot loop.
            place->hasActions = 1;
        } else {
            markReachable(findPlace(target->getName()));
        }
    }
}

void LocationsMap::updatePlaceNodes() {
    if (mScene == nullptr) return;
    for (const std::unique_ptr<Place>& place : mPlaces) {
        if (place->node == nullptr) continue;
        enableChild(place->node, "active", place->reachable != 0);
        enableChild(place->node, "inactive", place->reachable == 0);
        // A way to a type-2 view is enough: a place with no open action of its own still shows
        // "actions" then.
        enableChild(place->node, "actions", place->hasActions != 0 || place->leadsToType2View != 0);
        enableChild(place->node, "current", place->current != 0);
        // Nothing is under the pointer until the first input says so.
        enableChild(place->node, "selected", false);
    }
}

// Returns 1 for any input while the map is shown, which keeps it from counting as unhandled, and 0
// when hidden. The controller is asked first; a gesture it takes changes no highlight and clicks
// no place.
int LocationsMap::processInput(const InputSnapshot& input) {
    if (mShown == 0) return 0;
    if (mController.handleInput(input)) return 1;

    Place* candidate = nullptr;
    const float x = static_cast<float>(input.pointerX);
    const float y = static_cast<float>(input.pointerY);
    for (const std::unique_ptr<Place>& place : mPlaces) {
        // The current place is reachable too, as the walk starts there, but travelling to it would
        // lead nowhere new. Where areas overlap, the first place in the list wins.
        if (place->reachable == 0 || place->current != 0 || place->placeNode == nullptr) continue;
        if (place->placeNode->hitTest(x, y, false)) {
            candidate = place.get();
            break;
        }
    }
    for (const std::unique_ptr<Place>& place : mPlaces) {
        if (place->node != nullptr) enableChild(place->node, "selected", place.get() == candidate);
    }

    if (input.leftReleased != 0 && candidate != nullptr) {
        mController.clearDragging();
        // Closing may not touch the places, but the name is kept apart from them all the same.
        const std::string name = candidate->viewName;
        // The map is closed before the view is requested, so the closed message goes out ahead of
        // the travel.
        close();
        if (mHost != nullptr) mHost->requestOpenView(name.c_str());
    }
    return 1;
}

// Runs while the map is hidden too, so the transforms stay current; just the scene's own animation
// waits until it is shown.
void LocationsMap::update(float dt) {
    mController.advanceTweens(dt);

    // The clamp works on this sum, not on the two members: position (100, 0) and offset (20, -5)
    // give (120, -5) before clamping.
    QN::Vector2<float> pan = mPanPosition + mPanOffset;
    mController.clampPosition(pan);
    mZoomTransform = makeZoomTransform(pan, mZoomScale, workspaceSize());
    QN::Matrix3::inverse(mInverseZoomTransform, mZoomTransform);

    // Scene and close button follow the same transform, so the button keeps its place on the map
    // while zooming.
    followZoom(mScene, mZoomTransform);
    followZoom(mCloseButton, mZoomTransform);
    if (mScene != nullptr && mShown != 0) mScene->update(dt);
}

}  // namespace HOG
