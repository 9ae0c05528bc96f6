/*
 * Runs the script API in a real Lua state against fakes that write down what reaches them. A chunk
 * calls a global function, which pops its arguments from the last to the first and then either
 * acts at once or puts a task on the GameTaskManager; the tests look at the fakes before and after
 * mTasks.update() to tell the two apart. The targets are held by LuaIntegration itself, so each
 * fixture sets them before registering and clears them afterwards. Later fixtures add a scene
 * tree, the interface with a profile, and the engine's own sound manager.
 */
#include "lua_api/lua_integration.h"

#include <gtest/gtest.h>

#include <atomic>
#include <lua.hpp>
#include <memory>
#include <string>
#include <vector>

#include "file_fixture.h"
#include "game_lua_state.h"
#include "game_message_dispatcher.h"
#include "game_task_manager.h"
#include "log_capture.h"
#include "foundation/log_system.h"
#include "profile_system.h"
#include "scene/scene_node.h"
#include "scene_state_journal.h"
#include "sound_fixture.h"
#include "foundation/timer_manager.h"

namespace {

using HOG::LuaTrigger;
using HOG::LuaView;

// A trigger with plain public fields, so a test can read what a script wrote without going through
// the API again.
class FakeTrigger final : public LuaTrigger {
public:
    FakeTrigger(uint32_t id, int32_t type = 0) : mId(id), mType(type) {}
    uint32_t getTriggerId() const override { return mId; }
    int32_t getType() const override { return mType; }
    // at() throws for an index outside 0 to 2. A slot that reached the trigger without being
    // limited would therefore stop the test and not read stray memory.
    int32_t getState(uint32_t slot) const override { return states.at(slot); }
    void setState(uint32_t slot, int32_t value) override { states.at(slot) = value; }
    bool isEnabled() const override { return enabled; }
    void setEnabled(bool value) override { enabled = value; }
    bool isDead() const override { return dead; }
    void setDead(bool value) override { dead = value; }
    bool getUseByHints() const override { return useByHints; }
    void setUseByHints(bool value) override { useByHints = value; }
    int32_t getCursorType() const override { return cursor; }
    void setCursorType(int32_t value) override { cursor = value; }
    // Counts the calls, so that a task which runs twice is noticed as well as one that does not
    // run.
    void forceTriggerProcessing() override { ++forced; }

    std::vector<int32_t> states = std::vector<int32_t>(3, 0);
    bool enabled = true;
    bool dead = false;
    bool useByHints = false;
    int32_t cursor = 0;
    int forced = 0;

private:
    uint32_t mId;
    int32_t mType;
};

// Keeps the flag as it was set but reports it only while the extension can be suspended, so a
// setter and the matching query may disagree on purpose.
class FakeExtension final : public HOG::LuaViewExtension {
public:
    bool isSuspended() const override { return suspendable && suspended; }
    void setSuspended(bool value) override { suspended = value; }
    bool suspendable = true;
    bool suspended = false;
};

// Owns its triggers, its extension and its scene. A new view has no extension and no scene, which
// is what the failure cases rely on.
class FakeView final : public LuaView {
public:
    FakeView(uint32_t id, std::string name) : mId(id), mName(std::move(name)) {}
    uint32_t getId() const override { return mId; }
    const char* getName() const override { return mName.c_str(); }
    uint32_t getVisitsCount() const override { return visits; }
    int32_t getState(uint32_t slot) const override { return states.at(slot); }
    void setState(uint32_t slot, int32_t value) override { states.at(slot) = value; }
    HOG::LuaViewExtension* getExtension() override { return extension.get(); }
    size_t getTriggerCount() const override { return triggers.size(); }
    LuaTrigger* getTrigger(size_t index) override { return triggers[index].get(); }
    // A busy view is reported as busy even if it has a scene. Only kLocked writes the out pointer
    // and raises the lock count, so the caller must unlock after that result and after no other.
    SceneAccess tryLockScene(SG::ISceneNode** out) override {
        if (busy) return SceneAccess::kBusy;
        if (!scene) return SceneAccess::kNoScene;
        ++locks;
        *out = scene.get();
        return SceneAccess::kLocked;
    }
    void unlockScene() override { --locks; }

    // The returned pointer stays valid when more triggers are added, because the vector moves only
    // the owning pointers and not the triggers.
    FakeTrigger* addTrigger(uint32_t id, int32_t type = 0) {
        triggers.push_back(std::make_unique<FakeTrigger>(id, type));
        return triggers.back().get();
    }

    uint32_t visits = 0;
    std::vector<int32_t> states = std::vector<int32_t>(3, 0);
    std::unique_ptr<FakeExtension> extension;
    std::vector<std::unique_ptr<FakeTrigger>> triggers;
    std::unique_ptr<SG::ISceneNode> scene;
    bool busy = false;
    // Back at 0 when every successful lock was followed by an unlock.
    int locks = 0;

private:
    uint32_t mId;
    std::string mName;
};

// The views in the order they were added, which is also the order in which a function that walks
// all views reaches them.
class FakeDatabase final : public HOG::LuaViewDatabase {
public:
    size_t getViewCount() const override { return views.size(); }
    LuaView* getView(size_t index) override { return views[index].get(); }
    FakeView* add(uint32_t id, const std::string& name) {
        views.push_back(std::make_unique<FakeView>(id, name));
        return views.back().get();
    }
    std::vector<std::unique_ptr<FakeView>> views;
};

// Records every call as one line of text.
class FakeGame final : public HOG::LuaGameTarget, public HOG::GameTaskGate {
public:
    void requestOpenView(const char* name) override { calls.push_back(std::string("requestOpenView ") + name); }
    void openView(const char* name) override { calls.push_back(std::string("openView ") + name); }
    void closeActiveView() override { calls.push_back("closeActiveView"); }
    // Added up and not replaced, so several locks in one chunk would show as their sum.
    void addLockTime(float seconds) override { lockTime += seconds; }
    // The word "required" appears only when the flag is set, so a call without it proves that the
    // flag was false.
    void startCutScene(uint32_t viewId, const char* name, bool required) override {
        calls.push_back("startCutScene " + std::to_string(viewId) + " " + name + (required ? " required" : ""));
    }
    void endGame() override { calls.push_back("endGame"); }
    void advanceDialog() override { calls.push_back("advanceDialog"); }
    int32_t getViewChangeLockCount() const override { return viewLock; }
    void setViewChangeLockCount(int32_t count) override { viewLock = count; }
    void setDebugTriggersEnabled(bool enabled) override { debugTriggers = enabled; }
    void setAutosaveEnabled(bool enabled) override { autosave = enabled; }
    // Keeps the ids in order of arrival, which shows both who was notified and in what order.
    void notifyTriggerChanged(LuaTrigger* trigger) override { notified.push_back(trigger->getTriggerId()); }

    // Busy while more than a tiny rest of lock time is left. The task manager asks this to decide
    // whether a task may run now or must wait on the deferred list.
    bool isBusy() const override { return lockTime > 1.1920929e-7f; }
    HOG::View* getTopView() override { return nullptr; }
    bool isViewActive(const HOG::View*) const override { return true; }

