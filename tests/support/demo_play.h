#pragma once

// Playing the demo through the real application, frame by frame on a fixed game clock:
// every frame is exactly 1/60 s of game time whatever the machine's speed, the input comes
// from the scripted source, and the view streamer's thread runs as in the game. Waits are
// bounded in frames; nothing here sleeps on the real clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <lua.hpp>

#include "app_state_manager.h"
#include "application.h"
#include "foundation/mutex.h"
#include "foundation/text_convert.h"
#include "foundation/timer_manager.h"
#include "game.h"
#include "game_app_fixture.h"
#include "game_message_dispatcher.h"
#include "game_state/base_area_trigger.h"
#include "game_state/hos_view_extension.h"
#include "game_state/triggers.h"
#include "game_state/view.h"
#include "game_state/view_effect.h"
#include "game_state/view_extension.h"
#include "game_state/view_factory.h"
#include "ingame_ui/hos_panel_behaviour.h"
#include "ingame_ui/in_game_menu.h"
#include "ingame_ui/in_game_ui.h"
#include "ingame_ui/inventory_panel_ui.h"
#include "ingame_ui/objects_list_panel_behaviour.h"
#include "inventory.h"
#include "inventory_item_factory.h"
#include "menus/difficult_selection_window.h"
#include "menus/enter_profile_name_window.h"
#include "menus/info_message_box.h"
#include "menus/logo_game_state.h"
#include "menus/main_menu.h"
#include "platform/input_source.h"
#include "scene_state_journal.h"
#include "scene/scene_node.h"
#include "transformation_controller.h"
#include "ui/ui_label.h"
#include "ui/ui_manager.h"
#include "ui/ui_text_edit.h"
#include "ui/ui_widget.h"
#include "user_data_folder.h"
#include "view_streamer.h"

namespace testsupport {

// The game's clock in play tests: a counter that moves only when a frame is played.
class FixedGameClock {
public:
    static constexpr int64_t kTicksPerSecond = 60000;
    static constexpr int64_t kTicksPerFrame = kTicksPerSecond / 60;

    static QN::CounterSource counter() { return QN::CounterSource{&read, &frequency}; }
    static int64_t read() { return sTicks.load(); }
    static int64_t frequency() { return kTicksPerSecond; }
    static void advanceFrame() { sTicks.fetch_add(kTicksPerFrame); }
    static void reset() { sTicks.store(0); }
    static float frameSeconds() { return static_cast<float>(kTicksPerFrame) / static_cast<float>(kTicksPerSecond); }

private:
    static inline std::atomic<int64_t> sTicks{0};
};

// The time between left releases as the fixed clock tells it, for the views' controllers:
// two clicks a few frames apart are a double-click, clicks far apart in frames never are.
class FixedClockStopwatch : public HOG::TransformationController::Stopwatch {
public:
    float lap() override {
        const int64_t now = FixedGameClock::read();
        const float seconds = static_cast<float>(now - mLast) / static_cast<float>(FixedGameClock::kTicksPerSecond);
        mLast = now;
        return seconds;
    }

private:
    int64_t mLast = FixedGameClock::read();
};

// Every game message in the order sent, with the view or item it names.
class MessageRecorder : public HOG::GameMessageListener {
public:
    struct Entry {
        int type;
        std::string what;
    };

    void onMessage(const HOG::GameMessage& message) override {
        std::string what;
        if ((message.type == HOG::GMT_VIEW_ACTIVATED || message.type == HOG::GMT_VIEW_DEACTIVATED) &&
            message.object != nullptr) {
            what = static_cast<const HOG::View*>(message.object)->getName();
        } else if (message.type == HOG::GMT_ITEM_ADDED) {
            what = message.text;
        }
        entries.push_back(Entry{message.type, what});
    }
    int count(int type) const {
        int n = 0;
        for (const Entry& entry : entries) n += entry.type == type ? 1 : 0;
        return n;
    }
    // What the messages of one type named, in order.
    std::vector<std::string> named(int type) const {
        std::vector<std::string> names;
        for (const Entry& entry : entries) {
            if (entry.type == type) names.push_back(entry.what);
        }
        return names;
    }
    void clear() { entries.clear(); }

