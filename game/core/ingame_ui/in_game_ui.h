// The heads-up interface of the game: the HUD window with its buttons, the item-added
// window, and the owner of every in-game screen.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "foundation/vector2.h"
#include "game_message_dispatcher.h"
#include "ui_commands.h"

namespace QN {
class FastSprite;
class UISprite;
class UIWidget;
}  // namespace QN

namespace SG {
class ISceneNode;
}

namespace HOG {

class AmuletsButton;
class HintPanel;
class InGameMenu;
class Inventory;
class InventoryPanelUI;
class LocationsMap;
class NotebookUI;
struct InputSnapshot;
struct InventoryItem;

// What the interface asks of the game it belongs to.
class InGameUIHost {
public:
    // The top view as the interface's buttons see it.
    struct TopView {
        bool exists = false;
        std::string name;
        int32_t type = 0;
        bool active = false;
        bool closesOnOutsideClick = false;
    };

    virtual ~InGameUIHost() = default;
    // Read under the view stack's lock.
    virtual TopView getTopView() = 0;
    virtual bool isBusy() const = 0;
    virtual bool isLockTimerRunning() const = 0;
    virtual int32_t getViewChangeLock() const = 0;
    virtual void raiseViewChangeLock() = 0;
    // Not below 0.
    virtual void lowerViewChangeLock() = 0;
    // False when the game refused it (view changes locked, no such view).
    virtual bool requestOpenView(const char* name) = 0;
    // Each modal screen holds its own share of the game's busy state.
    virtual void setBusy(uint8_t owner, bool busy) = 0;
    virtual void closeActiveView() = 0;
    // The carried object flies back and the held item is let go.
    virtual void dropHeldThings() = 0;
    // The top view's trigger 0, when it is an enabled, living transition, takes the player on.
    virtual void performBackTransition() = 0;
    virtual Inventory* getInventory() = 0;
    // The item's picture once the streamer has loaded it, else null.
    virtual QN::FastSprite* getItemSprite(const InventoryItem* item) = 0;
};

// The notebook and the locations map, which the interface reaches only through this seam
// (tests put their own in). The empty one has no screen open, takes no input and draws
// nothing.
class InGameScreens {
public:
    // What the interface draws of them, in its stacking order.
    enum Layer {
        kNotebook,
        kLocationsMap,
        kNotebookLoading,
        kNotebookTopParticle,
    };

    virtual ~InGameScreens() = default;
    virtual void update(float /*dt*/) {}
    virtual void render(Layer /*layer*/) {}
    virtual int processNotebookInput(const InputSnapshot& /*input*/) { return 0; }
    virtual int processMapInput(const InputSnapshot& /*input*/) { return 0; }
    virtual bool isNotebookOpen() const { return false; }
    virtual void setNotebookOpened(bool /*opened*/) {}
    virtual void closeNotebook() {}
    virtual bool isMapShown() const { return false; }
    virtual void openMap() {}
    virtual void closeMap() {}
    // The notebook's particles.
    virtual void setVisible(bool /*visible*/) {}
    virtual NotebookUI* getNotebook() { return nullptr; }
    virtual LocationsMap* getMap() { return nullptr; }
};

class InGameUI : public GameMessageListener {
public:
    static constexpr const char* kWindowScript = "ingame_ui";
    static constexpr const char* kWindowTable = "InGame";
    static constexpr const char* kItemWindowScript = "item_added_window_ui";
    static constexpr const char* kItemWindowTable = "ItemAddedWindow";
    // The HUD window's scene-node widget, whose scene holds the nodes the notebook and the
    // amulets button drive.
    static constexpr const char* kSceneWidget = "hud_scene";
    static constexpr const char* kBookButtonPath = "/root_group/book_btn_controller";
    static constexpr const char* kCasketButtonPath = "/root_group/casket_btn_controller";
    // The HUD's button over the casket node: there while the profile shows the casket.
    static constexpr const char* kCasketWidget = "casket_btn";
    // The HUD's button over the book node: there while the profile shows the book.
    static constexpr const char* kBookWidget = "book_btn";
    static constexpr uint8_t kEscapeKey = 27;

