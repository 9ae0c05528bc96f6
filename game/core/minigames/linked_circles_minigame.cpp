/*
 * Runs a puzzle of round controls whose turns are queued by clicks and played out over later
 * updates. Reading the config builds the controls and draws their start states; activation then
 * binds them to scene nodes and turns link names into indices, which must happen before a click
 * can follow a link. A click only adds to the pending counts, and the update spends them one turn
 * at a time. Once the controls rest in their correct states, the update shows the finish node and
 * reports the finish when its time is up.
 */
#include "minigames/linked_circles_minigame.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "data_readers/xml_data_reader.h"
#include "foundation/random.h"
#include "foundation/vector2.h"
#include "game.h"
#include "scene/scene_node.h"

namespace HOG {

CircleMinigameViewExtension::CircleMinigameViewExtension() : MinigameViewExtension("CircleMinigameViewExtension") {}

void CircleMinigameViewExtension::readConfig(QN::XmlDataReader& reader) {
    // The finish node's name is kept whole.
    if (!reader.getString("finishNode", &mFinishNodeName)) mFinishNodeName.clear();
    mControls.clear();
    // Cleared here and not at activation, so the finish is reported at most once per config read,
    // however often the view is entered.
    mFinishCalled = 0;
    mFinishTimer = 0.0f;
    if (!reader.openTable("controls")) return;
    for (QN::XmlDataReader::Iterator it = reader.begin(); it != reader.end(); ++it) {
        Control control;
        (*it).getString("animNode", &control.animNodeName);
        unsigned int value = 0;
        (*it).getUnsigned("correctState", &value);
        control.correct = static_cast<int32_t>(value);
        control.states = readValueList<int32_t>(*it, "states");
        if ((*it).openTable("links")) {
            for (QN::XmlDataReader::Iterator entry = (*it).begin(); entry != (*it).end(); ++entry) {
                Link link;
                (*entry).getUnsigned("stepSize", &value);
                link.stepSize =
                    static_cast<int32_t>(std::min<unsigned int>(value, std::numeric_limits<int32_t>::max()));
                (*entry).getString("linkName", &link.linkName);
                control.links.push_back(std::move(link));
            }
            (*it).closeTable();
        }
        mControls.push_back(std::move(control));
    }
    reader.closeTable();
    // Drawn once per config read, so leaving the view and coming back keeps the board as the
    // player left it.
    drawStarts();
}

bool CircleMinigameViewExtension::startsSolved() const {
    for (const Control& control : mControls) {
        if (control.current != control.correct) return false;
    }
    return true;
}

void CircleMinigameViewExtension::drawStarts() {
    bool canTurn = false;
    for (const Control& control : mControls) canTurn = canTurn || control.stateCount() > 1;
    // A start that is solved already is drawn again; a set that cannot be turned away from
    // its solution keeps its draw.
    for (int draw = 0; draw < kStartDraws; ++draw) {
        for (Control& control : mControls) {
            const int32_t count = control.stateCount();
            if (count == 0) {
                control.current = 0;
                continue;
            }
            // With 3 states a random 0.5 gives floor(1.5) = 1. The clamp below keeps a random
            // value of exactly 1.0 from giving state 3, which does not exist.
            const int32_t current = static_cast<int32_t>(std::floor(QN::randomUnit() * static_cast<float>(count)));
            control.current = current < count ? current : count - 1;
        }
        if (!canTurn || !startsSolved()) return;
    }
}

void CircleMinigameViewExtension::onActivate() {
    mSolved = 0;
    mFinishShown = 0;
    if (getSceneRoot() == nullptr) return;
    for (Control& control : mControls) {
        control.node = control.animNodeName.empty() ? nullptr : findNode(control.animNodeName.c_str());
        if (control.node == nullptr) continue;
        control.node->stop(true);
        control.node->setEnabled(true);
        // Shown as a turn into the state leaves it, at its segment's end, so entering again
        // does not set every control one segment back.
        const size_t end = static_cast<size_t>(control.current) + 1;
        // With key frames 0, 10, 20, 30 and current 1, end is 2 and the control stands at frame
        // 20. A control without states has no such entry and shows frame 0.
        control.node->setFrameRecursive(control.stateCount() > 0 ? control.states[end] : 0);
        control.radius = control.node->getSize().x * 0.5f;
    }
    // Links are resolved by name to indices into mControls. The first control with the name wins,
    // and a link left at -1 is skipped by a click.
    for (Control& control : mControls) {
        for (Link& link : control.links) {
            link.linked = -1;
            for (size_t i = 0; i < mControls.size() && link.linked < 0; ++i) {
                if (mControls[i].animNodeName == link.linkName) link.linked = static_cast<int32_t>(i);
            }
        }
    }
    mFinishNode = mFinishNodeName.empty() ? nullptr : findNode(mFinishNodeName.c_str());
    if (mFinishNode != nullptr) {
        mFinishNode->stop(true);
        mFinishNode->setTime(0.0f, true);
        mFinishNode->setEnabled(false);
    }
}

int32_t CircleMinigameViewExtension::onMouseClick(const InputSnapshot& input) {
    if (input.leftReleased == 0 || mSolved != 0) return 0;
    const QN::Vector2<float> point(static_cast<float>(input.pointerX), static_cast<float>(input.pointerY));
    // Walked from the last control to the first, so where circles overlap the one later in the
    // config takes the click.
    for (size_t i = mControls.size(); i-- > 0;) {
        const Control& control = mControls[i];
        if (control.node == nullptr) continue;
        // The node's world position is taken as the corner of its box: at (100, 50) with a width
        // of 80, the radius is 40 and the centre (140, 90).
        const QN::Vector2<float> centre =
            control.node->getWorldPosition() + QN::Vector2<float>(control.radius, control.radius);
        if ((point - centre).length() > control.radius) continue;
        if (mControls[i].pending < std::numeric_limits<int32_t>::max()) mControls[i].pending += 1;
        for (const Link& link : control.links) {
            if (link.linked < 0) continue;
            // Saturated: a step size near the int range would overflow the count.
            int32_t& pending = mControls[static_cast<size_t>(link.linked)].pending;
            pending = static_cast<int32_t>(
                std::min<int64_t>(static_cast<int64_t>(pending) + link.stepSize, std::numeric_limits<int32_t>::max()));
        }
        return 1;
    }
    return 0;
}

void CircleMinigameViewExtension::update(float dt) {
    if (mSolved == 0) {
        bool solved = true;
        for (Control& control : mControls) {
            // A control the scene lacks is out of the puzzle.
            if (control.node == nullptr) continue;
            // At most one queued turn is started per update, and only when the control has
            // stopped, so three quick clicks play as three turns in a row.
            if (!control.node->isPlaying() && control.pending > 0) {
                control.pending -= 1;
                const int32_t count = static_cast<int32_t>(control.states.size());
                // Without two key frames there is no state to turn to.
                if (count >= 2) {
                    // With key frames 0, 10, 20, 30, a turn from state 2 gives 3; 3 + 1 reaches
                    // the count of 4, so it wraps to state 0 and plays frames 0 to 10. The wrap
                    // also keeps the index current + 1 inside the list.
                    control.current += 1;
                    if (control.current + 1 >= count) control.current = 0;
                    const int32_t from = control.states[static_cast<size_t>(control.current)];
                    const int32_t to = control.states[static_cast<size_t>(control.current) + 1];
                    control.node->setFrameRecursive(from);
                    playFrames(control.node, from, to, to < from);
                }
            }
            solved = solved && !control.node->isPlaying() && control.current == control.correct;
        }
        mSolved = solved ? 1 : 0;
        return;
    }
    // Shown at least once each time the view is entered, even with no time to show it in.
    if (mFinishShown == 0 || mFinishTimer < mFinishTime) {
        // A finish node that has played out is started again as long as finish time remains.
        if (mFinishNode != nullptr && !mFinishNode->isPlaying()) {
            for (Control& control : mControls) {
                if (control.node != nullptr) control.node->setEnabled(false);
            }
            mFinishNode->setEnabled(true);
            mFinishNode->play(true);
        }
        mFinishShown = 1;
        mFinishTimer += dt;
    }
    if (mFinishTimer >= mFinishTime && mFinishCalled == 0) {
        mFinishCalled = 1;
        finish();
    }
}

}  // namespace HOG
