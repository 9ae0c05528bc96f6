// The minigame of elements standing on positions linked into paths: each control turns its
// path one position on, the last element coming round to the first place, and the elements
// glide there. The scene's frame 0 holds the solved arrangement, breakFrame the shuffled one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/rect.h"
#include "foundation/vector2.h"
#include "minigames/minigame_base.h"

namespace HOG {

class RotationMiniGameViewExtension : public MinigameViewExtension {
public:
    static constexpr size_t kNodeNameSize = 32;
    static constexpr size_t kOwnClickSoundNameSize = 18;

    struct Control {
        QN::Rect hitRect;
        SG::ISceneNode* node = nullptr;
        // Indices into the positions, in path order.
        std::vector<int32_t> path;
        uint8_t required = 0;
        SG::ISceneNode* buttonAnimation = nullptr;
    };
    struct Element {
        SG::ISceneNode* node = nullptr;
        QN::Vector2<float> target{-100.0f, -100.0f};
        QN::Vector2<float> start{-100.0f, -100.0f};
        QN::Vector2<float> correct{0.0f, 0.0f};
        uint8_t key = 0;
    };
    struct Position {
        QN::Vector2<float> coordinates{0.0f, 0.0f};
        int32_t occupant = -1;
        std::string occupantName;
        uint8_t moving = 0;
        uint8_t matched = 0;
    };
    // A "pathes" entry: its own value and the names of the elements on it, each with its
    // key mark.
    struct PathEntry {
        int32_t value = 0;
        std::vector<std::string> names;
        std::vector<int32_t> keyMarks;
    };

    RotationMiniGameViewExtension();

    void onActivate() override;
    void update(float dt) override;
    int32_t onMouseClick(const InputSnapshot& input) override;

    const std::vector<Control>& getControls() const { return mControls; }
    const std::vector<Element>& getElements() const { return mElements; }
    const std::vector<Position>& getPositions() const { return mPositions; }
    const std::vector<PathEntry>& getPaths() const { return mPaths; }
    const char* getControlsName() const { return mControlsName; }
    const char* getElementsName() const { return mElementsName; }
    int32_t getPressedFrame() const { return mPressedFrame; }
    float getMoveCoef() const { return mMoveCoef; }
    int32_t getBreakFrame() const { return mBreakFrame; }
    int32_t getLastFinalAnimFrame() const { return mLastFinalAnimFrame; }
    bool isKeysMode() const { return mKeysMode != 0; }
    int32_t getCurrentControl() const { return mCurrentControl; }
    const char* getOwnClickSoundName() const { return mOwnClickSoundName; }
    bool isSolved();

protected:
    void readConfig(QN::XmlDataReader& reader) override;

private:
    void readControlsAndElements(SG::ISceneNode* controls, SG::ISceneNode* elements);
    void bindPaths();
    void rebindScene(SG::ISceneNode* controls);
    void lookUpButtonAnimations();
    void turn(Control& control);
    void move(float dt);
    bool pathPasses(const Control& control);

    char mControlsName[kNodeNameSize] = {};
    char mElementsName[kNodeNameSize] = {};
    int32_t mPressedFrame = 0;
    float mMoveCoef = 50.0f;
    int32_t mBreakFrame = 5;
    int32_t mLastFinalAnimFrame = 0;
    std::vector<PathEntry> mPaths;
    std::vector<std::string> mButtonAnimationNames;
    uint8_t mKeysMode = 0;
    char mOwnClickSoundName[kOwnClickSoundNameSize] = {};
    std::vector<Control> mControls;
    std::vector<Element> mElements;
    std::vector<Position> mPositions;
    int32_t mCurrentControl = -1;
    uint8_t mControlsRead = 0;
    uint8_t mPathsBound = 0;
};

}  // namespace HOG
