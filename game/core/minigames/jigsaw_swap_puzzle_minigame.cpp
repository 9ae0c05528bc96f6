/*
 * Runs a picture puzzle in one of two modes: pieces are carried to their places and turned, or two
 * chosen pieces glide to each other's places. The first activation takes each piece's correct
 * place from its node's frame 0 and its scattered place from the break frame; later activations
 * bind the kept records to the nodes again by child order. Clicks are tested against hit areas
 * that update rebuilds. update also moves swapped pieces, then checks for the solution and runs
 * the finishing, which ends moves, blocks the pieces and calls finish() once its timer is full.
 */
#include "minigames/jigsaw_swap_puzzle_minigame.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "data_readers/xml_data_reader.h"
#include "game.h"
#include "game_state/trigger_world.h"
#include "game_state/view_factory.h"
#include "scene/scene_node.h"

namespace HOG {

// The view factory builds extensions in slots of a fixed size.
static_assert(sizeof(PuzzleMinigameViewExtension) <= ViewFactory::kExtensionSlotSize, "the class outgrew its slot");

namespace {

constexpr float kQuarterTurn = 90.0f;

bool isTargetSet(const QN::Vector2<float>& target) {
    return target.x != PuzzleMinigameViewExtension::kNoTarget && target.y != PuzzleMinigameViewExtension::kNoTarget;
}

// A key of the node's frame 0; a node without key frames has none, and its own value stands.
float frameZeroValue(SG::ISceneNode* node, const char* track, float own) {
    SG::SceneNodeAnimation* animation = node->getAnimation();
    if (animation == nullptr || node->getKeyFrameCount() == 0 || animation->findTrack(track) == nullptr) return own;
    return node->getParameterValue<float>(track, 0);
}

}  // namespace

PuzzleMinigameViewExtension::PuzzleMinigameViewExtension() : MinigameViewExtension("PuzzleMinigameViewExtension") {}

void PuzzleMinigameViewExtension::readConfig(QN::XmlDataReader& reader) {
    std::string text;
    mJigsaw = reader.getString("type", &text) && text == "puzzle" ? 1 : 0;
    mAccuracy = 0;
    reader.getKept("accuracy", &mAccuracy);
    mAngleStep = 0;
    reader.getKept("angleStep", &mAngleStep);
    if (!reader.getString("puzzleName", &mPuzzleName)) mPuzzleName.clear();
    bool flag = false;
    mHideElements = reader.getBool("hideElements", &flag) && flag ? 1 : 0;
    mBreakFrame = 0.0f;
    reader.getKept("breakFrame", &mBreakFrame);
    mSelectFrame = 0.0f;
    reader.getKept("selectFrame", &mSelectFrame);
    mBlockFrame = 0.0f;
    reader.getKept("blockFrame", &mBlockFrame);
    mBreakFrame = frameInReach(mBreakFrame);
    mSelectFrame = frameInReach(mSelectFrame);
    mBlockFrame = frameInReach(mBlockFrame);
    flag = true;
    // On unless the configuration says false: a missing key counts as true.
    mBlock = !reader.getBool("block", &flag) || flag ? 1 : 0;
    mMoveTime = 5.0f;
    reader.getKept("time", &mMoveTime);
}

SG::ISceneNode* PuzzleMinigameViewExtension::face(SG::ISceneNode* node) {
    if (node == nullptr) return nullptr;
    return node->getChildCount() > 0 ? node->getChild(0) : node;
}

// Picking a piece subtracts 1 from this, which puts it first in the order jigsawClick tests. With
// depths 1, 2 and 3 a picked piece gets 0; dropped, it keeps 0, being itself the smallest, and the
// next one picked gets -1.
float PuzzleMinigameViewExtension::smallestPosZ() const {
    bool any = false;
    float smallest = 0.0f;
    for (const Piece& piece : mPieces) {
        if (piece.node == nullptr) continue;
        smallest = any ? std::min(smallest, piece.node->getPosZ()) : piece.node->getPosZ();
        any = true;
    }
    return any ? smallest : -1000.0f;
}

void PuzzleMinigameViewExtension::onSceneActivated(SG::ISceneNode* root) {
    restFinishAndClickNodes();
    // mPiecesRead stays 0 when the puzzle node was not found or has no children, so the next
    // activation tries to read again.
    if (mPiecesRead == 0) {
        readPieces(root);
    } else {
        rebindPieces();
    }
    // A click can come before the first update.
    updateHitAreas();
}

void PuzzleMinigameViewExtension::readPieces(SG::ISceneNode* root) {
    SG::ISceneNode* puzzle = findNode(mPuzzleName.c_str());
    if (puzzle == nullptr || puzzle->getChildCount() == 0) return;
    const int32_t breakFrame = static_cast<int32_t>(mBreakFrame);
    mPieces.clear();
    mPieces.resize(puzzle->getChildCount());
    for (unsigned i = 0; i < puzzle->getChildCount(); ++i) {
        Piece& piece = mPieces[i];
        piece.node = puzzle->getChild(i);
        piece.node->stop(true);
        // Put on the break frame first, so that recordedPosition below takes the scattered place,
        // while the correct place is read from the keys of frame 0.
        piece.node->setFrame(breakFrame);
        piece.correctPosition.x = frameZeroValue(piece.node, "posX", piece.node->getPosition().x);
        piece.correctPosition.y = frameZeroValue(piece.node, "posY", piece.node->getPosition().y);
        piece.correctRotation = frameZeroValue(piece.node, "rotation", piece.node->getRotation());
        piece.node->setPosZ(static_cast<float>(i + 1));
        piece.recordedPosition = piece.node->getPosition();
    }
    mPiecesRead = 1;
    if (mJigsaw != 0) {
        // The picture visibly breaks.
        root->setTime(0.0f, true);
        playFrames(puzzle, 0, breakFrame, false);
    } else {
        for (Piece& piece : mPieces) {
            piece.node->stop(true);
            piece.node->setFrame(breakFrame);
        }
    }
}

// Matches records to nodes by child index, so the children must keep their order between
// activations. A record beyond the child count gets a null node, which the other methods test for.
void PuzzleMinigameViewExtension::rebindPieces() {
    SG::ISceneNode* puzzle = findNode(mPuzzleName.c_str());
    for (size_t i = 0; i < mPieces.size(); ++i) {
        Piece& piece = mPieces[i];
        piece.node =
            puzzle != nullptr && i < puzzle->getChildCount() ? puzzle->getChild(static_cast<unsigned>(i)) : nullptr;
        if (piece.node == nullptr) continue;
        piece.node->stop(true);
        piece.node->setFrameRecursive(0);
        // Frame 0 may have put the node on its correct place, so the recorded one is set again.
        if (!(piece.node->getPosition() == piece.recordedPosition)) piece.node->setPosition(piece.recordedPosition);
        if (mFinishStarted != 0 && mHideElements != 0) piece.node->setEnabled(false);
    }
    if (mFirst >= 0 && static_cast<size_t>(mFirst) < mPieces.size()) {
        if (SG::ISceneNode* shown = face(mPieces[static_cast<size_t>(mFirst)].node)) {
            shown->setFrameRecursive(static_cast<int32_t>(mSelectFrame));
            shown->setPosZ(smallestPosZ() - 1.0f);
        }
    }
}

// Drops the node pointers but keeps the records, from which rebindPieces restores the pieces.
void PuzzleMinigameViewExtension::onUnload() {
    for (Piece& piece : mPieces) piece.node = nullptr;
    mFinishNode = nullptr;
    mClickSoundNode = nullptr;
}

void PuzzleMinigameViewExtension::updateHitAreas() {
    for (Piece& piece : mPieces) {
        if (piece.node == nullptr) continue;
        // Jigsaw mode measures the whole node, swap mode its face; the turning centre below uses
        // the node's own size in both.
        SG::ISceneNode* sized = mJigsaw != 0 ? piece.node : face(piece.node);
        const QN::Vector2<float> size = sized->getSize();
        const QN::Vector2<float> p = piece.node->getPosition();
        QN::OrientedRect area;
        // A piece at (100, 50) measuring 40 by 20 gets o at (100, 50), b at (100, 70) and a at
        // (140, 50), turned about (120, 60).
        area.o = p;
        area.b = QN::Vector2<float>(p.x, p.y + size.y);
        area.a = QN::Vector2<float>(p.x + size.x, p.y);
        area.setAngle(piece.node->getRotation(), p + piece.node->getSize() * 0.5f);
        piece.hitArea = area;
    }
}

int32_t PuzzleMinigameViewExtension::onMouseClick(const InputSnapshot& input) {
    const QN::Vector2<float> pointer(static_cast<float>(input.pointerX), static_cast<float>(input.pointerY));
    return mJigsaw != 0 ? jigsawClick(input, pointer) : swapClick(input, pointer);
}

int32_t PuzzleMinigameViewExtension::jigsawClick(const InputSnapshot& input, const QN::Vector2<float>& pointer) {
    int32_t result = 0;
    if (input.leftReleased != 0) {
        // Tested from the lowest depth up; the records keep their child order, by which a
        // later activation binds them again.
        std::vector<size_t> order(mPieces.size());
        std::iota(order.begin(), order.end(), size_t{0});
        std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) {
            const SG::ISceneNode* na = mPieces[a].node;
            const SG::ISceneNode* nb = mPieces[b].node;
            return (na != nullptr ? na->getPosZ() : 0.0f) < (nb != nullptr ? nb->getPosZ() : 0.0f);
        });
        for (size_t index : order) {
            Piece& piece = mPieces[index];
            if (piece.node == nullptr) continue;
            // mHolding allows one carried piece at a time. The break after picking or dropping
            // keeps one release from doing both.
            if (piece.hitArea.contains(pointer) && piece.carried == 0 && piece.blocked == 0 && mHolding == 0) {
                piece.carried = 1;
                piece.node->setPosZ(smallestPosZ() - 1.0f);
                mHolding = 1;
                result = 1;
                break;
            }
            // While a piece is held, the loop passes over the others until it reaches that one,
            // which is dropped wherever the pointer is.
            if (mHolding == 0 || piece.carried == 0) continue;
            piece.carried = 0;
            piece.node->setPosZ(smallestPosZ());
            mHolding = 0;
            const QN::Vector2<float> at = piece.node->getPosition();
            const float accuracy = static_cast<float>(mAccuracy);
            // Each axis is measured alone and the limit is included: with accuracy 10 and a place
            // at (200, 100), a piece at (210, 91) is near, one at (211, 100) is not.
            const bool near = std::fabs(at.x - piece.correctPosition.x) <= accuracy &&
                              std::fabs(at.y - piece.correctPosition.y) <= accuracy;
            // Both angles within one turn, so a place keyed at -90 or 360 can be reached.
            if (near && normalizedAngle(piece.node->getRotation()) == normalizedAngle(piece.correctRotation)) {
                piece.node->setPosition(piece.correctPosition);
                piece.node->setRotation(piece.correctRotation);
                if (mBlock != 0) piece.blocked = 1;
                piece.node->setColor(QN::Color(kSnappedTint, kSnappedTint, kSnappedTint, 1.0f));
            }
            // Taken after the snap, so a later activation restores the exact place, or the spot
            // where a misplaced piece was dropped.
            piece.recordedPosition = piece.node->getPosition();
            result = 1;
            break;
        }
    }
    // Runs without a release too, so a held piece follows the pointer; one picked just above is
    // centred on it at once.
    for (Piece& piece : mPieces) {
        if (piece.carried == 0 || piece.node == nullptr) continue;
        // The piece hangs by its middle.
        piece.node->setPosition(pointer - piece.node->getSize() * 0.5f);
        if (input.rightReleased != 0) piece.node->setRotation(piece.node->getRotation() + kQuarterTurn);
    }
    return result;
}

