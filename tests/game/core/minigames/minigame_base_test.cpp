/*
 * Checks what minigames share: reading common keys by class name, timing the finish, skipping, and
 * finding nodes on the scene. A small subclass lets a test say when the puzzle is solved and which
 * scene root to search, and make loads it from a configuration with one section. Tests then call
 * update by hand with chosen times and count the finished-handler lines in the event log. That log
 * accumulates, so it is cleared before a run whose calls are counted.
 */
#include "minigames/minigame_base.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../game_state/trigger_world_recorder.h"
#include "log_capture.h"
#include "scene/scene_node.h"

namespace {

using viewtest::events;
using viewtest::key;

// A puzzle under the test's control: solved is what updateGame reports on each update, and root
// stays null until a test gives it a scene.
class TestMinigame : public HOG::MinigameViewExtension {
public:
    explicit TestMinigame(const char* className) : MinigameViewExtension(className) {}

    bool solved = false;
    SG::ISceneNode* root = nullptr;

protected:
    bool updateGame(float) override { return solved; }
    SG::ISceneNode* getSceneRoot() const override { return root; }
};

std::string config(const std::string& keys) {
    return "<?xml version=\"1.0\"?><root><MinigameConfig>" + keys + "</MinigameConfig></root>";
}

class MinigameBaseTest : public ::testing::Test {
protected:
    MinigameBaseTest() {
        fixture.load({viewtest::viewEntry("puzzle", 9)});
        view = fixture.views.factory.getViews()[0];
    }
    std::unique_ptr<TestMinigame> make(const char* className, const std::string& keys) {
        fixture.views.files.addFile("puzzle_xml", config(keys));
        auto minigame = std::make_unique<TestMinigame>(className);
        minigame->mView = view;
        // Marked finished first, so that a later 0 proves loadConfig cleared it.
        minigame->mFinished = 1;
        minigame->loadConfig("puzzle_xml");
        return minigame;
    }
    // The 9 in the handler name is the id of the view built in the constructor; the two must agree
    // or the count stays 0.
    int finishCalls() const {
        int count = 0;
        for (const std::string& e : events()) count += e == "lua __GeneratedL9_onViewExtensionFinished";
        return count;
    }