    std::vector<Entry> entries;
};

// Where a player clicks the demo world's triggers, in workspace coordinates, read off the
// world description (content/world/demo_world.txt): the middle of each trigger's
// rectangle, a close-up's moved by its place in the middle of the 1366 x 768 workspace.
// The points are fixed, never taken from the game's own geometry, so a hit area that
// drifts from what is drawn misses the click. A location's points hold while its camera
// is not zoomed.
struct WorldSpot {
    const char* view;
    int32_t trigger;
    int x, y;
};
inline constexpr WorldSpot kWorldSpots[] = {
    {"location01", 1, 683, 384},
    {"town", 1, 1250, 420},
    {"town", 2, 520, 560},
    {"town", 3, 120, 380},
    {"town", 4, 900, 200},
    {"town", 5, 120, 380},
    {"town", 6, 860, 620},
    // The desk is 900 x 420, at (233, 174).
    {"town-desk", 0, 683, 564},
    {"town-desk", 1, 533, 374},
    {"town-desk", 2, 853, 324},
    {"town-desk", 3, 933, 474},
    {"town-desk", 4, 383, 474},
    {"forest", 0, 100, 420},
    {"forest", 1, 700, 300},
    {"forest", 2, 1100, 500},
    // The forest's signpost, which brings the map.
    {"forest", 4, 870, 520},
    {"cave", 0, 683, 595},
    {"cave", 1, 683, 330},
    {"mine", 0, 683, 595},
    {"gallery", 0, 683, 595},
    {"gallery", 1, 300, 300},
    {"gallery", 2, 900, 300},
    {"storeroom", 0, 683, 600},
    {"storeroom", 1, 200, 200},
    {"storeroom", 2, 450, 160},
    {"storeroom", 3, 700, 200},
    {"storeroom", 4, 950, 150},
    {"storeroom", 5, 1050, 150},
    {"storeroom", 6, 1150, 150},
    {"storeroom", 7, 250, 450},
    {"storeroom", 8, 420, 330},
    {"storeroom", 9, 850, 450},
    {"storeroom", 10, 1336, 450},
    {"storeroom", 20, 560, 330},
    // The hermit's dialog and the mine's quest.
    {"forest", 3, 400, 300},
    {"hermit", 1, 1120, 420},
    {"mine", 1, 420, 390},
    {"mine", 2, 960, 510},
    {"mine", 3, 683, 485},
    // The gallery's two rows of small doors to its puzzles, and each puzzle's way back.
    {"gallery", 3, 55, 410},
    {"gallery", 4, 160, 410},
    {"gallery", 5, 265, 410},
    {"gallery", 6, 370, 410},
    {"gallery", 7, 475, 410},
    {"gallery", 8, 580, 410},
    {"gallery", 9, 685, 410},
    {"gallery", 10, 790, 410},
    {"gallery", 11, 895, 410},
    {"gallery", 12, 1000, 410},
    {"gallery", 13, 1105, 410},
    {"gallery", 14, 1210, 410},
    {"gallery", 15, 1315, 410},
    {"gallery", 16, 55, 495},
    {"gallery", 17, 160, 495},
    {"gallery", 18, 265, 495},
    {"gallery", 19, 370, 495},
    {"gallery", 20, 475, 495},
    {"gallery", 21, 580, 495},
    {"gallery", 22, 685, 495},
    {"gallery", 23, 790, 495},
    {"gallery", 24, 895, 495},
    {"gallery", 25, 1000, 495},
    {"gallery", 26, 1105, 495},
    {"gallery", 27, 1210, 495},
    {"lock", 0, 683, 600},
    {"groups", 0, 683, 600},
    {"chains", 0, 683, 600},
    {"dials", 0, 683, 600},
    {"colours", 0, 683, 600},
    {"pieces", 0, 683, 600},
    {"sliders", 0, 683, 600},
    {"controls", 0, 683, 600},
    {"switches", 0, 683, 600},
    {"cards", 0, 683, 600},
    {"cycles", 0, 683, 600},
    {"jigsaw", 0, 683, 600},
    {"swaps", 0, 683, 600},
    {"symbols", 0, 683, 600},
    {"paths", 0, 683, 600},
    {"keypaths", 0, 683, 600},
    {"places", 0, 683, 600},
    {"gears", 0, 683, 600},
    {"pairswap", 0, 683, 600},
    {"groupswap", 0, 683, 600},
    {"rails", 0, 683, 600},
    {"tiles", 0, 683, 600},
    {"zones", 0, 683, 600},
    {"discs", 0, 683, 600},
    {"telescope", 0, 683, 600},
};
// The gallery's puzzles in the order of their doors (gallery triggers 3 on).
inline constexpr const char* kGalleryPuzzles[] = {
    "lock",  "groups",   "chains",   "dials",  "colours",   "pieces",    "sliders", "controls", "switches",
    "cards", "cycles",   "jigsaw",   "swaps",  "symbols",   "paths",     "keypaths", "places",  "gears",
    "pairswap", "groupswap", "rails", "tiles", "zones",     "discs",     "telescope"};
inline const WorldSpot* findWorldSpot(const std::string& view, int32_t trigger) {
    for (const WorldSpot& spot : kWorldSpots) {
        if (view == spot.view && spot.trigger == trigger) return &spot;
    }
    return nullptr;
}

// What a new player chooses in the difficulty window.
enum class Difficulty { kCasual, kHard };

class DemoPlayTest : public GameAppTest {
protected:
    // Enough frames for a fade out and in and the streamer loading the view, however slow
    // the machine (a frame lets the streamer run, so loading takes frames, not time).
    static constexpr int kSettleFrames = 3000;
    // Over a quarter of a second apart, so that no two clicks are a double-click.
    static constexpr int kRestFrames = 20;

    void SetUp() override {
        FixedGameClock::reset();
        Application::setTimerCounter(FixedGameClock::counter());
        // Each test is a run of its own: its first hidden-object scene reads the base values.
        HOG::HOSViewExtension::forgetBaseValues();
        GameAppTest::SetUp();
    }
    void TearDown() override {
        if (mGame != nullptr) {
            mGame->getDispatcher().removeListener(&mMessages);
            mGame->setViewStopwatch(nullptr);
        }
        mGame = nullptr;
        GameAppTest::TearDown();
        HOG::HOSViewExtension::forgetBaseValues();
        Application::resetTimerCounter();
    }

