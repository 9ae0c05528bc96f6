// The search for the nearest thing worth doing: depth first from the top view along the
// enabled transitions. It changes nothing but the views' depth markers.
//
// The streamer loads and unloads views under their own locks, so a view's triggers and its
// extension are read only under that view's lock, and one view's lock at a time: none is
// held while the search goes on into another view, and the view stack's lock is taken only
// while the stack is copied.
#include <algorithm>
#include <iterator>
#include <vector>

#include "foundation/log_system.h"
#include "foundation/mutex.h"
#include "foundation/timer_manager.h"
#include "game.h"
#include "game_state/base_area_trigger.h"
#include "game_state/hos_view_extension.h"
#include "game_state/transition_target.h"
#include "game_state/triggers.h"
#include "game_state/view.h"
#include "game_state/view_extension.h"
#include "game_state/view_factory.h"
#include "ingame_ui/hint_panel.h"

namespace HOG {

namespace {

constexpr uint32_t kUnvisited = 0xFFFFFFFFu;
// The close-up escape looks at no more of the stack than this.
constexpr size_t kEscapeStackDepth = 16;

class RunningGameWorld : public HintWorld {
public:
    std::vector<View*> copyViewStack() override {
        Game* game = Game::getInstancePtr();
        if (game == nullptr) return {};
        QN::ScopedLock lock(&game->getViewStackMutex());
        return game->getViewStack();
    }
    ViewFactory* getViewFactory() override {
        Game* game = Game::getInstancePtr();
        return game != nullptr ? game->getViewFactory() : nullptr;
    }
};

// Not dead, enabled and offered to hints: the condition of every pass.
bool takesPart(const IBaseAreaTrigger* trigger) {
    return !trigger->isDead() && trigger->isEnabled() && trigger->isUsedByHints();
}

// The base of each trigger type: area, object, transition, item, animation, hidden-object
// item. A higher base ranks higher.
constexpr int32_t kTypeBases[] = {601, 801, 51, 901, 701, 1001};

int32_t keyOf(const IBaseAreaTrigger* trigger, const View* target) {
    const int32_t type = trigger->getType();
    int32_t base = type >= 0 && type < static_cast<int32_t>(std::size(kTypeBases)) ? kTypeBases[type] : 1;
    if (target != nullptr && type == static_cast<int32_t>(TriggerType::TT_TRANSITION)) {
        // Into a close-up first, then into a view of type 2.
        if (target->getType() == View::kCloseup) base += 2;
        if (target->getType() == 2) base += 1;
    }
    const int32_t factor = trigger->isEnabled() && !trigger->isDead() ? 2 : 1;
    return 10000 - base * factor - trigger->getTriggerId();
}

bool inActiveList(IViewExtension* extension, const IBaseAreaTrigger* trigger) {
    if (extension == nullptr || extension->getKind() != static_cast<int32_t>(ViewExtensionKind::VEK_HOS)) return false;
    const auto* scene = dynamic_cast<const HOSViewExtension*>(extension);
    if (scene == nullptr) return false;
    for (int32_t i = 0; i < scene->getActiveCount(); ++i) {
        if (scene->getActiveItem(i) == trigger) return true;
    }
    return false;
}

// A minigame or a dialog, or a hidden-object scene with items left, that the scripts have
// not put aside. Read under the target's own lock.
bool holdsUnfinishedGame(View* target) {
    QN::ScopedLock lock(&target->getMutex());
    IViewExtension* extension = target->getExtension();
    if (extension == nullptr) return false;
    const int32_t kind = extension->getKind();
    bool open = kind == static_cast<int32_t>(ViewExtensionKind::VEK_MINIGAME) ||
                kind == static_cast<int32_t>(ViewExtensionKind::VEK_DIALOG);
    if (kind == static_cast<int32_t>(ViewExtensionKind::VEK_HOS)) {
        const auto* scene = dynamic_cast<const HOSViewExtension*>(extension);
        open = scene != nullptr && !scene->isFinishedOnce();
    }
    return open && !(extension->isSuspendable() && extension->isSuspended());
}

struct Candidate {
    IBaseAreaTrigger* trigger;
    int32_t key;
    // A transition's target view, or null.
    View* target;
};

}  // namespace

HintWorld& HintPanel::gameWorld() {
    static RunningGameWorld world;
    return world;
}

int32_t HintPanel::priorityKey(IBaseAreaTrigger* trigger, ViewFactory* views) {
    return keyOf(trigger, targetOf(trigger, views));
}

int HintPanel::findHint(HintInfo& info) {
    info = HintInfo();
    QN::QTimer watch;
    watch.reset();

    HintWorld& world = mWorld != nullptr ? *mWorld : gameWorld();
    const std::vector<View*> stack = world.copyViewStack();
    if (stack.empty() || stack.back() == nullptr) return 1;
    View* top = stack.back();
    info.startView = top;
    if (ViewFactory* views = world.getViewFactory()) {
        for (View* view : views->getViews()) view->setHintDepthMarker(kUnvisited);
    }

    searchViewForHint(top, info, 0, nullptr, nullptr, false);
    logHintInfo(info, static_cast<double>(watch.getElapsed()));
    return info.trigger == nullptr ? 1 : 0;
}

void HintPanel::searchViewForHint(View* view, HintInfo& info, uint32_t depth, View* entranceView,
                                  IBaseAreaTrigger* entranceTrigger, bool escaping) {
    if (view == nullptr) return;
    HintWorld& world = mWorld != nullptr ? *mWorld : gameWorld();
    ViewFactory* views = world.getViewFactory();
    const HintType foundType =
        escaping ? HT_CLOSE_CLOSEUP : (view == info.startView ? HT_DO_ACTION : HT_CHANGE_LOCATION);
    auto take = [&](IBaseAreaTrigger* trigger) {
        info.depth = depth;
        info.trigger = trigger;
        info.view = view;
        info.entranceView = entranceView;
        info.entranceTrigger = entranceTrigger;
        info.type = foundType;
    };

    std::vector<Candidate> sorted;
    // The transitions that take part and lead somewhere, best first.
    std::vector<Candidate> exits;
    {
        QN::ScopedLock lock(&view->getMutex());
        view->setHintDepthMarker(depth);
        sorted.reserve(view->getTriggers().size());
        for (IBaseAreaTrigger* trigger : view->getTriggers()) {
            if (trigger->isDebug()) continue;
            View* target = targetOf(trigger, views);
            sorted.push_back({trigger, keyOf(trigger, target), target});
        }
        std::sort(sorted.begin(), sorted.end(), [](const Candidate& a, const Candidate& b) { return a.key < b.key; });

        // Actions: items, animations and areas the player can use now, and the scene's
        // listed hidden-object items.
        for (const Candidate& c : sorted) {
            IBaseAreaTrigger* t = c.trigger;
            if (!takesPart(t)) continue;
            if (isType(t, TriggerType::TT_TRANSITION)) {
                if (c.target != nullptr) exits.push_back(c);
                continue;
            }
            if (depth >= info.depth) continue;
            bool usable = false;
            if (isType(t, TriggerType::TT_ITEM) || isType(t, TriggerType::TT_ANIMATION) ||
                isType(t, TriggerType::TT_AREA)) {
                usable = t->canInteract();
            } else if (isType(t, TriggerType::TT_HOS_ITEM)) {
                usable = inActiveList(view->getExtension(), t);
            }
            if (usable) take(t);
        }
    }

    // Transitions into a game still to be played. The targets are read first, each under
    // its own lock, so this view's lock is never held together with another's.
    if (depth < info.depth) {
        std::vector<IBaseAreaTrigger*> ways;
        for (const Candidate& c : exits) {
            if (holdsUnfinishedGame(c.target)) ways.push_back(c.trigger);
        }
        QN::ScopedLock lock(&view->getMutex());
        for (IBaseAreaTrigger* t : ways) {
            if (!t->canInteract()) continue;
            take(t);
            if (!escaping) {
                // The way itself is the first step, whoever is to take it.
                if (view == info.startView) info.entranceTrigger = t;
                info.type = HT_CHANGE_LOCATION;
            }
            break;
        }
    }

    // On along every way out. A view is entered again only by a shorter way than before:
    // that ends cycles, and a view reached again as deep as before would find nothing new
    // (a result gives way only to a shallower one) while the ways of equal length through
    // a web of views multiply.
    for (const Candidate& c : exits) {
        if (c.target->getHintDepthMarker() <= depth + 1) continue;
        searchViewForHint(c.target, info, depth + 1, entranceView != nullptr ? entranceView : c.target,
                          entranceTrigger != nullptr ? entranceTrigger : c.trigger, escaping);
    }

    // Out of a close-up into the view under it.
    if (view->getType() != View::kCloseup) return;
    std::vector<View*> stack = world.copyViewStack();
    if (stack.size() > kEscapeStackDepth) stack.erase(stack.begin(), stack.end() - kEscapeStackDepth);
    const auto at = std::find(stack.begin(), stack.end(), view);
    if (at == stack.end() || at == stack.begin()) return;
    View* under = *(at - 1);
    if (under == nullptr || under->getHintDepthMarker() <= depth) return;
    QN::log("fucking way out from closeup");
    searchViewForHint(under, info, depth + 1, entranceView != nullptr ? entranceView : under, entranceTrigger, true);
}

void HintPanel::logHintInfo(const HintInfo& info, double seconds) {
    QN::log("############ BEGIN HINT INFO");
    if (info.view != nullptr && info.trigger != nullptr) {
        QN::log("entrance view: %p %s", static_cast<void*>(info.entranceView),
                info.entranceView != nullptr ? info.entranceView->getName() : "<NONE>");
        QN::log("entrance trigger: %p %i", static_cast<void*>(info.entranceTrigger),
                info.entranceTrigger != nullptr ? info.entranceTrigger->getTriggerId() : -1);
        QN::log("deep %i view %p trigger %p", static_cast<int>(info.depth), static_cast<void*>(info.view),
                static_cast<void*>(info.trigger));
        QN::log("view name %s, trigger id %i ", info.view->getName(), info.trigger->getTriggerId());
        switch (info.type) {
        case HT_DO_ACTION:
            QN::log("HINT TYPE: HT_DO_ACTION");
            break;
        case HT_CHANGE_LOCATION:
            QN::log("HINT TYPE: HT_CHANGE_LOCATION");
            break;
        case HT_CLOSE_CLOSEUP:
            QN::log("HINT TYPE: HT_CLOSE_CLOSEUP");
            break;
        default:
            QN::log("HINT TYPE: HT_HINT_NOT_AVAIL");
            break;
        }
    } else {
        QN::log("HINT is not available");
    }
    QN::log("Hint finding time: %.2f msecs", seconds * 1000.0);
    QN::log("############ END HINT INFO");
}

}  // namespace HOG
