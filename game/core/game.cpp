/*
 * Builds, wires and tears down the game session and answers what views, triggers, scripts and the
 * interface ask of it. Small nested adapters such as World, HudHost and ScriptPanels forward to
 * one Game; some requests go through mTaskManager and run later. onActivate loads or starts a game
 * and wakes the view streamer, onDeactivate pauses it and saves. The streamer has its own thread,
 * so views are rebuilt or swapped under its state mutex, and the view stack has a mutex too. Later
 * objects take pointers to earlier ones, so the order of construction and destruction matters.
 */
#include "game.h"

#include "lua_api/lua_integration.h"

#include "data_readers/xml_data_reader.h"
#include "drawing/sprite.h"
#include "drawing/sprite_manager.h"
#include "event_sound_player.h"
#include "foundation/lex_binder.h"
#include "foundation/log_system.h"
#include "game_state/dialog_view_extension.h"
#include "game_state/hos_item_found_effect.h"
#include "game_state/triggers.h"
#include "game_state/view.h"
#include "game_state/view_factory.h"
#include "game_state/view_host.h"
#include "ingame_ui/amulets_button.h"
#include "ingame_ui/hint_panel.h"
#include "ingame_ui/in_game_menu.h"
#include "ingame_ui/in_game_ui.h"
#include "ingame_ui/inventory_panel_ui.h"
#include "ingame_ui/objects_list_panel_behaviour.h"
#include "marketing_tools.h"
#include "music_player.h"
#include "notebook_and_map/locations_map.h"
#include "notebook_and_map/notebook_ui.h"
#include "sound_system/sound_manager.h"
#include "ui/ui_controller.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"
#include "video/video_player.h"
#include "view_streamer.h"

namespace HOG {

namespace {
// While a cut scene plays the UI takes no input.
void setUIInputBlocked(bool blocked) {
    QN::UIManager* ui = QN::UIManager::getInstancePtr();
    if (ui != nullptr && ui->getController() != nullptr) ui->getController()->setPaused(blocked);
}
}  // namespace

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
    // Each slot is filled once its object exists: the first group now, inventory, uiMessages and
    // panels further down. The script functions reach the game through these slots.
    HOG::LuaApiTargets& targets = LuaIntegration::getTargets();
    targets.tasks = &mTaskManager;
    targets.journal = &mSceneStateJournal;
    targets.messages = &mDispatcher;
    targets.game = &mScriptTargets;
    targets.views = &mScriptViews;
    targets.media = &mScriptMedia;
    LuaIntegration::registerFunctions(mLuaState.getState());
    // Has to run before the effect manager is given its quality below, as the value comes from
    // this file.
    loadConfig();
    mFadeIn.create();
    mFadeOut.create();
    mItemDefinitions = std::make_unique<InventoryItemFactory>();
    mOwnViewFactory = std::make_unique<ViewFactory>();
    mViewFactory = mOwnViewFactory.get();
    // Takes a raw pointer to the item definitions, so the destructor resets the inventory before
    // them.
    mInventory = std::make_unique<Inventory>(mItemDefinitions.get(), this);
    LuaIntegration::getTargets().inventory = &mScriptTargets;
    mUIMessages = std::make_unique<UIMessageManager>();
    mScriptMessages.setManager(mUIMessages.get());
    LuaIntegration::getTargets().uiMessages = &mScriptMessages;
    mProfiles.loadProfileList();
    const int32_t current = mProfiles.getCurrentIndex();
    // The sign is tested before the cast: -1 as size_t would be a huge number, not a sign of no
    // selection.
    if (current >= 0 && static_cast<size_t>(current) < mProfiles.getProfileCount()) {
        int size = 0;
        // If no options can be read, none are set on the profile, and applyProfileOptions runs
        // either way.
        if (std::unique_ptr<uint8_t[]> bytes = mProfiles.readProfileOptions(static_cast<unsigned>(current), &size)) {
            mProfiles.setProfileOptions(bytes.get(), static_cast<unsigned>(current), size);
        }
    }
    applyProfileOptions();
    mInGameUI = std::make_unique<InGameUI>(mHudHost);
    if (QN::UIWidget* hud = mInGameUI->getWindow()) {
        hud->hideForcibly();
        hud->show();
    }
    mInGameUI->getInventoryPanel()->activate();
    LuaIntegration::getTargets().panels = &mScriptPanels;
    // Its thread runs from now on, paused until the state is entered.
    mItemPictures = std::make_unique<InventoryItemPictures>(mItemDefinitions.get());
    mViewStreamer = std::make_unique<ViewStreamer>();
    // The sources are set before start, because the thread may use them from its first pass.
    mViewStreamer->setTopViewSource(this);
    mViewStreamer->setViews(&mViewFactory->getViews());
    mViewStreamer->setItemPictures(mItemPictures.get());
    mScriptViews.setSource(&mViewFactory->getViews());
    if (!mViewStreamer->isRunning()) mViewStreamer->start();
    mMusicPlayer = std::make_unique<MusicPlayer>();
    mMusicPlayer->loadConfig();
    mMusicPlayer->setViewStreamer(mViewStreamer.get());
    // Dormant: nothing in the game enables it.
    mTriggerVisualizer = std::make_unique<TriggerVisualizer>(&mVisualizerHost);
    // The Game first, then the inventory, the interface and its panel, the fade-out, the
    // notebook and the visualiser.
    mDispatcher.addListener(this);
    mDispatcher.addListener(mInventory.get());
    mDispatcher.addListener(mInGameUI.get());
    mDispatcher.addListener(mInGameUI->getInventoryPanel());
    mDispatcher.addListener(&mFadeOut);
    mDispatcher.addListener(getNotebook());
    mDispatcher.addListener(mTriggerVisualizer.get());
    // Sized and placed over each close-up as it is drawn.
    if (auto* sprites = QN::SpriteManager<QN::Sprite>::getInstancePtr()) {
        mCloseupMask = sprites->createSprite(static_cast<QN::Texture*>(nullptr));
    }
    // An effect manager that already exists is used as it is; mItemFoundEffects owns one only if
    // it was made here.
    if (HOSItemDisapperenceEffectManager::getInstancePtr() == nullptr) {
        mItemFoundEffects = std::make_unique<HOSItemDisapperenceEffectManager>();
    }
    HOSItemDisapperenceEffectManager::getInstance()->setQuality(mHosItemDissapearenceEffectQuality);
    mCutScene.setFinishedCall(&mCutSceneFinished);
    mCutScene.setJournal(&mSceneStateJournal);
    if (GameCursorManager* cursors = GameCursorManager::getInstancePtr()) cursors->setProfileSource(this);
}

