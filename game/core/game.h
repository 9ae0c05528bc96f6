// The game world's state: the owner of the world and its frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "game_cursor_manager.h"
#include "game_lua_state.h"
#include "game_message_dispatcher.h"
#include "game_task_manager.h"
#include "i_app_state.h"
#include "mutex.h"
#include "profile_system.h"
#include "scene_state_journal.h"
#include "singleton.h"

namespace QN {
class Sprite;
}

namespace HOG {

class View;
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

// What the game asks of the views on its stack. PENDING(views): the view class answers
// these once it lands; until something pushes views onto the stack, nothing asks.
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
};

// The save game as the frame and the state slots use it. PENDING(save games): the save
// system implements it; until then nothing is written and every load fails.
class GameSaveAccess {
public:
    virtual ~GameSaveAccess() = default;
    virtual bool saveGame() = 0;
    virtual bool loadGame() = 0;
};

// The application state "Game" and the owner of the game world.
class Game : public QN::Singleton<Game>,
             public IAppState,
             public GameMessageListener,
             public GameTaskGate,
             public CursorProfileSource {
public:
    static constexpr int32_t kModeViews = 0;
    static constexpr int32_t kModeCutScene = 1;
    static constexpr int kMaxVisibleViews = 5;
    static constexpr int32_t kCloseUpViewType = 1;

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
    View* getTopView() override;
    bool isViewActive(const View* view) const override;

    bool hasProfileSystem() const override { return true; }
    bool wantsSystemCursor() const override;

    void onMessage(const GameMessage& message) override;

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
    GameLuaState& getLuaState() { return mLuaState; }
    SceneStateJournal& getSceneStateJournal() { return mSceneStateJournal; }
    LockTimer& getLockTimer() { return mLockTimer; }
    ViewStreamer& getViewStreamer() { return *mViewStreamer; }
    QN::Mutex& getViewStackMutex() { return mViewStackMutex; }
    // Bottom first; read and changed only under the view-stack mutex.
    std::vector<View*>& getViewStack() { return mViewStack; }
    const InputSnapshot& getInputSnapshot() const { return mInputSnapshot; }

    // Not owned.
    void setViewAccess(GameViewAccess* views) { mViews = views; }
    void setSaveAccess(GameSaveAccess* saves) { mSaves = saves; }

    QN::Sprite* getDarkeningSprite() const { return mDarkeningSprite; }
    QN::Sprite* getLoadingIndicator() const { return mLoadingIndicator; }
    float getIndicatorAngle() const { return mIndicatorAngle; }
    float getIndicatorAlpha() const { return mIndicatorAlpha; }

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
    float mCloseupSystemScale = 1.0f;
    float mInventoryPanelHeight = 150.0f;
    float mViewMaximumUserScale = 1.0f;
    float mGlobalTriggersScale = 1.0f;
    int32_t mHosItemDissapearenceEffectQuality = 0;

private:
    bool writeSaveGame();
    void saveCurrentProfileOptions();
    void sendActiveItemCleared();
    void releaseSprites();

    GameLuaState mLuaState;
    std::vector<View*> mViewStack;
    QN::Mutex mViewStackMutex;
    InputSnapshot mInputSnapshot;
    ProfileSystem mProfiles;
    QN::Sprite* mDarkeningSprite = nullptr;
    QN::Sprite* mLoadingIndicator = nullptr;
    float mIndicatorAngle = 0.0f;
    float mIndicatorAlpha = 0.0f;
    LockTimer mLockTimer{&mBusy};
    GameTaskManager mTaskManager{this};
    GameMessageDispatcher mDispatcher;
    SceneStateJournal mSceneStateJournal;
    GameViewAccess* mViews = nullptr;
    GameSaveAccess* mSaves = nullptr;
    std::unique_ptr<ViewStreamer> mViewStreamer;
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