    // Where a player clicks the main menu's buttons and its confirmations' (the middle of
    // each 160 x 48 button of main_menu.lua).
    static constexpr int kMenuPlayX = 683, kMenuPlayY = 324;
    static constexpr int kMenuOptionsX = 683, kMenuOptionsY = 394;
    static constexpr int kMenuProfileX = 683, kMenuProfileY = 464;
    static constexpr int kMenuToolkitX = 683, kMenuToolkitY = 534;
    static constexpr int kMenuExitX = 683, kMenuExitY = 604;
    static constexpr int kConfirmOkX = 573, kConfirmOkY = 448;
    // The credits' Back button (content/zip/ui/authors.lua).
    static constexpr int kCreditsBackX = 1261, kCreditsBackY = 714;
    static constexpr int kConfirmCancelX = 793, kConfirmCancelY = 448;
    // The name a new player types on the first run.
    static constexpr const char16_t* kPlayerName = u"Robin";
    static constexpr int kBackspace = 0x08;

    // The application started on the per-user folder, at its first frame.
    void startTheApplication() {
        ASSERT_TRUE(mHome.made());
        mApp->onInit();
        mGame = HOG::Game::getInstance();
        ASSERT_NE(mGame, nullptr);
    }
    // Starts the application, plays through the logos into the main menu and from there
    // into the game as a player does, and waits for the first view of a new game.
    void enterGame(Difficulty difficulty = Difficulty::kCasual) {
        startTheApplication();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(reachMainMenu());
        playFromTheMainMenu(difficulty);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(playUntil([] { return isState("Game"); }, 600)) << "Play did not lead into the game";
        // Double-clicks on a view are timed on the game clock, not the machine's.
        mGame->setViewStopwatch(&mStopwatch);
        // A new player's intro movie, skipped as a player would.
        skipMovies();
        ASSERT_TRUE(settleOn("location01"));
        mGame->getDispatcher().addListener(&mMessages);
    }

