// The inventory panel's objects list on the demo's panel window: items flying in and their
// speeds, the pages, the gap a removed item leaves, picking, putting back and exchanging on
// the press, group labels, captions in the viewport, pictures that arrive late, and a
// configuration without its spacing or page size.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "drawing/animation.h"
#include "ingame_ui/objects_list_panel_behaviour.h"
#include "panel_fixture.h"
#include "ui/ui_button.h"
#include "ui/ui_controller.h"
#include "ui/ui_label.h"
#include "ui/ui_scroll_area.h"
#include "ui/ui_sprite.h"
#include "xml_test_files.h"

namespace {

using HOG::GameMessage;
using HOG::InventoryItem;
using HOG::ObjectsListPanelBehaviour;
using Vec2 = QN::Vector2<float>;
using xmltest::listEntries;
using xmltest::valueKey;

// The demo window: the strip starts at x 264 and its slots are 70 apart; a slot's picture
// (drawn at half size) has its corner at (283, 678) in the first slot and its middle 16
// further.
constexpr float kStripX = 264.0f;
// The step from one slot to the next on the strip. The tests multiply it by a slot number to get
// places, and by a number of slots to get scroll offsets.
constexpr float kDistance = 70.0f;
const Vec2 kFirstPicture(283.0f, 678.0f);

// Builds the list's configuration with the demo's element names. A null argument leaves its key
// out altogether, which is a different case from a key with the value 0.
std::string objectsConfig(const char* pageCount, const char* distance) {
    std::string text =
        "<root><Behaviour><UIElement v=\"objects\"/><canDisappear v=\"1\"/>"
        "<UIItemWidget v=\"slot\"/><UIItemWidgetSprite v=\"sprite\"/>"
        "<UIItemWidgetCountLabel v=\"count\"/><UIItemWidgetCaptionPanel v=\"captionBk\"/>"
        "<UIItemWidgetCaption v=\"caption\"/><UIItemWidgetSelection v=\"selection\"/>"
        "<UIScrollAreaId v=\"scroll\"/>";
    if (pageCount != nullptr) text += valueKey("itemsPageCount", pageCount);
    if (distance != nullptr) text += valueKey("itemsDistance", distance);
    return text + "</Behaviour></root>";
}

// The pointer is where the mouse is now and the press point is where the button went down. With
// both alike it is a click; with them apart it is a drag. Fractions are cut off.
HOG::InputSnapshot press(float x, float y, float fromX, float fromY) {
    HOG::InputSnapshot input;
    input.pointerX = static_cast<int32_t>(x);
    input.pointerY = static_cast<int32_t>(y);
    input.pressX = static_cast<int32_t>(fromX);
    input.pressY = static_cast<int32_t>(fromY);
    input.leftPressed = 1;
    input.leftDown = 1;
    input.anyInput = 1;
    input.valid = 1;
    return input;
}

// The press point is set to the pointer, so that it does not look like a drag. Tests that want a
// plain move take this and clear leftReleased.
HOG::InputSnapshot release(float x, float y) {
    HOG::InputSnapshot input;
    input.pointerX = static_cast<int32_t>(x);
    input.pointerY = static_cast<int32_t>(y);
    input.pressX = input.pointerX;
    input.pressY = input.pointerY;
    input.leftReleased = 1;
    input.anyInput = 1;
    input.valid = 1;
    return input;
}

class ObjectsListTest : public paneltest::PanelTest {
protected:
    // As many plain things as the list has slots, with the key's picture, and a group of
    // two halves.
    void SetUp() override {
        // The base fixture comes first, because the files and definitions used below belong to it.
        PanelTest::SetUp();
        std::vector<std::string> entries;
        // Names count from 1 and slots from 0, so after carryThings thing1 is in slot 0 and
        // thing12 in slot 11.
        for (int i = 1; i <= ObjectsListPanelBehaviour::kSlotCount; ++i) {
            entries.push_back(valueKey("name", "thing" + std::to_string(i)) +
                              valueKey("spriteFile", "inventory_items_lua") + valueKey("spriteTable", "key"));
        }
        // The group holds at most two, which is where the 2 in the labels 1/2 and 2/2 comes from.
        entries.push_back(valueKey("name", "amulet") + valueKey("isGroup", "1") + valueKey("maxItemsInGroupNum", "2") +
                          valueKey("spriteFile", "inventory_items_lua") + valueKey("spriteTable", "amulet"));
        for (const char* half : {"half1", "half2"}) {
            entries.push_back(valueKey("name", half) + valueKey("partOfGroup", "amulet") +
                              valueKey("spriteFile", "inventory_items_lua") + valueKey("spriteTable", "key"));
        }
        // Names the group but has no picture of its own; it serves the test of an item whose group
        // the list does not accept.
        entries.push_back(valueKey("name", "stray") + valueKey("partOfGroup", "amulet"));
        replace("inventory_items_xml", "<root><items>" + listEntries(entries) + "</items></root>");
        // Has to come after the file is replaced, since this is where the definitions are read.
        mDefinitions->load();
    }

