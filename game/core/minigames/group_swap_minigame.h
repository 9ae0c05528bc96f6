// The minigame of numbered places: each element stands on a place and belongs on another,
// two selected elements of one group glide to each other's places in half a second and
// exchange their place numbers. Solved when every element stands where it belongs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "drawing/animation.h"
#include "foundation/rect.h"
#include "foundation/vector2.h"
#include "minigames/minigame_base.h"

namespace HOG {

class SwapGroupsViewExtension : public MinigameViewExtension {
public:
    static constexpr size_t kLongFinishNameSize = 64;
    static constexpr int32_t kSelectFrame = 15;
    static constexpr float kMoveTime = 0.5f;

    struct Element {
        std::string name;
        SG::ISceneNode* node = nullptr;
        int32_t group = 0;
        int32_t currentPosition = 0;
        int32_t correctPosition = 0;
        QN::Rect hitRect;
        // Lives from activation to deactivation; moves the position ("pos").
        std::unique_ptr<QN::Animation> move;
        QN::Vector2<float> position{0.0f, 0.0f};
        QN::Vector2<float> target{0.0f, 0.0f};
        int32_t pendingPosition = -1;
        // The position was read from the scene once; later entries keep the one reached.
        uint8_t positioned = 0;
    };

    SwapGroupsViewExtension();

    void onActivate() override;
    void onDeactivate() override;
    void update(float dt) override;
    int32_t onMouseClick(const InputSnapshot& input) override;

    const std::vector<Element>& getElements() const { return mElements; }
    const char* getLongFinishName() const { return mLongFinishName; }
    int32_t getFirst() const { return mFirst; }
    int32_t getSecond() const { return mSecond; }
    bool isLocked() const { return mLocked != 0; }
    bool isOwnFinished() const { return mOwnFinished != 0; }
    bool isSolved() const;

protected:
    void readConfig(QN::XmlDataReader& reader) override;

private:
    // The element chosen by a click; false when the click did not count as handled.
    bool handle(int32_t index, int32_t* result);
    void show(int32_t index, int32_t frame);
    void clearSelections();
    void arrive(Element& element);
    static void refreshHitRect(Element& element);

    char mLongFinishName[kLongFinishNameSize] = {};
    std::vector<Element> mElements;
    int32_t mFirst = -1;
    int32_t mSecond = -1;
    uint8_t mLocked = 0;
    // Takes the place of mFinished, which this minigame leaves alone.
    uint8_t mOwnFinished = 0;
};

}  // namespace HOG