Game::~Game() {
    // Nothing the thread reaches may go before it ends.
    mViewStreamer->stop();
    // UI scripts must not reach a game that is gone.
    QN::LexBindedFunctionManager* binders = QN::LexBindedFunctionManager::getInstancePtr();
    if (binders != nullptr && mCloseViewBinder != nullptr) binders->unregisterFunction("closeActiveView", mCloseViewBinder);
    unload();
    // Removed in the reverse of the order they were added. This has to happen while mInGameUI
    // still exists, since the notebook and the panel are reached through it.
    mDispatcher.removeListener(mTriggerVisualizer.get());
    mDispatcher.removeListener(getNotebook());
    mDispatcher.removeListener(&mFadeOut);
    mDispatcher.removeListener(mInGameUI->getInventoryPanel());
    mDispatcher.removeListener(mInGameUI.get());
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
    // The slots are shared, so they are emptied only while they still point to this game; another
    // Game that has filled them keeps its own.
    if (targets.game == &mScriptTargets) {
        targets.tasks = nullptr;
        targets.journal = nullptr;
        targets.messages = nullptr;
        targets.game = nullptr;
        targets.inventory = nullptr;
        targets.views = nullptr;
        targets.media = nullptr;
    }
    if (targets.uiMessages == &mScriptMessages) targets.uiMessages = nullptr;
    if (targets.panels == &mScriptPanels) targets.panels = nullptr;
    // Nothing may point into the database once it is gone.
    {
        // Other users of the stack, such as HudHost::getTopView, hold the same mutex while they
        // read it.
        QN::ScopedLock lock(&mViewStackMutex);
        mViewStack.clear();
    }
    mUIMessages.reset();
    // Its panel holds the inventory.
    mInGameUI.reset();
    mInventory.reset();
    mOwnViewFactory.reset();
    mItemDefinitions.reset();
    if (ViewHost::get() == this) ViewHost::set(nullptr);
    if (TriggerWorld::get() == &mWorld) TriggerWorld::set(nullptr);
    // The profile system and the mutex go next; the Lua state is declared first so that
    // it is closed last.
}

// Returns 1 and leaves the members at their current values when the file or its section is
// missing. Once the section is open, each missing key gets its fallback, such as 150 for
// inventoryPanelHeight.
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

