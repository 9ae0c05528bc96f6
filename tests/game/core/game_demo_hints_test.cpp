// The demo played from a fresh start to its goal by following the hint button: at each step
// the button is clicked once it has charged, its ribbons and the camera's move point at the
// trigger of the story's next step, and that step is done as a person does it. In the
// storeroom the hints go item by item while the panel's lines shrink; the hermit's dialog
// hides the button and is talked through by hand; in the mine the button reads "SKIP" and
// the quest is played stage by stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "demo_play.h"
#include "foundation/text_convert.h"
#include "game_state/dialog_view_extension.h"
#include "game_state/hos_quest_view_extension.h"
#include "ingame_ui/hint_panel.h"
#include "ingame_ui/hint_ribbons.h"
#include "scene/text_scene_node.h"

namespace {

// The middle of the hint button (x 1246..1356, y 10..90).
constexpr int kButtonX = 1301, kButtonY = 50;
// The HUD's back button, bottom left.
constexpr int kBackX = 60, kBackY = 708;
// The hermit's Next button and a place in his hut where nothing is.
constexpr int kNextX = 1260, kNextY = 474;
constexpr int kEmptyX = 1250, kEmptyY = 620;
// The longest charge (hard mode in a minigame is 15 s) with room to spare.
constexpr int kChargeFrames = 1200;

// What the player does with the hint's target.
enum class Act {
    kWalk,   // click the passage and arrive in `then`
    kUse,    // click the trigger, then wait for the story's flag `then`
    kApply,  // pick `item` from the panel and click the trigger, then the flag `then`
    kCarry,  // take the desk's key and carry it to its box
    kBack,   // close the close-up with the HUD's back button, arriving in `then`
};

struct Step {
    const char* view;
    // The trigger the hint points at; ignored for a close-up to close.
    int32_t trigger;
    HOG::HintType type;
    Act act;
    const char* then;
    const char* item;
    // The item the step gives, shown in the item window until it is closed.
    const char* reward;
};

using HOG::HT_CHANGE_LOCATION;
using HOG::HT_CLOSE_CLOSEUP;
using HOG::HT_DO_ACTION;

// From the start through the desk's puzzle, the door and the cabinet into the storeroom.
const Step kToTheStoreroom[] = {
    {"location01", 1, HT_CHANGE_LOCATION, Act::kWalk, "town", nullptr, nullptr},
    {"town", 2, HT_CHANGE_LOCATION, Act::kWalk, "town-desk", nullptr, nullptr},
    {"town-desk", 3, HT_DO_ACTION, Act::kCarry, "box_opened", nullptr, "key"},
    {"town-desk", 0, HT_CHANGE_LOCATION, Act::kWalk, "town", nullptr, nullptr},
    {"town", 5, HT_DO_ACTION, Act::kUse, "door_opened", nullptr, nullptr},
    {"town", 3, HT_CHANGE_LOCATION, Act::kWalk, "gallery", nullptr, nullptr},
    {"gallery", 2, HT_DO_ACTION, Act::kApply, "cabinet_opened", "key", "oil_can"},
    {"gallery", 1, HT_CHANGE_LOCATION, Act::kWalk, "storeroom", nullptr, nullptr},
};
// From the searched storeroom's amulets case out to the hermit.
const Step kToTheHermit[] = {
    {"progressamulets", -1, HT_CLOSE_CLOSEUP, Act::kBack, "storeroom", nullptr, nullptr},
    {"storeroom", 0, HT_CHANGE_LOCATION, Act::kWalk, "gallery", nullptr, nullptr},
    {"gallery", 0, HT_CHANGE_LOCATION, Act::kWalk, "town", nullptr, nullptr},
    {"town", 1, HT_CHANGE_LOCATION, Act::kWalk, "forest", nullptr, nullptr},
    {"forest", 3, HT_CHANGE_LOCATION, Act::kWalk, "hermit", nullptr, nullptr},
};
// The hermit talked through: the mine he opened is the next unfinished game.
const Step kToTheMine[] = {
    {"forest", 2, HT_CHANGE_LOCATION, Act::kWalk, "mine", nullptr, nullptr},
};
// The quest done: out of the mine into the cave, whose lamp is the goal.
const Step kToTheGoal[] = {
    {"mine", 0, HT_CHANGE_LOCATION, Act::kWalk, "forest", nullptr, nullptr},
    {"forest", 1, HT_CHANGE_LOCATION, Act::kWalk, "cave", nullptr, nullptr},
    {"cave", 1, HT_DO_ACTION, Act::kApply, "done", "oil_can", nullptr},
};

class DemoHintsTest : public testsupport::DemoPlayTest {
protected:
    HOG::HintPanel& hints() { return *mGame->getInGameUI().getHintPanel(); }
    std::string caption() { return QN::toNarrowString(hints().getCaption()->getText()); }

