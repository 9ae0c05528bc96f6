#include "game.h"

#include "lua_integration.h"

#include <algorithm>
#include <cstring>

#include "app_state_manager.h"
#include "foundation/color.h"
#include "foundation/config_manager.h"
#include "content_io/file_system.h"
#include "event_sound_player.h"
#include "game_state/base_area_trigger.h"
#include "game_state/view.h"
#include "game_state/view_extension.h"
#include "game_state/view_factory.h"
#include "game_state/triggers.h"
#include "game_state/view_host.h"
#include "foundation/log_system.h"
#include "scene/scene_node.h"
#include "ui/ui_controller.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"
#include "input/input_manager.h"
#include "input/keyboard_device.h"
#include "foundation/lex_binder.h"
#include "particles/particle_system.h"
#include "drawing/render_system.h"
#include "sound_system/sound_manager.h"
#include "drawing/sprite.h"
#include "drawing/sprite_manager.h"
#include "video/video_player.h"
#include "view_streamer.h"
#include "data_readers/xml_data_reader.h"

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
    ViewHost::set(this);
    TriggerWorld::set(&mWorld);
    mDispatcher.reserve(16);
    if (QN::LexBindedFunctionManager* binders = QN::LexBindedFunctionManager::getInstancePtr()) {
        auto* binder = new QN::LexBinder<Game>(this, &Game::closeActiveView);
        if (binders->registerFunction("closeActiveView", binder)) mCloseViewBinder = binder;
    }
    mViewStack.reserve(16);
    mViewStackMutex.init(1);
    HOG::LuaApiTargets& targets = LuaIntegration::getTargets();
    targets.tasks = &mTaskManager;
    targets.journal = &mSceneStateJournal;
    targets.messages = &mDispatcher;
    targets.game = &mScriptTargets;
    targets.views = &mScriptViews;
    targets.media = &mScriptMedia;
    LuaIntegration::registerFunctions(mLuaState.getState());
    loadConfig();
    mFadeIn.create();
    mFadeOut.create();
    mItemDefinitions = std::make_unique<InventoryItemFactory>();
    mOwnViewFactory = std::make_unique<ViewFactory>();
    mViewFactory = mOwnViewFactory.get();
    mInventory = std::make_unique<Inventory>(mItemDefinitions.get(), this);
    LuaIntegration::getTargets().inventory = &mScriptTargets;
    // PENDING(on-screen messages): created here.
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
    mItemPictures = std::make_unique<InventoryItemPictures>(mItemDefinitions.get());
    mViewStreamer = std::make_unique<ViewStreamer>();
    mViewStreamer->setTopViewSource(this);
    mViewStreamer->setViews(&mViewFactory->getViews());
    mViewStreamer->setItemPictures(mItemPictures.get());
    mScriptViews.setSource(&mViewFactory->getViews());
    if (!mViewStreamer->isRunning()) mViewStreamer->start();
    // PENDING(music player): created here with its configuration.
    // PENDING(trigger visualiser): created here, disabled.
    // The Game first, then the inventory; the interface, its panel, the in-game menu, the
    // notebook and the visualiser take their places as they arrive.
    mDispatcher.addListener(this);
    mDispatcher.addListener(mInventory.get());
    mDispatcher.addListener(&mFadeOut);
    // Sized and placed over each close-up as it is drawn.
    if (auto* sprites = QN::SpriteManager<QN::Sprite>::getInstancePtr()) {
        mCloseupMask = sprites->createSprite(static_cast<QN::Texture*>(nullptr));
    }
    // PENDING(item disappearance effects): hosItemDissapearenceEffectQuality goes to their manager.
    // PENDING(cut scene): the finished call is bound to onCutSceneFinished and handed over.
    if (GameCursorManager* cursors = GameCursorManager::getInstancePtr()) cursors->setProfileSource(this);
}

