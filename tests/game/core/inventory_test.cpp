// The inventory: groups and their counts, use counts, what each change tells the other
// listeners, the item-added sound and the held item letting go.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/engine_allocators.h"
#include "event_sound_player.h"
#include "game_message_dispatcher.h"
#include "inventory.h"
#include "inventory_item_factory.h"
#include "log_capture.h"
#include "sound_fixture.h"
#include "xml_test_files.h"

namespace {

using HOG::GameMessage;
using HOG::Inventory;
using HOG::InventoryItem;

using xmltest::listEntries;
using xmltest::valueKey;

// Writes "<type>:<name>" for each message: the text for added items, the record's name
// for removed ones.
class Recorder : public HOG::GameMessageListener {
public:
    // Reduces each message to one text, so a test can compare order and content in one step. Types
    // without a name become the bare number: "4" is the held item being cleared.
    void onMessage(const GameMessage& message) override {
        std::string what = std::to_string(message.type);
        if (message.type == HOG::GMT_ITEM_ADDED) what += std::string(":") + message.text;
        // The object of a removal is the item's record. Its name is copied at once, so later
        // changes to the record do not alter what was heard.
        if (message.type == HOG::GMT_ITEM_REMOVED)
            what += std::string(":") + static_cast<InventoryItem*>(message.object)->name;
        heard.push_back(what);
    }
    std::vector<std::string> heard;
};

// Stands in for the game: keeps the held item and sends the clearing message as it does.
class Keeper : public Recorder, public HOG::HeldItemKeeper {
public:
    InventoryItem* getActiveInventoryItem() const override { return held; }
    // The held item is changed before the message goes out, so a listener that asks during the
    // message already sees none. Setting an item, as opposed to nullptr, sends nothing.
    void setActiveInventoryItem(InventoryItem* item) override {
        held = item;
        if (item == nullptr) sendMessage(GameMessage(HOG::GMT_ACTIVE_ITEM_CLEARED, this));
    }
    // Public so that a test can put an item in the hand directly, without sending a message.
    InventoryItem* held = nullptr;
};

// An inventory between two recorders on one dispatcher, over ten definitions that cover plain
// items, two groups, several uses and broken entries.
class InventoryTest : public ::testing::Test {
protected:
    InventoryTest() {
        allocators.createAllocators();
        // "stray" names a group that is not defined, "jar" is a group with two uses of its own,
        // the 0 of "dud" is loaded as 1 use, and the last name is cut to 63 characters.
        const std::vector<std::string> entries = {
            valueKey("name", "key"),
            valueKey("name", "amulet") + valueKey("isGroup", "1") + valueKey("maxItemsInGroupNum", "3"),
            valueKey("name", "shard1") + valueKey("partOfGroup", "amulet"),
            valueKey("name", "shard2") + valueKey("partOfGroup", "amulet"),
            valueKey("name", "oil") + valueKey("multiUseCounter", "3"),
            valueKey("name", "stray") + valueKey("partOfGroup", "nothing"),
            valueKey("name", "jar") + valueKey("isGroup", "1") + valueKey("multiUseCounter", "2"),
            valueKey("name", "bean") + valueKey("partOfGroup", "jar"),
            valueKey("name", "dud") + valueKey("multiUseCounter", "0"),
            valueKey("name", std::string(70, 'n')),
        };
        files.files().add("/items.xml", "<root><items>" + listEntries(entries) + "</items></root>",
                          "inventory_items_xml");
        definitions.load();
        dispatcher.addListener(&game);
        dispatcher.addListener(&inventory);
        dispatcher.addListener(&panel);
    }
    std::vector<std::string> list() const {
        std::vector<std::string> names;
        for (const InventoryItem* item : inventory.getItems()) names.push_back(item->name);
        return names;
    }
    // Finds the record whether the item is carried or not, so presence and counts can be checked
    // after an item has left.
    InventoryItem* item(const char* name) { return definitions.findItem(name); }