    // Waits with the pointer on the hint button until it has charged, then clicks it. The
    // search is asked the same question first, so that the answer can be named.
    void askForHint(HOG::HintInfo* info) {
        ASSERT_TRUE(playUntilAt(
            kButtonX, kButtonY, [&] { return hints().isCharged(); }, kChargeFrames))
            << "the button never charged";
        hints().findHint(*info);
        ++mHintsAsked;
        click(kButtonX, kButtonY);
    }

    // The hint asked for in the top view points at the step's trigger: the answer, the scene
    // ribbons' end on the trigger, the charge spent only for an action here, the camera's
    // move toward the ribbons' end and, for an item or the carried object, the slot ribbons'.
    void expectHint(const Step& step) {
        HOG::View* top = mGame->getTopView();
        ASSERT_NE(top, nullptr);
        ASSERT_STREQ(top->getName(), step.view);
        const QN::Vector2<float> before = top->getTransformationController().getPositionTween().end;
        HOG::HintInfo info;
        askForHint(&info);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(info.type, step.type);
        HOG::HintRibbons* ribbons = hints().getSceneRibbons();
        ASSERT_TRUE(ribbons->isActive()) << "no ribbons";
        const QN::Vector2<float> aim = ribbons->getTarget();
        if (step.type == HT_CLOSE_CLOSEUP) {
            // Beside the close-up's top right corner, where a person looks for the way out.
            EXPECT_EQ(top->getType(), HOG::View::kCloseup);
            EXPECT_GT(aim.x, top->getPosition().x + top->getSize().x);
            EXPECT_LT(aim.y, top->getPosition().y + top->getSize().y / 2.0f);
        } else {
            HOG::IBaseAreaTrigger* expected = top->findTrigger(step.trigger);
            ASSERT_NE(expected, nullptr);
            EXPECT_EQ(step.type == HT_DO_ACTION ? info.trigger : info.entranceTrigger, expected);
            QN::Vector2<float> centre;
            expected->getScreenPosition(&centre);
            const QN::Vector2<float> half = expected->getSize() * 0.5f;
            EXPECT_LE(std::fabs(aim.x - centre.x), half.x) << aim.x << " " << aim.y;
            EXPECT_LE(std::fabs(aim.y - centre.y), half.y) << aim.x << " " << aim.y;
        }
        EXPECT_EQ(hints().isCharged(), step.type != HT_DO_ACTION) << "only an action here spends the charge";
        if (top->getType() != HOG::View::kCloseup) {
            // Asked to bring the aim to the middle of the screen in a quarter of a second;
            // a location as large as the screen cannot move, so the move may end where it is.
            const HOG::Vector2Tween& move = top->getTransformationController().getPositionTween();
            EXPECT_FLOAT_EQ(move.duration, HOG::HintPanel::kCameraTime);
            const QN::Vector2<float> wanted(683.0f - aim.x, 384.0f - aim.y);
            const QN::Vector2<float> moved = move.end - move.start;
            EXPECT_GE(moved.x * (wanted.x - move.start.x), 0.0f);
            EXPECT_GE(moved.y * (wanted.y - move.start.y), 0.0f);
            EXPECT_TRUE(move.active != 0 || move.end == before);
        }
        if (step.item != nullptr || step.act == Act::kCarry) expectSlotRibbons(step);
    }

