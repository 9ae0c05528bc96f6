// The hint button of the HUD with its recharge gauge and the map button beside it; the
// search for the nearest thing worth doing; and the visual answer to a hint: ribbons of
// light to the target, a flash where they arrive, and a camera pan toward it. While a
// minigame is in effect the same button reads "SKIP" and asks the minigame to skip itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/vector2.h"
#include "game_message.h"
#include "scene/marker.h"
#include "ui_commands.h"

namespace QN {
class UIWidget;
}

namespace SG {
class TextSceneNode;
}

namespace HOG {

class HintRibbons;
struct HintRibbonsConfig;
class IBaseAreaTrigger;
class InGameUI;
class InGameUIHost;
class View;
class ViewFactory;

enum HintType : int32_t {
    HT_HINT_NOT_AVAIL = 0,
    // The trigger is in the current view and can be used now.
    HT_DO_ACTION = 1,
    // The trigger is elsewhere: go through the entrance trigger first.
    HT_CHANGE_LOCATION = 2,
    // The way on leads out of the current close-up.
    HT_CLOSE_CLOSEUP = 3,
};

struct HintInfo {
    IBaseAreaTrigger* trigger = nullptr;
    // The first transition taken from the start view.
    IBaseAreaTrigger* entranceTrigger = nullptr;
    HintType type = HT_HINT_NOT_AVAIL;
    View* view = nullptr;
    // All bits set while nothing was found.
    uint32_t depth = 0xFFFFFFFFu;
    // The first view entered from the start view.
    View* entranceView = nullptr;
    View* startView = nullptr;
};

// What the search reads of the game. Without one set, the running Game answers.
class HintWorld {
public:
    virtual ~HintWorld() = default;
    // The view stack, bottom first, copied under the stack's lock.
    virtual std::vector<View*> copyViewStack() = 0;
    // The view database, or null.
    virtual ViewFactory* getViewFactory() = 0;
};

class HintPanel : public SG::MarkerListener {
public:
    static constexpr const char* kConfigName = "hint_config_xml";
    static constexpr const char* kWindowScript = "hint_panel_ui";
    static constexpr const char* kWindowTable = "HintPanel";
    static constexpr const char* kProgressPath = "/root_group/hint_progress";
    static constexpr const char* kButtonPath = "/root_group/hint_btn_controller";
    static constexpr const char* kCaptionPath = "/root_group/hint_btn_controller/hint_btn/caption";
    static constexpr const char* kMapButtonPath = "/root_group/map_button_controller";

    // Builds nothing; loadConfig reads the configuration and builds the window. The host
    // outlives the panel; a null world is the running game.
    explicit HintPanel(InGameUIHost* host = nullptr, HintWorld* world = nullptr);
    ~HintPanel() override;
    HintPanel(const HintPanel&) = delete;
    HintPanel& operator=(const HintPanel&) = delete;

    // "hint_config_xml", the window, its scene's nodes and markers, the ribbons.
    void loadConfig();
    void update(float dt);
    void onMessage(const GameMessage& message);
    void onMarkerFinished(SG::Marker* marker) override;
    // The ribbons and flashes, by the HUD.
    void render();
    bool isSkipMode();

    // The binders' actions.
    void hintBtnClicked();
    void mapBtnClicked();
    void backBtnClicked();

    // The search. 1 when no hint was found, 0 when info.trigger is set.
    int findHint(HintInfo& info);
    void searchViewForHint(View* view, HintInfo& info, uint32_t depth, View* entranceView,
                           IBaseAreaTrigger* entranceTrigger, bool escaping);
    static void logHintInfo(const HintInfo& info, double seconds);
    // 10000 - base x f - trigger id; a lower key ranks higher.
    static int32_t priorityKey(IBaseAreaTrigger* trigger, ViewFactory* views);
    // The running game, which a panel made without a world reads.
    static HintWorld& gameWorld();

    // The scene point P of the hint: 0 nothing to aim at, 1 a point in the scene, 2 also a
    // point for the slot ribbons.
    int aimAtTarget(QN::Vector2<float>& slotPoint, const HintInfo& info, QN::Vector2<float>& point);

    // The owner, whose inventory panel, screens and back button the panel uses; may be null.
    void setInGameUI(InGameUI* ui) { mUI = ui; }
    // The story's call that enables the map button.
    void showMapButton();

