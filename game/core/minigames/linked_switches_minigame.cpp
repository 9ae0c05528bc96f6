/*
 * Runs a board of on/off switches that is solved when all of them are on. The config gives each
 * switch its start state, click area and the ids of those it turns; activation binds the nodes and
 * shows the current states. A click changes the states at once while the animation follows, and
 * the update looks at the states alone to decide when the finish begins.
 */
#include "minigames/linked_switches_minigame.h"

#include "data_readers/xml_data_reader.h"
#include "foundation/number_parse.h"
#include "game.h"
#include "scene/scene_node.h"

namespace HOG {

LinkViewExtension::LinkViewExtension() : MinigameViewExtension("LinkViewExtension") {}

void LinkViewExtension::readConfig(QN::XmlDataReader& reader) {
    int frame = 0;
    mOnFrame = reader.getInt("onFrame", &frame) ? frame : 10;
    mSwitches.clear();
    if (!reader.openTable("elements")) return;
    for (QN::XmlDataReader::Iterator it = reader.begin(); it != reader.end(); ++it) {
        Switch entry;
        unsigned int id = 0;
        reader.getUnsigned("id", &id);
        entry.id = static_cast<int32_t>(id);
        reader.getString("node", &entry.nodeName);
        bool on = false;
        entry.on = reader.getBool("startState", &on) && on ? 1 : 0;
        reader.getRect("actionArea", &entry.actionArea);
        if (reader.openTable("links")) {
            std::string text;
            for (QN::XmlDataReader::Iterator link = reader.begin(); link != reader.end(); ++link) {
                reader.getString(&text);
                entry.links.push_back(QN::strtol32(text.c_str()));
            }
            reader.closeTable();
        }
        mSwitches.push_back(std::move(entry));
    }
    reader.closeTable();
}

void LinkViewExtension::onSceneActivated(SG::ISceneNode* /*root*/) {
    if (mFinishNode != nullptr) mFinishNode->stop(true);
    for (Switch& s : mSwitches) {
        // A missing node is logged by the lookup; the switch still flips by its area.
        s.node = s.nodeName.empty() ? nullptr : findNode(s.nodeName.c_str());
        if (s.node == nullptr) continue;
        s.node->stop(true);
        // The state is kept in the switch, not the node, so a board entered again shows what the
        // player left, set without an animation.
        s.node->setFrameRecursive(s.on != 0 ? mOnFrame : 0);
    }
}

int32_t LinkViewExtension::onMouseClick(const InputSnapshot& input) {
    const QN::Vector2<float> point(static_cast<float>(input.pointerX), static_cast<float>(input.pointerY));
    bool over = false;
    for (size_t i = 0; i < mSwitches.size(); ++i) {
        if (!mSwitches[i].actionArea.contains(point)) continue;
        over = true;
        if (mFinishStarted == 0 && input.leftReleased != 0) flip(mSwitches[i]);
    }
    return over ? 1 : 0;
}

// Turns the given switch and those it links to, one level deep: the links of a linked switch are
// not followed, so links in a ring cannot loop. An id listed twice turns its switch twice, which
// leaves its state as it was.
void LinkViewExtension::flip(Switch& flipped) {
    auto turn = [this](Switch& s) {
        s.on = s.on != 0 ? 0 : 1;
        const int32_t to = s.on != 0 ? mOnFrame : 0;
        const int32_t from = s.on != 0 ? 0 : mOnFrame;
        if (s.node == nullptr) return;
        s.node->setFrameRecursive(from);
        playFrames(s.node, from, to, to < from);
    };
    turn(flipped);
    // Copied: a link may name the flipped switch itself.
    const std::vector<int32_t> links = flipped.links;
    for (int32_t id : links) {
        for (Switch& other : mSwitches) {
            // Only the first switch with the id is turned; the search stops there.
            if (other.id != id) continue;
            turn(other);
            break;
        }
    }
}

void LinkViewExtension::update(float dt) {
    bool solved = true;
    for (const Switch& s : mSwitches) solved = solved && s.on != 0;
    if (!isFinishing(solved)) return;
    mFinishTimer += dt;
    playOrHoldFinishNode();
    mFinishStarted = 1;
    if (mFinished != 0 || mFinishTimer < mFinishTime) return;
    // The timer starts again from zero here, so it is mFinished that keeps later updates from
    // reporting the finish a second time.
    mFinishTimer = 0.0f;
    mFinished = 1;
    finish();
}

}  // namespace HOG
