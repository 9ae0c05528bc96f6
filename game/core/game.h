// The game world's state: the owner of the world and its frame.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cut_scene.h"
#include "game_cursor_manager.h"
#include "game_lua_state.h"
#include "game_message_dispatcher.h"
#include "game_state/view_effect.h"
#include "game_state/trigger_visualizer.h"
#include "game_state/trigger_world.h"
#include "game_state/view_host.h"
#include "game_task_manager.h"
#include "i_app_state.h"
#include "ingame_ui/ui_message_manager.h"
#include "ingame_ui/in_game_ui.h"
#include "inventory.h"
#include "inventory_item_factory.h"
#include "lua_api/lua_api_targets.h"
#include "script_views.h"
#include "foundation/function.h"
#include "foundation/mutex.h"
#include "profile_system.h"
#include "scene_state_journal.h"
#include "foundation/singleton.h"
#include "foundation/vector2.h"
#include "view_streamer.h"

namespace QN {
class ILexBinder;
class Sprite;
class UIWidget;
}

namespace HOG {

class HOSItemDisapperenceEffectManager;
class IBaseAreaTrigger;
class MusicPlayer;
class NotebookUI;
class ObjectsListPanelBehaviour;
class View;
class ViewFactory;
class ViewStreamer;
struct InventoryItem;

// One frame's input, 27 bytes, copied by value. All zero means no input.
#pragma pack(push, 1)
struct InputSnapshot {
    // Workspace coordinates; press is where the left button went down.
    int32_t pointerX = 0;
    int32_t pointerY = 0;
    int32_t pressX = 0;
    int32_t pressY = 0;
    uint8_t leftPressed = 0;
    uint8_t leftReleased = 0;
    uint8_t leftDown = 0;
    uint8_t rightPressed = 0;
    uint8_t rightReleased = 0;
    uint8_t rightDown = 0;
    // Key codes, 0 none.
    uint8_t keyDown = 0;
    uint8_t keyPressed = 0;
    uint8_t keyReleased = 0;
    // 1 when any of the nine button and key bytes is non-zero.
    uint8_t anyInput = 0;
    // 1 in every captured snapshot.
    uint8_t valid = 0;

    // A captured snapshot from the pointer, its six button bytes and the three key codes.
    static InputSnapshot make(int32_t pointerX, int32_t pointerY, int32_t pressX, int32_t pressY,
                              const uint8_t buttons[6], const uint8_t keys[3]);
    // The input manager's state of this frame; empty when there is no input manager.
    static InputSnapshot capture();
};
#pragma pack(pop)
static_assert(sizeof(InputSnapshot) == 27, "the input snapshot is 27 bytes");

// A countdown in seconds that holds still while the game's busy byte is set.
class LockTimer {
public:
    static constexpr float kEpsilon = 1.1920929e-7f;

    explicit LockTimer(const uint8_t* busy) : mBusy(busy) {}

