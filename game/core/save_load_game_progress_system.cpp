/*
 * Saves and restores a player's progress as one binary image: a header with a version word and a
 * byte sum, then eight sections in a fixed order. Saving first asks every section for its size,
 * then lets the writers fill one zeroed buffer and puts the sum in last. Loading resets the game,
 * checks the header and hands the rest to the readers, which return the bytes they consumed or a
 * negative code that stops the load. The sections work directly on the running game's pools,
 * journal, view stack and notebook, so the streamer's lock is held meanwhile. Pool blocks keep
 * their positions in the file, which ties a save to the content the game has loaded.
 */
#include "save_load_game_progress_system.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/log_system.h"
#include "foundation/mutex.h"
#include "foundation/timer_manager.h"
#include "game.h"
#include "game_state/triggers.h"
#include "game_state/view.h"
#include "game_state/view_extension.h"
#include "game_state/view_factory.h"
#include "ingame_ui/in_game_ui.h"
#include "ingame_ui/objects_list_panel_behaviour.h"
#include "inventory.h"
#include "inventory_item_factory.h"
#include "notebook_and_map/notebook_section.h"
#include "notebook_and_map/notebook_ui.h"
#include "save_game_records.h"
#include "scene_state_journal.h"
#include "user_file.h"
#include "view_streamer.h"

