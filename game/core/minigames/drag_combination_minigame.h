// The minigame of pieces dragged into zones: each combination is a set of zones filled at
// one moment, and the puzzle is solved once every combination has been laid. A book beside
// it turns its pages on a press.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "drawing/animation.h"
#include "foundation/vector2.h"
#include "minigames/minigame_base.h"

namespace HOG {

class CombPuzzleMinigameViewExtension : public MinigameViewExtension {
public:
    static constexpr size_t kElementsNameSize = 64;
    static constexpr size_t kBookNameSize = 32;
    static constexpr size_t kDropSoundNameSize = 32;
    // A piece this far from home draws above everything.
    static constexpr float kAwayFromHome = 5.0f;
    static constexpr float kAwayDepth = -100000.0f;
    static constexpr float kReturnSeconds = 0.5f;

    struct Piece {
        std::string name;
        SG::ISceneNode* node = nullptr;
        QN::Vector2<float> home{0.0f, 0.0f};
        QN::Vector2<float> current{0.0f, 0.0f};
        QN::Rect rect;
        uint8_t dragging = 0;
        // Moves current back home; bound to current, so a piece never moves in memory once
        // the list is built.
        std::unique_ptr<QN::Animation> returnAnimation;
        float ownDepth = 0.0f;
    };
    struct Zone {
        QN::Rect rect;
        uint8_t occupied = 0;
    };
    struct Combination {
        std::vector<int32_t> zones;
        uint8_t done = 0;
        std::string finishName;
        SG::ISceneNode* finishNode = nullptr;
    };

    CombPuzzleMinigameViewExtension();

    // 1 when a press, hold or release was taken.
    int32_t onMouseClick(const InputSnapshot& input) override;
    void update(float dt) override;

    const std::vector<Piece>& getPieces() const { return mPieces; }
    const std::vector<Zone>& getZones() const { return mZones; }
    const std::vector<Combination>& getCombinations() const { return mCombinations; }
    int32_t getPage() const { return mPage; }

protected:
    void readConfig(QN::XmlDataReader& reader) override;
    void onSceneActivated(SG::ISceneNode* root) override;

private:
    void buildPieces(SG::ISceneNode* root);
    // The node that shows a piece's frames and depth: its first child, else itself.
    static SG::ISceneNode* face(SG::ISceneNode* node);
    // The first zone holding the point; -1 none.
    int32_t zoneAt(const QN::Vector2<float>& point) const;
    void turnPage();
    void returnHome(Piece& piece);
    void checkCombinations();
    bool isSolved() const;

    uint8_t mActivatedOnce = 0;
    char mElementsName[kElementsNameSize] = {};
    int32_t mSelectedFrame = 5;
    std::vector<Piece> mPieces;
    std::vector<Zone> mZones;
    std::vector<Combination> mCombinations;
    SG::ISceneNode* mBookNode = nullptr;
    QN::Rect mBookRect;
    int32_t mPage = 0;
    char mBookName[kBookNameSize] = {};
    int32_t mFrames = 5;
    int32_t mBookStep = 5;
    char mDropSoundName[kDropSoundNameSize] = {};
    SG::ISceneNode* mDropSoundNode = nullptr;
};

}  // namespace HOG