// Swaps the views for another factory's, which the game does not own; null goes back to its own.
// The mutex keeps the streamer off the list until it and the script views both point to the new
// one.
void Game::setViewFactory(ViewFactory* factory) {
    QN::ScopedLock streaming(&mViewStreamer->getStateMutex());
    mViewFactory = factory != nullptr ? factory : mOwnViewFactory.get();
    mViewStreamer->setViews(&mViewFactory->getViews());
    mScriptViews.setSource(&mViewFactory->getViews());
}

// ---------------------------------------------------------------------------------------
// What the views ask of the game

float Game::getGlobalTriggersScale() const { return mGlobalTriggersScale; }
float Game::getCloseupSystemScale() const { return mCloseupSystemScale; }
float Game::getInventoryPanelHeight() const { return mInventoryPanelHeight; }

// Without a current profile the answer is false.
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
    // destroyWidget answers 0 for success, which is turned into true here.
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
// Entering and leaving

void Game::onActivate() {
    if (mAutosaveEnabled != 0) {
        const bool loaded = mSaves != nullptr && mSaves->loadGame();
        // Also true when mSaves is null. startNewGame builds the views itself, so the next block,
        // which builds them when autosave is off, does not repeat it.
        if (!loaded) {
            startNewGame();
            openView("location01");
        }
    }
    if (mAutosaveEnabled == 0 && !mViewFactory->isLoaded()) {
        // loadViews changes the list the streamer walks. The lock ends with this block, before the
        // streamer is released from its pause.
        QN::ScopedLock streaming(&mViewStreamer->getStateMutex());
        mViewFactory->loadViews();
    }
    mViewStreamer->setPaused(false);
    PlayerProfile* profile = mProfiles.getCurrentProfile();
    // On the first entry after mGameBegin was set, the movie is queued and the music is not
    // started here; clearing the flag makes the next entry start the music.
    if (profile != nullptr && profile->mGameBegin != 0) {
        playMovie(kIntroMovie);
        profile->mGameBegin = 0;
    } else {
        mMusicPlayer->start();
    }
    // A menu still shown holds the game again; its closing undoes both.
    if (mInGameUI->getMenu()->isShown()) {
        // The busy bit and the lock are two separate holds. HudHost::lowerViewChangeLock takes
        // back one step of the lock.
        setBusy(kBusyMenu, true);
        ++mViewChangeLock;
    }
    // Views loaded since the map was built get their places.
    if (LocationsMap* map = mInGameUI->getScreens().getMap()) map->createPlaces();
    mDispatcher.dispatchMessage(GameMessage(GMT_GAME_STARTED));
}

// Puts the notebook, the map and the held object away before writeSaveGame, so what that changes
// is in the save, and stops the scenes after it. The view stack stays filled, as its views are
// stopped here, not closed.
void Game::onDeactivate() {
    mMusicPlayer->stop();
    mViewStreamer->setPaused(true);
    if (NotebookUI* notebook = getNotebook()) notebook->close();
    // Its marks belong to this world: a game loaded or begun meanwhile must not be travelled
    // by them.
    if (LocationsMap* map = mInGameUI->getScreens().getMap()) {
        if (map->isShown()) map->close();
    }
    dropTakedObject(true);
    mInGameUI->getHintPanel()->resetCharge();
    writeSaveGame();
    saveCurrentProfileOptions();
    if (QN::SoundManager* sounds = QN::SoundManager::getInstancePtr()) sounds->stopAll();
    {
        QN::ScopedLock lock(&mViewStackMutex);
        for (size_t i = mViewStack.size(); i > 0; --i) {
            mViews->stopScene(mViewStack[i - 1]);
        }
    }
    mInGameUI->setCursorWish(0);
    // Lifts the block the cut scene put on the UI, so that other states can use it; the cut scene
    // itself is not finished here.
    if (mMode == kModeCutScene) setUIInputBlocked(false);
}

void Game::startNewGame() {
    // The views and items are rebuilt below: no pass may walk them meanwhile.
    QN::ScopedLock streaming(&mViewStreamer->getStateMutex());
    // The scene it plays on goes with the old views.
    if (mCutScene.isActive()) mCutScene.finish();
    clearViewStack();
    // A fresh Lua state knows none of the game's functions, so they are registered again before
    // "views_lua" runs.
    mLuaState.destroy();
    mLuaState.create();
    LuaIntegration::registerFunctions(mLuaState.getState());
    mInventory->clear();
    // Cleared after the cut scene has finished, because CutScene::finish writes rewind records
    // that belong to the old game.
    mSceneStateJournal.clear();
    mItemDefinitions->load();
    // The views are built, then "views_lua" runs.
    mViewFactory->loadViews();
    if (ObjectsListPanelBehaviour* list = getObjectsList()) {
        list->clearItems();
        list->updateItemsUI();
    }
    if (NotebookUI* notebook = getNotebook()) notebook->reset();
}

