// The casket button over the HUD fixture's configuration (totem scenes "totem_a" and
// "totem_b" of two plain nodes) and a host that records view requests: the toggle and its
// guards, the totem scene's auto-open on the fixed clock, the request the game may refuse,
// and the profile flag it keeps.
#include "ingame_ui/amulets_button.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hud_fixture.h"
#include "profile_system.h"
#include "scene/marker.h"
#include "scene/scene_node.h"
#include "temp_directory.h"

namespace {

using HOG::AmuletsButton;
using HOG::GameMessage;

// Drives an AmuletsButton with clicks, script calls, game messages, hand-delivered marker ends and
// fixed frames, then reads the outcome from its open flag and from the host's ordered call log.
// Most tests build the button with makeButton on a bare node, whose markers decide whether a
// transition waits for an animation or finishes at once; the last one uses the HUD's own button.
// requests() narrows the log to view requests, and host.top stands for the view on screen. Tests
// that need a profile create the ProfileSystem locally, so until then there is none.
class AmuletsButtonTest : public hudtest::InGameUITest {
protected:
    void SetUp() override {
        InGameUITest::SetUp();
        host.top.name = "storeroom";
    }
    // A button on a node of its own, with the markers named (none by default).
    std::unique_ptr<AmuletsButton> makeButton(const std::vector<std::string>& markers = {}) {
        // The button gets a raw pointer to this node. A second call within a test would free the
        // node while the previous button still exists, so call it once per test.
        node = std::make_unique<SG::ISceneNode>();
        for (const std::string& name : markers) node->addMarker(new SG::Marker(name));
        // The callback logs "hud" into the same list as the host's own calls, which lets a test
        // compare their order.
        auto button = std::make_unique<AmuletsButton>(node.get(), host, [this]() { host.calls.push_back("hud"); });
        button->load();
        return button;
    }
    void send(int type) { button->onMessage(GameMessage(static_cast<HOG::GameMessageType>(type))); }
    std::vector<std::string> requests() {
        std::vector<std::string> out;
        for (const std::string& call : host.calls) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test: "open progressamulets" is kept, "hud" and "close view" are dropped.
            if (call.rfind("open ", 0) == 0) out.push_back(call);
        }
        return out;
    }

    // Declared before the button because members are destroyed in reverse order, so the node
    // outlives the button that points to it.
    std::unique_ptr<SG::ISceneNode> node;
    std::unique_ptr<AmuletsButton> button;
};

TEST_F(AmuletsButtonTest, WithoutMarkersEveryTransitionHappensAtOnce) {
    button = makeButton();
    EXPECT_EQ(button->getLocation(), "progressamulets");
    ASSERT_EQ(button->getTotems().size(), 2u);
    button->setOpened(true);
    EXPECT_TRUE(button->isOpen());
    // The HUD callback runs before the location is requested, and both have happened by the time
    // setOpened returns.
    EXPECT_EQ(host.calls, std::vector<std::string>({"hud", "open progressamulets"}));
    button->setOpened(false);
    EXPECT_FALSE(button->isOpen());
    // No appearing animation: the caller sets the flag itself.
    EXPECT_FALSE(button->appear());
}

TEST_F(AmuletsButtonTest, AnOpenCloseUpIsClosedBeforeTheLocationIsRequested) {
    button = makeButton();
    host.top.type = HOG::Game::kCloseUpViewType;
    button->setOpened(true);
    EXPECT_EQ(host.calls, std::vector<std::string>({"close view", "hud", "open progressamulets"}));
}