    static bool isState(const char* name) {
        HOG::AppStateManager* states = HOG::AppStateManager::getInstancePtr();
        HOG::IAppState* current = states != nullptr ? states->getCurrentState() : nullptr;
        return current != nullptr && std::string(current->getName()) == name;
    }
    // Frames until the main menu is up with its show transition over. A player at the
    // logos clicks each one that can be cut short as soon as it can be (a click in its first
    // third, or in its first half second, is not taken) and waits out the others.
    // Each frame is shown to the watcher, when one is given, before it is played.
    bool reachMainMenu(const std::function<void()>& watch = {}) {
        for (int i = 0; i < 600 && !isState("MainMenu"); ++i) {
            if (watch) watch();
            if (logoTakesAClick()) {
                click(10, 10);
            } else {
                frame(10, 10, false);
            }
        }
        if (!isState("MainMenu")) {
            ADD_FAILURE() << "the logos never handed over to the main menu";
            return false;
        }
        rest();
        return true;
    }
    // Whether the logo on the screen now would be cut short by a click released next frame.
    static bool logoTakesAClick() {
        const HOG::LogoGameState* logos = HOG::LogoGameState::getInstancePtr();
        if (logos == nullptr || !isState("LogoGameState")) return false;
        const int current = logos->getCurrent();
        if (current < 0 || current >= static_cast<int>(logos->getLogos().size())) return false;
        const HOG::LogoGameState::Logo& logo = logos->getLogos()[static_cast<size_t>(current)];
        return logo.skippable != 0 && logo.elapsed > std::min(logo.duration / 3.0f, 0.5f);
    }
    // Half a second of frames: transitions end and the next click is a click of its own.
    void rest() {
        for (int i = 0; i < 30; ++i) frame(10, 10, false);
    }
    // A click on the place, then rest.
    void clickMenu(int x, int y) {
        click(x, y);
        rest();
    }
    // The middle of a widget as it stands on the screen.
    static void centreOf(const QN::UIWidget* widget, int* x, int* y) {
        const QN::Vector2<float> at = widget->getAbsolutePosition() + widget->getContentSize() * 0.5f;
        *x = static_cast<int>(at.x);
        *y = static_cast<int>(at.y);
    }
    void clickChild(QN::UIWidget* window, const char* name) {
        QN::UIWidget* child = window != nullptr ? window->findChild(name) : nullptr;
        ASSERT_NE(child, nullptr) << "no " << name;
        int x = 0, y = 0;
        centreOf(child, &x, &y);
        clickMenu(x, y);
    }
    // From the main menu into the game: on a first run the name window asks for a name,
    // which is typed and confirmed; Play, and for a new game the difficulty chosen in its
    // window and its OK.
    void playFromTheMainMenu(Difficulty difficulty = Difficulty::kCasual) {
        nameTheFirstPlayer();
        ASSERT_FALSE(HasFatalFailure());
        clickMenu(kMenuPlayX, kMenuPlayY);
        chooseDifficulty(difficulty);
    }
    // On a first run the name window's suggestion erased, the player's name typed and OK.
    void nameTheFirstPlayer() {
        HOG::EnterProfileNameWindow* firstRun = HOG::MainMenu::getInstance()->getFirstRunNameWindow();
        if (firstRun->isShown()) typeNameAndOk(firstRun, kPlayerName);
    }
    // A shown name window's suggestion erased with Backspace, the name typed and its OK
    // clicked.
    void typeNameAndOk(HOG::EnterProfileNameWindow* window, const std::u16string& name) {
        ASSERT_TRUE(window->isShown());
        QN::UITextEdit* edit = window->getTextEdit();
        ASSERT_NE(edit, nullptr);
        for (size_t i = edit->getText().size(); i > 0; --i) pressKey(kBackspace);
        typeText(name);
        EXPECT_EQ(edit->getText(), name);
        clickChild(window->getWindow(), "btn_ok");
        ASSERT_FALSE(window->isShown()) << "the name window stayed up";
    }
    // Play on a player with a saved game: it goes on there, with no difficulty asked and no
    // intro, until the view is settled.
    void continueTheSavedGame(const char* view) {
        clickMenu(kMenuPlayX, kMenuPlayY);
        EXPECT_FALSE(HOG::MainMenu::getInstance()->getDifficultyWindow()->isShown()) << "Play started a new game";
        ASSERT_TRUE(playUntil([] { return isState("Game"); }, 600)) << "Play did not continue the game";
        mGame->setViewStopwatch(&mStopwatch);
        EXPECT_FALSE(mApp->isMoviePlaying()) << "the intro again";
        ASSERT_TRUE(settleFully(view));
    }
    // The difficulty window, when Play brought it up, answered with its row and OK.
    void chooseDifficulty(Difficulty difficulty) {
        HOG::DifficultSelectionWindow* window = HOG::MainMenu::getInstance()->getDifficultyWindow();
        if (!window->isShown()) return;
        pickDifficulty(difficulty);
        ASSERT_FALSE(HasFatalFailure());
        clickChild(window->getWindow(), "btn_ok");
    }
    // The difficulty window's casual or hard row clicked; its OK is left to the caller.
    void pickDifficulty(Difficulty difficulty) {
        HOG::DifficultSelectionWindow* window = HOG::MainMenu::getInstance()->getDifficultyWindow();
        ASSERT_TRUE(window->isShown()) << "no difficulty window";
        const bool hard = difficulty == Difficulty::kHard;
        ASSERT_NE(hard ? window->getHardBox() : window->getCasualBox(), nullptr);
        clickChild(window->getWindow(), hard ? "hard_checkbox" : "casual_checkbox");
        EXPECT_EQ(window->getChoice(), hard ? 1 : 0);
    }
    // The main menu's message box (a save game that cannot be read) closed with its OK.
    void closeInfoBox() {
        HOG::InfoMessageBox* box = HOG::MainMenu::getInstance()->getInfoBox();
        ASSERT_FALSE(box->isClosed()) << "no message box";
        clickChild(box->getWindow(), "btn_ok");
        ASSERT_TRUE(box->isClosed()) << "the message box stayed up";
    }

    // The pause menu's Main menu button (content/zip/ui/ingame_menu.lua).
    static constexpr int kPauseMainMenuX = 683, kPauseMainMenuY = 482;
    // From the game back to the main menu as a player goes: Escape brings up the pause
    // menu and its Main menu button leaves, saving the game.
    void leaveForTheMainMenu() {
        ASSERT_TRUE(isState("Game"));
        pressKey(HOG::InGameUI::kEscapeKey);
        ASSERT_TRUE(mGame->getInGameUI().getMenu()->isShown()) << "Escape brought up no pause menu";
        rest();
        clickMenu(kPauseMainMenuX, kPauseMainMenuY);
        ASSERT_TRUE(reachMainMenu()) << "the pause menu's Main menu button did not leave";
    }

    // Exit and its confirmation's OK, as a player leaves the game from the main menu: the
    // options and the profile list are written and the application's quit flag is set.
    void quitFromTheMainMenu() {
        ASSERT_TRUE(isState("MainMenu"));
        clickMenu(kMenuExitX, kMenuExitY);
        clickMenu(kConfirmOkX, kConfirmOkY);
        ASSERT_EQ(mApp->mQuit, 1) << "the exit was not confirmed";
    }

    // One frame of 1/60 s with the pointer where it is now.
    void frame() {
        FixedGameClock::advanceFrame();
        // The streamer's sleeps are real time; it starts its next turn now instead, and runs
        // beside the frame as in the game.
        if (mGame != nullptr) mGame->getViewStreamer().wake();
        mApp->update();
        mApp->render();
        ++mFrames;
        std::this_thread::yield();
    }
    void frame(int x, int y, bool down) {
        mSource.frame.x = x;
        mSource.frame.y = y;
        mSource.frame.button0 = down;
        frame();
    }
    void click(int x, int y) {
        frame(x, y, true);
        frame(x, y, false);
    }
    // A key tapped as a player taps it, by its Windows virtual-key code: down for one frame,
    // up the next, the pointer where it is.
    void pressKey(int key) {
        holdKeys({key});
        holdKeys({});
    }
    // The text typed as a player types it, a frame for each key change.
    void typeText(const std::u16string& text) {
        for (const ScriptedInputSource::TypingFrame& typing : ScriptedInputSource::typingFrames(text)) {
            mSource.hold(typing);
            frame();
        }
    }
    // One frame with exactly these keys held.
    void holdKeys(std::initializer_list<int> keys) {
        mSource.frame.keys.assign(keys);
        frame();
    }