// Drops what is in progress: queued tasks are discarded, not run, and the view change lock and
// busy bits go to 0 whoever set them. mSelectedItem is nulled before the message goes out, so
// listeners that react to it find no selection.
void Game::reset() {
    mViewChangeLock = 0;
    mLockTimer.reset();
    mBusy = 0;
    mTaskManager.clear();
    mViewToClose = nullptr;
    clearViewStack();
    dropTakedObject(true);
    mSelectedItem = nullptr;
    sendActiveItemCleared();
}

// ---------------------------------------------------------------------------------------
// What the scripts act on

void Game::ScriptTargets::startCutScene(uint32_t viewId, const char* name, bool required) {
    mGame.startCutScene(static_cast<int32_t>(viewId), name, required);
}

// Starts a cut scene on the top view's scene; without one it logs and changes nothing. setScene
// comes before init, whose reset keeps a borrowed scene. The result of init is not needed, as a
// missing configuration still plays with the defaults. UI input stays blocked until
// onCutSceneFinished, or until the game state is left.
void Game::startCutScene(int32_t viewId, const char* name, bool /*required*/) {
    // A required one (a save game's) is refused the same way.
    View* top = getTopView();
    SG::ISceneNode* scene = top != nullptr ? top->getScene() : nullptr;
    if (scene == nullptr) {
        QN::log("Game: the cut scene [%s] needs a top view with a scene", name != nullptr ? name : "");
        return;
    }
    mCutScene.setScene(scene);
    mCutScene.init(viewId, name != nullptr ? name : "");
    mCutScene.start();
    mMode = kModeCutScene;
    setUIInputBlocked(true);
}

void Game::restoreCutScene() {
    View* top = getTopView();
    // mRestoreCutScene stays set on this return, so the attempt can be repeated once the top view
    // is active.
    if (top == nullptr || !mViews->isActive(top)) return;
    // Copied, as the start re-initialises the fields it comes from.
    const std::string name = mCutScene.getName();
    startCutScene(mCutScene.getViewId(), name.c_str(), true);
    mRestoreCutScene = 0;
}

void Game::onCutSceneFinished() {
    mMode = kModeViews;
    setUIInputBlocked(false);
    for (ViewEffect* effect : mViewEffects) effect->stop();
}

void Game::ScriptTargets::advanceDialog() {
    View* top = mGame.getTopView();
    IViewExtension* extension = top != nullptr ? top->getExtension() : nullptr;
    // The kind is compared first, so the cast is tried on dialogs alone; every other case gives
    // null and ends in the log below.
    auto* dialog = extension != nullptr && extension->getKind() == static_cast<int32_t>(ViewExtensionKind::VEK_DIALOG)
                       ? dynamic_cast<DialogViewExtension*>(extension)
                       : nullptr;
    if (dialog == nullptr) {
        QN::log("Game: the top view has no dialog to advance");
        return;
    }
    // The script may leave an action stage, which the next button cannot.
    dialog->next(false);
}

void Game::setInterfaceVisible(bool visible) {
    if (mInGameUI != nullptr) mInGameUI->setVisible(visible);
}

void Game::ScriptTargets::notifyTriggerChanged(LuaTrigger* trigger) {
    // A trigger of another class gives null and is ignored.
    if (auto* own = dynamic_cast<ScriptTrigger*>(trigger)) mGame.notifyTriggerChanged(own->get());
}

// ---------------------------------------------------------------------------------------
// What the triggers ask of the world

namespace {
// A free function, so it can be run at once or handed to the task queue with the same arguments.
// The two rewinds ignore value.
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
    // Queued actions wait behind the tasks already there; the others are carried out before this
    // call returns.
    if (queued) {
        mGame.mTaskManager.queueCall(&runNodeAction, action, viewId, node, value);
    } else {
        runNodeAction(action, viewId, node, value);
    }
}

void Game::World::showMessage(const char* key, float seconds) { mGame.mUIMessages->showMessage(key, seconds); }

