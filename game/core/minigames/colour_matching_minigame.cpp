/*
 * Runs a painting puzzle: a main button picks a colour, and a click on a secondary button puts it
 * there or takes it off. onMouseClick hands the click to selectMain, paint or deselect, which
 * change the stored state and the shown frames together. update polls isSolved, which also arms a
 * wipe when every button is painted but some colour is wrong; a right painting starts the finish
 * and shuts out further clicks. mSelected is an index into the main buttons or -1, whereas a
 * secondary button stores its colour as a main button's id. Clicks need the nodes and rectangles
 * set by onSceneActivated.
 */
#include "minigames/colour_matching_minigame.h"

#include "data_readers/xml_data_reader.h"
#include "game.h"
#include "game_state/base_area_trigger.h"
#include "game_state/trigger_world.h"
#include "game_state/view_factory.h"
#include "scene/scene_node.h"

namespace HOG {

// The view factory builds extensions in slots of a fixed size.
static_assert(sizeof(ColorMinigameViewExtension) <= ViewFactory::kExtensionSlotSize, "the class outgrew its slot");

ColorMinigameViewExtension::ColorMinigameViewExtension() : MinigameViewExtension("ColorMinigameViewExtension") {}

void ColorMinigameViewExtension::readConfig(QN::XmlDataReader& reader) {
    // This puzzle keeps a wider finish name than the common one; the base field stays empty
    // so only this one is looked up.
    std::string text;
    if (!reader.getString("finish", &text)) text.clear();
    copyFixedText(mFinishNodeName, sizeof(mFinishNodeName), text.c_str());
    mFinishName[0] = '\0';

    // Defaults are written again on each read, so a value from an earlier configuration does not
    // linger when the key is absent.
    mDelay = 1.0f;
    reader.getKept("delay", &mDelay);
    mSelectedFrame = 5;
    reader.getKept("selectedFrame", &mSelectedFrame);
    mSelectFrameOffset = 10;
    reader.getKept("selectFrameOffset", &mSelectFrameOffset);

    mMains.clear();
    if (reader.openTable("mainButtons")) {
        for (QN::XmlDataReader::Iterator it = reader.begin(); it != reader.end(); ++it) {
            MainButton button;
            if (!(*it).getString("node", &button.name)) button.name.clear();
            (*it).getKept("frame", &button.frame);
            (*it).getKept("id", &button.id);
            mMains.push_back(button);
        }
        reader.closeTable();
    }
    mSecondaries.clear();
    if (reader.openTable("secondaryButtons")) {
        for (QN::XmlDataReader::Iterator it = reader.begin(); it != reader.end(); ++it) {
            SecondaryButton button;
            if (!(*it).getString("node", &button.name)) button.name.clear();
            (*it).getKept("id", &button.requiredId);
            mSecondaries.push_back(button);
        }
        reader.closeTable();
    }

    // The same string serves several keys, so it is cleared on a missing one; otherwise the
    // previous value would be copied as this sound's name.
    if (!reader.getString("upclickSound", &text)) text.clear();
    copyFixedText(mUpClickName, sizeof(mUpClickName), text.c_str());
    if (!reader.getString("downclickSound", &text)) text.clear();
    copyFixedText(mDownClickName, sizeof(mDownClickName), text.c_str());
}

// Accepts null, so callers can loop over all buttons without checking which ones the scene has.
void ColorMinigameViewExtension::show(SG::ISceneNode* node, int32_t frame) {
    if (node != nullptr) node->setFrame(frame);
}

void ColorMinigameViewExtension::restart(SG::ISceneNode* node) {
    if (node == nullptr) return;
    // Stopped first so that a click effect still playing begins again.
    node->stop(true);
    node->play(true);
}

// Translates a colour id into the frame that shows it. The first main button with the id wins, and
// -1 tells the callers to leave the node as it is.
int32_t ColorMinigameViewExtension::frameOfColour(int32_t id) const {
    for (const MainButton& main : mMains) {
        if (main.id == id) return main.frame;
    }
    return -1;
}

// Works from the required ids, not from what was painted, and uses the plain colour frames without
// mSelectFrameOffset.
void ColorMinigameViewExtension::showSolvedColours() {
    for (SecondaryButton& button : mSecondaries) {
        const int32_t frame = frameOfColour(button.requiredId);
        if (frame >= 0) show(button.node, frame);
    }
}

void ColorMinigameViewExtension::onSceneActivated(SG::ISceneNode* /*root*/) {
    mFinishNode = mFinishNodeName[0] != '\0' ? findNode(mFinishNodeName) : nullptr;
    if (mFinishNode != nullptr) {
        if (!mFinishNode->isEnabled()) mFinishNode->setEnabled(true);
        mFinishNode->stop(true);
    }
    mUpClickNode = mUpClickName[0] != '\0' ? findNode(mUpClickName) : nullptr;
    if (mUpClickNode != nullptr) mUpClickNode->stop(true);
    mDownClickNode = mDownClickName[0] != '\0' ? findNode(mDownClickName) : nullptr;
    if (mDownClickNode != nullptr) mDownClickNode->stop(true);

    // A button whose node the scene lacks is left out: it is never hit and never shown.
    for (MainButton& button : mMains) {
        button.node = findNode(button.name.c_str());
        if (button.node == nullptr) continue;
        button.node->stop(true);
        button.rect = hitRect(button.node);
    }
    for (SecondaryButton& button : mSecondaries) {
        button.node = findNode(button.name.c_str());
        if (button.node == nullptr) continue;
        button.node->stop(true);
        button.rect = hitRect(button.node);
    }
    // Returning while the finish is under way shows the chosen main button and the painting again.
    // A colour on frame 3 with an offset of 10 appears as frame 13.
    if (mActivatedOnce != 0 && mFinishStarted != 0) {
        if (mSelected >= 0 && static_cast<size_t>(mSelected) < mMains.size()) {
            show(mMains[static_cast<size_t>(mSelected)].node, mSelectedFrame);
        }
        for (SecondaryButton& button : mSecondaries) {
            const int32_t frame = frameOfColour(button.colour);
            if (frame >= 0) show(button.node, frame + mSelectFrameOffset);
        }
    }
    mActivatedOnce = 1;
    // Comes last so that the solution replaces the painted frames set above.
    if (mFinished != 0) showSolvedColours();
}

// Gives 0 on every path, even when a button was hit. Clicks are refused once the finish has
// started.
int32_t ColorMinigameViewExtension::onMouseClick(const InputSnapshot& input) {
    if (mFinishStarted != 0 || input.leftReleased == 0) return 0;
    const QN::Vector2<float> point(static_cast<float>(input.pointerX), static_cast<float>(input.pointerY));
    bool hitMain = false;
    for (size_t i = 0; i < mMains.size(); ++i) {
        if (mMains[i].node != nullptr && mMains[i].rect.contains(point)) {
            selectMain(i);
            hitMain = true;
            break;
        }
    }
    // Tested after the main buttons and with the selection just made, so where a main and a
    // secondary button overlap, one click both picks the colour and paints. The first match in
    // list order takes the click.
    if (mSelected >= 0) {
        for (size_t k = 0; k < mSecondaries.size(); ++k) {
            if (mSecondaries[k].node != nullptr && mSecondaries[k].rect.contains(point)) {
                paint(k);
                return 0;
            }
        }
    }
    // A click that hits no button clears the selection and the whole painting. So does one on a
    // secondary button while no colour is selected.
    if (!hitMain) deselect();
    return 0;
}

// The index must be valid, as it is used unchecked; the click loop passes its own counter.
void ColorMinigameViewExtension::selectMain(size_t index) {
    for (size_t i = 0; i < mMains.size(); ++i) {
        if (i != index) show(mMains[i].node, 0);
    }
    mSelected = static_cast<int32_t>(index);
    const MainButton& main = mMains[index];
    show(main.node, mSelectedFrame);
    // Unpainted buttons preview the colour.
    for (SecondaryButton& button : mSecondaries) {
        if (button.painted == 0) show(button.node, main.frame);
    }
    restart(mUpClickNode);
}

void ColorMinigameViewExtension::paint(size_t index) {
    // Only the selection is checked here; the index into the secondary buttons has to be valid
    // already.
    if (mSelected < 0 || static_cast<size_t>(mSelected) >= mMains.size()) return;
    const MainButton& main = mMains[static_cast<size_t>(mSelected)];
    SecondaryButton& target = mSecondaries[index];
    // A painted button loses its paint whatever its colour and goes back to previewing the
    // selected one. Changing its colour therefore takes a second click.
    if (target.painted != 0) {
        target.painted = 0;
        target.colour = -1;
        show(target.node, main.frame);
    } else {
        // A colour sits on one button at a time.
        for (size_t k = 0; k < mSecondaries.size(); ++k) {
            SecondaryButton& other = mSecondaries[k];
            // Passes over the target and buttons painted in other colours. If button 0 holds
            // colour 2 and button 1 is now painted with 2, button 0 is cleared and returns to the
            // preview.
            if (k == index || (other.painted != 0 && other.colour != main.id)) continue;
            other.painted = 0;
            other.colour = -1;
            show(other.node, main.frame);
        }
        mLastPainted = static_cast<int32_t>(index);
        // The offset sets painted buttons apart from previews: with colour frame 4 and an offset
        // of 10, a preview shows 4 and paint shows 14.
        show(target.node, main.frame + mSelectFrameOffset);
        target.colour = main.id;
        target.painted = 1;
    }
    restart(mDownClickNode);
}

// Drops the selection and all paint, and puts the buttons back on frame 0.
void ColorMinigameViewExtension::deselect() {
    if (mSelected >= 0 && static_cast<size_t>(mSelected) < mMains.size()) {
        show(mMains[static_cast<size_t>(mSelected)].node, 0);
    }
    mSelected = -1;
    for (SecondaryButton& button : mSecondaries) {
        show(button.node, 0);
        button.painted = 0;
        button.colour = -1;
    }
    mLastPainted = -1;
}

void ColorMinigameViewExtension::reset() {
    for (MainButton& button : mMains) show(button.node, 0);
    for (SecondaryButton& button : mSecondaries) {
        show(button.node, 0);
        button.painted = 0;
        button.colour = -1;
    }
    mSelected = -1;
    mLastPainted = -1;
    // The wait is cleared along with the painting, so the next mistake gets the full delay.
    mResetTimer = 0.0f;
    mResetPending = 0;
}

// Not a pure question: when every button is painted and a colour is wrong, it arms the wipe that
// update carries out. An unpainted button returns false before that point, so an unfinished
// painting is never wiped for being wrong. With colours 1 and 2 required, painting 2 and 1 arms
// it, while painting only the first does not.
bool ColorMinigameViewExtension::isSolved() {
    if (mFinished != 0) return true;
    bool right = true;
    bool counted = false;
    for (const SecondaryButton& button : mSecondaries) {
        // A button the scene lacks is no part of the puzzle.
        if (button.node == nullptr && mActivatedOnce != 0) continue;
        counted = true;
        if (button.painted == 0) return false;
        if (button.colour != button.requiredId) right = false;
    }
    if (!right) mResetPending = 1;
    // With no button to count, nothing can be wrong and the puzzle is solved.
    return right || !counted;
}

void ColorMinigameViewExtension::update(float dt) {
    // A painting put right before the wipe is kept: wiping a solved puzzle whose finish has
    // begun would leave it refusing clicks for good.
    if (mResetPending != 0 && isSolved()) {
        mResetPending = 0;
        mResetTimer = 0.0f;
    }
    if (mResetPending != 0) {
        // With a delay of 1 and frames of 0.25, the wipe comes on the fourth frame after the one
        // that found the mistake.
        mResetTimer += dt;
        if (mResetTimer >= mDelay) reset();
    }
    // Asked after the wipe, so it judges the buttons as they stand now; this call is also what
    // arms the next wipe.
    if (!isFinishing(isSolved())) return;
    // Script tasks wait for the finish animation.
    if (playOrHoldFinishNode()) {
        if (TriggerWorld* world = TriggerWorld::get()) world->raiseLockTimer(mFinishTime);
    }
    // From here onMouseClick refuses clicks, so the solved painting cannot change while the finish
    // runs.
    mFinishStarted = 1;
    advanceFinishTimer(dt);
}

}  // namespace HOG