    // Without an argument the list uses the demo's own configuration. The replacement has to be in
    // place before loadConfig, and the list and its scroll area are null until this has run.
    void load(const std::string& config = std::string()) {
        if (!config.empty()) replace("objects_list_panel_config_xml", config);
        ASSERT_TRUE(mPanel->loadConfig());
        // The cast is unchecked and relies on the name belonging to this class alone. A null
        // result passes through it and is caught on the next line.
        list = static_cast<ObjectsListPanelBehaviour*>(mPanel->getBehaviour("ObjectsListPanelBehaviour"));
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->isConfigured());
        mPanel->activate();
        // Half a second, enough for the panel to slide in, so that the slots stand at the places
        // given by the constants above.
        frames(10, 0.05f);
        area = list->getScrollArea();
    }
    // Puts the item in the inventory and loads its picture without telling the list. EXPECT is
    // used because an ASSERT cannot stand in a function that returns a value.
    InventoryItem* carry(const char* name) {
        EXPECT_EQ(mInventory->addItem(name, false), 0) << name;
        mDefinitions->updateSprites();
        return mDefinitions->findItem(name);
    }
    // Carried, then flying in from (x, y).
    InventoryItem* arrive(const char* name, float x = 683.0f, float y = 300.0f) {
        // The item is carried before the message goes out, in the order in which the list is to
        // find them.
        InventoryItem* item = carry(name);
        send(GameMessage::itemToPanel(x, y, item));
        return item;
    }
    void carryThings(int count) {
        for (int i = 1; i <= count; ++i) carry(("thing" + std::to_string(i)).c_str());
        // Builds the strip straight from the inventory, so the things stand in their slots with no
        // flight; the frame of no length then settles their places.
        list->updateItemsUI();
        frame(0.0f);
    }
    void land() {
        // The cap of 200 frames, 4 s in all, turns a flight that does not end into a failure and
        // not an endless loop.
        for (int i = 0; i < 200 && list->getFlightState() != 0; ++i) frame(0.02f);
        ASSERT_EQ(list->getFlightState(), 0);
    }
    void settleScroll() {
        // The same cap as for a flight: 4 s, after which a scroll still running fails the test.
        for (int i = 0; i < 200 && area->isScrolling(); ++i) frame(0.02f);
        ASSERT_FALSE(area->isScrolling());
    }
    // Holds for a shown panel with its strip not scrolled; a test that has scrolled takes the
    // offset off the x itself.
    Vec2 pictureOf(int slot) const { return kFirstPicture + Vec2(kDistance * static_cast<float>(slot), 0.0f); }
    Vec2 middleOf(int slot) const { return pictureOf(slot) + Vec2(16.0f, 16.0f); }
    int input(const HOG::InputSnapshot& snapshot) { return mPanel->processInput(snapshot); }
    int clickSlot(int slot) {
        const Vec2 at = middleOf(slot);
        // The press alone is the click, since the list acts on the press and does nothing on the
        // release.
        return input(press(at.x, at.y, at.x, at.y));
    }
    // Gives an empty string for an empty slot and not null, so the result can be compared as text
    // or have its first character read.
    const char* itemAt(int slot) const {
        const InventoryItem* item = list->getSlot(slot).item;
        return item != nullptr ? item->name : "";
    }
    // For slots that have a widget, which are the first twelve; the list has more slots than
    // widgets.
    QN::UIWidget* childOf(int slot, const char* name) const { return list->getSlot(slot).widget->findChild(name); }
    void clickPageButton(const char* side) {
        QN::UIWidget* button = list->getElement()->findChild("scene_part")->findChild(side)->findChild("btn");
        // The click leaves its command in the controller's queue, and nothing scrolls until the
        // queue is run on the next line.
        static_cast<QN::UIButton*>(button)->click();
        static_cast<QN::UIPCController*>(mUI->getController())->runQueuedCommands();
    }

    ObjectsListPanelBehaviour* list = nullptr;
    QN::UIScrollArea* area = nullptr;
};

