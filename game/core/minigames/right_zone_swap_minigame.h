// The minigame of elements on numbered slots: two selected elements exchange their slots
// and glide there in half a second; an element on one of its right slots is placed and
// stays. Solved when every element is placed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/rect.h"
#include "foundation/vector2.h"
#include "minigames/minigame_base.h"

namespace HOG {

class RightZoneViewExtension : public MinigameViewExtension {
public:
    static constexpr size_t kLongFinishNameSize = 64;
    static constexpr int32_t kSelectFrame = 10;
    static constexpr int32_t kPlacedFrame = 15;
    static constexpr float kSelectedZ = -100.0f;
    static constexpr float kSelectedMarkerZ = -101.0f;

    struct Element {
        std::string nodeName;
        SG::ISceneNode* node = nullptr;
        QN::Vector2<float> position{0.0f, 0.0f};
        QN::Rect rect;
        uint8_t moving = 0;
        int32_t currentSlot = 0;
        std::vector<int32_t> correctSlots;
        float restZ = 0.0f;
        uint8_t placed = 0;
        float moveDistance = 0.0f;
        // Where it stood when the view first activated: its slot's place.
        QN::Vector2<float> home{0.0f, 0.0f};
        uint8_t homeKnown = 0;
    };
    struct Slot {
        int32_t number = 0;
        QN::Vector2<float> position{0.0f, 0.0f};
    };

    RightZoneViewExtension();

    void onActivate() override;
    void update(float dt) override;
    // Always 0: a click on an element reaches the view's triggers too.
    int32_t onMouseClick(const InputSnapshot& input) override;

    const std::vector<Element>& getElements() const { return mElements; }
    const std::vector<Slot>& getSlots() const { return mSlots; }
    int32_t getFirst() const { return mFirst; }
    int32_t getSecond() const { return mSecond; }
    const char* getLongFinishName() const { return mLongFinishName; }

protected:
    void readConfig(QN::XmlDataReader& reader) override;

private:
    static SG::ISceneNode* picture(const Element& element);
    static SG::ISceneNode* marker(const Element& element);
    void showSelected(Element& element);
    void select(int32_t index);
    void move(Element& element, float dt);
    bool testPlaced();

    char mLongFinishName[kLongFinishNameSize] = {};
    std::vector<Element> mElements;
    std::vector<Slot> mSlots;
    int32_t mFirst = -1;
    int32_t mSecond = -1;
};

}  // namespace HOG
