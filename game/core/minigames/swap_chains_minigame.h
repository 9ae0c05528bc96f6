// The minigame of elements on targets: two selected elements glide to each other's target,
// and each target shows, through its add node, a frame that depends on the element on it.
// Solved when every target shows the correct frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/rect.h"
#include "foundation/vector2.h"
#include "minigames/minigame_base.h"

namespace HOG {

class ChainsMinigameViewExtension : public MinigameViewExtension {
public:
    static constexpr size_t kLongFinishNameSize = 64;
    static constexpr size_t kEndMoveSoundNameSize = 16;

    struct Target {
        std::string nodeName;
        SG::ISceneNode* node = nullptr;
        std::string addNodeName;
        SG::ISceneNode* addNode = nullptr;
        int32_t element = -1;
        int32_t currentFrame = 0;
        // The add node's frame for each element, by the element's place in the file.
        std::vector<int32_t> elementsFrame;
    };
    struct Element {
        std::string nodeName;
        SG::ISceneNode* node = nullptr;
        QN::Rect hitRect;
        QN::Vector2<float> startPosition{-100.0f, -100.0f};
        uint8_t moving = 0;
        int32_t targetIndex = 0;
        // Its entry in every target's elementsFrame: its place in the file, kept when an
        // element before it was refused.
        int32_t frameIndex = 0;
    };

    ChainsMinigameViewExtension();

    void loadConfig(const char* configurationFile) override;
    void onActivate() override;
    void update(float dt) override;
    int32_t onMouseClick(const InputSnapshot& input) override;

    const std::vector<Target>& getTargets() const { return mTargets; }
    const std::vector<Element>& getElements() const { return mElements; }
    int32_t getFirst() const { return mFirst; }
    int32_t getSecond() const { return mSecond; }
    int32_t getSelectFrame() const { return mSelectFrame; }
    int32_t getCorrectFrame() const { return mCorrectFrame; }
    float getMoveTime() const { return mMoveTime; }
    const char* getEndMoveSoundName() const { return mEndMoveSoundName; }
    bool isSolved() const;

protected:
    void readConfig(QN::XmlDataReader& reader) override;

private:
    void select(int32_t index);
    void deselect();
    void move(int32_t& slot, float dt);
    static void restart(SG::ISceneNode* node);

    char mLongFinishName[kLongFinishNameSize] = {};
    int32_t mSelectFrame = 10;
    std::vector<Target> mTargets;
    std::vector<Element> mElements;
    int32_t mFirst = -1;
    int32_t mSecond = -1;
    float mMoveTime = 1.0f;
    int32_t mCorrectFrame = 100;
    char mEndMoveSoundName[kEndMoveSoundNameSize] = {};
    SG::ISceneNode* mEndMoveSoundNode = nullptr;
    std::string mConfigName;
};

}  // namespace HOG
