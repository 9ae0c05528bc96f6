// The minigame of a lock of controls (keys, wheels, levers): each click moves a control on
// to its next stage, the stages cycle, and the lock opens when every control rests in its
// correct stage. Groups of controls play their own animation once all of them are correct.
#pragma once

#include <string>
#include <vector>

#include "foundation/rect.h"
#include "foundation/vector2.h"
#include "minigames/minigame_base.h"

namespace HOG {

class KeyMinigameViewExtension : public MinigameViewExtension {
public:
    static constexpr size_t kShortNameSize = 16;
    static constexpr size_t kAnimNodeNameSize = 32;

    struct Stage {
        float startFrame = 0.0f;
        // Frames to the next stage's start.
        float length = 0.0f;
        uint8_t correct = 0;
    };
    struct Control {
        std::vector<Stage> stages;
        SG::ISceneNode* node = nullptr;
        char nodeName[kAnimNodeNameSize] = {};
        QN::Rect actionArea;
        int32_t current = 0;
        int32_t pending = 0;
        uint8_t locked = 0;
        uint8_t rectangular = 1;
        QN::Vector2<float> actionCenter{0.0f, 0.0f};
        float actionRadius = 0.0f;
    };
    struct Anim {
        // Indexes into the controls in their configuration order.
        std::vector<int32_t> slots;
        std::string name;
        SG::ISceneNode* node = nullptr;
    };

    KeyMinigameViewExtension();

    // Released on a control that is free: it takes a step (1); elsewhere 0.
    int32_t onMouseClick(const InputSnapshot& input) override;
    void update(float dt) override;

    const std::vector<Control>& getControls() const { return mControls; }
    const std::vector<Anim>& getAnims() const { return mAnims; }

protected:
    void readConfig(QN::XmlDataReader& reader) override;
    void onSceneActivated(SG::ISceneNode* root) override;

private:
    static void advance(Control& control);
    static bool atCorrectStage(const Control& control);
    static bool isHit(const Control& control, const QN::Vector2<float>& point);
    // The controls with a node, by their nodes' posZ, ascending; equal ones keep their order.
    void sortHitOrder();

    std::vector<Control> mControls;
    std::vector<size_t> mHitOrder;
    QN::Vector2<float> mViewPosition{0.0f, 0.0f};
    std::vector<Anim> mAnims;
};

}  // namespace HOG
