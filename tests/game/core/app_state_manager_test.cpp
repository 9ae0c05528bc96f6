// Application states: the calls each switch makes on the states, in order, with the log
// lines of a state's entry; the UI command that switches by name.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app_state_manager.h"
#include "foundation/lex_binder.h"
#include "log_capture.h"
#include "foundation/log_system.h"

namespace {

using Calls = std::vector<std::string>;

// Writes "<name>.<call>" for every call the manager makes.
class RecordingState : public HOG::IAppState {
public:
    RecordingState(std::string name, Calls* calls) : mName(std::move(name)), mCalls(calls) {}
    ~RecordingState() override { record("delete"); }
    const char* getName() const override { return mName.c_str(); }
    void update(float) override { record("update"); }
    void render() override { record("render"); }
    void load() override { record("load"); }
    void unload() override { record("unload"); }
    void onActivate() override { record(mLoaded != 0 ? "onActivate(loaded)" : "onActivate(not loaded)"); }
    void onDeactivate() override { record("onDeactivate"); }

private:
    void record(const char* call) { mCalls->push_back(mName + "." + call); }
    std::string mName;
    Calls* mCalls;
};

class AppStateManagerTest : public ::testing::Test {
protected:
    RecordingState* add(const char* name) {
        auto* state = new RecordingState(name, &calls);
        manager->addState(state);
        return state;
    }
    std::string entryLog(const HOG::IAppState* state) const {
        char address[64];
        std::snprintf(address, sizeof(address), "%p", static_cast<const void*>(state));
        return std::string("IAppState::loadingThreadFunc, IAppState: ") + address + ", loading done";
    }

    QN::LogSystem logSystem;
    QN::LexBindedFunctionManager binders;
    Calls calls;
    std::unique_ptr<HOG::AppStateManager> manager = std::make_unique<HOG::AppStateManager>();
};

TEST_F(AppStateManagerTest, FirstStateAddedIsEnteredAtOnceAndLaterOnesWait) {
    LogCapture log;
    RecordingState* logo = add("LogoGameState");
    EXPECT_EQ(calls, (Calls{"LogoGameState.load", "LogoGameState.onActivate(loaded)"}));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"void IAppState::activate()", entryLog(logo)}));
    EXPECT_EQ(manager->getCurrentState(), logo);

    calls.clear();
    add("MainMenu");
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(manager->getCurrentState(), logo);
    EXPECT_EQ(manager->getAuthorsMovieState(), nullptr);
}

// Each switch as a table: the state asked for, the calls it makes, the current state and
// the two ends recorded afterwards.
TEST_F(AppStateManagerTest, SwitchesCallTheStatesInOrder) {
    add("LogoGameState");
    add("MainMenu");
    add("AuthorsMovie");
    struct Case {
        const char* ask;
        Calls expected;
        const char* current;
        const char* previous;
        const char* next;
    };
    const Case cases[] = {
        {"MainMenu",
         {"LogoGameState.onDeactivate", "LogoGameState.unload", "MainMenu.load", "MainMenu.onActivate(loaded)"},
         "MainMenu", "LogoGameState", "MainMenu"},
        // The current state again: no leaving, no loading, one more onActivate.
        {"MainMenu", {"MainMenu.onActivate(loaded)"}, "MainMenu", "LogoGameState", "MainMenu"},
        // Unknown and near-miss names change nothing.
        {"Credits", {}, "MainMenu", "LogoGameState", "MainMenu"},
        {"mainmenu", {}, "MainMenu", "LogoGameState", "MainMenu"},
        {"", {}, "MainMenu", "LogoGameState", "MainMenu"},
        {"AuthorsMovie",
         {"MainMenu.onDeactivate", "MainMenu.unload", "AuthorsMovie.load", "AuthorsMovie.onActivate(loaded)"},
         "AuthorsMovie", "MainMenu", "AuthorsMovie"},
        // A state entered before is loaded again on its next entry.
        {"LogoGameState",
         {"AuthorsMovie.onDeactivate", "AuthorsMovie.unload", "LogoGameState.load",
          "LogoGameState.onActivate(loaded)"},
         "LogoGameState", "AuthorsMovie", "LogoGameState"},
    };
    for (const Case& c : cases) {
        calls.clear();
        manager->setState(c.ask);
        EXPECT_EQ(calls, c.expected) << c.ask;
        EXPECT_STREQ(manager->getCurrentState()->getName(), c.current) << c.ask;
        EXPECT_STREQ(manager->getPreviousState()->getName(), c.previous) << c.ask;
        EXPECT_STREQ(manager->getNextState()->getName(), c.next) << c.ask;
    }
    EXPECT_STREQ(manager->getAuthorsMovieState()->getName(), "AuthorsMovie");
}

TEST_F(AppStateManagerTest, EnteringALoadedStateLogsNothing) {
    add("MainMenu");
    LogCapture log;
    manager->setState("MainMenu");
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(AppStateManagerTest, ClearLeavesTheCurrentStateWithoutUnloadingAndDeletesAll) {
    add("LogoGameState");
    add("MainMenu");
    manager->setState("MainMenu");
    calls.clear();
    manager->clear();
    EXPECT_EQ(calls, (Calls{"MainMenu.onDeactivate", "LogoGameState.delete", "MainMenu.delete"}));
    EXPECT_EQ(manager->getCurrentState(), nullptr);
    EXPECT_TRUE(manager->getStates().empty());

    // Nothing is current any more: the next state added is entered again.
    calls.clear();
    add("Game");
    EXPECT_EQ(calls, (Calls{"Game.load", "Game.onActivate(loaded)"}));
}

TEST_F(AppStateManagerTest, DestructorLeavesTheCurrentStateAndDeletesAll) {
    add("LogoGameState");
    add("MainMenu");
    calls.clear();
    manager.reset();
    EXPECT_EQ(calls, (Calls{"LogoGameState.onDeactivate", "LogoGameState.delete", "MainMenu.delete"}));
    EXPECT_EQ(HOG::AppStateManager::getInstancePtr(), nullptr);
}

TEST_F(AppStateManagerTest, UiCommandSwitchesByNameUntilTheManagerGoes) {
    add("LogoGameState");
    add("MainMenu");
    // Windows keep their own copy of the command, made when they load.
    std::unique_ptr<QN::LexBindedFunction> command(QN::createLexBindedFunction("setState:MainMenu"));
    ASSERT_NE(command, nullptr);
    calls.clear();
    command->callBound();
    EXPECT_STREQ(manager->getCurrentState()->getName(), "MainMenu");
    EXPECT_EQ(calls.back(), "MainMenu.onActivate(loaded)");

    manager.reset();
    EXPECT_EQ(binders.findFunction("setState"), nullptr);
    // A new manager registers the command afresh.
    manager = std::make_unique<HOG::AppStateManager>();
    EXPECT_NE(binders.findFunction("setState"), nullptr);
}

}  // namespace
