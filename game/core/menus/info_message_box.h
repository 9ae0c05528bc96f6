// The main menu's one-button message box.
#pragma once

#include <cstdint>

#include "ui_commands.h"

namespace QN {
class UIWidget;
}  // namespace QN

namespace SG {
class TextSceneNode;
}

namespace HOG {

class InfoMessageBox {
public:
    static constexpr const char* kScript = "info_message_ui";
    static constexpr const char* kTable = "InfoMessageBox";

    // Registers "infoMessageBox_btnOkClicked".
    InfoMessageBox();
    ~InfoMessageBox();
    InfoMessageBox(const InfoMessageBox&) = delete;
    InfoMessageBox& operator=(const InfoMessageBox&) = delete;

    void load();
    void unload();
    // The text key's translation in the box, shown at once.
    void showMessage(const char* key);
    // "infoMessageBox_btnOkClicked".
    void okClicked();
    void render();

    bool isClosed() const { return mClosed != 0; }
    void setClosed(bool closed) { mClosed = closed ? 1 : 0; }
    QN::UIWidget* getWindow() const { return mWindow; }
    SG::TextSceneNode* getTextNode() const { return mText; }

private:
    QN::UIWidget* mWindow = nullptr;
    SG::TextSceneNode* mText = nullptr;
    uint8_t mClosed = 0;
    // Null when another component had the name first.
    UICommandSet mBinders;
};

}  // namespace HOG
