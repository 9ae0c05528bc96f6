// The puzzle of a picture cut into pieces, the children of one node whose frame 0 holds the
// solved picture and whose break frame the broken one. In jigsaw mode a piece is picked up
// and dropped by clicks, carried under the pointer and turned by quarter turns with the
// right button; dropped near its place at its own angle it snaps in. In swap mode two
// selected pieces glide to each other's places.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/oriented_rect.h"
#include "foundation/vector2.h"
#include "minigames/minigame_base.h"

namespace HOG {

class PuzzleMinigameViewExtension : public MinigameViewExtension {
public:
    // A swap target that was never set.
    static constexpr float kNoTarget = -100.0f;
    // The tint of a piece that snapped into place.
    static constexpr float kSnappedTint = 0.8f;

    struct Piece {
        SG::ISceneNode* node = nullptr;
        QN::Vector2<float> correctPosition{0.0f, 0.0f};
        float correctRotation = 0.0f;
        QN::OrientedRect hitArea;
        uint8_t blocked = 0;
        QN::Vector2<float> target{kNoTarget, kNoTarget};
        uint8_t moving = 0;
        // Where the piece last came to rest; it stands there again at a later activation.
        QN::Vector2<float> recordedPosition{0.0f, 0.0f};
        uint8_t carried = 0;
    };

    PuzzleMinigameViewExtension();

    void onUnload() override;
    void update(float dt) override;
    // Jigsaw mode: 1 when a piece was picked up or dropped. Swap mode: 1 when a release
    // while nothing moves hit a piece or a right release cleared the selection.
    int32_t onMouseClick(const InputSnapshot& input) override;

    bool isJigsaw() const { return mJigsaw != 0; }
    const std::string& getPuzzleName() const { return mPuzzleName; }
    int32_t getAccuracy() const { return mAccuracy; }
    int32_t getAngleStep() const { return mAngleStep; }
    float getBreakFrame() const { return mBreakFrame; }
    float getSelectFrame() const { return mSelectFrame; }
    float getBlockFrame() const { return mBlockFrame; }
    bool isBlockOn() const { return mBlock != 0; }
    bool isHideElements() const { return mHideElements != 0; }
    float getMoveTime() const { return mMoveTime; }
    float getMoveSpeed() const { return mMoveSpeed; }
    const std::vector<Piece>& getPieces() const { return mPieces; }
    bool isHolding() const { return mHolding != 0; }
    int32_t getFirst() const { return mFirst; }
    int32_t getSecond() const { return mSecond; }
    bool isSolved() const;

protected:
    void readConfig(QN::XmlDataReader& reader) override;
    void onSceneActivated(SG::ISceneNode* root) override;

private:
    void readPieces(SG::ISceneNode* root);
    void rebindPieces();
    // The node that shows a piece's frames: its first child, else itself.
    static SG::ISceneNode* face(SG::ISceneNode* node);
    float smallestPosZ() const;
    void updateHitAreas();
    int32_t jigsawClick(const InputSnapshot& input, const QN::Vector2<float>& pointer);
    int32_t swapClick(const InputSnapshot& input, const QN::Vector2<float>& pointer);
    void select(int32_t index);
    void updateSwapMovement(float dt);
    void moveStep(Piece& piece, float dt);
    bool anyMoving() const;
    void updateFinishing(float dt);
    // Whatever is carried or gliding stops where it is, and nothing stays selected.
    void endMoves();

    uint8_t mJigsaw = 0;
    std::string mPuzzleName;
    float mBreakFrame = 0.0f;
    float mSelectFrame = 0.0f;
    float mBlockFrame = 0.0f;
    int32_t mAccuracy = 0;
    int32_t mAngleStep = 0;
    uint8_t mBlock = 0;
    float mMoveTime = 0.0f;
    float mMoveSpeed = 0.0f;
    std::vector<Piece> mPieces;
    uint8_t mHolding = 0;
    int32_t mFirst = -1;
    int32_t mSecond = -1;
    uint8_t mHideElements = 0;
    uint8_t mPiecesRead = 0;
    // Time since the finish began; unlike the finish timer it goes on growing once finished.
    float mSinceFinishBegan = 0.0f;
};

}  // namespace HOG
