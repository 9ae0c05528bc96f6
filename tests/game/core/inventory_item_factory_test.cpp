// Item definitions: what each entry of "inventory_items_xml" becomes, the pool's block
// order across reloads, its exhaustion, and the pictures that follow presence.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "drawing/fast_sprite.h"
#include "fatal_test.h"
#include "game_app_fixture.h"
#include "inventory_item_factory.h"
#include "log_capture.h"
#include "drawing/sprite_manager.h"
#include "texture_fixture.h"
#include "drawing/texture_manager.h"
#include "xml_test_files.h"

namespace {

using HOG::InventoryItem;
using HOG::InventoryItemFactory;

using xmltest::listEntries;
using xmltest::valueKey;

// Puts the entries where the loader looks for them: a list named items directly under root. Bodies
// without that element count as having no definitions at all.
std::string itemsFile(const std::vector<std::string>& entries) {
    return "<root><items>" + listEntries(entries) + "</items></root>";
}

class InventoryItemFactoryTest : public ::testing::Test {
protected:
    // Only replaces the file's text. The factory keeps its old records until the next load(), so a
    // test can change the file first and then watch the reload.
    void setItems(const std::vector<std::string>& entries) { env.addFile("inventory_items_xml", itemsFile(entries)); }
    // Turns each record's address into its block number in the pool. Read in list order, the
    // numbers show which block each entry was given, and so the order in which the free list
    // handed them out.
    std::vector<int32_t> blockOrder() {
        std::vector<int32_t> order;
        for (const InventoryItem* item : factory.getItems()) order.push_back(factory.getPool().indexOf(item));
        return order;
    }