TEST_F(ObjectsListTest, FlightSpeedFallsWithTheDistance) {
    struct Case {
        float distance;
        float speed;
    };
    // The speeds fit 2 - d * d / 1,000,000 with a floor of 1.2: 300 gives 2 - 0.09 = 1.91. At
    // 894.5 the formula alone gives 1.19987, further from 1.2 than the tolerance, so this row
    // proves the floor.
    const Case cases[] = {{0.0f, 2.0f},    {300.0f, 1.91f}, {500.0f, 1.75f},
                          {800.0f, 1.36f}, {894.5f, 1.2f},  {2000.0f, 1.2f}};
    for (const Case& c : cases) {
        EXPECT_NEAR(ObjectsListPanelBehaviour::flightSpeed(c.distance), c.speed, 1e-4f) << c.distance;
    }
}

TEST_F(ObjectsListTest, ANewItemFliesIntoTheFirstFreeSlotAndShowsWhenItLands) {
    load();
    const Vec2 start(683.0f, 300.0f);
    InventoryItem* key = arrive("thing1", start.x, start.y);
    // The slot is taken and selected from the moment the flight starts, while its widget stays
    // hidden, so a second item could not aim at the same place.
    ASSERT_EQ(list->getSelectedSlot(), 0);
    EXPECT_EQ(list->getSlot(0).item, key);
    EXPECT_TRUE(list->getSlot(0).occupied);
    EXPECT_NE(list->getFlightState(), 0);
    EXPECT_FALSE(list->getSlot(0).widget->isVisibleFlag());

    // Out over the strip and down into the slot from the side it came from, shrinking.
    const Vec2 d = pictureOf(0);
    // With the slot at (283, 678) the path runs (683, 300), (753, 405), (353, 678), (318, 713),
    // (283, 678). The side steps go right because the item starts to the right of its slot.
    const Vec2 keys[] = {start, Vec2(start.x + kDistance, start.y + 1.5f * kDistance), Vec2(d.x + kDistance, d.y),
                         Vec2(d.x + 0.5f * kDistance, d.y + 0.5f * kDistance), d};
    // Ends at half size, the size at which the slot draws its picture, so nothing jumps when the
    // widget takes over from the flight.
    const float scales[] = {1.0f, 0.9f, 0.8f, 0.7f, 0.5f};
    QN::Animation* flight = list->getFlightAnimation();
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const Vec2 key = flight->getParameterValue<Vec2>("pos", i);
        EXPECT_NEAR(key.x, keys[i].x, 0.01f);
        EXPECT_NEAR(key.y, keys[i].y, 0.01f);
        EXPECT_FLOAT_EQ(flight->getParameterValue<Vec2>("scale", i).x, scales[i]);
    }
    // 400 across and 378 down make about 550, and so a speed of about 1.70. The distance is the
    // straight line from start to slot, not the length of the swinging path.
    const float distance = std::hypot(start.x - d.x, start.y - d.y);
    EXPECT_FLOAT_EQ(flight->getSpeedCoef(), ObjectsListPanelBehaviour::flightSpeed(distance));
    EXPECT_FLOAT_EQ(list->getFlightPosition().x, start.x);

    // From the left the path swings the other way.
    land();
    // The start at 100 is left of the second slot's 353, so the first side step goes to 30 and not
    // to 170.
    arrive("thing2", 100.0f, 200.0f);
    EXPECT_EQ(list->getSelectedSlot(), 1);
    // The same animation object carries both flights with its keys set anew, so the pointer taken
    // for the first one shows the second path.
    EXPECT_FLOAT_EQ(flight->getParameterValue<Vec2>("pos", 1).x, 100.0f - kDistance);
    EXPECT_FLOAT_EQ(flight->getParameterValue<Vec2>("pos", 4).x, pictureOf(1).x);

    land();
    EXPECT_EQ(list->getSelectedSlot(), -1);
    for (int slot = 0; slot < 2; ++slot) {
        EXPECT_TRUE(list->getSlot(slot).widget->isVisibleFlag());
        auto* picture = static_cast<QN::UISprite*>(childOf(slot, "sprite"));
        ASSERT_NE(picture->getSprite(), nullptr);
        // The slot draws a copy of its own and not the item's sprite, so the two must differ.
        EXPECT_NE(picture->getSprite(), mDefinitions->getSprite(list->getSlot(slot).item));
        const Vec2 middle = list->getSlotCenter(slot);
        EXPECT_FLOAT_EQ(middle.x, middleOf(slot).x);
        EXPECT_FLOAT_EQ(middle.y, middleOf(slot).y);
    }
    EXPECT_TRUE(mPanel->isAutoHide());
}