    // While a movie holds the game: a press on its skip label, released away from it.
    // Returns how many movies were skipped.
    int skipMovies(int maxFrames = kSettleFrames) {
        int skipped = 0;
        int x = 0, y = 0;
        for (int i = 0; i < maxFrames && mApp->isMoviePlaying(); ++i) {
            if (!movieSkipPoint(&x, &y)) {
                frame(10, 10, false);
                continue;
            }
            const int queued = mApp->getVideoPlayer()->getQueuedCount();
            // The player reads the input of the frame before: it sees the press one frame on.
            frame(x, y, true);
            frame(10, 10, false);
            if (mApp->getVideoPlayer()->getQueuedCount() < queued) ++skipped;
        }
        return skipped;
    }

    // Where a player presses to skip a stage of the cut scene playing now: the middle of its
    // "SKIP" caption, as the cut scene placed it. False while none plays or shows a caption.
    bool cutSceneSkipPoint(int* x, int* y) {
        const HOG::CutScene& cut = mGame->getCutScene();
        const QN::Vector2<float>& size = cut.getCaptionSize();
        if (!cut.isActive() || size.x <= 0.0f) return false;
        *x = static_cast<int>(cut.getCaptionPosition().x + size.x / 2.0f);
        *y = static_cast<int>(cut.getCaptionPosition().y + size.y / 2.0f);
        return true;
    }

    // Where the player clicks a trigger of the top view: its fixed place in kWorldSpots.
    void triggerPoint(int32_t triggerId, int* x, int* y) {
        HOG::View* top = mGame->getTopView();
        ASSERT_NE(top, nullptr);
        const WorldSpot* spot = findWorldSpot(top->getName(), triggerId);
        ASSERT_NE(spot, nullptr) << "no place to click trigger " << triggerId << " of " << top->getName();
        *x = spot->x;
        *y = spot->y;
    }
    void clickTrigger(int32_t triggerId) {
        int x = 0, y = 0;
        triggerPoint(triggerId, &x, &y);
        click(x, y);
    }
    // A click and then rest, so that the next click is a click of its own.
    void clickAndRest(int x, int y) {
        click(x, y);
        for (int i = 0; i < kRestFrames; ++i) frame(10, 10, false);
    }
    void clickTriggerAndRest(int32_t triggerId) {
        int x = 0, y = 0;
        triggerPoint(triggerId, &x, &y);
        clickAndRest(x, y);
    }

    // The window that shows a newly taken item, closed with its button as a player would.
    static constexpr int kItemWindowCloseX = 683;
    static constexpr int kItemWindowCloseY = 498;
    bool itemWindowShown() { return mGame->getInGameUI().isItemWindowShown(); }
    void closeItemWindow() {
        ASSERT_TRUE(playUntil([&] { return itemWindowShown(); }, 300)) << "no item window";
        // Its show transition plays before the button takes the click.
        for (int i = 0; i < kRestFrames; ++i) frame(10, 10, false);
        clickAndRest(kItemWindowCloseX, kItemWindowCloseY);
        EXPECT_FALSE(itemWindowShown());
        // The panel takes every click while the item flies into it.
        ASSERT_TRUE(itemLanded()) << "the item never landed in the panel";
    }
    bool itemLanded() {
        return playUntil([&] { return objectsList() == nullptr || objectsList()->getFlightState() == 0; }, 600);
    }

