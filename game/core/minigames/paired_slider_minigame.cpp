/*
 * Lets the player step sliders with their buttons and finishes when all of them stand on their
 * correct step. readConfig pairs them by order, group k owning sliders 2k and 2k + 1, and
 * onSceneActivated writes those indexes down and finds the nodes, so it must follow each
 * readConfig before clicks are handled. A click goes through step, which moves the slider, and
 * then updateGroup, which moves the pair's node to the new combined value. update lights and locks
 * the pairs that are right and then runs the finishing sequence.
 */
#include "minigames/paired_slider_minigame.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "data_readers/xml_data_reader.h"
#include "foundation/log_system.h"
#include "game.h"
#include "scene/scene_node.h"

namespace HOG {

namespace {

// A group node's key frames per value.
constexpr int32_t kGroupFrameStep = 5;

// Accepts null and childless nodes, so callers can pass a node that was not found and test only
// the result.
SG::ISceneNode* firstChild(SG::ISceneNode* node) {
    return node != nullptr && node->getChildCount() > 0 ? node->getChild(0) : nullptr;
}

}  // namespace

SliderMinigameViewExtension::SliderMinigameViewExtension() : MinigameViewExtension("SliderMinigameViewExtension") {}

void SliderMinigameViewExtension::readConfig(QN::XmlDataReader& reader) {
    // Set again at each read, so frames from an earlier configuration do not carry over.
    mSliderShiningFrame = 5;
    mButtonsPressedFrame = 10;
    reader.getKept("sliderShiningFrame", &mSliderShiningFrame);
    reader.getKept("buttonsPressedFrame", &mButtonsPressedFrame);
    // Both lists go together, since groups refer to sliders by index and the pairing below counts
    // from an empty group list.
    mSliders.clear();
    mGroups.clear();
    // The sliders have to be read before the groups, whose check needs the final slider count.
    if (reader.openTable("buttons")) {
        for (QN::XmlDataReader::Iterator it = reader.begin(); it != reader.end(); ++it) {
            Slider slider;
            (*it).getString("slider", &slider.sliderName);
            (*it).getString("forwardNode", &slider.forwardName);
            (*it).getString("backwardNode", &slider.backwardName);
            (*it).getKept("startSliderID", &slider.current);
            (*it).getKept("correctSliderID", &slider.correct);
            (*it).getKept("frameStepAbs", &slider.frameStep);
            (*it).getKept("maxSliderID", &slider.highest);
            mSliders.push_back(std::move(slider));
        }
        reader.closeTable();
    }
    if (!reader.openTable("Groups")) return;
    for (QN::XmlDataReader::Iterator it = reader.begin(); it != reader.end(); ++it) {
        Group group;
        (*it).getString(&group.nodeName);
        // The group about to be added gets the next two sliders: 1 for the first group, 3 for the
        // second. With five sliders a third group would need index 5 and is refused.
        const size_t second = 2 * mGroups.size() + 1;
        // A pair short of its sliders could never show or lock them.
        if (second >= mSliders.size()) {
            QN::log("MINIGAME SliderMinigameViewExtension. Group %s has no sliders %i and %i; left out",
                    group.nodeName.c_str(), static_cast<int>(second - 1), static_cast<int>(second));
            // Going on would not help: the group list has not grown, so the next group would ask
            // for the same two sliders.
            break;
        }
        mGroups.push_back(std::move(group));
    }
    reader.closeTable();
}

SG::ISceneNode* SliderMinigameViewExtension::lookUp(SG::ISceneNode* root, const std::string& name) {
    SG::ISceneNode* node = SG::findNode(name, root);
    if (node == nullptr) QN::log("Can't find node %s in %s", name.c_str(), root->getName().c_str());
    return node;
}

bool SliderMinigameViewExtension::isPlaced(const Slider& slider) {
    return slider.sliderNode != nullptr && slider.forwardNode != nullptr && slider.backwardNode != nullptr;
}

// The second slider counts in units of the first one's highest step. With highest 4, first at 2
// and second at 3 the value is 3 * 4 + 2 = 14, which the group node shows as frame 70. The sum is
// made in 64 bits, so large numbers from the file are clamped, not overflowed.
int32_t SliderMinigameViewExtension::valueOf(const Group& group) const {
    const Slider& first = mSliders[static_cast<size_t>(group.first)];
    const Slider& second = mSliders[static_cast<size_t>(group.second)];
    return saturated(int64_t{second.current} * first.highest + first.current);
}

void SliderMinigameViewExtension::onSceneActivated(SG::ISceneNode* root) {
    restFinishAndClickNodes();
    for (size_t k = 0; k < mGroups.size(); ++k) {
        Group& group = mGroups[k];
        group.first = static_cast<int32_t>(2 * k);
        group.second = static_cast<int32_t>(2 * k + 1);
        // Both indexes exist because readConfig kept only groups with two sliders behind them.
        mSliders[2 * k].group = static_cast<int32_t>(k);
        mSliders[2 * k + 1].group = static_cast<int32_t>(k);
        group.value = valueOf(group);
        group.node = lookUp(root, group.nodeName);
        // The value is already set, but onMouseClick refuses sliders whose group has no node.
        if (group.node == nullptr) continue;
        group.node->stop(true);
        group.node->setFrame(frameOf(group.value, kGroupFrameStep));
    }
    for (Slider& slider : mSliders) {
        // Cleared first so that leaving early at a missing node keeps sliderNode null, and
        // isPlaced then rejects the slider instead of seeing pointers from an earlier activation.
        slider.forwardNode = slider.backwardNode = slider.sliderNode = nullptr;
        slider.forwardNode = lookUp(root, slider.forwardName);
        if (slider.forwardNode == nullptr) continue;
        slider.forwardNode->stop(true);
        slider.backwardNode = lookUp(root, slider.backwardName);
        if (slider.backwardNode == nullptr) continue;
        slider.backwardNode->stop(true);
        slider.sliderNode = lookUp(root, slider.sliderName);
        if (slider.sliderNode == nullptr) continue;
        slider.sliderNode->stop(true);
        slider.sliderNode->setFrameRecursive(frameOf(slider.current, slider.frameStep));
        // Taken once, at activation; clicks are tested against these places from then on.
        slider.forwardRect = hitRect(slider.forwardNode);
        slider.backwardRect = hitRect(slider.backwardNode);
    }
}

int32_t SliderMinigameViewExtension::onMouseClick(const InputSnapshot& input) {
    const QN::Vector2<float> point(static_cast<float>(input.pointerX), static_cast<float>(input.pointerY));
    int32_t result = 0;
    // The loop does not stop at a hit, because a release has to reach the buttons of the remaining
    // sliders too.
    for (Slider& slider : mSliders) {
        if (!isPlaced(slider)) continue;
        if (input.leftPressed != 0 && slider.locked == 0 && slider.group >= 0) {
            Group& group = mGroups[static_cast<size_t>(slider.group)];
            // While the group node plays, presses on its pair are ignored, so updateGroup starts
            // from a node at rest on the frame of group.value.
            if (group.node != nullptr && !group.node->isPlaying()) {
                SG::ISceneNode* pressed = nullptr;
                if (slider.forwardRect.contains(point)) {
                    step(slider, true);
                    pressed = slider.forwardNode;
                } else if (slider.backwardRect.contains(point)) {
                    step(slider, false);
                    pressed = slider.backwardNode;
                }
                if (pressed != nullptr) {
                    pressed->setFrameRecursive(mButtonsPressedFrame);
                    // Comes after step, because valueOf reads the step the slider has just taken.
                    updateGroup(group);
                    result = 1;
                }
            }
        }
        // The pointer's place does not matter here, so a button pressed and then left before the
        // release still comes back up.
        if (input.leftReleased != 0) {
            slider.forwardNode->setFrameRecursive(0);
            slider.backwardNode->setFrameRecursive(0);
        }
    }
    return result;
}

// From step 2 with a frameStep of 5, forward plays frames 10 to 15 and backward plays 10 to 5
// reversed. At an end of the range the step stays put, yet the click sound plays. Backward at 0
// gives the range 0 to 0, which playFrames turns into a still frame.
void SliderMinigameViewExtension::step(Slider& slider, bool forward) {
    const int32_t from = slider.current;
    // Bounded both ways, so a start outside the range from the file never runs further out.
    if (forward && slider.current < slider.highest) ++slider.current;
    if (!forward && slider.current > 0) --slider.current;
    QN::log("MINIGAME CurrentFrameID = %i", slider.current);
    const int32_t fromFrame = frameOf(from, slider.frameStep);
    slider.sliderNode->setFrameRecursive(fromFrame);
    playFrames(slider.sliderNode, fromFrame, frameOf(slider.current, slider.frameStep), !forward);
    playClickSound();
}

void SliderMinigameViewExtension::updateGroup(Group& group) {
    const int32_t from = group.value;
    const int32_t to = valueOf(group);
    // An unchanged value leaves the node resting and its glow running.
    if (to == from) return;
    // Equal values have returned already, so reverse means the value fell: 14 to 13 plays frames
    // 70 to 65 backwards.
    group.node->playRange(frameOf(from, kGroupFrameStep), frameOf(to, kGroupFrameStep), from >= to, true);
    if (SG::ISceneNode* glow = firstChild(group.node)) glow->stop(true);
    group.value = to;
}

// Unpaired sliders count as well, and locks are not consulted. An empty list returns true.
bool SliderMinigameViewExtension::isSolved() const {
    for (const Slider& slider : mSliders) {
        if (slider.current != slider.correct) return false;
    }
    return true;
}

void SliderMinigameViewExtension::update(float dt) {
    for (Slider& slider : mSliders) {
        // The child follows its slider node, playing while that plays and stopped when it stops.
        if (SG::ISceneNode* child = firstChild(slider.sliderNode))
            child->setPlaying(slider.sliderNode->isPlaying(), true);
    }
    for (Group& group : mGroups) {
        SG::ISceneNode* glow = firstChild(group.node);
        if (glow == nullptr) continue;
        if (group.node->isPlaying()) {
            glow->stop(true);
        } else if (!glow->isPlaying()) {
            // Started only when it is not running, or it would begin again each frame.
            glow->play(true);
        }
        Slider& first = mSliders[static_cast<size_t>(group.first)];
        Slider& second = mSliders[static_cast<size_t>(group.second)];
        // The two are judged together: a slider that is right beside a wrong partner stays
        // unlocked and can still be moved. Once locked, onMouseClick refuses both, so the pair
        // remains right.
        const bool right = first.current == first.correct && second.current == second.correct;
        for (Slider* slider : {&first, &second}) {
            if (SG::ISceneNode* shine = firstChild(slider->sliderNode))
                shine->setFrame(right ? mSliderShiningFrame : 0);
            if (right) slider->locked = 1;
        }
    }
    if (!isFinishing(isSolved())) return;
    // Passing true is enough, since isFinishing has already allowed for a requested skip.
    updateFinish(dt, true);
    // Set even if there is no finish node to play, which updateFinish alone would not do.
    mFinishStarted = 1;
}

}  // namespace HOG
