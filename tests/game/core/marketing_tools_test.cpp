// The marketing tools in the running application: the main menu's marketing commands and
// the scripts' showInterstitial reach them and change nothing; without them each is fatal.
#include "marketing_tools.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

#include "demo_play.h"
#include "fatal_test.h"
#include "foundation/lex_binder.h"
#include "log_capture.h"
#include "menus/main_menu.h"

namespace {

// The names under which the menu's handlers are looked up in the binder registry; one that isn't
// registered ends the test at its null check.
const char* const kMarketingCommands[] = {"tellFriendsPushed", "subscribePushed", "ratePushed", "banner0Pushed",
                                          "banner1Pushed"};
constexpr const char* kInterstitial = "gMarketingTools.showInterstitial('after_chapter')";
// The same text is expected from the C++ call and from the script, since both end at the tools'
// missing instance.
constexpr const char* kMissing = "Singleton not initialized: class HOG::MarketingTools";

class MarketingToolsTest : public testsupport::DemoPlayTest {
protected:
    void start() {
        startTheApplication();
        ASSERT_FALSE(HasFatalFailure());
    }
    // Returns 0 when the script loads and runs, and non-zero when it fails to compile or raises an
    // error.
    int runScript(const char* text) { return luaL_dostring(mGame->getLuaState()->getState(), text); }
    // With no current state the name is empty, so a comparison with "MainMenu" fails without
    // following a null pointer.
    std::string currentState() const {
        HOG::IAppState* current = HOG::AppStateManager::getInstance()->getCurrentState();
        return current != nullptr ? current->getName() : "";
    }
};

TEST_F(MarketingToolsTest, TheMenusCommandsAndTheScriptCallLeaveEverythingAsItWas) {
    start();
    ASSERT_TRUE(mGame->getProfiles().createProfile(u"Ann"));
    ASSERT_TRUE(reachMainMenu());
    HOG::MarketingTools* tools = HOG::MarketingTools::getInstancePtr();
    ASSERT_NE(tools, nullptr);
    const uint32_t before = scenePixel(683, 324);
    // Capturing starts only once the menu is up, so the check for no lines at the end covers just
    // the commands and the script call.
    LogCapture capture;
    for (const char* name : kMarketingCommands) {
        QN::ILexBinder* binder = QN::LexBindedFunctionManager::getInstance()->findFunction(name);
        ASSERT_NE(binder, nullptr) << name;
        binder->call();
        // A frame runs after each command, so a state change that waits for the next update would
        // be seen too.
        frame();
        EXPECT_EQ(currentState(), "MainMenu") << name;
    }
    EXPECT_EQ(runScript(kInterstitial), 0);
    frame();
    EXPECT_EQ(currentState(), "MainMenu");
    EXPECT_EQ(scenePixel(683, 324), before);
    EXPECT_EQ(HOG::MarketingTools::getInstancePtr(), tools);
    // The streamed front() is evaluated only when the check fails, that is when there is at least
    // one line.
    EXPECT_TRUE(capture.lines().empty()) << capture.lines().front();
}

// Start-up makes the tools only when none exist; shutdown deletes whichever there are.
TEST_F(MarketingToolsTest, StartUpKeepsToolsThatAlreadyExist) {
    // Made on the heap because shutdown deletes it.
    HOG::MarketingTools* first = new HOG::MarketingTools();
    start();
    EXPECT_EQ(HOG::MarketingTools::getInstancePtr(), first);
    mGame = nullptr;
    mApp->terminate();
    // Looked up between terminate() and the deletion of the application, which shows that
    // terminate() itself removes the tools.
    EXPECT_EQ(HOG::MarketingTools::getInstancePtr(), nullptr);
    delete mApp;
    mApp = nullptr;
}

TEST_F(MarketingToolsTest, WithoutTheToolsEveryEntryPointIsFatal) {
    start();
    delete HOG::MarketingTools::getInstancePtr();
    ASSERT_EQ(HOG::MarketingTools::getInstancePtr(), nullptr);
    QN_EXPECT_FATAL(HOG::MainMenu::getInstance()->marketingButtonPushed(), kMissing);
    QN_EXPECT_FATAL(runScript(kInterstitial), kMissing);
}

}  // namespace