    // The host outlives the interface.
    explicit InGameUI(InGameUIHost& host);
    ~InGameUI() override;
    InGameUI(const InGameUI&) = delete;
    InGameUI& operator=(const InGameUI&) = delete;

    void update(float dt);
    // After the views, in a fixed stacking order, ending with the UI manager's own drawing.
    void render();
    // 1 when one of the screens took the input.
    int processInput(const InputSnapshot& input);
    void onMessage(const GameMessage& message) override;
    void setVisible(bool visible);

    // The HUD's commands.
    void menuClicked();
    void goBackwardButtonClicked();
    void closeItemAddedWindow();
    void notebookPushed();
    void hintClicked() {}
    void casketClicked();

    int32_t getCursorWish() const { return mCursorWish; }
    // Also made the game cursor manager's current cursor.
    void setCursorWish(int32_t type);
    bool isMenuOpen() const { return mMenuOpen != 0; }
    bool isInputLocked() const { return mInputLocked != 0; }
    void setInputLocked(bool locked) { mInputLocked = locked ? 1 : 0; }
    bool isItemWindowShown() const { return mItemWindowShown != 0; }
    InventoryItem* getKeptItem() const { return mKeptItem; }
    size_t getWaitingItemCount() const { return mWaitingItems.size(); }

    InventoryPanelUI* getInventoryPanel() const { return mInventoryPanel.get(); }
    HintPanel* getHintPanel() const { return mHintPanel.get(); }
    InGameMenu* getMenu() const { return mMenu.get(); }
    AmuletsButton* getAmuletsButton() const { return mAmulets.get(); }
    QN::UIWidget* getWindow() const { return mWindow; }
    QN::UIWidget* getItemAddedWindow() const { return mItemWindow; }
    QN::UISprite* getItemImage() const { return mItemImage; }
    SG::ISceneNode* getBookButtonNode() const { return mBookButton; }
    SG::ISceneNode* getCasketButtonNode() const { return mCasketButton; }

    // Replaces the notebook and the map (tests); null leaves none.
    void setScreens(std::unique_ptr<InGameScreens> screens);
    InGameScreens& getScreens() { return *mScreens; }

private:
    void showItemAddedWindow(const char* name);
    void layOutItemImage();
    bool isPointerOverItemWindow() const;
    bool isPointerOverHintWindow(const QN::Vector2<float>& pointer) const;
    void sendToOthers(GameMessage message);

    InGameUIHost& mHost;
    int32_t mCursorWish = 0;
    std::unique_ptr<InventoryPanelUI> mInventoryPanel;
    std::unique_ptr<HintPanel> mHintPanel;
    QN::UIWidget* mWindow = nullptr;
    QN::UIWidget* mItemWindow = nullptr;
    QN::UISprite* mItemImage = nullptr;
    InventoryItem* mKeptItem = nullptr;
    uint8_t mMenuOpen = 0;
    uint8_t mInputLocked = 0;
    uint8_t mItemWindowShown = 0;
    // Items added while the window shows another, shown in turn as it closes.
    std::deque<std::string> mWaitingItems;
    std::unique_ptr<InGameScreens> mScreens;
    std::unique_ptr<InGameMenu> mMenu;
    std::unique_ptr<AmuletsButton> mAmulets;
    SG::ISceneNode* mBookButton = nullptr;
    SG::ISceneNode* mCasketButton = nullptr;
    QN::UIWidget* mCasketWidget = nullptr;
    QN::UIWidget* mBookWidget = nullptr;
    bool mMenuMissingLogged = false;
    // The commands this interface registered, removed again once its windows are built.
    UICommandSet mCommands;
};

// A top-level window drawn only by its owner in the game's frame, or null (logged) when
// its script or table is missing.
QN::UIWidget* loadOwnerDrawnWindow(const char* script, const char* table);

// The current profile's notebook-button flag: the book is there to be opened.
bool isNotebookEnabledInProfile();

}  // namespace HOG