bool PuzzleMinigameViewExtension::anyMoving() const {
    return std::any_of(mPieces.begin(), mPieces.end(), [](const Piece& piece) { return piece.moving != 0; });
}

// The piece must have a node, because the result of face is used untested. swapClick checks this
// before calling.
void PuzzleMinigameViewExtension::select(int32_t index) {
    SG::ISceneNode* shown = face(mPieces[static_cast<size_t>(index)].node);
    shown->setFrameRecursive(static_cast<int32_t>(mSelectFrame));
    shown->setPosZ(smallestPosZ() - 1.0f);
}

int32_t PuzzleMinigameViewExtension::swapClick(const InputSnapshot& input, const QN::Vector2<float>& pointer) {
    // No new choice while a piece glides: the targets and the shared mMoveSpeed belong to the swap
    // under way.
    if (anyMoving()) return 0;
    if (input.leftReleased != 0) {
        bool hit = false;
        bool selected = false;
        // A hit alone does not end the loop. Clicking the selected piece again selects nothing, so
        // the code below clears the selection, yet the click still returns 1.
        for (size_t i = 0; i < mPieces.size() && !selected; ++i) {
            Piece& piece = mPieces[i];
            if (piece.node == nullptr || piece.blocked != 0 || !piece.hitArea.contains(pointer)) continue;
            hit = true;
            playClickSound();
            const int32_t index = static_cast<int32_t>(i);
            if (mFirst < 0) {
                mFirst = index;
                select(index);
                selected = true;
            } else if (mSecond < 0 && index != mFirst) {
                mSecond = index;
                Piece& first = mPieces[static_cast<size_t>(mFirst)];
                if (first.node != nullptr) {
                    first.node->setColor(QN::Color(1.0f, 1.0f, 1.0f, 1.0f));
                    // Each piece takes the other's present place as its target; the glide itself
                    // starts in the next update.
                    first.target = piece.node->getPosition();
                    piece.target = first.node->getPosition();
                }
                select(index);
                selected = true;
            }
        }
        if (!selected) {
            for (Piece& piece : mPieces) {
                if (piece.node != nullptr && piece.blocked == 0) face(piece.node)->setFrameRecursive(0);
            }
            mFirst = mSecond = -1;
        }
        // A release beside every piece is left to the view, so the way back takes it.
        return hit ? 1 : 0;
    }
    if (input.rightReleased != 0 && mFirst >= 0) {
        if (SG::ISceneNode* shown = face(mPieces[static_cast<size_t>(mFirst)].node)) shown->setFrameRecursive(0);
        mFirst = -1;
        return 1;
    }
    return 0;
}

