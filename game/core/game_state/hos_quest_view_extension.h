// A staged task list on a view: each stage waits for one trigger of the view to finish its
// action, the panel shows the current stage's briefing, and the extension finishes once
// every stage is done.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game_message_dispatcher.h"
#include "game_state/view_extension.h"

namespace HOG {

class HosQuestViewExtension : public IViewExtension, public GameMessageListener {
public:
    struct Stage {
        std::string briefing;
        uint8_t done = 0;
        int32_t triggerId = 0;
    };

    // Joins the game's dispatcher.
    HosQuestViewExtension();
    ~HosQuestViewExtension() override;

    void render() override {}
    // The finish test.
    void update(float dt) override;
    // The stages are checked against the view's triggers at the first activation.
    void onActivate() override;
    void onDeactivate() override {}
    void onLoad() override {}
    void onUnload() override {}
    int32_t getKind() override { return static_cast<int32_t>(ViewExtensionKind::VEK_MINIGAME); }
    // The current stage's text; an empty one keeps the text before it. Null past the stages.
    const std::u16string* getBriefing() override;
    // "suspendable" and "stages" straight under the document element; a missing file
    // leaves no stages.
    void loadConfig(const char* configurationFile) override;
    // A trigger of this view that finished its action (messages 21 to 24).
    void onMessage(const GameMessage& message) override;

    // The current stage is done when triggerId is its trigger; the next one becomes current.
    void advance(int32_t triggerId);

    int32_t getCurrentStage() const { return mCurrent; }
    const std::vector<Stage>& getStages() const { return mStages; }

private:
    // Stages whose trigger the view lacks are logged and dropped, so none waits for ever.
    void checkStages();

    int32_t mCurrent = 0;
    std::vector<Stage> mStages;
    std::u16string mBriefing;
    uint8_t mStagesChecked = 0;
};

}  // namespace HOG
