// The minigame of panels of toggle buttons: a group locks when exactly its right buttons are
// on, and when every group is locked the finish plays and the puzzle finishes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "minigames/minigame_base.h"

namespace HOG {

class ButtonsMinigameViewExtension : public MinigameViewExtension {
public:
    struct Button {
        int32_t index = 0;
        std::string nodeName;
        SG::ISceneNode* node = nullptr;
        uint8_t blocked = 0;
        uint8_t on = 0;
        QN::Rect rect;
    };
    struct Group {
        std::vector<Button> buttons;
        // Indexes into buttons of those that must be on.
        std::vector<int32_t> correct;
        std::string finishAnim;
        SG::ISceneNode* finishAnimNode = nullptr;
        uint8_t solved = 0;
        int32_t selectCount = 4;
        int32_t onCount = 0;
    };

    ButtonsMinigameViewExtension();

    int32_t onMouseClick(const InputSnapshot& input) override;
    // The finish animation starts finishDelay after solving and raises the lock timer by
    // finishTime; finish is called finishTime after solving.
    void update(float dt) override;

    const std::vector<Group>& getGroups() const { return mGroups; }
    float getFinishDelay() const { return mFinishDelay; }
    int32_t getPressedFrame() const { return mPressedFrame; }
    int32_t getBlockedFrame() const { return mBlockedFrame; }
    bool isSolved() const;

protected:
    void readConfig(QN::XmlDataReader& reader) override;
    void onSceneActivated(SG::ISceneNode* root) override;

private:
    // Only buttons with a node are candidates, so the node is there.
    void toggle(Group& group, Button& button);
    static bool isComplete(const Group& group);
    static bool isCorrect(const Group& group, int32_t index);

    float mFinishDelay = 2.0f;
    int32_t mPressedFrame = 10;
    int32_t mBlockedFrame = 20;
    std::vector<Group> mGroups;
};

}  // namespace HOG
