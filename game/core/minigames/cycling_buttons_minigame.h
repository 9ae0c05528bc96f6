// The minigame of buttons that each cycle through a fixed number of positions when clicked;
// every configured combination of positions, once set, plays its animation and hides some
// nodes, and the puzzle is solved when each has been set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/rect.h"
#include "minigames/minigame_base.h"

namespace HOG {

class RPairesMinigameViewExtension : public MinigameViewExtension {
public:
    struct Button {
        std::string nodeName;
        SG::ISceneNode* node = nullptr;
        // From the configuration, in view coordinates.
        QN::Rect rect;
        int32_t position = 0;
        int32_t maxFrameID = 10;
        int32_t frameStep = 10;
    };
    struct Combination {
        std::vector<int32_t> values;
        std::vector<std::string> hideNames;
        std::vector<SG::ISceneNode*> hideNodes;
        SG::ISceneNode* animNode = nullptr;
        std::string animName;
        uint8_t done = 0;
    };

    RPairesMinigameViewExtension();

    // A left release on buttons' rectangles: each one at rest moves to its next position (1).
    int32_t onMouseClick(const InputSnapshot& input) override;

    const std::vector<Button>& getButtons() const { return mButtons; }
    const std::vector<Combination>& getCombinations() const { return mCombinations; }
    bool matches(const Combination& combination) const;

protected:
    void readConfig(QN::XmlDataReader& reader) override;
    void onSceneActivated(SG::ISceneNode* root) override;
    bool updateGame(float dt) override;

private:
    // The node by name on the scene, logged with the scene's name when it is missing.
    static SG::ISceneNode* lookUp(SG::ISceneNode* root, const std::string& name);

    std::vector<Button> mButtons;
    std::vector<Combination> mCombinations;
};

}  // namespace HOG