    xmltest::XmlEnvironment env;
    InventoryItemFactory factory;
};

// One load covers the defaults, the limits and the duplicates: a field the entry leaves out
// becomes 0 or an empty text, except the use count, which becomes 1.
TEST_F(InventoryItemFactoryTest, EntriesBecomeRecordsInFileOrder) {
    // Seven characters more than the 63 a record keeps, so the stored name differs from the one in
    // the file.
    const std::string longName(70, 'n');
    setItems({
        valueKey("name", "key") + valueKey("id", "7") + valueKey("spriteFile", "items_lua") +
            valueKey("spriteTable", "key") + valueKey("multiUseCounter", "4"),
        valueKey("name", "amulet") + valueKey("isGroup", "1") + valueKey("maxItemsInGroupNum", "3"),
        valueKey("name", "shard") + valueKey("partOfGroup", "amulet"),
        // Counts that would keep an item forever become 1.
        valueKey("name", "zero") + valueKey("multiUseCounter", "0"),
        valueKey("name", "negative") + valueKey("multiUseCounter", "-3"),
        valueKey("name", longName) + valueKey("spriteFile", std::string(80, 'f')),
        valueKey("name", "key") + valueKey("id", "8"),
        "",
    });
    EXPECT_EQ(factory.load(), 1);
    const std::vector<InventoryItem*>& items = factory.getItems();
    // Eight entries give eight records: the second "key" and the empty entry are kept too. The
    // check must stop the test on failure, because the loop below indexes expected[] by the number
    // of items.
    ASSERT_EQ(items.size(), 8u);

    // A nullptr stands for a text that was cut. The loop then compares with 63 repeated
    // characters, 'n' for the name and 'f' for the sprite file, where the file held 70 and 80.
    const struct {
        const char* name;
        int32_t id;
        const char* spriteFile;
        const char* spriteTable;
        uint8_t isGroup;
        int32_t maxGroupCount;
        const char* groupName;
        int32_t useCount;
    } expected[] = {
        {"key", 7, "items_lua", "key", 0, 0, "", 4},
        {"amulet", 0, "", "", 1, 3, "", 1},
        {"shard", 0, "", "", 0, 0, "amulet", 1},
        {"zero", 0, "", "", 0, 0, "", 1},
        {"negative", 0, "", "", 0, 0, "", 1},
        {nullptr, 0, nullptr, "", 0, 0, "", 1},
        {"key", 8, "", "", 0, 0, "", 1},
        {"", 0, "", "", 0, 0, "", 1},
    };
    for (size_t i = 0; i < items.size(); ++i) {
        const InventoryItem& item = *items[i];
        const auto& e = expected[i];
        SCOPED_TRACE(i);
        EXPECT_STREQ(item.name, e.name != nullptr ? e.name : std::string(63, 'n').c_str());
        EXPECT_EQ(item.id, e.id);
        EXPECT_STREQ(item.spriteFile, e.spriteFile != nullptr ? e.spriteFile : std::string(63, 'f').c_str());
        EXPECT_STREQ(item.spriteTable, e.spriteTable);
        EXPECT_EQ(item.isGroup, e.isGroup);
        EXPECT_EQ(item.maxGroupCount, e.maxGroupCount);
        EXPECT_STREQ(item.groupName, e.groupName);
        EXPECT_EQ(item.useCount, e.useCount);
        // A new record has all its uses: the "key" entry with multiUseCounter 4 starts with
        // useCount 4 and usesLeft 4, while the entries with 0 and -3 start with 1 and 1.
        EXPECT_EQ(item.usesLeft, e.useCount);
        EXPECT_EQ(item.present, 0);
        EXPECT_EQ(item.groupCount, 0);
        EXPECT_EQ(item.spriteLoaded, 0);
        EXPECT_EQ(item.spriteWord, 0u);
    }
    // The first of two entries with one name is the one found; a cut name is found by
    // its kept characters only.
    EXPECT_EQ(factory.findItem("key"), items[0]);
    // The text asked for is not cut before the comparison, so 70 characters do not match the 63
    // that were stored.
    EXPECT_EQ(factory.findItem(longName.c_str()), nullptr);
    EXPECT_EQ(factory.findItem(std::string(63, 'n').c_str()), items[5]);
    // Names are compared with their case.
    EXPECT_EQ(factory.findItem("Key"), nullptr);
}

// Having nothing to read is not a failure: load() returns 1 as it does for a full file, and takes
// no block.
TEST_F(InventoryItemFactoryTest, MissingFileOrListLeavesNoDefinitions) {
    // The nullptr round must come first. It adds no file, and once a later round has added one the
    // environment keeps it, so the missing file could not be tested any more.
    const char* bodies[] = {nullptr, "<root/>", "<root><other/></root>"};
    for (const char* body : bodies) {
        if (body != nullptr) env.addFile("inventory_items_xml", body);
        // A factory of its own for each round, so that 512 free blocks show this load took none,
        // not that an earlier one was undone.
        InventoryItemFactory fresh;
        EXPECT_EQ(fresh.load(), 1);
        EXPECT_TRUE(fresh.getItems().empty());
        EXPECT_EQ(fresh.getPool().getFreeCount(), 512);
    }
    // A reload that finds nothing still gives every earlier block back.
    setItems({valueKey("name", "a")});
    factory.load();
    ASSERT_EQ(factory.getItems().size(), 1u);
    env.addFile("inventory_items_xml", "<root/>");
    factory.load();
    EXPECT_TRUE(factory.getItems().empty());
    EXPECT_EQ(factory.getPool().getFreeCount(), 512);
}

// Follows the free list through two loads and a clear. The block numbers are part of the expected
// result, so a change in the order of taking or freeing shows here.
TEST_F(InventoryItemFactoryTest, BlocksComeFromTheFreeListAndReloadResetsState) {
    EXPECT_EQ(factory.getPool().getFreeHead(), 0);
    EXPECT_EQ(factory.getPool().getFreeCount(), 512);
    setItems({valueKey("name", "a") + valueKey("multiUseCounter", "2"),
              valueKey("name", "b") + valueKey("isGroup", "1"), valueKey("name", "c")});
    factory.load();
    // A new pool hands out its blocks in rising order. Three entries take 0, 1 and 2, which leaves
    // block 3 at the head and 512 - 3 = 509 free.
    EXPECT_EQ(blockOrder(), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(factory.getPool().getFreeHead(), 3);
    EXPECT_EQ(factory.getPool().getFreeCount(), 509);

    // Changes made as play would make them, written straight into the records so that the reload
    // has something to reset.
    factory.getItems()[0]->present = 1;
    factory.getItems()[0]->usesLeft = 1;
    factory.getItems()[1]->groupCount = 5;
    // Given back in list order, the blocks come out again last freed first.
    factory.load();
    // Freeing 0, 1, 2 in turn puts each at the head, which leaves the chain 2, 1, 0, 3. The three
    // new records take the first three links, so the head is 3 again.
    EXPECT_EQ(blockOrder(), (std::vector<int32_t>{2, 1, 0}));
    EXPECT_EQ(factory.getPool().getFreeHead(), 3);
    // Looked up again after the reload: "a" now lives in block 2, and a pointer kept from before
    // would show the record of "c".
    const InventoryItem* a = factory.findItem("a");
    EXPECT_EQ(a->present, 0);
    EXPECT_EQ(a->usesLeft, 2);
    EXPECT_EQ(factory.findItem("b")->groupCount, 0);

    // A freed block's first word links the free list, as the save game stores it.
    factory.clear();
    // The list holds blocks 2, 1, 0 now, and clear() frees them in that order. Block 2 links to
    // the old head 3, block 1 to 2 and block 0 to 1, so the chain runs in rising order again.
    int32_t link = 0;
    std::memcpy(&link, factory.getPool().block(0), sizeof(link));
    EXPECT_EQ(factory.getPool().getFreeHead(), 0);
    EXPECT_EQ(link, 1);
    std::memcpy(&link, factory.getPool().block(2), sizeof(link));
    EXPECT_EQ(link, 3);
    std::memcpy(&link, factory.getPool().block(511), sizeof(link));
    // The last block has no successor; -1 ends the chain, and it is also what getFreeHead() gives
    // when nothing is free.
    EXPECT_EQ(link, -1);
}

// All 512 blocks can be used, and only the entry after them ends the load. Equal names do not
// matter here, since each entry takes its own block.
TEST_F(InventoryItemFactoryTest, TheBlockAfterTheLastIsFatal) {
    std::vector<std::string> entries(512, valueKey("name", "x"));
    setItems(entries);
    factory.load();
    EXPECT_EQ(factory.getItems().size(), 512u);
    EXPECT_EQ(factory.getPool().getFreeHead(), -1);
    // The second load first gives the 512 blocks back and then needs 513, so it is the last entry
    // that finds the list empty.
    entries.push_back(valueKey("name", "one too many"));
    setItems(entries);
    QN_EXPECT_FATAL({ factory.load(); }, "ERROR: Failed to allocate memory on pool for inventory item");
}

// Adds a real texture, a sprite manager and six definitions: two whose picture exists and four
// that fail in different ways, by an empty name or by one that leads nowhere.
class InventoryItemPictureTest : public InventoryItemFactoryTest {
protected:
    InventoryItemPictureTest() {
        // 16 by 8 pixels with four bytes each. The size matters below, since a sprite without a
        // source rectangle takes the size of its texture.
        std::vector<uint8_t> bytes(16 * 8 * 4, 0xFF);
        atlas = textures.createTexture(new RawImage(16, 8, QN::PF_RGBA, bytes), "atlas", "default");
        // The fixture's own hold on the texture; the destructor gives it back through
        // releaseTexture().
        atlas->addRef();
        env.addFile("items_lua",
                    "key = { Image0 = \"atlas\" }\nbox = { Image0 = \"atlas\", SrcRect0 = { 0, 0, 4, 4 } }");
        setItems({
            valueKey("name", "key") + valueKey("spriteFile", "items_lua") + valueKey("spriteTable", "key"),
            valueKey("name", "box") + valueKey("spriteFile", "items_lua") + valueKey("spriteTable", "box"),
            valueKey("name", "no table") + valueKey("spriteFile", "items_lua"),
            valueKey("name", "no file") + valueKey("spriteTable", "key"),
            valueKey("name", "lost table") + valueKey("spriteFile", "items_lua") + valueKey("spriteTable", "lost"),
            valueKey("name", "lost file") + valueKey("spriteFile", "nowhere_lua") + valueKey("spriteTable", "key"),
        });
        factory.load();
    }
    // The factory belongs to the base class, so it is destroyed after the sprite and texture
    // managers declared here. Its pictures have to go back first, while both managers still exist.
    ~InventoryItemPictureTest() override {
        factory.clear();
        textures.releaseTexture(atlas);
    }
    InventoryItem* item(const char* name) { return factory.findItem(name); }

    QN::TextureManager textures;
    QN::Texture* atlas = nullptr;
    QN::SpriteManager<QN::FastSprite> sprites;
};

TEST_F(InventoryItemPictureTest, PicturesFollowPresenceAndMissingOnesAreOnlyLogged) {
    // load() leaves every item absent, and updateSprites() loads pictures for present items only.
    for (InventoryItem* i : factory.getItems()) i->present = 1;
    LogCapture log;
    factory.updateSprites();
    // An item with an empty sprite file or table is passed over without a word. Only a file or
    // table that is named but cannot be loaded gets a line.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"ERROR: Failed to load sprite items_lua lost",
                                                     "ERROR: Failed to load sprite nowhere_lua key"}));
    EXPECT_EQ(sprites.getSpriteCount(), 2u);
    ASSERT_NE(factory.getSprite(item("key")), nullptr);
    // "key" names no source rectangle and shows the whole 16 by 8 atlas; "box" cuts out 4 by 4.
    EXPECT_EQ(factory.getSprite(item("key"))->getSize(), QN::Vector2<float>(16, 8));
    EXPECT_EQ(factory.getSprite(item("box"))->getSize(), QN::Vector2<float>(4, 4));
    for (const char* name : {"no table", "no file", "lost table", "lost file"}) {
        EXPECT_EQ(item(name)->spriteLoaded, 0) << name;
        EXPECT_EQ(factory.getSprite(item(name)), nullptr) << name;
    }
    EXPECT_EQ(item("key")->spriteLoaded, 1);
    // The picture is reached through getSprite(); the record's spriteWord stays 0 even while a
    // picture is loaded.
    EXPECT_EQ(item("key")->spriteWord, 0u);

    // A loaded picture is kept, not loaded again.
    QN::FastSprite* kept = factory.getSprite(item("key"));
    factory.updateSprites();
    EXPECT_EQ(factory.getSprite(item("key")), kept);
    EXPECT_EQ(sprites.getSpriteCount(), 2u);

    item("key")->present = 0;
    factory.updateSprites();
    EXPECT_EQ(item("key")->spriteLoaded, 0);
    EXPECT_EQ(factory.getSprite(item("key")), nullptr);
    // The old pointer is only used as an address here, since the manager no longer owns that
    // sprite.
    EXPECT_FALSE(sprites.ownsSprite(kept));
    EXPECT_EQ(sprites.getSpriteCount(), 1u);

    // Drops the pictures but leaves presence alone, so the next updateSprites() brings back "box",
    // the one present item that has a picture.
    factory.releaseSprites();
    EXPECT_EQ(sprites.getSpriteCount(), 0u);
    EXPECT_EQ(item("box")->spriteLoaded, 0);
    EXPECT_EQ(item("box")->present, 1);

    // A reload gives every picture back with the blocks.
    factory.updateSprites();
    EXPECT_EQ(sprites.getSpriteCount(), 1u);
    factory.load();
    EXPECT_EQ(sprites.getSpriteCount(), 0u);
}

