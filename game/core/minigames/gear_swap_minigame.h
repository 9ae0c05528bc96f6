// The minigame of gears on motors: two gears of one type, chosen one after the other, glide to
// each other's places and take each other's motors, and the start button runs the motors for
// a little over a second. Solved when, while they run, every motor carries the gear it wants.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/rect.h"
#include "foundation/vector2.h"
#include "minigames/minigame_base.h"

namespace HOG {

class SwapTypeMinigameViewExtension : public MinigameViewExtension {
public:
    static constexpr size_t kStartButtonNameSize = 32;
    static constexpr size_t kGearsSoundNameSize = 32;
    // How far from a gear's middle a click still looks for it.
    static constexpr float kNearestReach = 2048.0f;
    // How long one press of the start button runs the motors.
    static constexpr float kRunSeconds = 1.0f;

    struct Element {
        SG::ISceneNode* node = nullptr;
        int32_t type = 0;
        int32_t nameIndex = 0;
        // Its place among the children of its named node.
        int32_t childIndex = 0;
        QN::Rect rect;
        QN::Vector2<float> target{-100.0f, -100.0f};
        QN::Vector2<float> start{0.0f, 0.0f};
        // The motor carrying it; -1 none.
        int32_t motor = -1;
        uint8_t selected = 0;
        uint8_t done = 0;
        uint8_t moving = 0;
        uint8_t running = 0;
    };
    struct Motor {
        int32_t expectedType = 0;
        int32_t expectedName = 0;
        // The element it carries.
        int32_t element = -1;
        int32_t gearId = 0;
        uint8_t forward = 0;
        float angle = 0.0f;
        float w = 0.0f;
    };

    SwapTypeMinigameViewExtension();

    void onActivate() override;
    // 1 when a left-button release chose a gear or pressed the start button.
    int32_t onMouseClick(const InputSnapshot& input) override;
    void update(float dt) override;

    const std::vector<Element>& getElements() const { return mElements; }
    const std::vector<Motor>& getMotors() const { return mMotors; }
    const std::vector<std::vector<std::string>>& getTypes() const { return mTypes; }
    int32_t getFirst() const { return mFirst; }
    int32_t getSecond() const { return mSecond; }
    bool isRunning() const { return mRunning != 0; }
    float getMoveTime() const { return mMoveTime; }
    int32_t getBreakFrame() const { return mBreakFrame; }
    int32_t getSelectedFrame() const { return mSelectedFrame; }
    int32_t getStartButtonPressedFrame() const { return mStartButtonPressedFrame; }
    bool isSolved() const;

protected:
    void readConfig(QN::XmlDataReader& reader) override;

private:
    // The node turned, framed and measured for an element: its first child, else itself.
    static SG::ISceneNode* turnedPart(SG::ISceneNode* node);
    // The node's world position to that plus its turned part's size.
    static QN::Rect rectOf(SG::ISceneNode* node);
    // A node of the scene; a missing one is logged in the given form.
    SG::ISceneNode* lookup(const char* name, const char* missing);
    void readElements();
    void bindMotors();
    void restoreElements();
    bool swapUnderWay() const;
    void clearSelection();
    void select(int32_t index);
    void takeAsSelected(int32_t index);
    void switchMechanism();
    void moveSelection(int32_t& selection, float dt);
    void turnGears(float dt);
    void turn(Element& element, float dt);
    float motorAngle(const Element& element) const;

    uint8_t mBound = 0;
    char mStartButtonName[kStartButtonNameSize] = {};
    SG::ISceneNode* mStartButton = nullptr;
    QN::Rect mStartRect;
    char mGearsSoundName[kGearsSoundNameSize] = {};
    SG::ISceneNode* mGearsSound = nullptr;
    float mMoveTime = 1.0f;
    int32_t mBreakFrame = 10;
    int32_t mSelectedFrame = 20;
    int32_t mStartButtonPressedFrame = 10;
    uint8_t mRunning = 0;
    float mRunTimer = 0.0f;
    int32_t mFirst = -1;
    int32_t mSecond = -1;
    std::vector<std::vector<std::string>> mTypes;
    std::vector<Element> mElements;
    std::vector<Motor> mMotors;
};

}  // namespace HOG
