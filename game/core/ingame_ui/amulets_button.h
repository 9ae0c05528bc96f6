// The casket button of the HUD: it opens the amulets location after its opening animation,
// appears and disappears for the story, and shows the totem scenes in a small window that
// opens the amulets location by itself after a while.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game_message.h"
#include "scene/marker.h"

namespace SG {
class ISceneNode;
}

namespace HOG {

class InGameUIHost;

class AmuletsButton : public SG::MarkerListener {
public:
    static constexpr const char* kConfigName = "amulets_button_config_xml";
    static constexpr const char* kTotemsScene = "window_totems_xml";
    static constexpr const char* kTotemsGroup = "totems";
    static constexpr float kAutoOpenDelay = 4.0f;

    struct TotemEntry {
        SG::ISceneNode* node = nullptr;
        std::string name;
        uint8_t play = 0;
    };

    // The node is the HUD scene's and may be null; showHud shows the HUD again.
    AmuletsButton(SG::ISceneNode* node, InGameUIHost& host, std::function<void()> showHud);
    ~AmuletsButton() override;
    AmuletsButton(const AmuletsButton&) = delete;
    AmuletsButton& operator=(const AmuletsButton&) = delete;

    // The configuration, the markers and the totems scene.
    void load();

    void setOpened(bool wanted);
    void open();
    void disappear();
    // False when there is no appearing animation (the flag is then set at once).
    bool appear();
    // The script's open: as the click, but not through the toggle.
    void openAmulets();
    void setAmuletScenePlay(const char* name, bool flag);
    void onMarkerFinished(SG::Marker* marker) override;
    void onMessage(const GameMessage& message);
    // The totems scene and the auto-open timer.
    void update(float dt);
    void renderTotems();

    // The profile's flag: the button is there to be clicked.
    static bool isEnabledInProfile();
    bool isOpen() const { return mOpen != 0; }
    bool isDisabled() const { return mDisabled != 0; }
    bool isAutoOpenArmed() const { return mAutoOpenArmed != 0; }
    float getAutoOpenTime() const { return mAutoOpenTime; }
    const std::string& getLocation() const { return mLocation; }
    const std::vector<TotemEntry>& getTotems() const { return mTotems; }
    SG::ISceneNode* getTotemsScene() const { return mTotemsScene; }
    SG::Marker* getOpeningMarker() const { return mOpeningMarker; }

private:
    static void setProfileFlag(bool enabled);
    // Every totem's play flag cleared and its node stopped, then the opening animation.
    void startOpening();
    void startClosing();

    SG::ISceneNode* mNode = nullptr;
    SG::Marker* mOpeningMarker = nullptr;
    SG::Marker* mClosingMarker = nullptr;
    SG::Marker* mAppearingMarker = nullptr;
    SG::Marker* mDisappearingMarker = nullptr;
    std::string mLocation;
    uint8_t mDisabled = 0;
    uint8_t mOpen = 0;
    std::vector<TotemEntry> mTotems;
    SG::ISceneNode* mTotemsScene = nullptr;
    uint8_t mTotemShown = 0;
    uint8_t mAutoOpenArmed = 0;
    float mAutoOpenTime = 0.0f;
    float mAutoOpenDelay = kAutoOpenDelay;
    InGameUIHost& mHost;
    std::function<void()> mShowHud;
};

}  // namespace HOG
