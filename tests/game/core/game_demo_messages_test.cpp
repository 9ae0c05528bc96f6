// The on-screen messages played through the real application: the triggers' refusals and
// the story's own message show in the band at the top of the screen, on the backdrop that
// darkens the view by half, in white, and go after their time or when a view opens. The
// game is entered through the main menu, and items are picked from the inventory panel
// with the mouse.
#include <gtest/gtest.h>

#include <string>

#include "demo_play.h"
#include "ingame_ui/ui_message_manager.h"

namespace {

constexpr uint32_t kGalleryBackground = 0x605070;
// The gallery under the backdrop at alpha one half.
constexpr int kGalleryDarkened[3] = {0x30, 0x28, 0x38};
constexpr int kTownDarkened[3] = {0x28, 0x38, 0x48};
constexpr int kWhite[3] = {255, 255, 255};
// The band at the top of the 1366 x 768 workspace: 15 % of its height.
constexpr int kBandHeight = 115;
// A point of the band that no one-line message reaches, and one below the band.
constexpr int kBandX = 30, kBandY = 20;
constexpr int kBelowX = 30, kBelowY = 140;
// Frames of 1/60 s in the triggers' 3 s.
constexpr int kThreeSeconds = 180;

class DemoMessagesTest : public testsupport::DemoPlayTest {
protected:
    UIMessageManager& messages() { return mGame->getUIMessageManager(); }
    std::u16string shown() { return messages().getShownText(); }
    bool whiteInBand() { return sceneHas(0, 0, 1366, kBandHeight, kWhite, 12); }
    // Frames until the message shown now is gone; how many it took.
    int framesUntilGone() {
        const int start = mFrames;
        EXPECT_TRUE(playUntil([&] { return messages().getQueuedCount() == 0; }, 2 * kThreeSeconds));
        return mFrames - start;
    }
};

TEST_F(DemoMessagesTest, RefusalsAndTheStoryShowTheirMessagesInTheBandUntilTheirTimeOrTheNextView) {
    walkToTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    // Nothing shown yet: the gallery's own colour in the band, and nothing white there.
    EXPECT_EQ(messages().getQueuedCount(), 0u);
    EXPECT_EQ(scenePixel(kBandX, kBandY), kGalleryBackground);
    EXPECT_FALSE(whiteInBand());

    // The locked cabinet, clicked with nothing chosen, says what it needs.
    clickTrigger(2);
    EXPECT_EQ(shown(), u"The cabinet is locked. It needs a key.");
    const int shownAt = mFrames;
    // Faded in after a quarter of a second: the band darkened by half, the text white, the
    // view below the band as it was.
    for (int i = 0; i < 30; ++i) frame(10, 10, false);
    EXPECT_FLOAT_EQ(messages().getShownAlpha(), 1.0f);
    EXPECT_TRUE(rgbNear(scenePixel(kBandX, kBandY), kGalleryDarkened, 2)) << std::hex << scenePixel(kBandX, kBandY);
    EXPECT_TRUE(whiteInBand());
    EXPECT_EQ(scenePixel(kBelowX, kBelowY), kGalleryBackground);
    // Gone in the first frame past its 3 s, and the band is the view's again.
    const int lasted = mFrames - shownAt + framesUntilGone();
    EXPECT_GE(lasted, kThreeSeconds - 1);
    EXPECT_LE(lasted, kThreeSeconds + 2);
    frame(10, 10, false);
    EXPECT_EQ(scenePixel(kBandX, kBandY), kGalleryBackground);
    EXPECT_FALSE(whiteInBand());

    // Clicked again it says so again; then the key opens it, and the story's message about
    // the oil can takes the refusal's place at once.
    clickTriggerAndRest(2);
    EXPECT_EQ(shown(), u"The cabinet is locked. It needs a key.");
    select("key");
    clickTrigger(2);
    // The story's message waits behind the oil can's item window, shown once it closes.
    ASSERT_TRUE(playUntil([&] { return itemWindowShown(); }, 300));
    for (int i = 0; i < kRestFrames; ++i) frame(10, 10, false);
    click(kItemWindowCloseX, kItemWindowCloseY);
    const std::u16string oilCan = u"An oil can! The old lamp in the cave could burn again.";
    ASSERT_TRUE(playUntil([&] { return shown() == oilCan; }, 600));
    EXPECT_TRUE(story("cabinet_opened"));
    EXPECT_EQ(messages().getQueuedCount(), 1u);
    EXPECT_LE(messages().getShownElapsed(), 1.0f / 60.0f + 1e-4f);
    EXPECT_FLOAT_EQ(messages().getShownDuration(), 4.0f);

    // Going on to the town, once the can has flown into the panel, takes it away as the
    // town opens, well before its 4 s.
    ASSERT_TRUE(itemLanded());
    const int leftAt = mFrames;
    clickTrigger(0);
    ASSERT_TRUE(playUntil([&] { return stack().back() == "town"; }, 600));
    EXPECT_EQ(messages().getQueuedCount(), 0u);
    EXPECT_LT(mFrames - leftAt, 4 * 60);
    ASSERT_TRUE(settleFully("town"));

    // The oil can offered to the town's sky: the general refusal over the town.
    select("oil_can");
    clickTrigger(4);
    EXPECT_EQ(shown(), u"That does not work here.");
    // The held can follows the pointer, kept off the band.
    playUntilAt(700, 400, [] { return false; }, 30);
    EXPECT_TRUE(rgbNear(scenePixel(kBandX, kBandY), kTownDarkened, 2)) << std::hex << scenePixel(kBandX, kBandY);
    EXPECT_TRUE(whiteInBand());
    EXPECT_TRUE(carries("oil_can"));
    // A click beside everything puts it away.
    clickAndRest(700, 400);
    EXPECT_EQ(mGame->mSelectedItem, nullptr);
    ASSERT_TRUE(itemLanded()) << "the can never flew back to its slot";

    // Through the forest into the cave: the dry lamp says what it needs.
    clickTrigger(1);
    ASSERT_TRUE(settleFully("forest"));
    clickTrigger(1);
    ASSERT_TRUE(settleFully("cave"));
    clickTrigger(1);
    EXPECT_EQ(shown(), u"The lamp is dry. It needs oil.");
    for (int i = 0; i < 30; ++i) frame(10, 10, false);
    EXPECT_TRUE(whiteInBand());
}

TEST_F(DemoMessagesTest, TheScriptsMessageFunctionsReachTheBand) {
    enterGame();
    ASSERT_TRUE(settleFully("location01"));
    // Queued: shown by the next frame's tasks, in the script's own words.
    ASSERT_EQ(runLua("gUIMessageManager.showNonLocalizedMessage('Caf\\195\\169 open', 2)"), "");
    EXPECT_EQ(messages().getQueuedCount(), 0u);
    frame(10, 10, false);
    EXPECT_EQ(shown(), u"Caf\u00E9 open");
    EXPECT_FLOAT_EQ(messages().getShownDuration(), 2.0f);
    // Calls without a text, or without a positive finite time, leave it as it is.
    for (const char* chunk :
         {"gUIMessageManager.showMessage(nil, 3)", "gUIMessageManager.showMessage('NEED_OIL')",
          "gUIMessageManager.showMessage('NEED_OIL', -1)", "gUIMessageManager.showMessage('NEED_OIL', 1/0)",
          "gUIMessageManager.showNonLocalizedMessage('other', 0/0)",
          "gUIMessageManager.showNonLocalizedMessage({}, 2)"}) {
        ASSERT_EQ(runLua(chunk), "") << chunk;
        frame(10, 10, false);
        EXPECT_EQ(shown(), u"Caf\u00E9 open") << chunk;
    }
    // A translated one replaces it; hiding is at once.
    ASSERT_EQ(runLua("gUIMessageManager.showMessage('NEED_OIL', 3)"), "");
    frame(10, 10, false);
    EXPECT_EQ(shown(), u"The lamp is dry. It needs oil.");
    EXPECT_FLOAT_EQ(messages().getShownDuration(), 3.0f);
    ASSERT_EQ(runLua("gUIMessageManager.hideAllMessages()"), "");
    EXPECT_EQ(messages().getQueuedCount(), 0u);
}

}  // namespace