    std::vector<std::string> calls;
    std::vector<uint32_t> notified;
    float lockTime = 0.0f;
    int32_t viewLock = 0;
    bool debugTriggers = false;
    bool autosave = true;
};

class FakeSound final : public HOG::LuaSoundTarget {
public:
    void startVolumeFilter(int group, float fadeOut, float hold, float fadeIn) override {
        calls.push_back("filter " + std::to_string(group) + " " + std::to_string(fadeOut) + " " + std::to_string(hold) +
                        " " + std::to_string(fadeIn));
    }
    // Only the fade-out is written down; a mix-up of the other two times would not be noticed
    // here.
    void startVolumeFilterAllGroups(float fadeOut, float, float) override {
        calls.push_back("filterAll " + std::to_string(fadeOut));
    }
    void playSound(const char* name) override { calls.push_back(std::string("play ") + name); }
    void stopAll() override { calls.push_back("stopAll"); }
    void stopGroup(int group) override { calls.push_back("stopGroup " + std::to_string(group)); }
    std::vector<std::string> calls;
};

// A small inventory with use counts, enough to show what the script functions return and in which
// order their tasks arrive.
class FakeInventory final : public HOG::LuaInventoryTarget {
public:
    bool isItemPresent(const char* name) override { return find(name) != nullptr && find(name)->present; }
    bool addItem(const char* name, bool notify) override {
        // Written before the item is looked up, so refused adds are listed too.
        adds.push_back(std::string(name) + (notify ? " notify" : " quiet"));
        Item* item = find(name);
        if (item == nullptr || item->present) return false;
        item->present = true;
        // An add gives the item all its uses, as removeItem() counts them down from there.
        item->uses = item->multiUse;
        return true;
    }
    // Returns 0 when a use was spent and 1 when the item is unknown or not carried. With one use
    // the item is gone after the first call; with three it stays for two.
    int32_t removeItem(const char* name) override {
        Item* item = find(name);
        if (item == nullptr || !item->present) return 1;
        if (--item->uses <= 0) item->present = false;
        return 0;
    }
    void* findItemDefinition(const char* name) override { return find(name); }

    struct Item {
        std::string name;
        int multiUse = 1;
        int uses = 0;
        bool present = false;
    };
    // The pointer leads into the vector, so the list of items must not be changed while a test
    // still compares such pointers.
    Item* find(const char* name) {
        for (Item& item : items) {
            if (item.name == name) return &item;
        }
        return nullptr;
    }
    std::vector<Item> items;
    std::vector<std::string> adds;
};

// The interface, messages and media: every call as one line of text.
class FakeFrontEnd final : public HOG::LuaPanelsTarget, public HOG::LuaMessagesTarget, public HOG::LuaMediaTarget {
public:
    void updateInventoryItemsUI() override { calls.push_back("updateInventoryItemsUI"); }
    void setInventoryPanelLocking(bool locked) override { calls.push_back(locked ? "panelLocked" : "panelUnlocked"); }
    void pushNotebookRecord(const char* section, const char* record) override {
        calls.push_back(std::string("push ") + section + "/" + record);
    }
    void showNotebookRecord(const char* section, const char* record) override {
        calls.push_back(std::string("show ") + section + "/" + record);
    }
    void pushNotebookRecordImmediately(const char* section, const char* record) override {
        calls.push_back(std::string("pushNow ") + section + "/" + record);
    }
    void enableNotebookButton() override { calls.push_back("notebookButton"); }
    void openAmulets() override { calls.push_back("openAmulets"); }
    void setAmuletScenePlay(const char* scene, bool play) override {
        calls.push_back(std::string("amuletScene ") + scene + (play ? " play" : " stop"));
    }
    void hideAmuletsButton() override { calls.push_back("hideAmulets"); }
    // The answer says whether an animation has started. The caller must then leave the profile's
    // flag for later, so tests choose the answer through amuletsAnimation.
    bool playAmuletsButtonAppearing() override {
        calls.push_back("amuletsAppearing");
        return amuletsAnimation;
    }
    void showLocationsMapButton() override { calls.push_back("mapButton"); }
    void showMessage(const char* key, float seconds) override {
        calls.push_back(std::string("message ") + key + " " + std::to_string(seconds));
    }
    void showNonLocalizedMessage(const char* text, float seconds) override {
        calls.push_back(std::string("literal ") + text + " " + std::to_string(seconds));
    }
    void hideAllMessages() override { calls.push_back("hideAllMessages"); }
    void playMovie(const char* name) override { calls.push_back(std::string("movie ") + name); }
    void showInterstitial(const char* name) override { calls.push_back(std::string("interstitial ") + name); }

    std::vector<std::string> calls;
    bool amuletsAnimation = false;
};

// Copies each message, so its fields can be read after the sender is done with it.
class ItemListener final : public HOG::GameMessageListener {
public:
    void onMessage(const HOG::GameMessage& message) override { messages.push_back(message); }
    std::vector<HOG::GameMessage> messages;
};

// A game Lua state with the API registered over fake targets: views 5 ("hall") and
// 7 ("cellar"), trigger 3 in view 5 and trigger 4 in view 7.
class LuaIntegrationTest : public ::testing::Test {
protected:
    // Fills in the targets most tests need. The panels, the messages on screen and the media stay
    // unset, so a test that needs them has to add them itself.
    void SetUp() override {
        mHall = mViews.add(5, "hall");
        mCellar = mViews.add(7, "cellar");
        mTrigger = mHall->addTrigger(3);
        mCellarTrigger = mCellar->addTrigger(4);
        HOG::LuaApiTargets targets;
        targets.tasks = &mTasks;
        targets.journal = &mJournal;
        targets.messages = &mDispatcher;
        targets.views = &mViews;
        targets.game = &mGame;
        targets.inventory = &mInventory;
        targets.sound = &mSound;
        LuaIntegration::setTargets(targets);
        // Without the functions every chunk would fail, so the test stops here if they cannot be
        // registered.
        ASSERT_TRUE(LuaIntegration::registerFunctions(mLua.getState()));
        // Drops what the setup wrote, since most tests compare the whole log.
        mLog.clear();
    }
    // The targets outlive the fixture, and without this they would keep pointing at members that
    // are about to be destroyed.
    void TearDown() override { LuaIntegration::setTargets(HOG::LuaApiTargets()); }

    // Runs a chunk; returns its first result as text ("nil" without one).
    std::string run(const std::string& chunk) {
        lua_State* state = mLua.getState();
        // Remembers the height of the stack, so results are found above it and everything the
        // chunk left can be removed again.
        const int top = lua_gettop(state);
        if (luaL_dostring(state, chunk.c_str()) != 0) {
            // Copied before the stack is cut back, because Lua may collect the text once it is no
            // longer on the stack.
            std::string error = lua_tostring(state, -1);
            lua_settop(state, top);
            ADD_FAILURE() << chunk << ": " << error;
            return "error";
        }
        std::string result = "nil";
        if (lua_gettop(state) > top) {
            // Booleans need their own branch: lua_isstring() accepts strings and numbers only, so
            // true would otherwise be reported as "nil".
            if (lua_isboolean(state, top + 1)) {
                result = lua_toboolean(state, top + 1) ? "true" : "false";
            } else if (lua_isstring(state, top + 1)) {
                result = lua_tostring(state, top + 1);
            }
        }
        lua_settop(state, top);
        return result;
    }
    // Counts both lists, because a task goes to one or the other depending on whether the game is
    // busy.
    int queued() const { return mTasks.getImmediateTaskCount() + mTasks.getTaskCount(); }