Game::~Game() {
    // Nothing the thread reaches may go before it ends.
    mViewStreamer->stop();
    // UI scripts must not reach a game that is gone.
    QN::LexBindedFunctionManager* binders = QN::LexBindedFunctionManager::getInstancePtr();
    if (binders != nullptr && mCloseViewBinder != nullptr) binders->unregisterFunction("closeActiveView", mCloseViewBinder);
    unload();
    mDispatcher.removeListener(&mFadeOut);
    mDispatcher.removeListener(mInventory.get());
    mDispatcher.removeListener(this);
    releaseSprites();
    if (auto* sprites = QN::SpriteManager<QN::Sprite>::getInstancePtr()) sprites->releaseSprite(mCloseupMask);
    mCloseupMask = nullptr;
    if (GameCursorManager* cursors = GameCursorManager::getInstancePtr()) cursors->setProfileSource(nullptr);
    // Queued tasks go back to the pool before the members they may point at.
    mTaskManager.clear();
    // Scripts that outlive the game find its slots empty.
    HOG::LuaApiTargets& targets = LuaIntegration::getTargets();
    if (targets.game == &mScriptTargets) {
        targets.tasks = nullptr;
        targets.journal = nullptr;
        targets.messages = nullptr;
        targets.game = nullptr;
        targets.inventory = nullptr;
        targets.views = nullptr;
        targets.media = nullptr;
    }
    // Nothing may point into the database once it is gone.
    {
        QN::ScopedLock lock(&mViewStackMutex);
        mViewStack.clear();
    }
    mInventory.reset();
    mOwnViewFactory.reset();
    mItemDefinitions.reset();
    if (ViewHost::get() == this) ViewHost::set(nullptr);
    if (TriggerWorld::get() == &mWorld) TriggerWorld::set(nullptr);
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

void Game::setViewFactory(ViewFactory* factory) {
    QN::ScopedLock streaming(&mViewStreamer->getStateMutex());
    mViewFactory = factory != nullptr ? factory : mOwnViewFactory.get();
    mViewStreamer->setViews(&mViewFactory->getViews());
    mScriptViews.setSource(&mViewFactory->getViews());
}

void Game::applyProfileOptions() {
    PlayerProfile* profile = mProfiles.getCurrentProfile();
    if (profile == nullptr) return;
    profile->applySoundVolumes();
    profile->applyWindowOptions();
}

// ---------------------------------------------------------------------------------------
// What the views ask of the game

float Game::getGlobalTriggersScale() const { return mGlobalTriggersScale; }
float Game::getCloseupSystemScale() const { return mCloseupSystemScale; }
float Game::getInventoryPanelHeight() const { return mInventoryPanelHeight; }

bool Game::isHardMode() const {
    const PlayerProfile* profile = mProfiles.getCurrentProfile();
    return profile != nullptr && profile->mOptions.hardMode != 0;
}

void Game::sendMessage(const GameMessage& message) { mDispatcher.dispatchMessage(message); }

QN::UIWidget* Game::loadViewWindow(const char* script, const char* table) {
    QN::UIManager* ui = QN::UIManager::getInstancePtr();
    if (ui == nullptr) return nullptr;
    // Marked before the manager's own drawing can see it: the streamer builds it while
    // the main thread draws.
    QN::ScopedLock lock(&ui->getMutex());
    QN::UIWidget* window = ui->loadUI(script, table, nullptr, "default");
    if (window != nullptr) window->setOwnerDrawn(true);
    return window;
}

bool Game::destroyViewWindow(QN::UIWidget* window) {
    QN::UIManager* ui = QN::UIManager::getInstancePtr();
    return ui != nullptr && ui->destroyWidget(window) == 0;
}

std::string Game::getViewWindowName(QN::UIWidget* window) { return window != nullptr ? window->getName() : std::string(); }

void Game::setViewWindowEnabled(QN::UIWidget* window, bool enabled) {
    if (window == nullptr) return;
    if (enabled) {
        window->enable();
    } else {
        window->disable();
    }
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
    processInput();
    View* visible[kMaxVisibleViews];
    const int count = collectVisibleViews(visible);
    for (int i = count; i > 0; --i) mViews->update(visible[i - 1], dt);
    mTaskManager.update();
    // PENDING(on-screen messages): their update.
    updateLoadingIndicator(dt);
    // PENDING(in-game interface): its update.
    for (ViewEffect* effect : mViewEffects) effect->update(dt);
    // PENDING(music player) track check and PENDING(trigger visualiser): their updates.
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
    // PENDING(in-game interface): drawn here, ending with the UI manager's drawing, which
    // clears every drawn mark. Until then the marks are cleared here, so that the views'
    // own windows are drawn again in the next frame.
    if (QN::UIManager* ui = QN::UIManager::getInstancePtr()) ui->clearRenderedFlags();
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
            openView("location01");
        }
    }
    if (mAutosaveEnabled == 0 && !mViewFactory->isLoaded()) {
        QN::ScopedLock streaming(&mViewStreamer->getStateMutex());
        mViewFactory->loadViews();
    }
    mViewStreamer->setPaused(false);
    PlayerProfile* profile = mProfiles.getCurrentProfile();
    if (profile != nullptr && profile->mGameBegin != 0) {
        playMovie(kIntroMovie);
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
    // PENDING(notebook): closed.
    dropTakedObject(true);
    // PENDING(hint panel): its charge goes back to 0.
    writeSaveGame();
    saveCurrentProfileOptions();
    if (QN::SoundManager* sounds = QN::SoundManager::getInstancePtr()) sounds->stopAll();
    {
        QN::ScopedLock lock(&mViewStackMutex);
        for (size_t i = mViewStack.size(); i > 0; --i) {
            mViews->stopScene(mViewStack[i - 1]);
        }
    }
    // PENDING(in-game interface): its cursor wish goes to 0 as well.
    if (GameCursorManager* cursors = GameCursorManager::getInstancePtr()) cursors->setCursor(0);
    // PENDING(UI input controller): in a cut scene its blocking flag is cleared.
}

