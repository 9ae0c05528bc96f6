// The save game on a small world of its own: the file's sizes and fields, what a load puts
// back (triggers at their addresses, the journal, items in record order, the view stack
// without close-ups on top, the extensions' flags, the cut scene), every kind of damage
// answered as damage with the file kept, and a full disk at any byte of a save.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <typeinfo>
#include <vector>

#include "game.h"
#include "game_state/triggers.h"
#include "game_state/view_extension.h"
#include "inventory.h"
#include "inventory_item_factory.h"
#include "log_capture.h"
#include "save_game_records.h"
#include "save_game_world.h"
#include "save_load_game_progress_system.h"
#include "scene_state_journal.h"
#include "user_file.h"

namespace {

namespace Saves = HOG::SaveLoadGameProgressSystem;

using Bytes = std::string;

// The header before this is 4 bytes of version and 8 of checksum, 12 in all. The trigger section
// opens with the head of its free list, then come 2048 blocks of 768 bytes: 4 + 2048 * 768 =
// 1572868, which puts the journal at 1572880. These offsets follow the file format, so a section
// that changes its size has to be changed here as well.
constexpr size_t kTriggers = 12;
constexpr size_t kTriggerBlocks = kTriggers + 4;
constexpr size_t kTriggerBlockSize = 768;
constexpr size_t kJournal = kTriggers + 1572868;

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

uint8_t* at(Bytes& bytes, size_t offset) { return reinterpret_cast<uint8_t*>(&bytes[offset]); }
int32_t wordAt(const Bytes& bytes, size_t offset) {
    return HOG::getSaveI32(reinterpret_cast<const uint8_t*>(bytes.data()) + offset);
}
void putWord(Bytes& bytes, size_t offset, int32_t value) { HOG::putSaveI32(at(bytes, offset), value); }

// Lets a test damage a section and still get past the checksum to the checks behind it. The 64-bit
// sum runs over what follows the 12-byte header, its low half stored at offset 4 and its high half
// at 8. The file must hold at least the header: with 11 bytes the unsigned length would wrap
// round.
void fixChecksum(Bytes& bytes) {
    const uint64_t sum =
        Saves::computeChecksum(at(bytes, Saves::kHeaderSize), static_cast<int>(bytes.size() - Saves::kHeaderSize));
    HOG::putSaveU32(at(bytes, 4), static_cast<uint32_t>(sum));
    HOG::putSaveU32(at(bytes, 8), static_cast<uint32_t>(sum >> 32));
}

// Where each section of a file starts, read from its counts.
struct Layout {
    size_t items, arena, stack, notebook, extensions, cutScene;
};
// Each offset builds on the one before, so the order of the lines matters. A journal record takes
// 84 bytes and the file holds every slot of the capacity, not only the count: 1024 slots add 86016
// bytes. The item section is 4 + 512 * 284 = 145412. The notebook is taken as its bare page count,
// so the offsets after it are right only for a file without notebook pages.
Layout layoutOf(const Bytes& bytes) {
    Layout layout;
    layout.items = kJournal + 8 + 84 * static_cast<size_t>(wordAt(bytes, kJournal + 4));
    layout.arena = layout.items + 145412;
    layout.stack = layout.arena + 4096;
    layout.notebook = layout.stack + 4 + 4 * static_cast<size_t>(wordAt(bytes, layout.stack));
    layout.extensions = layout.notebook + 4;
    layout.cutScene = layout.extensions + 4 + 16 * static_cast<size_t>(wordAt(bytes, layout.extensions));
    return layout;
}

std::vector<std::string> names(const std::vector<HOG::InventoryItem*>& items) {
    std::vector<std::string> out;
    for (const HOG::InventoryItem* item : items) out.push_back(item->name);
    return out;
}

class SaveGameTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mWorld.made()); }
    HOG::Game& game() { return mWorld.game(); }
    // Saved, checked, and the bytes of the file.
    Bytes save() {
        // These checks do not abort, since a fatal assertion cannot stand in a function that
        // returns a value; after a failed save the caller still gets whatever file is there.
        EXPECT_EQ(Saves::saveGame(), 0);
        EXPECT_EQ(Saves::checkSaveGame(), 0);
        return readFile(mWorld.savePath());
    }
    // A fresh game, then the file loaded into it.
    int reload() {
        // The reset comes first, so what a test finds afterwards was put back by the load and did
        // not merely survive from before. A caller that needs the load to succeed has to assert
        // the 0 itself.
        game().startNewGame();
        return Saves::loadGame();
    }

    savetest::SaveGameWorld mWorld;
};

