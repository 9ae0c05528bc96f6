/*
 * Runs a puzzle of tiles shifted between linked points. readConfig fills the tile and point lists,
 * and onActivate ties each occupied point to its scene node and puts the node there. A click only
 * hands a tile's id and node from one point to another; update then draws each node towards the
 * point that holds it. After onActivate a point's node is null exactly when its current is -1, and
 * the click code relies on that to find empty points.
 */
#include "minigames/sliding_tiles_minigame.h"

#include <utility>

#include "data_readers/xml_data_reader.h"
#include "foundation/log_system.h"
#include "game.h"
#include "game_state/base_area_trigger.h"
#include "scene/scene_node.h"

namespace HOG {

namespace {

// Where a tile stands on a point: its middle on the centre.
QN::Vector2<float> placeOn(const SG::ISceneNode* node, const QN::Vector2<float>& center) {
    // A tile of 80 by 60 on the centre (200, 100) is put at (160, 70).
    return center - node->getSize() * 0.5f;
}

}  // namespace

PatnashkiViewExtension::PatnashkiViewExtension() : MinigameViewExtension("PatnashkiViewExtension") {}

void PatnashkiViewExtension::loadConfig(const char* configurationFile) {
    // Stored before the base class loads, because readConfig names the configuration in its log
    // lines.
    mConfigName = configurationFile != nullptr ? configurationFile : "";
    MinigameViewExtension::loadConfig(configurationFile);
}

void PatnashkiViewExtension::readConfig(QN::XmlDataReader& reader) {
    std::string text;
    // The finish node's name is wider here than the common one.
    if (!reader.getString("finish", &text)) text.clear();
    copyFixedText(mLongFinishName, sizeof(mLongFinishName), text.c_str());
    mTiles.clear();
    mPoints.clear();
    if (reader.openTable("elements")) {
        for (QN::XmlDataReader::Iterator it = reader.begin(); it != reader.end(); ++it) {
            Tile tile;
            (*it).getInt("id", &tile.id);
            (*it).getString("nodeName", &tile.nodeName);
            mTiles.push_back(std::move(tile));
        }
        reader.closeTable();
    }
    if (!reader.openTable("points")) return;
    for (QN::XmlDataReader::Iterator it = reader.begin(); it != reader.end(); ++it) {
        Point point;
        (*it).getInt("id", &point.id);
        (*it).getInt("startNode", &point.current);
        (*it).getInt("correctNode", &point.correct);
        (*it).getVector2("center", &point.center);
        point.neighbours = readValueList<int32_t>(*it, "neightbours");
        // A tile that is not there, or already stands on another point, would leave the
        // point "taken" with nothing on it and the puzzle unsolvable: the point starts empty.
        if (point.current != -1) {
            bool twice = false;
            // Only points already read are compared: of two points that start with tile 5, the
            // first in the file keeps it and the second is emptied.
            for (const Point& other : mPoints) twice = twice || other.current == point.current;
            if (findTile(point.current) == nullptr || twice) {
                QN::log("MINIGAME %s. Point %i starts with tile %i, %s; left empty", mConfigName.c_str(), point.id,
                        point.current, twice ? "which stands on another point" : "which has no entry");
                point.current = -1;
            }
        }
        mPoints.push_back(std::move(point));
    }
    reader.closeTable();
}

const PatnashkiViewExtension::Tile* PatnashkiViewExtension::findTile(int32_t id) const {
    for (const Tile& tile : mTiles) {
        if (tile.id == id) return &tile;
    }
    return nullptr;
}

PatnashkiViewExtension::Point* PatnashkiViewExtension::findPoint(int32_t id) {
    for (Point& point : mPoints) {
        if (point.id == id) return &point;
    }
    return nullptr;
}

void PatnashkiViewExtension::onActivate() {
    if (getSceneRoot() == nullptr) return;
    mFinishNode = mLongFinishName[0] != '\0' ? findNode(mLongFinishName) : nullptr;
    if (mFinishNode != nullptr) mFinishNode->stop(true);
    for (Point& point : mPoints) {
        const Tile* tile = point.current != -1 ? findTile(point.current) : nullptr;
        point.node = tile != nullptr && !tile->nodeName.empty() ? findNode(tile->nodeName.c_str()) : nullptr;
        // A tile the scene lacks is left out: its point is empty from now on.
        if (point.node == nullptr) {
            point.current = -1;
            continue;
        }
        point.node->stop(true);
        point.node->setWorldPosition(placeOn(point.node, point.center));
    }
}

int32_t PatnashkiViewExtension::onMouseClick(const InputSnapshot& input) {
    if (mFinishStarted != 0 || input.leftReleased == 0) return 0;
    const QN::Vector2<float> pointer(static_cast<float>(input.pointerX), static_cast<float>(input.pointerY));
    Point* clicked = nullptr;
    // The first point in configuration order within reach wins, even when a later one is nearer.
    for (Point& point : mPoints) {
        if ((point.center - pointer).length() <= kPickRadius) {
            clicked = &point;
            break;
        }
    }
    if (clicked == nullptr) return 0;
    if (clicked->node == nullptr) return 1;
    // Only the clicked point's own list is read, so a link works both ways only if both points
    // name each other. Unknown ids are skipped.
    for (int32_t id : clicked->neighbours) {
        Point* neighbour = findPoint(id);
        if (neighbour == nullptr || neighbour->node != nullptr) continue;
        // Id and node move together and the clicked point loses both, so the tile never stands on
        // two points. The node stays in place until update slides it.
        neighbour->current = clicked->current;
        neighbour->node = clicked->node;
        clicked->current = -1;
        clicked->node = nullptr;
        break;
    }
    return 1;
}

// Needs a point with a node. At dt 0.02 the step is 12 units: a tile 30 units away comes to 18,
// then 6, and then lands on the target, since a full step would overshoot.
void PatnashkiViewExtension::slide(Point& point, float dt) {
    const QN::Vector2<float> target = placeOn(point.node, point.center);
    const QN::Vector2<float> position = point.node->getWorldPosition();
    QN::Vector2<float> d = target - position;
    const float distance = d.length();
    const float step = kSlideSpeed * dt;
    // Nowhere left to go (or no time to go in) places it: a zero vector has no direction.
    if (distance > 0.0f && step <= distance) {
        d.normalize();
        point.node->setWorldPosition(position + d * step);
    } else {
        point.node->setWorldPosition(target);
    }
}

bool PatnashkiViewExtension::isSolved() const {
    for (const Point& point : mPoints) {
        // An empty point has current -1 once activated and never holds the puzzle back. Gliding is
        // not looked at, so the answer can turn true on the click itself, before the last tile
        // arrives.
        if (point.current != (point.node != nullptr ? point.correct : -1)) return false;
    }
    return true;
}

void PatnashkiViewExtension::update(float dt) {
    for (Point& point : mPoints) {
        if (point.node != nullptr) slide(point, dt);
    }
    if (!isFinishing(isSolved())) return;
    updateFinish(dt, true);
    // While this is set onMouseClick ignores the player, so the solved arrangement stays.
    mFinishStarted = 1;
}

}  // namespace HOG