void Game::startNewGame() {
    // The views and items are rebuilt below: no pass may walk them meanwhile.
    QN::ScopedLock streaming(&mViewStreamer->getStateMutex());
    clearViewStack();
    mLuaState.destroy();
    mLuaState.create();
    LuaIntegration::registerFunctions(mLuaState.getState());
    mInventory->clear();
    mSceneStateJournal.clear();
    mItemDefinitions->load();
    // The views are built, then "views_lua" runs.
    mViewFactory->loadViews();
    // PENDING(inventory panel): the objects list is cleared and refreshed. PENDING(notebook): reset.
}

void Game::reset() {
    mViewChangeLock = 0;
    mLockTimer.reset();
    mBusy = 0;
    mTaskManager.clear();
    clearViewStack();
    dropTakedObject(true);
    mSelectedItem = nullptr;
    sendActiveItemCleared();
}

// ---------------------------------------------------------------------------------------
// The view stack

void Game::sendToAll(GameMessageType type, void* object) { mDispatcher.dispatchMessage(GameMessage::withObject(type, object)); }

View* Game::findViewByName(const char* name) const {
    return mViewFactory != nullptr && name != nullptr ? mViewFactory->findView(name) : nullptr;
}

namespace {
// The streamer may be unloading a view that is no longer the top one: its scene is stopped
// only under the view's lock, and a view the streamer holds has no scene to stop.
void stopSceneUnlessStreamed(View* view) {
    if (view == nullptr || view->getMutex().tryLock() != 0) return;
    if (SG::ISceneNode* scene = view->getScene()) scene->stop(true);
    view->getMutex().unlock();
}
bool sameName(const View* view, const char* name) {
    return view != nullptr && name != nullptr && std::strcmp(view->getName(), name) == 0;
}
bool isMinigame(const View* view) {
    return view != nullptr && view->getExtension() != nullptr &&
           view->getExtension()->getKind() == static_cast<int32_t>(ViewExtensionKind::VEK_MINIGAME);
}
}  // namespace

