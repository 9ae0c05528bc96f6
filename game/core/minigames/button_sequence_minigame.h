// The minigame of a code lock: buttons pressed one after another; the lock opens when the
// pressed sequence begins with the right one, and a press off that path lets every button
// pop back up after a short delay.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "minigames/minigame_base.h"

namespace HOG {

class BQueueMinigameViewExtension : public MinigameViewExtension {
public:
    struct Button {
        // The button's node, and a second node shown while it is pressed (a glow).
        std::string name;
        std::string nodeName;
        SG::ISceneNode* buttonNode = nullptr;
        SG::ISceneNode* node = nullptr;
        uint8_t pressed = 0;
        int32_t id = 0;
        QN::Rect rect;
    };

    BQueueMinigameViewExtension();

    int32_t onMouseClick(const InputSnapshot& input) override;
    // The pending reset, then the finish: the finish node is played on every solved frame.
    void update(float dt) override;

    const std::vector<Button>& getButtons() const { return mButtons; }
    const std::vector<int32_t>& getPressed() const { return mPressed; }
    const std::vector<int32_t>& getCorrect() const { return mCorrect; }
    int32_t getPressedFrame() const { return mPressedFrame; }
    float getPressedDelay() const { return mPressedDelay; }
    bool isResetPending() const { return mResetPending != 0; }
    bool isSolved() const;

protected:
    void readConfig(QN::XmlDataReader& reader) override;
    void onSceneActivated(SG::ISceneNode* root) override;

private:
    void press(Button& button);
    void reset();
    bool isOnCorrectPath() const;

    std::vector<Button> mButtons;
    int32_t mPressedFrame = 10;
    std::vector<int32_t> mPressed;
    std::vector<int32_t> mCorrect;
    float mPressedDelay = 0.5f;
    uint8_t mResetPending = 0;
    uint8_t mActivatedOnce = 0;
    float mResetTimer = 0.0f;
};

}  // namespace HOG
