// The minigame of sliders, each moved a notch at a time by its own pair of buttons, set in
// turn to every configured combination of values.
#pragma once

#include <string>
#include <vector>

#include "foundation/rect.h"
#include "minigames/minigame_base.h"

namespace HOG {

class CombSliderMinigameViewExtension : public MinigameViewExtension {
public:
    struct Slider {
        std::string forwardName;
        SG::ISceneNode* forwardNode = nullptr;
        std::string backName;
        SG::ISceneNode* backNode = nullptr;
        std::string sliderName;
        SG::ISceneNode* sliderNode = nullptr;
        int32_t value = 0;
        int32_t maxID = 5;
        int32_t frameStep = 10;
        QN::Rect backRect;
        QN::Rect forwardRect;
    };
    struct Combination {
        std::vector<int32_t> values;
        std::string finishName;
        SG::ISceneNode* finishNode = nullptr;
        uint8_t done = 0;
    };

    CombSliderMinigameViewExtension();

    // Pressed on a slider's button: that slider moves a notch (1). Released: every button
    // pops up (1 when the press was on a button).
    int32_t onMouseClick(const InputSnapshot& input) override;
    void update(float dt) override;

    const std::vector<Slider>& getSliders() const { return mSliders; }
    const std::vector<Combination>& getCombinations() const { return mCombinations; }
    int32_t getPressedButtonFrame() const { return mPressedButtonFrame; }

protected:
    void readConfig(QN::XmlDataReader& reader) override;
    void onSceneActivated(SG::ISceneNode* root) override;

private:
    void forward(Slider& slider);
    void back(Slider& slider);
    bool matches(const Combination& combination) const;

    std::vector<Slider> mSliders;
    std::vector<Combination> mCombinations;
    int32_t mPressedButtonFrame = 5;
    // A press on a button is waiting for its release.
    uint8_t mButtonHeld = 0;
};

}  // namespace HOG