void Game::openView(const char* name) {
    if (mViewChangeLock > 0) return;
    if (sameName(getTopView(), name)) return;
    View* view = findViewByName(name);
    if (view == nullptr) {
        QN::log("[***GAME ERROR***]: Failed to open view: %s", name != nullptr ? name : "");
        return;
    }
    // The top is read under the lock, but left outside it: leaving runs Lua.
    View* top = getTopView();
    if (top != nullptr) onViewLeft(top);
    dropTakedObject(true);
    // PENDING(on-screen messages): every message is hidden here.
    pushView(view);
    QN::log("Game::openView, CURRENT VIEW %s", view->getName());
}

void Game::pushView(View* view) {
    if (view == nullptr || mViewChangeLock > 0) return;
    View* previous = nullptr;
    {
        QN::ScopedLock lock(&mViewStackMutex);
        previous = mViewStack.empty() ? nullptr : mViewStack.back();
        if (sameName(previous, view->getName())) return;
        mViewStack.push_back(view);
    }
    onViewEntered(view);
    if (!view->isCloseup() && mSkipNextFadeIn == 0) {
        mFadeIn.start();
        stopSceneUnlessStreamed(previous);
    }
    mSkipNextFadeIn = 0;
    {
        // The bottom view was left when it was covered.
        QN::ScopedLock lock(&mViewStackMutex);
        while (mViewStack.size() > static_cast<size_t>(kMaxVisibleViews)) mViewStack.erase(mViewStack.begin());
    }
    sendToAll(GMT_ACTIVE_VIEW_CHANGED);
}

void Game::closeActiveView() {
    if (isBusy() || mViewChangeLock >= 1) return;
    QN::log("Game::closeActiveView()");
    View* top = getTopView();
    if (top != nullptr && top->isCloseup()) {
        dropTakedObject(false);
        setActiveInventoryItem(nullptr);
    }
    {
        QN::ScopedLock lock(&mViewStackMutex);
        if (mViewStack.size() < 2) return;
        top = mViewStack.back();
    }
    onViewLeft(top);
    View* now = nullptr;
    {
        QN::ScopedLock lock(&mViewStackMutex);
        // The handlers may have changed the stack; only the view that was left goes.
        if (!mViewStack.empty() && mViewStack.back() == top) mViewStack.pop_back();
        now = mViewStack.empty() ? nullptr : mViewStack.back();
    }
    onViewEntered(now);
    sendToAll(GMT_ACTIVE_VIEW_CHANGED);
}

void Game::requestOpenView(const char* name) {
    if (mViewChangeLock > 0) return;
    View* top = getTopView();
    if (sameName(top, name)) return;
    View* view = findViewByName(name);
    if (view == nullptr) return;
    const bool fromLocation = top == nullptr || (!top->isCloseup() && top->getExtension() == nullptr);
    if (fromLocation && !view->isCloseup()) {
        if (mTaskManager.queueCall(this, &Game::startViewFade) != nullptr) mLockTimer.raise(mFadeOut.getDuration());
    }
    // From one minigame straight into another: the new one neither fades in nor stops the
    // old one's scene.
    if (isMinigame(top) && isMinigame(view)) mSkipNextFadeIn = 1;
    mTaskManager.queueCall(this, &Game::openView, name);
}

void Game::startViewFade() {
    mFadeOut.start();
    QN::SoundManager* sounds = QN::SoundManager::getInstancePtr();
    if (sounds == nullptr) return;
    // Effects and voices dip with the picture; the music plays on.
    sounds->startVolumeFilter(0, mFadeOut.getDuration(), 0.0f, mFadeIn.getDuration());
    sounds->startVolumeFilter(2, mFadeOut.getDuration(), 0.0f, mFadeIn.getDuration());
}