namespace HOG {

// ---------------------------------------------------------------------------------------
// The class table

void VtblDB::registerTriggerClasses() {
    // The position in this list is the class index written into save files, and visitTrigger's
    // table relies on the same order. Reordering or inserting a class changes what existing files
    // mean.
    registerClass<AnimationTrigger>();
    registerClass<AreaTrigger>();
    registerClass<HOSItemTrigger>();
    registerClass<ItemTrigger>();
    registerClass<TransitionTrigger>();
    registerClass<TriggerObject>();
}

// Compares the type_info objects by value, since one type may have more than one such object in a
// program. An unregistered class gives -1, which visitTrigger refuses.
int32_t VtblDB::indexOf(const std::type_info& identity) const {
    for (int32_t i = 0; i < mCount; ++i) {
        if (*mIdentities[i] == identity) return i;
    }
    return -1;
}

const std::type_info* VtblDB::getIdentity(int32_t index) const {
    return index >= 0 && index < mCount ? mIdentities[index] : nullptr;
}

// The table keeps ownership of the constructor object. An index outside 0 to mCount - 1 gives
// null, so an index taken from a file can be passed in as it is.
const VtblDB::InplaceConstructorInterface* VtblDB::getConstructor(int32_t index) const {
    return index >= 0 && index < mCount ? mConstructors[index].get() : nullptr;
}

namespace SaveLoadGameProgressSystem {

namespace {

using TriggerPool = ViewFactory::TriggerPool;

// The pools' free links and the views' state slots are copied in the machine's byte order.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the save game's words are little-endian");

constexpr int32_t kTriggerBlocks = TriggerPool::kSlotCount;
constexpr size_t kTriggerBlockSize = TriggerPool::kSlotSize;
constexpr int32_t kItemBlocks = InventoryItemPool::kCount;
constexpr size_t kItemBlockSize = InventoryItemPool::kBlockSize;
// The distance between two journal records in the file; the fields that visitJournalRecord touches
// have to stay within it.
constexpr size_t kJournalRecordSize = 84;
// The width includes the terminating zero, so an id keeps at most 127 characters.
constexpr size_t kNotebookIdSize = 128;
// Three words of four bytes: the record count at 0, the full flag at 4 and the used height at 8.
constexpr size_t kNotebookPageHeader = 12;
// Four words of four bytes: the view's id at 0, then the suspended, finished and suspendable
// flags.
constexpr size_t kExtensionRecordSize = 16;

// May be null; the section functions answer that with LE_NO_GAME, which stops the whole save or
// load.
Game* game() { return Game::getInstancePtr(); }

// Gives every trigger class a function of the same signature, so that they fit in one table. The
// cast is not checked at run time: the class index that picks the function must be the object's
// own.
template <typename T, typename Visitor>
void visitAs(IBaseAreaTrigger* trigger, Visitor& visitor) {
    static_cast<T*>(trigger)->visitRecord(visitor);
}

// The fields of a trigger of the table's class index, in the table's order; false for an
// index of no class.
template <typename Visitor>
bool visitTrigger(int32_t classIndex, IBaseAreaTrigger* trigger, Visitor& visitor) {
    using Visit = void (*)(IBaseAreaTrigger*, Visitor&);
    // Entry i must belong to the class that registerTriggerClasses registers as number i.
    static constexpr Visit visits[] = {&visitAs<AnimationTrigger, Visitor>,  &visitAs<AreaTrigger, Visitor>,
                                       &visitAs<HOSItemTrigger, Visitor>,    &visitAs<ItemTrigger, Visitor>,
                                       &visitAs<TransitionTrigger, Visitor>, &visitAs<TriggerObject, Visitor>};
    // Also turns away the -1 that indexOf returns for an unknown class.
    if (classIndex < 0 || classIndex >= static_cast<int32_t>(sizeof(visits) / sizeof(visits[0]))) return false;
    visits[classIndex](trigger, visitor);
    return true;
}

// Marks the blocks on a stored free list; false when a link leaves the pool or the list
// runs in a circle.
bool markFreeList(const unsigned char* blocks, size_t blockSize, int32_t count, int32_t head,
                  std::vector<uint8_t>* isFree) {
    // The marks serve as the result and also end the walk: no block is passed twice, so there are
    // at most count steps. With 4 blocks, head 2 and the links 2 to 0 and 0 to -1, blocks 2 and 0
    // are marked. Were 0 linked back to 2, the mark on 2 would end the walk with false.
    isFree->assign(static_cast<size_t>(count), 0);
    int32_t at = head;
    while (at != -1) {
        if (at < 0 || at >= count || (*isFree)[static_cast<size_t>(at)] != 0) return false;
        (*isFree)[static_cast<size_t>(at)] = 1;
        // The first four bytes of a free block hold the index of the next one, and -1 ends the
        // list. That holds for the pool in memory as for its image in the file, so this one check
        // serves both.
        at = getSaveI32(blocks + static_cast<size_t>(at) * blockSize);
    }
    return true;
}

// The live triggers by the pool block they sit in.
std::vector<IBaseAreaTrigger*> triggersByBlock(ViewFactory& views) {
    // Blocks without a listed trigger stay null, which the callers compare with the free list.
    std::vector<IBaseAreaTrigger*> byBlock(static_cast<size_t>(kTriggerBlocks), nullptr);
    const TriggerPool& pool = views.getTriggerPool();
    for (IBaseAreaTrigger* trigger : views.getTriggers()) {
        const int32_t index = pool.indexOf(trigger);
        if (index >= 0 && index < kTriggerBlocks) byBlock[static_cast<size_t>(index)] = trigger;
    }
    return byBlock;
}

// A linear search that returns the first view with the id, or null. The readers use it to turn
// stored ids back into pointers.
View* findViewById(ViewFactory& views, int32_t id) {
    for (View* view : views.getViews()) {
        if (view->getId() == id) return view;
    }
    return nullptr;
}

bool fits(size_t remaining, size_t needed) { return needed <= remaining; }

std::string damagedPath(const std::string& path) { return path + kDamagedSuffix; }

// Keeps a damaged save game aside, so that the new game's saves do not replace it.
void keepDamaged(const std::string& path, const char* why) {
    // After the rename nothing is left under the save's own name, so checkSaveGame then reports a
    // missing file. On POSIX systems an earlier kept copy of the same name is replaced.
    const std::string kept = damagedPath(path);
    if (std::rename(path.c_str(), kept.c_str()) == 0) {
        reportUserFileTrouble(
            QN::formatString("The player file %s is damaged (%s); it is kept as %s", path.c_str(), why, kept.c_str()));
    } else {
        reportUserFileTrouble(QN::formatString("The player file %s is damaged (%s) and cannot be kept as %s: %s",
                                               path.c_str(), why, kept.c_str(), std::strerror(errno)));
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The file

uint64_t computeChecksum(const unsigned char* bytes, int length) {
    if (bytes == nullptr || length < 1) return 0;
    uint64_t sum = 0;
    // A plain sum of byte values: 1, 2 and 255 give 258. The sum is 64 bits wide and stored as two
    // words.
    for (int i = 0; i < length; ++i) sum += bytes[i];
    return sum;
}

// Returns 0 for a usable image and 1 otherwise. The size is checked before anything is read,
// because the header words and the subtraction below need at least kHeaderSize bytes.
int checkBytes(const unsigned char* bytes, size_t size) {
    if (bytes == nullptr || size < kHeaderSize || size > kMaxFileSize) return 1;
    if (getSaveU32(bytes) != kVersion) return 1;
    // The low half lies at 4 and the high half at 8. A sum of 0x100000002 is stored as 2 and then
    // 1.
    const uint64_t stored = static_cast<uint64_t>(getSaveU32(bytes + 4)) | static_cast<uint64_t>(getSaveU32(bytes + 8))
                                                                               << 32;
    const uint64_t sum = computeChecksum(bytes + kHeaderSize, static_cast<int>(size - kHeaderSize));
    return stored == sum ? 0 : 1;
}

// An empty string stands for no game or no current profile; the callers treat it as having no
// file.
std::string getSaveGamePath() {
    Game* g = game();
    if (g == nullptr) return std::string();
    const int32_t current = g->getProfiles().getCurrentIndex();
    // Must come before the cast below, which would turn -1 into a huge index.
    if (current < 0) return std::string();
    return g->getProfiles().getSaveGamePath(static_cast<unsigned>(current));
}

// Works in two passes, sizes first and writers second, so the game's state must not change in
// between: the buffer has just the size that the first pass announced. On failure the two outputs
// are left untouched.
bool buildSaveGame(std::unique_ptr<unsigned char[]>* bytes, size_t* size) {
    using Size = int32_t (*)();
    using Writer = int32_t (*)(unsigned char*);
    // This order, that of the writers below and that of the readers in loadSaveGameBytes must
    // agree. Sections carry no tag or offset, so each is found only by where the one before it
    // ended.
    static const Size sizes[] = {getTriggersDataSize,       getSceneStateDataSize, getInventoryDataSize,
                                 getViewStatesDataSize,     getViewStackDataSize,  getNotebookDataSize,
                                 getViewExtensionsDataSize, getCutSceneDataSize};
    static const Writer writers[] = {saveTriggersData,  saveSceneStateData, saveInventoryData,      saveViewStatesData,
                                     saveViewStackData, saveNotebookData,   saveViewExtensionsData, saveCutSceneData};
    size_t total = kHeaderSize;
    for (Size sectionSize : sizes) {
        const int32_t n = sectionSize();
        // A negative size is one of the LE_ codes, not a length, and must not go into the total.
        if (n < 0) return false;
        total += static_cast<size_t>(n);
    }
    // Zeroed, so that the bytes no field covers are 0 in every file.
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[total]());
    putSaveU32(buffer.get(), kVersion);
    size_t at = kHeaderSize;
    for (Writer writer : writers) {
        const int32_t written = writer(buffer.get() + at);
        if (written < 0) return false;
        at += static_cast<size_t>(written);
    }
    // A writer that reports another length than its size function announced would shift every
    // section after it, so the two totals have to agree.
    if (at != total) return false;
    // Taken once all sections are written. The header is left out of the sum, since the sum itself
    // is stored there.
    const uint64_t sum = computeChecksum(buffer.get() + kHeaderSize, static_cast<int>(total - kHeaderSize));
    putSaveU32(buffer.get() + 4, static_cast<uint32_t>(sum));
    putSaveU32(buffer.get() + 8, static_cast<uint32_t>(sum >> 32));
    *bytes = std::move(buffer);
    *size = total;
    return true;
}

// Returns 0 when the file is written, 1 when there is no path or the write fails, and -1 when a
// section cannot be built.
int saveGame() {
    Game* g = game();
    const std::string path = getSaveGamePath();
    if (g == nullptr || path.empty()) return 1;
    QN::QTimer stopwatch;
    // The streaming thread neither loads nor unloads views or item pictures meanwhile.
    QN::ScopedLock streaming(&g->getViewStreamer().getStateMutex());
    // Every queued script action is part of the snapshot.
    g->getTaskManager().runAll();
    std::unique_ptr<unsigned char[]> bytes;
    size_t size = 0;
    // The whole image is built in memory first, so a section that fails leaves the player's
    // present file as it is.
    if (!buildSaveGame(&bytes, &size)) {
        reportUserFileTrouble(
            QN::formatString("Cannot write the player file %s: a section could not be written", path.c_str()));
        return -1;
    }
    std::string why;
    if (!writeUserFile(path, bytes.get(), size, &why)) {
        reportUserFileTrouble(QN::formatString("Cannot write the player file %s: %s", path.c_str(), why.c_str()));
        return 1;
    }
    QN::log("savegame in %.2f msec", static_cast<double>(stopwatch.getElapsed() * 1000.0f));
    return 0;
}

// Returns 0 when header and checksum fit, 1 for a damaged or oversized file and 2 when there is
// none to read. The sections are not looked at, so loadGame can still refuse a file that gave 0
// here.
int checkSaveGame() {
    const std::string path = getSaveGamePath();
    if (path.empty()) return 2;
    std::string data;
    std::string why;
    const UserFileRead read = readUserFile(path, kMaxFileSize, &data, &why);
    if (read == UserFileRead::Missing) return 2;
    // A file that cannot be read is reported but counts as absent, not damaged, because nothing is
    // known about its content.
    if (read == UserFileRead::Failed) {
        reportUserFileTrouble(QN::formatString("Cannot read the player file %s: %s", path.c_str(), why.c_str()));
        return 2;
    }
    if (read == UserFileRead::TooLarge) return 1;
    return checkBytes(reinterpret_cast<const unsigned char*>(data.data()), data.size());
}

// Each reader gets the start of its section and the bytes left in the file, and returns how many
// it used. The first negative result ends the load, and what earlier sections restored stays in
// the game, so the caller must not go on as if the state were whole.
int loadSaveGameBytes(const unsigned char* bytes, size_t size) {
    using Reader = int32_t (*)(const unsigned char*, size_t);
    static const Reader readers[] = {loadTriggersData, loadSceneStateData, loadInventoryData,      loadViewStatesData,
                                     loadViewStack,    loadNotebookData,   loadViewExtensionsData, loadCutSceneData};
    // Without this the subtraction below would wrap round to a huge number of remaining bytes.
    if (size < kHeaderSize) return LE_CUT_SHORT;
    size_t at = kHeaderSize;
    for (Reader reader : readers) {
        const int32_t consumed = reader(bytes + at, size - at);
        if (consumed < 0) return consumed;
        at += static_cast<size_t>(consumed);
    }
    // The sections are the whole file.
    return at == size ? 0 : LE_BAD_COUNT;
}

// Returns 0 on success, 1 when there is no usable file and a negative LE_ code when a section is
// refused.
int loadGame() {
    Game* g = game();
    if (g == nullptr) return 1;
    QN::QTimer stopwatch;
    // Comes before the file is looked at, so a return of 1 for a missing or damaged file leaves a
    // freshly reset game and not the progress made before the call.
    g->reset();
    QN::ScopedLock streaming(&g->getViewStreamer().getStateMutex());
    ViewFactory& views = *g->getViewFactory();
    // Done under the streamer's lock, so that the streaming thread does not load a view while they
    // are being unloaded.
    for (View* view : views.getViews()) view->unload();
    const std::string path = getSaveGamePath();
    if (path.empty()) return 1;
    std::string data;
    std::string why;
    const UserFileRead read = readUserFile(path, kMaxFileSize, &data, &why);
    if (read == UserFileRead::Missing) return 1;
    if (read == UserFileRead::Failed) {
        reportUserFileTrouble(QN::formatString("Cannot read the player file %s: %s", path.c_str(), why.c_str()));
        return 1;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    // An oversized file is settled first, without checking its bytes; its message then comes from
    // the read itself.
    if (read == UserFileRead::TooLarge || checkBytes(bytes, data.size()) != 0) {
        keepDamaged(path, read == UserFileRead::TooLarge ? why.c_str() : "wrong size, version or checksum");
        return 1;
    }
    // The trigger section is compared with the live triggers and later sections look views up by
    // id, so the views must exist before the first reader runs.
    if (!views.isLoaded()) views.loadViews();
    const int result = loadSaveGameBytes(bytes, data.size());
    // The checksum was right here, so the bytes are as written but do not match the triggers,
    // views or limits of the running game.
    if (result != 0) {
        keepDamaged(path, "its sections do not fit this game");
        return result;
    }
    QN::log("loadgame in %.2f msec", static_cast<double>(stopwatch.getElapsed() * 1000.0f));
    return 0;
}

// ---------------------------------------------------------------------------------------
// Section 1: the trigger pool

int32_t getTriggersDataSize() { return static_cast<int32_t>(4 + kTriggerBlocks * kTriggerBlockSize); }

// Writes the head of the free list and then one block of fixed size for each pool slot. A free
// block holds only its link; a block in use holds the class index in its first word and the
// trigger's fields after it.
int32_t saveTriggersData(unsigned char* at) {
    Game* g = game();
    if (g == nullptr) return LE_NO_GAME;
    ViewFactory& views = *g->getViewFactory();
    const TriggerPool& pool = views.getTriggerPool();
    VtblDB classes;
    classes.registerTriggerClasses();
    const std::vector<IBaseAreaTrigger*> byBlock = triggersByBlock(views);
    // The slots lie back to back, their links in the machine's order, which is the file's.
    const auto* slots = static_cast<const unsigned char*>(pool.slotAt(0));
    std::vector<uint8_t> isFree;
    // The pool's own list; a broken one would be a fault of the game, not of a file.
    if (!markFreeList(slots, kTriggerBlockSize, kTriggerBlocks, pool.getFreeHead(), &isFree)) return LE_BAD_FREE_LIST;
    putSaveI32(at, pool.getFreeHead());
    unsigned char* blocks = at + 4;
    for (int32_t i = 0; i < kTriggerBlocks; ++i) {
        unsigned char* block = blocks + static_cast<size_t>(i) * kTriggerBlockSize;
        if (isFree[static_cast<size_t>(i)] != 0) {
            // Only the link of a free block is saved. The rest of the block stays 0 from the
            // buffer, so leftovers of a deleted trigger do not reach the file.
            putSaveI32(block, getSaveI32(slots + static_cast<size_t>(i) * kTriggerBlockSize));
            continue;
        }
        IBaseAreaTrigger* trigger = byBlock[static_cast<size_t>(i)];
        // A block in use without a listed trigger gets -1, which loadTriggersData answers with
        // LE_BAD_CLASS.
        const int32_t classIndex = trigger != nullptr ? classes.indexOfObject(*trigger) : -1;
        putSaveI32(block, classIndex);
        // Offsets count from the start of the block, where the class index already lies. The
        // reader expects the view id at 4 and the trigger id at 8, so the classes' visitRecord
        // must keep them there.
        SaveRecordWriter writer(block);
        if (trigger != nullptr) visitTrigger(classIndex, trigger, writer);
    }
    return getTriggersDataSize();
}

// Goes over the blocks twice: the first pass only compares, the second changes the objects. Every
// error is returned before the second pass, so a refused section leaves triggers and pool as they
// were.
int32_t loadTriggersData(const unsigned char* at, size_t remaining) {
    Game* g = game();
    if (g == nullptr) return LE_NO_GAME;
    const int32_t size = getTriggersDataSize();
    if (!fits(remaining, static_cast<size_t>(size))) return LE_CUT_SHORT;
    ViewFactory& views = *g->getViewFactory();
    VtblDB classes;
    classes.registerTriggerClasses();
    const int32_t head = getSaveI32(at);
    const unsigned char* blocks = at + 4;
    std::vector<uint8_t> isFree;
    if (!markFreeList(blocks, kTriggerBlockSize, kTriggerBlocks, head, &isFree)) return LE_BAD_FREE_LIST;
    // The blocks come back into the objects at their addresses, which the views list: the
    // file must hold a trigger of the same class, view and id in every block that has one.
    const std::vector<IBaseAreaTrigger*> byBlock = triggersByBlock(views);
    int32_t freeCount = 0;
    for (int32_t i = 0; i < kTriggerBlocks; ++i) {
        const unsigned char* block = blocks + static_cast<size_t>(i) * kTriggerBlockSize;
        IBaseAreaTrigger* trigger = byBlock[static_cast<size_t>(i)];
        if (isFree[static_cast<size_t>(i)] != 0) {
            // Taking this block over as free would put the memory of a live trigger on the free
            // list.
            if (trigger != nullptr) return LE_BLOCKS_DIFFER;
            ++freeCount;
            continue;
        }
        const int32_t classIndex = getSaveI32(block);
        if (classIndex < 0 || classIndex >= classes.getCount()) return LE_BAD_CLASS;
        // The null test must stay first, since the other comparisons use the trigger.
        if (trigger == nullptr || classIndex != classes.indexOfObject(*trigger) ||
            getSaveI32(block + 4) != trigger->getViewId() || getSaveI32(block + 8) != trigger->getTriggerId()) {
            return LE_BLOCKS_DIFFER;
        }
    }
    TriggerPool& pool = views.getTriggerPool();
    for (int32_t i = 0; i < kTriggerBlocks; ++i) {
        const unsigned char* block = blocks + static_cast<size_t>(i) * kTriggerBlockSize;
        if (isFree[static_cast<size_t>(i)] != 0) {
            pool.setFreeLink(i, getSaveI32(block));
            continue;
        }
        IBaseAreaTrigger* trigger = byBlock[static_cast<size_t>(i)];
        SaveRecordReader reader(block);
        // The first pass made sure that the trigger exists and that its class is the one in the
        // file, so the pointer needs no further test.
        visitTrigger(classes.indexOfObject(*trigger), trigger, reader);
        trigger->afterLoad();
    }
    // The file stores no number of free blocks, so the count from the first pass goes in with the
    // head, once all links are in place.
    pool.setFreeList(head, freeCount);
    return size;
}

// ---------------------------------------------------------------------------------------
// Section 2: the scene-state journal

int32_t getSceneStateDataSize() {
    Game* g = game();
    if (g == nullptr) return LE_NO_GAME;
    // The 8 bytes are the count and the capacity. Space is taken for the full capacity, not just
    // the records in use: a capacity of 10 needs 8 + 840 = 848 bytes.
    return static_cast<int32_t>(8 + kJournalRecordSize * static_cast<size_t>(g->getSceneStateJournal()->getCapacity()));
}

int32_t saveSceneStateData(unsigned char* at) {
    Game* g = game();
    if (g == nullptr) return LE_NO_GAME;
    const SceneStateJournal& journal = *g->getSceneStateJournal();
    putSaveI32(at, journal.getCount());
    putSaveI32(at + 4, journal.getCapacity());
    for (int32_t i = 0; i < journal.getCapacity(); ++i) {
        // The visitor works on a copy, as the journal is only read here.
        SceneStateRecord record = journal.getRecord(i);
        SaveRecordWriter writer(at + 8 + kJournalRecordSize * static_cast<size_t>(i));
        visitJournalRecord(writer, record);
    }
    return getSceneStateDataSize();
}

// The capacity comes from the file and need not equal that of the running journal, which takes
// over the records as they were saved.
int32_t loadSceneStateData(const unsigned char* at, size_t remaining) {
    Game* g = game();
    if (g == nullptr) return LE_NO_GAME;
    if (!fits(remaining, 8)) return LE_CUT_SHORT;
    const int32_t count = getSaveI32(at);
    const int32_t capacity = getSaveI32(at + 4);
    if (count < 0 || capacity < 0 || count > capacity) return LE_BAD_COUNT;
    // Dividing the space left avoids a product that could overflow. With 176 bytes remaining, (176
    // - 8) / 84 allows 2 records.
    if (static_cast<size_t>(capacity) > (remaining - 8) / kJournalRecordSize) return LE_CUT_SHORT;
    std::vector<SceneStateRecord> records(static_cast<size_t>(capacity));
    for (int32_t i = 0; i < capacity; ++i) {
        SceneStateRecord& record = records[static_cast<size_t>(i)];
        SaveRecordReader reader(at + 8 + kJournalRecordSize * static_cast<size_t>(i));
        visitJournalRecord(reader, record);
        // What the journal keeps true of every record in use, whatever the file says.
        record.superseded = 0;
        record.nameHash = sceneNodeNameHash(record.name);
    }
    // The journal gets all records of the capacity, while count says how many from the front are
    // in use.
    g->getSceneStateJournal()->adopt(std::move(records), count);
    return static_cast<int32_t>(8 + kJournalRecordSize * static_cast<size_t>(capacity));
}

// ---------------------------------------------------------------------------------------
// Section 3: the inventory item pool

int32_t getInventoryDataSize() { return static_cast<int32_t>(4 + kItemBlocks * kItemBlockSize); }

// Has the same form as the trigger section, but without a class index: a used block holds just the
// fields of visitItemRecord.
int32_t saveInventoryData(unsigned char* at) {
    Game* g = game();
    if (g == nullptr) return LE_NO_GAME;
    InventoryItemPool& pool = g->getItemDefinitions().getPool();
    std::vector<uint8_t> isFree;
    // The pool's own list; a broken one would be a fault of the game, not of a file.
    if (!markFreeList(pool.getBlocks(), kItemBlockSize, kItemBlocks, pool.getFreeHead(), &isFree))
        return LE_BAD_FREE_LIST;
    putSaveI32(at, pool.getFreeHead());
    for (int32_t i = 0; i < kItemBlocks; ++i) {
        unsigned char* record = at + 4 + static_cast<size_t>(i) * kItemBlockSize;
        InventoryItem* item = pool.block(i);
        if (isFree[static_cast<size_t>(i)] != 0) {
            int32_t next;
            // A free block holds a link where an item would have its first bytes; copying the
            // bytes reads it without treating the item as an integer.
            std::memcpy(&next, item, sizeof(next));
            putSaveI32(record, next);
            continue;
        }
        SaveRecordWriter writer(record);
        visitItemRecord(writer, *item);
    }
    return getInventoryDataSize();
}

// Unlike the triggers, items are not matched with the live ones: every block is rebuilt from the
// file, and both item lists are filled again. All checks that can fail come before the first
// change.
int32_t loadInventoryData(const unsigned char* at, size_t remaining) {
    Game* g = game();
    if (g == nullptr) return LE_NO_GAME;
    const int32_t size = getInventoryDataSize();
    if (!fits(remaining, static_cast<size_t>(size))) return LE_CUT_SHORT;
    const int32_t head = getSaveI32(at);
    const unsigned char* records = at + 4;
    std::vector<uint8_t> isFree;
    if (!markFreeList(records, kItemBlockSize, kItemBlocks, head, &isFree)) return LE_BAD_FREE_LIST;
    ObjectsListPanelBehaviour* list = g->getObjectsList();
    if (list != nullptr) list->clearItems();
    InventoryItemFactory& definitions = g->getItemDefinitions();
    // Comes before the lists are emptied and the blocks overwritten, while the old items are still
    // whole.
    definitions.releaseSprites();
    InventoryItemPool& pool = definitions.getPool();
    std::vector<InventoryItem*>& defined = definitions.getItemList();
    std::vector<InventoryItem*>& carried = g->getInventory().getItemList();
    defined.clear();
    carried.clear();
    int32_t freeCount = 0;
    for (int32_t i = 0; i < kItemBlocks; ++i) {
        const unsigned char* record = records + static_cast<size_t>(i) * kItemBlockSize;
        InventoryItem* item = pool.block(i);
        if (isFree[static_cast<size_t>(i)] != 0) {
            // Cleared first, so that nothing of the former item remains behind the link.
            std::memset(item, 0, sizeof(*item));
            const int32_t next = getSaveI32(record);
            std::memcpy(item, &next, sizeof(next));
            ++freeCount;
            continue;
        }
        // Gives fields that the record does not cover their reset values instead of those of the
        // item that was here before.
        item->reset();
        SaveRecordReader reader(record);
        visitItemRecord(reader, *item);
        // As the definitions' reader makes them: an item can always be used up.
        if (item->useCount < 1) item->useCount = 1;
        // Both lists point to the same pool objects and follow the order of the blocks. If blocks
        // 0, 1 and 3 are in use and only 3 is present, three items are defined and one is carried.
        defined.push_back(item);
        if (item->present != 0) carried.push_back(item);
    }
    pool.setFreeList(head, freeCount);
    // The streamer loads the pictures of the carried items again.
    if (list != nullptr) list->updateItemsUI();
    return size;
}

// ---------------------------------------------------------------------------------------
// Section 4: the views' state slots

int32_t getViewStatesDataSize() { return static_cast<int32_t>(ViewFactory::kVariantArenaSize); }

int32_t saveViewStatesData(unsigned char* at) {
    Game* g = game();
    if (g == nullptr) return LE_NO_GAME;
    // The arena is copied as raw bytes, so its layout in memory is part of the file format. Any
    // change to the slots or their size changes what existing files mean.
    std::memcpy(at, g->getViewFactory()->getVariantArena(), ViewFactory::kVariantArenaSize);
    return getViewStatesDataSize();
}

int32_t loadViewStatesData(const unsigned char* at, size_t remaining) {
    Game* g = game();
    if (g == nullptr) return LE_NO_GAME;
    if (!fits(remaining, ViewFactory::kVariantArenaSize)) return LE_CUT_SHORT;
    std::memcpy(g->getViewFactory()->getVariantArena(), at, ViewFactory::kVariantArenaSize);
    return getViewStatesDataSize();
}

// ---------------------------------------------------------------------------------------
// Section 5: the view stack

int32_t getViewStackDataSize() {
    Game* g = game();
    if (g == nullptr) return LE_NO_GAME;
    QN::ScopedLock lock(&g->getViewStackMutex());
    return static_cast<int32_t>(4 + 4 * g->getViewStack().size());
}

int32_t saveViewStackData(unsigned char* at) {
    Game* g = game();
    if (g == nullptr) return LE_NO_GAME;
    QN::ScopedLock lock(&g->getViewStackMutex());
    const std::vector<View*>& stack = g->getViewStack();
    // The same limit sizes the fixed array in loadViewStack, so a deeper stack is refused here
    // instead of producing a file that cannot be loaded.
    if (stack.size() > static_cast<size_t>(kMaxStackedViews)) return LE_BAD_COUNT;
    putSaveI32(at, static_cast<int32_t>(stack.size()));
    // Stored from the bottom of the stack to the top, by id. Three views take 4 + 12 = 16 bytes.
    for (size_t i = 0; i < stack.size(); ++i) putSaveI32(at + 4 + 4 * i, stack[i]->getId());
    return static_cast<int32_t>(4 + 4 * stack.size());
}

// Looks up every stored view before the current stack is cleared, then enters the views one after
// another from the bottom, as if the player walked through them again.
int32_t loadViewStack(const unsigned char* at, size_t remaining) {
    Game* g = game();
    if (g == nullptr) return LE_NO_GAME;
    if (!fits(remaining, 4)) return LE_CUT_SHORT;
    const int32_t count = getSaveI32(at);
    // A game without a view has no way on: the file is no game to go back to.
    if (count < 1 || count > kMaxStackedViews) return LE_BAD_COUNT;
    if (!fits(remaining, 4 + 4 * static_cast<size_t>(count))) return LE_CUT_SHORT;
    ViewFactory& views = *g->getViewFactory();
    // Has room for kMaxStackedViews entries, which is why the count is checked against that limit
    // first.
    View* entries[kMaxStackedViews] = {};
    for (int32_t i = 0; i < count; ++i) {
        entries[i] = findViewById(views, getSaveI32(at + 4 + 4 * static_cast<size_t>(i)));
        if (entries[i] == nullptr) return LE_BAD_VIEW;
    }
    g->clearViewStack();
    // Close-ups on top are not restored: the game comes back on the view under them.
    int32_t last = 0;
    // Searches from the top for the first view that is no close-up. For a room, a second room and
    // a close-up, last becomes 1 and the close-up is dropped. If all are close-ups it stays 0, so
    // the bottom one is still entered and the stack is not left empty.
    for (int32_t i = count - 1; i >= 0; --i) {
        if (!entries[i]->isCloseup()) {
            last = i;
            break;
        }
    }
    View* previous = nullptr;
    for (int32_t i = 0; i <= last; ++i) {
        View* view = entries[i];
        view->unload();
        // The view below is left before the next one is entered; a close-up below gets no such
        // call.
        if (previous != nullptr && !previous->isCloseup()) g->onViewLeft(previous);
        {
            // The lock covers only the push and is released before onViewEntered runs.
            QN::ScopedLock lock(&g->getViewStackMutex());
            g->getViewStack().push_back(view);
        }
        g->onViewEntered(view);
        previous = view;
    }
    // Counts all stored entries, also the close-ups that were dropped, because the next section
    // starts after them.
    return static_cast<int32_t>(4 + 4 * static_cast<size_t>(count));
}

// ---------------------------------------------------------------------------------------
// Section 6: the notebook

namespace {

// The running game's one notebook section, or null.
NotebookSection* notebookSection() {
    Game* g = game();
    if (g == nullptr) return nullptr;
    NotebookUI* notebook = g->getInGameUI().getScreens().getNotebook();
    return notebook != nullptr ? notebook->getSection() : nullptr;
}

// A stored used height that is no number or below 0 reads as an empty page's.
float storedUsedHeight(const unsigned char* at) {
    float height = 0.0f;
    SaveRecordReader(at).f32(0, height);
    // The finite test turns away infinities and values that are no number. A stored -3 becomes 0,
    // while 41.5 is kept.
    return std::isfinite(height) && height > 0.0f ? height : 0.0f;
}

}  // namespace

// Without a section the result is 4, just a page count of 0. A page with 3 records adds 12 + 3 *
// 128 = 396 bytes.
int32_t getNotebookPagesSize(const NotebookSection* section) {
    size_t size = 4;
    if (section != nullptr) {
        for (const NotebookPage* page : section->getPages()) {
            size += kNotebookPageHeader + kNotebookIdSize * page->getRecords().size();
        }
    }
    return size <= static_cast<size_t>(INT32_MAX) ? static_cast<int32_t>(size) : LE_BAD_COUNT;
}

int32_t saveNotebookPages(const NotebookSection* section, unsigned char* at) {
    const int32_t size = getNotebookPagesSize(section);
    if (size < 0) return size;
    if (section == nullptr) {
        putSaveI32(at, 0);
        return size;
    }
    putSaveI32(at, static_cast<int32_t>(section->getPages().size()));
    unsigned char* out = at + 4;
    for (const NotebookPage* page : section->getPages()) {
        SaveRecordWriter header(out);
        header.i32(0, static_cast<int32_t>(page->getRecords().size()));
        header.i32(4, page->isFull() ? 1 : 0);
        header.f32(8, page->getUsedHeight());
        out += kNotebookPageHeader;
        for (const NotebookRecord* record : page->getRecords()) {
            // Terminated within its width; the bytes after it are 0 in every file.
            std::memset(out, 0, kNotebookIdSize);
            // At most 127 characters are copied, so the last byte stays 0 and ends the text even
            // for a longer id.
            std::memcpy(out, record->getId(), strnlen(record->getId(), kNotebookIdSize - 1));
            out += kNotebookIdSize;
        }
    }
    return static_cast<int32_t>(out - at);
}

// Reads the section twice: once to measure and check it, then to place the records. A null section
// is still walked through to the end, so that the next reader starts at the right byte.
int32_t loadNotebookPages(NotebookSection* section, const unsigned char* at, size_t remaining) {
    if (!fits(remaining, 4)) return LE_CUT_SHORT;
    const int32_t pages = getSaveI32(at);
    if (pages < 0) return LE_BAD_COUNT;
    // The whole section must fit before anything of it is placed.
    size_t size = 4;
    // The size never grows beyond remaining, as each step is checked before it is added, so the
    // subtractions in this loop cannot wrap.
    for (int32_t page = 0; page < pages; ++page) {
        if (!fits(remaining - size, kNotebookPageHeader)) return LE_CUT_SHORT;
        const int32_t records = getSaveI32(at + size);
        if (records < 0) return LE_BAD_COUNT;
        size += kNotebookPageHeader;
        if (static_cast<size_t>(records) > (remaining - size) / kNotebookIdSize) return LE_CUT_SHORT;
        size += kNotebookIdSize * static_cast<size_t>(records);
    }
    if (section != nullptr) section->reset();
    // Every pair of pages holds a record on its left page, so no more pages than that are
    // made, whatever the file says; the records of the others are placed anew.
    const size_t configured = section != nullptr ? section->getRecords().size() : 0;
    // With 5 configured records, 10 pages can be restored. With none the limit is 2, a single
    // pair.
    const int32_t restorable = section != nullptr ? static_cast<int32_t>(2 * std::max<size_t>(1, configured)) : 0;
    if (section != nullptr && pages > restorable) {
        QN::log("ERROR: The notebook's %d saved pages are more than its records fill; %d are restored", pages,
                restorable);
    }
    // Records a stored page refuses (the content changed since the save) go after the
    // restored ones, so that none is lost.
    std::vector<NotebookRecord*> refused;
    size_t offset = 4;
    for (int32_t index = 0; index < pages; ++index) {
        const int32_t records = getSaveI32(at + offset);
        const bool full = getSaveI32(at + offset + 4) != 0;
        const float usedHeight = storedUsedHeight(at + offset + 8);
        offset += kNotebookPageHeader;
        NotebookPage* page = nullptr;
        // A page beyond the limit is not made. Its pointer stays null, which sends its records to
        // the refused list below.
        if (index < restorable) {
            while (static_cast<int32_t>(section->getPages().size()) <= index) section->addPagePair();
            page = section->getPages()[static_cast<size_t>(index)];
            // The records are added to a page that counts as empty. With the stored height already
            // set, they would be measured against space they themselves had taken.
            page->setUsedHeight(0.0f);
        }
        // The offset moves in the loop's header, so a record skipped with continue still advances
        // to the next id.
        for (int32_t r = 0; r < records; ++r, offset += kNotebookIdSize) {
            char id[kNotebookIdSize];
            SaveRecordReader reader(at + offset);
            reader.text(0, id);
            NotebookRecord* record = section != nullptr ? section->findRecord(id) : nullptr;
            if (record == nullptr) {
                QN::log("ERROR: Can't find notebook record '%s' for loading!", id);
                continue;
            }
            // A scene that cannot be loaded is logged; the record stays unplaced.
            if (!record->loadScene()) continue;
            if (page == nullptr || !page->addRecord(record)) {
                // A record that already has a place, for instance because its id occurs twice in
                // the file, is not queued for a second one.
                if (!record->isPlaced()) refused.push_back(record);
            }
        }
        if (page != nullptr) {
            // Set after the records, so that the stored height and full flag win over whatever
            // adding the records left there.
            page->setUsedHeight(usedHeight);
            page->setFull(full);
        }
    }
    for (NotebookRecord* record : refused) {
        // A later page of the file may have taken it after all.
        if (record->isPlaced()) continue;
        QN::log("ERROR: Notebook record '%s' does not fit its saved page; it is placed anew", record->getId());
        // The section cannot be null here: a record enters the list only after being found in it.
        section->placeRecord(record);
    }
    return static_cast<int32_t>(size);
}

// This and the two functions below apply the page functions to the running game's section. The
// page functions take the section as a parameter and do not ask for the game.
int32_t getNotebookDataSize() { return getNotebookPagesSize(notebookSection()); }

int32_t saveNotebookData(unsigned char* at) { return saveNotebookPages(notebookSection(), at); }

int32_t loadNotebookData(const unsigned char* at, size_t remaining) {
    return loadNotebookPages(notebookSection(), at, remaining);
}

// ---------------------------------------------------------------------------------------
// Section 7: the view extensions' flags

int32_t getViewExtensionsDataSize() {
    Game* g = game();
    if (g == nullptr) return LE_NO_GAME;
    return static_cast<int32_t>(4 + kExtensionRecordSize * g->getViewFactory()->getExtensions().size());
}

int32_t saveViewExtensionsData(unsigned char* at) {
    Game* g = game();
    if (g == nullptr) return LE_NO_GAME;
    const std::vector<IViewExtension*>& extensions = g->getViewFactory()->getExtensions();
    putSaveI32(at, static_cast<int32_t>(extensions.size()));
    unsigned char* record = at + 4;
    for (IViewExtension* extension : extensions) {
        // A save that cannot be written says so; the game goes on.
        if (extension->mView == nullptr) {
            QN::log("SaveLoadGameProgressSystem::saveViewExtensionsData() parentView is NULL");
            // Makes buildSaveGame fail, so saveGame returns -1 and the former file stays in place.
            return LE_BAD_VIEW;
        }
        putSaveI32(record, extension->mView->getId());
        // Any value other than 0 is written as 1, and the reader does the same, so the flags are
        // only 0 or 1 on both sides.
        putSaveI32(record + 4, extension->mSuspended != 0 ? 1 : 0);
        putSaveI32(record + 8, extension->mFinished != 0 ? 1 : 0);
        putSaveI32(record + 12, extension->mSuspendable != 0 ? 1 : 0);
        record += kExtensionRecordSize;
    }
    return static_cast<int32_t>(record - at);
}

// Finds extensions by their view's id, not by their position, so the order of the factory's list
// may differ from that of the save. Extensions that the file does not name keep their flags.
int32_t loadViewExtensionsData(const unsigned char* at, size_t remaining) {
    Game* g = game();
    if (g == nullptr) return LE_NO_GAME;
    if (!fits(remaining, 4)) return LE_CUT_SHORT;
    const int32_t count = getSaveI32(at);
    if (count < 0) return LE_BAD_COUNT;
    if (static_cast<size_t>(count) > (remaining - 4) / kExtensionRecordSize) return LE_CUT_SHORT;
    ViewFactory& views = *g->getViewFactory();
    // Every record must name a view with an extension before any flag changes.
    for (int32_t i = 0; i < count; ++i) {
        View* view = findViewById(views, getSaveI32(at + 4 + kExtensionRecordSize * static_cast<size_t>(i)));
        if (view == nullptr) {
            QN::log("SaveLoadGameProgressSystem::loadViewExtensionsData(), Bad ViewID");
            return LE_BAD_VIEW;
        }
        if (view->getExtension() == nullptr) {
            QN::log("SaveLoadGameProgressSystem::loadViewExtensionsData(), Failed to get ViewExtension");
            return LE_NO_EXTENSION;
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        const unsigned char* record = at + 4 + kExtensionRecordSize * static_cast<size_t>(i);
        // Neither the view nor its extension can be null here, since the loop above has looked up
        // the same ids.
        IViewExtension* extension = findViewById(views, getSaveI32(record))->getExtension();
        extension->mSuspended = getSaveI32(record + 4) != 0 ? 1 : 0;
        extension->mFinished = getSaveI32(record + 8) != 0 ? 1 : 0;
        extension->mSuspendable = getSaveI32(record + 12) != 0 ? 1 : 0;
    }
    return static_cast<int32_t>(4 + kExtensionRecordSize * static_cast<size_t>(count));
}

// ---------------------------------------------------------------------------------------
// Section 8: the cut scene

int32_t getCutSceneDataSize() { return static_cast<int32_t>(4 + kCutSceneNameSize + 4); }

// Writes the mode, the name in its fixed width and then the view id.
int32_t saveCutSceneData(unsigned char* at) {
    Game* g = game();
    if (g == nullptr) return LE_NO_GAME;
    const CutSceneSaveState state = g->getCutSceneSaveState();
    putSaveI32(at, state.mode);
    // Leaves at least the last byte of the name as it was in the buffer. The terminator and the
    // padding come from the zeroes of buildSaveGame, so another caller must pass cleared memory
    // too.
    std::memcpy(at + 4, state.name, strnlen(state.name, kCutSceneNameSize - 1));
    putSaveI32(at + 4 + kCutSceneNameSize, state.viewId);
    return getCutSceneDataSize();
}

int32_t loadCutSceneData(const unsigned char* at, size_t remaining) {
    Game* g = game();
    if (g == nullptr) return LE_NO_GAME;
    if (!fits(remaining, static_cast<size_t>(getCutSceneDataSize()))) return LE_CUT_SHORT;
    CutSceneSaveState state;
    state.mode = getSaveI32(at);
    // Only the two known modes are accepted, and the check comes before anything is handed to the
    // game.
    if (state.mode != Game::kModeViews && state.mode != Game::kModeCutScene) return LE_BAD_COUNT;
    SaveRecordReader reader(at + 4);
    reader.text(0, state.name);
    state.viewId = getSaveI32(at + 4 + kCutSceneNameSize);
    // Runs as the last section, when the file's views, their states and the view stack are already
    // in place.
    g->restoreCutSceneSaveState(state);
    return getCutSceneDataSize();
}

}  // namespace SaveLoadGameProgressSystem

}  // namespace HOG