    void setWorld(HintWorld* world);
    HintWorld& getWorld() const { return *mWorld; }

    QN::UIWidget* getWindow() const { return mWindow; }
    float getCharge() const { return mCharge; }
    float getSkipCharge() const { return mSkipCharge; }
    float getShownCharge() const { return mShownCharge; }
    bool isCharged() const { return mCharged != 0; }
    bool getSkipModeFlag() const { return mSkipMode != 0; }
    // The charge back to 0 (leaving the game).
    void resetCharge();
    HintRibbons* getSceneRibbons() const { return mSceneRibbons.get(); }
    HintRibbons* getSlotRibbons() const { return mSlotRibbons.get(); }
    bool isSlotTarget() const { return mSlotTarget != 0; }
    const QN::Vector2<float>& getSlotPoint() const { return mSlotPoint; }
    float getSlotTimer() const { return mSlotTimer; }
    int getSlotIndex() const { return mSlotIndex; }
    float getDisableTime() const { return mDisableTime; }
    float getDisableTimeHard() const { return mDisableTimeHard; }
    float getMinigameDisableTime() const { return mMinigameDisableTime; }
    float getMinigameDisableTimeHard() const { return mMinigameDisableTimeHard; }

    const HintRibbonsConfig& getRibbonsConfig() const { return *mRibbonsConfig; }
    const std::string& getClickNode() const { return mClickNode; }
    SG::Marker* getProgressMarker() const { return mProgressMarker; }
    SG::Marker* getButtonOpenMarker() const { return mButtonOpen; }
    SG::Marker* getButtonCloseMarker() const { return mButtonClose; }
    SG::Marker* getMapAppearMarker() const { return mMapAppear; }
    SG::Marker* getMapOpenMarker() const { return mMapOpen; }
    SG::Marker* getMapCloseMarker() const { return mMapClose; }
    SG::TextSceneNode* getCaption() const { return mCaption; }
    // The seconds the gauge needs now: by SKIP mode and the profile's hard mode.
    float getChargeLimit() const;

    static constexpr float kRibbonStartX = 1520.0f;
    static constexpr float kRibbonStartY = 917.0f;
    // How long the inventory panel stays in after a hint that points into it.
    static constexpr float kPanelHoldTime = 9.0f;
    static constexpr float kCameraTime = 0.25f;

private:
    // The top of the view stack, or null.
    View* getTopView();
    void readConfig();
    void findSceneParts();
    // The button used up: it charges again from empty.
    void spendCharge();
    void stopRibbons();
    // The inventory panel's own disappear time, once the hint that held it in is over.
    void releasePanelHold();

    InGameUI* mUI = nullptr;
    std::unique_ptr<HintRibbonsConfig> mRibbonsConfig;
    SG::TextSceneNode* mCaption = nullptr;
    uint8_t mPanelHeld = 0;
    float mPanelDisappearTime = 0.0f;
    InGameUIHost* mHost = nullptr;
    HintWorld* mWorld = nullptr;
    QN::UIWidget* mWindow = nullptr;
    float mDisableTime = 1.0f;
    float mDisableTimeHard = 1.0f;
    float mMinigameDisableTime = 1.0f;
    float mMinigameDisableTimeHard = 1.0f;
    float mCharge = 0.0f;
    float mSkipCharge = 0.0f;
    float mShownCharge = 0.0f;
    uint8_t mCharged = 0;
    uint8_t mSkipMode = 0;
    SG::Marker* mProgressMarker = nullptr;
    float mProgressDuration = 0.0f;
    SG::Marker* mButtonOpen = nullptr;
    SG::Marker* mButtonClose = nullptr;
    SG::Marker* mMapAppear = nullptr;
    SG::Marker* mMapOpen = nullptr;
    SG::Marker* mMapClose = nullptr;
    std::unique_ptr<HintRibbons> mSceneRibbons;
    std::unique_ptr<HintRibbons> mSlotRibbons;
    uint8_t mSlotTarget = 0;
    QN::Vector2<float> mRibbonStart{kRibbonStartX, kRibbonStartY};
    QN::Vector2<float> mSlotPoint{0.0f, 0.0f};
    float mSlotTimer = 2.0f;
    float mSlotDelay = 1.0f;
    int mSlotIndex = -1;
    std::string mClickNode;
    int mHintSound = -1;
    UICommandSet mCommands;
};

}  // namespace HOG