void Game::onViewEntered(View* view) {
    if (view == nullptr) return;
    view->countVisit();
    // It activates itself, Lua included, on its next update or draw once loaded.
    view->setActivationPending(true);
    EventSoundPlayer::queuePlay(mTaskManager,
                                view->isCloseup() ? SoundEventType::CLOSEUP_OPENED : SoundEventType::VIEW_OPENED);
    sendToAll(GMT_VIEW_ACTIVATED, view);
}

void Game::onViewLeft(View* view) {
    if (view == nullptr) return;
    view->deactivate();
    sendToAll(GMT_VIEW_DEACTIVATED, view);
}

void Game::clearViewStack() {
    std::vector<View*> stack;
    {
        QN::ScopedLock lock(&mViewStackMutex);
        stack.swap(mViewStack);
    }
    for (size_t i = stack.size(); i > 0; --i) onViewLeft(stack[i - 1]);
}

int32_t Game::takeTriggerObject(int32_t triggerId) {
    mTakenObjectId = triggerId;
    mTakenObjectWord = 0;
    QN::log("Game::takeTriggerObject, %u", static_cast<unsigned>(triggerId));
    View* top = getTopView();
    IBaseAreaTrigger* trigger = top != nullptr ? top->findTrigger(triggerId) : nullptr;
    if (trigger != nullptr) {
        sendMessage(GameMessage::withObject(GMT_OBJECT_TAKEN, trigger, this));
        if (mViewInput != nullptr) mViewInput->takeObject(top, trigger);
    }
    return 0;
}

void Game::dropTakedObject(bool atOnce) {
    if (View* top = getTopView()) {
        IBaseAreaTrigger* trigger = top->findTrigger(mTakenObjectId);
        if (trigger != nullptr) sendMessage(GameMessage::withObject(GMT_OBJECT_DROPPED, trigger, this));
        if (mViewInput != nullptr) mViewInput->dropTakenObject(top, trigger, atOnce);
    }
    mTakenObjectId = -1;
    mTakenObjectWord = 0;
    QN::log("Game::dropTakedObject");
}

void Game::setActiveInventoryItem(InventoryItem* item) {
    mSelectedItem = item;
    if (item == nullptr) sendActiveItemCleared();
}

void Game::disableActiveViewTrigger(int32_t triggerId) {
    View* top = getTopView();
    IBaseAreaTrigger* trigger = top != nullptr ? top->findTrigger(triggerId) : nullptr;
    if (trigger == nullptr) return;
    trigger->setEnabled(false);
    notifyTriggerChanged(trigger);
}

void Game::notifyTriggerChanged(IBaseAreaTrigger* trigger) { sendToAll(GMT_TRIGGER_STATE_CHANGED, trigger); }

void Game::setViewStopwatch(TransformationController::Stopwatch* stopwatch) {
    mViewStopwatch.store(stopwatch);
    if (mViewFactory == nullptr) return;
    // Under each view's lock: the streamer hands the clock over when it loads a view.
    for (View* view : mViewFactory->getViews()) {
        QN::ScopedLock lock(&view->getMutex());
        view->getTransformationController().setStopwatch(stopwatch);
    }
}

int32_t Game::processInput() {
    const InputSnapshot snapshot = captureInput();
    int32_t consumed = 0;
    if (QN::UIManager* ui = QN::UIManager::getInstancePtr()) {
        if (ui->getController() != nullptr) consumed = ui->getController()->getConsumed();
    }
    if (mHud != nullptr) consumed |= mHud->processInput(snapshot);
    if (consumed == 0) consumed = processViewInput(snapshot);
    mInputSnapshot = snapshot;
    return consumed;
}

