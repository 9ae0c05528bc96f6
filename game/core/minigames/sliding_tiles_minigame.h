// The minigame of tiles slid along a graph of points: a click near a point moves its tile to
// the first empty neighbour, and tiles glide to their new places. Solved when every point
// that holds a tile holds its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/vector2.h"
#include "minigames/minigame_base.h"

namespace HOG {

class PatnashkiViewExtension : public MinigameViewExtension {
public:
    static constexpr size_t kLongFinishNameSize = 64;
    // Units a tile slides per second.
    static constexpr float kSlideSpeed = 600.0f;
    // How near a click must come to a point's centre to take it.
    static constexpr float kPickRadius = 100.0f;

    struct Tile {
        int32_t id = 0;
        std::string nodeName;
    };
    struct Point {
        int32_t id = 0;
        // The tile standing here; null when empty.
        SG::ISceneNode* node = nullptr;
        std::vector<int32_t> neighbours;
        int32_t current = -1;
        int32_t correct = 0;
        QN::Vector2<float> center;
    };

    PatnashkiViewExtension();

    void loadConfig(const char* configurationFile) override;
    void onActivate() override;
    void update(float dt) override;
    int32_t onMouseClick(const InputSnapshot& input) override;

    const std::vector<Tile>& getTiles() const { return mTiles; }
    const std::vector<Point>& getPoints() const { return mPoints; }
    const char* getLongFinishName() const { return mLongFinishName; }
    bool isSolved() const;

protected:
    void readConfig(QN::XmlDataReader& reader) override;

private:
    const Tile* findTile(int32_t id) const;
    Point* findPoint(int32_t id);
    void slide(Point& point, float dt);

    char mLongFinishName[kLongFinishNameSize] = {};
    std::vector<Tile> mTiles;
    std::vector<Point> mPoints;
    std::string mConfigName;
};

}  // namespace HOG