// The first step fixes mMoveSpeed from the whole distance. The two pieces of a swap have equally
// far to go, so they can share the field. 300 units in 5 seconds give 60 a second; with dt 0.5 the
// reach is 30, and the ninth step, at 270, has 30 left and jumps to 300.
void PuzzleMinigameViewExtension::moveStep(Piece& piece, float dt) {
    const QN::Vector2<float> at = piece.node->getPosition();
    const QN::Vector2<float> way = piece.target - at;
    const float distance = way.length();
    if (piece.moving == 0) {
        // A move time of 0 arrives at once.
        mMoveSpeed = mMoveTime > 0.0f ? distance / mMoveTime : 0.0f;
        piece.moving = 1;
    }
    const float reach = mMoveSpeed * dt;
    // A zero distance must skip the step, as a zero vector has no direction to normalize.
    bool arrived = mMoveTime <= 0.0f || distance == 0.0f;
    if (!arrived) {
        QN::Vector2<float> direction = way;
        direction.normalize();
        const QN::Vector2<float> next = at + direction * reach;
        piece.node->setPosition(next);
        arrived = std::fabs(piece.target.x - next.x) <= reach && std::fabs(piece.target.y - next.y) <= reach;
    }
    if (!arrived) return;
    piece.node->setPosition(piece.target);
    piece.moving = 0;
    piece.recordedPosition = piece.target;
    face(piece.node)->setFrameRecursive(0);
}

