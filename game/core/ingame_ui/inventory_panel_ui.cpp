/*
 * Slides a panel window in and out of the game screen and feeds one active behaviour, which
 * supplies what the panel shows. loadConfig builds the window, two opposite slide animations and
 * up to three behaviours, then makes the first one active. processInput records whether the
 * pointer is over the panel, and update reads that flag to count idle time, hide the panel or
 * bring it back. Messages change the shown state or swap the active behaviour and then mostly go
 * on to that behaviour. Each change of mShown is paired with startSlide, because mShown picks the
 * animation that update advances.
 */
#include "ingame_ui/inventory_panel_ui.h"

#include <cstring>
#include <string>

#include "data_readers/xml_data_reader.h"
#include "drawing/animation.h"
#include "foundation/lex_binder.h"
#include "foundation/log_system.h"
#include "game.h"
#include "game_state/view_extension.h"
#include "ingame_ui/brief_panel_behaviour.h"
#include "ingame_ui/inventory_panel_behaviour.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace HOG {

namespace {

constexpr const char* kObjectsList = "ObjectsListPanelBehaviour";
constexpr const char* kBrief = "BriefPanelBehaviour";
constexpr const char* kShowBriefWindow = "showBriefWindow";
constexpr const char* kCloseBriefWindow = "closeBriefWindow";

// The running game, when there is one.
class RunningGameAccess : public PanelGameAccess {
public:
    // The game is looked up on each call and never stored, so one object serves whichever game is
    // running, or none.
    InventoryItem* getHeldItem() const override {
        Game* game = Game::getInstancePtr();
        return game != nullptr ? game->getActiveInventoryItem() : nullptr;
    }
    void setHeldItem(InventoryItem* item) override {
        if (Game* game = Game::getInstancePtr()) game->setActiveInventoryItem(item);
    }
    QN::FastSprite* getItemSprite(const InventoryItem* item) const override {
        Game* game = Game::getInstancePtr();
        return game != nullptr && item != nullptr ? game->getItemDefinitions().getSprite(item) : nullptr;
    }
    bool isBusy() const override {
        Game* game = Game::getInstancePtr();
        return game != nullptr && game->isBusy();
    }
    void setBusy(uint8_t owner, bool busy) override {
        if (Game* game = Game::getInstancePtr()) game->setBusy(owner, busy);
    }
    View* getTopView() const override {
        Game* game = Game::getInstancePtr();
        return game != nullptr ? game->getTopView() : nullptr;
    }
};

// Shared by the panels that have no access object of their own; a panel only points at it and
// never deletes it.
RunningGameAccess gRunningGame;

// A two-frame slide between two window positions, eased at both ends.
QN::Animation* makeSlide(QN::UIWidget* window, const QN::Vector2<float>& from, const QN::Vector2<float>& to,
                         float duration) {
    auto* animation = new QN::Animation();
    window->bindPositionTrack(*animation);
    // The first frame carries the whole duration and the last has none, as it only marks the end
    // position.
    animation->addFrame(duration);
    animation->addFrame(0.0f);
    animation->getParameterValue<QN::Vector2<float>>("pos", 0) = from;
    animation->getParameterValue<QN::Vector2<float>>("pos", 1) = to;
    animation->setLooped(false);
    animation->setSmooth(true);
    // Nothing slides before the panel is first shown.
    animation->mPlaying = false;
    return animation;
}

}  // namespace

InventoryPanelUI::InventoryPanelUI(Inventory* inventory) : mInventory(inventory), mGame(&gRunningGame) {}

InventoryPanelUI::~InventoryPanelUI() {
    if (mWindow != nullptr) {
        if (auto* ui = QN::UIManager::getInstancePtr()) ui->destroyWidget(mWindow);
    }
    for (InventoryPanelBehaviour*& behaviour : mBehaviours) {
        delete behaviour;
        behaviour = nullptr;
    }
    delete mShowAnimation;
    delete mHideAnimation;
    // The dispatcher must not be left with a pointer to a destroyed listener.
    if (getDispatcher() != nullptr) getDispatcher()->removeListener(this);
    QN::LexBindedFunctionManager* binders = QN::LexBindedFunctionManager::getInstancePtr();
    if (binders != nullptr && mShowBriefBinder != nullptr) binders->unregisterFunction(kShowBriefWindow, mShowBriefBinder);
    if (binders != nullptr && mCloseBriefBinder != nullptr) binders->unregisterFunction(kCloseBriefWindow, mCloseBriefBinder);
}

