// Player profiles: the list of players, the current one, and their options, kept in the
// per-user folder as "profilelist.dat" and one "profile<id>.opt" per player.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/singleton.h"

namespace HOG {

// A player's options. The option file holds them as a 40-byte block at fixed offsets.
struct ProfileOptions {
    static constexpr size_t kSize = 40;

    uint8_t fullScreen = 1;
    float musicVolume = 0.5f;
    float soundsVolume = 1.0f;
    float ambientVolume = 0.75f;
    uint8_t hardMode = 0;
    uint8_t systemCursor = 0;
    int32_t amuletsButtonEnabled = 0;
    int32_t locationsMapButtonEnabled = 0;
    int32_t notebookButtonEnabled = 0;
    int32_t reserved = 0;
    uint8_t firstHintPending = 1;
    uint8_t gameCompleted = 0;

    // The block, unused bytes 0.
    void toBytes(uint8_t out[kSize]) const;
    // The default block with the first min(size, 40) bytes replaced by bytes; volumes
    // outside 0..1 are clamped, a NaN one keeps its default.
    static ProfileOptions fromBytes(const uint8_t* bytes, size_t size);
};

class PlayerProfile {
public:
    // Set when a profile is made or restarted; 255 after a return from the game to the
    // main menu. Stored, never read.
    static constexpr int32_t kMarkerNew = 57005;
    static constexpr int32_t kMarkerReturned = 255;

    // The group volumes from the three volume options; the fades of the groups stop.
    void applySoundVolumes() const;
    // The window's full-screen wish and custom cursor from the options.
    void applyWindowOptions() const;

    std::u16string mName;
    int32_t mId = 0;
    // 0 only for the placeholder that stands in until the first profile is created. It is
    // not in the list and owns no file: it reads, writes and deletes none.
    uint8_t mCreated = 0;
    // 1 until the game has begun: the next entry into the game plays the intro.
    int32_t mGameBegin = 1;
    int32_t mMarker = kMarkerNew;
    ProfileOptions mOptions;
};

// One record of a profile list as the file holds it.
struct StoredProfile {
    std::u16string name;
    int32_t id = 0;
    int32_t gameBegin = 0;
    int32_t marker = 0;
};

class ProfileSystem : public QN::Singleton<ProfileSystem> {
public:
    static constexpr size_t kMaxProfiles = 10;
    static constexpr uint32_t kListVersion = 94;
    static constexpr const char* kListFileName = "profilelist.dat";
    // Where a damaged profile list is kept before a new one is written.
    static constexpr const char* kDamagedListFileName = "profilelist.damaged.dat";
    // Larger files are not profile files; they count as damaged.
    static constexpr size_t kMaxFileSize = 1 << 20;

    // The per-user folder of the game. Opening a folder removes the temporaries that writes
    // cut short left there.
    ProfileSystem();
    // Files in folder (ending in '/').
    explicit ProfileSystem(std::string folder);
    ~ProfileSystem() override;

    PlayerProfile* getCurrentProfile();
    const PlayerProfile* getCurrentProfile() const {
        if (mCurrentIndex < 0 || static_cast<size_t>(mCurrentIndex) >= mProfiles.size()) return nullptr;
        return mProfiles[static_cast<size_t>(mCurrentIndex)].get();
    }
    int32_t getCurrentIndex() const { return mCurrentIndex; }
    // An index of the list, or -1 for none; anything else leaves the current one.
    void setCurrentIndex(int32_t index) {
        if (index >= -1 && index < static_cast<int32_t>(mProfiles.size())) mCurrentIndex = index;
    }
    size_t getProfileCount() const { return mProfiles.size(); }
    PlayerProfile* getProfile(size_t index) { return index < mProfiles.size() ? mProfiles[index].get() : nullptr; }
    // Set when the list or an option file failed its check; the main menu reports it and clears it.
    bool isDamaged() const { return mDamaged != 0; }
    void clearDamaged() { mDamaged = 0; }

    bool createProfile(const std::u16string& name);
    void deleteProfile(unsigned index);
    void restartCurrentProfile();

    bool saveProfileList();
    bool loadProfileList();

    bool saveProfileOptions(unsigned index);
    bool writeProfileOptions(unsigned index, const uint8_t* bytes, int size);
    // The payload of the profile's option file when it passed its check, else null.
    std::unique_ptr<uint8_t[]> readProfileOptions(unsigned index, int* size);
    void setProfileOptions(const uint8_t* bytes, unsigned index, int size);

    // Empty outside the list and for the placeholder: a profile that is not in the list
    // owns no file, so files left by a list that was kept aside as damaged stay untouched.
    std::string getProfileOptionsPath(unsigned index) const;
    std::string getSaveGamePath(unsigned index) const;
    const std::string& getFolder() const { return mFolder; }

    // The bytes summed as signed 8-bit values, 32-bit wrap-around.
    static uint32_t computeChecksum(const uint8_t* bytes, size_t size);
    // The records of the created profiles, in list order.
    std::string serializeProfiles() const;
    // The profiles and the current index of a list file; false when it is damaged, with
    // what is wrong in why when given.
    static bool decodeProfileList(const uint8_t* bytes, size_t size, std::vector<StoredProfile>* profiles,
                                  int32_t* currentIndex, const char** why = nullptr);
    // "profilelist.dat", "profile<id>.opt" and "savegame<id>.sav".
    static bool isOwnFileName(const std::string& name);

private:
    void addPlaceholder();
    std::string filePath(const char* prefix, int32_t id, const char* extension) const;
    // Past the largest id of the list and not naming a file on disk.
    int32_t nextFreeId() const;
    void removeProfileFile(const std::string& path) const;
    // Sets the damaged byte and keeps the damaged list aside, so that no later save
    // replaces what may still be recovered from it.
    void markListDamaged(const std::string& why);

    std::vector<std::unique_ptr<PlayerProfile>> mProfiles;
    int32_t mCurrentIndex = -1;
    uint8_t mDamaged = 0;
    std::string mFolder;
};

}  // namespace HOG