    soundtest::SoundFiles files;
    QN::EngineAllocators allocators;
    HOG::InventoryItemFactory definitions;
    HOG::GameMessageDispatcher dispatcher;
    Keeper game;
    // Takes the addresses of the definitions and of the game, so both are declared before it and
    // outlive it.
    Inventory inventory{&definitions, &game};
    Recorder panel;
};

using Names = std::vector<std::string>;

// addItem() and removeItem() return 0 when they did something and 1 when they did not. The test
// follows one group from its first member to its removal.
TEST_F(InventoryTest, GroupMembersBringTheirGroupAndLeaveWithIt) {
    EXPECT_EQ(inventory.addItem("shard1", true), 0);
    // The group is put into the list before the member that brought it.
    EXPECT_EQ(list(), (Names{"amulet", "shard1"}));
    EXPECT_EQ(item("amulet")->groupCount, 1);
    EXPECT_EQ(item("amulet")->present, 1);
    // Only the item asked for is announced; the group that came along is not.
    EXPECT_EQ(panel.heard, (Names{"1:shard1"}));
    EXPECT_EQ(game.heard, (Names{"1:shard1"}));

    EXPECT_EQ(inventory.addItem("key", false), 0);
    EXPECT_EQ(inventory.addItem("shard2", true), 0);
    // New items go to the end of the list. The group is already there, so the second shard adds to
    // its count but brings no second "amulet".
    EXPECT_EQ(list(), (Names{"amulet", "shard1", "key", "shard2"}));
    EXPECT_EQ(item("amulet")->groupCount, 2);

    // A member leaving does not lower the count.
    panel.heard.clear();
    EXPECT_EQ(inventory.removeItem("shard2"), 0);
    EXPECT_EQ(item("amulet")->groupCount, 2);
    EXPECT_EQ(inventory.addItem("shard2", false), 0);
    // The count goes up with each add of a member, so it reaches 3 although only two shards are
    // carried: shard1 once and shard2 twice.
    EXPECT_EQ(item("amulet")->groupCount, 3);

    // The group takes every member with it, then itself.
    EXPECT_EQ(inventory.removeItem("amulet"), 0);
    // The first entry is the earlier removal of shard2 alone. The other three come from removing
    // the group: its members in list order, then the group.
    EXPECT_EQ(panel.heard, (Names{"3:shard2", "3:shard1", "3:shard2", "3:amulet"}));
    EXPECT_EQ(list(), (Names{"key"}));
    EXPECT_EQ(item("amulet")->groupCount, 0);
    for (const char* name : {"amulet", "shard1", "shard2"}) EXPECT_EQ(item(name)->present, 0) << name;
}

// Each case starts with "key" as the only carried item and must leave it that way, with nothing
// sent.
TEST_F(InventoryTest, AddsThatChangeNothing) {
    inventory.addItem("key", false);
    panel.heard.clear();
    const std::string longName(70, 'n');
    // The log line carries the full 70 characters asked for, not the 63 that a record keeps.
    const std::string longNameLine = "Inventory::addItem(" + longName + ") ERROR: Item is not exists!";
    const struct {
        const char* name;
        const char* logged;  // nullptr: nothing is logged
    } cases[] = {
        {"", nullptr},
        {nullptr, nullptr},
        {"key", "Inventory::addItem(key) ERROR: Item is already exists!"},
        {"ghost", "Inventory::addItem(ghost) ERROR: Item is not exists!"},
        {"Key", "Inventory::addItem(Key) ERROR: Item is not exists!"},
        // A member of an undefined group adds nothing at all.
        {"stray", "Inventory::addItem(nothing) ERROR: Item group is not exists!"},
        // Names are kept to 63 characters: the full name is not defined.
        {longName.c_str(), longNameLine.c_str()},
    };
    for (const auto& c : cases) {
        LogCapture log;
        // A std::string must not be built from a null pointer, so the null case gets a label of
        // its own.
        std::string name = c.name != nullptr ? c.name : "(null)";
        EXPECT_EQ(inventory.addItem(c.name, true), 1) << name;
        EXPECT_EQ(log.lines(), c.logged != nullptr ? Names{c.logged} : Names{}) << name;
        EXPECT_EQ(list(), Names{"key"}) << name;
        EXPECT_TRUE(panel.heard.empty()) << name;
        EXPECT_EQ(item("stray")->present, 0);
    }
    // The cut name works, which shows that the long name failed above because of its length and
    // not because the record was missing.
    EXPECT_EQ(inventory.addItem(std::string(63, 'n').c_str(), false), 0);
}

// With three uses, "oil" is removed twice with result 0, stays carried and sends nothing. The
// third removal takes it out and sends "3:oil", and a fourth returns 1.
TEST_F(InventoryTest, UseCountsDecideWhenAnItemLeaves) {
    const struct {
        const char* name;
        int removalsToLeave;
    } cases[] = {{"oil", 3}, {"key", 1}, {"dud", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The second round would end too early if the add did not refill the uses, since the first
        // round spends them all.
        for (int round = 0; round < 2; ++round) {
            // Every add gives the item all its uses again.
            ASSERT_EQ(inventory.addItem(c.name, false), 0);
            panel.heard.clear();
            for (int i = 1; i < c.removalsToLeave; ++i) {
                EXPECT_EQ(inventory.removeItem(c.name), 0);
                EXPECT_TRUE(inventory.isItemPresent(c.name));
                EXPECT_TRUE(panel.heard.empty());
            }
            EXPECT_EQ(inventory.removeItem(c.name), 0);
            EXPECT_FALSE(inventory.isItemPresent(c.name));
            EXPECT_EQ(panel.heard, Names{std::string("3:") + c.name});
            EXPECT_EQ(inventory.removeItem(c.name), 1);
        }
    }
}

// The group is not added by name here: it comes in with its member, and that way must refill its
// uses too. The second round would otherwise start with none left.
TEST_F(InventoryTest, AGroupBroughtBackGetsItsUsesBack) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        inventory.addItem("bean", false);
        EXPECT_EQ(item("jar")->usesLeft, 2);
        // The first removal takes the member and spends one of the group's two uses.
        EXPECT_EQ(inventory.removeItem("jar"), 0);
        EXPECT_EQ(list(), Names{"jar"});
        EXPECT_EQ(inventory.removeItem("jar"), 0);
        EXPECT_TRUE(list().empty());
    }
}

