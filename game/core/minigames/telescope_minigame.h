// The minigame of a telescope: the player drags the view seen through it to bring its
// targets into position one after another; each one reached plays its animation and the
// change animation, and the next one not yet reached becomes current.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/vector2.h"
#include "minigames/minigame_base.h"

namespace HOG {

class TelescopeMinigameViewExtension : public MinigameViewExtension {
public:
    static constexpr size_t kNameSize = 32;
    // Where the move node's world position may go.
    static constexpr float kMinX = -1949.0f, kMaxX = 1949.0f;
    static constexpr float kMinY = -997.0f, kMaxY = 839.0f;

    struct Combination {
        QN::Vector2<float> correctPosition;
        uint8_t done = 0;
        int32_t startFrame = 0;
        int32_t endFrame = 0;
        std::string finishName;
        SG::ISceneNode* finishNode = nullptr;
    };

    TelescopeMinigameViewExtension();

    // Every node by findChild, silently; the first combination not yet done is current.
    void onActivate() override;
    // The left button's press, hold and release drag the move node; a release close enough
    // to the current combination's position completes it.
    int32_t onMouseClick(const InputSnapshot& input) override;
    // Once every combination is done (or a skip is asked): the finish.
    void update(float dt) override;

    const std::vector<Combination>& getCombinations() const { return mCombinations; }
    // The current combination's index, or -1.
    int32_t getCurrent() const { return mCurrent; }
    bool isAllDone() const { return mAllDone != 0; }
    float getAccuracy() const { return mAccuracy; }
    const char* getChangeAnimName() const { return mChangeAnimName; }
    const char* getMoveNodeName() const { return mMoveNodeName; }
    const QN::Vector2<float>& getInputCircleCenter() const { return mInputCircleCenter; }
    float getInputCircleRadius() const { return mInputCircleRadius; }

protected:
    void readConfig(QN::XmlDataReader& reader) override;

private:
    bool isInPosition() const;
    void complete();

    std::vector<Combination> mCombinations;
    char mChangeAnimName[kNameSize] = {};
    SG::ISceneNode* mChangeAnimNode = nullptr;
    char mMoveNodeName[kNameSize] = {};
    SG::ISceneNode* mMoveNode = nullptr;
    float mAccuracy = 0.0f;
    QN::Vector2<float> mInputCircleCenter;
    float mInputCircleRadius = 0.0f;
    QN::Vector2<float> mLastPointer;
    int32_t mCurrent = -1;
    // The combination completed last, whose change animation the scene shows; -1 for none.
    int32_t mLastCompleted = -1;
    uint8_t mAllDone = 0;
};

}  // namespace HOG