void PuzzleMinigameViewExtension::updateSwapMovement(float dt) {
    for (Piece& piece : mPieces) {
        // The exact comparison relies on moveStep ending on the target itself, not merely near it.
        if (piece.node == nullptr || !(piece.node->getPosition() == piece.correctPosition)) continue;
        if (mBlock != 0) piece.blocked = 1;
        face(piece.node)->setFrameRecursive(static_cast<int32_t>(mBlockFrame));
    }
    if (mFirst < 0 || mSecond < 0) return;
    Piece& first = mPieces[static_cast<size_t>(mFirst)];
    Piece& second = mPieces[static_cast<size_t>(mSecond)];
    if (first.node == nullptr || second.node == nullptr) {
        mFirst = mSecond = -1;
        return;
    }
    // A piece still on its way finishes its move even when the other one has arrived.
    const bool going = isTargetSet(first.target) &&
                       (!(first.node->getPosition() == first.target) || first.moving != 0 || second.moving != 0);
    // The update after both pieces have arrived ends the swap here.
    if (!going) {
        mFirst = mSecond = -1;
        return;
    }
    for (Piece* piece : {&first, &second}) {
        // A piece that has arrived is skipped, or it would start a new move and reset the shared
        // speed from a distance of 0.
        if (!(piece->node->getPosition() == piece->target) || piece->moving != 0) moveStep(*piece, dt);
    }
}