void InventoryPanelUI::registerBinders() {
    QN::LexBindedFunctionManager* binders = QN::LexBindedFunctionManager::getInstancePtr();
    // Either field being set means the names were registered before, so loading again adds no
    // second pair.
    if (binders == nullptr || mShowBriefBinder != nullptr || mCloseBriefBinder != nullptr) return;
    auto* show = new QN::LexBinder<InventoryPanelUI>(this, &InventoryPanelUI::showBriefWindow);
    if (binders->registerFunction(kShowBriefWindow, show)) mShowBriefBinder = show;
    auto* close = new QN::LexBinder<InventoryPanelUI>(this, &InventoryPanelUI::closeBriefWindow);
    if (binders->registerFunction(kCloseBriefWindow, close)) mCloseBriefBinder = close;
}

BriefPanelBehaviour* InventoryPanelUI::getBriefBehaviour() const {
    // The lookup goes by name and the cast then checks the real type. Null from either step comes
    // out as null, and the two window functions then do nothing.
    return dynamic_cast<BriefPanelBehaviour*>(getBehaviour(kBrief));
}

void InventoryPanelUI::showBriefWindow() {
    if (BriefPanelBehaviour* brief = getBriefBehaviour()) brief->showBriefWindow();
}

void InventoryPanelUI::closeBriefWindow() {
    if (BriefPanelBehaviour* brief = getBriefBehaviour()) brief->closeBriefWindow();
}

// mGame is never null, which is what lets getGameAccess dereference it without a test.
void InventoryPanelUI::setGameAccess(PanelGameAccess* access) { mGame = access != nullptr ? access : &gRunningGame; }

bool InventoryPanelUI::loadConfig() {
    // Before the behaviours build their windows, whose buttons name them.
    registerBinders();
    QN::XmlDataReader reader;
    if (!reader.load("inventory_panel_config_xml", "default") || !reader.openTable("InventoryPanelConfig"))
        return false;

    std::string script;
    std::string table;
    std::string backName;
    QN::Vector2<float> position;
    QN::Vector2<float> hiddenPosition;
    reader.getString("UIfilename", &script);
    reader.getString("UItable", &table);
    reader.getVector2("position", &position);
    reader.getVector2("hiddenPosition", &hiddenPosition);
    reader.getFloat("animationTime", &mAnimationTime);
    reader.getFloat("disappearTime", &mDisappearTime);
    reader.getFloat("appearCursorYPos", &mAppearLine);
    reader.getString("UIBackElement", &backName);

    auto* ui = QN::UIManager::getInstancePtr();
    mWindow = ui != nullptr ? ui->loadUI(script, table, nullptr, "default") : nullptr;
    if (mWindow == nullptr) return false;
    // Drawn by the in-game interface in the game's frame only, never by another state's drawing.
    mWindow->setOwnerDrawn(true);
    // Both configured positions are offsets from where the UI script put the window, so this is
    // read before the window moves. Loaded at y 600 with position -20 and hiddenPosition 80, the
    // panel rests at 580 and hides at 680.
    const QN::Vector2<float> loaded = mWindow->getPosition();
    mWindow->setPosition(loaded + position);
    // May be null; processInput then goes by the appear line alone.
    mBackElement = mWindow->findChild(backName);

    // The two slides have swapped ends and the same length. startSlide relies on this when it
    // turns the time of one into the time of the other.
    mShowAnimation = makeSlide(mWindow, loaded + hiddenPosition, loaded + position, mAnimationTime);
    mHideAnimation = makeSlide(mWindow, loaded + position, loaded + hiddenPosition, mAnimationTime);

    if (reader.openTable("Behaviours")) {
        for (QN::XmlDataReader::Iterator it = reader.begin(); it != reader.end(); ++it) {
            std::string className;
            std::string configName;
            reader.getString("class", &className);
            reader.getString("config", &configName);
            InventoryPanelBehaviour* behaviour = createPanelBehaviour(className.c_str(), this);
            // Null comes from an unknown class name. addBehaviour fails when the slots are full
            // and has then deleted the object, so only the name is used below.
            if (behaviour == nullptr || !addBehaviour(behaviour)) {
                QN::log("ERORO: Bad panel behaviour name specified: %s\n", className.c_str());
                return false;
            }
            behaviour->loadConfig(configName.c_str());
        }
        reader.closeTable();
    }
    // The first behaviour in the config is activated here; an empty list leaves the panel with
    // none.
    switchBehaviour(mBehaviours[0]);
    return true;
}