    viewtest::TriggerWorldFixture fixture;
    HOG::View* view = nullptr;
};

TEST_F(MinigameBaseTest, EachClassReadsItsCommonKeys) {
    // Holds all the keys checked below, so a class that leaves one unread shows an empty or
    // default value. The circle class takes its finish name from finishNode, the others from
    // finish.
    const std::string every = key("suspendable", "true") + key("briefing", "Open the lock") + key("finish", "done") +
                              key("finishNode", "circle_done") + key("finishTime", "1.5") +
                              key("enableHint", "false") + key("clickSound", "click");
    struct Case {
        const char* className;
        float finishTimeDefault;
        const char* finish;
        bool briefing;
        bool hint;
        const char* clickSound;
    };
    const Case cases[] = {
        {"ButtonsMinigameViewExtension", 5, "done", true, false, "click"},
        {"CircleMinigameViewExtension", 0, "circle_done", false, false, ""},
        {"KeyMinigameViewExtension", 0, "done", true, true, "click"},
        {"ColorMinigameViewExtension", 3, "done", true, false, ""},
        {"QueueMinigameViewExtension", 2, "done", true, true, "click"},
        {"SwapGroupsViewExtension", 5, "done", true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        auto all = make(c.className, every);
        EXPECT_TRUE(all->isSuspendable());
        EXPECT_STREQ(all->getFinishName(), c.finish);
        EXPECT_FLOAT_EQ(all->getFinishTime(), 1.5f);
        EXPECT_EQ(*all->getBriefing(), c.briefing ? u"Open the lock" : u"");
        // A class that does not read "enableHint" keeps hints on.
        EXPECT_EQ(all->mEnableHint, c.hint ? 0 : 1);
        EXPECT_STREQ(all->getClickSoundName(), c.clickSound);
        EXPECT_EQ(all->mFinished, 0);

        // With an empty section the class's own finish time applies, such as 5 for the buttons
        // class and 0 for the circle class.
        auto none = make(c.className, "");
        EXPECT_FALSE(none->isSuspendable());
        EXPECT_FLOAT_EQ(none->getFinishTime(), c.finishTimeDefault);
        EXPECT_EQ(none->mEnableHint, 1);
        EXPECT_STREQ(none->getFinishName(), "");
    }
    ASSERT_NE(HOG::findMinigameCommonKeys("TelescopeMinigameViewExtension"), nullptr);
    EXPECT_EQ(HOG::findMinigameCommonKeys("HOSViewExtension"), nullptr);
}

TEST_F(MinigameBaseTest, MissingFileOrSectionKeepsTheConstructorValues) {
    fixture.views.files.addFile("other_xml", "<?xml version=\"1.0\"?><root><Other/></root>");
    // One file lacks the section and the other does not exist. Both leave the finish time at 0,
    // not at the 5 this class gets from an empty section, so class defaults are applied only once
    // the section is found.
    for (const char* file : {"other_xml", "no_such_xml"}) {
        TestMinigame minigame("ButtonsMinigameViewExtension");
        minigame.mFinished = 1;
        minigame.loadConfig(file);
        EXPECT_EQ(minigame.mFinished, 1) << file;
        EXPECT_FLOAT_EQ(minigame.getFinishTime(), 0.0f) << file;
        EXPECT_EQ(minigame.mSuspended, 1) << file;
        EXPECT_EQ(minigame.mEnableHint, 1) << file;
    }
}

TEST_F(MinigameBaseTest, LongNamesAreCutToTheirFields) {
    auto minigame = make("KeyMinigameViewExtension",
                         key("finish", std::string(40, 'f')) + key("clickSound", std::string(20, 'c')));
    EXPECT_EQ(std::string(minigame->getFinishName()), std::string(31, 'f'));
    EXPECT_EQ(std::string(minigame->getClickSoundName()), std::string(15, 'c'));
}

TEST_F(MinigameBaseTest, DigitListsAreReadAtEvenPositions) {
    struct Case {
        const char* text;
        std::vector<int32_t> values;
    };
    // A number is read from each even position of the text. In "12,3" position 0 gives 12 and
    // position 2 holds the comma, which gives 0; in "1,12" the same positions give 1 and 12.
    const Case cases[] = {
        {"1,3,2", {1, 3, 2}}, {"2,0,1", {2, 0, 1}}, {"12,3", {12, 0}}, {"1,12", {1, 12}}, {"", {}}, {"7", {7}},
    };
    for (const Case& c : cases) EXPECT_EQ(HOG::MinigameViewExtension::parseDigitList(c.text), c.values) << c.text;
}

TEST_F(MinigameBaseTest, FinishesOnceWhenTheTimerReachesFinishTime) {
    struct Case {
        const char* finishTime;
        std::vector<float> frames;
        int firstFinishedFrame;
    };
    // In the second row 0.5 + 0.4 falls short of 1 and the next 0.1 reaches it in frame 2; the
    // fourth frame would reveal a second call. In the third row a single step of 2 s overshoots
    // and still finishes once.
    const Case cases[] = {
        {"0", {0.1f, 0.1f}, 0},
        {"1", {0.5f, 0.4f, 0.1f, 0.5f}, 2},
        {"1", {2.0f, 0.1f}, 0},
    };
    for (const Case& c : cases) {
        auto minigame = make("KeyMinigameViewExtension", key("finishTime", c.finishTime));
        events().clear();
        // This unsolved second must not count toward the timer, or the second row would finish in
        // its first solved frame.
        minigame->update(1.0f);
        EXPECT_EQ(finishCalls(), 0) << "unsolved";
        minigame->solved = true;
        events().clear();
        for (size_t i = 0; i < c.frames.size(); ++i) {
            minigame->update(c.frames[i]);
            EXPECT_EQ(finishCalls(), static_cast<int>(i) >= c.firstFinishedFrame ? 1 : 0)
                << c.finishTime << " frame " << i;
        }
        EXPECT_EQ(minigame->mFinished, 1);
        EXPECT_TRUE(minigame->isSuspended());
    }
}

TEST_F(MinigameBaseTest, SkipFinishesOnlyWithHintsOn) {
    for (bool hint : {false, true}) {
        auto minigame = make("KeyMinigameViewExtension", key("enableHint", hint ? "true" : "false"));
        events().clear();
        // The puzzle stays unsolved, so a finish can come only from the skip; this class's default
        // finish time of 0 lets one update show it.
        minigame->mSkipRequested = 1;
        minigame->update(0.1f);
        EXPECT_EQ(finishCalls(), hint ? 1 : 0) << hint;
    }
}

TEST_F(MinigameBaseTest, NodesAreFoundOnTheSceneAndHitRectanglesIncludeTheirEdges) {
    SG::ISceneNode root;
    root.setFileName("puzzle_scene");
    auto* finish = new SG::ISceneNode();
    finish->setName("done");
    root.addChild(finish, true);
    finish->setPosition(QN::Vector2<float>(10.0f, 20.0f));
    // Brings the world positions up to date with the position just set, since the hit rectangle
    // below is compared with them.
    root.updateDerived(0.0f);

    auto minigame = make("KeyMinigameViewExtension", key("finish", "done") + key("clickSound", "ding"));
    // The root has to be in place before onActivate, which looks up both nodes on it by name.
    minigame->root = &root;
    LogCapture log;
    minigame->onActivate();
    EXPECT_EQ(minigame->getFinishNode(), finish);
    EXPECT_EQ(minigame->getClickSoundNode(), nullptr);
    EXPECT_TRUE(log.contains("MINIGAME puzzle_scene. Can't find node ding"));
    // Without a click-sound node nothing is restarted.
    minigame->playClickSound();

    const QN::Rect rect = HOG::MinigameViewExtension::hitRect(finish);
    EXPECT_EQ(rect.left, finish->getWorldPosition().x);
    EXPECT_EQ(rect.top, finish->getWorldPosition().y);
    EXPECT_EQ(rect.right, rect.left + finish->getSize().x);
    EXPECT_TRUE(rect.contains(QN::Vector2<float>(rect.left, rect.top)));
    EXPECT_TRUE(rect.contains(QN::Vector2<float>(rect.right, rect.bottom)));
    EXPECT_FALSE(rect.contains(QN::Vector2<float>(rect.right + 0.01f, rect.bottom)));

    // The finish node is started once, then held at its end.
    minigame->solved = true;
    // No time needs to pass: the update that finds the puzzle solved starts the node itself.
    minigame->update(0.0f);
    EXPECT_TRUE(minigame->isFinishStarted());
    EXPECT_TRUE(finish->isPlaying());
}

}  // namespace
