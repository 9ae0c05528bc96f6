// The minigame of elements dragged onto zones that are opened by turning controls: a zone takes
// only its own element, and only while its two controls stand at the quarter turns it asks
// for. An element dropped anywhere else flies home along a curve. Solved when every zone holds
// its element.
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

class RightPlaceMinigameViewExtension : public MinigameViewExtension {
public:
    static constexpr size_t kNodeNameSize = 32;
    // An element this far from home draws above everything.
    static constexpr float kAwayFromHome = 5.0f;
    static constexpr float kAwayDepth = -100000.0f;
    // How far the flight home bows out from the straight line.
    static constexpr float kFlightBow = 150.0f;

    struct Control {
        std::string name;
        SG::ISceneNode* node = nullptr;
        QN::Rect rect;
        int32_t angleId = 0;
        float angle = 0.0f;
        uint8_t turning = 0;
        uint8_t locked = 0;
    };
    struct Element {
        std::string name;
        SG::ISceneNode* node = nullptr;
        QN::Rect rect;
        // Moves position home; bound to position, so an element never moves in memory once
        // the list is built.
        std::unique_ptr<QN::Animation> returnAnimation;
        QN::Vector2<float> position{0.0f, 0.0f};
        QN::Vector2<float> home{0.0f, 0.0f};
        uint8_t placed = 0;
        uint8_t dragged = 0;
        float restDepth = 0.0f;
    };
    struct Zone {
        QN::Rect rect;
        std::string firstControlName;
        std::string secondControlName;
        std::string elementName;
        int32_t firstAngleId = 0;
        int32_t secondAngleId = 0;
        // Places in the control list; -1 when the scene has no such control.
        int32_t firstControl = -1;
        int32_t secondControl = -1;
        uint8_t filled = 0;
    };

    RightPlaceMinigameViewExtension();

    // The OR of the controls' answer to a press and the elements' to a press, hold or release.
    int32_t onMouseClick(const InputSnapshot& input) override;
    void update(float dt) override;

    const std::vector<Control>& getControls() const { return mControls; }
    const std::vector<Element>& getElements() const { return mElements; }
    const std::vector<Zone>& getZones() const { return mZones; }
    float getControlsSpeed() const { return mControlsW; }
    int32_t getBlockFrame() const { return mBlockFrame; }
    bool isSolved() const;

protected:
    void readConfig(QN::XmlDataReader& reader) override;
    void onSceneActivated(SG::ISceneNode* root) override;

private:
    // The node that shows an element's size and depth: its first child, else itself.
    static SG::ISceneNode* face(SG::ISceneNode* node);
    // The children of the named node; null (and logged) when the scene lacks it.
    SG::ISceneNode* findParent(SG::ISceneNode* root, const char* name);
    void readControls(SG::ISceneNode* root);
    void readElements(SG::ISceneNode* root);
    void bindZoneControls();
    int32_t pressControls(const QN::Vector2<float>& point);
    int32_t stepElements(const InputSnapshot& input, const QN::Vector2<float>& point);
    void drop(Element& element, const QN::Vector2<float>& point);
    void flyHome(Element& element);
    void turnControls(float dt);
    void moveElements(float dt);

    uint8_t mBound = 0;
    char mControlsName[kNodeNameSize] = {};
    char mElementsName[kNodeNameSize] = {};
    char mPutSoundName[kNodeNameSize] = {};
    SG::ISceneNode* mPutSoundNode = nullptr;
    float mControlsW = 5.0f;
    int32_t mBlockFrame = 10;
    std::vector<Control> mControls;
    std::vector<Element> mElements;
    std::vector<Zone> mZones;
};

}  // namespace HOG