void InventoryPanelUI::activate() {
    if (mWindow != nullptr) {
        mWindow->hideForcibly();
        mWindow->show();
    }
    mIdleTime = 0.0f;
    // mShown starts at 0, so the first call slides the panel in, while a call on a shown panel
    // leaves its slide alone.
    if (!mShown) startSlide(true);
    mShown = 1;
    // switchBehaviour may have activated it already, so a behaviour's activate has to bear being
    // called twice.
    if (mActiveBehaviour != nullptr) mActiveBehaviour->activate();
}

void InventoryPanelUI::update(float dt) {
    // Time counts only while the panel is shown, may hide and the pointer is away. Hovering pauses
    // the count without clearing it: with a limit of 3, two seconds away, a hover and a little
    // over one more second away hide the panel.
    const bool mayHide = mShown && mAutoHide && !mPointerOver;
    if (mayHide) mIdleTime += dt;
    if (mayHide && mIdleTime > mDisappearTime) {
        startSlide(false);
        mShown = 0;
    }
    // Hiding needs the pointer away and this needs it over the panel, so both cannot happen in one
    // update. The lock is tested here because setShown would clear the idle time before slide
    // refuses.
    if (mAutoHide && !mShown && mPointerOver && !mLocked) setShown(true);
    QN::Animation* slide = mShown ? mShowAnimation : mHideAnimation;
    if (slide != nullptr) slide->update(dt);
    if (mActiveBehaviour != nullptr) mActiveBehaviour->update(dt);
}

int InventoryPanelUI::processInput(const InputSnapshot& input) {
    // A panel that never loaded has no area, and its zero appear line would take everything.
    if (mWindow == nullptr) {
        mPointerOver = 0;
        return 0;
    }
    const QN::Vector2<float> pointer(static_cast<float>(input.pointerX), static_cast<float>(input.pointerY));
    mPointerOver = pointer.y > mAppearLine || (mBackElement != nullptr && mBackElement->hitTest(pointer)) ? 1 : 0;
    // The behaviour sees the input first, even while the panel is hidden. If it declines, the
    // pointer being over the panel is enough to consume it.
    if (mActiveBehaviour != nullptr && mActiveBehaviour->processInput(input) != 0) return 1;
    return mPointerOver;
}

void InventoryPanelUI::onMessage(const GameMessage& message) {
    // A locked panel holds its slides only: its behaviour still follows the inventory.
    switch (message.type) {
    case GMT_SHOW_INVENTORY_PANEL:
        if (!mLocked) setShown(message.flag != 0);
        break;
    case GMT_DISABLE_INVENTORY_PANEL:
        // With this off, update neither hides the panel nor brings it back for the pointer.
        mAutoHide = 0;
        break;
    case GMT_VIEW_EXTENSION_CHANGED: {
        auto* extension = static_cast<IViewExtension*>(message.object);
        // With no extension, or a suspended one, the objects list comes back. The return keeps
        // this message from the behaviour just activated.
        if (extension == nullptr || extension->isSuspended()) {
            setActiveBehaviour(kObjectsList);
            return;
        }
        const int32_t kind = extension->getKind();
        // The switch comes before the message is passed on below, so the new behaviour receives
        // the very message that brought it in. Other kinds keep the current behaviour.
        if (kind == static_cast<int32_t>(ViewExtensionKind::VEK_HOS)) setActiveBehaviour("HOSPanelBehaviour");
        if (kind == static_cast<int32_t>(ViewExtensionKind::VEK_MINIGAME)) setActiveBehaviour("BriefPanelBehaviour");
        break;
    }
    default:
        break;
    }
    if (mActiveBehaviour != nullptr) mActiveBehaviour->onMessage(message);
}

