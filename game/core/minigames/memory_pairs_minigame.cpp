/*
 * Runs a memory game in which clicks open cards and the update settles them. A click puts a card
 * into the first or second slot and starts its opening animation; with both slots filled, further
 * clicks open nothing until the pair is resolved. The update resolves the pair, then counts the
 * unmatched cards, and with at most one left it plays out the finish. Matches are kept in the
 * cards, so activation can show a half-played board again.
 */
#include "minigames/memory_pairs_minigame.h"

#include "data_readers/xml_data_reader.h"
#include "foundation/log_system.h"
#include "game.h"
#include "game_state/trigger_world.h"
#include "scene/scene_node.h"

namespace HOG {

PairesMinigameViewExtension::PairesMinigameViewExtension() : MinigameViewExtension("PairesMinigameViewExtension") {}

void PairesMinigameViewExtension::readConfig(QN::XmlDataReader& reader) {
    int frame = 0;
    reader.getInt("openFrame", &frame);
    mOpenFrame = frame;
    reader.getInt("blockedFrame", &frame);
    mBlockedFrame = frame;
    float seconds = 0.0f;
    reader.getFloat("visibleTime", &seconds);
    mVisibleTime = seconds;
    mCards.clear();
    // The slots hold indices into mCards, so they must be emptied together with the list.
    endTurn();
    mPairTimer = 0.0f;
    if (!reader.openTable("elements")) return;
    for (QN::XmlDataReader::Iterator it = reader.begin(); it != reader.end(); ++it) {
        Card card;
        unsigned int id = 0;
        reader.getUnsigned("id", &id);
        card.id = static_cast<int32_t>(id);
        reader.getString("name", &card.nodeName);
        // A name of 64 characters or more is cut to 63, and the shortened name is the one looked
        // up in the scene.
        if (card.nodeName.size() >= kCardNameSize) card.nodeName.resize(kCardNameSize - 1);
        mCards.push_back(std::move(card));
    }
    reader.closeTable();
}

void PairesMinigameViewExtension::onSceneActivated(SG::ISceneNode* /*root*/) {
    if (mFinishNode != nullptr) {
        if (!mFinishNode->isEnabled()) mFinishNode->setEnabled(true);
        mFinishNode->stop(true);
    }
    if (mClickSoundNode != nullptr) mClickSoundNode->stop(true);
    // A finished game is entered with its cards hidden; their nodes are looked up only for that.
    if (mFinished != 0) {
        if (mFinishNode != nullptr) mFinishNode->stop(true);
        for (Card& card : mCards) {
            card.node = card.nodeName.empty() ? nullptr : findNode(card.nodeName.c_str());
            if (card.node != nullptr) card.node->setEnabled(false);
        }
        return;
    }
    for (Card& card : mCards) {
        card.node = card.nodeName.empty() ? nullptr : findNode(card.nodeName.c_str());
        if (card.node == nullptr) continue;
        card.rect = hitRect(card.node);
        // The first child's size replaces that of the node's own rect, keeping the top left
        // corner: a corner at (100, 50) and a child of 60 by 80 give a rect reaching to (160,
        // 130).
        if (card.node->getChildCount() > 0) {
            const QN::Vector2<float> size = card.node->getChild(0)->getSize();
            card.rect.right = card.rect.left + size.x;
            card.rect.bottom = card.rect.top + size.y;
        }
        if (card.matched != 0) {
            card.node->setFrameRecursive(mBlockedFrame);
            card.node->update(0.0f);
        } else {
            card.node->setFrameRecursive(0);
        }
        card.node->stop(true);
    }
}

int32_t PairesMinigameViewExtension::onMouseClick(const InputSnapshot& input) {
    if (input.leftReleased == 0) return 0;
    const QN::Vector2<float> point(static_cast<float>(input.pointerX), static_cast<float>(input.pointerY));
    int32_t result = 0;
    for (size_t i = 0; i < mCards.size(); ++i) {
        Card& card = mCards[i];
        if (card.node == nullptr || !card.rect.contains(point)) continue;
        QN::log("opened: %i, intersect %i, playing %i, blocked %i, secondSelect %i", card.open, 1,
                card.node->isPlaying() ? 1 : 0, card.matched, mSecond != -1 ? 1 : 0);
        QN::log("FPS %i, currTime %f", static_cast<int>(card.node->getFrameRate()),
                static_cast<double>(card.node->getAnimation()->getTime()));
        // Tested again for each card under the point, so one click can never open a third card,
        // and an open card cannot become its own partner.
        if (card.open != 0 || card.matched != 0 || mSecond != -1) continue;
        card.open = 1;
        playClickSound();
        // The index, not the id, tells whether the slot is free, since a card's id may itself be
        // -1.
        if (mFirst == -1) {
            mFirst = static_cast<int32_t>(i);
            mFirstId = card.id;
        } else {
            mSecond = static_cast<int32_t>(i);
            mSecondId = card.id;
        }
        card.node->setFrame(0);
        playFrames(card.node, 0, mOpenFrame, false);
        result = 1;
    }
    return result;
}

void PairesMinigameViewExtension::endTurn() {
    mFirst = -1;
    mSecond = -1;
    mFirstId = -1;
    mSecondId = -1;
}

void PairesMinigameViewExtension::resolve(float dt) {
    if (mFirst == -1 || mSecond == -1) return;
    Card& first = mCards[static_cast<size_t>(mFirst)];
    Card& second = mCards[static_cast<size_t>(mSecond)];
    if (first.node == nullptr || second.node == nullptr) return;
    mPairTimer += dt;
    if (mFirstId == mSecondId) {
        first.matched = 1;
        second.matched = 1;
        first.node->play(true);
        second.node->play(true);
        // A match ends the turn's wait too, so the next wrong pair gets its whole time.
        mPairTimer = 0.0f;
        endTurn();
        return;
    }
    // The wait covers the second card's animation as well as the visible time: 1.0 visible and a
    // duration of 0.5 turn the pair back once the timer reaches 1.5.
    if (mPairTimer < mVisibleTime + second.node->getAnimation()->getDuration()) return;
    for (Card* card : {&first, &second}) {
        // Cleared as the turning back starts, so once the turn is ended below, either card can be
        // clicked again while it is still moving.
        card->open = 0;
        card->node->setFrameRecursive(mOpenFrame);
        playFrames(card->node, mOpenFrame, 0, true);
    }
    mPairTimer = 0.0f;
    endTurn();
}

void PairesMinigameViewExtension::update(float dt) {
    // Resolved before the count, so a pair matched in this update is already left out of it.
    resolve(dt);
    // A card whose node the scene lacks is out of the game.
    int32_t unmatched = 0;
    for (const Card& card : mCards) unmatched += card.node != nullptr && card.matched == 0 ? 1 : 0;
    // One card may remain without a partner: seven cards with three pairs found leave one, and the
    // finish begins.
    if (!isFinishing(unmatched <= 1)) return;
    for (Card& card : mCards) {
        if (card.matched != 0) continue;
        // Marked at once, so the left-over card is started a single time and not on each update of
        // the finish.
        card.matched = 1;
        if (card.node == nullptr) continue;
        if (card.id == -1) {
            card.node->setFrameRecursive(2);
        } else {
            card.node->play(true);
        }
    }
    if (mFinishNode != nullptr) {
        if (mFinishStarted == 0) {
            mFinishNode->play(true);
            mFinishStarted = 1;
            if (TriggerWorld* world = TriggerWorld::get()) world->raiseLockTimer(mFinishTime);
        } else if (!mFinishNode->isPlaying()) {
            // Reached on each update after the finish node has stopped, which keeps the cards
            // hidden and the node at its end.
            for (Card& card : mCards) {
                if (card.node != nullptr) card.node->setEnabled(false);
            }
            mFinishNode->rewindToEnd();
        }
    }
    advanceFinishTimer(dt);
}

}  // namespace HOG
