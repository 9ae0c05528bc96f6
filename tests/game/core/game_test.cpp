// The game object on its own: its configuration, its busy rule and lock timer, the input
// snapshot, the frame's end of game and autosave, the loading indicator, the visible set,
// its messages and its profiles in a per-user folder of the test's own.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app_state_manager.h"
#include "foundation/config_manager.h"
#include "foundation/engine_allocators.h"
#include "content_io/file_system.h"
#include "foundation/log_system.h"
#include "game.h"
#include "ingame_ui/in_game_ui.h"
#include "ingame_ui/inventory_panel_ui.h"
#include "game_state/base_area_trigger.h"
#include "game_state/hos_item_found_effect.h"
#include "game_state/trigger_world.h"
#include "game_state/view_host.h"
#include "lua_api/lua_integration.h"
#include "game_state/view.h"
#include "game_state/view_factory.h"
#include "input/input_manager.h"
#include <lua.hpp>
#include "profile_system.h"
#include "scripted_input_source.h"
#include "user_file.h"
#include "user_data_folder.h"
#include "view_streamer.h"
#include "xml_test_files.h"

namespace {

using HOG::Game;
using HOG::View;

// Views are only ever handled by address here; the access below answers for them.
View* viewAt(int index) { return reinterpret_cast<View*>(static_cast<uintptr_t>(0x1000 + 16 * index)); }
// Undoes viewAt: index 3 becomes address 0x1030, and (0x1030 - 0x1000) / 16 is 3 again. The result
// means something only for addresses made by viewAt, and no such address may be dereferenced.
int indexOf(const View* view) { return static_cast<int>((reinterpret_cast<uintptr_t>(view) - 0x1000) / 16); }

// Answers the game's questions about views from plain vectors. types and loaded run in parallel
// and are indexed by the number hidden in the view's address, so both need an entry for a view
// before the game asks about it.
class FakeViews : public HOG::GameViewAccess {
public:
    std::vector<int32_t> types;
    std::vector<bool> loaded;
    std::vector<std::string> drawn;
    // The index is not checked: an address that was not pushed, such as that of a real view, would
    // read outside the vector.
    int32_t getType(const View* view) const override { return types[static_cast<size_t>(indexOf(view))]; }
    bool isLoaded(const View* view) const override { return loaded[static_cast<size_t>(indexOf(view))]; }
    bool isActive(const View*) const override { return true; }
    void update(View*, float) override {}
    // Appends one entry per call, so the vector holds the order of drawing as well as the top
    // flag: view 3 drawn as the top one gives "3 top".
    void draw(View* view, bool isTop) override {
        drawn.push_back(std::to_string(indexOf(view)) + (isTop ? " top" : ""));
    }
};

// Counts the calls and touches no file. loadResult starts as false, which makes onActivate take
// the path of a new game; a test sets it to true to play a save game that loads.
class CountingSaves : public HOG::GameSaveAccess {
public:
    int saves = 0;
    int loads = 0;
    bool loadResult = false;
    bool saveGame() override {
        ++saves;
        return true;
    }
    bool loadGame() override {
        ++loads;
        return loadResult;
    }
};

// Keeps the type and sender of each message in order of arrival. The sender is kept as a bare
// address to compare with, so it need not outlive the message.
class Recorder : public HOG::GameMessageListener {
public:
    struct Seen {
        HOG::GameMessageType type;
        const HOG::GameMessageListener* sender;
    };
    std::vector<Seen> seen;
    void onMessage(const HOG::GameMessage& message) override { seen.push_back({message.type, message.sender}); }
};

// A global number of the game's Lua state, -1 when it is not a number.
int luaGlobal(Game& game, const char* name) {
    // The state is fetched from the game at every call, because a new game replaces it and a
    // pointer kept from before would be stale.
    lua_State* lua = game.getLuaState()->getState();
    lua_getglobal(lua, name);
    const int value = lua_isnumber(lua, -1) ? static_cast<int>(lua_tointeger(lua, -1)) : -1;
    // Takes the pushed global off again, so repeated calls leave the Lua stack as they found it.
    lua_pop(lua, 1);
    return value;
}

// A file that cannot be opened gives an empty string, the same as an empty file. Binary mode keeps
// the byte count exact, which the checks on the 44-byte options file rely on.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class GameTest : public ::testing::Test {
protected:
    // Stops the test before its body runs when the per-user folder could not be made, since a game
    // would otherwise work with some other folder.
    void SetUp() override { ASSERT_TRUE(mHome.made()); }
    // The game holds pointers to mViews and mSaves, so it goes first, while both still exist.
    void TearDown() override { mGame.reset(); }
    // Gives a game wired to the fakes. They are set after construction, so whatever the
    // constructor reads, such as the configuration and the profiles, is read without them.
    Game& makeGame() {
        mGame = std::make_unique<Game>();
        mGame->setViewAccess(&mViews);
        mGame->setSaveAccess(&mSaves);
        return *mGame;
    }
    // Puts a view on top of the game's stack; makeGame must have run before. The two answers are
    // stored ahead of the view itself, so the game cannot meet a view without them.
    void push(int32_t type, bool loaded) {
        mViews.types.push_back(type);
        mViews.loaded.push_back(loaded);
        // The new view's number is the vector's size less one: the third push gives index 2,
        // address 0x1020. The back of the stack is the top view.
        mGame->getViewStack().push_back(viewAt(static_cast<int>(mViews.types.size()) - 1));
    }

    xmltest::XmlEnvironment mEnv;
    testfiles::UserDataFolder mHome;
    // Built from mHome, so it has to stay declared after it: members are initialised in the order
    // of declaration.
    std::string mFolder = mHome.gameFolder();
    FakeViews mViews;
    CountingSaves mSaves;
    std::unique_ptr<Game> mGame;
};