    QN::LogSystem mLogSystem;
    LogCapture mLog;
    FakeGame mGame;
    // The game is also the gate that the task manager asks, so it is declared first.
    HOG::GameTaskManager mTasks{&mGame};
    HOG::SceneStateJournal mJournal;
    HOG::GameMessageDispatcher mDispatcher;
    FakeDatabase mViews;
    FakeInventory mInventory;
    FakeSound mSound;
    GameLuaState mLua;
    FakeView* mHall = nullptr;
    FakeView* mCellar = nullptr;
    FakeTrigger* mTrigger = nullptr;
    FakeTrigger* mCellarTrigger = nullptr;
};

// The exact lines a failed pop writes. They do not name the function that was called, so a failed
// lookup adds a second line of its own.
constexpr char kPopBool[] = "[***LUA ERROR***]: Failed to pop bool value from stack.";
constexpr char kPopString[] = "[***LUA ERROR***]: Failed to pop string value from stack.";
constexpr char kPopNumber[] = "[***LUA ERROR***]: Failed to pop number value from stack.";

// Counts the functions from inside Lua, the way a script would find them. A function that is
// added, lost or put into the wrong table changes the text.
TEST_F(LuaIntegrationTest, NineTablesHoldTheSeventySixFunctionsAlsoInLoaded) {
    // Every global table outside the standard libraries that holds a function, with its
    // count of functions ("+N": N values that are no function), as the scripts reach them.
    const std::string found =
        run("local standard = { _G = true, string = true, table = true, math = true, io = true, os = true,\n"
            "                   coroutine = true, package = true, debug = true }\n"
            "local found, total = {}, 0\n"
            "for name, t in pairs(_G) do\n"
            "  if type(t) == 'table' and not standard[name] then\n"
            "    local functions, others = 0, 0\n"
            "    for _, f in pairs(t) do\n"
            "      if type(f) == 'function' then functions = functions + 1 else others = others + 1 end\n"
            "    end\n"
            "    if functions > 0 then\n"
            "      found[#found + 1] = name .. '=' .. functions .. (others > 0 and '+' .. others or '')\n"
            "      total = total + functions\n"
            "    end\n"
            "  end\n"
            "end\n"
            "table.sort(found)\n"
            "return table.concat(found, ' ') .. ' total=' .. total\n");
    // The names are sorted in the chunk, because pairs() gives no fixed order. The counts add up:
    // 1 + 25 + 7 + 1 + 3 + 8 + 5 + 3 + 23 = 76.
    EXPECT_EQ(found,
              "gDialog=1 gGame=25 gInventory=7 gMarketingTools=1 gProfile=3 gScene=8 gSound=5 gUIMessageManager=3 "
              "gView=23 total=76");
    for (const char* name : {"gGame", "gInventory", "gUIMessageManager", "gView", "gScene", "gProfile", "gSound",
                             "gMarketingTools", "gDialog"}) {
        // The same table, not a copy: == on two tables compares identity, so require() and the
        // global name lead to one object.
        EXPECT_EQ(run(std::string("return package.loaded['") + name + "'] == " + name), "true") << name;
    }
    // Both names are used in this spelling by scripts, so a corrected spelling in the registration
    // would break them.
    EXPECT_EQ(run("return type(gGame.openViewImmediatly) == 'function' and type(gGame.doFuck) == 'function'"), "true");
    // Registering again fills the same tables and leaves the stack as it was.
    const int top = lua_gettop(mLua.getState());
    EXPECT_TRUE(LuaIntegration::registerFunctions(mLua.getState()));
    EXPECT_EQ(lua_gettop(mLua.getState()), top);
}

// Lua raises an error when a module's name is taken by something that is not a table. Outside a
// protected call that error would end the process, so the registration must catch it and return
// false.
TEST_F(LuaIntegrationTest, NameConflictIsAnErrorMessageNotAPanic) {
    // A new state, since the fixture's own already has its tables and would not show the conflict.
    GameLuaState fresh;
    lua_State* state = fresh.getState();
    lua_pushnumber(state, 3);
    lua_setglobal(state, "gView");
    const int top = lua_gettop(state);
    EXPECT_FALSE(LuaIntegration::registerFunctions(state));
    // Nothing may be left on the stack after the failure either, or the caller's own indexes would
    // shift.
    EXPECT_EQ(lua_gettop(state), top);
    bool logged = false;
    // Searched for as a part of the line, because Lua puts its own text around the message.
    for (const std::string& line : mLog.lines())
        logged |= line.find("name conflict for module 'gView'") != std::string::npos;
    EXPECT_TRUE(logged);
}

// Each pop reads only the top slot; a refused value of the wrong kind stays for the next.
TEST_F(LuaIntegrationTest, PopsConvertOrLogAndKeepTheSlot) {
    // Works on the stack directly and calls the pop functions as the API does, with one value
    // pushed by a chunk.
    lua_State* L = mLua.getState();
    // The expected text covers all kinds, so one table can hold bool, string, float, int and
    // unsigned cases.
    struct Case {
        const char* chunk;  // pushes one value
        const char* kind;
        std::string expected;
        const char* log;  // null: no failure
        bool slotKept;
    };
    // A wrong kind stays on the stack, while a number that does not fit is taken off and replaced
    // by 0. Fractions are cut, so -7.9 becomes -7. 2147483648 is one more than an int holds and
    // fails, but unsigned values wrap: -1 becomes 4294967295 and 4294967297 becomes 1.
    const Case cases[] = {
        {"return true", "bool", "1", nullptr, false},
        {"return nil", "bool", "0", kPopBool, true},
        {"return 1", "bool", "0", kPopBool, true},
        {"return 'x'", "bool", "0", kPopBool, true},
        {"return 'text'", "string", "text", nullptr, false},
        {"return 12", "string", "12", nullptr, false},
        {"return false", "string", "", kPopString, true},
        {"return 2.5", "float", "2.500000", nullptr, false},
        {"return '1.5'", "float", "1.500000", nullptr, false},
        {"return {}", "float", "0.000000", kPopNumber, true},
        {"return 1e300", "float", "0.000000", kPopNumber, false},
        {"return -7.9", "int", "-7", nullptr, false},
        {"return 0/0", "int", "0", kPopNumber, false},
        {"return 1/0", "int", "0", kPopNumber, false},
        {"return 1e30", "int", "0", kPopNumber, false},
        {"return 2147483648", "int", "0", kPopNumber, false},
        {"return -1", "unsigned", "4294967295", nullptr, false},
        {"return 4294967297", "unsigned", "1", nullptr, false},
        {"return 1e30", "unsigned", "0", kPopNumber, false},
        {"return -1/0", "unsigned", "0", kPopNumber, false},
        {"return nil", "unsigned", "0", kPopNumber, true},
    };
    for (const Case& c : cases) {
        mLog.clear();
        // Empties the stack, since a refused value of the case before may still be on it.
        lua_settop(L, 0);
        ASSERT_EQ(luaL_dostring(L, c.chunk), 0) << c.chunk;
        ASSERT_EQ(lua_gettop(L), 1);
        const std::string kind = c.kind;
        std::string got;
        if (kind == "bool") got = LuaIntegration::popBool(L) ? "1" : "0";
        if (kind == "string") {
            // popString() reports success by its result as well, so an empty text and a failed pop
            // can be told apart.
            const bool ok = LuaIntegration::popString(L, &got);
            EXPECT_EQ(ok, c.log == nullptr) << c.chunk;
        }
        if (kind == "float") got = std::to_string(LuaIntegration::popFloat(L));
        if (kind == "int") got = std::to_string(LuaIntegration::popInt(L));
        if (kind == "unsigned") got = std::to_string(LuaIntegration::popUnsigned(L));
        EXPECT_EQ(got, c.expected) << c.kind << " " << c.chunk;
        // The height afterwards is part of the contract: functions with several arguments count on
        // it when they pop the next one.
        EXPECT_EQ(lua_gettop(L), c.slotKept ? 1 : 0) << c.kind << " " << c.chunk;
        if (c.log != nullptr) {
            EXPECT_EQ(mLog.lines(), std::vector<std::string>{c.log}) << c.kind << " " << c.chunk;
        } else {
            EXPECT_TRUE(mLog.lines().empty()) << c.kind << " " << c.chunk;
        }
    }
    lua_settop(L, 0);
    // The largest unsigned value has to reach Lua as a positive number. Passed on as an int it
    // would arrive as -1, like the value pushed after it.
    LuaIntegration::pushUnsigned(L, 4294967295u);
    LuaIntegration::pushInt(L, -1);
    EXPECT_EQ(lua_tonumber(L, 1), 4294967295.0);
    EXPECT_EQ(lua_tonumber(L, 2), -1.0);
    lua_settop(L, 0);
}

// The view and trigger state slots: any index above 2 (so -1 too) is slot 2.
TEST_F(LuaIntegrationTest, StateSlotsClampToTwo) {
    // Two writes and one limit: 9 is not an index Lua scripts should find in the states, it
    // becomes slot 2, and the read with -1 lands on the same slot.
    EXPECT_EQ(run("gView.setTriggerState(5, 3, 9, 11) return gView.getTriggerState(5, 3, -1)"), "11");
    EXPECT_EQ(mTrigger->states, (std::vector<int32_t>{0, 0, 11}));
    EXPECT_EQ(run("gView.setTriggerStateS('hall', 3, 1, 4) return gView.getTriggerStateS('hall', 3, 1)"), "4");
    // Written to slot 2 and read through index 5, which is limited to 2 as well.
    EXPECT_EQ(run("gGame.setViewState(5, 2, 7) return gGame.getViewState(5, 5)"), "7");
    EXPECT_EQ(run("gGame.setViewStateS('cellar', 0, -3) return gGame.getViewStateS('cellar', 0)"), "-3");
    EXPECT_EQ(mHall->states, (std::vector<int32_t>{0, 0, 7}));
    // Negative values are stored as they are; only the index is limited, not the value.
    EXPECT_EQ(mCellar->states, (std::vector<int32_t>{-3, 0, 0}));
    EXPECT_TRUE(mLog.lines().empty());
}

// Missing views and triggers, wrong kinds and missing arguments: the log line and the
// default, never a Lua error.
TEST_F(LuaIntegrationTest, FailedLookupsLogAndReturnDefaults) {
    // One chunk, its first result as text, and every line it writes in order.
    struct Case {
        const char* chunk;
        const char* result;
        std::vector<std::string> log;
    };
    // The default depends on the result's kind: trigger states and cursor types give -1, yes-or-no
    // questions give false, and view states and visit counts give 0. The names in the log lines
    // are shared between functions, so isTriggerDead reports itself as getTriggerState, and
    // scripts' authors may search for these texts.
    const Case cases[] = {
        {"return gView.getTriggerState(-1, 3, 0)",
         "-1",
         {"LuaIntegration::getTriggerState(..), Failed to locate view: -1"}},
        {"return gView.getTriggerState(5, 8, 0)",
         "-1",
         {"LuaIntegration::getTriggerState(..), Failed to locate trigger: 8"}},
        {"return gView.isTriggerEnabledS('attic', 3)",
         "false",
         {"LuaIntegration::getTriggerState(..), Failed to locate view: attic"}},
        {"return gView.getTriggerCursorType(7, 1)",
         "-1",
         {"LuaIntegration::getTriggerState(..), Failed to locate trigger: 1"}},
        // The last argument is popped first: the lone 5 is the trigger id, the view id is missing.
        {"return gView.isTriggerDead(5)",
         "false",
         {kPopNumber, "LuaIntegration::getTriggerState(..), Failed to locate view: 0"}},
        {"return gGame.getViewVisitsCount(-1)",
         "0",
         {"LuaIntegration::getViewVisitsCount(..), Failed to locate view: -1"}},
        {"return gGame.getViewVisitsCountS('attic')",
         "0",
         {"LuaIntegration::getViewVisitsCount(..), Failed to locate view: attic"}},
        {"return gGame.getViewState(9, 0)", "0", {"LuaIntegration::getViewState(..), Failed to locate view: 9"}},
        {"gGame.setViewState(9, 0, 1)", "nil", {"LuaIntegration::getViewState(..), Failed to locate view: 9"}},
        {"return gGame.getViewStateS('attic', 0)",
         "0",
         {"LuaIntegration::getViewStateS(..), Failed to locate view: attic"}},
        {"return gGame.isViewExtensionSuspended(5)",
         "false",
         {"LuaIntegration::isViewExtensionSuspended(..), Failed to locate view extension for view: 5"}},
        {"return gGame.isViewExtensionSuspended(-1)",
         "false",
         {"LuaIntegration::isViewExtensionSuspended(..), Failed to locate view: -1"}},
        {"gGame.setViewExtensionSuspended(9, true)",
         "nil",
         {"LuaIntegration::setViewExtensionSuspended(..), Failed to locate view: 9"}},
        {"return gGame.isViewExtensionSuspendedS('hall')",
         "false",
         {"LuaIntegration::setViewExtensionSuspended(..), Failed to locate view extension for view: hall"}},
        {"gGame.setViewExtensionSuspendedS('attic', true)",
         "nil",
         {"LuaIntegration::setViewExtensionSuspended(..), Failed to locate view: attic"}},
        {"return gGame.getViewStateS({}, 0)", "0", {kPopString, "LuaIntegration::getViewStateS(..), skipped: no text"}},
    };
    for (const Case& c : cases) {
        mLog.clear();
        EXPECT_EQ(run(c.chunk), c.result) << c.chunk;
        EXPECT_EQ(mLog.lines(), c.log) << c.chunk;
    }
    // None of the failed calls may have reached the one trigger that exists in view 5.
    EXPECT_EQ(mTrigger->states, (std::vector<int32_t>{0, 0, 0}));
}

TEST_F(LuaIntegrationTest, TriggerFlagsAndTheMissingTrailingBool) {
    // With the bool left out, the top of the stack is the trigger id 3. The bool pop refuses it,
    // gives false and leaves it there, so the next two pops still find trigger 3 and view 5, and
    // the trigger is switched off.
    EXPECT_EQ(run("gView.setTriggerEnabled(5, 3) return gView.isTriggerEnabled(5, 3)"), "false");
    EXPECT_EQ(mLog.lines(), std::vector<std::string>{kPopBool});
    // Changing the enabled flag tells the game which trigger changed.
    EXPECT_EQ(mGame.notified, std::vector<uint32_t>{3});
    mLog.clear();
    EXPECT_EQ(run("gView.setTriggerEnabledS('cellar', 4, false) return gView.isTriggerEnabledS('cellar', 4)"), "false");
    EXPECT_EQ(run("gView.setTriggerDead(5, 3, true) return gView.isTriggerDead(5, 3)"), "true");
    EXPECT_EQ(mGame.notified, (std::vector<uint32_t>{3, 4})) << "setting dead sends no message";
    EXPECT_EQ(run("gView.setTriggerDeadS('cellar', 4, true) return gView.isTriggerDeadS('cellar', 4)"), "true");
    EXPECT_EQ(run("gView.setTriggerUseByHintsFlag(5, 3, true) return gView.getTriggerUseByHintsFlag(5, 3)"), "true");
    EXPECT_EQ(
        run("gView.setTriggerUseByHintsFlagS('cellar', 4, true) return gView.getTriggerUseByHintsFlagS('cellar', 4)"),
        "true");
    EXPECT_EQ(run("gView.setTriggerCursorType(5, 3, 6) return gView.getTriggerCursorType(5, 3)"), "6");
    EXPECT_EQ(run("gView.setTriggerCursorTypeS('cellar', 4, 2) return gView.getTriggerCursorTypeS('cellar', 4)"), "2");
    // None of the complete calls since the clear wrote a line, in the form by id or in the form by
    // name.
    EXPECT_TRUE(mLog.lines().empty());
    EXPECT_EQ(queued(), 0) << "trigger setters act at once";
}

// Reads the same view by id and by name, then sets its extension through one form and checks it
// through the same one.
TEST_F(LuaIntegrationTest, ViewVisitsAndExtensions) {
    mHall->visits = 3;
    mHall->extension = std::make_unique<FakeExtension>();
    EXPECT_EQ(run("return gGame.getViewVisitsCount(5)"), "3");
    EXPECT_EQ(run("return gGame.getViewVisitsCountS('hall')"), "3");
    EXPECT_EQ(run("gGame.setViewExtensionSuspended(5, true) return gGame.isViewExtensionSuspended(5)"), "true");
    EXPECT_EQ(run("gGame.setViewExtensionSuspendedS('hall', false) return gGame.isViewExtensionSuspendedS('hall')"),
              "false");
    // Not suspendable: false even with the flag set.
    mHall->extension->suspendable = false;
    EXPECT_EQ(run("gGame.setViewExtensionSuspended(5, true) return gGame.isViewExtensionSuspended(5)"), "false");
    // The flag itself was stored; only the query hides it while the extension cannot be suspended.
    EXPECT_TRUE(mHall->extension->suspended);
}

// Queued functions only build a task; the change happens when the task lists run.
TEST_F(LuaIntegrationTest, QueuedCallsRunLaterAndImmediateOnesAtOnce) {
    // Six calls of different functions in one chunk, none of which may touch the game yet.
    run("gGame.openView('cellar') gGame.openViewImmediatly('hall') gGame.closeActiveView()"
        " gGame.playCutScene(7, 'intro') gGame.endGame() gDialog.nextStage()");
    EXPECT_EQ(queued(), 6);
    EXPECT_TRUE(mGame.calls.empty());
    // These two set a flag directly and must not take a place in the queue.
    run("gGame.setDebugTriggersEnabled(true) gGame.setAutosaveEnabled(false)");
    EXPECT_TRUE(mGame.debugTriggers);
    EXPECT_FALSE(mGame.autosave);
    mTasks.update();
    // The tasks run in the order of the calls. openView only asks the game to open a view, while
    // openViewImmediatly opens it without asking; both still wait for the task. The cut scene was
    // started without its third argument, so it is not required.
    EXPECT_EQ(mGame.calls, (std::vector<std::string>{"requestOpenView cellar", "openView hall", "closeActiveView",
                                                     "startCutScene 7 intro", "endGame", "advanceDialog"}));
    EXPECT_EQ(queued(), 0);
    EXPECT_TRUE(mLog.lines().empty());
}

// The task owns its text: the Lua string may be collected before the task runs.
TEST_F(LuaIntegrationTest, QueuedTextOutlivesTheLuaString) {
    // The name is put together at run time and then dropped, so no constant in the chunk keeps it
    // alive and the collector is free to take it.
    run("local name = string.rep('v', 3) .. 'iew' gGame.openView(name) name = nil collectgarbage('collect')");
    run("collectgarbage('collect')");
    mTasks.update();
    EXPECT_EQ(mGame.calls, std::vector<std::string>{"requestOpenView vvview"});
}

// A missing text stops the call before a task is made, so no half-filled task can reach a target.
TEST_F(LuaIntegrationTest, FailedTextPopQueuesNothing) {
    // The text is not always the first pop. With 'notes' alone it serves as the record and the
    // section is missing; for setNodeEnable the bool, and for addItemNonModal the two numbers,
    // come off before the nil is met.
    const char* chunks[] = {"gGame.openView()",
                            "gGame.playMovie(nil)",
                            "gSound.playSound({})",
                            "gGame.pushNotebookRecord('notes')",
                            "gUIMessageManager.showMessage(nil, 2)",
                            "gScene.setNodeEnable(5, nil, true)",
                            "gInventory.addItemNonModal(nil, 1, 2)"};
    for (const char* chunk : chunks) {
        mLog.clear();
        run(chunk);
        EXPECT_EQ(queued(), 0) << chunk;
        ASSERT_FALSE(mLog.lines().empty()) << chunk;
        // Only the first line is compared, since a function may add a line of its own after the
        // failed pop.
        EXPECT_EQ(mLog.lines().front(), kPopString) << chunk;
    }
}

// The dialog's next stage takes no argument: a call with one, or through ':' (which
// passes the table), is said and moves nothing on.
TEST_F(LuaIntegrationTest, NextStageWithArgumentsIsRefused) {
    // The log line states how many arguments came, so a call with ':' by mistake can be recognised
    // by its 1.
    struct Case {
        const char* chunk;
        const char* log;
    };
    const Case cases[] = {
        {"gDialog.nextStage(1)", "LuaIntegration::nextStage(..), skipped: it takes no arguments, 1 given"},
        {"gDialog:nextStage()", "LuaIntegration::nextStage(..), skipped: it takes no arguments, 1 given"},
        {"gDialog.nextStage(nil, 'x')", "LuaIntegration::nextStage(..), skipped: it takes no arguments, 2 given"},
    };
    for (const Case& c : cases) {
        mLog.clear();
        run(c.chunk);
        EXPECT_EQ(queued(), 0) << c.chunk;
        EXPECT_EQ(mLog.lines(), std::vector<std::string>{c.log}) << c.chunk;
    }
    // Runs the lists once more to show that nothing was put aside for later.
    mTasks.update();
    EXPECT_TRUE(mGame.calls.empty());
}

// An endless lock would never run out, and adding a value that is not a number would spoil the sum
// for good, so both are dropped together with zero and negative times.
TEST_F(LuaIntegrationTest, LockIgnoresNonPositiveAndNonFiniteSeconds) {
    run("gGame.lock(0) gGame.lock(-2) gGame.lock(0/0) gGame.lock(1/0) gGame.lock(-1/0)");
    EXPECT_EQ(mGame.lockTime, 0.0f);
    run("gGame.lock(2)");
    // Set without running the tasks: the lock works at once, so calls later in the same chunk
    // already find the game busy.
    EXPECT_EQ(mGame.lockTime, 2.0f);
    // Busy now: the open waits on the deferred list.
    run("gGame.openView('cellar')");
    // A call made while the game is busy goes to the deferred list and not to the immediate one.
    EXPECT_EQ(mTasks.getTaskCount(), 1);
    EXPECT_EQ(mTasks.getImmediateTaskCount(), 0);
    // The game is still locked, so this round must leave the task where it is.
    mTasks.update();
    EXPECT_TRUE(mGame.calls.empty());
    // Ends the lock by hand, after which the same task goes through in the next round.
    mGame.lockTime = 0.0f;
    mTasks.update();
    EXPECT_EQ(mGame.calls, std::vector<std::string>{"requestOpenView cellar"});
}

// Locks are counted, so two locks need two unlocks: the steps give 1, 2, 1, 0. One unlock too many
// stays at 0, and the lock after it gives 1 again and not 0.
TEST_F(LuaIntegrationTest, LockViewChangingCountsAndNeverGoesBelowZero) {
    const std::pair<const char*, int32_t> steps[] = {
        {"gView.lockViewChanging(true)", 1},  {"gView.lockViewChanging(true)", 2},
        {"gView.lockViewChanging(false)", 1}, {"gView.lockViewChanging(false)", 0},
        {"gView.lockViewChanging(false)", 0}, {"gView.lockViewChanging(true)", 1}};
    for (const auto& step : steps) {
        run(step.first);
        // The change is queued like other calls, and each step runs its task before the next one
        // reads the count.
        EXPECT_EQ(queued(), 1) << step.first;
        mTasks.update();
        EXPECT_EQ(mGame.viewLock, step.second) << step.first;
    }
}

// The two forms fail at different moments: by name the view and the trigger are looked up in the
// call, by id only when the task runs.
TEST_F(LuaIntegrationTest, ForceTriggerProcessingLooksUpWhenTheTaskRuns) {
    run("gView.forceTriggerProcessing(5, 3) gView.forceTriggerProcessingS('cellar', 4)");
    EXPECT_EQ(queued(), 2);
    EXPECT_EQ(mTrigger->forced, 0);
    mTasks.update();
    EXPECT_EQ(mTrigger->forced, 1);
    EXPECT_EQ(mCellarTrigger->forced, 1);
    // By name a missing trigger is found missing at once and queues nothing.
    run("gView.forceTriggerProcessingS('cellar', 9)");
    EXPECT_EQ(queued(), 0);
    EXPECT_EQ(mLog.lines(),
              std::vector<std::string>{"LuaIntegration::getTriggerState(..), Failed to locate trigger: 9"});
    mLog.clear();
    run("gView.forceTriggerProcessing(5, 9)");
    // The id form accepts trigger 9 without looking, so a task exists, and the missing trigger is
    // only reported by the update below.
    EXPECT_EQ(queued(), 1);
    mTasks.update();
    EXPECT_EQ(mLog.lines(),
              std::vector<std::string>{"LuaIntegration::getTriggerState(..), Failed to locate trigger: 9"});
}

// Walks all views and switches every trigger off and marks it dead, with three kinds of exception:
// transitions, trigger 1 in view 107 and trigger 2 in view 111.
TEST_F(LuaIntegrationTest, DisableAllTriggersSparesTransitionsAndTwoStoryTriggers) {
    FakeTrigger* transition = mHall->addTrigger(10, LuaTrigger::kTypeTransition);
    FakeView* v107 = mViews.add(107, "tower");
    FakeView* v111 = mViews.add(111, "crypt");
    // Each of the two views has both ids, 1 and 2, with the spared one swapped. A check of the
    // trigger id alone, or of the view alone, would fail here.
    FakeTrigger* kept107 = v107->addTrigger(1);
    FakeTrigger* other107 = v107->addTrigger(2);
    FakeTrigger* kept111 = v111->addTrigger(2);
    FakeTrigger* other111 = v111->addTrigger(1);
    run("gGame.doFuck()");
    for (FakeTrigger* spared : {transition, kept107, kept111}) {
        EXPECT_TRUE(spared->enabled && !spared->dead) << spared->getTriggerId();
    }
    for (FakeTrigger* hit : {mTrigger, mCellarTrigger, other107, other111}) {
        EXPECT_TRUE(!hit->enabled && hit->dead) << hit->getTriggerId();
    }
    // Only the triggers that were switched off are reported, view by view: 3 in the hall, 4 in the
    // cellar, 2 in the tower and 1 in the crypt. The transition 10 is missing from the list as it
    // should be.
    EXPECT_EQ(mGame.notified, (std::vector<uint32_t>{3, 4, 2, 1}));
    EXPECT_EQ(queued(), 0);
}

// With no room for a task the call is lost, but the script goes on and sees no error.
TEST_F(LuaIntegrationTest, TaskPoolExhaustionReturnsNormally) {
    // Holds every free slot of the pool, so the next task cannot be made.
    std::vector<void*> slots;
    while (mTasks.getFreeCount() > 0) slots.push_back(mTasks.allocTask());
    mLog.clear();
    EXPECT_EQ(run("gGame.openView('cellar') return 'after'"), "after");
    // The result is 0 as after a successful call, so a script cannot tell from it whether the item
    // will be added.
    EXPECT_EQ(run("return gInventory.addItem('key')"), "0");
    EXPECT_EQ(queued(), 0);
    EXPECT_EQ(mLog.lines(),
              std::vector<std::string>(
                  2, "WARINIG: GameTaskManager::allocTask(), failed to allocate memory for task on pool"));
    // Gives the slots back, so the task manager is not destroyed with them still taken.
    for (void* slot : slots) mTasks.freeTask(slot);
}

// A missing target is reported when it is needed: at once for immediate calls, and while the tasks
// run for queued ones.
TEST_F(LuaIntegrationTest, MissingTargetsAreLoggedAndDoNothing) {
    // A copy of the current targets, so the ones not changed here stay in place.
    HOG::LuaApiTargets targets = LuaIntegration::getTargets();
    targets.game = nullptr;
    targets.panels = nullptr;
    targets.uiMessages = nullptr;
    LuaIntegration::setTargets(targets);
    run("gGame.openView('cellar') gGame.openAmulets() gUIMessageManager.hideAllMessages()");
    mTasks.update();
    // hideAllMessages acts at once and therefore comes first, although it is the last call in the
    // chunk. The other two lines follow when their tasks run.
    EXPECT_EQ(mLog.lines(),
              (std::vector<std::string>{"LuaIntegration::hideAllMessages(..), the message manager is missing",
                                        "LuaIntegration::openView(..), the game is missing",
                                        "LuaIntegration::openAmulets(..), the in-game interface is missing"}));
    // Without a sound target the engine's sound manager is used, here not there either.
    targets.sound = nullptr;
    LuaIntegration::setTargets(targets);
    mLog.clear();
    run("gSound.playSound('bell')");
    mTasks.update();
    EXPECT_EQ(mLog.lines(), std::vector<std::string>{"LuaIntegration: the sound manager is missing"});
    // Without a task manager nothing can be queued, so the line is written by the call itself and
    // no update is needed.
    targets.tasks = nullptr;
    LuaIntegration::setTargets(targets);
    mLog.clear();
    run("gSound.stopAllSounds()");
    EXPECT_EQ(mLog.lines(), std::vector<std::string>{"LuaIntegration::stopAllSounds(..), the task manager is missing"});
}

// The group is checked before a task is made, so a wrong one costs no slot in the pool.
TEST_F(LuaIntegrationTest, SoundGroupsOutsideZeroToTwoDoNothing) {
    run("gSound.startVolumeFilterSingleGroup(3, 1, 2, 3) gSound.startVolumeFilterSingleGroup(-1, 1, 2, 3)"
        " gSound.stopSoundsInGroup(3) gSound.stopSoundsInGroup(-1) gSound.stopSoundsInGroup(2147483647)");
    EXPECT_EQ(queued(), 0);
    run("gSound.startVolumeFilterSingleGroup(2, 0.5, 1, 1.5) gSound.startVolumeFilterAllGroups(0.25, 1, 1)"
        " gSound.playSound('bell') gSound.stopSoundsInGroup(0) gSound.stopAllSounds()");
    // The five valid calls are still waiting here.
    EXPECT_TRUE(mSound.calls.empty());
    mTasks.update();
    EXPECT_EQ(mSound.calls, (std::vector<std::string>{"filter 2 0.500000 1.000000 1.500000", "filterAll 0.250000",
                                                      "play bell", "stopGroup 0", "stopAll"}));
}

TEST_F(LuaIntegrationTest, InventoryCallsAndTheirResults) {
    // Each item gets its name and its number of uses; none is carried at the start.
    mInventory.items = {{"key", 1}, {"rope", 3}, {"lamp", 1}};
    ItemListener listener;
    mDispatcher.addListener(&listener);
    // The result 0 only says that the call was taken. The item itself is not there until the task
    // has run.
    EXPECT_EQ(run("return gInventory.addItem('rope')"), "0");
    EXPECT_EQ(run("return gInventory.isItemPresent('rope')"), "false") << "added only when the task runs";
    run("gInventory.addItem('rope') gInventory.addItemForcibly('key')");
    mTasks.update();
    // addItem asks for a notification and addItemForcibly does not. The second add of "rope" is
    // passed on too, but the inventory refuses it because the first one has already succeeded.
    EXPECT_EQ(mInventory.adds, (std::vector<std::string>{"rope notify", "rope notify", "key quiet"}));
    // Queries and removals act at once, so no update is needed from here to the last check of
    // "rope".
    EXPECT_EQ(run("return gInventory.isItemPresent('rope')"), "true");
    // Three uses: 0, 0, 0, then the item is gone and removing it gives 1.
    for (const char* expected : {"0", "0", "0", "1"}) EXPECT_EQ(run("return gInventory.removeItem('rope')"), expected);
    EXPECT_EQ(run("return gInventory.isItemPresent('rope')"), "false");
    // Only the first of the three adds succeeds: the second finds the lamp already there, and
    // "ghost" has no definition.
    run("gInventory.addItemNonModal('lamp', 10, 20) gInventory.addItemNonModal('lamp', 1, 2)"
        " gInventory.addItemNonModal('ghost', 1, 2)");
    mTasks.update();
    ASSERT_EQ(listener.messages.size(), 1u) << "an item already there or unknown sends nothing";
    EXPECT_EQ(listener.messages[0].type, HOG::GameMessageType::GMT_ITEM_TO_PANEL);
    // The message carries the item's definition and the place given in the script, so the panel
    // knows what to show and where it starts.
    EXPECT_EQ(listener.messages[0].object, mInventory.find("lamp"));
    EXPECT_EQ(listener.messages[0].x, 10.0f);
    EXPECT_EQ(listener.messages[0].y, 20.0f);
    // The listener is a local of this test and the dispatcher lives longer, so it must be taken
    // off the list before it goes.
    mDispatcher.removeListener(&listener);
}

// A small scene under view 5: root > door > knob.
class LuaSceneTest : public LuaIntegrationTest {
protected:
    // The base setup comes first, because it creates the hall that receives the scene.
    void SetUp() override {
        LuaIntegrationTest::SetUp();
        mHall->scene = std::make_unique<SG::ISceneNode>();
        mHall->scene->setName("root");
        mDoor = new SG::ISceneNode();
        mDoor->setName("door");
        mHall->scene->addChild(mDoor, true);
        mKnob = new SG::ISceneNode();
        mKnob->setName("knob");
        mDoor->addChild(mKnob, true);
    }
    // Kept for the checks only; the fixture reaches the nodes through these pointers and does not
    // delete them.
    SG::ISceneNode* mDoor = nullptr;
    SG::ISceneNode* mKnob = nullptr;
};

// The actions use both forms, by view id and by view name, and both end in the same scene and the
// same journal.
TEST_F(LuaSceneTest, SceneActionsChangeTheSubtreeAndRecordInTheJournal) {
    run("gScene.setNodeEnable(5, 'door', false) gScene.setNodePlayS('hall', 'door', true)"
        " gScene.rewindNodeAnimationToBegin(5, 'knob') gScene.rewindNodeAnimationToEndS('hall', 'door')");
    EXPECT_EQ(queued(), 4);
    // The scene is untouched until the tasks run.
    EXPECT_TRUE(mDoor->isEnabled());
    mTasks.update();
    EXPECT_FALSE(mDoor->isEnabled());
    // Disabling the door reaches the knob below it, while the root above stays enabled.
    EXPECT_FALSE(mKnob->isEnabled());
    EXPECT_TRUE(mHall->scene->isEnabled());
    EXPECT_EQ(mHall->locks, 0) << "every lookup lets the view go";
    // One record for each action, in the order of the calls. The kinds seen here are 1 for enable,
    // 2 for play, 4 for rewinding to the beginning and 5 for rewinding to the end.
    ASSERT_EQ(mJournal.getCount(), 4);
    const HOG::SceneStateRecord& first = mJournal.getRecord(0);
    // The view was given by id in this call; a call by name has to find the id first.
    EXPECT_EQ(first.viewId, 5);
    EXPECT_EQ(first.kind, 1);
    EXPECT_STREQ(first.name, "door");
    EXPECT_EQ(first.value, 0);
    // Fixed as a number so that a change in how names are hashed is noticed.
    EXPECT_EQ(first.nameHash, 0x63C13C8Fu);
    EXPECT_EQ(mJournal.getRecord(1).kind, 2);
    EXPECT_EQ(mJournal.getRecord(1).value, 1);
    EXPECT_EQ(mJournal.getRecord(2).kind, 4);
    EXPECT_EQ(mJournal.getRecord(3).kind, 5);
    EXPECT_TRUE(mLog.lines().empty());
}

// What is recorded does not depend on finding the node alone, so each case states both its log and
// its number of records.
TEST_F(LuaSceneTest, MissingNodesViewsAndBusyScenes) {
    struct Case {
        const char* chunk;
        std::vector<std::string> log;
        int recorded;  // journal records added
    };
    // Enabling a node that is missing, and rewinding one in a view without a scene, are still
    // recorded. Playing a missing node is not. The forms by name give up on an unknown view
    // without a line and without a record.
    const Case cases[] = {
        {"gScene.setNodeEnable(5, 'window', true)",
         {"LuaIntegration::getSceneNode(..), Failed to find node [window] in view [5] scene"},
         1},
        {"gScene.setNodePlay(5, 'window', true)",
         {"LuaIntegration::getSceneNode(..), Failed to find node [window] in view [5] scene"},
         0},
        {"gScene.setNodePlay(9, 'door', true)", {"LuaIntegration::getSceneNode(..), Failed to locate view: 9"}, 0},
        {"gScene.rewindNodeAnimationToEnd(7, 'door')", {"LuaIntegration::getSceneNode(..), Failed to get scene"}, 1},
        {"gScene.setNodeEnableS('attic', 'door', true)", {}, 0},
        {"gScene.setNodePlayS('attic', 'door', true)", {}, 0},
        {"gScene.rewindNodeAnimationToBeginS('attic', 'door')", {}, 0},
    };
    for (const Case& c : cases) {
        mLog.clear();
        // The journal keeps growing through the cases, so only the difference is compared.
        const int before = mJournal.getCount();
        run(c.chunk);
        mTasks.update();
        EXPECT_EQ(mLog.lines(), c.log) << c.chunk;
        EXPECT_EQ(mJournal.getCount() - before, c.recorded) << c.chunk;
    }
    // A view the streamer holds is not touched; the enable is still recorded for its replay.
    mHall->busy = true;
    mLog.clear();
    run("gScene.setNodeEnable(5, 'door', false)");
    mTasks.update();
    // The call asked for false, and the door is still enabled.
    EXPECT_TRUE(mDoor->isEnabled());
    EXPECT_EQ(mLog.lines(), std::vector<std::string>{
                                "LuaIntegration::getSceneNode(..), view [5] is being streamed, node [door] skipped"});
    EXPECT_EQ(mJournal.getRecord(mJournal.getCount() - 1).kind, 1);
}

}  // namespace

