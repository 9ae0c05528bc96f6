// The minigame of sliders moved step by step with a forward and a backward button each.
// Sliders work in pairs: a group node's animation shows the pair's combined steps, and a
// pair that stands right shines and locks. Solved when every slider stands right.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/rect.h"
#include "minigames/minigame_base.h"

namespace HOG {

class SliderMinigameViewExtension : public MinigameViewExtension {
public:
    struct Slider {
        std::string sliderName;
        SG::ISceneNode* sliderNode = nullptr;
        std::string forwardName;
        SG::ISceneNode* forwardNode = nullptr;
        std::string backwardName;
        SG::ISceneNode* backwardNode = nullptr;
        int32_t correct = 1;
        int32_t current = 0;
        int32_t highest = 1;
        int32_t frameStep = 5;
        QN::Rect forwardRect;
        QN::Rect backwardRect;
        // Its pair, by place in the group list; -1 without one.
        int32_t group = -1;
        uint8_t locked = 0;
    };
    struct Group {
        int32_t value = 0;
        // Its two sliders, by place in the slider list.
        int32_t first = -1;
        int32_t second = -1;
        std::string nodeName;
        SG::ISceneNode* node = nullptr;
    };

    SliderMinigameViewExtension();

    void update(float dt) override;
    int32_t onMouseClick(const InputSnapshot& input) override;

    const std::vector<Slider>& getSliders() const { return mSliders; }
    const std::vector<Group>& getGroups() const { return mGroups; }
    int32_t getSliderShiningFrame() const { return mSliderShiningFrame; }
    int32_t getButtonsPressedFrame() const { return mButtonsPressedFrame; }
    bool isSolved() const;

protected:
    void readConfig(QN::XmlDataReader& reader) override;
    void onSceneActivated(SG::ISceneNode* root) override;

private:
    // The node by name; a missing one is logged with the scene's name.
    static SG::ISceneNode* lookUp(SG::ISceneNode* root, const std::string& name);
    // Whether the slider's three nodes were all found, so its buttons can be hit.
    static bool isPlaced(const Slider& slider);
    void step(Slider& slider, bool forward);
    int32_t valueOf(const Group& group) const;
    void updateGroup(Group& group);

    int32_t mSliderShiningFrame = 5;
    int32_t mButtonsPressedFrame = 10;
    std::vector<Slider> mSliders;
    std::vector<Group> mGroups;
};

}  // namespace HOG
