// The hermit's dialog and the mine's staged quest, played through the real application by
// the mouse on the fixed game clock: the dialog hides the in-game interface, fades in its
// lines one stage at a time (read off the drawn frame) by a click, the lantern that the
// story answers with gDialog.nextStage, and the Next button, refuses the Next button while
// it waits for the lantern, then closes its view and gives the interface back; the lantern
// opens the mine, whose quest goes from stage to stage as its triggers are used, with the
// briefing the panel shows and the message that tells it, and finishes once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo_play.h"
#include "game_message_dispatcher.h"
#include "game_state/dialog_view_extension.h"
#include "game_state/hos_quest_view_extension.h"
#include "game_state/triggers.h"
#include "ui/ui_widget.h"

namespace {

// Where the hermit's window puts its buttons (content/zip/ui/hermit_dialog.lua): 160 x 48
// at x 1180, y 450 and 520.
constexpr int kNextX = 1260, kNextY = 474;
// An empty place of the hermit's hut: no trigger, line or button.
constexpr int kEmptyX = 1250, kEmptyY = 620;
// Each line's area in the hut (the world description's text lines), one row of letters.
constexpr int kLineX = 80, kLineWidth = 900, kLineHeight = 40;
constexpr int kLineY[] = {40, 180, 320, 460};

// Messages 14 that named one extension.
class ExtensionChanges : public HOG::GameMessageListener {
public:
    void onMessage(const HOG::GameMessage& message) override {
        if (message.type == HOG::GMT_VIEW_EXTENSION_CHANGED && message.object == watched) ++count;
    }
    const void* watched = nullptr;
    int count = 0;
};

class DemoQuestDialogTest : public testsupport::DemoPlayTest {
protected:
    void TearDown() override {
        if (mGame != nullptr) mGame->getDispatcher().removeListener(&mChanges);
        DemoPlayTest::TearDown();
    }
    // Bright pixels (the font's light letters) in a line's area of the drawn frame.
    int litInLine(int stage) {
        std::vector<uint32_t> out;
        QN::platform::Surface* surface = mRender->getSceneTexture()->getHandle()->getSurfaceLevel(0);
        EXPECT_TRUE(mRender->getDevice()->readPixels(surface, kLineX, kLineY[stage], kLineWidth, kLineHeight, out));
        int count = 0;
        for (uint32_t pixel : out) {
            const uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
            count += r > 0xB0 && g > 0xB0 && b > 0xB0 ? 1 : 0;
        }
        return count;
    }
    // The lines shown now, after their fade in has had time to end.
    std::vector<bool> linesShown() {
        for (int i = 0; i < 90; ++i) frame(kEmptyX, kEmptyY, false);
        std::vector<bool> shown;
        for (int stage = 0; stage < 4; ++stage) shown.push_back(litInLine(stage) > 20);
        return shown;
    }
    bool hudShown() {
        QN::UIWidget* hud = mGame->getInGameUI().getWindow();
        return hud != nullptr && hud->isVisibleFlag();
    }
    std::u16string briefing(HOG::HosQuestViewExtension* quest) {
        const std::u16string* text = quest->getBriefing();
        return text != nullptr ? *text : u"(none)";
    }
    // A click on an animation trigger of the top view, and the frames its animation takes.
    void useAndWait(int32_t triggerId, const char* storyFlag) {
        clickTriggerAndRest(triggerId);
        EXPECT_TRUE(playUntil([&] { return story(storyFlag); }, 300)) << storyFlag;
        ASSERT_TRUE(settleFully("mine"));
    }