// The demo's own definitions from the built media: every item loads with its picture.
class DemoInventoryItemsTest : public testsupport::GameAppTest {};

// Checks the shipped definitions against their media, so a renamed sprite table or a missing image
// shows up as a log line or a null sprite.
TEST_F(DemoInventoryItemsTest, EveryDemoItemHasItsPicture) {
    InventoryItemFactory demo;
    demo.load();
    std::vector<std::string> names;
    for (const InventoryItem* item : demo.getItems()) names.push_back(item->name);
    // The comparison includes the order, which is that of the entries in the file.
    EXPECT_EQ(names, (std::vector<std::string>{"key", "oil_can", "amulet", "amulet_half_left", "amulet_half_right"}));
    EXPECT_EQ(demo.findItem("oil_can")->useCount, 3);
    EXPECT_EQ(demo.findItem("amulet")->isGroup, 1);
    // The group's limit of 2 matches its two halves in the list above.
    EXPECT_EQ(demo.findItem("amulet")->maxGroupCount, 2);
    EXPECT_STREQ(demo.findItem("amulet_half_right")->groupName, "amulet");

    LogCapture log;
    for (InventoryItem* item : demo.getItems()) item->present = 1;
    demo.updateSprites();
    EXPECT_EQ(log.lines(), std::vector<std::string>{});
    for (const InventoryItem* item : demo.getItems()) {
        ASSERT_NE(demo.getSprite(item), nullptr) << item->name;
        EXPECT_EQ(demo.getSprite(item)->getSize(), QN::Vector2<float>(64, 64)) << item->name;
    }
    demo.clear();
}

}  // namespace