int32_t Game::processViewInput(const InputSnapshot& snapshot) {
    // The view's input handling may ask for another cursor.
    // PENDING(in-game interface): its cursor wish is what is set here.
    if (GameCursorManager* cursors = GameCursorManager::getInstancePtr()) cursors->setCursor(0);
    View* top = getTopView();
    const QN::Vector2<float> pointer(static_cast<float>(snapshot.pointerX), static_cast<float>(snapshot.pointerY));
    const bool inside = top != nullptr && mViews->containsPoint(top, pointer);
    const QN::Vector2<float> size = workspaceSize();
    int32_t result = 0;
    if (0.0f <= pointer.x && pointer.x < size.x && 0.0f <= pointer.y && pointer.y < size.y) {
        if (inside && mViewInput != nullptr) result = mViewInput->processInput(top, snapshot);
        if (!inside && snapshot.leftReleased != 0 && result == 0 && top != nullptr &&
            top->getCloseViewOnOutsideAreaClick() && mViewChangeLock <= 0) {
            dropTakedObject(false);
            setActiveInventoryItem(nullptr);
            closeActiveView();
        }
    }
    if (snapshot.rightPressed != 0) {
        dropTakedObject(false);
        mSelectedItem = nullptr;
        sendActiveItemCleared();
    }
    return result;
}

// ---------------------------------------------------------------------------------------
// The frame's access through the views themselves

int32_t Game::OwnViews::getType(const View* view) const { return view->getType(); }
bool Game::OwnViews::isLoaded(const View* view) const { return view->isLoaded(); }
bool Game::OwnViews::isActive(const View* view) const { return view->isActive(); }
void Game::OwnViews::update(View* view, float dt) { view->update(dt); }
bool Game::OwnViews::containsPoint(const View* view, const QN::Vector2<float>& point) const {
    return view->containsPoint(point);
}
void Game::OwnViews::stopScene(View* view) { stopSceneUnlessStreamed(view); }

void Game::OwnViews::draw(View* view, bool /*isTop*/) {
    QN::RenderSystem* render = QN::RenderSystem::getInstancePtr();
    view->applyZoomViewport();
    if (view->isCloseup()) {
        // Its back part stays inside its rectangle; its front part may reach out of it.
        if (render != nullptr) {
            render->clearStencil();
            render->beginStencilWrite();
            if (QN::Sprite* mask = mGame.mCloseupMask) {
                mask->setSize(view->getSize());
                mask->setPosition(view->getPosition());
                mask->render();
            }
            render->endStencilWrite();
            render->beginStencilTest();
        }
        view->draw(View::kPassBack);
        if (render != nullptr) render->endStencilTest();
        view->restoreViewport();
        view->drawWindow();
        view->applyZoomViewport();
        view->draw(View::kPassFront);
        view->restoreViewport();
        // PENDING(trigger visualiser): drawn over the top view here.
        return;
    }
    for (ViewEffect* effect : mGame.mViewEffects) effect->applyZoom();
    view->draw(View::kPassWhole);
    for (ViewEffect* effect : mGame.mViewEffects) effect->restore();
    view->restoreViewport();
    view->drawWindow();
    // PENDING(trigger visualiser): drawn over the top view here.
    for (ViewEffect* effect : mGame.mViewEffects) effect->draw();
}

// ---------------------------------------------------------------------------------------
// What the scripts act on

void Game::ScriptTargets::startCutScene(uint32_t viewId, const char* name, bool /*required*/) {
    // PENDING(cut scene): started here.
    QN::log("Game: no cut scenes yet for [%s] of view %u", name != nullptr ? name : "", viewId);
}

void Game::ScriptTargets::advanceDialog() {
    // PENDING(dialogs): the dialog goes on to its next stage.
    QN::log("Game: no dialog to advance");
}

void Game::ScriptTargets::notifyTriggerChanged(LuaTrigger* trigger) {
    if (auto* own = dynamic_cast<ScriptTrigger*>(trigger)) mGame.notifyTriggerChanged(own->get());
}

// ---------------------------------------------------------------------------------------
// The input that reached the top view

int32_t Game::OwnViewInput::processInput(View* view, const InputSnapshot& snapshot) { return view->processInput(snapshot); }

void Game::OwnViewInput::takeObject(View* view, IBaseAreaTrigger* trigger) {
    view->takeObject(dynamic_cast<TriggerObject*>(trigger));
}