namespace {

// Adds one fake for the panels, the messages and the media, and a profile system that keeps its
// files in a temporary folder.
class LuaFrontEndTest : public LuaIntegrationTest {
protected:
    // The folder is declared before the profile system, so it exists when its path is read and is
    // removed only after the profiles are gone.
    LuaFrontEndTest() : mProfiles(mDir.path() + "/") {}
    void SetUp() override {
        LuaIntegrationTest::SetUp();
        // Starts from the targets set by the base class, so the tasks and the game stay connected.
        HOG::LuaApiTargets targets = LuaIntegration::getTargets();
        targets.panels = &mFront;
        targets.uiMessages = &mFront;
        targets.media = &mFront;
        LuaIntegration::setTargets(targets);
        ASSERT_NE(mProfiles.getCurrentProfile(), nullptr);
    }
    // Asks for the current profile on each call, so a test reads its flags as they are now.
    const HOG::ProfileOptions& options() { return mProfiles.getCurrentProfile()->mOptions; }

    TempDir mDir;
    HOG::ProfileSystem mProfiles;
    FakeFrontEnd mFront;
};

// Each function is run alone, so both its timing and the one line it produces can be checked
// exactly.
TEST_F(LuaFrontEndTest, QueuedAndImmediateInterfaceCalls) {
    struct Case {
        const char* chunk;
        bool queued;
        const char* call;
    };
    // Two cases leave out the last argument. For the scene the bool pop refuses 'totem' and gives
    // false, so it stops. For the message the number pop refuses 'msg_door' and gives 0 seconds.
    // In both the text stays on the stack and is then read as the name.
    const Case cases[] = {
        {"gGame.pushNotebookRecord('people', 'smith')", true, "push people/smith"},
        {"gGame.showNotebookRecord('places', 'mill')", true, "show places/mill"},
        {"gGame.pushNotebookRecordImmediately('people', 'ann')", true, "pushNow people/ann"},
        {"gGame.openAmulets()", true, "openAmulets"},
        {"gGame.setAmuletScenePlay('totem', true)", true, "amuletScene totem play"},
        {"gGame.setAmuletScenePlay('totem')", true, "amuletScene totem stop"},
        {"gGame.playMovie('intro')", true, "movie intro"},
        {"gInventory.updateInventoryItemsUI()", true, "updateInventoryItemsUI"},
        {"gInventory.setInventoryPanelLocking(true)", false, "panelLocked"},
        {"gUIMessageManager.showMessage('msg_door', 2.5)", true, "message msg_door 2.500000"},
        {"gUIMessageManager.showNonLocalizedMessage('hello', 1)", true, "literal hello 1.000000"},
        {"gUIMessageManager.showMessage('msg_door')", true, "message msg_door 0.000000"},
        {"gUIMessageManager.hideAllMessages()", false, "hideAllMessages"},
        {"gMarketingTools.showInterstitial('after_chapter')", false, "interstitial after_chapter"},
    };
    for (const Case& c : cases) {
        mFront.calls.clear();
        run(c.chunk);
        EXPECT_EQ(queued(), c.queued ? 1 : 0) << c.chunk;
        // An immediate call must have arrived already, and a queued one must not have.
        EXPECT_EQ(mFront.calls.empty(), c.queued) << c.chunk;
        mTasks.update();
        // Compared after the update in both cases, which also shows that an immediate call is not
        // repeated by a task.
        EXPECT_EQ(mFront.calls, std::vector<std::string>{c.call}) << c.chunk;
    }
}

// Each button has two sides, the interface that shows it and the profile flag that remembers it,
// and the test follows both.
TEST_F(LuaFrontEndTest, ProfileButtonsSetTheCurrentProfilesFlags) {
    run("gProfile.enableNotebookBtn() gProfile.enableLocationsMapBtn()");
    // Read before the update: the profile is changed by the task and not by the call.
    EXPECT_EQ(options().notebookButtonEnabled, 0);
    mTasks.update();
    EXPECT_EQ(options().notebookButtonEnabled, 1);
    EXPECT_EQ(options().locationsMapButtonEnabled, 1);
    // With an appearing animation the flag waits for its end; without one it is set now.
    mFront.amuletsAnimation = true;
    run("gProfile.enableAmuletsBtn(true)");
    mTasks.update();
    // The interface reported a running animation, so the flag is left alone by this task.
    EXPECT_EQ(options().amuletsButtonEnabled, 0);
    mFront.amuletsAnimation = false;
    run("gProfile.enableAmuletsBtn(true) gProfile.enableAmuletsBtn(false)");
    mTasks.update();
    // The true call set the flag and the false call after it did not take it back: it only hides
    // the button.
    EXPECT_EQ(options().amuletsButtonEnabled, 1);
    // The two calls for appearing come from the first enable and from the second one, since the
    // interface is asked each time.
    EXPECT_EQ(mFront.calls, (std::vector<std::string>{"notebookButton", "mapButton", "amuletsAppearing",
                                                      "amuletsAppearing", "hideAmulets"}));
}

}  // namespace