TEST_F(GameTest, ConfigurationKeepsTheDefaultsWithoutFileOrSectionAndFallsBackPerKey) {
    // One configuration text with the fields expected from it; result is what loadConfig returns.
    struct Case {
        const char* file;  // nullptr: no "general_config_xml"
        int result;
        float closeup, maxUserScale, panelHeight, triggersScale;
        int quality;
    };
    // The result is 1 when the file or its config section is absent, and 0 once the section is
    // found, even an empty one. In the fourth row just two keys are given, so the height is 120
    // and the quality 2 while the user scale takes its fallback of 2.
    const Case cases[] = {
        {nullptr, 1, 1.0f, 1.0f, 150.0f, 1.0f, 0},
        {"<root><other/></root>", 1, 1.0f, 1.0f, 150.0f, 1.0f, 0},
        // An empty section: every key takes its fallback, the user scale 2 rather than 1.
        {"<root><config/></root>", 0, 1.0f, 2.0f, 150.0f, 1.0f, 0},
        {"<root><config><inventoryPanelHeight v=\"120\"/><hosItemDissapearenceEffectQuality v=\"2\"/></config></root>",
         0, 1.0f, 2.0f, 120.0f, 1.0f, 2},
        {"<root><config><closeupSystemScale v=\"0.8\"/><viewMaximumUserScale v=\"3\"/>"
         "<inventoryPanelHeight v=\"160\"/><globalTriggersScale v=\"1.25\"/>"
         "<hosItemDissapearenceEffectQuality v=\"1\"/></config></root>",
         0, 0.8f, 3.0f, 160.0f, 1.25f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file != nullptr ? c.file : "no file");
        // Each case gets an environment of its own, so no file of an earlier case is left over. It
        // is declared ahead of the game and thus outlives it.
        xmltest::XmlEnvironment env;
        if (c.file != nullptr) env.addFile("general_config_xml", c.file);
        // The constructor already reads the configuration: the fields below are checked before the
        // test calls loadConfig itself.
        Game game;
        EXPECT_FLOAT_EQ(game.mCloseupSystemScale, c.closeup);
        EXPECT_FLOAT_EQ(game.mViewMaximumUserScale, c.maxUserScale);
        EXPECT_FLOAT_EQ(game.mInventoryPanelHeight, c.panelHeight);
        EXPECT_FLOAT_EQ(game.mGlobalTriggersScale, c.triggersScale);
        EXPECT_EQ(game.mHosItemDissapearenceEffectQuality, c.quality);
        // The quality must reach the effects manager too, not just the game's own field.
        EXPECT_EQ(HOG::HOSItemDisapperenceEffectManager::getInstance()->getQuality(), c.quality);
        // Reading the same file a second time is done for the return code, which the constructor
        // cannot hand back.
        EXPECT_EQ(game.loadConfig(), c.result);
    }
}

TEST_F(GameTest, MakesTheItemFoundEffectsWhenAbsentAndEndsOnlyThoseItMade) {
    using Effects = HOG::HOSItemDisapperenceEffectManager;
    // Quality 1 differs from the default 0, so finding it in a manager shows that the game really
    // configured that one.
    mEnv.addFile("general_config_xml", "<root><config><hosItemDissapearenceEffectQuality v=\"1\"/></config></root>");
    makeGame();
    Effects* made = Effects::getInstancePtr();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getQuality(), 1);
    // The game made this manager, so it also ends it, and the instance pointer goes back to null.
    mGame.reset();
    EXPECT_EQ(Effects::getInstancePtr(), nullptr);

    // One that is there already is the one the game configures, and it outlives the game.
    auto own = std::make_unique<Effects>();
    makeGame();
    // Comparing addresses shows that the game took the existing manager over instead of putting a
    // second one in its place.
    EXPECT_EQ(Effects::getInstancePtr(), own.get());
    EXPECT_EQ(own->getQuality(), 1);
    mGame.reset();
    // This one belongs to the test's own pointer; had the game deleted it as well, it would be
    // freed twice at the end of the scope.
    EXPECT_EQ(Effects::getInstancePtr(), own.get());
}

TEST_F(GameTest, EachModalScreenHoldsItsOwnShareOfBusy) {
    Game& game = makeGame();
    // The item window closing leaves the menu's and the briefing's busy standing.
    game.setBusy(Game::kBusyMenu, true);
    // Three shares are set at once here, and each may be cleared without regard to the order in
    // which they were set.
    game.setBusy(Game::kBusyItemWindow, true);
    game.setBusy(Game::kBusyBriefWindow, true);
    game.setBusy(Game::kBusyItemWindow, false);
    EXPECT_TRUE(game.isBusy());
    // Clearing a share that is clear already must change nothing. A plain counter would fail here:
    // three raises less this second item clear, the first one and the menu's make 0 while the
    // briefing is still open.
    game.setBusy(Game::kBusyItemWindow, false);
    game.setBusy(Game::kBusyMenu, false);
    EXPECT_TRUE(game.isBusy());
    game.setBusy(Game::kBusyBriefWindow, false);
    EXPECT_FALSE(game.isBusy());
    // Looks at the raw byte as well, so a bit left behind by one of the shares would show.
    EXPECT_EQ(game.mBusy, 0);
    // A reset clears every share.
    game.setBusy(Game::kBusyMenu, true);
    game.setBusy(Game::kBusyItemWindow, true);
    game.reset();
    EXPECT_FALSE(game.isBusy());
}

TEST_F(GameTest, BusyWhileTheByteIsSetOrTheLockTimerRuns) {
    Game& game = makeGame();
    EXPECT_FALSE(game.isBusy());
    // Writes the byte directly, past setBusy, to test the byte and the timer as two separate
    // causes of being busy.
    game.mBusy = 1;
    EXPECT_TRUE(game.isBusy());
    game.mBusy = 0;

    // The timer counts down only while the busy byte is clear, and stops at 0.
    HOG::LockTimer& timer = game.getLockTimer();
    timer.raise(0.5f);
    EXPECT_TRUE(game.isBusy());
    game.mBusy = 1;
    // With the busy byte set the update takes nothing off: the timer stays at 0.5 and not at 0.1.
    timer.update(0.4f);
    EXPECT_FLOAT_EQ(timer.get(), 0.5f);
    game.mBusy = 0;
    timer.update(0.4f);
    // 0.5 - 0.4 leaves about 0.1, inexact in floats, hence the tolerance; it is still well above
    // the threshold, so the game stays busy.
    EXPECT_NEAR(timer.get(), 0.1f, 1e-6f);
    EXPECT_TRUE(game.isBusy());
    // A step longer than what is left would give -0.9. The timer is held at exactly 0, which is
    // why the next check needs no tolerance.
    timer.update(1.0f);
    EXPECT_EQ(timer.get(), 0.0f);
    EXPECT_FALSE(game.isBusy());

    // The threshold is the float epsilon itself.
    timer.raise(HOG::LockTimer::kEpsilon);
    // Exactly epsilon still counts as running and half of it does not, so the comparison includes
    // its limit.
    EXPECT_TRUE(game.isBusy());
    // Starts the second half from 0, so its result does not hang on how raise treats a value that
    // is already there.
    timer.reset();
    timer.raise(HOG::LockTimer::kEpsilon / 2.0f);
    EXPECT_FALSE(game.isBusy());
}

