// The difficulty choice: casual or hard. The main menu's starts a new game on OK; the
// ones inside the options windows only store the choice in the profile.
#pragma once

#include <cstdint>
#include <string>

#include "menus/menu_window_parts.h"
#include "ui_commands.h"

namespace QN {
class UICheckBox;
class UIWidget;
}  // namespace QN

namespace HOG {

class DifficultSelectionWindow {
public:
    DifficultSelectionWindow();
    ~DifficultSelectionWindow();
    DifficultSelectionWindow(const DifficultSelectionWindow&) = delete;
    DifficultSelectionWindow& operator=(const DifficultSelectionWindow&) = delete;

    void setTexts(const char* script, const char* table);
    void setPrefix(const std::string& prefix) { mPrefix = prefix; }
    const std::string& getPrefix() const { return mPrefix; }

    void load();
    void unload();
    // Called by the owner while shown: a release over a box's row picks it.
    void update();
    void show();
    // Binder prefix + "Hide".
    void hide();
    // Binder prefix + "OK".
    void confirm();

    bool isLoaded() const { return mLoaded != 0; }
    bool isShown() const { return mShown != 0; }
    void setShown(bool shown) { mShown = shown ? 1 : 0; }
    bool startsTheGame() const { return mStartsGame != 0; }
    void setStartsTheGame(bool starts) { mStartsGame = starts ? 1 : 0; }
    // 0 casual, 1 hard.
    uint8_t getChoice() const { return mChoice; }
    QN::UIWidget* getWindow() const { return mWindow; }
    QN::UICheckBox* getHardBox() const { return mHardBox; }
    QN::UICheckBox* getCasualBox() const { return mCasualBox; }
    const char* getScript() const { return mScript; }
    const char* getTable() const { return mTable; }

private:
    // Checks the chosen box, unchecks the other.
    void pick(uint8_t choice);

    QN::UIWidget* mWindow = nullptr;
    QN::UICheckBox* mHardBox = nullptr;
    QN::UICheckBox* mCasualBox = nullptr;
    uint8_t mChoice = 0;
    uint8_t mLoaded = 0;
    uint8_t mShown = 0;
    uint8_t mStartsGame = 1;
    std::string mPrefix;
    char mScript[128] = {};
    char mTable[128] = {};
    UICommandSet mBinders;
};

}  // namespace HOG
