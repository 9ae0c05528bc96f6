// The current profile's save game: the whole progress of the game in one file, written,
// checked and read back into the game's pools, journal, views and cut scene.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <typeinfo>

#include "game_state/base_area_trigger.h"

namespace HOG {

class NotebookSection;

// The trigger classes by index, so the trigger pool can be stored as records that name
// their class by a number. Registering a class twice changes nothing.
class VtblDB {
public:
    static constexpr int32_t kMaxEntries = 256;

    class InplaceConstructorInterface {
    public:
        virtual ~InplaceConstructorInterface() = default;
        // Builds the class in a raw pool block.
        virtual void construct(void* block) const = 0;
    };

    // A fresh T in the block, its centre and size zero; a hidden-object item looks its
    // display name up at once.
    template <typename T>
    class InplaceConstructor : public InplaceConstructorInterface {
    public:
        void construct(void* block) const override {
            T* trigger = new (block) T();
            trigger->setCenter(QN::Vector2<float>(0.0f, 0.0f));
            trigger->setSize(QN::Vector2<float>(0.0f, 0.0f));
            if (trigger->getType() == static_cast<int32_t>(TriggerType::TT_HOS_ITEM)) trigger->afterLoad();
        }
    };

    // The class's index; -1 when the table is full.
    template <typename T>
    int32_t registerClass() {
        const int32_t known = indexOf(typeid(T));
        if (known >= 0 || mCount >= kMaxEntries) return known;
        mIdentities[mCount] = &typeid(T);
        mConstructors[mCount] = std::make_unique<InplaceConstructor<T>>();
        return mCount++;
    }
    // 0 AnimationTrigger, 1 AreaTrigger, 2 HOSItemTrigger, 3 ItemTrigger, 4
    // TransitionTrigger, 5 TriggerObject: the indices the file stores.
    void registerTriggerClasses();

    // -1 when the class is not in the table.
    int32_t indexOf(const std::type_info& identity) const;
    int32_t indexOfObject(const IBaseAreaTrigger& trigger) const { return indexOf(typeid(trigger)); }
    const std::type_info* getIdentity(int32_t index) const;
    const InplaceConstructorInterface* getConstructor(int32_t index) const;
    int32_t getCount() const { return mCount; }

private:
    const std::type_info* mIdentities[kMaxEntries] = {};
    std::unique_ptr<InplaceConstructorInterface> mConstructors[kMaxEntries];
    int32_t mCount = 0;
};

// The free functions of the save game. They act on the game (HOG::Game's instance). A
// section writer takes the place to write at and returns the bytes written; a reader takes
// the place to read from and the bytes that remain, and returns the bytes consumed; either
// returns a negative number for an error, a reader before it changed anything.
namespace SaveLoadGameProgressSystem {

constexpr uint32_t kVersion = 94;
constexpr size_t kHeaderSize = 12;
constexpr int32_t kMaxStackedViews = 5;
constexpr size_t kCutSceneNameSize = 255;
// Larger files are not save games (a journal that big would hold a million records).
constexpr size_t kMaxFileSize = 256u << 20;

// The reader's answers for a section whose data it refused.
enum LoadError : int32_t {
    LE_CUT_SHORT = -1,
    LE_BAD_FREE_LIST = -2,
    LE_BAD_CLASS = -3,
    LE_BLOCKS_DIFFER = -4,
    LE_BAD_COUNT = -5,
    LE_BAD_VIEW = -6,
    LE_NO_EXTENSION = -7,
    LE_NO_GAME = -8,
};

// 0 written; 1 no current profile or the file could not be written (logged); negative
// when a section writer failed.
int saveGame();
// 0 valid (at least 12 bytes, version 94, checksum right); 1 damaged or of another
// version; 2 it cannot be opened or there is no current profile.
int checkSaveGame();
// 0 loaded; 1 nothing loaded (no file, or damaged: the game was reset); negative when a
// section refused its data, the sections before it loaded. A damaged file is kept aside
// (kDamagedSuffix), so that no later save replaces it.
int loadGame();
// The sum of the bytes as unsigned values; 0 for a length below 1.
uint64_t computeChecksum(const unsigned char* bytes, int length);

// The header's checks alone: 0 valid, 1 damaged.
int checkBytes(const unsigned char* bytes, size_t size);
// The current profile's save-game path; empty without a created profile.
std::string getSaveGamePath();
// A damaged save game "savegame<id>.sav" is kept as "savegame<id>.sav.damaged".
constexpr const char* kDamagedSuffix = ".damaged";

// The whole file as saveGame writes it; false when a writer failed.
bool buildSaveGame(std::unique_ptr<unsigned char[]>* bytes, size_t* size);
// Reads a whole file's bytes into the game as loadGame does after the reset and the
// header's check: 0 loaded, negative as the readers answer.
int loadSaveGameBytes(const unsigned char* bytes, size_t size);

int32_t getTriggersDataSize();
int32_t saveTriggersData(unsigned char* at);
int32_t loadTriggersData(const unsigned char* at, size_t remaining);
int32_t getSceneStateDataSize();
int32_t saveSceneStateData(unsigned char* at);
int32_t loadSceneStateData(const unsigned char* at, size_t remaining);
int32_t getInventoryDataSize();
int32_t saveInventoryData(unsigned char* at);
int32_t loadInventoryData(const unsigned char* at, size_t remaining);
int32_t getViewStatesDataSize();
int32_t saveViewStatesData(unsigned char* at);
int32_t loadViewStatesData(const unsigned char* at, size_t remaining);
int32_t getViewStackDataSize();
int32_t saveViewStackData(unsigned char* at);
int32_t loadViewStack(const unsigned char* at, size_t remaining);
// The notebook's section (6) of a given notebook section; a null section has no pages,
// and its reader still checks the sizes and logs the ids it cannot place.
int32_t getNotebookPagesSize(const NotebookSection* section);
int32_t saveNotebookPages(const NotebookSection* section, unsigned char* at);
int32_t loadNotebookPages(NotebookSection* section, const unsigned char* at, size_t remaining);
// The same on the running game's notebook.
int32_t getNotebookDataSize();
int32_t saveNotebookData(unsigned char* at);
int32_t loadNotebookData(const unsigned char* at, size_t remaining);
int32_t getViewExtensionsDataSize();
int32_t saveViewExtensionsData(unsigned char* at);
int32_t loadViewExtensionsData(const unsigned char* at, size_t remaining);
int32_t getCutSceneDataSize();
int32_t saveCutSceneData(unsigned char* at);
int32_t loadCutSceneData(const unsigned char* at, size_t remaining);

}  // namespace SaveLoadGameProgressSystem

}  // namespace HOG