// Lives at namespace scope because queueCall is given a plain function, which cannot capture a
// test's local. The count carries over between tests, so each test that uses it sets it to 0
// first.
int gTaskRuns = 0;
void countTask() { ++gTaskRuns; }

TEST_F(GameTest, DeferredTasksWaitWhileTheGameIsBusy) {
    Game& game = makeGame();
    push(0, true);
    gTaskRuns = 0;
    // The first frame takes 0.25 down to 0.15, so the task stays queued. The second uses up the
    // rest and the task runs in that same frame, which means the countdown comes before the tasks
    // within update.
    game.getLockTimer().raise(0.25f);
    ASSERT_NE(game.getTaskManager().queueCall(&countTask), nullptr);
    EXPECT_EQ(game.getTaskManager().getTaskCount(), 1);
    // The timer is still above the threshold after this frame's countdown.
    game.update(0.1f);
    EXPECT_EQ(gTaskRuns, 0);
    game.update(0.2f);
    EXPECT_EQ(gTaskRuns, 1);
    EXPECT_EQ(game.getTaskManager().getTaskCount(), 0);
}

TEST_F(GameTest, InputSnapshotMarksAnyOfItsNineBytesAndValidity) {
    // Each of the six button bytes and three key codes alone counts as input.
    for (int set = -1; set < 9; ++set) {
        SCOPED_TRACE(set);
        uint8_t bytes[9] = {};
        // Indexes 0 to 5 are buttons, set to 1; indexes 6 to 8 are key codes, where any value
        // other than 0 must count, here 0x41.
        if (set >= 0) bytes[set] = set < 6 ? 1 : 0x41;
        // The two pointers cut the array into six button bytes and three key codes, so its order
        // has to match the record's.
        const HOG::InputSnapshot s = HOG::InputSnapshot::make(10, 20, 3, 4, bytes, bytes + 6);
        EXPECT_EQ(s.anyInput, set >= 0 ? 1 : 0);
        EXPECT_EQ(s.valid, 1);
    }
    // Field offsets as one record of 27 bytes.
    EXPECT_EQ(offsetof(HOG::InputSnapshot, leftPressed), 16u);
    // The four 32-bit coordinates fill bytes 0 to 15, the six buttons 16 to 21 and the key codes
    // 22 to 24. One byte remains before valid at 26, the last of the 27.
    EXPECT_EQ(offsetof(HOG::InputSnapshot, keyDown), 22u);
    EXPECT_EQ(offsetof(HOG::InputSnapshot, valid), 26u);
}