namespace {

// A frame clock that advances by hand, 0.05 s per step.
std::atomic<int64_t> gSoundTicks{0};
// Plain functions over a global count, because the counter source is given as function pointers
// and cannot reach a member of the fixture.
int64_t soundCounter() { return gSoundTicks.load(); }
// 1000 ticks make one second, so a step of 50 ticks is 0.05 s.
int64_t soundFrequency() { return 1000; }

// gSound through the engine's own sound manager on the loopback device.
class LuaEngineSoundTest : public ::testing::Test {
protected:
    LuaEngineSoundTest() { mFiles.add("tone", soundtest::recipe("tone", 1, 44100, 441.0f, 0.5f)); }
    void SetUp() override {
        // The sound target stays null on purpose: that is what sends the calls to the engine's
        // sound manager.
        HOG::LuaApiTargets targets;
        targets.tasks = &mTasks;
        LuaIntegration::setTargets(targets);
        ASSERT_TRUE(LuaIntegration::registerFunctions(mLua.getState()));
    }
    // Takes back the pointer to this fixture's task manager before it is destroyed.
    void TearDown() override { LuaIntegration::setTargets(HOG::LuaApiTargets()); }
    // Runs the chunk and then its tasks, so the effect is there when the call returns.
    void call(const char* chunk) {
        ASSERT_EQ(luaL_dostring(mLua.getState(), chunk), 0) << chunk;
        mTasks.update();
    }
    void steps(QN::TimerManager& timers, int count) {
        for (int i = 0; i < count; ++i) {
            // The clock moves first, then the timers read it, and the sound manager comes last so
            // that its filters see the new frame time.
            gSoundTicks += 50;
            timers.update();
            mManager.update();
        }
    }