    // Frames until the condition holds, at most maxFrames; false when it never did.
    bool playUntil(const std::function<bool()>& condition, int maxFrames = kSettleFrames) {
        return playUntilAt(10, 10, condition, maxFrames);
    }
    // The same with the pointer resting at (x, y).
    bool playUntilAt(int x, int y, const std::function<bool()>& condition, int maxFrames = kSettleFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (condition()) return true;
            frame(x, y, false);
        }
        return condition();
    }
    // Frames until the top view is the named one, loaded and active, with the game not busy
    // and no task waiting: the player can go on.
    bool settleOn(const char* name, int maxFrames = kSettleFrames) { return settle(name, false, maxFrames); }
    // The same and the fade-in over, so the pixels are the view's own.
    bool settleOnFadedIn(const char* name, int maxFrames = kSettleFrames) { return settle(name, true, maxFrames); }
    bool settle(const char* name, bool fadedIn, int maxFrames) {
        const bool settled = playUntil(
            [&] {
                HOG::View* top = mGame->getTopView();
                const HOG::ViewFadeInEffect& fade = mGame->getFadeInEffect();
                return top != nullptr && std::string(top->getName()) == name && top->isLoaded() && top->isActive() &&
                       !mGame->isBusy() && mGame->getTaskManager().getTaskCount() == 0 &&
                       (!fadedIn || !fade.isActive() || fade.getElapsed() >= fade.getDuration());
            },
            maxFrames);
        if (!settled) ADD_FAILURE() << "not settled on " << name << " after " << maxFrames << " frames";
        return settled;
    }
    // Settled on the view with its fade-in over, so its pixels are its own, and then half a
    // second more, so that the next click is never the second of a double-click.
    bool settleFully(const char* name) {
        if (!settleOnFadedIn(name)) return false;
        for (int i = 0; i < 30; ++i) frame(10, 10, false);
        return true;
    }
    // From location01 into the town and its desk, where the key is taken and carried to the
    // box, which opens; the desk stays open.
    void carryTheKeyToTheBox() {
        clickTrigger(1);
        ASSERT_TRUE(settleFully("town"));
        clickTrigger(2);
        ASSERT_TRUE(settleFully("town-desk"));
        carryTheDeskKeyToTheBox();
    }
    // In the desk close-up the key taken and carried to the box, which opens; the desk stays
    // open.
    void carryTheDeskKeyToTheBox() {
        clickTrigger(2);
        int boxX = 0, boxY = 0;
        triggerPoint(3, &boxX, &boxY);
        frame(boxX - 40, boxY - 40, false);
        frame(boxX, boxY, false);
        click(boxX, boxY);
        // The box gives the key, shown in the item window until the player closes it.
        closeItemWindow();
        ASSERT_TRUE(settleFully("town-desk"));
    }
    // From a fresh start the shortest way a player clicks into the gallery: the desk's key
    // carried to the box, back to the town, its door opened and through it.
    void walkToTheGallery(Difficulty difficulty = Difficulty::kCasual) {
        enterGame(difficulty);
        ASSERT_TRUE(settleFully("location01"));
        carryTheKeyToTheBox();
        ASSERT_FALSE(HasFatalFailure());
        walkFromTheDeskToTheGallery();
    }
    // From the open desk back to the town, its door opened and through it.
    void walkFromTheDeskToTheGallery() {
        clickTrigger(0);
        ASSERT_TRUE(settleFully("town"));
        clickTrigger(5);
        ASSERT_TRUE(settleFully("town"));
        clickTrigger(3);
        ASSERT_TRUE(settleFully("gallery"));
    }

    // From the gallery through a puzzle's door, until its room is settled.
    void enterGalleryPuzzle(const std::string& puzzle) {
        const int32_t end = 3 + static_cast<int32_t>(std::size(kGalleryPuzzles));
        int32_t door = 3;
        while (door < end && puzzle != kGalleryPuzzles[door - 3]) ++door;
        ASSERT_LT(door, end) << puzzle << " is not one of the gallery's puzzles";
        clickTriggerAndRest(door);
        ASSERT_TRUE(settleFully(puzzle.c_str()));
    }
    // From a puzzle's room back through its way back, as the player clicks it.
    void leaveForTheGallery() {
        clickTriggerAndRest(0);
        ASSERT_TRUE(settleFully("gallery"));
    }
    // How often a puzzle's finished handler has run.
    int puzzleFinishes(const std::string& puzzle) {
        const std::string value = luaValue("demo_world.story." + puzzle + "_finishes");
        return value == "nil" ? 0 : std::stoi(value);
    }

    // Frames until a whole pass has seen the view stack as it is now and the streamer has
    // loaded every view it wants and unloaded the others.
    bool settleStreaming(int maxFrames = kSettleFrames) {
        HOG::ViewStreamer& streamer = mGame->getViewStreamer();
        // The pass running now may have read the top view before it changed.
        const uint64_t seen = streamer.getPassCount() + 2;
        return playUntil(
            [&] {
                if (streamer.getPassCount() < seen || streamer.getPending() != 0) return false;
                // The flags are read without the streamer's lock, as the game's frames read
                // them, so the test orders the threads no more than the game does.
                for (const HOG::View* view : mGame->getViewFactory()->getViews()) {
                    if (view->isWanted() != view->isLoaded()) return false;
                }
                return true;
            },
            maxFrames);
    }

