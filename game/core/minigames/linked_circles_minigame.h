// The minigame of round controls cycling through states: a click turns a control one state
// on and each control linked to it by that link's step size. Solved when every control
// rests in its correct state; the finish node then takes the controls' place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "minigames/minigame_base.h"

namespace HOG {

class CircleMinigameViewExtension : public MinigameViewExtension {
public:
    // Random starts drawn again when the draw is already solved, at most this often.
    static constexpr int kStartDraws = 32;

    struct Link {
        int32_t stepSize = 0;
        std::string linkName;
        // Index of the linked control, -1 when no control has that name.
        int32_t linked = -1;
    };
    struct Control {
        int32_t current = 0;
        int32_t pending = 0;
        int32_t correct = 0;
        float radius = 0.0f;
        std::string animNodeName;
        // Key frames: state k runs from states[k] to states[k + 1].
        std::vector<int32_t> states;
        SG::ISceneNode* node = nullptr;
        std::vector<Link> links;

        int32_t stateCount() const { return states.size() < 2 ? 0 : static_cast<int32_t>(states.size()) - 1; }
    };

    CircleMinigameViewExtension();

    void onActivate() override;
    void update(float dt) override;
    int32_t onMouseClick(const InputSnapshot& input) override;
    // No briefing.
    const std::u16string* getBriefing() override { return nullptr; }

    const std::vector<Control>& getControls() const { return mControls; }
    const std::string& getFinishNodeName() const { return mFinishNodeName; }
    bool isSolved() const { return mSolved != 0; }

protected:
    void readConfig(QN::XmlDataReader& reader) override;

private:
    bool startsSolved() const;
    void drawStarts();

    uint8_t mSolved = 0;
    std::string mFinishNodeName;
    std::vector<Control> mControls;
    // Since this activation the finish node has been shown; finish has been called.
    uint8_t mFinishShown = 0;
    uint8_t mFinishCalled = 0;
};

}  // namespace HOG
