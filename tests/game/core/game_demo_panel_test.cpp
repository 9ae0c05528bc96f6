// The demo's story played with the inventory panel through the real application: the box
// on the town's desk gives the gallery key, which flies into the panel at the bottom of the
// screen; in the gallery the player brings the panel up with the pointer, picks the key
// from it with a press and opens the cabinet with it, and the key's slot closes up. Until
// the in-game interface exists, a stand-in makes the panel as the interface will, hands
// it the game's messages and input and sends an added item's flight from the pointer; the
// game is entered by a call until the menus arrive. The test's name says so.
#include <gtest/gtest.h>

#include <memory>

#include "demo_play.h"
#include "ingame_ui/inventory_panel_ui.h"
#include "ingame_ui/objects_list_panel_behaviour.h"
#include "inventory.h"
#include "inventory_item_factory.h"
#include "ui/ui_widget.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// The first slot's picture on the shown panel, drawn at half size.
constexpr int kFirstSlotX = 299;
constexpr int kFirstSlotY = 694;

class StandInInterface : public HOG::GameHudInput, public HOG::GameMessageListener {
public:
    explicit StandInInterface(HOG::Game* game) : mGame(game), panel(&game->getInventory()) {
        loaded = panel.loadConfig();
        panel.activate();
        game->getDispatcher().addListener(&panel);
        game->getDispatcher().addListener(this);
        game->setHudInput(this);
    }
    ~StandInInterface() override {
        mGame->setHudInput(nullptr);
        mGame->getDispatcher().removeListener(this);
        mGame->getDispatcher().removeListener(&panel);
    }
    int32_t processInput(const HOG::InputSnapshot& snapshot) override { return panel.processInput(snapshot); }
    void onMessage(const HOG::GameMessage& message) override {
        if (message.type != HOG::GMT_ITEM_ADDED) return;
        HOG::InventoryItem* item = mGame->getItemDefinitions().findItem(message.text);
        const HOG::InputSnapshot& input = mGame->getInputSnapshot();
        sendMessage(HOG::GameMessage::itemToPanel(static_cast<float>(input.pointerX),
                                                  static_cast<float>(input.pointerY), item, this));
    }
    HOG::ObjectsListPanelBehaviour* list() {
        return static_cast<HOG::ObjectsListPanelBehaviour*>(panel.getBehaviour("ObjectsListPanelBehaviour"));
    }

private:
    HOG::Game* mGame;

public:
    HOG::InventoryPanelUI panel;
    bool loaded = false;
};

class DemoPanelTest : public testsupport::DemoPlayTest {
protected:
    void TearDown() override {
        mInterface.reset();
        DemoPlayTest::TearDown();
    }
    // Frames with the pointer at (x, y), the panel updated after each as the interface will.
    void play(int frames, int x, int y, bool down = false) {
        for (int i = 0; i < frames; ++i) {
            frame(x, y, down);
            mInterface->panel.update(kFrame);
        }
    }
    bool playUntilLanded() {
        for (int i = 0; i < 600 && mInterface->list()->getFlightState() != 0; ++i) play(1, 10, 10);
        return mInterface->list()->getFlightState() == 0;
    }

    std::unique_ptr<StandInInterface> mInterface;
};

TEST_F(DemoPanelTest, TheGalleryKeyFliesIntoThePanelAndIsPickedFromItToOpenTheCabinet_StandInUntilHudAndMenus) {
    enterGame();
    ASSERT_TRUE(settleFully("location01"));
    mInterface = std::make_unique<StandInInterface>(mGame);
    ASSERT_TRUE(mInterface->loaded);
    HOG::ObjectsListPanelBehaviour* list = mInterface->list();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->isConfigured());

    // The box's reward flies from where the player opened it into the first slot.
    carryTheKeyToTheBox();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(carries("key"));
    EXPECT_NE(list->getFlightState(), 0);
    ASSERT_EQ(list->getSelectedSlot(), 0);
    EXPECT_STREQ(list->getSlot(0).item->name, "key");
    EXPECT_FALSE(list->getSlot(0).widget->isVisibleFlag());
    const QN::Vector2<float> start = list->getFlightPosition();
    play(20, 10, 10);
    EXPECT_NE(list->getFlightPosition().x, start.x);
    ASSERT_TRUE(playUntilLanded());
    EXPECT_TRUE(list->getSlot(0).widget->isVisibleFlag());
    EXPECT_EQ(list->getSelectedSlot(), -1);

    // Into the gallery; the quiet panel has hidden itself meanwhile.
    walkFromTheDeskToTheGallery();
    ASSERT_FALSE(HasFatalFailure());
    play(4 * 60, 683, 300);
    EXPECT_FALSE(mInterface->panel.isShown());

    // The pointer at the bottom edge brings it back; a press on the key holds it.
    play(40, kFirstSlotX, 760);
    ASSERT_TRUE(mInterface->panel.isShown());
    ASSERT_TRUE(mInterface->panel.isShowFinished());
    const QN::Vector2<float> middle = list->getSlotCenter(0);
    EXPECT_NEAR(middle.x, kFirstSlotX, 0.5f);
    EXPECT_NEAR(middle.y, kFirstSlotY, 0.5f);
    play(1, kFirstSlotX, kFirstSlotY, true);
    ASSERT_NE(mGame->getActiveInventoryItem(), nullptr);
    EXPECT_STREQ(mGame->getActiveInventoryItem()->name, "key");
    EXPECT_TRUE(list->getSlot(0).held);
    play(1, kFirstSlotX, kFirstSlotY, false);
    // The release over the panel changed nothing, and the view never saw the click.
    EXPECT_TRUE(list->getSlot(0).held);
    EXPECT_FALSE(trigger("gallery", 2)->isDead());

    // Carried up to the cabinet and applied there: it opens and the key leaves the panel.
    int x = 0, y = 0;
    triggerPoint(2, &x, &y);
    play(10, x, y);
    play(1, x, y, true);
    play(1, x, y, false);
    ASSERT_TRUE(settleFully("gallery"));
    EXPECT_TRUE(trigger("gallery", 2)->isDead());
    EXPECT_FALSE(carries("key"));
    EXPECT_EQ(mGame->getActiveInventoryItem(), nullptr);
    EXPECT_NE(list->getSlot(0).item, nullptr);
    EXPECT_STREQ(list->getSlot(0).item != nullptr ? list->getSlot(0).item->name : "", "oil_can");
}

}  // namespace
