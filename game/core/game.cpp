#include "game.h"

#include "lua_integration.h"

#include <algorithm>

#include "app_state_manager.h"
#include "color.h"
#include "config_manager.h"
#include "file_system.h"
#include "input_manager_win_mac.h"
#include "keyboard_device.h"
#include "lua_integration.h"
#include "particles/particle_system.h"
#include "sound_system/sound_manager.h"
#include "sprite.h"
#include "sprite_manager.h"
#include "view_streamer.h"
#include "xml_data_reader.h"

namespace HOG {

// ---------------------------------------------------------------------------------------
// Input snapshot and lock timer

InputSnapshot InputSnapshot::make(int32_t pointerX, int32_t pointerY, int32_t pressX, int32_t pressY,
                                  const uint8_t buttons[6], const uint8_t keys[3]) {
    InputSnapshot snapshot;
    snapshot.pointerX = pointerX;
    snapshot.pointerY = pointerY;
    snapshot.pressX = pressX;
    snapshot.pressY = pressY;
    snapshot.leftPressed = buttons[0];
    snapshot.leftReleased = buttons[1];
    snapshot.leftDown = buttons[2];
    snapshot.rightPressed = buttons[3];
    snapshot.rightReleased = buttons[4];
    snapshot.rightDown = buttons[5];
    snapshot.keyDown = keys[0];
    snapshot.keyPressed = keys[1];
    snapshot.keyReleased = keys[2];
    uint8_t any = 0;
    for (int i = 0; i < 6; ++i) any |= buttons[i];
    for (int i = 0; i < 3; ++i) any |= keys[i];
    snapshot.anyInput = any != 0 ? 1 : 0;
    snapshot.valid = 1;
    return snapshot;
}

InputSnapshot InputSnapshot::capture() {
    QN::InputManager* input = QN::InputManager::getInstancePtr();
    if (input == nullptr) return InputSnapshot();
    const QN::Vector2<int> pointer = QN::getCursorPosition();
    const QN::Vector2<int> press = QN::getPressPosition();
    const uint8_t buttons[6] = {QN::isLeftButtonPressed(),  QN::isLeftButtonReleased(),  QN::isLeftButtonDown(),
                                QN::isRightButtonPressed(), QN::isRightButtonReleased(), QN::isRightButtonDown()};
    uint8_t keys[3] = {0, 0, 0};
    if (const QN::KeyboardDevice* keyboard = input->getKeyboard()) {
        keys[0] = keyboard->getDownKey();
        keys[1] = keyboard->getPressedKey();
        keys[2] = keyboard->getReleasedKey();
    }
    return make(pointer.x, pointer.y, press.x, press.y, buttons, keys);
}

void LockTimer::update(float dt) {
    if (mBusy != nullptr && *mBusy != 0) return;
    mSeconds = std::max(0.0f, mSeconds - dt);
}

// ---------------------------------------------------------------------------------------
// Construction and destruction

Game::Game() {
    mDispatcher.reserve(16);
    // PENDING(view stack): register the binder "closeActiveView" once closeActiveView exists.
    mViewStack.reserve(16);
    mViewStackMutex.init(1);
    LuaIntegration::registerFunctions(mLuaState.getState());
    loadConfig();
    // PENDING(view fade effects): the fade-in and fade-out effects are created here.
    // PENDING(inventory): the item definitions, the view database, the inventory and the
    // on-screen messages are created here.
    mProfiles.loadProfileList();
    const int32_t current = mProfiles.getCurrentIndex();
    if (current >= 0 && static_cast<size_t>(current) < mProfiles.getProfileCount()) {
        int size = 0;
        if (std::unique_ptr<uint8_t[]> bytes = mProfiles.readProfileOptions(static_cast<unsigned>(current), &size)) {
            mProfiles.setProfileOptions(bytes.get(), static_cast<unsigned>(current), size);
        }
    }
    applyProfileOptions();
    // PENDING(in-game interface): created here, its HUD hidden and shown again, its
    // inventory panel activated.
    // Its thread runs from now on, paused until the state is entered.
    // PENDING(view database): the streamer walks the database's views once it exists.
    // PENDING(inventory): the item definitions hand the streamer their pictures
    // (InventoryItemPictures) once the game owns them.
    mViewStreamer = std::make_unique<ViewStreamer>();
    mViewStreamer->setTopViewSource(this);
    if (!mViewStreamer->isRunning()) mViewStreamer->start();
    // PENDING(music player): created here with its configuration.
    // PENDING(trigger visualiser): created here, disabled.
    // The Game first; the inventory, the interface, its panel, the fade-out, the in-game
    // menu, the notebook and the visualiser follow it as they arrive.
    mDispatcher.addListener(this);
    // PENDING(close-up mask): the stencil mask sprite of close-ups is made with the view drawing.
    // PENDING(item disappearance effects): hosItemDissapearenceEffectQuality goes to their manager.
    // PENDING(cut scene): the finished call is bound to onCutSceneFinished and handed over.
    if (GameCursorManager* cursors = GameCursorManager::getInstancePtr()) cursors->setProfileSource(this);
}

Game::~Game() {
    // Nothing the thread reaches may go before it ends.
    mViewStreamer->stop();
    unload();
    mDispatcher.removeListener(this);
    releaseSprites();
    if (GameCursorManager* cursors = GameCursorManager::getInstancePtr()) cursors->setProfileSource(nullptr);
    // Queued tasks go back to the pool before the members they may point at.
    mTaskManager.clear();
    // The profile system and the mutex go next; the Lua state is declared first so that
    // it is closed last.
}

int Game::loadConfig() {
    QN::XmlDataReader reader;
    if (!reader.load("general_config_xml", "default") || !reader.openTable("config")) return 1;
    auto readFloat = [&reader](const char* key, float fallback) {
        float value = 0.0f;
        return reader.getFloat(key, &value) ? value : fallback;
    };
    mCloseupSystemScale = readFloat("closeupSystemScale", 1.0f);
    mViewMaximumUserScale = readFloat("viewMaximumUserScale", 2.0f);
    mInventoryPanelHeight = readFloat("inventoryPanelHeight", 150.0f);
    mGlobalTriggersScale = readFloat("globalTriggersScale", 1.0f);
    int quality = 0;
    mHosItemDissapearenceEffectQuality = reader.getInt("hosItemDissapearenceEffectQuality", &quality) ? quality : 0;
    return 0;
}

void Game::applyProfileOptions() {
    PlayerProfile* profile = mProfiles.getCurrentProfile();
    if (profile == nullptr) return;
    profile->applySoundVolumes();
    profile->applyWindowOptions();
}

bool Game::wantsSystemCursor() const {
    const PlayerProfile* profile = mProfiles.getCurrentProfile();
    return profile != nullptr && profile->mOptions.systemCursor != 0;
}

// ---------------------------------------------------------------------------------------
// Busy and views

bool Game::isBusy() const { return mBusy != 0 || mLockTimer.isRunning(); }

View* Game::getTopView() {
    QN::ScopedLock lock(&mViewStackMutex);
    return mViewStack.empty() ? nullptr : mViewStack.back();
}

bool Game::isViewActive(const View* view) const { return view != nullptr && mViews != nullptr && mViews->isActive(view); }

int Game::collectVisibleViews(View* out[kMaxVisibleViews]) {
    QN::ScopedLock lock(&mViewStackMutex);
    if (mViews == nullptr) return 0;
    GameViewAccess* views = mViews;
    return collectVisibleViews(mViewStack, [views](const View* view) { return views->getType(view) == kCloseUpViewType; },
                               out);
}

InputSnapshot Game::captureInput() const { return isBusy() ? InputSnapshot() : InputSnapshot::capture(); }

// ---------------------------------------------------------------------------------------
// The frame

void Game::update(float dt) {
    if (mEndOfGame != 0) {
        mEndOfGame = 0;
        // Marked first, so that nothing the switch does can lose it.
        if (PlayerProfile* profile = mProfiles.getCurrentProfile()) profile->mOptions.gameCompleted = 1;
        // PENDING(credits): the credits are told to go on to the main menu when they end.
        if (AppStateManager* states = AppStateManager::getInstancePtr()) states->setState("AuthorsMovie");
        return;
    }
    // Pictures of items that left are let go here, where the interface is not drawing them.
    mViewStreamer->releaseHandedOverPictures();
    if (mMode == kModeViews) {
        updateViews(dt);
    } else {
        updateCutScene(dt);
    }
    // PENDING(cut scene): a cut scene the save game left playing is restored here.
    updateAutosave(dt);
    // PENDING(music player): started again when it is not playing.
}

void Game::updateViews(float dt) {
    mLockTimer.update(dt);
    mTaskManager.update();
    // PENDING(view stack): the input road (interface, then the top view) takes the snapshot.
    mInputSnapshot = captureInput();
    View* visible[kMaxVisibleViews];
    const int count = collectVisibleViews(visible);
    for (int i = count; i > 0; --i) mViews->update(visible[i - 1], dt);
    mTaskManager.update();
    // PENDING(on-screen messages): their update.
    updateLoadingIndicator(dt);
    // PENDING(in-game interface), PENDING(view fade effects), PENDING(music player) track
    // check and PENDING(trigger visualiser): their updates, in this order.
}

void Game::updateCutScene(float /*dt*/) {
    mInputSnapshot = captureInput();
    // PENDING(cut scene): the snapshot goes to the cut scene when it takes input, then it
    // is updated with dt.
}

void Game::updateLoadingIndicator(float dt) {
    mIndicatorAngle += 360.0f * dt;
    View* top = getTopView();
    if (top != nullptr && mViews != nullptr) {
        mIndicatorAlpha += (mViews->isLoaded(top) ? -5.0f : 5.0f) * dt;
        mIndicatorAlpha = std::min(1.0f, std::max(0.0f, mIndicatorAlpha));
    }
    if (mLoadingIndicator == nullptr) return;
    mLoadingIndicator->setAngle(mIndicatorAngle);
    mLoadingIndicator->setColor(QN::Color(1.0f, 1.0f, 1.0f, mIndicatorAlpha));
}

void Game::updateAutosave(float dt) {
    mAutosaveElapsed += dt;
    if (mAutosaveElapsed <= mAutosavePeriod) return;
    writeSaveGame();
    saveCurrentProfileOptions();
    mAutosaveElapsed = 0.0f;
}

void Game::autosave() { writeSaveGame(); }

bool Game::writeSaveGame() {
    if (mAutosaveEnabled == 0 || mSaves == nullptr) return false;
    return mSaves->saveGame();
}

void Game::saveCurrentProfileOptions() {
    const int32_t current = mProfiles.getCurrentIndex();
    if (current >= 0) mProfiles.saveProfileOptions(static_cast<unsigned>(current));
}

// ---------------------------------------------------------------------------------------
// Drawing

void Game::render() {
    if (mMode != kModeViews) {
        // PENDING(cut scene): the cut scene draws itself, and nothing else is drawn.
        return;
    }
    drawViews();
    // PENDING(on-screen messages): drawn here.
    if (mLoadingIndicator != nullptr) mLoadingIndicator->render();
    // PENDING(in-game interface): drawn here.
}

void Game::drawViews() {
    // PENDING(notebook): nothing is drawn while the notebook covers the views.
    View* visible[kMaxVisibleViews];
    const int count = collectVisibleViews(visible);
    View* top = getTopView();
    for (int i = count; i > 0; --i) {
        // Each close-up darkens everything under it.
        if (i != count && mDarkeningSprite != nullptr) mDarkeningSprite->render();
        mViews->draw(visible[i - 1], visible[i - 1] == top);
    }
}

void Game::load() {
    auto* sprites = QN::SpriteManager<QN::Sprite>::getInstancePtr();
    QN::ConfigManager* config = QN::ConfigManager::getInstancePtr();
    if (sprites == nullptr || config == nullptr || config->getCurrentPlatform() == nullptr) return;
    const QN::Vector2<int> workspace = config->getCurrentPlatform()->resolution;
    const QN::Vector2<float> size(static_cast<float>(workspace.x), static_cast<float>(workspace.y));
    mDarkeningSprite = sprites->createSprite(static_cast<QN::Texture*>(nullptr));
    mDarkeningSprite->setSize(size);
    mDarkeningSprite->setColor(QN::Color(0.0f, 0.0f, 0.0f, 0.5f));
    // Without the picture the indicator stays unset (a missing texture would be fatal).
    QN::FileSystem* files = QN::FileSystem::getInstancePtr();
    if (files != nullptr && files->hasFile("default", "loading_image")) {
        mLoadingIndicator = sprites->createSprite("loading_image", "default");
        const QN::Vector2<float>& own = mLoadingIndicator->getSize();
        mLoadingIndicator->setPosition(size.x / 2.0f - own.x / 2.0f, size.y / 2.0f - own.y / 2.0f + size.y / 3.0f);
        mLoadingIndicator->setColor(QN::Color(1.0f, 1.0f, 1.0f, mIndicatorAlpha));
    }
    // PENDING(trigger visualiser): its configuration is loaded here.
}

void Game::unload() {
    releaseSprites();
    // PENDING(trigger visualiser): unloaded here.
    if (QN::ParticleSystem* particles = QN::ParticleSystem::getInstancePtr()) {
        particles->clearPrototypes();
        particles->clearFreeEffects();
    }
}

void Game::releaseSprites() {
    if (auto* sprites = QN::SpriteManager<QN::Sprite>::getInstancePtr()) {
        sprites->releaseSprite(mDarkeningSprite);
        sprites->releaseSprite(mLoadingIndicator);
    }
    mDarkeningSprite = nullptr;
    mLoadingIndicator = nullptr;
}

// ---------------------------------------------------------------------------------------
// Entering and leaving

void Game::onActivate() {
    if (mAutosaveEnabled != 0) {
        const bool loaded = mSaves != nullptr && mSaves->loadGame();
        if (!loaded) {
            startNewGame();
            // PENDING(view stack): openView("location01").
        }
    }
    // PENDING(view database): with autosave off, the views are loaded when they are not yet.
    mViewStreamer->setPaused(false);
    PlayerProfile* profile = mProfiles.getCurrentProfile();
    if (profile != nullptr && profile->mGameBegin != 0) {
        // PENDING(video player): the movie "movie_intro_xml" plays here.
        profile->mGameBegin = 0;
    } else {
        // PENDING(music player): started here.
    }
    // PENDING(in-game menu): when its window is still shown, busy is set and the
    // view-change lock raised. PENDING(locations map): its places are built here.
    mDispatcher.dispatchMessage(GameMessage(GMT_GAME_STARTED));
}

void Game::onDeactivate() {
    // PENDING(music player): stopped.
    mViewStreamer->setPaused(true);
    // PENDING(notebook): closed. PENDING(view stack): the carried object is dropped.
    // PENDING(hint panel): its charge goes back to 0.
    writeSaveGame();
    saveCurrentProfileOptions();
    if (QN::SoundManager* sounds = QN::SoundManager::getInstancePtr()) sounds->stopAll();
    // PENDING(views): the scene of every view on the stack is stopped, from the top.
    // PENDING(in-game interface): its cursor wish goes to 0 as well.
    if (GameCursorManager* cursors = GameCursorManager::getInstancePtr()) cursors->setCursor(0);
    // PENDING(UI input controller): in a cut scene its blocking flag is cleared.
}

void Game::startNewGame() {
    // The views and items are rebuilt below: no pass may walk them meanwhile.
    QN::ScopedLock streaming(&mViewStreamer->getStateMutex());
    // PENDING(view stack): clearViewStack.
    mLuaState.destroy();
    mLuaState.create();
    LuaIntegration::registerFunctions(mLuaState.getState());
    // PENDING(inventory): cleared.
    mSceneStateJournal.clear();
    // PENDING(inventory): the item definitions are loaded again.
    // PENDING(view database): loadViews builds the views and then runs "views_lua"; until
    // it exists only the script runs.
    mLuaState.runScript("views_lua");
    // PENDING(inventory panel): the objects list is cleared and refreshed. PENDING(notebook): reset.
}

void Game::reset() {
    mViewChangeLock = 0;
    mLockTimer.reset();
    mBusy = 0;
    mTaskManager.clear();
    // PENDING(view stack): clearViewStack and dropTakedObject(true).
    mSelectedItem = nullptr;
    sendActiveItemCleared();
}

void Game::sendActiveItemCleared() { sendMessage(GameMessage(GMT_ACTIVE_ITEM_CLEARED, this)); }

void Game::onMessage(const GameMessage& message) {
    // PENDING(hint panel), PENDING(amulets button): every message is handed to both first.
    if (message.type == GMT_NOTEBOOK_OPENED) {
        mSelectedItem = nullptr;
        sendActiveItemCleared();
        // PENDING(inventory panel): hidden with its animation, then its input disabled.
    } else if (message.type == GMT_NOTEBOOK_CLOSED) {
        // PENDING(inventory panel): its input enabled again.
    }
}

}  // namespace HOG
