// The dialog on a view with a scene of stage markers and a window with its two buttons:
// clicks, the next button, the script's next stage and the skip through the stage tables,
// the skip button's visibility, the interface hidden at activation and shown again with
// the view's close once the dialog is done, and stages without a marker passed over.
#include "game_state/dialog_view_extension.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/function.h"
#include "log_capture.h"
#include "scene/marker.h"
#include "scene/scene_node.h"
#include "trigger_world_recorder.h"
#include "ui/callback_list.h"
#include "ui/ui_button.h"
#include "ui/ui_widget.h"

namespace {

using viewtest::key;
using viewtest::list;
using viewtest::viewEntry;

constexpr int32_t kViewId = 4;

// A plain node per stage, each with 24 frames, and a marker "sN" on the root for each.
std::string dialogScene(int count) {
    std::string nodes, markers;
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        nodes += "<Object name=\"text" + n +
                 "\"><Parameters X=\"0\" Y=\"0\" A=\"0\" Enable=\"1\"/><frames loop=\"0\"><frame StartFrame=\"0\">"
                 "<Attributes A=\"0\"/></frame><frame StartFrame=\"24\"><Attributes A=\"1\"/></frame></frames>"
                 "</Object>";
        markers += "<marker><name>s" + n + "</name><playList><entry name=\"text" + n +
                   "\" from=\"0\" to=\"24\" looped=\"0\" recursive=\"0\"/></playList></marker>";
    }
    return "<?xml version=\"1.0\"?><Scene>" + nodes + "<markers>" + markers + "</markers></Scene>";
}

// "1" is a plain stage on marker s1, "2a" an action stage on s2.
std::string dialogConfig(const std::vector<std::string>& stages) {
    std::vector<std::string> entries;
    for (const std::string& s : stages) {
        const bool action = s.back() == 'a';
        entries.push_back(key("marker", "s" + s.substr(0, 1)) + (action ? key("action", "true") : std::string()));
    }
    return viewtest::document("<DialogConfig>" + list("stages", entries) + "</DialogConfig>");
}

class DialogViewExtensionTest : public ::testing::Test {
protected:
    DialogViewExtensionTest() : window("dialog_ui", nullptr) {
        next = new QN::UIButton(HOG::DialogViewExtension::kNextButton, &window);
        skip = new QN::UIButton(HOG::DialogViewExtension::kSkipButton, &window);
        window.addChild(next);
        window.addChild(skip);
        // What the window's script bound: the dialog replaces it.
        next->getListeners()->add(
            new QN::Function<DialogViewExtensionTest>(this, &DialogViewExtensionTest::oldCallback));
        fixture.views.host.window = &window;
    }

    void load(const std::vector<std::string>& stages, int markers = 4) {
        fixture.views.files.addFile("talk_scene_xml", dialogScene(markers));
        fixture.views.files.addFile("talk_dialog_xml", dialogConfig(stages));
        fixture.load(
            {viewEntry("talk", kViewId,
                       key("extensionName", "DialogViewExtension") + key("extensionConfigFile", "talk_dialog_xml") +
                           key("sceneFile", "talk_scene_xml") + key("uiFile", "talk_ui") + key("uiTable", "talk"))});
        view = fixture.views.factory.getViews()[0];
        dialog = dynamic_cast<HOG::DialogViewExtension*>(view->getExtension());
        ASSERT_NE(dialog, nullptr);
        view->load();
    }
    void enter() {
        viewtest::events().clear();
        view->activate();
    }
    // The markers playing now, by name.
    std::vector<std::string> playing() const {
        std::vector<std::string> names;
        SG::ISceneNode* scene = view->getScene();
        for (unsigned i = 0; i < scene->getMarkerCount(); ++i) {
            if (scene->getMarkerAt(i)->isPlaying()) names.push_back(scene->getMarkerAt(i)->getName());
        }
        return names;
    }
    // A press and release anywhere on the view; the view's own input road.
    int32_t clickScene() {
        HOG::InputSnapshot input = viewtest::pointerSnapshot(300, 300, 300, 300);
        input.leftReleased = 1;
        return view->processInput(input);
    }
    int32_t hoverScene() { return view->processInput(viewtest::pointerSnapshot(300, 300, 300, 300)); }
    void press(QN::UIButton* button) { button->getListeners()->invoke(); }
    int count(const std::string& event) const {
        return static_cast<int>(std::count(viewtest::events().begin(), viewtest::events().end(), event));
    }
    void oldCallback() { ++oldCalls; }

