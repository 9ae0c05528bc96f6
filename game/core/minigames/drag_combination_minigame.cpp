/*
 * Pieces are carried into zones, and the set of filled zones is compared with each configured
 * combination. The configuration has to be read before activation, which finds the scene nodes by
 * the names stored there. Mouse input changes the pieces' stored places and the zones' occupied
 * flags; update then writes the places to the nodes, advances the flights home and starts the
 * finish. A pick-up frees a zone, a drop or a return fills one, and the combinations are checked
 * after each accepted drop.
 */
#include "minigames/drag_combination_minigame.h"

#include <algorithm>

#include "data_readers/xml_data_reader.h"
#include "foundation/log_system.h"
#include "game.h"
#include "game_state/base_area_trigger.h"
#include "game_state/view_factory.h"
#include "scene/scene_node.h"

namespace HOG {

// The view factory builds extensions in slots of a fixed size.
static_assert(sizeof(CombPuzzleMinigameViewExtension) <= ViewFactory::kExtensionSlotSize, "the class outgrew its slot");

CombPuzzleMinigameViewExtension::CombPuzzleMinigameViewExtension()
    : MinigameViewExtension("CombPuzzleMinigameViewExtension") {}

void CombPuzzleMinigameViewExtension::readConfig(QN::XmlDataReader& reader) {
    std::string text;
    mSelectedFrame = 5;
    reader.getKept("selectedFrame", &mSelectedFrame);
    if (!reader.getString("elements", &text)) text.clear();
    copyFixedText(mElementsName, sizeof(mElementsName), text.c_str());

    mZones.clear();
    if (reader.openTable("activeZones")) {
        for (QN::XmlDataReader::Iterator it = reader.begin(); it != reader.end(); ++it) {
            Zone zone;
            (*it).getRect("rect", &zone.rect);
            mZones.push_back(zone);
        }
        reader.closeTable();
    }
    // The zones are read before this list because the range check below needs their number: with 4
    // zones the valid indices are 0 to 3.
    mCombinations.clear();
    if (reader.openTable("combinations")) {
        for (QN::XmlDataReader::Iterator it = reader.begin(); it != reader.end(); ++it) {
            Combination combination;
            if ((*it).openTable("value")) {
                for (QN::XmlDataReader::Iterator v = (*it).begin(); v != (*it).end(); ++v) {
                    int32_t zone = 0;
                    (*v).getInt("v", &zone, false);
                    combination.zones.push_back(zone);
                }
                (*it).closeTable();
            }
            if (!(*it).getString("finish", &combination.finishName)) combination.finishName.clear();
            // A zone that does not exist could never be filled: such a combination is refused.
            const auto outside = std::find_if(combination.zones.begin(), combination.zones.end(), [this](int32_t z) {
                return z < 0 || static_cast<size_t>(z) >= mZones.size();
            });
            if (outside != combination.zones.end()) {
                QN::log("MINIGAME combination %i names zone %i of %i; it is left out", it.getIndex(), *outside,
                        static_cast<int32_t>(mZones.size()));
                continue;
            }
            mCombinations.push_back(combination);
        }
        reader.closeTable();
    }

    if (!reader.getString("dropSound", &text)) text.clear();
    copyFixedText(mDropSoundName, sizeof(mDropSoundName), text.c_str());
    if (!reader.getString("book", &text)) text.clear();
    copyFixedText(mBookName, sizeof(mBookName), text.c_str());
    mFrames = 5;
    reader.getKept("frames", &mFrames);
    mBookStep = 5;
    reader.getKept("bookStep", &mBookStep);
}

SG::ISceneNode* CombPuzzleMinigameViewExtension::face(SG::ISceneNode* node) {
    if (node == nullptr) return nullptr;
    return node->getChildCount() > 0 ? node->getChild(0) : node;
}

int32_t CombPuzzleMinigameViewExtension::zoneAt(const QN::Vector2<float>& point) const {
    // Where zones overlap, the one configured first wins, for picking up, dropping and marking
    // alike.
    for (size_t i = 0; i < mZones.size(); ++i) {
        if (mZones[i].rect.contains(point)) return static_cast<int32_t>(i);
    }
    return -1;
}

void CombPuzzleMinigameViewExtension::buildPieces(SG::ISceneNode* /*root*/) {
    mPieces.clear();
    SG::ISceneNode* elements = mElementsName[0] != '\0' ? findNode(mElementsName) : nullptr;
    if (elements == nullptr) return;
    mPieces.resize(elements->getChildCount());
    for (unsigned i = 0; i < elements->getChildCount(); ++i) {
        Piece& piece = mPieces[i];
        piece.node = elements->getChild(i);
        piece.name = piece.node->getName();
        piece.home = piece.current = piece.node->getWorldPosition();
        piece.ownDepth = face(piece.node)->getPosZ();
        piece.rect = hitRect(piece.node);
        piece.node->stop(true);
    }
    // The list is complete: each animation binds to its piece's place for good.
    for (Piece& piece : mPieces) {
        piece.returnAnimation = std::make_unique<QN::Animation>();
        QN::Animation& animation = *piece.returnAnimation;
        animation.bindParameter<QN::Vector2<float>>("pos", &piece.current, true);
        animation.setSmooth(true);
        animation.mPlaying = false;
        // Two keys: index 0 is the start of the flight and index 1 is home. returnHome fills in
        // both before each flight.
        animation.addFrame(kReturnSeconds);
        animation.addFrame(0.0f);
    }
}

void CombPuzzleMinigameViewExtension::onSceneActivated(SG::ISceneNode* root) {
    if (mFinishNode != nullptr) {
        if (!mFinishNode->isEnabled()) mFinishNode->setEnabled(true);
        mFinishNode->stop(true);
    }
    mDropSoundNode = mDropSoundName[0] != '\0' ? findNode(mDropSoundName) : nullptr;
    if (mDropSoundNode != nullptr) mDropSoundNode->stop(true);

    // Only the first activation takes the pieces' homes from the scene. Later ones find the nodes
    // again by name and keep the stored places, which update writes to the new nodes; building the
    // list again would lose what the player has laid.
    if (mActivatedOnce == 0) {
        buildPieces(root);
        mActivatedOnce = 1;
    } else {
        for (Piece& piece : mPieces) {
            piece.node = findNode(piece.name.c_str());
            if (piece.node != nullptr) piece.node->stop(true);
        }
    }
    // Zones come out of the configuration empty, so a piece that begins inside one must mark it
    // here, or another piece could be dropped on top.
    for (const Piece& piece : mPieces) {
        const int32_t zone = zoneAt(piece.current);
        if (zone >= 0) mZones[static_cast<size_t>(zone)].occupied = 1;
    }
    for (Combination& combination : mCombinations) {
        combination.finishNode = combination.finishName.empty() ? nullptr : findNode(combination.finishName.c_str());
        if (combination.finishNode != nullptr) combination.finishNode->stop(true);
    }
    mBookNode = mBookName[0] != '\0' ? findNode(mBookName) : nullptr;
    mPage = 0;
    if (mBookNode != nullptr) {
        mBookNode->stop(true);
        // The book's cover is its first child.
        const QN::Rect cover = hitRect(face(mBookNode));
        const QN::Vector2<float> corner = mBookNode->getWorldPosition();
        mBookRect.set(corner.x, corner.y, corner.x + (cover.right - cover.left), corner.y + (cover.bottom - cover.top));
    }
}

// The parts run in the order press, release, hold. A release clears dragging before the hold part
// looks at it, so a piece just dropped or sent home is not pulled back to the pointer in the same
// call.
int32_t CombPuzzleMinigameViewExtension::onMouseClick(const InputSnapshot& input) {
    const QN::Vector2<float> point(static_cast<float>(input.pointerX), static_cast<float>(input.pointerY));
    int32_t handled = 0;
    if (input.leftPressed != 0) {
        for (Piece& piece : mPieces) {
            if (piece.node == nullptr || !piece.rect.contains(point)) continue;
            piece.dragging = 1;
            face(piece.node)->setFrameRecursive(mSelectedFrame);
            // Caught on its way home, it stays in the hand: the flight would carry it off its
            // next drop.
            if (piece.returnAnimation != nullptr) piece.returnAnimation->mPlaying = false;
            // Only a piece picked up frees the zone it lay in: its home's, wherever it is held.
            const int32_t zone = zoneAt(piece.home);
            if (zone >= 0) mZones[static_cast<size_t>(zone)].occupied = 0;
            handled = 1;
            // One press lifts one piece: where rectangles overlap, the first in the list.
            break;
        }
        if (mBookNode != nullptr && mBookRect.contains(point)) {
            turnPage();
            handled = 1;
        }
    }
    if (input.leftReleased != 0) {
        for (Piece& piece : mPieces) {
            if (piece.dragging == 0) continue;
            piece.dragging = 0;
            handled = 1;
            if (SG::ISceneNode* shown = face(piece.node)) shown->setFrameRecursive(0);
            // The pointer chooses the zone, not the piece's corner or middle. The zone the piece
            // came from accepts it too, since the pick-up freed it.
            const int32_t zone = zoneAt(point);
            if (zone >= 0 && mZones[static_cast<size_t>(zone)].occupied == 0) {
                restartNode(mDropSoundNode);
                Zone& target = mZones[static_cast<size_t>(zone)];
                // Home moves along with the piece, so a later failed drop flies back to this zone
                // and not to where the piece first lay.
                piece.current = piece.home = QN::Vector2<float>(target.rect.left, target.rect.top);
                target.occupied = 1;
                checkCombinations();
            } else {
                returnHome(piece);
            }
        }
    }
    if (input.leftDown != 0) {
        for (Piece& piece : mPieces) {
            if (piece.dragging == 0) continue;
            handled = 1;
            // The piece hangs by its middle.
            const SG::ISceneNode* shown = face(piece.node);
            const QN::Vector2<float> half = shown != nullptr ? shown->getSize() * 0.5f : QN::Vector2<float>(0.0f, 0.0f);
            // A piece of 40 by 20 held at 100, 100 gets its corner at 80, 90.
            piece.current = point - half;
        }
    }
    return handled;
}

void CombPuzzleMinigameViewExtension::turnPage() {
    // Pages run from 0 to mFrames - 1 and start over: with 5 frames and a step of 5 the book shows
    // frames 0, 5, 10, 15, 20 and then 0. The caller has checked that mBookNode is not null.
    mPage = mPage < mFrames - 1 ? mPage + 1 : 0;
    mBookNode->setFrameRecursive(mBookStep * mPage);
    if (mBookNode->getChildCount() > 1) restartNode(mBookNode->getChild(1));
}

void CombPuzzleMinigameViewExtension::returnHome(Piece& piece) {
    QN::Animation& animation = *piece.returnAnimation;
    animation.getParameterValue<QN::Vector2<float>>("pos", 0) = piece.current;
    animation.getParameterValue<QN::Vector2<float>>("pos", 1) = piece.home;
    // The time goes back to 0 for each flight; otherwise a piece sent home again would carry on
    // from where its last flight ended.
    animation.mPlaying = false;
    animation.setTime(0.0f);
    animation.mPlaying = true;
    // Home lies in the zone it was picked from; the piece holds that zone again.
    const int32_t zone = zoneAt(piece.home);
    if (zone >= 0) mZones[static_cast<size_t>(zone)].occupied = 1;
}

// The filled zones must be exactly the listed ones: with 3 zones, the list 0, 2 matches when 0 and
// 2 are filled and 1 is empty. Which piece fills a zone does not matter. done stays set when the
// pieces move on, so combinations that share zones can be laid in turn.
void CombPuzzleMinigameViewExtension::checkCombinations() {
    for (Combination& combination : mCombinations) {
        if (combination.done != 0) continue;
        bool exact = true;
        for (size_t z = 0; z < mZones.size() && exact; ++z) {
            const bool listed = std::find(combination.zones.begin(), combination.zones.end(),
                                          static_cast<int32_t>(z)) != combination.zones.end();
            exact = listed == (mZones[z].occupied != 0);
        }
        if (!exact) continue;
        combination.done = 1;
        if (combination.finishNode != nullptr) combination.finishNode->play(true);
    }
}

bool CombPuzzleMinigameViewExtension::isSolved() const {
    return std::all_of(mCombinations.begin(), mCombinations.end(),
                       [](const Combination& combination) { return combination.done != 0; });
}

void CombPuzzleMinigameViewExtension::update(float dt) {
    for (Piece& piece : mPieces) {
        if (piece.node != nullptr) {
            piece.node->setWorldPosition(piece.current);
            // A piece at 103, 104 with its home at 100, 100 is exactly 5 away, which already
            // counts as away.
            const bool away = (piece.current - piece.home).length() >= kAwayFromHome;
            face(piece.node)->setPosZ(away ? kAwayDepth : piece.ownDepth);
            // Taken after the move, so the next press is tested against the place where the piece
            // now lies.
            piece.rect = hitRect(piece.node);
        }
        // The flight advances after the node was placed, so each step of it shows at the next
        // update.
        if (piece.returnAnimation != nullptr && piece.returnAnimation->isPlaying()) piece.returnAnimation->update(dt);
    }
    if (!isFinishing(isSolved())) return;
    playOrHoldFinishNode();
    mFinishStarted = 1;
    advanceFinishTimer(dt);
}

}  // namespace HOG
