/*
 * Clicks step buttons through their positions, and configured combinations of those positions are
 * ticked off as they appear. Each scene activation binds the configured lists to fresh nodes,
 * while positions and finished combinations carry over. A click changes the stored position at
 * once and starts the turning animation; updateGame compares positions only when no button is
 * still playing. A combination that has matched once stays done, so the combinations may be set
 * one after another, in whatever order.
 */
#include "minigames/cycling_buttons_minigame.h"

#include "data_readers/xml_data_reader.h"
#include "foundation/log_system.h"
#include "game.h"
#include "scene/scene_node.h"

namespace HOG {

RPairesMinigameViewExtension::RPairesMinigameViewExtension() : MinigameViewExtension("RPairesMinigameViewExtension") {}

void RPairesMinigameViewExtension::readConfig(QN::XmlDataReader& reader) {
    mButtons.clear();
    if (reader.openTable("buttons")) {
        for (QN::XmlDataReader::Iterator it = reader.begin(); it != reader.end(); ++it) {
            Button button;
            reader.getString("node", &button.nodeName);
            reader.getKept("startFrameID", &button.position);
            // A count of positions, not a frame: with 10 the positions run from 0 to 9.
            reader.getKept("maxFrameID", &button.maxFrameID);
            reader.getKept("frameStep", &button.frameStep);
            reader.getRect("rect", &button.rect);
            mButtons.push_back(button);
        }
        reader.closeTable();
    }
    mCombinations.clear();
    if (reader.openTable("combinations")) {
        for (QN::XmlDataReader::Iterator it = reader.begin(); it != reader.end(); ++it) {
            Combination combination;
            combination.values = readValueList<int32_t>(reader, "value");
            reader.getString("animNode", &combination.animName);
            if (reader.openTable("hideNodes")) {
                for (QN::XmlDataReader::Iterator name = reader.begin(); name != reader.end(); ++name) {
                    std::string text;
                    reader.getString(&text);
                    combination.hideNames.push_back(text);
                }
                reader.closeTable();
            }
            mCombinations.push_back(combination);
        }
        reader.closeTable();
    }
}

SG::ISceneNode* RPairesMinigameViewExtension::lookUp(SG::ISceneNode* root, const std::string& name) {
    SG::ISceneNode* node = SG::findNode(name, root);
    if (node == nullptr) QN::log("Can't find node %s in %s", name.c_str(), root->getFileName().c_str());
    return node;
}

void RPairesMinigameViewExtension::onSceneActivated(SG::ISceneNode* root) {
    restFinishAndClickNodes();
    for (Button& button : mButtons) {
        button.node = lookUp(root, button.nodeName);
        if (button.node == nullptr) continue;
        button.node->stop(true);
        // The position outlives the scene, so the fresh node is put on the frame of the place the
        // button had reached.
        button.node->setFrameRecursive(frameOf(button.position, button.frameStep));
    }
    for (Combination& combination : mCombinations) {
        combination.animNode = lookUp(root, combination.animName);
        if (combination.animNode != nullptr) combination.animNode->stop(true);
        // The old pointers belong to the scene loaded before. Only the names last, so the list is
        // rebuilt, and a missing node is simply not in it.
        combination.hideNodes.clear();
        for (const std::string& name : combination.hideNames) {
            SG::ISceneNode* node = lookUp(root, name);
            if (node == nullptr) continue;
            node->stop(true);
            combination.hideNodes.push_back(node);
        }
        // The scene is loaded afresh: a combination set before shows its end and keeps its
        // nodes hidden.
        if (combination.done == 0) continue;
        if (combination.animNode != nullptr) combination.animNode->rewindToEnd();
        for (SG::ISceneNode* node : combination.hideNodes) node->setEnabled(false);
    }
}

int32_t RPairesMinigameViewExtension::onMouseClick(const InputSnapshot& input) {
    if (input.leftReleased == 0) return 0;
    const QN::Vector2<float> point(static_cast<float>(input.pointerX), static_cast<float>(input.pointerY));
    int32_t result = 0;
    for (Button& button : mButtons) {
        if (!button.rect.contains(point)) continue;
        result = 1;
        // A button still turning takes the click and stays where it goes.
        if (button.node == nullptr || button.node->isPlaying()) continue;
        const int32_t from = button.position;
        // With maxFrameID 10, a click at 9 gives next 10, which wraps the position to 0 while the
        // animation still runs from place 9 to place 10. The sum is 64-bit so that the largest
        // int32_t cannot overflow.
        const int64_t next = static_cast<int64_t>(from) + 1;
        button.position = next < button.maxFrameID ? static_cast<int32_t>(next) : 0;
        // After the last position the animation runs on to the frame that closes the cycle.
        playFrames(button.node, frameOf(from, button.frameStep), frameOf(next, button.frameStep), false);
    }
    return result;
}

bool RPairesMinigameViewExtension::matches(const Combination& combination) const {
    // Values are compared with the buttons in configuration order. Fewer values than buttons leave
    // the later buttons free: values 2, 0 match positions 2, 0, 7. More values than buttons can
    // never match.
    if (combination.values.size() > mButtons.size()) return false;
    for (size_t i = 0; i < combination.values.size(); ++i) {
        if (combination.values[i] != mButtons[i].position) return false;
    }
    return true;
}

bool RPairesMinigameViewExtension::updateGame(float /*dt*/) {
    bool still = true;
    // A position changes at the moment of the click, so without this wait a combination would
    // count while its buttons are still turning.
    for (const Button& button : mButtons) still = still && (button.node == nullptr || !button.node->isPlaying());
    bool solved = true;
    for (Combination& combination : mCombinations) {
        if (still && combination.done == 0 && matches(combination)) {
            combination.done = 1;
            if (combination.animNode != nullptr) combination.animNode->play(true);
            for (SG::ISceneNode* node : combination.hideNodes) {
                if (node->isEnabled()) node->setEnabled(false);
            }
        }
        // One combination not yet done keeps the result false; an empty list gives true.
        solved = solved && combination.done != 0;
    }
    return solved;
}

}  // namespace HOG