void Game::World::openView(const char* name, bool immediate) {
    // Queued behind what the trigger's own handlers queued, so a handler that locks view
    // changes stops the passage before anything of it shows.
    void (Game::*open)(const char*) = immediate ? &Game::openView : &Game::queueRequestOpenView;
    // Both variants are queued: immediate selects openView in place of queueRequestOpenView, and
    // does not mean that the view opens before this call returns.
    mGame.mTaskManager.queueCall(&mGame, open, name);
}

void Game::World::playEventSound(int32_t type) {
    EventSoundPlayer::queuePlay(mGame.mTaskManager, static_cast<SoundEventType::Type>(type));
}

bool Game::World::isInterfaceHovered() const {
    // The in-game interface's window, once it is built; without it nothing is hovered.
    QN::UIManager* ui = QN::UIManager::getInstancePtr();
    if (ui == nullptr) return false;
    // The streamer's thread can add windows through loadViewWindow, so the list is walked under
    // the UI mutex. The first window with the name decides.
    QN::ScopedLock lock(&ui->getMutex());
    for (QN::UIWidget* window : ui->getWindows()) {
        if (window->getName() == kInterfaceWindowName) return window->isHovered();
    }
    return false;
}

void Game::World::setCursorWish(int32_t type) { mGame.mInGameUI->setCursorWish(type); }

InventoryItem* Game::World::findItemDefinition(const char* name) const { return mGame.mItemDefinitions->findItem(name); }
bool Game::World::isItemPresent(const char* name) const { return mGame.mInventory->isItemPresent(name); }
void Game::World::removeItem(const char* name) { mGame.mInventory->removeItem(name); }

void Game::World::addItem(const char* name) {
    // An empty or null name adds nothing. Any other is deferred to the task queue and ends in
    // addItemNotified.
    if (name == nullptr || name[0] == '\0') return;
    mGame.mTaskManager.queueCall(&mGame, &Game::addItemNotified, name);
}

// Returns 0 when the movie was queued, 1 without a player, and otherwise the player's own nonzero
// result. Both failures are logged here, so callers may ignore the value.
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

// Only the tools' presence is asked for: they have no interstitials to show.
void Game::ScriptMedia::showInterstitial(const char* /*name*/) { MarketingTools::getInstance(); }

void Game::addItemNotified(const char* name) { mInventory->addItem(name, true); }

void Game::sendActiveItemCleared() { sendMessage(GameMessage(GMT_ACTIVE_ITEM_CLEARED, this)); }

void Game::onMessage(const GameMessage& message) {
    // The amulets button has every message from the in-game interface already.
    mInGameUI->getHintPanel()->onMessage(message);
    if (message.type == GMT_NOTEBOOK_OPENED) {
        mSelectedItem = nullptr;
        sendActiveItemCleared();
        // The notebook covers the panel, which stays away until it closes.
        InventoryPanelUI* panel = mInGameUI->getInventoryPanel();
        // A panel that is not shown needs no slide; auto-hide is switched off in either case and
        // comes back with GMT_NOTEBOOK_CLOSED.
        if (panel->isShown()) panel->slide(false);
        panel->setAutoHide(false);
    } else if (message.type == GMT_NOTEBOOK_CLOSED) {
        mInGameUI->getInventoryPanel()->setAutoHide(true);
    }
}

}  // namespace HOG

