/*
 * Shows a minigame's briefing in an element of the inventory panel and in an optional window of
 * its own. loadConfig finds the widgets and leaves them hidden, and activate and deactivate show
 * and hide the element. Messages track the current view extension, whose text goes to both labels.
 * While the window is open it holds a busy flag on the game, so the paths that change or drop the
 * extension close the window first.
 */
#include "ingame_ui/brief_panel_behaviour.h"

#include "data_readers/xml_data_reader.h"
#include "game.h"
#include "game_state/view_extension.h"
#include "ingame_ui/inventory_panel_ui.h"
#include "ui/ui_label.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace HOG {

namespace {

void setLabelText(QN::UIWidget* widget, const std::u16string& text) {
    // The type check guards the cast: the widget is found by a configured name and need not be a
    // label.
    if (widget != nullptr && widget->getType() == QN::UIWidget::kTypeLabel) {
        static_cast<QN::UILabel*>(widget)->setWideText(text);
    }
}

void setShown(QN::UIWidget* widget, bool visible) {
    if (widget != nullptr) widget->setVisible(visible);
}

}  // namespace

BriefPanelBehaviour::~BriefPanelBehaviour() {
    if (mBriefWindow == nullptr) return;
    // Closing comes before destroying so that the busy flag of an open window is released; mPanel
    // must still be alive then.
    closeBriefWindow();
    if (auto* ui = QN::UIManager::getInstancePtr()) ui->destroyWidget(mBriefWindow);
}

bool BriefPanelBehaviour::loadConfig(const char* configName) {
    QN::XmlDataReader reader;
    if (!openConfig(reader, configName, "MinigameBriefPanelBehaviour")) return false;
    std::string elementName;
    std::string textName;
    std::string windowScript;
    std::string windowTable;
    std::string windowText;
    bool canDisappear = false;
    bool overrideShown = false;
    bool forcedShown = false;
    reader.getString("UIElement", &elementName);
    reader.getString("UIText", &textName);
    reader.getBool("canDisappear", &canDisappear);
    reader.getString("UIBriefWindowFile", &windowScript);
    reader.getString("UIBriefWindowTable", &windowTable);
    reader.getString("UIBriefWindowText", &windowText);
    reader.getBool("overridePanelVisibleState", &overrideShown);
    reader.getBool("panelVisibleState", &forcedShown);
    mCanDisappear = canDisappear ? 1 : 0;
    mOverridePanelVisibleState = overrideShown ? 1 : 0;
    mPanelVisibleState = forcedShown ? 1 : 0;

    QN::UIWidget* window = mPanel != nullptr ? mPanel->getWindow() : nullptr;
    mElement = window != nullptr ? window->findChild(elementName) : nullptr;
    // Without the element the behaviour fails to load, and activate does nothing. A missing brief
    // window is no failure: its pointers stay null and are skipped.
    if (mElement == nullptr) return false;
    mTextLabel = mElement->findChild(textName);
    mElement->hideForcibly();
    // The panel's window shows its children with it: out of sight until activated.
    mElement->setVisible(false);

    auto* ui = QN::UIManager::getInstancePtr();
    if (ui != nullptr && !windowScript.empty())
        mBriefWindow = ui->tryLoadUI(windowScript, windowTable, nullptr, "default");
    if (mBriefWindow != nullptr) {
        mBriefTextLabel = mBriefWindow->findChild(windowText);
        mBriefWindow->hideForcibly();
    }
    return true;
}

void BriefPanelBehaviour::activate() {
    if (mElement == nullptr) return;
    mPanel->setShown(true);
    mPanel->setAutoHide(mCanDisappear != 0);
    mElement->setVisible(true);
    // Forced into the hidden state first, so that show() starts from there whatever state the
    // element was in.
    mElement->hideForcibly();
    mElement->show();
    mRememberedShown = mPanel->isShown() ? 1 : 0;
}

void BriefPanelBehaviour::deactivate() {
    // Done before the element check, so the window closes and the extension is forgotten even when
    // no element was found.
    closeBriefWindow();
    mExtension = nullptr;
    if (mElement == nullptr) return;
    mElement->hide();
    mElement->setVisible(false);
    mPanel->setShown(mRememberedShown != 0);
}

void BriefPanelBehaviour::update(float /*dt*/) {
    // Applied again on each update, so the configured state wins over whatever activate or other
    // code set in between.
    if (mOverridePanelVisibleState != 0 && mPanel != nullptr) mPanel->setShown(mPanelVisibleState != 0);
}

void BriefPanelBehaviour::onMessage(const GameMessage& message) {
    switch (message.type) {
    case GMT_VIEW_EXTENSION_CHANGED: {
        auto* extension = static_cast<IViewExtension*>(message.object);
        // A window left open over another minigame, or none, would hold the game busy.
        if (extension != mExtension) closeBriefWindow();
        mExtension = extension;
        const std::u16string* briefing = extension != nullptr ? extension->getBriefing() : nullptr;
        // An extension without a briefing leaves the previous text in the labels. The same
        // extension sent again refreshes the text and keeps an open window open.
        if (briefing != nullptr) setBriefing(*briefing);
        break;
    }
    case GMT_VIEW_DEACTIVATED:
        // The message carries the view being left; another view's leaving, such as that of a
        // close-up, changes nothing here.
        if (mExtension != nullptr && mExtension->mView == message.object) {
            closeBriefWindow();
            mExtension = nullptr;
        }
        break;
    default:
        break;
    }
}

void BriefPanelBehaviour::setBriefing(const std::u16string& text) {
    setLabelText(mTextLabel, text);
    setLabelText(mBriefTextLabel, text);
}

// Changes visibility only: mWindowOpen and the busy flag stay as they are.
void BriefPanelBehaviour::setVisible(bool visible) {
    setShown(mElement, visible);
    setShown(mBriefWindow, visible);
    setShown(mTextLabel, visible);
    setShown(mBriefTextLabel, visible);
}

void BriefPanelBehaviour::showBriefWindow() {
    // Without a window the game must not be made busy, because closeBriefWindow returns early too
    // and would not release it.
    if (mBriefWindow == nullptr) return;
    mPanel->getGameAccess().setBusy(Game::kBusyBriefWindow, true);
    mWindowOpen = 1;
    mBriefWindow->show();
}

void BriefPanelBehaviour::closeBriefWindow() {
    if (mBriefWindow == nullptr) return;
    mBriefWindow->hideForcibly();
    // The busy flag is released once per opening, so repeated closes, as from deactivate and then
    // the destructor, only hide the window again.
    if (mWindowOpen == 0) return;
    mWindowOpen = 0;
    mPanel->getGameAccess().setBusy(Game::kBusyBriefWindow, false);
}

}  // namespace HOG