TEST_F(ObjectsListTest, AnItemArrivingAtAHiddenPanelAimsAtTheShownSlot) {
    load();
    mPanel->setShown(false);
    // One second, more than enough for the slide out; the next line makes sure that the window
    // really is down before the item arrives.
    frames(20, 0.05f);
    ASSERT_FLOAT_EQ(mPanel->getWindow()->getPosition().y, 768.0f);
    arrive("thing1");
    // The slot is 120 lower at this moment. A flight aimed at its present place would end below
    // the screen's panel, since the arrival also brings the panel up.
    const Vec2 destination = list->getFlightAnimation()->getParameterValue<Vec2>("pos", 4);
    EXPECT_FLOAT_EQ(destination.y, kFirstPicture.y);
    EXPECT_TRUE(mPanel->isShown());
    // The flight keeps the panel from hiding itself.
    frame(0.0f);
    EXPECT_FALSE(mPanel->isAutoHide());
}

TEST_F(ObjectsListTest, ScrollTargetsOfPagesFiveWideAHundredApart) {
    struct Target {
        int slot;
        int items;
        int target;
    };
    // The last page is filled up to its end; the others start at their first slot.
    const Target pages[] = {{0, 3, -300}, {6, 7, 100}, {3, 12, 0}, {7, 12, 500}, {11, 12, 600}, {10, 11, 500}};
    for (const Target& t : pages) {
        EXPECT_EQ(ObjectsListPanelBehaviour::pageTargetFor(t.slot, t.items, 5, 100.0f), t.target)
            << t.slot << " of " << t.items;
    }
    struct Button {
        float offset;
        int items;
        int left;
        int right;
    };
    // -1: the button does nothing.
    const Button buttons[] = {{0.0f, 12, -1, 500}, {500.0f, 12, 0, 600}, {600.0f, 12, 100, 600}, {700.0f, 12, 200, -1},
                              {0.0f, 5, -1, -1},   {0.0f, 7, -1, 100},   {49.0f, 12, -1, 500}};
    for (const Button& b : buttons) {
        SCOPED_TRACE(b.offset);
        EXPECT_EQ(ObjectsListPanelBehaviour::pageLeftTarget(b.offset, 5, 100.0f), b.left);
        EXPECT_EQ(ObjectsListPanelBehaviour::pageRightTarget(b.offset, b.items, 5, 100.0f), b.right);
    }
}

TEST_F(ObjectsListTest, PageButtonsScrollTheStripUnlessAnItemIsHeld) {
    load(objectsConfig("5", "70"));
    carryThings(12);
    clickPageButton("right_btn");
    EXPECT_FLOAT_EQ(area->getTargetOffset(), 350.0f);
    EXPECT_TRUE(area->isProgrammaticScroll());
    // The next target is worked out from the offset at the time of the click, so the scroll has to
    // end first.
    settleScroll();
    clickPageButton("right_btn");
    // Five further slots would be 700, but twelve items allow 12 - 5 - 1 = 6 slots, which is 420.
    // Going left from there gives 6 - 5 = 1 slot, or 70.
    EXPECT_FLOAT_EQ(area->getTargetOffset(), 420.0f);
    settleScroll();
    clickPageButton("left_btn");
    EXPECT_FLOAT_EQ(area->getTargetOffset(), 70.0f);
    settleScroll();

    // Scrolled by one slot, the third place on the strip shows slot 3; holding it keeps
    // the page where it is.
    EXPECT_EQ(clickSlot(2), 1);
    // Makes sure that an item is held before the buttons are tried; otherwise an unchanged target
    // would prove little.
    ASSERT_EQ(list->getSelectedSlot(), 3);
    clickPageButton("right_btn");
    clickPageButton("left_btn");
    EXPECT_FLOAT_EQ(area->getTargetOffset(), 70.0f);
}

TEST_F(ObjectsListTest, ANewItemScrollsToItsPage) {
    load(objectsConfig("5", "70"));
    // Eleven things are set without flights, so that the twelfth is the one arrival and the one
    // cause of the scroll.
    carryThings(11);
    arrive("thing12");
    ASSERT_EQ(list->getSelectedSlot(), 11);
    // The last page, filled to its end: (12 - 5 - 1) slots.
    EXPECT_FLOAT_EQ(area->getTargetOffset(), 420.0f);
    // The flight aims where the slot will be once the strip has scrolled.
    const Vec2 destination = list->getFlightAnimation()->getParameterValue<Vec2>("pos", 4);
    // 283 + 11 * 70 = 1053 on the unscrolled strip, less the 420 of the scroll, gives 633.
    EXPECT_FLOAT_EQ(destination.x, pictureOf(11).x - 420.0f);
    land();
    EXPECT_NEAR(list->getSlot(11).widget->findChild("sprite")->getAbsolutePosition().x, destination.x, 0.5f);
}