    // A second after the press the slot ribbons fly to the item's slot in the panel, which
    // the hint brought up, or to the object the player is to carry.
    void expectSlotRibbons(const Step& step) {
        ASSERT_TRUE(hints().getSlotRibbons() != nullptr);
        ASSERT_TRUE(playUntil([&] { return hints().getSlotRibbons()->isActive(); }, 90)) << "no slot ribbons";
        QN::Vector2<float> slot;
        if (step.item != nullptr) {
            EXPECT_TRUE(panel().isShown()) << "the hint brings the panel up";
            int index = -1;
            ASSERT_NE(objectsList()->findSlotByItemName(step.item, &index), nullptr);
            slot = objectsList()->getSlotCenter(index);
        } else {
            // The box takes the desk's key, an object of the scene.
            trigger("town-desk", 2)->getScreenPosition(&slot);
        }
        EXPECT_EQ(hints().getSlotRibbons()->getTarget(), slot);
    }

    // The step done as a person does it.
    void perform(const Step& step) {
        switch (step.act) {
        case Act::kWalk:
            clickTrigger(step.trigger);
            ASSERT_TRUE(settleFully(step.then));
            break;
        case Act::kUse:
            clickTriggerAndRest(step.trigger);
            ASSERT_TRUE(playUntil([&] { return story(step.then); }, 300)) << step.then;
            ASSERT_TRUE(settleFully(step.view));
            break;
        case Act::kApply:
            select(step.item);
            ASSERT_FALSE(HasFatalFailure());
            clickTrigger(step.trigger);
            ASSERT_TRUE(playUntil([&] { return story(step.then); }, 300)) << step.then;
            if (step.reward != nullptr) {
                closeItemWindow();
                ASSERT_TRUE(settleFully(step.view));
            }
            break;
        case Act::kCarry:
            carryTheDeskKeyToTheBox();
            ASSERT_FALSE(HasFatalFailure());
            EXPECT_TRUE(story(step.then));
            EXPECT_TRUE(carries(step.reward));
            break;
        case Act::kBack:
            clickAndRest(kBackX, kBackY);
            ASSERT_TRUE(settleFully(step.then));
            break;
        }
    }

    template <size_t N>
    void follow(const Step (&steps)[N]) {
        for (const Step& step : steps) {
            SCOPED_TRACE(std::string(step.view) + " trigger " + std::to_string(step.trigger));
            expectHint(step);
            ASSERT_FALSE(HasFatalFailure());
            perform(step);
            ASSERT_FALSE(HasFatalFailure());
        }
    }

    // The storeroom searched by its hints, one item each: the hint points at an item the
    // panel lists, and the panel's lines never grow until none is left.
    void searchTheStoreroomByHints() {
        auto* scene = dynamic_cast<HOG::HOSViewExtension*>(view("storeroom")->getExtension());
        ASSERT_NE(scene, nullptr);
        HOG::HOSPanelBehaviour* list = thingsToFind();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(panelLines(), (std::vector<std::string>{"Coin", "Feather", "Cup", "Candle x3"}));
        std::vector<int32_t> order;
        std::vector<size_t> lineCounts;
        for (int turn = 0; turn < 12 && scene->getActiveCount() > 0; ++turn) {
            HOG::HintInfo info;
            askForHint(&info);
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_EQ(info.type, HT_DO_ACTION);
            ASSERT_NE(info.trigger, nullptr);
            const int32_t id = info.trigger->getTriggerId();
            const std::vector<int32_t> listed = listedIn("storeroom");
            EXPECT_NE(std::find(listed.begin(), listed.end(), id), listed.end()) << id << " is not listed";
            EXPECT_TRUE(info.trigger->isEnabled()) << id;
            QN::Vector2<float> centre;
            info.trigger->getScreenPosition(&centre);
            EXPECT_EQ(hints().getSceneRibbons()->getTarget(), centre) << id;
            order.push_back(id);
            const bool last = scene->getRemainingCount() == 1;
            clickTriggerAndRest(id);
            EXPECT_TRUE(trigger("storeroom", id)->isDead()) << id;
            // The coin is half an amulet, the last find the other half: each shows first.
            if (id == 1 || last) closeItemWindow();
            ASSERT_FALSE(HasFatalFailure());
            EXPECT_TRUE(playUntil([&] { return !list->isFading(); }, 120)) << id;
            frame(10, 10, false);
            lineCounts.push_back(panelLines().size());
        }
        EXPECT_EQ(scene->getRemainingCount(), 0);
        // The highest id of the listed items first; the cup only once the coin has let it be taken.
        EXPECT_EQ(order, (std::vector<int32_t>{6, 5, 4, 7, 8, 9, 10, 2, 1, 3}));
        EXPECT_EQ(lineCounts, (std::vector<size_t>{4, 4, 4, 4, 4, 4, 3, 2, 1, 0}));
    }

