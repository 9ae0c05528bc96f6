// A conversation played in a view: one marker of the view's scene per stage, shown in turn
// by clicks, the view's "next_btn" and "skip_btn", or the script; an action stage waits for
// the script. Past the last stage the view closes and the in-game interface comes back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game_state/view_extension.h"

namespace QN {
class UIWidget;
}

namespace SG {
class ISceneNode;
}

namespace HOG {

class DialogViewExtension : public IViewExtension {
public:
    static constexpr const char* kNextButton = "next_btn";
    static constexpr const char* kSkipButton = "skip_btn";

    struct Stage {
        std::string marker;
        uint8_t action = 0;
    };

    void render() override {}
    // While done, asks every frame for its view to close and the interface to come back.
    void update(float dt) override;
    // Hides the interface, binds the buttons, stops every marker and shows stage 0.
    void onActivate() override;
    void onDeactivate() override {}
    void onLoad() override {}
    void onUnload() override {}
    // 1 takes a click on a plain stage (a release advances it); 0 during an action stage.
    int32_t onMouseClick(const InputSnapshot& input) override;
    int32_t getKind() override { return static_cast<int32_t>(ViewExtensionKind::VEK_DIALOG); }
    const std::u16string* getBriefing() override { return &mBriefing; }
    // "DialogConfig" with "stages" of "marker" and "action"; a missing file leaves none.
    void loadConfig(const char* configurationFile) override;

    // The next stage; checkAction keeps an action stage (the button's way, not the script's).
    void next(bool checkAction);
    // To the last later action stage, or past the end when there is none.
    void skip();

    int32_t getCurrentStage() const { return mCurrent; }
    const std::vector<Stage>& getStages() const { return mStages; }
    bool isDone() const { return mDone != 0; }

private:
    bool isStage(int32_t index) const { return index >= 0 && index < static_cast<int32_t>(mStages.size()); }
    bool isPlainStage(int32_t index) const { return isStage(index) && mStages[static_cast<size_t>(index)].action == 0; }
    void show(int32_t index);
    void stop(int32_t index);
    void bindButtons();
    void updateSkipButton();
    // Stages whose marker the scene lacks are logged and dropped, so none waits for ever.
    void checkMarkers();

    std::u16string mBriefing;
    int32_t mCurrent = 0;
    std::vector<Stage> mStages;
    SG::ISceneNode* mScene = nullptr;
    QN::UIWidget* mUi = nullptr;
    QN::UIWidget* mNextButton = nullptr;
    QN::UIWidget* mSkipButton = nullptr;
    uint8_t mDone = 0;
    uint8_t mMarkersChecked = 0;
};

}  // namespace HOG