// The game's snapshot is the input manager's frame in workspace units (the window here is
// half the workspace), taken only while an input manager exists and the game is not busy.
TEST_F(GameTest, InputSnapshotIsTheInputManagersFrameWhileTheGameIsNotBusy) {
    mEnv.addFile("config",
                 "config = { platforms = { { name = 'pc', directories = {}, resolution = { 1366, 768 } } }, "
                 "currentPlatform = 'pc' }");
    // Made after its file has been added, since the platform's resolution of 1366 by 768 comes
    // from there.
    QN::ConfigManager config;
    // Half of 1366 by 768, so a window position is doubled: 100, 50 in the window becomes 200, 100
    // for the game.
    const int32_t width = 683, height = 384;
    // The addresses of the two locals are handed over, so they must stay alive until the source is
    // cleared at the end of the test.
    QN::setWindowClientSizeSource(&width, &height);
    Game& game = makeGame();
    EXPECT_EQ(game.captureInput().valid, 0) << "no input manager";
    ScriptedInputSource source;
    auto input = std::make_unique<QN::InputManager>(nullptr, &source);
    input->initDevices();
    // One frame of devices and the snapshot expected from it. pointer follows the mouse, while
    // press keeps the place of the latest button press.
    struct Step {
        const char* what;
        bool left, right;
        int x, y;  // in the window
        std::vector<int> keys;
        int32_t pointer[2], press[2];
        uint8_t buttons[6];   // left pressed, released, down; right pressed, released, down
        uint8_t keyCodes[3];  // down, pressed, released
        uint8_t any;
    };
    // The steps build on each other and cannot be reordered: pressed and released each last one
    // frame and depend on the step before. While dragging to 150, 75 the pointer becomes 300, 150
    // but the press stays at 200, 100 until the right button goes down elsewhere.
    const Step steps[] = {
        {"left goes down", true, false, 100, 50, {}, {200, 100}, {200, 100}, {1, 0, 1, 0, 0, 0}, {0, 0, 0}, 1},
        {"dragged", true, false, 150, 75, {}, {300, 150}, {200, 100}, {0, 0, 1, 0, 0, 0}, {0, 0, 0}, 1},
        {"left comes up", false, false, 160, 80, {}, {320, 160}, {200, 100}, {0, 1, 0, 0, 0, 0}, {0, 0, 0}, 1},
        {"right goes down", false, true, 10, 20, {}, {20, 40}, {20, 40}, {0, 0, 0, 1, 0, 1}, {0, 0, 0}, 1},
        {"right up, A down", false, false, 10, 20, {0x41}, {20, 40}, {20, 40}, {0, 0, 0, 0, 1, 0}, {0x41, 0x41, 0}, 1},
        {"A held", false, false, 11, 21, {0x41}, {22, 42}, {20, 40}, {0, 0, 0, 0, 0, 0}, {0x41, 0, 0}, 1},
        {"A up", false, false, 11, 21, {}, {22, 42}, {20, 40}, {0, 0, 0, 0, 0, 0}, {0, 0, 0x41}, 1},
        {"nothing", false, false, 12, 22, {}, {24, 44}, {20, 40}, {0, 0, 0, 0, 0, 0}, {0, 0, 0}, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        source.frame.button0 = step.left;
        source.frame.button1 = step.right;
        source.frame.x = step.x;
        source.frame.y = step.y;
        source.frame.keys = step.keys;
        // Exactly one update per step. A second one would see no change in the buttons and lose
        // the pressed and released marks before they are captured.
        input->update();
        const HOG::InputSnapshot s = game.captureInput();
        const int32_t got[4] = {s.pointerX, s.pointerY, s.pressX, s.pressY};
        const int32_t want[4] = {step.pointer[0], step.pointer[1], step.press[0], step.press[1]};
        // Compared as whole vectors, so a failure prints the four coordinates together.
        EXPECT_EQ(std::vector<int32_t>(got, got + 4), std::vector<int32_t>(want, want + 4));
        const uint8_t gotBytes[9] = {s.leftPressed, s.leftReleased, s.leftDown,   s.rightPressed, s.rightReleased,
                                     s.rightDown,   s.keyDown,      s.keyPressed, s.keyReleased};
        std::vector<int> wantBytes(step.buttons, step.buttons + 6);
        wantBytes.insert(wantBytes.end(), step.keyCodes, step.keyCodes + 3);
        EXPECT_EQ(std::vector<int>(gotBytes, gotBytes + 9), wantBytes);
        EXPECT_EQ(s.anyInput, step.any);
        EXPECT_EQ(s.valid, 1);
    }

    // A busy game takes no snapshot: a press made now is not seen.
    source.frame.button0 = true;
    input->update();
    // Set after the input manager's update, so the press is in its frame and it is the capture
    // alone that is held back.
    game.mBusy = 1;
    const HOG::InputSnapshot busy = game.captureInput();
    EXPECT_EQ(busy.valid, 0);
    EXPECT_EQ(busy.leftPressed, 0);
    EXPECT_EQ(busy.pointerX, 0);
    game.mBusy = 0;
    // The same press appears once the game is free, with no new input update between: the capture
    // reads the manager's current frame and the refused one did not use it up.
    EXPECT_EQ(game.captureInput().leftPressed, 1);
    input.reset();
    EXPECT_EQ(game.captureInput().valid, 0) << "the input manager is gone";
    // Clears the pointers to width and height before those locals go out of scope.
    QN::setWindowClientSizeSource(nullptr, nullptr);
}

// The save itself is counted; the options file shows when the options were saved.
TEST_F(GameTest, AutosaveRunsOnlyOnceTheElapsedTimeExceedsSixtySeconds) {
    struct Case {
        const char* what;
        uint8_t enabled;
        std::vector<float> frames;
        int saves;
        bool optionsWritten;
        float elapsedAfter;
    };
    // The limit is strict: 30 + 30 is exactly 60 and does nothing, while 30 + 29.99 + 0.02 = 60.01
    // passes it. Disabling stops the save but neither the options nor the restart of the timer. In
    // the last row each frame of 60.5 passes by itself, and the timer restarts at 0, not at the
    // 0.5 left over.
    const Case cases[] = {
        {"59.99 s", 1, {30.0f, 29.99f}, 0, false, 59.99f},
        {"exactly 60 s", 1, {30.0f, 30.0f}, 0, false, 60.0f},
        {"just past 60 s", 1, {30.0f, 29.99f, 0.02f}, 1, true, 0.0f},
        {"past 60 s disabled", 0, {30.0f, 29.99f, 0.02f}, 0, true, 0.0f},
        {"twice", 1, {60.5f, 60.5f}, 2, true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes what an earlier case wrote, so a file found later was written by this one.
        HOG::removeUserFile(mFolder + "profile0.opt");
        Game& game = makeGame();
        // A real player is needed because the placeholder profile owns no options file. Creating
        // one does not write the options yet, as the cases that expect no file show.
        ASSERT_TRUE(game.getProfiles().createProfile(u"Ann"));
        // The counter belongs to the fixture and would carry over from the case before.
        mSaves.saves = 0;
        game.mAutosaveEnabled = c.enabled;
        for (float dt : c.frames) game.update(dt);
        EXPECT_EQ(mSaves.saves, c.saves);
        // The elapsed time is a sum of float steps, hence the tolerance.
        EXPECT_NEAR(game.mAutosaveElapsed, c.elapsedAfter, 1e-3f);
        // The player's options: the default block, checksum 127, 44 bytes.
        const std::string options = readFile(mFolder + "profile0.opt");
        if (!c.optionsWritten) {
            EXPECT_TRUE(options.empty());
            continue;
        }
        ASSERT_EQ(options.size(), 44u);
        // The length is given because a string built from the literal alone would end at its first
        // zero byte. 127 is 0x7F, stored with its low byte first.
        EXPECT_EQ(options.substr(0, 4), std::string("\x7F\0\0\0", 4));
    }
}

TEST_F(GameTest, EndOfGameMarksTheProfileThenStartsTheCreditsAndNothingElse) {
    // The credits note whether the profile was marked when they were entered.
    class Credits : public HOG::IAppState {
    public:
        // Keeps the address and not the value, so the int has to outlive the state. Playing is
        // given null, which is fine because its own onActivate writes nothing.
        explicit Credits(int* completed) : mCompleted(completed) {}
        const char* getName() const override { return "AuthorsMovie"; }
        void update(float) override {}
        void render() override {}
        void load() override {}
        void unload() override {}
        // Reads the mark at the moment of entry. A check after the frame could not tell whether
        // the profile was marked before or after the change of state.
        void onActivate() override {
            *mCompleted = Game::getInstance()->getProfiles().getCurrentProfile()->mOptions.gameCompleted;
        }
        void onDeactivate() override {}

    private:
        int* mCompleted;
    };
    // A second state besides the credits, whose entry leaves no trace in the result.
    class Playing : public Credits {
    public:
        using Credits::Credits;
        const char* getName() const override { return "Playing"; }
        void onActivate() override {}
    };
    Game& game = makeGame();
    push(0, true);
    // Starting at -1 separates credits that were not entered from credits entered with the profile
    // unmarked, which would give 0.
    int completedAtEntry = -1;
    HOG::AppStateManager states;
    states.addState(new Playing(nullptr));
    states.addState(new Credits(&completedAtEntry));
    gTaskRuns = 0;
    game.getTaskManager().queueCall(&countTask);
    game.getLockTimer().raise(1.0f);
    game.mEndOfGame = 1;
    // 61 seconds is long enough to use up the lock of 1 second, release the task, turn the
    // indicator and pass the autosave limit, so any of these steps running in this frame would
    // show below.
    game.update(61.0f);
    EXPECT_EQ(game.mEndOfGame, 0);
    ASSERT_NE(states.getCurrentState(), nullptr);
    EXPECT_STREQ(states.getCurrentState()->getName(), "AuthorsMovie");
    EXPECT_EQ(completedAtEntry, 1);
    // No task, lock timer, indicator or autosave ran in that frame.
    EXPECT_EQ(gTaskRuns, 0);
    EXPECT_FLOAT_EQ(game.getLockTimer().get(), 1.0f);
    EXPECT_EQ(game.getIndicatorAngle(), 0.0f);
    EXPECT_EQ(game.mAutosaveElapsed, 0.0f);
    EXPECT_EQ(mSaves.saves, 0);
}

TEST_F(GameTest, LoadingIndicatorTurnsAndFadesWithTheTopViewsLoading) {
    Game& game = makeGame();
    // No view: it turns, its alpha stays.
    game.updateLoadingIndicator(0.25f);
    // A full turn takes one second: 0.25 * 360 = 90 degrees.
    EXPECT_FLOAT_EQ(game.getIndicatorAngle(), 90.0f);
    EXPECT_EQ(game.getIndicatorAlpha(), 0.0f);

    push(0, false);
    game.updateLoadingIndicator(0.1f);
    // 0.1 seconds add 36 degrees to the 90. The alpha rises by 5 per second, which gives 0.5.
    EXPECT_FLOAT_EQ(game.getIndicatorAngle(), 126.0f);
    EXPECT_FLOAT_EQ(game.getIndicatorAlpha(), 0.5f);
    // However long the view stays unloaded, at most 1.
    for (int i = 0; i < 50; ++i) game.updateLoadingIndicator(0.1f);
    EXPECT_EQ(game.getIndicatorAlpha(), 1.0f);
    mViews.loaded[0] = true;
    game.updateLoadingIndicator(0.05f);
    // It fades at the rate at which it rose: 1 - 0.05 * 5 = 0.75.
    EXPECT_FLOAT_EQ(game.getIndicatorAlpha(), 0.75f);
    // The long frame would take the alpha far below 0; the exact check that follows shows the
    // lower limit.
    game.updateLoadingIndicator(10.0f);
    EXPECT_EQ(game.getIndicatorAlpha(), 0.0f);
}

TEST_F(GameTest, VisibleSetIsTheTopViewAndTheCloseUpsChainUnderIt) {
    struct Case {
        std::vector<int32_t> types;  // bottom first; 1 is a close-up
        std::vector<int> visible;    // top first
    };
    // The walk starts at the top and goes one view further down for as long as the current one is
    // a close-up. With {1, 0, 1} the close-up 2 shows view 1, which is none, so view 0 stays
    // hidden. In the last row all seven would qualify, but the result ends after five.
    const Case cases[] = {
        {{}, {}},
        {{0}, {0}},
        {{0, 0}, {1}},
        {{0, 1}, {1, 0}},
        {{0, 1, 1}, {2, 1, 0}},
        {{1, 0, 1}, {2, 1}},
        {{1, 1}, {1, 0}},
        {{0, 1, 1, 1, 1, 1, 1}, {6, 5, 4, 3, 2}},
    };
    for (const Case& c : cases) {
        std::vector<View*> stack;
        for (size_t i = 0; i < c.types.size(); ++i) stack.push_back(viewAt(static_cast<int>(i)));
        // The caller supplies the array, so it needs room for kMaxVisibleViews entries; just the
        // first count of them are read below.
        View* out[Game::kMaxVisibleViews] = {};
        // Called on the class with its own predicate, so the rule is tested without a game or the
        // fake views.
        const int count = Game::collectVisibleViews(
            stack, [&c](const View* view) { return c.types[static_cast<size_t>(indexOf(view))] == 1; }, out);
        std::vector<int> visible;
        for (int i = 0; i < count; ++i) visible.push_back(indexOf(out[i]));
        EXPECT_EQ(visible, c.visible) << "stack of " << c.types.size();
    }

    // Drawn from the lowest up; only the last one drawn is the top view.
    Game& game = makeGame();
    // The lowest of the four views has a plain view above it, so it is hidden and must be missing
    // from the drawn list.
    push(0, true);
    push(0, true);
    push(1, true);
    push(1, true);
    game.drawViews();
    // The visible views are collected as 3, 2, 1 and drawn in reverse, so each close-up lands over
    // the view it belongs to.
    EXPECT_EQ(mViews.drawn, (std::vector<std::string>{"1", "2", "3 top"}));
}

TEST_F(GameTest, MessagesResetAndActivationTellTheOtherListeners) {
    mEnv.addFile("views_xml", "<root><views></views></root>");
    // The script counts its own runs within one Lua state: 1 means it ran once in this state, 2
    // would mean it ran again in the same one.
    mEnv.addFile("views_lua", "views_ran = (views_ran or 0) + 1\n");
    Game& game = makeGame();
    Recorder recorder;
    // The recorder is a local, so it has to be removed from the dispatcher before the test ends.
    game.getDispatcher().addListener(&recorder);
    // Lends its address as an item that is not null; nothing here reads it as a real item.
    int item = 0;
    // The clearing is sent by the game (nested, so before the message that caused it).
    const auto lastCleared = [&recorder, &game]() {
        // Looks at the first message in the list, and checks for an empty list before front(),
        // which would be undefined there.
        return !recorder.seen.empty() && recorder.seen.front().type == HOG::GMT_ACTIVE_ITEM_CLEARED &&
               recorder.seen.front().sender == &game;
    };

    game.mSelectedItem = reinterpret_cast<HOG::InventoryItem*>(&item);
    game.getDispatcher().dispatchMessage(HOG::GameMessage(HOG::GMT_NOTEBOOK_OPENED));
    ASSERT_EQ(recorder.seen.size(), 2u);
    EXPECT_EQ(game.mSelectedItem, nullptr);
    EXPECT_TRUE(lastCleared());

    // From here on each thing that reset must clear is first given a value other than its cleared
    // one, so a field it skipped would show.
    recorder.seen.clear();
    game.mViewChangeLock = 2;
    game.mBusy = 1;
    game.getLockTimer().raise(3.0f);
    game.getTaskManager().queueCall(&countTask);
    game.mSelectedItem = reinterpret_cast<HOG::InventoryItem*>(&item);
    game.reset();
    EXPECT_EQ(game.mViewChangeLock, 0);
    EXPECT_EQ(game.mBusy, 0);
    EXPECT_EQ(game.getLockTimer().get(), 0.0f);
    EXPECT_EQ(game.getTaskManager().getTaskCount(), 0);
    EXPECT_EQ(game.mSelectedItem, nullptr);
    EXPECT_TRUE(lastCleared());

    // Entering without a save game to load starts a new game: a fresh Lua state that ran
    // the views script once, an empty journal; then everyone hears that the game started.
    recorder.seen.clear();
    // Leaves one journal record and one Lua global behind as markers; a new game has to remove
    // both.
    game.getSceneStateJournal()->add(HOG::SceneStateRecord::make(1, HOG::SceneStateRecord::kEnable, "door", true));
    ASSERT_EQ(luaL_dostring(game.getLuaState()->getState(), "from_before = 7"), 0);
    ASSERT_EQ(game.getProfiles().getCurrentProfile()->mGameBegin, 1);
    game.onActivate();
    // Loading is tried first, even for a profile whose mGameBegin is still 1. The new game follows
    // because the fake answers false.
    EXPECT_EQ(mSaves.loads, 1);
    EXPECT_EQ(game.getSceneStateJournal()->getCount(), 0);
    EXPECT_EQ(luaGlobal(game, "views_ran"), 1);
    // -1 means that the global is gone, so the Lua state was replaced and not just run again.
    EXPECT_EQ(luaGlobal(game, "from_before"), -1);
    EXPECT_EQ(game.getProfiles().getCurrentProfile()->mGameBegin, 0);
    ASSERT_EQ(recorder.seen.size(), 1u);
    EXPECT_EQ(recorder.seen[0].type, HOG::GMT_GAME_STARTED);
    EXPECT_EQ(recorder.seen[0].sender, nullptr);

    // A save game that loads keeps the world as the loader left it.
    mSaves.loadResult = true;
    game.getSceneStateJournal()->add(HOG::SceneStateRecord::make(1, HOG::SceneStateRecord::kEnable, "door", true));
    game.onActivate();
    // The kept record is what proves that no new game began: views_ran would be 1 after a new game
    // too.
    EXPECT_EQ(game.getSceneStateJournal()->getCount(), 1);
    EXPECT_EQ(luaGlobal(game, "views_ran"), 1);
    game.getDispatcher().removeListener(&recorder);
}

TEST_F(GameTest, NewGameRebuildsTheItemsAndTheViewsWhichTheStreamerThenLoads) {
    mEnv.addFile("inventory_items_xml", "<root><items>" +
                                            xmltest::listEntries({xmltest::valueKey("name", "key"),
                                                                  xmltest::valueKey("name", "coin")}) +
                                            "</items></root>");
    mEnv.addFile("views_xml", "<root><views>" +
                                  xmltest::listEntries({xmltest::valueKey("name", "town") + xmltest::valueKey("id", "1"),
                                                        xmltest::valueKey("name", "forest") + xmltest::valueKey("id", "2")}) +
                                  "</views></root>");
    mEnv.addFile("views_lua", "views_ran = (views_ran or 0) + 1\n");
    Game& game = makeGame();
    Recorder recorder;
    game.getDispatcher().addListener(&recorder);
    // The second round shows that a new game replaces what was there: two items and two views, not
    // four, a script count of 1, and the key from the first round gone.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        game.startNewGame();
        // The script ran once, in the fresh state, after the views were built.
        EXPECT_EQ(luaGlobal(game, "views_ran"), 1);
        ASSERT_EQ(game.getItemDefinitions().getItems().size(), 2u);
        ASSERT_NE(game.getViewFactory()->findView("town"), nullptr);
        EXPECT_EQ(game.getViewFactory()->getViews().size(), 2u);
        // A new game starts with nothing carried.
        EXPECT_FALSE(game.getInventory().isItemPresent("key"));
        recorder.seen.clear();
        // The item is there straight after the call, without the task queue being run, unlike an
        // item added through the trigger world.
        EXPECT_EQ(game.getInventory().addItem("key", true), 0);
        EXPECT_TRUE(game.getInventory().isItemPresent("key"));
        ASSERT_FALSE(recorder.seen.empty());
        // Looks at the last message, so others may come before it.
        EXPECT_EQ(recorder.seen.back().type, HOG::GMT_ITEM_ADDED);
    }
    // The streamer walks the game's own database: the opened view gets loaded.
    game.openView("forest");
    HOG::View* forest = game.getViewFactory()->findView("forest");
    ASSERT_EQ(game.getTopView(), forest);
    // Calls one pass directly. The game has not been entered, so its streamer is still paused, and
    // the result does not depend on the timing of its own running.
    game.getViewStreamer().runPass();
    EXPECT_TRUE(game.getViewFactory()->findView("forest")->isLoaded());
    game.getDispatcher().removeListener(&recorder);
}

// One item "key" and one location "town".
void addSmallWorld(xmltest::XmlEnvironment& env) {
    env.addFile("inventory_items_xml", "<root><items>" + xmltest::listEntries({xmltest::valueKey("name", "key")}) +
                                           "</items></root>");
    // Trigger 4 of "town" is the one that the scripts later switch off by that number.
    const std::string trigger = xmltest::valueKey("type", "0") + xmltest::valueKey("triggerID", "4");
    env.addFile("views_xml", "<root><views>" +
                                 xmltest::listEntries({xmltest::valueKey("name", "town") + xmltest::valueKey("id", "1") +
                                                       "<areaTriggers>" + xmltest::listEntries({trigger}) +
                                                       "</areaTriggers>"}) +
                                 "</views></root>");
    // A new game runs this script, so it is supplied here even though it does nothing.
    env.addFile("views_lua", "");
}

TEST_F(GameTest, TheGameAnswersTheViewsAndTheTriggersOnlyWhileItExists) {
    addSmallWorld(mEnv);
    // Both lookups are empty before a game exists, so the pointers found below must come from its
    // constructor.
    EXPECT_EQ(HOG::ViewHost::get(), nullptr);
    EXPECT_EQ(HOG::TriggerWorld::get(), nullptr);
    Game& game = makeGame();
    ASSERT_EQ(HOG::ViewHost::get(), &game);
    EXPECT_EQ(HOG::hostLuaState(), game.getLuaState());
    HOG::TriggerWorld* world = HOG::TriggerWorld::get();
    ASSERT_NE(world, nullptr);
    game.startNewGame();
    EXPECT_EQ(HOG::ViewHost::get()->getViewFactory()->findView("town"), game.getViewFactory()->findView("town"));

    // Items come through the task queue, and leave at once.
    HOG::InventoryItem* key = game.getItemDefinitions().findItem("key");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(world->findItemDefinition("key"), key);
    world->addItem("key");
    world->addItem("");
    // Still absent although it was added above: the addition waits in the queue until runAll.
    EXPECT_FALSE(world->isItemPresent("key"));
    game.getTaskManager().runAll();
    EXPECT_TRUE(game.getInventory().isItemPresent("key"));
    world->setSelectedItem(key);
    // The trigger world and the game share one selected item, so what is set through the one is
    // read through the other.
    EXPECT_EQ(game.getActiveInventoryItem(), key);
    // The held item is let go of when it leaves.
    world->removeItem("key");
    // No runAll comes in between, so removal acts at once and also clears the selection, which
    // would otherwise point to an item the player no longer has.
    EXPECT_FALSE(world->isItemPresent("key"));
    EXPECT_EQ(world->getSelectedItem(), nullptr);

    // A view opened at once still waits for the queue.
    world->openView("town", true);
    // The view is not on the stack until the queue has run.
    EXPECT_EQ(game.getTopView(), nullptr);
    game.getTaskManager().runAll();
    ASSERT_NE(game.getTopView(), nullptr);
    EXPECT_STREQ(game.getTopView()->getName(), "town");

    world->takeTriggerObject(5);
    EXPECT_EQ(world->getTakenObjectId(), 5);
    world->dropTakedObject(true);
    // -1 stands for no taken object.
    EXPECT_EQ(world->getTakenObjectId(), -1);
    EXPECT_FALSE(world->isBusy());
    world->raiseLockTimer(2.0f);
    // The trigger world's busy answer includes the game's lock timer, not just the busy byte.
    EXPECT_TRUE(world->isBusy());
    EXPECT_TRUE(game.getLockTimer().isRunning());

    mGame.reset();
    EXPECT_EQ(HOG::ViewHost::get(), nullptr);
    EXPECT_EQ(HOG::TriggerWorld::get(), nullptr);
}

TEST_F(GameTest, ScriptsLockTheInterfaceAndTheViewsCursorWishGoesThroughIt) {
    Game& game = makeGame();
    lua_State* lua = game.getLuaState()->getState();
    HOG::InGameUI& hud = game.getInGameUI();
    // Locks first and unlocks after, so both directions are tested; each call has to reach the
    // interface and its inventory panel alike.
    for (bool locked : {true, false}) {
        const std::string chunk = std::string("gInventory.setInventoryPanelLocking(") + (locked ? "true" : "false") + ")";
        ASSERT_EQ(luaL_dostring(lua, chunk.c_str()), 0);
        EXPECT_EQ(hud.isInputLocked(), locked);
        EXPECT_EQ(hud.getInventoryPanel()->isLocked(), locked);
    }
    // Any value other than 0 would do, because 0 is the plain cursor expected after leaving.
    game.getTriggerWorld().setCursorWish(3);
    EXPECT_EQ(hud.getCursorWish(), 3);
    // Leaving the state gives the plain cursor back.
    game.onDeactivate();
    EXPECT_EQ(hud.getCursorWish(), 0);
}

TEST_F(GameTest, ScriptsReachTheGameAndItsInventoryOnlyWhileItExists) {
    addSmallWorld(mEnv);
    Game& game = makeGame();
    game.startNewGame();
    lua_State* lua = game.getLuaState()->getState();
    // The answer for present_before is taken before the addition. addItem queues its work, so the
    // item arrives with runAll below and a later chunk has to ask again.
    ASSERT_EQ(luaL_dostring(lua, "present_before = gInventory.isItemPresent('key')\n"
                                 "gInventory.addItem('key')\n"
                                 "gGame.lock(1.5)\n"
                                 "gView.lockViewChanging(true)\n"),
              0);
    // runAll runs the tasks directly and not through a frame: the lock of 1.5 seconds neither
    // holds them back nor gets counted down, so it still reads 1.5 below.
    game.getTaskManager().runAll();
    ASSERT_EQ(luaL_dostring(lua, "present_after = gInventory.isItemPresent('key')"), 0);
    lua_getglobal(lua, "present_before");
    lua_getglobal(lua, "present_after");
    // The globals were pushed in order, so -2 is present_before and -1 is present_after. Both are
    // booleans, for which luaGlobal would answer -1.
    EXPECT_EQ(lua_toboolean(lua, -2), 0);
    EXPECT_EQ(lua_toboolean(lua, -1), 1);
    lua_pop(lua, 2);
    EXPECT_TRUE(game.getInventory().isItemPresent("key"));
    EXPECT_NEAR(game.getLockTimer().get(), 1.5f, 1e-6f);
    EXPECT_EQ(game.mViewChangeLock, 1);
    ASSERT_EQ(luaL_dostring(lua, "gGame.endGame()"), 0);
    // endGame takes effect through the queue as well. No frame is run afterwards, so the mark
    // stays at 1 and no credits start.
    game.getTaskManager().runAll();
    EXPECT_EQ(game.mEndOfGame, 1);

    // The views database: a view's state slots and its triggers, with the change told.
    Recorder recorder;
    game.getDispatcher().addListener(&recorder);
    HOG::View* town = game.getViewFactory()->findView("town");
    ASSERT_NE(town, nullptr);
    ASSERT_EQ(town->getTriggers().size(), 1u);
    HOG::IBaseAreaTrigger* trigger = town->getTriggers()[0];
    // Switched on first, so the script's call is a real change and has something to tell the
    // listeners.
    trigger->setEnabled(true);
    ASSERT_EQ(luaL_dostring(lua, "gGame.setViewStateS('town', 1, 42)\n"
                                 "gView.setTriggerEnabledS('town', 4, false)\n"),
              0);
    game.getTaskManager().runAll();
    // Asked in a second chunk, after the queue has run, so the answers show the new values.
    ASSERT_EQ(luaL_dostring(lua, "state = gGame.getViewStateS('town', 1)\n"
                                 "enabled = gView.isTriggerEnabledS('town', 4)\n"),
              0);
    EXPECT_EQ(luaGlobal(game, "state"), 42);
    lua_getglobal(lua, "enabled");
    EXPECT_EQ(lua_toboolean(lua, -1), 0);
    lua_pop(lua, 1);
    EXPECT_FALSE(trigger->isEnabled());
    // Searches the whole list, since where the message stands among the others does not matter.
    const bool told = std::any_of(recorder.seen.begin(), recorder.seen.end(), [](const auto& seen) {
        return seen.type == HOG::GMT_TRIGGER_STATE_CHANGED;
    });
    EXPECT_TRUE(told);
    game.getDispatcher().removeListener(&recorder);

    // The script functions reach the game through these targets, so the destroyed game must leave
    // none of them set. The Lua state fetched above is not used past this point either.
    mGame.reset();
    const HOG::LuaApiTargets& targets = LuaIntegration::getTargets();
    EXPECT_EQ(targets.game, nullptr);
    EXPECT_EQ(targets.inventory, nullptr);
    EXPECT_EQ(targets.tasks, nullptr);
    EXPECT_EQ(targets.journal, nullptr);
    EXPECT_EQ(targets.views, nullptr);
}

TEST_F(GameTest, LeavingSavesTheGameWhenEnabledAndTheOptionsAlways) {
    Game& game = makeGame();
    // The placeholder that stands in until a player is created owns no file.
    game.onDeactivate();
    EXPECT_FALSE(std::filesystem::exists(mFolder + "profile0.opt"));
    ASSERT_TRUE(game.getProfiles().createProfile(u"Ann"));
    // The value also serves as the expected number of saves: 1 when enabled, 0 when not.
    for (uint8_t enabled : {uint8_t{1}, uint8_t{0}}) {
        mSaves.saves = 0;
        // Removed before each leaving, so the 44 bytes found afterwards were written by that call.
        HOG::removeUserFile(mFolder + "profile0.opt");
        game.mAutosaveEnabled = enabled;
        game.onDeactivate();
        EXPECT_EQ(mSaves.saves, enabled);
        EXPECT_EQ(readFile(mFolder + "profile0.opt").size(), 44u);
    }
}

TEST_F(GameTest, TheViewStreamerRunsPausedUntilTheGameIsEnteredAndPausesWhenItIsLeft) {
    Game& game = makeGame();
    HOG::ViewStreamer& streamer = game.getViewStreamer();
    // Running and paused are separate conditions: the streamer is started with the game but does
    // its work only after onActivate lifts the pause.
    EXPECT_TRUE(streamer.isRunning());
    EXPECT_TRUE(streamer.isPaused());
    // Turned off so that leaving the game does not save it as well.
    game.mAutosaveEnabled = 0;
    game.onActivate();
    EXPECT_FALSE(streamer.isPaused());
    game.onDeactivate();
    EXPECT_TRUE(streamer.isPaused());
    mGame.reset();
}

TEST_F(GameTest, ConstructionReadsTheProfileListAndTheCurrentProfilesOptions) {
    {
        std::filesystem::create_directories(mFolder);
        // This system lives in an inner scope, so it is gone before the game makes its own and the
        // instance pointer can name the game's.
        HOG::ProfileSystem profiles(mFolder);
        ASSERT_TRUE(profiles.createProfile(u"Ann"));
        ASSERT_TRUE(profiles.createProfile(u"Bob"));
        // The profile created last is the current one, so these values belong to "Bob", index 1.
        profiles.getCurrentProfile()->mOptions.musicVolume = 0.25f;
        profiles.getCurrentProfile()->mOptions.hardMode = 1;
        // The list and the options are stored separately: the first brings back the names and the
        // current index, the second the volume and the hard mode.
        ASSERT_TRUE(profiles.saveProfileList());
        ASSERT_TRUE(profiles.saveProfileOptions(1));
    }
    Game& game = makeGame();
    HOG::ProfileSystem& profiles = game.getProfiles();
    EXPECT_EQ(HOG::ProfileSystem::getInstancePtr(), &profiles);
    ASSERT_EQ(profiles.getProfileCount(), 2u);
    EXPECT_EQ(profiles.getCurrentIndex(), 1);
    EXPECT_EQ(profiles.getCurrentProfile()->mName, u"Bob");
    EXPECT_FLOAT_EQ(profiles.getCurrentProfile()->mOptions.musicVolume, 0.25f);
    EXPECT_EQ(profiles.getCurrentProfile()->mOptions.hardMode, 1);
    EXPECT_FALSE(game.wantsSystemCursor());
    profiles.getCurrentProfile()->mOptions.systemCursor = 1;
    // Follows the option as soon as it changes, with nothing saved or read again.
    EXPECT_TRUE(game.wantsSystemCursor());
}

// The globals a script adds to a fresh game Lua state, with their Lua types.
std::vector<std::string> scriptGlobals(const char* script) {
    // A second state in which the script does not run; what it already holds is left out of the
    // result. A global that the script merely replaces is therefore not listed.
    GameLuaState fresh;
    GameLuaState lua;
    EXPECT_EQ(lua.runScript(script), 0) << script;
    std::vector<std::string> names;
    lua_State* state = lua.getState();
    // A nil key starts the walk. Each lua_next then takes the key from the stack and pushes the
    // next key with its value.
    lua_pushnil(state);
    while (lua_next(state, LUA_GLOBALSINDEX) != 0) {
        // Checks the type first because lua_tostring turns a number key into a string in place,
        // which would confuse the next lua_next.
        if (lua_type(state, -2) == LUA_TSTRING) {
            const char* name = lua_tostring(state, -2);
            lua_getglobal(fresh.getState(), name);
            if (lua_isnil(fresh.getState(), -1)) names.push_back(std::string(name) + ":" + luaL_typename(state, -1));
            lua_pop(fresh.getState(), 1);
        }
        // Drops the value but leaves the key, which lua_next needs to go on.
        lua_pop(state, 1);
    }
    // A Lua table is walked in no fixed order, so the names are sorted to make two lists
    // comparable.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(GameViewsScript, TheBuiltTextAndPrecompiledCopiesDefineTheSameHandlers) {
    QN::LogSystem log;
    QN::EngineAllocators allocators;
    // The allocators are set up ahead of the file system, the configuration and the Lua states,
    // which are all created after this call.
    allocators.createAllocators();
    // The content folder is set before the file system is made, and the locations are reloaded
    // once the configuration exists too.
    QN::FileSystem::setContentDirectory(QN_TEST_MEDIA_DIR);
    QN::FileSystem fileSystem;
    QN::ConfigManager config;
    fileSystem.reloadLocations();
    const std::vector<std::string> text = scriptGlobals("views_lua");
    // Compares the names and types of the globals, not what the functions do.
    EXPECT_EQ(scriptGlobals("views_luac"), text);
    // Two empty lists would be equal as well, so one known handler has to be present.
    EXPECT_NE(std::find(text.begin(), text.end(), "__Generated_L1_onActivate:function"), text.end());
}

}  // namespace
