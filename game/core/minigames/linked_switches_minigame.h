// The minigame of on/off switches: a click flips the switch under it and every switch it
// names as linked; the board is solved when every switch is on.
#pragma once

#include <string>
#include <vector>

#include "foundation/rect.h"
#include "minigames/minigame_base.h"

namespace HOG {

class LinkViewExtension : public MinigameViewExtension {
public:
    struct Switch {
        int32_t id = 0;
        std::string nodeName;
        SG::ISceneNode* node = nullptr;
        uint8_t on = 0;
        QN::Rect actionArea;
        std::vector<int32_t> links;
    };

    LinkViewExtension();

    // Takes the input that falls on a switch, a left release there flipping every switch
    // under the point until the finish starts; elsewhere the view's triggers get it.
    int32_t onMouseClick(const InputSnapshot& input) override;
    // The finish timer runs from the first solved frame; finishStarted is set then even
    // without a finish node.
    void update(float dt) override;

    const std::vector<Switch>& getSwitches() const { return mSwitches; }
    int32_t getOnFrame() const { return mOnFrame; }

protected:
    void readConfig(QN::XmlDataReader& reader) override;
    void onSceneActivated(SG::ISceneNode* root) override;

private:
    void flip(Switch& flipped);

    std::vector<Switch> mSwitches;
    int32_t mOnFrame = 10;
};

}  // namespace HOG