TEST(SaveGameFile, ANewGameFileHasTheHeaderTheSectionsAndTheirSizes) {
    {
        // Without extensions and journal records, one view on the stack.
        savetest::SaveGameWorld plain(false);
        ASSERT_TRUE(plain.made());
        plain.game().startNewGame();
        plain.setStack({"location01"});
        EXPECT_EQ(Saves::saveGame(), 0);
        const Bytes file = readFile(plain.savePath());
        // 12 of header, 1572868 of triggers, 8 of journal, 145412 of items, 4096 of arena, 8 for a
        // stack of one, 4 and 4 for the empty notebook and extensions, and 263 for the cut scene
        // add up to 1722675.
        ASSERT_EQ(file.size(), 1722675u);
        EXPECT_EQ(plain.savePath(), plain.folder() + "savegame0.sav");
        EXPECT_EQ(wordAt(file, 0), 94);
        const uint64_t sum = Saves::computeChecksum(reinterpret_cast<const uint8_t*>(file.data()) + 12,
                                                    static_cast<int>(file.size() - 12));
        EXPECT_EQ(static_cast<uint32_t>(wordAt(file, 4)), static_cast<uint32_t>(sum));
        EXPECT_EQ(static_cast<uint32_t>(wordAt(file, 8)), static_cast<uint32_t>(sum >> 32));
        // An empty journal is its two counts; the stack names location01; no notebook
        // pages, no extensions, no cut scene.
        EXPECT_EQ(wordAt(file, kJournal), 0);
        EXPECT_EQ(wordAt(file, kJournal + 4), 0);
        const Layout layout = layoutOf(file);
        EXPECT_EQ(wordAt(file, layout.stack), 1);
        EXPECT_EQ(wordAt(file, layout.stack + 4), 1);
        EXPECT_EQ(wordAt(file, layout.notebook), 0);
        EXPECT_EQ(wordAt(file, layout.extensions), 0);
        EXPECT_EQ(wordAt(file, layout.cutScene), 0);
        EXPECT_EQ(layout.cutScene + 263, file.size());
        // The three items in records 0 to 2, the free list on from record 3.
        EXPECT_EQ(wordAt(file, layout.items), 3);
        EXPECT_EQ(wordAt(file, layout.items + 4), 10);
        EXPECT_STREQ(file.c_str() + layout.items + 8, "a");
        EXPECT_EQ(wordAt(file, layout.items + 4 + 3 * 284), 4);
    }
    // A null pointer gives 0 whatever the length. Below, unsigned bytes are added: 255 + 255 + 1 =
    // 511, where signed ones would give -1.
    EXPECT_EQ(Saves::computeChecksum(nullptr, 4), 0u);
    const uint8_t ones[3] = {255, 255, 1};
    EXPECT_EQ(Saves::computeChecksum(ones, 3), 511u);
    EXPECT_EQ(Saves::computeChecksum(ones, 0), 0u);
}

TEST_F(SaveGameTest, AJournalOf1025RecordsTakes2048Slots) {
    mWorld.playIntoTheStory();
    HOG::SceneStateJournal& journal = *game().getSceneStateJournal();
    // Starts from the records the story already made. Each new name differs, so none replaces
    // another and the count climbs to 1025, one more than 1024 slots hold.
    for (int i = journal.getCount(); i < 1025; ++i) {
        journal.add(
            HOG::SceneStateRecord::make(5, HOG::SceneStateRecord::kEnable, ("node" + std::to_string(i)).c_str(), true));
    }
    ASSERT_EQ(journal.getCount(), 1025);
    const Bytes file = save();
    EXPECT_EQ(wordAt(file, kJournal), 1025);
    EXPECT_EQ(wordAt(file, kJournal + 4), 2048);
    // One extension, three views on the stack.
    EXPECT_EQ(file.size(), 1722675u + 2048u * 84u + 8u + 16u);
}

