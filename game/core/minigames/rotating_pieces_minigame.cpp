/*
 * Turns round pieces with the pointer and ends the puzzle once each piece present in the scene
 * stands near its correct angle. onMouseClick changes only the stored angles; update copies them
 * to the nodes and tests for the solution. A press marks one piece as dragged, holding turns it by
 * the pointer's change of direction since the last snapshot, and the release may snap it.
 * mLastDrag holds that last direction for all pieces, which works because only one is dragged at a
 * time.
 */
#include "minigames/rotating_pieces_minigame.h"

#include <cmath>
#include <cstdio>

#include "data_readers/xml_data_reader.h"
#include "game.h"
#include "game_state/base_area_trigger.h"
#include "game_state/view_factory.h"
#include "scene/scene_node.h"

namespace HOG {

// An extension has to fit a slot of fixed size, so fields that make the class too big stop the
// build here.
static_assert(sizeof(RPuzzleMinigameViewExtension) <= ViewFactory::kExtensionSlotSize, "the class outgrew its slot");

namespace {

constexpr char kCantOpenNode[] = "Can't open node";
constexpr float kPi = 3.1415927f;

}  // namespace

RPuzzleMinigameViewExtension::RPuzzleMinigameViewExtension() : MinigameViewExtension("RPuzzleMinigameViewExtension") {}

void RPuzzleMinigameViewExtension::readConfig(QN::XmlDataReader& reader) {
    std::string text;
    if (!reader.getString("rightCheckSound", &text)) text.clear();
    copyFixedText(mCheckSoundName, sizeof(mCheckSoundName), text.c_str());
    mPieces.clear();
    if (!reader.openTable("elements")) return;
    for (QN::XmlDataReader::Iterator it = reader.begin(); it != reader.end(); ++it) {
        Piece piece;
        (*it).getString("node", &piece.nodeName);
        (*it).getVector2("center", &piece.centre);
        (*it).getFloat("radius", &piece.radius);
        (*it).getFloat("correctAngle", &piece.correctAngle);
        (*it).getKept("startAngle", &piece.currentAngle);
        mPieces.push_back(piece);
    }
    reader.closeTable();
}

void RPuzzleMinigameViewExtension::onActivate() {
    if (getSceneRoot() == nullptr) return;
    mFinishNode = mFinishName[0] != '\0' ? findNodeOrComplain(mFinishName, kCantOpenNode) : nullptr;
    mClickSoundNode = nullptr;
    restFinishAndClickNodes();
    mCheckSoundNode = mCheckSoundName[0] != '\0' ? findNode(mCheckSoundName) : nullptr;
    if (mCheckSoundNode != nullptr) mCheckSoundNode->stop(true);
    for (Piece& piece : mPieces) {
        // A piece whose node the scene lacks is left out of the puzzle.
        piece.node = findNodeOrComplain(piece.nodeName.c_str(), kCantOpenNode);
        if (piece.node != nullptr) piece.node->stop(true);
        // A drag cut short by leaving does not carry on after the return. The current angle is
        // left alone, so the player's progress stays.
        piece.dragged = 0;
    }
}

// The second test covers the way across 0: 355 and 5 are 350 apart as numbers, and 360 - 350 = 10
// is below 15. Exactly 15 degrees off is not close.
bool RPuzzleMinigameViewExtension::isClose(float currentAngle, float correctAngle) {
    const float apart = std::fabs(normalizedAngle(currentAngle) - normalizedAngle(correctAngle));
    return apart < kCloseness || std::fabs(360.0f - apart) < kCloseness;
}

// A piece still held counts as well, so the last one can solve the puzzle before it is let go.
// With no pieces the answer is true.
bool RPuzzleMinigameViewExtension::isSolved() const {
    for (const Piece& piece : mPieces) {
        if (piece.node != nullptr && !isClose(piece.currentAngle, piece.correctAngle)) return false;
    }
    return true;
}

int32_t RPuzzleMinigameViewExtension::onMouseClick(const InputSnapshot& input) {
    if (mFinishStarted != 0) return 0;
    const QN::Vector2<float> point(static_cast<float>(input.pointerX), static_cast<float>(input.pointerY));
    int32_t result = 0;
    if (input.leftPressed != 0) {
        for (Piece& piece : mPieces) {
            // A point exactly on the rim is a hit, and the first piece in the list wins where
            // circles overlap.
            if (piece.node == nullptr || (point - piece.centre).length() > piece.radius) continue;
            piece.dragged = 1;
            mLastDrag = point - piece.centre;
            result = 1;
            break;
        }
    }
    if (input.leftReleased != 0) {
        for (Piece& piece : mPieces) {
            if (piece.dragged == 0) continue;
            if (isClose(piece.currentAngle, piece.correctAngle)) {
                piece.currentAngle = piece.correctAngle;
                if (mCheckSoundNode != nullptr) {
                    mCheckSoundNode->stop(true);
                    mCheckSoundNode->play(true);
                }
            }
            piece.dragged = 0;
            result = 1;
        }
    }
    // When press and hold come in one snapshot, the press block has just set mLastDrag to this
    // same direction, so the turn is 0.
    if (input.leftDown != 0) {
        for (Piece& piece : mPieces) {
            if (piece.dragged == 0) continue;
            const QN::Vector2<float> v = point - piece.centre;
            const QN::Vector2<float>& l = mLastDrag;
            // atan2 of the cross and dot products gives the signed angle between the old and new
            // directions; 360 / pi * 0.5 turns radians into degrees. From (10, 0) to (0, 10) the
            // cross term is -100 and the dot term 0, giving -90, so currentAngle grows by 90. The
            // sum is not wrapped, as isClose normalises it.
            piece.currentAngle -= std::atan2(v.x * l.y - v.y * l.x, l.y * v.y + v.x * l.x) * 360.0f / kPi * 0.5f;
            std::printf("Angle %.2f\n", static_cast<double>(piece.currentAngle));
            mLastDrag = v;
        }
    }
    return result;
}

void RPuzzleMinigameViewExtension::update(float dt) {
    for (const Piece& piece : mPieces) {
        if (piece.node != nullptr) piece.node->setRotation(piece.currentAngle);
    }
    if (!isFinishing(isSolved())) return;
    mFinishTimer += dt;
    playOrHoldFinishNode();
    mFinishStarted = 1;
    // Waits until the finish time has passed; mFinished then keeps later frames from calling
    // finish() again.
    if (mFinished != 0 || mFinishTime > mFinishTimer) return;
    // A piece may be almost 15 degrees off when the puzzle is solved, so the exact angles are set
    // here.
    for (Piece& piece : mPieces) piece.currentAngle = piece.correctAngle;
    mFinishTimer = 0.0f;
    mFinished = 1;
    finish();
}

}  // namespace HOG