    // Counts down by dt unless busy; never below 0.
    void update(float dt);
    void raise(float seconds) { mSeconds += seconds; }
    void reset() { mSeconds = 0.0f; }
    float get() const { return mSeconds; }
    bool isRunning() const { return mSeconds >= kEpsilon; }

private:
    const uint8_t* mBusy;
    float mSeconds = 0.0f;
};

// What the frame asks of the views on its stack. The Game answers it with the views
// themselves unless another access is set.
class GameViewAccess {
public:
    virtual ~GameViewAccess() = default;
    // 1 is a close-up.
    virtual int32_t getType(const View* view) const = 0;
    virtual bool isLoaded(const View* view) const = 0;
    virtual bool isActive(const View* view) const = 0;
    virtual void update(View* view, float dt) = 0;
    // One view of the visible set with its zoom, stencil mask, passes and window.
    virtual void draw(View* view, bool isTop) = 0;
    // A stand-in set of views takes no pointer and has no scenes to stop.
    virtual bool containsPoint(const View* /*view*/, const QN::Vector2<float>& /*point*/) const { return false; }
    virtual void stopScene(View* /*view*/) {}
};

// What a view does with the input that reached it. The game hands it to the view's own
// input handling and carried object unless another is set.
class GameViewInput {
public:
    virtual ~GameViewInput() = default;
    // 0 nothing happened, 1 handled, 2 released over no trigger.
    virtual int32_t processInput(View* view, const InputSnapshot& snapshot) = 0;
    virtual void takeObject(View* view, IBaseAreaTrigger* trigger) = 0;
    virtual void dropTakenObject(View* view, IBaseAreaTrigger* trigger, bool atOnce) = 0;
};

// The save game as the frame and the state slots use it: the current profile's file
// unless another access is set.
class GameSaveAccess {
public:
    virtual ~GameSaveAccess() = default;
    // True when written.
    virtual bool saveGame() = 0;
    // True when loaded; false leaves the game reset, for a new game to start.
    virtual bool loadGame() = 0;
};

// The cut scene as the save game keeps it: the game's mode, the cut scene's configuration
// name (at most 254 characters) and its view.
struct CutSceneSaveState {
    int32_t mode = 0;
    char name[255] = {};
    int32_t viewId = 0;
};

// The application state "Game" and the owner of the game world.
class Game : public QN::Singleton<Game>,
             public IAppState,
             public GameMessageListener,
             public GameTaskGate,
             public CursorProfileSource,
             public HeldItemKeeper,
             public ViewHost {
public:
    static constexpr int32_t kModeViews = 0;
    static constexpr int32_t kModeCutScene = 1;
    static constexpr int kMaxVisibleViews = 5;
    static constexpr int32_t kCloseUpViewType = 1;
    // The in-game interface's top-level UI window; while the pointer is over it the views
    // wish the plain cursor.
    static constexpr const char* kInterfaceWindowName = "ingame_ui";
    // Played at a profile's first entry into the game.
    static constexpr const char* kIntroMovie = "movie_intro_xml";
    // The modal screens that hold the game busy, each with a bit of its own in the busy
    // byte, so that one closing never clears another's.
    static constexpr uint8_t kBusyMenu = 1;
    static constexpr uint8_t kBusyItemWindow = 2;
    static constexpr uint8_t kBusyBriefWindow = 4;

    Game();
    ~Game() override;

    // The state slots.
    const char* getName() const override { return "Game"; }
    void update(float dt) override;
    void render() override;
    void load() override;
    void unload() override;
    void onActivate() override;
    void onDeactivate() override;
    void autosave() override;

    // Busy byte set, or the lock timer still running.
    bool isBusy() const override;
    // The owner's bit of the busy byte.
    void setBusy(uint8_t owner, bool busy);
    View* getTopView() override;
    bool isViewActive(const View* view) const override;

    bool hasProfileSystem() const override { return true; }
    bool wantsSystemCursor() const override;

    void onMessage(const GameMessage& message) override;

    // What the views and the view database ask of the game.
    GameLuaState* getLuaState() override { return &mLuaState; }
    SceneStateJournal* getSceneStateJournal() override { return &mSceneStateJournal; }
    ViewFactory* getViewFactory() override { return mViewFactory; }
    float getGlobalTriggersScale() const override;
    float getCloseupSystemScale() const override;
    float getInventoryPanelHeight() const override;
    bool isHardMode() const override;
    // To every listener of the dispatcher.
    void sendMessage(const GameMessage& message) override;
    GameMessageDispatcher* getMessageDispatcher() override { return &mDispatcher; }
    TransformationController::Stopwatch* getViewStopwatch() override { return mViewStopwatch.load(); }
    // The clock of every view's double-clicks, now and for views loaded later (not owned;
    // null goes back to the wall clock). Runs that step frames by a fixed delta pass one
    // that counts game time.
    void setViewStopwatch(TransformationController::Stopwatch* stopwatch);
    // The views' own windows, built by the UI manager and drawn by the game after their views.
    QN::UIWidget* loadViewWindow(const char* script, const char* table) override;
    bool destroyViewWindow(QN::UIWidget* window) override;
    std::string getViewWindowName(QN::UIWidget* window) override;
    void setViewWindowEnabled(QN::UIWidget* window, bool enabled) override;

    // The view stack. Lua (view handlers, message listeners) never runs while the stack's
    // lock is held.
    View* getActiveView() { return getTopView(); }
    void openView(const char* name);
    void pushView(View* view);
    void closeActiveView();
    void requestCloseActiveView(View* view) override { mViewToClose = view; }
    void setInterfaceVisible(bool visible) override;
    // With the fades, through the task queue.
    // False when refused: view changes locked or no such view (the top view counts as taken).
    bool requestOpenView(const char* name);
    // The same as a deferred call, whose answer nobody waits for.
    void queueRequestOpenView(const char* name) { requestOpenView(name); }
    void startViewFade();
    void onViewEntered(View* view);
    void onViewLeft(View* view);
    void clearViewStack();
    int32_t takeTriggerObject(int32_t triggerId);
    void dropTakedObject(bool atOnce);
    InventoryItem* getActiveInventoryItem() const override { return mSelectedItem; }
    void setActiveInventoryItem(InventoryItem* item) override;
    void disableActiveViewTrigger(int32_t triggerId);
    void notifyTriggerChanged(IBaseAreaTrigger* trigger);
    // The input road: the UI, the interface, then the top view. Returns the consumed word.
    int32_t processInput();
    int32_t processViewInput(const InputSnapshot& snapshot);

    void updateViews(float dt);
    void updateCutScene(float dt);
    void updateLoadingIndicator(float dt);
    void updateAutosave(float dt);
    void drawViews();
    // The top view and, while those taken are close-ups, the views under it, top first;
    // at most kMaxVisibleViews. Returns the count.
    int collectVisibleViews(View* out[kMaxVisibleViews]);
    template <typename V, typename IsCloseUp>
    static int collectVisibleViews(const std::vector<V*>& stack, IsCloseUp isCloseUp, V* out[kMaxVisibleViews]);

    // Queues a movie with the video player: 0 queued, 1 refused or no player (logged).
    int playMovie(const char* name);

    // Plays the named cut scene on the top view's scene, recording its node changes under
    // viewId; nothing starts without a top view with a scene.
    void startCutScene(int32_t viewId, const char* name, bool required);
    // The cut scene a loaded save game left playing, once the top view is active.
    void restoreCutScene();
    void onCutSceneFinished();
    CutScene& getCutScene() { return mCutScene; }

    // 0 read, 1 file or section missing (the defaults stay).
    int loadConfig();
    void applyProfileOptions();
    void startNewGame();
    void reset();

    // This frame's input, or an empty snapshot while the game is busy.
    InputSnapshot captureInput() const;

    ProfileSystem& getProfiles() { return mProfiles; }
    GameTaskManager& getTaskManager() { return mTaskManager; }
    GameMessageDispatcher& getDispatcher() { return mDispatcher; }
    LockTimer& getLockTimer() { return mLockTimer; }
    ViewStreamer& getViewStreamer() { return *mViewStreamer; }
    MusicPlayer& getMusicPlayer() { return *mMusicPlayer; }
    QN::Mutex& getViewStackMutex() { return mViewStackMutex; }
    // Bottom first; read and changed only under the view-stack mutex.
    std::vector<View*>& getViewStack() { return mViewStack; }
    const InputSnapshot& getInputSnapshot() const { return mInputSnapshot; }

    InventoryItemFactory& getItemDefinitions() { return *mItemDefinitions; }
    InGameUI& getInGameUI() { return *mInGameUI; }
    // The inventory panel's list of carried items, or null while the panel has none.
    ObjectsListPanelBehaviour* getObjectsList();
    // The in-game interface's notebook, or null while its screens have none.
    NotebookUI* getNotebook();
    Inventory& getInventory() { return *mInventory; }
    UIMessageManager& getUIMessageManager() { return *mUIMessages; }

    // Not owned; null goes back to the views themselves.
    void setViewAccess(GameViewAccess* views) { mViews = views != nullptr ? views : &mOwnViews; }
    // Not owned; null goes back to the game's own view database.
    void setViewFactory(ViewFactory* factory);
    // Not owned; null goes back to the views' own input handling.
    void setViewInput(GameViewInput* input) { mViewInput = input != nullptr ? input : &mOwnViewInput; }
    TriggerWorld& getTriggerWorld() { return mWorld; }
    ViewFadeInEffect& getFadeInEffect() { return mFadeIn; }
    ViewFadeOutEffect& getFadeOutEffect() { return mFadeOut; }
    // Not owned; null goes back to the current profile's save game.
    void setSaveAccess(GameSaveAccess* saves) { mSaves = saves != nullptr ? saves : &mOwnSaves; }
    // What the save game writes of the cut scene, and what its loader hands back: the
    // name and view for restoreCutScene, the restore byte set when one was playing.
    CutSceneSaveState getCutSceneSaveState() const;
    void restoreCutSceneSaveState(const CutSceneSaveState& state);

    QN::Sprite* getDarkeningSprite() const { return mDarkeningSprite; }
    QN::Sprite* getLoadingIndicator() const { return mLoadingIndicator; }
    QN::Sprite* getCloseupMaskSprite() const { return mCloseupMask; }
    float getIndicatorAngle() const { return mIndicatorAngle; }
    float getIndicatorAlpha() const { return mIndicatorAlpha; }
    TriggerVisualizer& getTriggerVisualizer() { return *mTriggerVisualizer; }

    int32_t mMode = kModeViews;
    // Taken-object bookkeeping: a cleared word and the carried trigger object's id.
    int32_t mTakenObjectWord = 0;
    int32_t mTakenObjectId = -1;
    InventoryItem* mSelectedItem = nullptr;
    uint8_t mBusy = 0;
    int32_t mViewChangeLock = 0;
    uint8_t mDebugTriggers = 0;
    uint8_t mSkipNextFadeIn = 0;
    float mAutosaveElapsed = 0.0f;
    float mAutosavePeriod = 60.0f;
    uint8_t mAutosaveEnabled = 1;
    uint8_t mEndOfGame = 0;
    uint8_t mRestoreCutScene = 0;
    // Asked by a view's extension during the views' update; closed after it if still on top.
    View* mViewToClose = nullptr;
    float mCloseupSystemScale = 1.0f;
    float mInventoryPanelHeight = 150.0f;
    float mViewMaximumUserScale = 1.0f;
    float mGlobalTriggersScale = 1.0f;
    int32_t mHosItemDissapearenceEffectQuality = 0;

private:
    // The input that reached the top view, handled by the view itself.
    class OwnViewInput : public GameViewInput {
    public:
        int32_t processInput(View* view, const InputSnapshot& snapshot) override;
        void takeObject(View* view, IBaseAreaTrigger* trigger) override;
        void dropTakenObject(View* view, IBaseAreaTrigger* trigger, bool atOnce) override;
    };

    // What the triggers ask of the world, answered with the game's own pieces; the pieces
    // not built yet log or do nothing.
    class World : public TriggerWorld {
    public:
        explicit World(Game& game) : mGame(game) {}
        void nodeAction(NodeAction action, int32_t viewId, const char* node, bool value, bool queued) override;
        void showMessage(const char* key, float seconds) override;
        int32_t getTakenObjectId() const override { return mGame.mTakenObjectId; }
        void takeTriggerObject(int32_t triggerId) override { mGame.takeTriggerObject(triggerId); }
        void dropTakedObject(bool atOnce) override { mGame.dropTakedObject(atOnce); }
        void disableActiveViewTrigger(int32_t triggerId) override { mGame.disableActiveViewTrigger(triggerId); }
        void notifyTriggerChanged(IBaseAreaTrigger* trigger) override { mGame.notifyTriggerChanged(trigger); }
        void openView(const char* name, bool immediate) override;
        void playEventSound(int32_t type) override;
        void raiseLockTimer(float seconds) override { mGame.mLockTimer.raise(seconds); }
        bool isBusy() const override { return mGame.isBusy(); }
        uint8_t getDebugTriggers() const override { return mGame.mDebugTriggers; }
        bool isInterfaceHovered() const override;
        void setCursorWish(int32_t type) override;
        InventoryItem* getSelectedItem() const override { return mGame.mSelectedItem; }
        void setSelectedItem(InventoryItem* item) override { mGame.setActiveInventoryItem(item); }
        InventoryItem* findItemDefinition(const char* name) const override;
        bool isItemPresent(const char* name) const override;
        void removeItem(const char* name) override;
        void addItem(const char* name) override;

    private:
        Game& mGame;
    };

    // What the scripts' game and inventory functions act on.
    class ScriptTargets : public LuaGameTarget, public LuaInventoryTarget {
    public:
        explicit ScriptTargets(Game& game) : mGame(game) {}
        void requestOpenView(const char* name) override { mGame.requestOpenView(name); }
        void openView(const char* name) override { mGame.openView(name); }
        void closeActiveView() override { mGame.closeActiveView(); }
        void addLockTime(float seconds) override { mGame.mLockTimer.raise(seconds); }
        void startCutScene(uint32_t viewId, const char* name, bool required) override;
        void endGame() override { mGame.mEndOfGame = 1; }
        void advanceDialog() override;
        int32_t getViewChangeLockCount() const override { return mGame.mViewChangeLock; }
        void setViewChangeLockCount(int32_t count) override { mGame.mViewChangeLock = count; }
        void setDebugTriggersEnabled(bool enabled) override { mGame.mDebugTriggers = enabled ? 1 : 0; }
        void setAutosaveEnabled(bool enabled) override { mGame.mAutosaveEnabled = enabled ? 1 : 0; }
        void notifyTriggerChanged(LuaTrigger* trigger) override;

        bool isItemPresent(const char* name) override { return mGame.mInventory->isItemPresent(name); }
        bool addItem(const char* name, bool notify) override { return mGame.mInventory->addItem(name, notify) == 0; }
        int32_t removeItem(const char* name) override { return mGame.mInventory->removeItem(name); }
        void* findItemDefinition(const char* name) override { return mGame.mItemDefinitions->findItem(name); }

    private:
        Game& mGame;
    };

    // What the in-game interface asks of the game.
    class HudHost : public InGameUIHost {
    public:
        explicit HudHost(Game& game) : mGame(game) {}
        TopView getTopView() override;
        bool isBusy() const override { return mGame.isBusy(); }
        bool isLockTimerRunning() const override { return mGame.mLockTimer.isRunning(); }
        int32_t getViewChangeLock() const override { return mGame.mViewChangeLock; }
        void raiseViewChangeLock() override { ++mGame.mViewChangeLock; }
        void lowerViewChangeLock() override;
        bool requestOpenView(const char* name) override { return mGame.requestOpenView(name); }
        void setBusy(uint8_t owner, bool busy) override { mGame.setBusy(owner, busy); }
        void closeActiveView() override { mGame.closeActiveView(); }
        void dropHeldThings() override;
        void performBackTransition() override;
        Inventory* getInventory() override { return mGame.mInventory.get(); }
        QN::FastSprite* getItemSprite(const InventoryItem* item) override;

    private:
        Game& mGame;
    };

    // What the trigger visualiser asks of the game.
    class VisualizerHost : public TriggerVisualizerHost {
    public:
        explicit VisualizerHost(Game& game) : mGame(game) {}
        bool isHardMode() const override { return mGame.isHardMode(); }
        bool isObjectCarried() const override { return mGame.mTakenObjectId != -1; }
        bool isItemHeld() const override { return mGame.mSelectedItem != nullptr; }
        QN::FastSprite* getHeldItemPicture() const override { return mGame.mHudHost.getItemSprite(mGame.mSelectedItem); }

    private:
        Game& mGame;
    };

    // What the scripts' panel and button functions act on; the screens not built yet log.
    class ScriptPanels : public LuaPanelsTarget {
    public:
        explicit ScriptPanels(Game& game) : mGame(game) {}
        void updateInventoryItemsUI() override;
        void setInventoryPanelLocking(bool locked) override;
        void pushNotebookRecord(const char* section, const char* record) override;
        void showNotebookRecord(const char* section, const char* record) override;
        void pushNotebookRecordImmediately(const char* section, const char* record) override;
        void enableNotebookButton() override;
        void openAmulets() override;
        void setAmuletScenePlay(const char* scene, bool play) override;
        void hideAmuletsButton() override;
        bool playAmuletsButtonAppearing() override;
        void showLocationsMapButton() override;

    private:
        Game& mGame;
    };

    // What the scripts' movie functions act on.
    class ScriptMedia : public LuaMediaTarget {
    public:
        explicit ScriptMedia(Game& game) : mGame(game) {}
        void playMovie(const char* name) override;
        // The marketing tools offer nothing on this platform.
        void showInterstitial(const char* name) override;

    private:
        Game& mGame;
    };

    // The frame's access through the views' own update and drawing.
    class OwnViews : public GameViewAccess {
    public:
        explicit OwnViews(Game& game) : mGame(game) {}
        int32_t getType(const View* view) const override;
        bool isLoaded(const View* view) const override;
        bool isActive(const View* view) const override;
        void update(View* view, float dt) override;
        void draw(View* view, bool isTop) override;
        bool containsPoint(const View* view, const QN::Vector2<float>& point) const override;
        void stopScene(View* view) override;

    private:
        Game& mGame;
    };

    // The save game of the current profile.
    class OwnSaves : public GameSaveAccess {
    public:
        bool saveGame() override;
        bool loadGame() override;
    };

    View* findViewByName(const char* name) const;
    void sendToAll(GameMessageType type, void* object = nullptr);
    bool writeSaveGame();
    void saveCurrentProfileOptions();
    void sendActiveItemCleared();
    void releaseSprites();
    void addItemNotified(const char* name);

    GameLuaState mLuaState;
    std::vector<View*> mViewStack;
    QN::Mutex mViewStackMutex;
    InputSnapshot mInputSnapshot;
    ProfileSystem mProfiles;
    QN::Sprite* mDarkeningSprite = nullptr;
    QN::Sprite* mLoadingIndicator = nullptr;
    // The stencil mask of close-ups, from construction to destruction.
    QN::Sprite* mCloseupMask = nullptr;
    float mIndicatorAngle = 0.0f;
    float mIndicatorAlpha = 0.0f;
    LockTimer mLockTimer{&mBusy};
    GameTaskManager mTaskManager{this};
    GameMessageDispatcher mDispatcher;
    SceneStateJournal mSceneStateJournal;
    ViewFadeInEffect mFadeIn;
    ViewFadeOutEffect mFadeOut;
    ViewEffect* mViewEffects[2] = {&mFadeIn, &mFadeOut};
    OwnViews mOwnViews{*this};
    CutScene mCutScene;
    QN::Function<Game> mCutSceneFinished{this, &Game::onCutSceneFinished};
    GameViewAccess* mViews = &mOwnViews;
    // Created in this order in the constructor, destroyed in the reverse order.
    std::unique_ptr<InventoryItemFactory> mItemDefinitions;
    std::unique_ptr<ViewFactory> mOwnViewFactory;
    std::unique_ptr<Inventory> mInventory;
    std::unique_ptr<InventoryItemPictures> mItemPictures;
    std::unique_ptr<UIMessageManager> mUIMessages;
    UIMessageScriptTarget mScriptMessages;
    ViewFactory* mViewFactory = nullptr;
    const QN::ILexBinder* mCloseViewBinder = nullptr;
    HudHost mHudHost{*this};
    ScriptPanels mScriptPanels{*this};
    // Built after the inventory and the profiles' options, gone before the inventory.
    std::unique_ptr<InGameUI> mInGameUI;
    OwnViewInput mOwnViewInput;
    GameViewInput* mViewInput = &mOwnViewInput;
    World mWorld{*this};
    ScriptTargets mScriptTargets{*this};
    ScriptMedia mScriptMedia{*this};
    ScriptViewDatabase mScriptViews;
    OwnSaves mOwnSaves;
    GameSaveAccess* mSaves = &mOwnSaves;
    std::unique_ptr<ViewStreamer> mViewStreamer;
    // The item-found effects when this game made them: they live to its end.
    std::unique_ptr<HOSItemDisapperenceEffectManager> mItemFoundEffects;
    // Goes before the streamer, so that a load still queued there leaves its list.
    std::unique_ptr<MusicPlayer> mMusicPlayer;
    VisualizerHost mVisualizerHost{*this};
    std::unique_ptr<TriggerVisualizer> mTriggerVisualizer;
    // Read by the streamer when it loads a view.
    std::atomic<TransformationController::Stopwatch*> mViewStopwatch{nullptr};
};

template <typename V, typename IsCloseUp>
int Game::collectVisibleViews(const std::vector<V*>& stack, IsCloseUp isCloseUp, V* out[kMaxVisibleViews]) {
    int count = 0;
    for (size_t i = stack.size(); i > 0 && count < kMaxVisibleViews; --i) {
        V* view = stack[i - 1];
        out[count++] = view;
        if (!isCloseUp(view)) break;
    }
    return count;
}

}  // namespace HOG
