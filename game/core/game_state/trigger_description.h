// The loader's record of one entry of a view's "areaTriggers" list: every key of every
// trigger class; each class takes its own.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/vector2.h"

namespace QN {
class XmlDataReader;
}

namespace HOG {

struct TriggerDescription {
    int32_t viewId = 0;
    int32_t type = 0;
    int32_t triggerID = 0;
    QN::Vector2<float> center{0.0f, 0.0f};
    QN::Vector2<float> size{0.0f, 0.0f};
    float angle = 0.0f;
    int32_t enabled = 0;
    int32_t cursorType = 0;
    int32_t dead = 0;
    std::string backlightParticleFX;
    int32_t debug = 0;
    bool useByHints = false;
    // The trigger visualiser's: the trigger takes part, and its animation's index.
    bool highlight = false;
    int32_t highlightAnimation = 0;
    std::string sceneObjectTriggerSceneNode;
    std::string targetLocation;
    bool singleUse = false;
    std::string transitionTriggerItemSceneNode;
    int32_t transitionTriggerRelativeTrigger = 0;
    std::string itemTriggerItemName;
    std::string itemTriggerApplicableItemName;
    int32_t itemTriggerApplicableObjectID = 0;
    std::string itemTriggerAnimation;
    std::string itemTriggerItemSceneNode;
    std::string itemTriggerMessage;
    float itemTriggerDelay = 0.0f;
    std::string itemTriggerWrongItemApplied[2];
    std::string itemTriggerWrongItemAppliedMessage[2];
    int32_t itemTriggerRelativeTrigger = 0;
    bool itemTriggerEnableAnimationNodes = false;
    std::string animTriggerAnimation;
    bool animTriggerEnableAnimationNodes = false;
    bool animTriggerPlayReverse = false;
    int32_t animTriggerRelativeTrigger = 0;
    float animTriggerDelay = 0.0f;
    bool animTriggerMultipleUse = false;
    bool animTriggerUsedByHints = false;
    std::string animTriggerItemSceneNode;
    std::string HOSItemTriggerItemSceneNode;
    int32_t HOSItemTriggerPartOfGroup = 0;
    std::string HOSItemTriggerRelativeTriggersStr;
    int32_t flags[3] = {0, 0, 0};

    // Back to the state before any key was read.
    void reset() { *this = TriggerDescription(); }

    // Reads every key of the entry the reader's cursor stands on. A missing key reads as 0,
    // false or no text; a few then take their own defaults (hint use for every type but
    // animations, no follow-up trigger, animation nodes enabled, no group, no highlight
    // animation).
    void read(QN::XmlDataReader& reader);
};

}  // namespace HOG
