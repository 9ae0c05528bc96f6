// The minigame of round pieces turned by dragging around their centres: a piece let go close
// to its correct angle snaps to it with a check sound; solved when every piece stands close.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/vector2.h"
#include "minigames/minigame_base.h"

namespace HOG {

class RPuzzleMinigameViewExtension : public MinigameViewExtension {
public:
    static constexpr size_t kCheckSoundNameSize = 32;
    // Closer than this many degrees counts as at the correct angle.
    static constexpr float kCloseness = 15.0f;

    struct Piece {
        SG::ISceneNode* node = nullptr;
        std::string nodeName;
        QN::Vector2<float> centre{0.0f, 0.0f};
        float radius = 0.0f;
        float correctAngle = 0.0f;
        float currentAngle = 90.0f;
        uint8_t dragged = 0;
    };

    RPuzzleMinigameViewExtension();

    void onActivate() override;
    void update(float dt) override;
    int32_t onMouseClick(const InputSnapshot& input) override;

    // Both angles brought into [0, 360) first, so a piece half a turn off is far and one
    // just across 0 is close.
    static bool isClose(float currentAngle, float correctAngle);

    const std::vector<Piece>& getPieces() const { return mPieces; }
    const char* getCheckSoundName() const { return mCheckSoundName; }
    SG::ISceneNode* getCheckSoundNode() const { return mCheckSoundNode; }
    bool isSolved() const;

protected:
    void readConfig(QN::XmlDataReader& reader) override;

private:
    std::vector<Piece> mPieces;
    QN::Vector2<float> mLastDrag{0.0f, 0.0f};
    char mCheckSoundName[kCheckSoundNameSize] = {};
    SG::ISceneNode* mCheckSoundNode = nullptr;
};

}  // namespace HOG