TEST_F(SaveGameTest, TriggerBlocksHoldTheClassIndexAndTheFieldsAtTheirOffsets) {
    mWorld.playIntoTheStory();
    const Bytes file = save();
    // The blocks in the order the views built their triggers.
    struct Case {
        int block;
        int32_t classIndex, viewId, triggerId;
    };
    // The class indices are those of the registration table: 0 animation, 1 area, 2 HOS item, 3
    // item, 4 transition, 5 trigger object. Block 5, for example, must hold an item trigger with
    // id 2 in view 3, and starts at 16 + 5 * 768 = 3856.
    for (const Case& c : {Case{0, 4, 1, 1}, Case{1, 1, 2, 1}, Case{2, 4, 2, 2}, Case{3, 0, 2, 3}, Case{4, 5, 3, 1},
                          Case{5, 3, 3, 2}, Case{6, 2, 3, 3}}) {
        SCOPED_TRACE(c.block);
        const size_t block = kTriggerBlocks + kTriggerBlockSize * static_cast<size_t>(c.block);
        EXPECT_EQ(wordAt(file, block), c.classIndex);
        EXPECT_EQ(wordAt(file, block + 4), c.viewId);
        EXPECT_EQ(wordAt(file, block + 8), c.triggerId);
    }
    // Seven blocks, 0 to 6, are in use, so the free list begins at 7.
    EXPECT_EQ(wordAt(file, kTriggers), 7);
    const size_t passage = kTriggerBlocks + kTriggerBlockSize * 2;
    EXPECT_EQ(wordAt(file, passage + 32), 0);
    EXPECT_EQ(wordAt(file, passage + 36), 1);
    EXPECT_EQ(wordAt(file, passage + 44), 7);
    EXPECT_STREQ(file.c_str() + passage + 128, "forest");
    EXPECT_EQ(file[passage + 192], 1);
    EXPECT_EQ(wordAt(file, passage + 260), 1);
    const size_t item = kTriggerBlocks + kTriggerBlockSize * 5;
    EXPECT_STREQ(file.c_str() + item + 128, "b");
    EXPECT_EQ(wordAt(file, item + 256), 1);
    EXPECT_STREQ(file.c_str() + item + 388, "NEED_KEY");
    EXPECT_EQ(wordAt(file, item + 456), 12);
    EXPECT_EQ(wordAt(file, item + 592), -1);
    const size_t coin = kTriggerBlocks + kTriggerBlockSize * 6;
    EXPECT_STREQ(file.c_str() + coin + 128, "coin");
    EXPECT_EQ(wordAt(file, coin + 192), 0);
    EXPECT_EQ(wordAt(file, coin + 200), -1);
    EXPECT_EQ(wordAt(file, coin + 204), 2);
    EXPECT_EQ(wordAt(file, coin + 208), 3);
    EXPECT_EQ(wordAt(file, coin + 268), 2);
    EXPECT_STREQ(file.c_str() + kTriggerBlocks + kTriggerBlockSize + 56, "glow");
    // Free blocks link on to the end of the pool.
    EXPECT_EQ(wordAt(file, kTriggerBlocks + kTriggerBlockSize * 7), 8);
    EXPECT_EQ(wordAt(file, kTriggerBlocks + kTriggerBlockSize * 2047), -1);
}

