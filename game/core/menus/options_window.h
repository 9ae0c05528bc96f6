// The options screen: three live volume sliders, full screen and system cursor (applied
// on close), the difficulty and the credits. One lives in the main menu, one in the game.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "menus/menu_window_parts.h"
#include "ui_commands.h"

namespace QN {
class UICheckBox;
class UIProgressBar;
class UIWidget;
}  // namespace QN

namespace SG {
class Marker;
}

namespace HOG {

class DifficultSelectionWindow;
class PlayerProfile;

class OptionsWindow {
public:
    static constexpr const char* kMainMenuPrefix = "MMOptions";
    static constexpr const char* kInGamePrefix = "IGOptions";

    OptionsWindow();
    ~OptionsWindow();
    OptionsWindow(const OptionsWindow&) = delete;
    OptionsWindow& operator=(const OptionsWindow&) = delete;

    // Longer texts are cut at 127 characters.
    void setTexts(const char* script, const char* table);
    void setPrefix(const std::string& prefix) { mPrefix = prefix; }
    const std::string& getPrefix() const { return mPrefix; }

    void load();
    void unload();
    void fillFromProfile();
    void update(float dt);
    void storeToProfile();
    // Binder prefix + "Hide".
    void close();
    // Binder prefix + "Authors".
    void showCredits();
    // Binder prefix + "Diff".
    void openDifficulty();
    // Drawn by the owner: the window, then its difficulty window when shown.
    void render();

    bool isLoaded() const { return mLoaded != 0; }
    // Loaded and its window visible.
    bool isShown() const;
    bool isOpenedFromMainMenu() const { return mFromMainMenu != 0; }
    void setOpenedFromMainMenu(bool fromMenu) { mFromMainMenu = fromMenu ? 1 : 0; }
    // Fill from the profile, hide at once and show again.
    void open();

    QN::UIWidget* getWindow() const { return mWindow; }
    QN::UIProgressBar* getMusicBar() const { return mMusicBar; }
    QN::UIProgressBar* getSoundsBar() const { return mSoundsBar; }
    QN::UIProgressBar* getAmbientBar() const { return mAmbientBar; }
    QN::UICheckBox* getFullScreenBox() const { return mFullScreenBox; }
    QN::UICheckBox* getSystemCursorBox() const { return mSystemCursorBox; }
    QN::UIWidget* getBlackQuad() const { return mBlackQuad; }
    DifficultSelectionWindow* getDifficultyWindow() const { return mDifficulty.get(); }
    const char* getScript() const { return mScript; }
    const char* getTable() const { return mTable; }

private:
    QN::UIWidget* mWindow = nullptr;
    QN::UIProgressBar* mMusicBar = nullptr;
    SG::Marker* mMusicMarker = nullptr;
    QN::UIProgressBar* mSoundsBar = nullptr;
    SG::Marker* mSoundsMarker = nullptr;
    QN::UIProgressBar* mAmbientBar = nullptr;
    SG::Marker* mAmbientMarker = nullptr;
    QN::UICheckBox* mFullScreenBox = nullptr;
    QN::UICheckBox* mSystemCursorBox = nullptr;
    QN::UIWidget* mBlackQuad = nullptr;
    char mScript[128] = {};
    char mTable[128] = {};
    uint8_t mLoaded = 0;
    uint8_t mFromMainMenu = 0;
    PlayerProfile* mProfile = nullptr;
    std::unique_ptr<DifficultSelectionWindow> mDifficulty;
    std::string mPrefix;
    int32_t mSoundsSample = -1;
    int32_t mAmbientSample = -1;
    float mSampleTimer = 0.0f;
    UICommandSet mBinders;
};

}  // namespace HOG