TEST_F(AmuletsButtonTest, TheOpeningAnimationOpensAtItsEnd) {
    button = makeButton({"openingAnim", "closingAnim"});
    ASSERT_NE(button->getOpeningMarker(), nullptr);
    button->setOpened(true);
    // With an opening marker, setOpened only starts the transition. The flag and the request both
    // wait for the marker's end, which the test delivers by hand.
    EXPECT_FALSE(button->isOpen());
    EXPECT_TRUE(requests().empty());
    button->onMarkerFinished(button->getOpeningMarker());
    EXPECT_TRUE(button->isOpen());
    EXPECT_EQ(requests(), std::vector<std::string>({"open progressamulets"}));
    // Closing waits for its own animation.
    host.top.name = "progressamulets";
    send(HOG::GMT_VIEW_DEACTIVATED);
    EXPECT_TRUE(button->isOpen());
    button->onMarkerFinished(node->getMarker("closingAnim"));
    EXPECT_FALSE(button->isOpen());
}

TEST_F(AmuletsButtonTest, TheNotebookAndTheMenuBlockTheClickAndTheScriptsOpen) {
    button = makeButton();
    const struct {
        int opened, closed;
    } blockers[] = {{HOG::GMT_NOTEBOOK_OPENED, HOG::GMT_NOTEBOOK_CLOSED},
                    {HOG::GMT_INGAME_MENU_OPENED, HOG::GMT_INGAME_MENU_CLOSED}};
    for (const auto& blocker : blockers) {
        // Both passes share one log. Without the clear, the second pass would count the first
        // one's request too and find 2 instead of 1.
        host.calls.clear();
        send(blocker.opened);
        // Tries the click's path and then the script's. The log must stay empty, so a blocked
        // attempt doesn't even reach the HUD callback.
        button->setOpened(true);
        button->openAmulets();
        EXPECT_FALSE(button->isOpen()) << blocker.opened;
        EXPECT_TRUE(host.calls.empty()) << blocker.opened;
        send(blocker.closed);
        button->openAmulets();
        EXPECT_TRUE(button->isOpen()) << blocker.opened;
        // The script's open leaves an open button alone.
        button->openAmulets();
        EXPECT_EQ(requests().size(), 1u) << blocker.opened;
        // The next blocker has to start from a closed button, or its first check of isOpen would
        // fail.
        button->setOpened(false);
    }
}

TEST_F(AmuletsButtonTest, OnlyTheAmuletsLocationLeavingClosesTheButton) {
    button = makeButton();
    button->setOpened(true);
    host.top.name = "town";
    // The message carries only its type, so the button has to tell which view is leaving from the
    // host's top view.
    send(HOG::GMT_VIEW_DEACTIVATED);
    EXPECT_TRUE(button->isOpen());
    host.top.name = "progressamulets";
    send(HOG::GMT_VIEW_DEACTIVATED);
    EXPECT_FALSE(button->isOpen());
}

TEST_F(AmuletsButtonTest, ARefusedRequestLeavesTheButtonClosed) {
    button = makeButton();
    host.acceptsViews = false;
    button->setOpened(true);
    EXPECT_FALSE(button->isOpen());
    // The refused request is still logged, which shows that the button did ask and stayed closed
    // because of the answer.
    EXPECT_EQ(requests().size(), 1u);
    // The next click asks again.
    host.acceptsViews = true;
    button->setOpened(true);
    EXPECT_TRUE(button->isOpen());
}