    ExtensionChanges mChanges;
};

using Lines = std::vector<bool>;

TEST_F(DemoQuestDialogTest, TheHermitTalksUntilHisLanternIsLitAndTheMinesQuestIsClearedStageByStage) {
    enterGame();
    ASSERT_TRUE(settleFully("location01"));
    clickTrigger(1);
    ASSERT_TRUE(settleFully("town"));
    clickTrigger(1);
    ASSERT_TRUE(settleFully("forest"));
    EXPECT_TRUE(trigger("forest", 2)->isDead()) << "the mine is shut before the hermit speaks";
    EXPECT_TRUE(hudShown());

    // Into the hermit's hut: the interface goes and the first line fades in.
    clickTrigger(3);
    ASSERT_TRUE(settleFully("hermit"));
    auto* dialog = dynamic_cast<HOG::DialogViewExtension*>(view("hermit")->getExtension());
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(hudShown());
    EXPECT_EQ(linesShown(), (Lines{true, false, false, false}));
    QN::UIWidget* window = view("hermit")->getWindow();
    ASSERT_NE(window, nullptr);
    QN::UIWidget* skip = window->findChild(HOG::DialogViewExtension::kSkipButton);
    ASSERT_NE(skip, nullptr);
    EXPECT_TRUE(skip->isVisibleFlag());

    // A click anywhere shows the second line, which waits for the lantern: no skip then,
    // and neither Next nor a click elsewhere moves it on.
    clickAndRest(kEmptyX, kEmptyY);
    EXPECT_EQ(dialog->getCurrentStage(), 1);
    EXPECT_EQ(linesShown(), (Lines{true, true, false, false}));
    EXPECT_FALSE(skip->isVisibleFlag());
    clickAndRest(kNextX, kNextY);
    clickAndRest(kEmptyX, kEmptyY);
    EXPECT_EQ(dialog->getCurrentStage(), 1);
    EXPECT_FALSE(story("hermit_lantern_lit"));

    // The lantern lit: the story moves the dialog on, opens the mine and closes the way here.
    clickTriggerAndRest(1);
    ASSERT_TRUE(playUntil([&] { return dialog->getCurrentStage() == 2; }, 120));
    EXPECT_TRUE(story("hermit_lantern_lit"));
    EXPECT_EQ(linesShown(), (Lines{true, true, true, false}));
    EXPECT_TRUE(skip->isVisibleFlag());
    EXPECT_FALSE(trigger("forest", 2)->isDead());
    EXPECT_TRUE(trigger("forest", 3)->isDead());

    // Next shows the last line; a click after it ends the dialog, which closes the hut.
    clickAndRest(kNextX, kNextY);
    EXPECT_EQ(dialog->getCurrentStage(), 3);
    EXPECT_EQ(linesShown(), (Lines{true, true, true, true}));
    EXPECT_FALSE(hudShown());
    clickAndRest(kEmptyX, kEmptyY);
    ASSERT_TRUE(settleFully("forest"));
    EXPECT_TRUE(dialog->isDone());
    EXPECT_TRUE(hudShown()) << "the interface comes back with the forest";
    EXPECT_TRUE(story("hermit_talked"));
    EXPECT_EQ(stack(), (std::vector<std::string>{"location01", "town", "forest"}));

    // The mine: its quest's first briefing, the beam.
    clickTrigger(2);
    ASSERT_TRUE(settleFully("mine"));
    auto* quest = dynamic_cast<HOG::HosQuestViewExtension*>(view("mine")->getExtension());
    ASSERT_NE(quest, nullptr);
    mChanges.watched = quest;
    mGame->getDispatcher().addListener(&mChanges);
    const std::u16string beam = u"Prop up the beam, then clear the fallen rocks";
    EXPECT_EQ(briefing(quest), beam);
    EXPECT_EQ(quest->getCurrentStage(), 0);
    // The rocks cannot be cleared before the beam holds.
    EXPECT_FALSE(trigger("mine", 2)->isEnabled());

    useAndWait(1, "mine_beam_propped");
    EXPECT_EQ(quest->getCurrentStage(), 1);
    EXPECT_EQ(mChanges.count, 1) << "the panel is told of the next stage";
    EXPECT_EQ(briefing(quest), beam) << "the second stage keeps the first one's briefing";

    useAndWait(2, "mine_rocks_cleared");
    EXPECT_EQ(quest->getCurrentStage(), 2);
    EXPECT_EQ(mChanges.count, 2);
    EXPECT_EQ(briefing(quest), u"Push the cart out of the way");
    EXPECT_FALSE(story("mine_cleared"));

    // The last stage: no message for a next one, and the quest finishes once.
    useAndWait(3, "mine_cleared");
    EXPECT_EQ(mChanges.count, 2) << "no next stage to tell of";
    EXPECT_EQ(luaValue("gGame.getViewStateS('mine', 0)"), "1");
    EXPECT_TRUE(quest->isSuspended());
    EXPECT_TRUE(hudShown());
}

}  // namespace