void InventoryPanelUI::setShown(bool shown) {
    // Done even when the panel is already shown, so a repeated request restarts the wait before
    // hiding.
    if (shown) mIdleTime = 0.0f;
    slide(shown);
}

void InventoryPanelUI::slide(bool shown) {
    // Behaviours may ask for this on every update, and a request for the present state must not
    // restart the animation.
    if ((mShown != 0) == shown) return;
    // While locked the panel stays out of the way.
    if (shown && mLocked) return;
    startSlide(shown);
    mShown = shown ? 1 : 0;
}

void InventoryPanelUI::setLocked(bool locked) {
    mLocked = locked ? 1 : 0;
    if (mWindow != nullptr) mWindow->setSelectable(!locked);
    // Unlocking does not bring the panel back; that is left to the next show request or to the
    // pointer.
    if (locked && mShown) {
        startSlide(false);
        mShown = 0;
    }
}

bool InventoryPanelUI::addBehaviour(InventoryPanelBehaviour* behaviour) {
    if (behaviour == nullptr) return false;
    for (InventoryPanelBehaviour*& slot : mBehaviours) {
        if (slot != nullptr) continue;
        slot = behaviour;
        return true;
    }
    delete behaviour;
    return false;
}

// An unknown name gives null, which deactivates the current behaviour and leaves none active.
void InventoryPanelUI::setActiveBehaviour(const char* className) { switchBehaviour(getBehaviour(className)); }

void InventoryPanelUI::switchBehaviour(InventoryPanelBehaviour* behaviour) {
    // Without this test a repeated view message would deactivate the objects list and drop the
    // item in hand.
    if (behaviour == mActiveBehaviour) return;
    if (mActiveBehaviour != nullptr) mActiveBehaviour->deactivate();
    mActiveBehaviour = behaviour;
    if (mActiveBehaviour != nullptr) mActiveBehaviour->activate();
}

InventoryPanelBehaviour* InventoryPanelUI::getBehaviour(const char* className) const {
    if (className == nullptr) return nullptr;
    for (InventoryPanelBehaviour* behaviour : mBehaviours) {
        if (behaviour != nullptr && behaviour->getName() == className) return behaviour;
    }
    return nullptr;
}

bool InventoryPanelUI::isShowFinished() const { return mShowAnimation == nullptr || mShowAnimation->isFinished(); }

void InventoryPanelUI::jumpToShown() {
    if (mShowAnimation == nullptr) return;
    // The zero-length update applies the end position now, so a caller can read the positions of
    // child widgets straight away.
    mShowAnimation->setTime(mShowAnimation->getTotalDuration());
    mShowAnimation->update(0.0f);
}

// Swaps the playing animation without a jump. With an animation time of 0.5 and the show slide at
// 0.2, the hide slide starts at 0.3 and has 0.2 left, the same stretch backwards. If the other
// slide is not playing, this one starts at 0.
void InventoryPanelUI::startSlide(bool in) {
    QN::Animation* starting = in ? mShowAnimation : mHideAnimation;
    QN::Animation* running = in ? mHideAnimation : mShowAnimation;
    if (starting == nullptr || running == nullptr) return;
    // Reverses from where the other slide has got to.
    starting->setTime(running->isPlaying() ? mAnimationTime - running->getTime() : 0.0f);
    // Stopped only after its play state and time were read above.
    running->mPlaying = false;
    starting->mPlaying = true;
}

}  // namespace HOG