TEST_F(ObjectsListTest, ARemovedItemsGapClosesOverSevenTenthsOfASecond) {
    load();
    carryThings(4);
    std::vector<QN::UIWidget*> before;
    // The widgets are remembered in their first order, because removing an item moves widgets
    // between slots and not just items.
    for (int i = 0; i < 12; ++i) before.push_back(list->getSlot(i).widget);
    const size_t sprites = mSprites->getSpriteCount();

    ASSERT_EQ(mInventory->removeItem("thing1"), 0);
    EXPECT_STREQ(itemAt(0), "thing2");
    EXPECT_STREQ(itemAt(2), "thing4");
    EXPECT_EQ(itemAt(3)[0], '\0');
    EXPECT_EQ(list->getSlot(0).widget, before[1]);
    // The removed slot's picture went with it.
    EXPECT_EQ(mSprites->getSpriteCount(), sprites - 1);
    // Every widget still has a slot: the freed one waits behind the last.
    EXPECT_EQ(list->getSlot(11).widget, before[0]);
    EXPECT_FALSE(before[0]->isVisibleFlag());

    // The second widget already belongs to slot 0 but still stands at slot 1's place, 70; the gap
    // closes by moving it, so nothing jumps at the removal.
    EXPECT_FLOAT_EQ(before[1]->getPosition().x, kDistance);
    frame(0.35f);
    EXPECT_TRUE(list->isGapClosing());
    EXPECT_GT(before[1]->getPosition().x, 0.0f);
    // Halfway through the time less than half of the 70 is left, so the move is faster at its
    // start than at its end.
    EXPECT_LT(before[1]->getPosition().x, kDistance * 0.5f);
    // Together with the 0.35 s above this makes 0.71 s, past the 0.7 s of the closing; the frame
    // of no length then settles the places.
    frame(0.36f);
    frame(0.0f);
    EXPECT_FALSE(list->isGapClosing());
    // Covers the freed widget as well, which now has to stand at the twelfth place, 770.
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(list->getSlot(i).widget->getPosition().x, kDistance * static_cast<float>(i), 0.01f);
    }

    // A fifth item lands in the slot the gap left.
    arrive("thing5");
    EXPECT_EQ(list->getSelectedSlot(), 3);
    land();
    EXPECT_NEAR(list->getSlotCenter(3).x, middleOf(3).x, 0.01f);
}

