/*
 * Runs a code lock in which the order of presses matters. Each click that lands on an unpressed
 * button appends its id to mPressed, and that list is compared with mCorrect from both sides:
 * isOnCorrectPath asks whether the presses so far begin the code, isSolved whether the code begins
 * the presses. A press off the path only marks a reset, which update carries out after a delay
 * before it checks for the finish. The scene has to be activated first to give the buttons their
 * nodes and rectangles.
 */
#include "minigames/button_sequence_minigame.h"

#include <algorithm>

#include "data_readers/xml_data_reader.h"
#include "game.h"
#include "game_state/view.h"
#include "scene/scene_node.h"

namespace HOG {

BQueueMinigameViewExtension::BQueueMinigameViewExtension() : MinigameViewExtension("BQueueMinigameViewExtension") {}

void BQueueMinigameViewExtension::readConfig(QN::XmlDataReader& reader) {
    reader.getKept("pressedFrame", &mPressedFrame);
    reader.getKept("pressedDelay", &mPressedDelay);
    mButtons.clear();
    if (reader.openTable("buttons")) {
        for (QN::XmlDataReader::Iterator it = reader.begin(); it != reader.end(); ++it) {
            Button button;
            if (!(*it).getString("name", &button.name)) button.name.clear();
            if (!(*it).getString("node", &button.nodeName)) button.nodeName.clear();
            unsigned int id = 0;
            // A button without an id gets 0.
            button.id = (*it).getUnsigned("id", &id) ? static_cast<int32_t>(id) : 0;
            mButtons.push_back(button);
        }
        reader.closeTable();
    }
    std::string correct;
    mCorrect = reader.getString("correct", &correct) ? parseDigitList(correct) : std::vector<int32_t>();
}

void BQueueMinigameViewExtension::onSceneActivated(SG::ISceneNode* /*root*/) {
    restFinishAndClickNodes();
    // Before the first activation the scene has not yet been placed at the view's position.
    QN::Vector2<float> offset(0.0f, 0.0f);
    if (mActivatedOnce == 0 && mView != nullptr) offset = mView->getPosition();
    for (Button& button : mButtons) {
        button.buttonNode = findNode(button.name.c_str());
        button.node = button.nodeName.empty() ? nullptr : findNode(button.nodeName.c_str());
        if (mActivatedOnce == 0) {
            if (button.buttonNode != nullptr) button.buttonNode->stop(true);
            // The first activation starts with the second nodes hidden; later ones restore them
            // from the pressed flags, so progress survives leaving the scene.
            if (button.node != nullptr) button.node->setEnabled(false);
        } else {
            if (button.node != nullptr) button.node->setEnabled(button.pressed != 0);
            // Stopped before showing its frame, so the loaded scene's play does not carry a
            // pressed button past pressedFrame.
            if (button.buttonNode != nullptr) {
                button.buttonNode->stop(true);
                if (button.pressed != 0) button.buttonNode->setFrameRecursive(mPressedFrame);
            }
        }
        if (button.buttonNode == nullptr) continue;
        button.rect = hitRect(button.buttonNode);
        // On the first activation, a view at (100, 50) moves a left edge of 20 to 120 and a top
        // edge of 10 to 60. Later the offset is zero.
        button.rect.left += offset.x;
        button.rect.right += offset.x;
        button.rect.top += offset.y;
        button.rect.bottom += offset.y;
    }
    mActivatedOnce = 1;
}

int32_t BQueueMinigameViewExtension::onMouseClick(const InputSnapshot& input) {
    if (input.leftReleased == 0 || mButtons.empty()) return 0;
    const QN::Vector2<float> point(static_cast<float>(input.pointerX), static_cast<float>(input.pointerY));
    int32_t result = 0;
    // Overlapping buttons are all pressed by one click.
    for (Button& button : mButtons) {
        if (button.buttonNode == nullptr || !button.rect.contains(point)) continue;
        // Overlapping buttons are pressed in mButtons order, which is also the order their ids
        // enter the sequence.
        press(button);
        result = 1;
        if (!isOnCorrectPath()) mResetPending = 1;
    }
    return result;
}

void BQueueMinigameViewExtension::press(Button& button) {
    // A button counts once until the next reset, so a code that repeats an id needs two buttons
    // with that id.
    if (button.buttonNode == nullptr || button.pressed != 0) return;
    playClickSound();
    button.pressed = 1;
    button.buttonNode->setFrameRecursive(mPressedFrame);
    if (button.node != nullptr) button.node->setEnabled(true);
    mPressed.push_back(button.id);
}

// Leaves the pending flag and timer alone; update clears both before calling this.
void BQueueMinigameViewExtension::reset() {
    mPressed.clear();
    for (Button& button : mButtons) {
        button.pressed = 0;
        if (button.buttonNode != nullptr) button.buttonNode->setFrameRecursive(0);
        if (button.node != nullptr) button.node->setEnabled(false);
    }
}

bool BQueueMinigameViewExtension::isOnCorrectPath() const {
    // The size test must come first: std::equal reads as many elements of mCorrect as mPressed
    // holds and would run past its end. For the code 3 1 2, the presses 3 1 are on the path and 3
    // 2 are not.
    return mPressed.size() <= mCorrect.size() && std::equal(mPressed.begin(), mPressed.end(), mCorrect.begin());
}

bool BQueueMinigameViewExtension::isSolved() const {
    // Extra presses do no harm here: 3 1 2 4 still solves 3 1 2. An empty code is solved from the
    // start.
    return mPressed.size() >= mCorrect.size() && std::equal(mCorrect.begin(), mCorrect.end(), mPressed.begin());
}

void BQueueMinigameViewExtension::update(float dt) {
    // Wrong presses while the reset waits do not restart its timer.
    if (mResetPending != 0) {
        mResetTimer += dt;
        // With a delay of 0.5 and frames of 0.2, the buttons pop up on the third frame, at 0.6.
        // Presses made during the wait are wiped as well.
        if (mResetTimer > mPressedDelay) {
            mResetPending = 0;
            mResetTimer = 0.0f;
            reset();
        }
    }
    // Checked after the reset, so a sequence wiped in this frame is judged as empty.
    if (!isFinishing(isSolved())) return;
    if (mFinishNode != nullptr) mFinishNode->play(true);
    // Keeps the timer and the finish call from running again, while the node above goes on being
    // played.
    if (mFinished != 0) return;
    mFinishTimer += dt;
    if (mFinishTimer < mFinishTime) return;
    mFinished = 1;
    finish();
}

}  // namespace HOG