    // A field of demo_world.story is true.
    bool story(const char* field) { return luaValue(std::string("demo_world.story.") + field) == "true"; }
    // What a save keeps of the world, as text: each view's first state slot, its triggers'
    // flags and its extension's, the items carried, the scene state journal and the view
    // stack. A game loaded from a save shows the same text as the game that wrote it.
    std::string worldState() {
        std::string state;
        for (HOG::View* view : mGame->getViewFactory()->getViews()) {
            state += view->getName();
            int32_t slot = 0;
            std::memcpy(&slot, view->getStateSlots().at(0), sizeof(slot));
            state += " slot " + std::to_string(slot) + ":";
            for (HOG::IBaseAreaTrigger* t : view->getTriggers()) {
                state +=
                    " " + std::to_string(t->getTriggerId()) + (t->isEnabled() ? "e" : "-") + (t->isDead() ? "d" : "-");
                if (auto* item = dynamic_cast<HOG::HOSItemTrigger*>(t)) state += item->isActive() ? "a" : "-";
            }
            if (const HOG::IViewExtension* extension = view->getExtension()) {
                state += " extension " + std::to_string(extension->mSuspended) + std::to_string(extension->mFinished) +
                         std::to_string(extension->mSuspendable);
            }
            state += "\n";
        }
        // The items carried in the order of their records, which is the order a load gives.
        for (const HOG::InventoryItem* item : mGame->getItemDefinitions().getItems()) {
            if (carries(item->name)) state += std::string("item ") + item->name + "\n";
        }
        const HOG::SceneStateJournal& journal = *mGame->getSceneStateJournal();
        for (int32_t i = 0; i < journal.getCount(); ++i) {
            const HOG::SceneStateRecord& r = journal.getRecord(i);
            state += "journal " + std::to_string(r.viewId) + " " + std::to_string(r.kind) + " " + r.name + " " +
                     std::to_string(r.value) + "\n";
        }
        for (const std::string& name : stack()) state += "stack " + name + "\n";
        return state;
    }

    // A node of the top view's scene, or null.
    SG::ISceneNode* node(const char* name) {
        HOG::View* top = mGame->getTopView();
        return top != nullptr && top->getScene() != nullptr ? SG::findNode(name, top->getScene()) : nullptr;
    }
    // What is drawn where the player clicks a trigger of the top view.
    uint32_t pixelUnder(int32_t triggerId) {
        int x = 0, y = 0;
        triggerPoint(triggerId, &x, &y);
        return scenePixel(x, y);
    }

    // The view stack's names, bottom first.
    std::vector<std::string> stack() {
        QN::ScopedLock lock(&mGame->getViewStackMutex());
        std::vector<std::string> names;
        for (const HOG::View* view : mGame->getViewStack()) names.push_back(view->getName());
        return names;
    }
    // The loaded views' names in database order.
    std::vector<std::string> loadedViews() {
        std::vector<std::string> names;
        for (const HOG::View* view : mGame->getViewFactory()->getViews()) {
            if (view->isLoaded()) names.push_back(view->getName());
        }
        return names;
    }
    HOG::View* view(const char* name) { return mGame->getViewFactory()->findView(name); }
    // A trigger of any view of the database, or null.
    HOG::IBaseAreaTrigger* trigger(const char* viewName, int32_t id) {
        HOG::View* found = view(viewName);
        return found != nullptr ? found->findTrigger(id) : nullptr;
    }
    bool carries(const char* item) { return mGame->getInventory().isItemPresent(item); }
    HOG::InventoryPanelUI& panel() { return *mGame->getInGameUI().getInventoryPanel(); }
    HOG::ObjectsListPanelBehaviour* objectsList() {
        return static_cast<HOG::ObjectsListPanelBehaviour*>(panel().getBehaviour("ObjectsListPanelBehaviour"));
    }
    // The item picked from the inventory panel as a player does: the pointer at the
    // screen's bottom edge brings the panel up, a press on the item's slot holds it, and the
    // next click applies it.
    void select(const char* item) {
        HOG::ObjectsListPanelBehaviour* list = objectsList();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(itemLanded()) << "still flying";
        int index = -1;
        list->findSlotByItemName(item, &index);
        ASSERT_GE(index, 0) << item << " is not in the panel";
        const int x = static_cast<int>(list->getSlotCenter(index).x + 0.5f);
        ASSERT_TRUE(playUntilAt(x, kPanelEdgeY, [&] { return panel().isShown() && panel().isShowFinished(); }, 120))
            << "the panel did not come up";
        const QN::Vector2<float> centre = list->getSlotCenter(index);
        const int slotX = static_cast<int>(centre.x + 0.5f);
        const int slotY = static_cast<int>(centre.y + 0.5f);
        frame(slotX, slotY, false);
        frame(slotX, slotY, true);
        frame(slotX, slotY, false);
        ASSERT_NE(mGame->getActiveInventoryItem(), nullptr) << item << " was not picked";
        EXPECT_STREQ(mGame->getActiveInventoryItem()->name, item);
    }
    // Below the panel's appear line: the pointer there brings the hidden panel up.
    static constexpr int kPanelEdgeY = 760;

    // The trigger ids that a view's hidden-object scene lists to be found now, in its order.
    std::vector<int32_t> listedIn(const char* viewName) {
        std::vector<int32_t> ids;
        auto* scene = dynamic_cast<HOG::HOSViewExtension*>(view(viewName)->getExtension());
        if (scene == nullptr) {
            ADD_FAILURE() << viewName << " has no hidden-object scene";
            return ids;
        }
        for (int32_t i = 0; i < scene->getActiveCount(); ++i) ids.push_back(scene->getActiveItem(i)->getTriggerId());
        return ids;
    }