    // The hermit's dialog hides the HUD, the hint button with it: his lines are clicked on,
    // his lantern lit, and his Next button and a click end it.
    void talkToTheHermit() {
        auto* dialog = dynamic_cast<HOG::DialogViewExtension*>(view("hermit")->getExtension());
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(hints().getWindow(), nullptr);
        EXPECT_FALSE(hints().getWindow()->isVisibleFlag()) << "the button shows over the dialog";
        clickAndRest(kEmptyX, kEmptyY);
        EXPECT_EQ(dialog->getCurrentStage(), 1);
        clickTriggerAndRest(1);
        ASSERT_TRUE(playUntil([&] { return dialog->getCurrentStage() == 2; }, 120));
        clickAndRest(kNextX, kNextY);
        clickAndRest(kEmptyX, kEmptyY);
        ASSERT_TRUE(settleFully("forest"));
        EXPECT_TRUE(dialog->isDone());
        EXPECT_TRUE(story("hermit_talked"));
        EXPECT_TRUE(hints().getWindow()->isVisibleFlag());
    }

    // In the mine the button reads "SKIP"; the quest is played by its stages' triggers.
    void clearTheMine() {
        EXPECT_EQ(caption(), "SKIP");
        EXPECT_TRUE(hints().getSkipModeFlag());
        const struct {
            int32_t trigger;
            const char* flag;
        } stages[] = {{1, "mine_beam_propped"}, {2, "mine_rocks_cleared"}, {3, "mine_cleared"}};
        for (const auto& stage : stages) {
            clickTriggerAndRest(stage.trigger);
            EXPECT_TRUE(playUntil([&] { return story(stage.flag); }, 300)) << stage.flag;
            ASSERT_TRUE(settleFully("mine"));
        }
        auto* quest = dynamic_cast<HOG::HosQuestViewExtension*>(view("mine")->getExtension());
        ASSERT_NE(quest, nullptr);
        EXPECT_TRUE(quest->isSuspended());
    }

    int mHintsAsked = 0;
};

TEST_F(DemoHintsTest, FollowingTheHintsFromAFreshStartReachesTheLitLamp) {
    enterGame();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(settleFully("location01"));
    EXPECT_EQ(caption(), "HINT");
    follow(kToTheStoreroom);
    ASSERT_FALSE(HasFatalFailure());
    // The first hint ran the story's first-hint handler, and only the first.
    EXPECT_TRUE(story("first_hint"));
    EXPECT_EQ(luaValue("demo_world.story.first_hints"), "1");

    searchTheStoreroomByHints();
    ASSERT_FALSE(HasFatalFailure());
    // The whole amulet opens its case by itself, a close-up over the storeroom.
    ASSERT_TRUE(settleFully("progressamulets"));
    follow(kToTheHermit);
    ASSERT_FALSE(HasFatalFailure());
    talkToTheHermit();
    ASSERT_FALSE(HasFatalFailure());
    follow(kToTheMine);
    ASSERT_FALSE(HasFatalFailure());
    clearTheMine();
    ASSERT_FALSE(HasFatalFailure());
    follow(kToTheGoal);
    ASSERT_FALSE(HasFatalFailure());

    // The goal: the lamp lit starts its cut scene.
    EXPECT_TRUE(mGame->getCutScene().isActive());
    EXPECT_EQ(luaValue("demo_world.story.first_hints"), "1");
    EXPECT_GT(mHintsAsked, 25);
}

}  // namespace
