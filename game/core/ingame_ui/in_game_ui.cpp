/*
 * Builds the HUD and passes frames, input and messages on to the notebook and map, the hint panel,
 * the inventory panel, the amulets button and the menu. An item's name arrives with
 * GMT_ITEM_ADDED, is shown in the item window or queued behind the one on show, and leaves as
 * GMT_ITEM_TO_PANEL when the window closes. processInput offers input to the screens in a fixed
 * order and handles Escape apart from them. The modal windows meet in the host's busy state, which
 * menuClicked tests before it opens the menu.
 */
#include "ingame_ui/in_game_ui.h"

#include <utility>

#include "drawing/fast_sprite.h"
#include "foundation/log_system.h"
#include "game.h"
#include "game_cursor_manager.h"
#include "ingame_ui/amulets_button.h"
#include "ingame_ui/hint_panel.h"
#include "ingame_ui/in_game_menu.h"
#include "ingame_ui/inventory_panel_behaviour.h"
#include "ingame_ui/inventory_panel_ui.h"
#include "input/input_manager.h"
#include "input/keyboard_device.h"
#include "inventory.h"
#include "inventory_item_factory.h"
#include "notebook_and_map/notebook_and_map_screens.h"
#include "profile_system.h"
#include "scene/scene_node.h"
#include "ui/text_manager.h"
#include "ui/ui_label.h"
#include "ui/ui_manager.h"
#include "ui/ui_scene_node.h"
#include "ui/ui_sprite.h"
#include "ui/ui_widget.h"

