// The minigame of colours from a palette painted onto secondary buttons: a colour sits on
// one secondary button at a time, and a full but wrong painting is wiped after a delay.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "minigames/minigame_base.h"

namespace HOG {

class ColorMinigameViewExtension : public MinigameViewExtension {
public:
    static constexpr size_t kFinishNodeNameSize = 64;
    static constexpr size_t kSoundNameSize = 16;

    struct MainButton {
        std::string name;
        SG::ISceneNode* node = nullptr;
        // The frame that shows this colour on a secondary button.
        int32_t frame = 0;
        int32_t id = 0;
        QN::Rect rect;
    };
    struct SecondaryButton {
        std::string name;
        SG::ISceneNode* node = nullptr;
        int32_t requiredId = 0;
        QN::Rect rect;
        int32_t colour = -1;
        uint8_t painted = 0;
    };

    ColorMinigameViewExtension();

    // Always 0: the view's triggers see every click too.
    int32_t onMouseClick(const InputSnapshot& input) override;
    void update(float dt) override;

    const char* getFinishNodeName() const { return mFinishNodeName; }
    const std::vector<MainButton>& getMainButtons() const { return mMains; }
    const std::vector<SecondaryButton>& getSecondaryButtons() const { return mSecondaries; }
    int32_t getSelected() const { return mSelected; }
    bool isResetPending() const { return mResetPending != 0; }

protected:
    void readConfig(QN::XmlDataReader& reader) override;
    void onSceneActivated(SG::ISceneNode* root) override;

private:
    void selectMain(size_t index);
    void paint(size_t index);
    void deselect();
    void reset();
    bool isSolved();
    // The frame of the main button whose colour is id; -1 when no button has it.
    int32_t frameOfColour(int32_t id) const;
    void showSolvedColours();
    static void show(SG::ISceneNode* node, int32_t frame);
    static void restart(SG::ISceneNode* node);

    uint8_t mActivatedOnce = 0;
    uint8_t mResetPending = 0;
    char mFinishNodeName[kFinishNodeNameSize] = {};
    int32_t mSelectedFrame = 5;
    std::vector<MainButton> mMains;
    std::vector<SecondaryButton> mSecondaries;
    int32_t mSelectFrameOffset = 10;
    int32_t mSelected = -1;
    // Kept as the last painted button; nothing reads it.
    int32_t mLastPainted = -1;
    float mDelay = 1.0f;
    char mUpClickName[kSoundNameSize] = {};
    SG::ISceneNode* mUpClickNode = nullptr;
    char mDownClickName[kSoundNameSize] = {};
    SG::ISceneNode* mDownClickNode = nullptr;
    float mResetTimer = 0.0f;
};

}  // namespace HOG