    QN::LogSystem mLogSystem;
    soundtest::SoundFiles mFiles;
    soundtest::LoopbackDevice mLoopback;
    QN::SoundManager mManager;
    HOG::GameTaskManager mTasks;
    GameLuaState mLua;
};

// The wrong groups are tried first. If one of them were taken for a valid group, the volumes of
// groups 0 and 1 would not be exactly 1 afterwards.
TEST_F(LuaEngineSoundTest, FiltersOnlyGroupsZeroToTwo) {
    QN::TimerManager timers(QN::CounterSource{&soundCounter, &soundFrequency});
    call("gSound.startVolumeFilterSingleGroup(3, 1, 1, 1) gSound.startVolumeFilterSingleGroup(-1, 1, 1, 1)");
    call("gSound.startVolumeFilterSingleGroup(2, 1, 1, 1)");
    steps(timers, 10);
    // Ten steps are 0.5 s, half of the fade-out of 1 s, so the volume has gone from 1 to 0.5.
    EXPECT_NEAR(mManager.getGroupVolume(2), 0.5f, 1e-4);
    EXPECT_EQ(mManager.getGroupVolume(0), 1.0f);
    EXPECT_EQ(mManager.getGroupVolume(1), 1.0f);
    call("gSound.startVolumeFilterAllGroups(1, 1, 1)");
    steps(timers, 10);
    // Group 0 was still at full volume before this call, so it is also halfway down after another
    // 0.5 s.
    EXPECT_NEAR(mManager.getGroupVolume(0), 0.5f, 1e-4);
}

TEST_F(LuaEngineSoundTest, PlaysAndStopsByGroup) {
    // Looks at each source's own state and not at the length of the queue, so a stopped source
    // that is still queued does not count.
    auto playing = [this] {
        int count = 0;
        for (QN::SoundSource* source : mManager.getQueue()) count += source->isPlaying() ? 1 : 0;
        return count;
    };
    call("gSound.playSound('tone')");
    EXPECT_GT(mManager.findSound("tone"), 0);
    ASSERT_EQ(playing(), 1);
    // Group 3 is refused and group 1 has nothing playing, so neither may touch the tone.
    call("gSound.stopSoundsInGroup(3) gSound.stopSoundsInGroup(1)");
    EXPECT_EQ(playing(), 1) << "group 0 still plays";
    call("gSound.stopSoundsInGroup(0)");
    EXPECT_EQ(playing(), 0);
    // Played again after the stop, so that the last call has something to silence in its turn.
    call("gSound.playSound('tone')");
    ASSERT_EQ(playing(), 1);
    call("gSound.stopAllSounds()");
    EXPECT_EQ(playing(), 0);
}

}  // namespace
