// The minigame of scattered elements put right by swapping two at a time: two selected
// elements glide to each other's places, and one that ends within reach of its right place
// (the scene's frame 0; the scattered layout is the break frame) is placed for good.
// Solved when every element is placed.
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

class SuperSwapMinigameViewExtension : public MinigameViewExtension {
public:
    // How near an element must come to its target or its right place.
    static constexpr float kReach = 5.0f;

    struct Element {
        std::string nodeName;
        SG::ISceneNode* node = nullptr;
        std::string rightPlaceName;
        SG::ISceneNode* rightPlaceNode = nullptr;
        std::string selectName;
        SG::ISceneNode* selectNode = nullptr;
        std::string idleName;
        SG::ISceneNode* idleNode = nullptr;
        // -1 plays the select node instead of showing a frame.
        int32_t selectFrame = 10;
        // Moves the position ("pos") from its first key to its second.
        std::unique_ptr<QN::Animation> move;
        QN::Rect hitRect;
        std::string boxName;
        QN::Vector2<float> boxSize{0.0f, 0.0f};
        uint8_t placed = 0;
        QN::Vector2<float> target{0.0f, 0.0f};
        QN::Vector2<float> position{0.0f, 0.0f};
        QN::Vector2<float> rightPosition{0.0f, 0.0f};
        uint8_t moving = 0;
        int32_t restPosZ = 0;
        // The position was read from the scene once; later entries keep the one reached.
        uint8_t positioned = 0;
    };

    SuperSwapMinigameViewExtension();

    void onDeactivate() override;
    void update(float dt) override;
    int32_t onMouseClick(const InputSnapshot& input) override;

    const std::vector<Element>& getElements() const { return mElements; }
    int32_t getBreakFrame() const { return mBreakFrame; }
    int32_t getMovingTime() const { return mMovingTime; }
    int32_t getFirst() const { return mFirst; }
    int32_t getSecond() const { return mSecond; }
    bool isSolved() const;

protected:
    void readConfig(QN::XmlDataReader& reader) override;
    void onSceneActivated(SG::ISceneNode* root) override;

private:
    void bindElement(SG::ISceneNode* root, Element& element);
    void select(int32_t index);
    void startMove(Element& element);
    void arrive(Element& element);
    static void refreshHitRect(Element& element);
    // The element's children drawn from depth z down, one less each.
    static void layChildren(SG::ISceneNode* node, int32_t z);

    int32_t mBreakFrame = 20;
    int32_t mMovingTime = 1;
    std::vector<Element> mElements;
    int32_t mFirst = -1;
    int32_t mSecond = -1;
};

}  // namespace HOG