    viewtest::TriggerWorldFixture fixture;
    QN::UIWidget window;
    QN::UIButton* next = nullptr;
    QN::UIButton* skip = nullptr;
    int oldCalls = 0;
    HOG::View* view = nullptr;
    HOG::DialogViewExtension* dialog = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(DialogViewExtensionTest, ActivationHidesTheInterfaceRebindsTheButtonsAndShowsStageZero) {
    load({"1", "2", "3"});
    EXPECT_EQ(dialog->getKind(), 3);
    ASSERT_NE(dialog->getBriefing(), nullptr);
    EXPECT_TRUE(dialog->getBriefing()->empty());
    enter();
    EXPECT_EQ(count("interface hidden"), 1);
    EXPECT_EQ(playing(), Names{"s1"});
    EXPECT_EQ(next->getListeners()->size(), 1u);
    EXPECT_EQ(skip->getListeners()->size(), 1u);
    press(next);
    EXPECT_EQ(oldCalls, 0) << "the window's own callback is gone";
    EXPECT_EQ(dialog->getCurrentStage(), 1);
    EXPECT_EQ(playing(), (Names{"s1", "s2"}));
    // Activated again, the markers stop and the dialog starts over; the buttons keep one callback.
    enter();
    EXPECT_EQ(playing(), Names{"s1"});
    EXPECT_EQ(dialog->getCurrentStage(), 0);
    EXPECT_EQ(next->getListeners()->size(), 1u);
}

TEST_F(DialogViewExtensionTest, PlainActionPlainWithClicksTheNextButtonAndTheScript) {
    load({"1", "2a", "3"});
    enter();
    // A click shows the action stage and is taken.
    EXPECT_EQ(clickScene(), 1);
    EXPECT_EQ(dialog->getCurrentStage(), 1);
    EXPECT_FALSE(skip->isVisibleFlag()) << "no skip during an action stage";
    // Clicks on the scene go to the view's triggers; the next button cannot leave it.
    EXPECT_NE(clickScene(), 1);
    press(next);
    EXPECT_EQ(dialog->getCurrentStage(), 1);
    // The script's way.
    dialog->next(false);
    EXPECT_EQ(dialog->getCurrentStage(), 2);
    EXPECT_TRUE(skip->isVisibleFlag());
    EXPECT_EQ(playing(), (Names{"s1", "s2", "s3"}));
    // Only a release advances; the pointer alone is taken but changes nothing.
    EXPECT_EQ(hoverScene(), 1);
    EXPECT_EQ(dialog->getCurrentStage(), 2);
    EXPECT_FALSE(dialog->isDone());
    EXPECT_EQ(clickScene(), 1);
    EXPECT_TRUE(dialog->isDone());
    // Done: every update asks for the close and the interface, as the close may be refused.
    viewtest::events().clear();
    view->update(1.0f / 60.0f);
    view->update(1.0f / 60.0f);
    EXPECT_EQ(count("close talk"), 2);
    EXPECT_EQ(count("interface shown"), 2);
    // More of the script past the end changes nothing.
    dialog->next(false);
    EXPECT_EQ(dialog->getCurrentStage(), 3);
}

TEST_F(DialogViewExtensionTest, SkipGoesToTheLastLaterActionStageOrEnds) {
    struct Case {
        const char* what;
        std::vector<std::string> stages;
        int clicksFirst;
        int32_t current;
        bool done;
        Names playing;
        bool skipVisible;
    };
    const Case cases[] = {
        // s1's marker is stopped first; 4a wins over 2a.
        {"from stage 1 of [1, 2a, 3, 4a]", {"1", "2a", "3", "4a"}, 0, 3, false, {"s4"}, false},
        {"on the last plain stage", {"1", "2", "3"}, 2, 2, true, {"s1", "s2", "s3"}, true},
        {"no later action stage", {"1", "2", "3"}, 0, 0, true, {"s1"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load(c.stages);
        enter();
        for (int i = 0; i < c.clicksFirst; ++i) clickScene();
        press(skip);
        EXPECT_EQ(dialog->getCurrentStage(), c.current);
        EXPECT_EQ(dialog->isDone(), c.done);
        EXPECT_EQ(playing(), c.playing);
        EXPECT_EQ(skip->isVisibleFlag(), c.skipVisible);
    }
    // During an action stage the skip does nothing.
    load({"1", "2a", "3"});
    enter();
    clickScene();
    dialog->skip();
    EXPECT_EQ(dialog->getCurrentStage(), 1);
    EXPECT_FALSE(dialog->isDone());
}

TEST_F(DialogViewExtensionTest, AnEndedDialogReEnteredClosesItsViewAgain) {
    load({"1"});
    enter();
    clickScene();
    ASSERT_TRUE(dialog->isDone());
    view->deactivate();
    enter();
    EXPECT_EQ(count("interface hidden"), 1);
    EXPECT_TRUE(dialog->isDone());
    view->update(1.0f / 60.0f);
    EXPECT_EQ(count("close talk"), 1);
    EXPECT_EQ(count("interface shown"), 1);
}

TEST_F(DialogViewExtensionTest, ClicksOnAnInactiveViewAreNotTaken) {
    load({"1", "2"});
    enter();
    view->deactivate();
    EXPECT_EQ(dialog->onMouseClick(viewtest::pointerSnapshot(1, 1, 1, 1)), 0);
    EXPECT_EQ(dialog->getCurrentStage(), 0);
}

TEST_F(DialogViewExtensionTest, AStageWithoutItsMarkerIsPassedOver) {
    LogCapture capture;
    // The scene has s1 and s2 only: the action stage on s3 would wait for ever.
    load({"1", "3a", "2"}, 2);
    enter();
    EXPECT_TRUE(
        capture.contains("DialogViewExtension: the scene of view talk has no marker 's3'; stage 1 is passed over"));
    ASSERT_EQ(dialog->getStages().size(), 2u);
    clickScene();
    EXPECT_EQ(playing(), (Names{"s1", "s2"}));
    clickScene();
    EXPECT_TRUE(dialog->isDone());
}

TEST_F(DialogViewExtensionTest, WithoutButtonsOrSceneClicksStillAdvance) {
    fixture.views.host.window = nullptr;
    fixture.views.files.addFile("bare_dialog_xml", dialogConfig({"1", "2"}));
    fixture.load({viewEntry(
        "bare", kViewId, key("extensionName", "DialogViewExtension") + key("extensionConfigFile", "bare_dialog_xml"))});
    view = fixture.views.factory.getViews()[0];
    dialog = dynamic_cast<HOG::DialogViewExtension*>(view->getExtension());
    ASSERT_NE(dialog, nullptr);
    view->load();
    enter();
    EXPECT_EQ(clickScene(), 1);
    EXPECT_EQ(clickScene(), 1);
    EXPECT_TRUE(dialog->isDone());
}

}  // namespace