void PuzzleMinigameViewExtension::endMoves() {
    for (Piece& piece : mPieces) {
        piece.moving = 0;
        piece.carried = 0;
    }
    mHolding = 0;
    mFirst = mSecond = -1;
}

bool PuzzleMinigameViewExtension::isSolved() const {
    if (mFinished != 0) return true;
    return std::all_of(mPieces.begin(), mPieces.end(), [this](const Piece& piece) {
        // In jigsaw mode the place alone does not count, since a piece can lie there at a wrong
        // angle.
        if (piece.blocked != 0) return true;
        return mJigsaw == 0 && piece.node != nullptr && piece.node->getPosition() == piece.correctPosition;
    });
}

void PuzzleMinigameViewExtension::update(float dt) {
    updateHitAreas();
    if (mJigsaw == 0) updateSwapMovement(dt);
    updateFinishing(dt);
}

void PuzzleMinigameViewExtension::updateFinishing(float dt) {
    if (!isFinishing(isSolved())) return;
    if (mFinished != 0) mFinishStarted = 1;
    // A glide or a carried piece would take its piece off the place the finishing gives it.
    endMoves();
    if (playOrHoldFinishNode()) {
        for (Piece& piece : mPieces) {
            if (piece.node == nullptr) continue;
            piece.node->setPosition(piece.correctPosition);
            // A later entry puts the piece where it was recorded.
            piece.recordedPosition = piece.correctPosition;
        }
        // Script tasks wait for the finish animation.
        if (TriggerWorld* world = TriggerWorld::get()) world->raiseLockTimer(mFinishTime);
    }
    if (mHideElements != 0) {
        const float rate = mFinishNode != nullptr ? mFinishNode->getFrameRate() : 0.0f;
        // At 25 frames a second the pieces stay visible for 0.08 seconds of finishing. Without a
        // finish node or a frame rate the limit is 0, and any time counted is enough to hide them.
        const float twoFrames = rate > 0.0f ? 2.0f / rate : 0.0f;
        if (mSinceFinishBegan > twoFrames) {
            for (Piece& piece : mPieces) {
                if (SG::ISceneNode* shown = face(piece.node)) shown->setColor(QN::Color(1.0f, 1.0f, 1.0f, 0.0f));
            }
        }
    }
    // Blocking the remaining pieces keeps isSolved true and takes them out of further clicks.
    // Their block frame is set once, as later updates pass over blocked pieces.
    for (Piece& piece : mPieces) {
        if (piece.blocked != 0) continue;
        piece.blocked = 1;
        if (SG::ISceneNode* shown = face(piece.node)) shown->setFrameRecursive(static_cast<int32_t>(mBlockFrame));
    }
    mFinishStarted = 1;
    mSinceFinishBegan += dt;
    // A puzzle already finished still has its pieces placed and hidden above, but must not call
    // finish() again.
    if (mFinished != 0) return;
    // The timer keeps its count once finished: the pieces stay hidden at a later entry.
    mFinishTimer += dt;
    if (mFinishTimer < mFinishTime) return;
    mFinished = 1;
    finish();
}

}  // namespace HOG