namespace HOG {

// ---------------------------------------------------------------------------------------
// What the in-game interface asks of the game

InGameUIHost::TopView Game::HudHost::getTopView() {
    TopView facts;
    // The facts are gathered under the lock, so the caller needs no lock and is handed no View
    // pointer. An empty stack gives the struct's default values.
    QN::ScopedLock lock(&mGame.mViewStackMutex);
    if (mGame.mViewStack.empty()) return facts;
    View* top = mGame.mViewStack.back();
    facts.exists = true;
    facts.name = top->getName();
    facts.type = mGame.mViews->getType(top);
    facts.active = mGame.mViews->isActive(top);
    facts.closesOnOutsideClick = top->getCloseViewOnOutsideAreaClick();
    return facts;
}

void Game::HudHost::lowerViewChangeLock() {
    // Stops at 0: after Game::reset has zeroed the lock, a late lowering must not make it
    // negative.
    if (mGame.mViewChangeLock > 0) --mGame.mViewChangeLock;
}

void Game::HudHost::dropHeldThings() {
    mGame.dropTakedObject(false);
    mGame.setActiveInventoryItem(nullptr);
}

void Game::HudHost::performBackTransition() {
    View* top = mGame.getTopView();
    IBaseAreaTrigger* way = top != nullptr ? top->findTrigger(0) : nullptr;
    // The type is tested before the static_cast below, which checks nothing itself. A disabled or
    // dead trigger offers no way back.
    if (way == nullptr || way->getType() != static_cast<int32_t>(TriggerType::TT_TRANSITION) || !way->isEnabled() ||
        way->isDead()) {
        return;
    }
    static_cast<TransitionTrigger*>(way)->performTransition(false);
}

QN::FastSprite* Game::HudHost::getItemSprite(const InventoryItem* item) {
    // Null until the item's picture is loaded, so the interface must cope with an item that has
    // none yet.
    return item != nullptr && item->isSpriteLoaded() ? mGame.mItemDefinitions->getSprite(item) : nullptr;
}

// Each owner holds its own bits: with mBusy 1, setting owner 2 gives 3, and clearing 2 gives 1
// again, leaving the other hold alone. The cast is there because the bit operators widen to int.
void Game::setBusy(uint8_t owner, bool busy) {
    mBusy = static_cast<uint8_t>(busy ? (mBusy | owner) : (mBusy & ~owner));
}

// A null at one step is passed on to the next: dynamic_cast of a null pointer gives null, and so
// does a behaviour of another class.
ObjectsListPanelBehaviour* Game::getObjectsList() {
    InventoryPanelUI* panel = mInGameUI != nullptr ? mInGameUI->getInventoryPanel() : nullptr;
    InventoryPanelBehaviour* list = panel != nullptr ? panel->getBehaviour("ObjectsListPanelBehaviour") : nullptr;
    return dynamic_cast<ObjectsListPanelBehaviour*>(list);
}

NotebookUI* Game::getNotebook() { return mInGameUI != nullptr ? mInGameUI->getScreens().getNotebook() : nullptr; }

// ---------------------------------------------------------------------------------------
// What the scripts' panel and button functions act on

void Game::ScriptPanels::updateInventoryItemsUI() {
    if (ObjectsListPanelBehaviour* list = mGame.getObjectsList()) list->updateItemsUI();
}

void Game::ScriptPanels::setInventoryPanelLocking(bool locked) {
    // mInGameUI is used untested here: the constructor sets the panels slot after building it, and
    // the destructor empties the slot before resetting it.
    mGame.mInGameUI->getInventoryPanel()->setLocked(locked);
    mGame.mInGameUI->setInputLocked(locked);
}

void Game::ScriptPanels::pushNotebookRecord(const char* section, const char* record) {
    // Without a notebook the record is logged and dropped, and the script runs on.
    if (NotebookUI* notebook = mGame.getNotebook()) {
        notebook->pushRecord(section, record);
    } else {
        QN::log("Game: no notebook for the record %s|%s", section, record);
    }
}

void Game::ScriptPanels::showNotebookRecord(const char* section, const char* record) {
    if (NotebookUI* notebook = mGame.getNotebook()) {
        notebook->showRecord(section, record);
    } else {
        QN::log("Game: no notebook to show the record %s|%s", section, record);
    }
}

void Game::ScriptPanels::pushNotebookRecordImmediately(const char* section, const char* record) {
    if (NotebookUI* notebook = mGame.getNotebook()) {
        notebook->pushRecordImmediately(section, record);
    } else {
        QN::log("Game: no notebook for the record %s|%s", section, record);
    }
}

void Game::ScriptPanels::enableNotebookButton() {
    if (NotebookUI* notebook = mGame.getNotebook()) {
        notebook->enableButton();
    } else {
        QN::log("Game: no notebook button to enable");
    }
}

void Game::ScriptPanels::openAmulets() { mGame.mInGameUI->getAmuletsButton()->openAmulets(); }

void Game::ScriptPanels::setAmuletScenePlay(const char* scene, bool play) {
    mGame.mInGameUI->getAmuletsButton()->setAmuletScenePlay(scene, play);
}

void Game::ScriptPanels::hideAmuletsButton() { mGame.mInGameUI->getAmuletsButton()->disappear(); }

bool Game::ScriptPanels::playAmuletsButtonAppearing() { return mGame.mInGameUI->getAmuletsButton()->appear(); }

// The map button is reached through the hint panel, not through the map screen.
void Game::ScriptPanels::showLocationsMapButton() { mGame.mInGameUI->getHintPanel()->showMapButton(); }

}  // namespace HOG