void Game::OwnViewInput::dropTakenObject(View* view, IBaseAreaTrigger* trigger, bool atOnce) {
    view->dropTakenObject(dynamic_cast<TriggerObject*>(trigger), atOnce);
}

// ---------------------------------------------------------------------------------------
// What the triggers ask of the world

namespace {
void runNodeAction(NodeAction action, int32_t viewId, const char* node, bool value) {
    const uint32_t id = static_cast<uint32_t>(viewId);
    switch (action) {
        case NodeAction::Enable: LuaIntegration::setNodeEnable(id, node, value); break;
        case NodeAction::Play: LuaIntegration::setNodePlay(id, node, value); break;
        case NodeAction::PlayReversed: LuaIntegration::setNodePlayReversed(id, node, value); break;
        case NodeAction::RewindToBegin: LuaIntegration::rewindNodeAnimationToBegin(id, node); break;
        case NodeAction::RewindToEnd: LuaIntegration::rewindNodeAnimationToEnd(id, node); break;
    }
}
}  // namespace

void Game::World::nodeAction(NodeAction action, int32_t viewId, const char* node, bool value, bool queued) {
    if (node == nullptr) return;
    if (queued) {
        mGame.mTaskManager.queueCall(&runNodeAction, action, viewId, node, value);
    } else {
        runNodeAction(action, viewId, node, value);
    }
}

void Game::World::showMessage(const char* key, float /*seconds*/) {
    // PENDING(on-screen messages): shown for that long.
    QN::log("Game: no on-screen messages for [%s]", key != nullptr ? key : "");
}

void Game::World::openView(const char* name, bool immediate) {
    // Queued behind what the trigger's own handlers queued, so a handler that locks view
    // changes stops the passage before anything of it shows.
    void (Game::*open)(const char*) = immediate ? &Game::openView : &Game::requestOpenView;
    mGame.mTaskManager.queueCall(&mGame, open, name);
}

void Game::World::playEventSound(int32_t type) {
    EventSoundPlayer::queuePlay(mGame.mTaskManager, static_cast<SoundEventType::Type>(type));
}

bool Game::World::isInterfaceHovered() const {
    // The in-game interface's window, once it is built; without it nothing is hovered.
    QN::UIManager* ui = QN::UIManager::getInstancePtr();
    if (ui == nullptr) return false;
    QN::ScopedLock lock(&ui->getMutex());
    for (QN::UIWidget* window : ui->getWindows()) {
        if (window->getName() == kInterfaceWindowName) return window->isHovered();
    }
    return false;
}

void Game::World::setCursorWish(int32_t type) {
    // PENDING(in-game interface): the wish goes through it.
    if (GameCursorManager* cursors = GameCursorManager::getInstancePtr()) cursors->setCursor(type);
}

InventoryItem* Game::World::findItemDefinition(const char* name) const { return mGame.mItemDefinitions->findItem(name); }
bool Game::World::isItemPresent(const char* name) const { return mGame.mInventory->isItemPresent(name); }
void Game::World::removeItem(const char* name) { mGame.mInventory->removeItem(name); }

void Game::World::addItem(const char* name) {
    if (name == nullptr || name[0] == '\0') return;
    mGame.mTaskManager.queueCall(&mGame, &Game::addItemNotified, name);
}

int Game::playMovie(const char* name) {
    QN::VideoPlayer* player = QN::VideoPlayer::getInstancePtr();
    if (player == nullptr) {
        QN::log("Game: no video player for the movie %s", name);
        return 1;
    }
    const int result = player->playMovie(name);
    if (result != 0) QN::log("Game: the movie %s was not queued", name);
    return result;
}

void Game::ScriptMedia::playMovie(const char* name) {
    if (GameCursorManager* cursors = GameCursorManager::getInstancePtr()) cursors->setCursor(0);
    mGame.playMovie(name);
}

void Game::addItemNotified(const char* name) { mInventory->addItem(name, true); }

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