namespace HOG {

namespace {

// The HUD's commands, registered only while its windows are built, so that the binders
// serve exactly those windows.
const UICommand<InGameUI> kCommands[] = {
    {"closeItemAddedWindow", &InGameUI::closeItemAddedWindow},
    {"notebookPushed", &InGameUI::notebookPushed},
    {"hintClicked", &InGameUI::hintClicked},
    {"menuClicked", &InGameUI::menuClicked},
    {"goBackwardButtonClicked", &InGameUI::goBackwardButtonClicked},
    {"casketClicked", &InGameUI::casketClicked},
};

void renderWindow(QN::UIWidget* window) {
    if (window != nullptr) window->render(true);
}

}  // namespace

// Without a profile system or a current profile the answer is false, so the book widget stays
// hidden then.
bool isNotebookEnabledInProfile() {
    ProfileSystem* profiles = ProfileSystem::getInstancePtr();
    const PlayerProfile* profile = profiles != nullptr ? profiles->getCurrentProfile() : nullptr;
    return profile != nullptr && profile->mOptions.notebookButtonEnabled != 0;
}

// The caller keeps a plain pointer and hands it back to the UI manager's destroyWidget when done.
QN::UIWidget* loadOwnerDrawnWindow(const char* script, const char* table) {
    QN::UIManager* ui = QN::UIManager::getInstancePtr();
    if (ui == nullptr) return nullptr;
    // Without its script the game runs without that window.
    QN::UIWidget* window = ui->tryLoadUI(script, table, nullptr, "default");
    // Drawn by the interface in the game's frame only, never by another state's drawing.
    if (window != nullptr) window->setOwnerDrawn(true);
    return window;
}

// The order matters: the commands are registered before the windows load, and the windows are
// loaded before their widgets and scene nodes are looked up, since the notebook and the amulets
// button are handed those nodes. The empty screens in the initializer list keep mScreens from
// being null in the meantime.
InGameUI::InGameUI(InGameUIHost& host) : mHost(host), mScreens(std::make_unique<InGameScreens>()) {
    mCommands.add(this, kCommands);
    mWindow = loadOwnerDrawnWindow(kWindowScript, kWindowTable);
    mItemWindow = loadOwnerDrawnWindow(kItemWindowScript, kItemWindowTable);
    if (mWindow != nullptr) {
        mCasketWidget = mWindow->findChild(kCasketWidget);
        mBookWidget = mWindow->findChild(kBookWidget);
    }
    if (mItemWindow != nullptr) {
        mItemImage = dynamic_cast<QN::UISprite*>(mItemWindow->findChild("image"));
        if (mItemImage != nullptr) mItemImage->setScale(QN::Vector2<float>(1.0f, 1.0f));
    }
    // The scene is the HUD window's own, held by its scene-node widget.
    auto* sceneWidget = mWindow != nullptr ? dynamic_cast<QN::UISceneNode*>(mWindow->findChild(kSceneWidget)) : nullptr;
    // With no window, scene widget or scene, both nodes stay null and are passed on as null.
    if (SG::ISceneNode* scene = sceneWidget != nullptr ? sceneWidget->getNode() : nullptr) {
        mBookButton = scene->findByPath(kBookButtonPath);
        mCasketButton = scene->findByPath(kCasketButtonPath);
    }
    mScreens = std::make_unique<NotebookAndMapScreens>(mHost, mBookButton);
    mInventoryPanel = std::make_unique<InventoryPanelUI>(mHost.getInventory());
    mInventoryPanel->loadConfig();
    mHintPanel = std::make_unique<HintPanel>(&mHost);
    mHintPanel->setInGameUI(this);
    mHintPanel->loadConfig();
    // The menu gets this interface as its messenger, so its opened and closed messages go out
    // through this listener's dispatcher.
    mMenu = std::make_unique<InGameMenu>(mHost, *this);
    mMenu->loadConfig();
    mMenu->createWindows();
    if (mWindow != nullptr) mWindow->hideForcibly();
    if (mItemWindow != nullptr) mItemWindow->hideForcibly();
    // The callback captures this interface, which owns mAmulets and so outlives it.
    mAmulets = std::make_unique<AmuletsButton>(mCasketButton, mHost, [this]() { setVisible(true); });
    mAmulets->load();
    mCommands.removeAll();
}

InGameUI::~InGameUI() {
    if (QN::UIManager* ui = QN::UIManager::getInstancePtr()) {
        ui->destroyWidget(mWindow);
        ui->destroyWidget(mItemWindow);
    }
    mInventoryPanel.reset();
    mHintPanel.reset();
    mScreens.reset();
    mMenu.reset();
    mAmulets.reset();
    if (GameMessageDispatcher* dispatcher = getDispatcher()) dispatcher->removeListener(this);
}

// Null is turned into the empty screens because update, render and processInput use mScreens
// without a test.
void InGameUI::setScreens(std::unique_ptr<InGameScreens> screens) {
    mScreens = screens != nullptr ? std::move(screens) : std::make_unique<InGameScreens>();
}

// ---------------------------------------------------------------------------------------
// Frame

void InGameUI::update(float dt) {
    mScreens->update(dt);
    mHintPanel->update(dt);
    mInventoryPanel->update(dt);
    mAmulets->update(dt);
    mMenu->update(dt);
    // The demo's casket node has no appearing look of its own: its widget follows the flag.
    if (mCasketWidget != nullptr) mCasketWidget->setVisible(AmuletsButton::isEnabledInProfile());
    // Both flags are read again each frame, so a change in the profile shows at the next update
    // without a message.
    if (mBookWidget != nullptr) mBookWidget->setVisible(isNotebookEnabledInProfile());
    // Repeated each frame while an item is kept, because its picture may still be loading when the
    // window opens.
    if (mKeptItem != nullptr) layOutItemImage();
}

void InGameUI::render() {
    mScreens->render(InGameScreens::kNotebook);
    mScreens->render(InGameScreens::kLocationsMap);
    // The active behaviour is drawn in two passes: its body under the HUD window, and its overlay
    // after the panel's own window, so that it covers the panel.
    InventoryPanelBehaviour* behaviour = mInventoryPanel->getActiveBehaviour();
    if (behaviour != nullptr) behaviour->render();
    mScreens->render(InGameScreens::kNotebookLoading);
    renderWindow(mWindow);
    renderWindow(mHintPanel->getWindow());
    mScreens->render(InGameScreens::kNotebookTopParticle);
    renderWindow(mInventoryPanel->getWindow());
    if (behaviour != nullptr) behaviour->renderOverlay();
    mHintPanel->render();
    mAmulets->renderTotems();
    mMenu->render();
    // The item-added window over everything of the game's own, then the other windows not
    // drawn yet; the drawn marks are cleared for the next frame.
    renderWindow(mItemWindow);
    if (QN::UIManager* ui = QN::UIManager::getInstancePtr()) ui->render();
}

void InGameUI::setCursorWish(int32_t type) {
    // The wish is remembered even when there is no cursor manager to apply it.
    mCursorWish = type;
    if (GameCursorManager* cursors = GameCursorManager::getInstancePtr()) cursors->setCursor(type);
}

// ---------------------------------------------------------------------------------------
// Input

int InGameUI::processInput(const InputSnapshot& input) {
    int result = 0;
    // An open menu or the input lock shuts off the screens only; Escape and the closing of the
    // item window below still work, and the result is then 0.
    if (mMenuOpen == 0 && mInputLocked == 0) {
        const QN::Vector2<float> pointer(static_cast<float>(input.pointerX), static_cast<float>(input.pointerY));
        // The first taker ends the chain: notebook, map, hint window, then inventory panel. The
        // panel is not even asked while the notebook is open, and a pointer resting over the hint
        // window counts as taken without any click.
        const bool taken = mScreens->processNotebookInput(input) != 0 || mScreens->processMapInput(input) != 0 ||
                           isPointerOverHintWindow(pointer) ||
                           (!mScreens->isNotebookOpen() && mInventoryPanel->processInput(input) != 0);
        if (taken) {
            result = 1;
            setCursorWish(0);
        }
    }
    // Read from the keyboard itself: the snapshot is empty while the game is busy, and
    // Escape must still reach the menu.
    QN::InputManager* devices = QN::InputManager::getInstancePtr();
    const QN::KeyboardDevice* keyboard = devices != nullptr ? devices->getKeyboard() : nullptr;
    // The snapshot's key serves only when there is no keyboard device.
    const uint8_t released = keyboard != nullptr ? keyboard->getReleasedKey() : input.keyReleased;
    if (released == kEscapeKey) {
        // Escape works as a toggle: it closes a menu on show, and otherwise goes through
        // menuClicked and so through all its refusals.
        if (mMenu->isShown()) {
            mMenu->hideWindow();
        } else {
            menuClicked();
        }
    }
    if (mItemWindowShown != 0 && QN::isLeftButtonPressed() && !isPointerOverItemWindow()) closeItemAddedWindow();
    return result;
}

bool InGameUI::isPointerOverHintWindow(const QN::Vector2<float>& pointer) const {
    // Hidden with the HUD (a dialog), it leaves the corner to the view.
    QN::UIWidget* window = mHintPanel->getWindow();
    return window != nullptr && window->isVisible() && window->isVisibleFlag() && window->hitTest(pointer);
}

bool InGameUI::isPointerOverItemWindow() const {
    if (mItemWindow == nullptr) return false;
    // The live cursor is read instead of the snapshot, which is empty while the game is busy, as
    // it is while the item window is up.
    const QN::Vector2<int> pointer = QN::getCursorPosition();
    return mItemWindow->hitTest(QN::Vector2<float>(static_cast<float>(pointer.x), static_cast<float>(pointer.y)));
}

// ---------------------------------------------------------------------------------------
// Messages

void InGameUI::sendToOthers(GameMessage message) {
    // The message is taken by value, so the sender is stamped on a copy and the caller's own
    // message stays as it was.
    message.sender = this;
    sendMessage(message);
}

void InGameUI::onMessage(const GameMessage& message) {
    if (message.type == GMT_ITEM_ADDED) {
        // One item at a time: a second one waits for the first to fly to the panel.
        if (mItemWindow == nullptr) {
            // Nothing to show it in and nobody to close it: it goes on to the panel at once.
            Inventory* inventory = mHost.getInventory();
            // A name the inventory does not hold is dropped here without a message.
            auto found = findInventoryItem(inventory->begin(), inventory->end(), message.text);
            if (found != inventory->end()) sendToOthers(GameMessage::withObject(GMT_ITEM_TO_PANEL, *found));
        } else if (mItemWindowShown != 0) {
            // The name is copied into a string of its own, because it has to last until the window
            // closes, long after this message is gone.
            mWaitingItems.emplace_back(message.text);
        } else {
            showItemAddedWindow(message.text);
        }
    }
    mAmulets->onMessage(message);
    // The flag follows the messages, not the menu's methods, and it is what processInput tests
    // before it asks the screens.
    if (message.type == GMT_INGAME_MENU_OPENED) mMenuOpen = 1;
    if (message.type == GMT_INGAME_MENU_CLOSED) mMenuOpen = 0;
    if (message.type == GMT_VIEW_DEACTIVATED) {
        const std::string& location = mAmulets->getLocation();
        // The input lock is lifted once a view has been deactivated and the amulets' location is
        // the top view. An empty location matches nothing, so it cannot lift the lock by equalling
        // the empty name of a missing view.
        if (!location.empty() && mHost.getTopView().name == location) mInputLocked = 0;
    }
}

// Needs mItemWindow, which it uses without a test: onMessage calls it, or queues a name for later,
// only when the window exists.
void InGameUI::showItemAddedWindow(const char* name) {
    mItemWindowShown = 1;
    mItemWindow->show();
    if (mItemImage != nullptr) mItemImage->setVisible(true);
    Inventory* inventory = mHost.getInventory();
    auto found = findInventoryItem(inventory->begin(), inventory->end(), name);
    // An item not found leaves mKeptItem null, and update then lays out no picture.
    mKeptItem = found != inventory->end() ? *found : nullptr;
    if (auto* label = dynamic_cast<QN::UILabel*>(mItemWindow->findChild("itemName"))) {
        if (QN::TextManager* texts = QN::TextManager::getInstancePtr()) label->setWideText(texts->getText(name));
    }
    sendToOthers(GameMessage::withFlag(GMT_SHOW_INVENTORY_PANEL, 1));
    sendToOthers(GameMessage(GMT_DISABLE_INVENTORY_PANEL));
    // The item window has a busy share of its own, apart from the menu's, so ending one does not
    // end the other.
    mHost.setBusy(Game::kBusyItemWindow, true);
}

void InGameUI::layOutItemImage() {
    if (mItemImage == nullptr) return;
    QN::FastSprite* sprite = mHost.getItemSprite(mKeptItem);
    // The picture is not loaded yet; the next update tries again.
    if (sprite == nullptr) return;
    if (mItemImage->getSprite() != sprite) mItemImage->setSprite(sprite, false);
    sprite->setPosition(QN::Vector2<float>(0.0f, 0.0f));
    const QN::Vector2<float>& size = sprite->getSize();
    const QN::Vector2<float>& scale = sprite->getScale();
    // Shifts the image by half its scaled size, so that the picture is centred on the widget's
    // position. A sprite of 120 by 80 at scale 0.5 gets the offset -30, -20.
    mItemImage->setOffset(QN::Vector2<float>(-0.5f * size.x * scale.x, -0.5f * size.y * scale.y));
}

void InGameUI::closeItemAddedWindow() {
    mItemWindowShown = 0;
    if (mItemWindow != nullptr) {
        mItemWindow->hide();
        if (mItemImage != nullptr) mItemImage->setVisible(false);
        mHost.setBusy(Game::kBusyItemWindow, false);
        GameMessage flight(GMT_ITEM_TO_PANEL);
        if (mItemImage != nullptr) {
            // The flight starts where the picture stands. Without an image widget the message
            // keeps its default coordinates.
            const QN::Vector2<float> at = mItemImage->getAbsolutePosition();
            flight.x = at.x;
            flight.y = at.y;
        }
        flight.object = mKeptItem;
        sendToOthers(flight);
    }
    // Cleared after the flight message has taken the pointer; left set, it would make the next
    // update put the sprite back on the image.
    mKeptItem = nullptr;
    if (mItemImage != nullptr) mItemImage->setSprite(nullptr, false);
    // Each close shows one waiting item. With A on show and B and C waiting, closing A sends it to
    // the panel and opens B, closing B opens C, and only closing C leaves the window hidden and
    // its busy share released.
    if (!mWaitingItems.empty()) {
        // Copied before pop_front, which destroys the front string, while showItemAddedWindow
        // still reads its characters.
        const std::string next = mWaitingItems.front();
        mWaitingItems.pop_front();
        showItemAddedWindow(next.c_str());
    }
}

// ---------------------------------------------------------------------------------------
// Visibility and commands

void InGameUI::setVisible(bool visible) {
    // The item-added window and the menu are left out, so hiding the HUD does not hide them.
    if (QN::UIWidget* panel = mInventoryPanel->getWindow()) panel->setVisible(visible);
    if (InventoryPanelBehaviour* behaviour = mInventoryPanel->getActiveBehaviour()) behaviour->setVisible(visible);
    if (mWindow != nullptr) mWindow->setVisible(visible);
    if (QN::UIWidget* hint = mHintPanel->getWindow()) hint->setVisible(visible);
    mScreens->setVisible(visible);
}

void InGameUI::menuClicked() {
    const InGameUIHost::TopView top = mHost.getTopView();
    // The menu opens only over an existing, active top view, with no modal screen holding the game
    // busy and no lock timer running. An open menu holds a busy share itself, so a second click is
    // refused here.
    if (!top.exists || !top.active || mHost.isBusy() || mHost.isLockTimerRunning()) return;
    if (!mMenu->hasWindows()) {
        // Without its window nothing may hold the game: nothing could close it.
        if (!mMenuMissingLogged) QN::log("InGameUI: there is no in-game menu to open");
        // Keeps the log to one line, however often the button or Escape is pressed.
        mMenuMissingLogged = true;
        return;
    }
    mMenu->open();
}

void InGameUI::goBackwardButtonClicked() {
    const InGameUIHost::TopView top = mHost.getTopView();
    if (!top.exists) return;
    // One click closes one thing, the notebook before the map and both before any view. With the
    // notebook open over a close-up, the first click closes the notebook and the second goes to
    // the close-up.
    if (mScreens->isNotebookOpen()) {
        mScreens->closeNotebook();
    } else if (mScreens->isMapShown()) {
        mScreens->closeMap();
    } else if (top.name == "progressamulets") {
        mHost.closeActiveView();
    } else if (top.type == Game::kCloseUpViewType) {
        // A close-up that does not close on an outside click, or a view change lock above 0, makes
        // the click do nothing; it does not fall through to the back transition.
        if (top.closesOnOutsideClick && mHost.getViewChangeLock() <= 0) {
            // What the player holds is let go while the close-up is still the active view.
            mHost.dropHeldThings();
            mHost.closeActiveView();
        }
    } else {
        mHost.performBackTransition();
    }
}

void InGameUI::notebookPushed() { mScreens->setNotebookOpened(!mScreens->isNotebookOpen()); }

void InGameUI::casketClicked() {
    // A casket the story has not shown yet takes no click.
    if (!AmuletsButton::isEnabledInProfile()) return;
    // The same click opens and closes, by asking for the opposite of the current state.
    mAmulets->setOpened(!mAmulets->isOpen());
}

}  // namespace HOG
