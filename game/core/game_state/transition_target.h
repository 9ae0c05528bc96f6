// Where a view's transition leads, as the screens that walk the views from trigger to
// trigger ask it (the hint search, the locations map). Read under the trigger's view's lock.
#pragma once

#include "game_state/base_area_trigger.h"
#include "game_state/triggers.h"
#include "game_state/view.h"
#include "game_state/view_factory.h"

namespace HOG {

inline bool isType(const IBaseAreaTrigger* trigger, TriggerType type) {
    return trigger->getType() == static_cast<int32_t>(type);
}

// The target view's name of a transition; null for any other trigger.
inline const char* targetNameOf(const IBaseAreaTrigger* trigger) {
    if (trigger == nullptr || !isType(trigger, TriggerType::TT_TRANSITION)) return nullptr;
    const auto* transition = dynamic_cast<const TransitionTrigger*>(trigger);
    return transition != nullptr ? transition->getTargetLocation() : nullptr;
}

// The view a transition leads to; null for another trigger or a target that is not there.
inline View* targetOf(const IBaseAreaTrigger* trigger, ViewFactory* views) {
    const char* name = targetNameOf(trigger);
    return views != nullptr && name != nullptr ? views->findView(name) : nullptr;
}

}  // namespace HOG