TEST_F(AmuletsButtonTest, ATotemSceneOpensTheLocationAfterFourSecondsOfFrames) {
    button = makeButton();
    button->setAmuletScenePlay("no_such_totem", true);
    // A name that matches no totem leaves the timer unarmed.
    EXPECT_FALSE(button->isAutoOpenArmed());
    button->setAmuletScenePlay("totem_b", true);
    ASSERT_TRUE(button->isAutoOpenArmed());
    SG::ISceneNode* totems = button->getTotemsScene()->findChild("totems");
    // Playing one totem leaves the other's node disabled, so a single totem is visible in the
    // scene.
    EXPECT_FALSE(totems->findChild("totem_a")->isEnabled());
    EXPECT_TRUE(totems->findChild("totem_b")->isEnabled());
    EXPECT_EQ(button->getTotems()[1].play, 1);
    EXPECT_EQ(button->getTotems()[0].play, 0);
    // 0.125 s frames add up exactly: nothing before the 32nd, the request at it.
    for (int i = 0; i < 31; ++i) button->update(0.125f);
    // 31 frames of 0.125 s make 3.875 s, and the next one makes exactly 4.
    EXPECT_TRUE(requests().empty());
    button->update(0.125f);
    EXPECT_EQ(requests(), std::vector<std::string>({"open progressamulets"}));
    EXPECT_FALSE(button->isAutoOpenArmed());
    // A totem started while the location is open still fires, asking again.
    button->setAmuletScenePlay("totem_a", false);
    for (int i = 0; i < 32; ++i) button->update(0.125f);
    // The log was not cleared, so this counts the first request plus the one from the second
    // totem.
    EXPECT_EQ(requests().size(), 2u);
}

TEST_F(AmuletsButtonTest, TheAutoOpenWaitsWhileTheMenuIsOpen) {
    button = makeButton();
    button->setAmuletScenePlay("totem_a", true);
    send(HOG::GMT_INGAME_MENU_OPENED);
    // 48 frames make 6 s, well past the four, yet the open menu holds the request back and the
    // timer stays armed.
    for (int i = 0; i < 48; ++i) button->update(0.125f);
    EXPECT_TRUE(requests().empty());
    EXPECT_TRUE(button->isAutoOpenArmed());
    send(HOG::GMT_INGAME_MENU_CLOSED);
    // A single frame is enough after the menu closes, so the time spent under the menu counts and
    // the four seconds don't start over.
    button->update(0.125f);
    EXPECT_EQ(requests().size(), 1u);
}

TEST_F(AmuletsButtonTest, TheProfileFlagIsWrittenOnlyWhenThereIsAProfile) {
    button = makeButton({"appearingAnim", "disappearingAnim"});
    // No profile system: nothing to write, nothing breaks.
    EXPECT_TRUE(button->appear());
    button->onMarkerFinished(node->getMarker("appearingAnim"));
    button->disappear();
    // Without a profile system the flag reads as false, whatever animations have run.
    EXPECT_FALSE(AmuletsButton::isEnabledInProfile());

    testfiles::TempDirectory folder;
    // Nothing hands this object to the button; its existence alone is enough for the flag to be
    // read and written. It is declared after the folder, so it is destroyed while the directory
    // still exists.
    HOG::ProfileSystem profiles(folder.path() + "/");
    button->onMarkerFinished(node->getMarker("appearingAnim"));
    EXPECT_TRUE(AmuletsButton::isEnabledInProfile());
    EXPECT_EQ(profiles.getCurrentProfile()->mOptions.amuletsButtonEnabled, 1);
    // The flag drops to 0 as soon as disappear is called, before any end of "disappearingAnim" is
    // delivered.
    button->disappear();
    EXPECT_EQ(profiles.getCurrentProfile()->mOptions.amuletsButtonEnabled, 0);
}

TEST_F(AmuletsButtonTest, TheHudsCasketOpensOnlyOnceTheStoryHasShownIt) {
    AmuletsButton* casket = hud->getAmuletsButton();
    // There is no profile system yet, so the flag reads as false and the click is ignored.
    hud->casketClicked();
    EXPECT_FALSE(casket->isOpen());
    testfiles::TempDirectory folder;
    HOG::ProfileSystem profiles(folder.path() + "/");
    profiles.getCurrentProfile()->mOptions.amuletsButtonEnabled = 1;
    hud->casketClicked();
    EXPECT_TRUE(casket->isOpen());
    EXPECT_EQ(requests(), std::vector<std::string>({"open progressamulets"}));
    // The same click closes an open casket.
    hud->casketClicked();
    EXPECT_FALSE(casket->isOpen());
}

}  // namespace