TEST_F(SaveGameTest, ALoadPutsTheGameBackAsItWasSaved) {
    mWorld.playIntoTheStory();
    // A queued addition of an item is part of the snapshot.
    game().getTriggerWorld().addItem("b");
    // The addition is still waiting here, so the save has to take it from the queue and not from
    // the inventory.
    ASSERT_FALSE(game().getInventory().isItemPresent("b"));
    mWorld.setStack({"location01", "town"});
    LogCapture log;
    const Bytes first = save();
    EXPECT_EQ(first[layoutOf(first).items + 4 + 284 + 196], 1);
    bool timed = false;
    for (const std::string& line : log.lines())
        timed |= line.rfind("savegame in ", 0) == 0 && line.find(" msec") != std::string::npos;
    EXPECT_TRUE(timed);
    // Both pointers are taken before the reload and used after it. That works only because a load
    // fills the blocks in place; a pool rebuilt elsewhere would leave them dangling.
    HOG::IBaseAreaTrigger* passage = mWorld.trigger("town", 2);
    auto* coin = dynamic_cast<HOG::HOSItemTrigger*>(mWorld.trigger("desk", 3));
    ASSERT_NE(coin, nullptr);

    ASSERT_EQ(reload(), 0);
    // The same objects at the same addresses, still of their classes, with the saved fields.
    EXPECT_EQ(mWorld.trigger("town", 2), passage);
    EXPECT_EQ(passage->getType(), static_cast<int32_t>(HOG::TriggerType::TT_TRANSITION));
    EXPECT_TRUE(passage->isDead());
    EXPECT_FALSE(passage->isEnabled());
    EXPECT_EQ(passage->getState(1), 7);
    EXPECT_EQ(mWorld.trigger("town", 3)->getCursorType(), 3);
    EXPECT_EQ(mWorld.trigger("desk", 1)->getCenter().x, 12.5f);
    EXPECT_EQ(coin->getRelatedCount(), 2);
    EXPECT_EQ(coin->getRelated(1), 3);
    EXPECT_EQ(coin->getType(), static_cast<int32_t>(HOG::TriggerType::TT_HOS_ITEM));
    // The items carried, in record order; the queued one among them.
    EXPECT_EQ(names(game().getInventory().getItems()), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(names(game().getItemDefinitions().getItems()), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(game().getItemDefinitions().findItem("b")->usesLeft, 2);
    // The journal, the view states, the extension's flags and the stack.
    const HOG::SceneStateJournal& journal = *game().getSceneStateJournal();
    ASSERT_EQ(journal.getCount(), 2);
    EXPECT_EQ(journal.getCapacity(), 1024);
    EXPECT_STREQ(journal.getRecord(1).name, "lid");
    EXPECT_EQ(journal.getRecord(1).nameHash, HOG::sceneNodeNameHash("lid"));
    // The load must leave the guard down, or the journal would go on refusing records equal to
    // those it holds.
    EXPECT_EQ(journal.getReplayGuard(), 0);
    EXPECT_EQ(mWorld.slot("town", 0), 1);
    EXPECT_EQ(mWorld.slot("desk", 2), -5);
    const HOG::IViewExtension* extension = mWorld.view("desk")->getExtension();
    EXPECT_EQ(extension->mSuspendable, 1);
    EXPECT_EQ(extension->mFinished, 1);
    EXPECT_EQ(extension->mSuspended, 0);
    EXPECT_EQ(mWorld.stack(), (std::vector<std::string>{"location01", "town"}));
    EXPECT_TRUE(mWorld.view("town")->isActivationPending());
    EXPECT_EQ(mWorld.view("town")->getVisitCount(), 1);
    // Saved again, the file is the same byte for byte.
    EXPECT_EQ(save(), first);
}

TEST_F(SaveGameTest, CloseUpsOnTopOfTheStackAreNotRestored) {
    struct Case {
        std::vector<const char*> saved;
        std::vector<std::string> loaded;
    };
    // Close-ups are taken off from the top until another kind of view is found or a single view is
    // left. Town, desk, drawer loses two; desk, drawer keeps the desk although it is a close-up;
    // in the last case forest stops it at once, so the desk in the middle stays.
    for (const Case& c :
         {Case{{"town", "desk", "drawer"}, {"town"}}, Case{{"desk", "drawer"}, {"desk"}},
          Case{{"location01", "town", "desk", "town", "forest"}, {"location01", "town", "desk", "town", "forest"}}}) {
        game().startNewGame();
        mWorld.setStack(c.saved);
        EXPECT_EQ(Saves::saveGame(), 0);
        ASSERT_EQ(reload(), 0);
        EXPECT_EQ(mWorld.stack(), c.loaded);
    }
}

TEST_F(SaveGameTest, ACutSceneThatWasPlayingStartsAgainInViewMode) {
    game().startNewGame();
    mWorld.setStack({"town"});
    HOG::CutSceneSaveState playing;
    std::strcpy(playing.name, "cut_intro_xml");
    playing.viewId = 2;
    game().restoreCutSceneSaveState(playing);
    game().mMode = HOG::Game::kModeCutScene;
    const Bytes file = save();
    const Layout layout = layoutOf(file);
    EXPECT_EQ(wordAt(file, layout.cutScene), 1);
    EXPECT_STREQ(file.c_str() + layout.cutScene + 4, "cut_intro_xml");
    EXPECT_EQ(wordAt(file, layout.cutScene + 4 + 255), 2);

    // Wiped along with the flag, so that the name and view id checked below can only come from the
    // file.
    game().restoreCutSceneSaveState(HOG::CutSceneSaveState());
    game().mRestoreCutScene = 0;
    ASSERT_EQ(reload(), 0);
    // The load does not go back into cut-scene mode: it returns to the views and leaves the
    // restart to the flag.
    EXPECT_EQ(game().mMode, HOG::Game::kModeViews);
    EXPECT_EQ(game().mRestoreCutScene, 1);
    EXPECT_STREQ(game().getCutSceneSaveState().name, "cut_intro_xml");
    EXPECT_EQ(game().getCutSceneSaveState().viewId, 2);
}

TEST_F(SaveGameTest, NotebookRecordsThatCannotBePlacedAreLoggedAndSkipped) {
    game().startNewGame();
    mWorld.setStack({"town"});
    Bytes file = save();
    const Layout layout = layoutOf(file);
    // Two pages: "letter" and an unterminated 128-character id on the first, none on the second.
    Bytes pages(4 + 12 + 2 * 128 + 12, '\0');
    // Each page is a 12-byte head with its count of ids first, followed by 128 bytes per id. So
    // the first page's count is at 4 and its ids at 16 and 144; the second page is 12 zero bytes,
    // and the whole takes 284.
    HOG::putSaveI32(at(pages, 0), 2);
    HOG::putSaveI32(at(pages, 4), 2);
    std::memcpy(&pages[16], "letter", 6);
    std::memset(&pages[16 + 128], 'x', 128);
    // Takes the place of the 4-byte count of zero. The sections behind move by 280 bytes, so the
    // layout read before no longer fits them.
    file.replace(layout.notebook, 4, pages);
    fixChecksum(file);
    writeFile(mWorld.savePath(), file);
    LogCapture log;
    // Still 0: an id that cannot be found costs its own record and not the load.
    ASSERT_EQ(reload(), 0);
    EXPECT_TRUE(log.contains("ERROR: Can't find notebook record 'letter' for loading!"));
    // With no terminator in its 128 bytes, the id is cut to 127 characters and does not run on
    // into the next page.
    EXPECT_TRUE(log.contains("ERROR: Can't find notebook record '" + std::string(127, 'x') + "' for loading!"));
    EXPECT_EQ(mWorld.stack(), (std::vector<std::string>{"town"}));
}

TEST_F(SaveGameTest, EveryKindOfDamageIsAnsweredAsDamageAndTheFileIsKeptAside) {
    mWorld.playIntoTheStory();
    const Bytes good = save();
    const Layout layout = layoutOf(good);
    const size_t firstFree = kTriggerBlocks + kTriggerBlockSize * 7;
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        bool fix;  // the checksum made right again after the damage
        // The expected answer of checkSaveGame: 1 for a short file, a wrong version or a wrong
        // checksum, 0 for damage inside the sections, which the load has to find.
        int check;
    };
    // In the good file the free head is 7 and block 7 links to 8. A link of 7 points to itself,
    // 2048 is one past the last block, a head of 6 is a block in use, and a head of 8 leaves block
    // 7 neither used nor free. A capacity of 1 << 30 tests the arithmetic: times 84 it would wrap
    // to 0 in 32 bits and seem to fit. Files of 4 and 11 bytes have no room for a checksum, so
    // theirs is not made right again.
    const std::vector<Case> cases = {
        {"a bit flipped after the header", [](Bytes& b) { b[12] ^= 1; }, false, 1},
        {"a bit flipped in the last byte", [](Bytes& b) { b.back() ^= 0x80; }, false, 1},
        {"a bit flipped in the checksum", [](Bytes& b) { b[9] ^= 4; }, false, 1},
        {"version 93", [](Bytes& b) { putWord(b, 0, 93); }, true, 1},
        {"4 bytes", [](Bytes& b) { b.resize(4); }, false, 1},
        {"11 bytes", [](Bytes& b) { b.resize(11); }, false, 1},
        {"class index 6", [](Bytes& b) { putWord(b, kTriggerBlocks, 6); }, true, 0},
        {"class index 255", [](Bytes& b) { putWord(b, kTriggerBlocks, 255); }, true, 0},
        {"class index -1", [](Bytes& b) { putWord(b, kTriggerBlocks, -1); }, true, 0},
        {"another class than the pool's", [](Bytes& b) { putWord(b, kTriggerBlocks, 3); }, true, 0},
        {"a free-list cycle", [=](Bytes& b) { putWord(b, firstFree, 7); }, true, 0},
        {"a free-list link past the pool", [=](Bytes& b) { putWord(b, firstFree, 2048); }, true, 0},
        {"a free head past the pool", [](Bytes& b) { putWord(b, kTriggers, 4096); }, true, 0},
        {"the free head on a used block", [](Bytes& b) { putWord(b, kTriggers, 6); }, true, 0},
        {"a free block used", [=](Bytes& b) { putWord(b, kTriggers, 8); }, true, 0},
        {"another trigger id", [](Bytes& b) { putWord(b, kTriggerBlocks + 8, 9); }, true, 0},
        {"an item free list in a cycle", [=](Bytes& b) { putWord(b, layout.items + 4 + 3 * 284, 3); }, true, 0},
        {"a journal count above its capacity", [](Bytes& b) { putWord(b, kJournal, 1025); }, true, 0},
        {"a journal capacity beyond the file", [](Bytes& b) { putWord(b, kJournal + 4, 1 << 30); }, true, 0},
        {"a stack of 6", [=](Bytes& b) { putWord(b, layout.stack, 6); }, true, 0},
        {"an empty stack", [=](Bytes& b) { putWord(b, layout.stack, 0); }, true, 0},
        {"an unknown view on the stack", [=](Bytes& b) { putWord(b, layout.stack + 8, 99); }, true, 0},
        {"a notebook page count beyond the file", [=](Bytes& b) { putWord(b, layout.notebook, 1 << 28); }, true, 0},
        {"an extension of an unknown view", [=](Bytes& b) { putWord(b, layout.extensions + 4, 99); }, true, 0},
        {"an extension on a view without one", [=](Bytes& b) { putWord(b, layout.extensions + 4, 2); }, true, 0},
        {"extensions beyond the file", [=](Bytes& b) { putWord(b, layout.extensions, 1000); }, true, 0},
        {"a cut-scene mode of 2", [=](Bytes& b) { putWord(b, layout.cutScene, 2); }, true, 0},
        {"the file cut short", [](Bytes& b) { b.resize(b.size() - 1); }, true, 0},
        {"a byte past the sections", [](Bytes& b) { b.push_back('\0'); }, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes damaged = good;
        c.damage(damaged);
        if (c.fix) fixChecksum(damaged);
        writeFile(mWorld.savePath(), damaged);
        // Asked before the load, because a refused load moves the file away from this path.
        EXPECT_EQ(Saves::checkSaveGame(), c.check);
        const int loaded = reload();
        EXPECT_TRUE(loaded == 1 || loaded < 0) << loaded;
        // The old file is kept aside as it was; the caller's new game plays on.
        EXPECT_FALSE(HOG::userFileExists(mWorld.savePath()));
        // Each case must find its own file here, so the copy kept aside from the case before has
        // to be replaced.
        EXPECT_TRUE(readFile(mWorld.savePath() + ".damaged") == damaged);
        game().startNewGame();
        game().openView("location01");
        EXPECT_EQ(mWorld.stack(), (std::vector<std::string>{"location01"}));
    }
    // Nothing to open: 2 and 1.
    std::filesystem::remove(mWorld.savePath());
    // For the check, 2 means that there is no file and 1 that it is damaged; the load answers a
    // missing file with 1.
    EXPECT_EQ(Saves::checkSaveGame(), 2);
    EXPECT_EQ(reload(), 1);
}

TEST(SaveGameFile, WithoutACreatedProfileNothingIsWrittenOrRead) {
    // The second argument leaves the profile uncreated, so there is no path to save under: saving
    // and loading answer 1 and the check answers 2, as for a missing file.
    savetest::SaveGameWorld placeholder(true, false);
    ASSERT_TRUE(placeholder.made());
    placeholder.game().startNewGame();
    placeholder.setStack({"town"});
    ASSERT_EQ(Saves::getSaveGamePath(), "");
    EXPECT_EQ(Saves::saveGame(), 1);
    EXPECT_EQ(Saves::checkSaveGame(), 2);
    EXPECT_EQ(Saves::loadGame(), 1);
    EXPECT_FALSE(std::filesystem::exists(placeholder.folder() + "savegame0.sav"));
}

TEST_F(SaveGameTest, AFullDiskAtAnyByteLeavesTheOldFileWhole) {
    game().startNewGame();
    mWorld.setStack({"town"});
    const Bytes old = save();
    // The game moves on after the first save, so the old and the wanted bytes differ and a partly
    // replaced file could not pass for the old one.
    mWorld.playIntoTheStory();
    std::unique_ptr<unsigned char[]> wanted;
    size_t size = 0;
    ASSERT_TRUE(Saves::buildSaveGame(&wanted, &size));
    // First around the 12-byte header and at 4096 bytes, then about 97 cuts spread over the file,
    // then the start of the 263-byte cut scene and the very last byte.
    std::vector<long long> limits = {0, 1, 11, 12, 13, 4095, 4096};
    for (size_t n = 8191; n < size; n += size / 97) limits.push_back(static_cast<long long>(n));
    for (long long n : {size - 263, size - 1}) limits.push_back(n);
    LogCapture log;
    for (long long limit : limits) {
        SCOPED_TRACE(limit);
        // The third field lets that many bytes be written before the disk counts as full.
        HOG::setUserFileFaults(HOG::UserFileFaults{0, 0, limit});
        EXPECT_EQ(Saves::saveGame(), 1);
        HOG::setUserFileFaults(HOG::UserFileFaults{});
        EXPECT_EQ(readFile(mWorld.savePath()), old);
        EXPECT_EQ(Saves::checkSaveGame(), 0);
    }
    EXPECT_TRUE(
        log.contains("Cannot write the player file " + mWorld.savePath() + ": No space left on device (writing)"));
    // No temporary file stays behind, and the game goes on to save in full.
    for (const auto& entry : std::filesystem::directory_iterator(mWorld.folder())) {
        // The save itself ends in .sav with no dot after it and passes; a copy set aside as
        // damaged would match, so this also shows that the old file was never taken for a bad one.
        EXPECT_EQ(entry.path().filename().string().find(".sav."), std::string::npos) << entry.path();
    }
    // Exactly the file's size is enough, while one byte less failed above.
    HOG::setUserFileFaults(HOG::UserFileFaults{0, 0, static_cast<long long>(size)});
    EXPECT_EQ(Saves::saveGame(), 0);
    HOG::setUserFileFaults(HOG::UserFileFaults{});
    EXPECT_EQ(readFile(mWorld.savePath()), Bytes(reinterpret_cast<const char*>(wanted.get()), size));
}

TEST(VtblDB, TheSixTriggerClassesTakeTheirFixedIndicesOnce) {
    // A save stores these indices in front of its used trigger blocks, so the order of
    // registration is part of the format: with classes moved, existing files would name the wrong
    // ones. The second call must add nothing.
    HOG::VtblDB table;
    table.registerTriggerClasses();
    table.registerTriggerClasses();
    ASSERT_EQ(table.getCount(), 6);
    EXPECT_EQ(*table.getIdentity(0), typeid(HOG::AnimationTrigger));
    EXPECT_EQ(*table.getIdentity(1), typeid(HOG::AreaTrigger));
    EXPECT_EQ(*table.getIdentity(2), typeid(HOG::HOSItemTrigger));
    EXPECT_EQ(*table.getIdentity(3), typeid(HOG::ItemTrigger));
    EXPECT_EQ(*table.getIdentity(4), typeid(HOG::TransitionTrigger));
    EXPECT_EQ(*table.getIdentity(5), typeid(HOG::TriggerObject));
    EXPECT_EQ(table.getIdentity(6), nullptr);
    EXPECT_EQ(table.indexOf(typeid(int)), -1);
    // An in-place constructor builds its class in a raw block.
    alignas(std::max_align_t) unsigned char block[768];
    // Filled with nonzero bytes, so that a field the constructor leaves alone would not read as 0
    // by luck. The array is as large as a block of the trigger pool.
    std::memset(block, 0xAB, sizeof(block));
    table.getConstructor(4)->construct(block);
    auto* built = reinterpret_cast<HOG::IBaseAreaTrigger*>(block);
    EXPECT_EQ(built->getType(), static_cast<int32_t>(HOG::TriggerType::TT_TRANSITION));
    EXPECT_EQ(built->getCenter().x, 0.0f);
    EXPECT_EQ(built->getSize().y, 0.0f);
    EXPECT_EQ(table.indexOfObject(*built), 4);
    // Built in place, so its destructor has to be called by hand; the memory is the array's and
    // must not be deleted.
    built->~IBaseAreaTrigger();
}

}  // namespace