    HOG::HOSPanelBehaviour* thingsToFind() {
        return dynamic_cast<HOG::HOSPanelBehaviour*>(panel().getBehaviour("HOSPanelBehaviour"));
    }
    static std::string textOf(QN::UIWidget* label) {
        return QN::toNarrowString(static_cast<QN::UILabel*>(label)->getText());
    }
    // The inventory panel's lines of things to find, in slot order, the empty slots left out.
    std::vector<std::string> panelLines() {
        std::vector<std::string> lines;
        HOG::HOSPanelBehaviour* list = thingsToFind();
        for (int i = 0; list != nullptr && i < list->getSlotCount(); ++i) {
            if (list->getSlot(i)->isVisibleFlag()) lines.push_back(textOf(list->getSlotLabel(i)));
        }
        return lines;
    }

    // A step of the story as a script call in the game's Lua state; empty when it ran, else
    // the error.
    std::string runLua(const std::string& chunk) {
        lua_State* lua = mGame->getLuaState()->getState();
        if (luaL_dostring(lua, chunk.c_str()) == 0) return std::string();
        const char* error = lua_tostring(lua, -1);
        std::string text = error != nullptr ? error : "(no message)";
        lua_pop(lua, 1);
        return text;
    }
    // A Lua expression's value as text ("nil" for nil).
    std::string luaValue(const std::string& expression) {
        lua_State* lua = mGame->getLuaState()->getState();
        const std::string chunk = "return tostring(" + expression + ")";
        if (luaL_dostring(lua, chunk.c_str()) != 0) {
            std::string text = std::string("error: ") + lua_tostring(lua, -1);
            lua_pop(lua, 1);
            return text;
        }
        std::string value = lua_tostring(lua, -1);
        lua_pop(lua, 1);
        return value;
    }
    // Frames until a gallery puzzle's finished handler has run once, then until its finish
    // piece shows (the test for it given), the point (x, y) named when it never does.
    void seePuzzleFinished(const char* puzzle, int x, int y, const std::function<bool()>& pieceShows,
                           int maxFrames = 900) {
        ASSERT_TRUE(playUntil([&] { return puzzleFinishes(puzzle) == 1; }, maxFrames))
            << puzzle << " finished " << puzzleFinishes(puzzle) << " times";
        EXPECT_TRUE(playUntil(pieceShows, 120)) << puzzle << "'s finish piece: " << std::hex << scenePixel(x, y);
    }
    // The same for a piece of a colour, each channel within tolerance.
    void seePuzzleFinished(const char* puzzle, uint32_t colour, int x, int y, int tolerance = 0, int maxFrames = 900) {
        seePuzzleFinished(
            puzzle, x, y, [&] { return nearColour(scenePixel(x, y), colour, tolerance); }, maxFrames);
    }
    // Frames until a gallery puzzle's finished handler has run and its finish plate shows
    // plate at (plateX, plateY), each channel within tolerance; then out through the way back
    // and in again, where the plate still shows, a click on a piece (when given, with what
    // the test checks after it) changes nothing and the handler does not run again.
    void seeGalleryPuzzleStaySolved(const char* puzzle, uint32_t plate, int plateX, int plateY, int pieceX = -1,
                                    int pieceY = -1, int tolerance = 0,
                                    const std::function<void()>& afterClick = {}) {
        auto platePixel = [&](const char* when) {
            EXPECT_TRUE(nearColour(scenePixel(plateX, plateY), plate, tolerance))
                << puzzle << " " << when << ": " << std::hex << scenePixel(plateX, plateY);
        };
        ASSERT_TRUE(playUntil([&] { return puzzleFinishes(puzzle) == 1; }, 900)) << puzzle << " never finished";
        rest();
        platePixel("solved");
        leaveForTheGallery();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        enterGalleryPuzzle(puzzle);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        rest();
        platePixel("entered again");
        if (pieceX >= 0) {
            clickAndRest(pieceX, pieceY);
            rest();
            if (afterClick) afterClick();
            platePixel("clicked again");
        }
        EXPECT_EQ(puzzleFinishes(puzzle), 1);
        leaveForTheGallery();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        EXPECT_EQ(puzzleFinishes(puzzle), 1);
    }

    // The gallery's puzzles as a player works them. Frames after a click, past the view's
    // double-click time.
    static constexpr int kBetweenPuzzleClicks = 24;
    // Whether each channel of two 0xRRGGBB colours is within tolerance of the other's.
    static bool nearColour(uint32_t a, uint32_t b, int tolerance = 12) {
        const int expected[3] = {static_cast<int>((b >> 16) & 0xFF), static_cast<int>((b >> 8) & 0xFF),
                                 static_cast<int>(b & 0xFF)};
        return rgbNear(a, expected, tolerance);
    }
    void clickAndWait(int x, int y) {
        click(x, y);
        for (int i = 0; i < kBetweenPuzzleClicks; ++i) frame();
    }
    // Pressed at (x0, y0), carried over steps frames with the button held, let go at (x1, y1).
    void dragAlong(int x0, int y0, int x1, int y1, int steps = 12) {
        frame(x0, y0, true);
        for (int i = 1; i <= steps; ++i) frame(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps, true);
        frame(x1, y1, false);
        for (int i = 0; i < kBetweenPuzzleClicks; ++i) frame();
    }

    testfiles::UserDataFolder mHome;
    HOG::Game* mGame = nullptr;
    FixedClockStopwatch mStopwatch;
    MessageRecorder mMessages;
    int mFrames = 0;
};

}  // namespace testsupport