// The sound goes with the notification: an add with false stays silent, and so does an add that is
// refused.
TEST_F(InventoryTest, NotifiedAddsPlayTheItemAddedSound) {
    files.add("added_ogg", soundtest::recipe("tone", 1, 4410));
    files.files().add("/sounds.xml",
                      "<root><EventSoundPlayer><Sounds><v0><eventType v=\"8\"/><filename v=\"added_ogg\"/>"
                      "</v0></Sounds></EventSoundPlayer></root>",
                      "event_sound_player_xml");
    soundtest::LoopbackDevice loopback;
    QN::SoundManager sounds;
    HOG::EventSoundPlayer player;
    // An id of 0 would mean that the sound was not found, and the queue checks below would then
    // prove nothing.
    ASSERT_NE(player.getSoundId(HOG::SoundEventType::ITEM_ADDED), 0);

    inventory.addItem("key", false);
    EXPECT_TRUE(sounds.getQueue().empty());
    inventory.addItem("shard1", true);
    ASSERT_EQ(sounds.getQueue().size(), 1u);
    // Compares the resource, so it is the sound of event 8 that was queued and not just some
    // sound.
    EXPECT_EQ(sounds.getQueue().back()->mResource, sounds.getResource(player.getSoundId(8)));
    // Already carried: no message, no sound.
    panel.heard.clear();
    EXPECT_EQ(inventory.addItem("shard1", true), 1);
    EXPECT_EQ(sounds.getQueue().size(), 1u);
    EXPECT_TRUE(panel.heard.empty());
}

// Letting go depends on what leaves the inventory, not on what was asked for: a removal that only
// spends a use leaves the hand alone.
TEST_F(InventoryTest, TheHeldItemIsLetGoWhenItOrItsGroupLeaves) {
    const struct {
        const char* held;
        const char* removed;
        bool letGo;
    } cases[] = {
        {"key", "key", true},
        {"shard1", "amulet", true},  // a member goes with its group
        {"shard1", "shard2", false},
        {"oil", "oil", false},  // a use spent, the item stays
        {"key", "ghost", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.held) + " / " + c.removed);
        // The shards bring "amulet" along, so every case starts with the same five items.
        for (const char* name : {"key", "shard1", "shard2", "oil"}) inventory.addItem(name, false);
        game.held = item(c.held);
        panel.heard.clear();
        inventory.removeItem(c.removed);
        EXPECT_EQ(game.held == nullptr, c.letGo);
        // The clearing message comes before the removal messages, so it has to be the first one
        // heard.
        const bool cleared = !panel.heard.empty() && panel.heard.front() == "4";
        EXPECT_EQ(cleared, c.letGo);
        // Empties the inventory for the next case, whatever this one removed. Removing the group
        // takes the shards, three removals use up "oil", and a removal of something already gone
        // just returns 1.
        inventory.removeItem("amulet");
        for (const char* name : {"key", "oil", "oil", "oil"}) inventory.removeItem(name);
        ASSERT_TRUE(list().empty());
    }
    // Not carried, but the held item's group: the held item goes all the same.
    game.held = item("bean");
    // Returns 1 because the jar is not carried, yet "bean" is still let go: the group of the held
    // item is compared before presence matters.
    EXPECT_EQ(inventory.removeItem("jar"), 1);
    EXPECT_EQ(game.held, nullptr);
}

// The list and the records are separate state. clear() only forgets which items are listed, so
// presence and group counts survive until the definitions are loaded again.
TEST_F(InventoryTest, ClearEmptiesTheListAndKeepsTheRecords) {
    inventory.addItem("shard1", false);
    // The list holds pointers to the records, so it is emptied before a reload gives their blocks
    // back.
    inventory.clear();
    EXPECT_TRUE(list().empty());
    EXPECT_EQ(item("amulet")->groupCount, 1);
    EXPECT_EQ(item("shard1")->present, 1);
    // A new game reloads the definitions, which resets them.
    definitions.load();
    EXPECT_EQ(definitions.findItem("shard1")->present, 0);
}

// The query itself writes a line with its answer, so scripts that ask often also write often.
TEST_F(InventoryTest, PresenceQueriesAreLogged) {
    inventory.addItem("key", false);
    LogCapture log;
    EXPECT_TRUE(inventory.isItemPresent("key"));
    EXPECT_FALSE(inventory.isItemPresent("oil"));
    EXPECT_EQ(log.lines(), (Names{"Inventory::isItemPresent(key) = true", "Inventory::isItemPresent(oil) = false"}));
}

}  // namespace
