// Feeds mutated save games to the save reader. The input changes a file that a small world
// wrote in the middle of its story: byte 0 holds flags (1: leave the checksum as the
// changes left it; 2: the rest of the input is the whole file instead), bytes 1 to 4 a
// length to cut the file to (0 keeps it), then changes of five bytes each: a file offset
// (little-endian, taken modulo the length) and the byte to put there. Whatever the file
// holds, the reader answers and the game it leaves starts a new game.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_target.h"
#include "game.h"
#include "inventory.h"
#include "inventory_item_factory.h"
#include "save_game_records.h"
#include "save_game_world.h"
#include "save_load_game_progress_system.h"
#include "scene_state_journal.h"

namespace {

namespace Saves = HOG::SaveLoadGameProgressSystem;

constexpr uint8_t kKeepChecksum = 1;
constexpr uint8_t kWholeFile = 2;

const std::string& goldenFile() {
    static const std::string golden = [] {
        savetest::SaveGameWorld world;
        world.playIntoTheStory();
        std::unique_ptr<unsigned char[]> bytes;
        size_t size = 0;
        if (!world.made() || !Saves::buildSaveGame(&bytes, &size)) return std::string();
        return std::string(reinterpret_cast<const char*>(bytes.get()), size);
    }();
    return golden;
}

std::string mutatedFile(const uint8_t* data, size_t size) {
    if (size >= 1 && (data[0] & kWholeFile) != 0) return std::string(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string file = goldenFile();
    if (size >= 5) {
        const uint32_t length = HOG::getSaveU32(data + 1);
        if (length != 0 && length < file.size()) file.resize(length);
    }
    for (size_t at = 5; at + 5 <= size && !file.empty(); at += 5) {
        file[HOG::getSaveU32(data + at) % file.size()] = static_cast<char>(data[at + 4]);
    }
    if ((size < 1 || (data[0] & kKeepChecksum) == 0) && file.size() >= Saves::kHeaderSize) {
        auto* bytes = reinterpret_cast<unsigned char*>(&file[0]);
        const uint64_t sum =
            Saves::computeChecksum(bytes + Saves::kHeaderSize, static_cast<int>(file.size() - Saves::kHeaderSize));
        HOG::putSaveU32(bytes + 4, static_cast<uint32_t>(sum));
        HOG::putSaveU32(bytes + 8, static_cast<uint32_t>(sum >> 32));
    }
    return file;
}

}  // namespace

QN_FUZZ_TARGET(save_game, data, size) {
    if (goldenFile().empty()) __builtin_trap();
    const std::string file = mutatedFile(data, size);
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
    savetest::SaveGameWorld world;
    fuzztarget::check(world.made());
    HOG::Game& game = world.game();
    game.startNewGame();
    // As the loader does before it reads: the game reset, then the file's check.
    game.reset();
    if (Saves::checkBytes(bytes, file.size()) != 0) return 0;
    const int loaded = Saves::loadSaveGameBytes(bytes, file.size());
    // The file as the world wrote it loads.
    const bool unchanged = size == 0 || (size <= 5 && data[0] == 0 && (size < 5 || HOG::getSaveU32(data + 1) == 0));
    if (unchanged) fuzztarget::check(loaded == 0);
    if (loaded == 0) {
        // What a loaded game promises.
        const std::vector<std::string> stack = world.stack();
        fuzztarget::check(!stack.empty() && stack.size() <= static_cast<size_t>(Saves::kMaxStackedViews));
        const HOG::SceneStateJournal& journal = *game.getSceneStateJournal();
        fuzztarget::check(journal.getCount() <= journal.getCapacity());
        for (int32_t i = 0; i < journal.getCount(); ++i) {
            fuzztarget::check(std::memchr(journal.getRecord(i).name, '\0', HOG::SceneStateRecord::kNameSize) !=
                              nullptr);
        }
        for (const HOG::InventoryItem* item : game.getInventory().getItems()) {
            fuzztarget::check(std::memchr(item->name, '\0', HOG::InventoryItem::kTextSize) != nullptr);
            game.getInventory().isItemPresent(item->name);
        }
        for (HOG::IBaseAreaTrigger* trigger : game.getViewFactory()->getTriggers()) {
            fuzztarget::check(std::memchr(trigger->getGlowEffectName(), '\0', HOG::IBaseAreaTrigger::kNameSize) !=
                              nullptr);
            trigger->canInteract();
        }
        fuzztarget::check(std::memchr(game.getCutSceneSaveState().name, '\0', Saves::kCutSceneNameSize) != nullptr);
    }
    // Whatever was loaded, a new game starts from it.
    game.startNewGame();
    game.openView("location01");
    fuzztarget::check(world.stack().size() == 1);
    return 0;
}