TEST_F(ObjectsListTest, PickPutBackAndExchangeHappenOnThePress) {
    load();
    carryThings(3);
    // Drops what the set-up sent, so that the comparison at the end counts the picks alone.
    mGame->heard.clear();

    struct Step {
        const char* what;
        HOG::InputSnapshot input;
        const char* held;
        int selected;
        const char* order[3];
    };
    const Vec2 a = middleOf(0);
    const Vec2 b = middleOf(1);
    const Vec2 c = middleOf(2);
    // Each step starts from what the one before left. In the last, thing1 goes to the third slot
    // and thing3 takes the first and is held at once, so the selected slot stays 0 while the held
    // item changes. The picks are thing2, thing1 and thing3.
    const Step steps[] = {
        {"press on the second", press(b.x, b.y, b.x, b.y), "thing2", 1, {"thing1", "thing2", "thing3"}},
        {"the release does nothing", release(b.x, b.y), "thing2", 1, {"thing1", "thing2", "thing3"}},
        {"a press that dragged does nothing",
         press(a.x, a.y, a.x + 30.0f, a.y),
         "thing2",
         1,
         {"thing1", "thing2", "thing3"}},
        {"press on it again puts it back", press(b.x, b.y, b.x, b.y), "", -1, {"thing1", "thing2", "thing3"}},
        {"press on the first", press(a.x, a.y, a.x, a.y), "thing1", 0, {"thing1", "thing2", "thing3"}},
        {"press on the third exchanges them", press(c.x, c.y, c.x, c.y), "thing3", 0, {"thing3", "thing2", "thing1"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        input(step.input);
        EXPECT_STREQ(mGame->held != nullptr ? mGame->held->name : "", step.held);
        EXPECT_EQ(list->getSelectedSlot(), step.selected);
        for (int i = 0; i < 3; ++i) {
            EXPECT_STREQ(itemAt(i), step.order[i]);
            const bool held = i == step.selected;
            // The held flag, the selection and the hidden widget have to agree at every step; a
            // slot held without being selected would stay empty on the strip.
            EXPECT_EQ(list->getSlot(i).held != 0, held) << i;
            EXPECT_EQ(list->getSlot(i).widget->isVisibleFlag(), !held) << i;
            // Each widget stands at its slot's place.
            EXPECT_NEAR(list->getSlot(i).widget->getPosition().x, kDistance * static_cast<float>(i), 0.01f) << i;
        }
        // A held or flying item keeps the panel from hiding itself, so the automatic hiding
        // returns with the put-back.
        EXPECT_EQ(mPanel->isAutoHide(), step.selected < 0);
    }
    // Each pick told the others who picked it; each put-back cleared the game's held item.
    EXPECT_EQ(mGame->heard, (std::vector<int>{HOG::GMT_ITEM_PICKED, HOG::GMT_ITEM_PICKED, HOG::GMT_ITEM_PICKED}));
}

TEST_F(ObjectsListTest, TheHeldItemFliesBackFromWhereItWasDrawnWhenTheGameLetsGo) {
    load();
    carryThings(2);
    clickSlot(1);
    ASSERT_EQ(list->getSelectedSlot(), 1);
    HOG::InputSnapshot moved = release(500.0f, 300.0f);
    // Clearing the release leaves a plain pointer move, so the item stays held while the pointer
    // goes to (500, 300).
    moved.leftReleased = 0;
    input(moved);
    // The item's place is read after it has been drawn, and the flight back starts from there: 500
    // - 32 = 468 and 300 - 32 = 268, the picture's corner with its middle at the pointer.
    list->renderOverlay();
    EXPECT_EQ(list->getHeldItemPlace().x, 468.0f);
    EXPECT_EQ(list->getHeldItemPlace().y, 268.0f);

    mGame->setHeldItem(nullptr);
    // State 2 is the way back of a held item. Its picture is at half size from the first key on,
    // unlike a new item's, which starts at full size.
    EXPECT_EQ(list->getFlightState(), 2);
    QN::Animation* flight = list->getFlightAnimation();
    EXPECT_FLOAT_EQ(flight->getParameterValue<Vec2>("pos", 0).x, 468.0f);
    EXPECT_FLOAT_EQ(flight->getParameterValue<Vec2>("pos", 4).x, pictureOf(1).x);
    EXPECT_FLOAT_EQ(flight->getParameterValue<Vec2>("scale", 0).x, 0.5f);
    // Input during the flight is taken and does nothing.
    EXPECT_EQ(clickSlot(0), 1);
    EXPECT_EQ(mGame->held, nullptr);
    land();
    EXPECT_EQ(list->getSelectedSlot(), -1);
    EXPECT_TRUE(list->getSlot(1).widget->isVisibleFlag());
    EXPECT_FALSE(list->getSlot(1).held);
}

TEST_F(ObjectsListTest, TheListsPicturesAndTheHeldItemAtThePointerAreDrawn) {
    // When drawing cannot be started there are no pixels to read, so the test ends here.
    if (!startDrawing()) return;
    load();
    carryThings(2);
    frames(10, 0.05f);
    mTextures->uploadTextures();
    // The key's picture (64 x 64, its shaft across the middle), at half size in the slots.
    constexpr uint32_t kKeyColour = 0xE0B030;
    // Leaves the scene open on purpose: the callers read their pixels after the flush and call
    // endScene themselves.
    auto drawPanel = [&] {
        mRender->beginFrame();
        // The panel's window is drawn by its owner, as the in-game interface does.
        mPanel->getWindow()->render(true);
        mUI->render();
        mRender->flush();
    };
    drawPanel();
    // The third slot is empty and is there as the counter-check: the key's colour must be missing
    // from its middle.
    for (int slot = 0; slot < 3; ++slot) {
        const Vec2 middle = middleOf(slot);
        EXPECT_EQ(pixel(static_cast<int>(middle.x), static_cast<int>(middle.y)) == kKeyColour, slot < 2) << slot;
    }
    mRender->endScene();

    // Held, it leaves its slot and follows the pointer with its corner 32 up and left.
    clickSlot(1);
    HOG::InputSnapshot moved = release(600.0f, 300.0f);
    moved.leftReleased = 0;
    input(moved);
    frames(10, 0.05f);
    drawPanel();
    EXPECT_NE(pixel(static_cast<int>(middleOf(1).x), static_cast<int>(middleOf(1).y)), kKeyColour);
    mRender->endScene();
    struct Case {
        const char* what;
        bool busy;
        uint32_t middle;
    };
    // While the game is busy the held item is not drawn, so the same points stay at the
    // background's black.
    const Case cases[] = {{"held", false, kKeyColour}, {"the game busy", true, 0x000000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mGame->busy = c.busy;
        mRender->beginFrame();
        list->renderOverlay();
        mRender->flush();
        EXPECT_EQ(pixel(600, 300), c.middle);
        // The key's bow at the left and its bit below the shaft, at full size.
        EXPECT_EQ(pixel(573, 300), c.middle);
        EXPECT_EQ(pixel(614, 308), c.middle);
        // The picture covers 568 to 632 across and 268 to 332 down. These two points lie 2 outside
        // opposite corners, so a picture drawn too large or out of place would show there.
        EXPECT_EQ(pixel(566, 266), 0x000000u);
        EXPECT_EQ(pixel(634, 334), 0x000000u);
        mRender->endScene();
    }
}

TEST_F(ObjectsListTest, TwoItemsOfAGroupShareOneSlotWithTheirCount) {
    load();
    arrive("thing1");
    land();
    arrive("half1");
    EXPECT_EQ(list->getSelectedSlot(), 1);
    land();
    auto* count = static_cast<QN::UILabel*>(childOf(1, "count"));
    EXPECT_TRUE(count->isVisibleFlag());
    EXPECT_EQ(count->getText(), u"1/2");
    EXPECT_FALSE(childOf(0, "count")->isVisibleFlag());

    arrive("half2");
    EXPECT_EQ(list->getSelectedSlot(), 1);
    // The slot keeps showing the first half while the second is on its way, unlike a new slot,
    // whose widget is hidden until the landing.
    EXPECT_TRUE(list->getSlot(1).widget->isVisibleFlag());
    land();
    EXPECT_EQ(count->getText(), u"2/2");
    // The slot now carries the half that came last, while the group it stands for remains the
    // amulet.
    EXPECT_STREQ(itemAt(1), "half2");
    EXPECT_EQ(itemAt(2)[0], '\0');
    int index = 0;
    // A group's slot answers to the name of the group and not to that of a half in it. A name that
    // is not found gives null and sets the index to -1.
    EXPECT_EQ(list->findSlotByItemName("amulet", &index), &list->getSlot(1));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(list->findSlotByItemName("half2", &index), nullptr);
    EXPECT_EQ(index, -1);

    // A refresh from the inventory builds the same strip.
    list->clearItems();
    list->updateItemsUI();
    EXPECT_STREQ(itemAt(0), "thing1");
    EXPECT_EQ(list->getSlot(1).groupItem, mDefinitions->findItem("amulet"));
    EXPECT_EQ(itemAt(2)[0], '\0');
    EXPECT_EQ(count->getText(), u"2/2");
}

TEST_F(ObjectsListTest, AnItemOfAnUnknownGroupIsLoggedAndNotShown) {
    load();
    InventoryItem* stray = mDefinitions->findItem("stray");
    stray->setPresent(true);
    // The item goes straight into the carried list and not through addItem, and no half of the
    // amulet is carried beside it. The list refuses it although SetUp defines the group.
    mInventory->getItemList().push_back(stray);
    LogCapture log;
    send(GameMessage::itemToPanel(683.0f, 300.0f, stray));
    EXPECT_TRUE(log.contains("BAD GROUP SPECIFIED! amulet")) << ::testing::PrintToString(log.lines());
    EXPECT_FALSE(list->getSlot(0).occupied);
    EXPECT_EQ(list->getFlightState(), 0);
    // A rebuild from the inventory meets the same item on another path, so it has to be refused
    // there too, with the slot left free.
    list->updateItemsUI();
    EXPECT_TRUE(log.contains("WARNING: BAD GROUP SPECIFIED! amulet"));
    EXPECT_FALSE(list->getSlot(0).occupied);
}

TEST_F(ObjectsListTest, CaptionsShowOnlyInsideTheViewport) {
    load(objectsConfig("5", "70"));
    carryThings(12);
    frame(0.0f);
    // The viewport is wider than a page: all twelve slots, 840 across, are inside it before the
    // strip scrolls.
    for (int i = 0; i < 12; ++i) EXPECT_TRUE(childOf(i, "caption")->isVisibleFlag()) << i;
    clickPageButton("right_btn");
    settleScroll();
    frame(0.0f);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        // One page to the right is 350, five slots of 70, so slots 0 to 4 have left the viewport.
        // The middle of slot 4 is then at 579 - 350 = 229, left of the strip's start at 264.
        const bool inside = i >= 5;
        EXPECT_EQ(childOf(i, "caption")->isVisibleFlag(), inside);
        EXPECT_EQ(childOf(i, "captionBk")->isVisibleFlag(), inside);
    }
    EXPECT_LT(list->getSlotCenter(4).x, kStripX);
}

TEST_F(ObjectsListTest, PicturesThatArriveLateAreShownThenAndEachCopyGoesWithItsSlot) {
    load();
    // Has to be set before the things are carried, so that the strip is built with no pictures to
    // show.
    mGame->withoutPictures = true;
    LogCapture log;
    // Every slot waits at once, the ones without a widget too, and none is dropped.
    constexpr int kAll = ObjectsListPanelBehaviour::kSlotCount;
    carryThings(kAll);
    EXPECT_FALSE(log.contains("ERROR: Can't push item to waiting list!"));
    // The items' own pictures are loaded; the slots have made no copies yet.
    const size_t sprites = mSprites->getSpriteCount();
    EXPECT_EQ(list->getWaitingCount(), kAll);
    // Frames alone must not end the waiting: while the pictures are held back the list keeps
    // asking, and makes no copies.
    frames(3, 0.05f);
    EXPECT_EQ(list->getWaitingCount(), kAll);
    EXPECT_EQ(static_cast<QN::UISprite*>(childOf(0, "sprite"))->getSprite(), nullptr);
    EXPECT_EQ(mSprites->getSpriteCount(), sprites);

    // A refresh leaves the waiting slots waiting, each once.
    list->updateItemsUI();
    EXPECT_EQ(list->getWaitingCount(), kAll);

    // Only the twelve slots with a widget make a copy.
    mGame->withoutPictures = false;
    // One frame after the pictures are there empties the whole waiting list, including the slots
    // that have no widget to show them in.
    frame(0.05f);
    EXPECT_EQ(list->getWaitingCount(), 0);
    for (int i = 0; i < 12; ++i) {
        EXPECT_NE(static_cast<QN::UISprite*>(childOf(i, "sprite"))->getSprite(), nullptr) << i;
    }
    EXPECT_EQ(mSprites->getSpriteCount(), sprites + 12);
    // A rebuild after clearing makes new copies for the old ones.
    list->clearItems();
    // Clearing gives back the twelve copies and leaves the items' own pictures, so the count
    // returns to where it was. Without that, each rebuild would add twelve more.
    EXPECT_EQ(mSprites->getSpriteCount(), sprites);
    list->updateItemsUI();
    EXPECT_EQ(mSprites->getSpriteCount(), sprites + 12);
}

TEST_F(ObjectsListTest, ASpacingOrPageSizeThatIsMissingOrZeroIsRefused) {
    struct Case {
        const char* what;
        const char* pageCount;
        const char* distance;
    };
    // Every case spoils one of the two values and keeps the other good, so a refusal can be put
    // down to that one.
    const Case cases[] = {{"no page size", nullptr, "70"},
                          {"no spacing", "12", nullptr},
                          {"a page of none", "0", "70"},
                          {"no spacing at all", "12", "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mPanel = std::make_unique<HOG::InventoryPanelUI>(mInventory.get());
        // A new panel has neither the game nor a place among the listeners, so both are given to
        // it again before it is loaded.
        mPanel->setGameAccess(mGame.get());
        mDispatcher.addListener(mPanel.get());
        replace("objects_list_panel_config_xml", objectsConfig(c.pageCount, c.distance));
        // The panel itself loads and keeps the behaviour; it is the list inside that reports
        // itself as not configured.
        ASSERT_TRUE(mPanel->loadConfig());
        auto* objects = static_cast<ObjectsListPanelBehaviour*>(mPanel->getActiveBehaviour());
        ASSERT_NE(objects, nullptr);
        EXPECT_FALSE(objects->isConfigured());
        // The panel still works, with an empty list.
        mPanel->activate();
        carry("thing1");
        send(GameMessage::itemToPanel(683.0f, 300.0f, mInventory->getItems().back()));
        send(GameMessage(HOG::GMT_REFRESH_INVENTORY_PANEL));
        // Paging divides the strip by the spacing and the page size, so with one of them absent or
        // 0 these calls have to do nothing.
        objects->pageLeft();
        objects->pageRight();
        // Half a second lets the panel slide in, so that the press at (300, 700) falls on it and
        // is taken although the list is empty.
        frames(5, 0.1f);
        EXPECT_EQ(mPanel->processInput(press(300.0f, 700.0f, 300.0f, 700.0f)), 1);
        EXPECT_FALSE(objects->getSlot(0).occupied);
        // The next case carries thing1 again and expects addItem to succeed, so the inventory has
        // to be emptied first.
        mInventory->clear();
    }
}

}  // namespace
