/*
 * Keeps the list of players in memory and moves it to and from a per-user folder: one list file
 * for all players, and an option file and a save-game path for each. Memory and disk change
 * separately: creating, selecting or restarting a profile alters only the objects, and the list
 * and option files follow when the save methods are called, while deleting removes the player's
 * files at once. Files are named by a profile's id, while callers address profiles by list index,
 * so the path getters translate between the two. Until a real profile exists, an uncreated
 * placeholder holds index 0, and its empty paths keep it off the disk. Loading checks a file
 * completely before any profile is touched; a damaged one sets a flag and leaves the profiles as
 * they were.
 */
#include "profile_system.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "application.h"
#include "content_io/file_system.h"
#include "foundation/log_system.h"
#include "sound_system/sound_manager.h"
#include "system/main_window.h"
#include "user_file.h"

namespace HOG {

namespace {

// Shifts instead of copying memory, so the file is little-endian on any host: 94 becomes 5E 00 00
// 00.
void putU32(uint8_t* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
// shifted into the sign bit.
uint32_t getU32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

int32_t getI32(const uint8_t* bytes) {
    const uint32_t value = getU32(bytes);
    int32_t result;
    // Copying the bits keeps negative values exact without relying on how an out-of-range unsigned
    // value converts to signed: FF FF FF FF gives -1.
    std::memcpy(&result, &value, sizeof(result));
    return result;
}

void putI32(uint8_t* out, int32_t value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    putU32(out, bits);
}

void putFloat(uint8_t* out, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    putU32(out, bits);
}

float getVolume(const uint8_t* bytes, float fallback) {
    const uint32_t bits = getU32(bytes);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    // NaN has to be caught before the clamp: it compares false with everything, so std::max(0.0f,
    // value) would yield 0 and silence the group instead of using the fallback. Infinities need no
    // such case, the clamp turns them into 0 or 1.
    if (std::isnan(value)) return fallback;
    return std::min(1.0f, std::max(0.0f, value));
}

void appendU32(std::string& out, uint32_t value) {
    uint8_t bytes[4];
    putU32(bytes, value);
    out.append(reinterpret_cast<const char*>(bytes), 4);
}

void appendI32(std::string& out, int32_t value) {
    uint8_t bytes[4];
    putI32(bytes, value);
    out.append(reinterpret_cast<const char*>(bytes), 4);
}

// Option-file offsets.
constexpr size_t kFullScreen = 0;
constexpr size_t kMusicVolume = 4;
constexpr size_t kSoundsVolume = 8;
constexpr size_t kAmbientVolume = 12;
constexpr size_t kHardMode = 16;
constexpr size_t kSystemCursor = 17;
// The four-byte fields start at multiples of 4, so bytes 1 to 3, 18 and 19, and 38 and 39 belong
// to no field. These offsets are the file format: moving one makes existing option files read
// wrongly.
constexpr size_t kAmuletsButton = 20;
constexpr size_t kLocationsMapButton = 24;
constexpr size_t kNotebookButton = 28;
constexpr size_t kReserved = 32;
constexpr size_t kFirstHintPending = 36;
constexpr size_t kGameCompleted = 37;

// Version, checksum, profile count and current index, four bytes each, in that order.
constexpr size_t kListHeaderSize = 16;
// An option file has no other header: its payload starts right after this sum.
constexpr size_t kChecksumSize = 4;

// Stretches 0.1..1 over the full range, so an option of 0.1 or less is silent and 1 stays 1. The
// default music volume 0.5 gives 0.4 / 0.9, about 0.44.
float groupVolume(float volume) { return std::max(0.0f, volume - 0.1f) / 0.9f; }

// A failure to read is reported here; a missing file is no trouble, and damage is for
// the caller to judge. why holds the reason a file too large was refused.
UserFileRead readPlayerFile(const std::string& path, std::string* data, std::string* why) {
    const UserFileRead read = readUserFile(path, ProfileSystem::kMaxFileSize, data, why);
    // Only Failed is reported. TooLarge passes through silently with its reason in why, because
    // the callers treat it as damage and report it in their own words.
    if (read == UserFileRead::Failed) {
        reportUserFileTrouble(QN::formatString("Cannot read the player file %s: %s", path.c_str(), why->c_str()));
    }
    return read;
}

bool writePlayerFile(const std::string& path, const std::string& bytes) {
    std::string why;
    if (writeUserFile(path, bytes.data(), bytes.size(), &why)) return true;
    reportUserFileTrouble(QN::formatString("Cannot write the player file %s: %s", path.c_str(), why.c_str()));
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Options

void ProfileOptions::toBytes(uint8_t out[kSize]) const {
    // Clearing first gives the bytes between the fields a fixed value, so equal options always
    // produce equal blocks and equal checksums.
    std::memset(out, 0, kSize);
    out[kFullScreen] = fullScreen;
    putFloat(out + kMusicVolume, musicVolume);
    putFloat(out + kSoundsVolume, soundsVolume);
    putFloat(out + kAmbientVolume, ambientVolume);
    out[kHardMode] = hardMode;
    out[kSystemCursor] = systemCursor;
    putI32(out + kAmuletsButton, amuletsButtonEnabled);
    putI32(out + kLocationsMapButton, locationsMapButtonEnabled);
    putI32(out + kNotebookButton, notebookButtonEnabled);
    putI32(out + kReserved, reserved);
    out[kFirstHintPending] = firstHintPending;
    out[kGameCompleted] = gameCompleted;
}

ProfileOptions ProfileOptions::fromBytes(const uint8_t* bytes, size_t size) {
    const ProfileOptions defaults;
    uint8_t block[kSize];
    // Starting from the default block lets a short file keep the defaults for what it lacks: 16
    // bytes supply the full-screen byte and the three volumes, and everything from hardMode on
    // stays at its default. Bytes past 40 are ignored, and null gives plain defaults.
    defaults.toBytes(block);
    if (bytes != nullptr) std::memcpy(block, bytes, std::min(size, kSize));
    ProfileOptions options;
    options.fullScreen = block[kFullScreen];
    options.musicVolume = getVolume(block + kMusicVolume, defaults.musicVolume);
    options.soundsVolume = getVolume(block + kSoundsVolume, defaults.soundsVolume);
    options.ambientVolume = getVolume(block + kAmbientVolume, defaults.ambientVolume);
    options.hardMode = block[kHardMode];
    options.systemCursor = block[kSystemCursor];
    options.amuletsButtonEnabled = getI32(block + kAmuletsButton);
    options.locationsMapButtonEnabled = getI32(block + kLocationsMapButton);
    options.notebookButtonEnabled = getI32(block + kNotebookButton);
    options.reserved = getI32(block + kReserved);
    options.firstHintPending = block[kFirstHintPending];
    options.gameCompleted = block[kGameCompleted];
    return options;
}

// ---------------------------------------------------------------------------------------
// Profile

void PlayerProfile::applySoundVolumes() const {
    QN::SoundManager* sound = QN::SoundManager::getInstancePtr();
    if (sound == nullptr) return;
    sound->stopVolumeFilters();
    // The group numbers do not follow the order of the options: 0 is sounds, 1 is music, 2 is
    // ambient.
    sound->setGroupVolume(0, groupVolume(mOptions.soundsVolume));
    sound->setGroupVolume(1, groupVolume(mOptions.musicVolume));
    sound->setGroupVolume(2, groupVolume(mOptions.ambientVolume));
}

void PlayerProfile::applyWindowOptions() const {
    // The full-screen wish is recorded even when there is no application or window yet; only the
    // cursor part needs them.
    gFullscreenRequested = mOptions.fullScreen != 0 ? 1 : 0;
    if (gApplication != nullptr && gApplication->mWindowInfo != nullptr) {
        // The sense is inverted: choosing the system cursor turns the custom one off.
        gApplication->mWindowInfo->mCustomCursor = mOptions.systemCursor != 0 ? 0 : 1;
    }
}

// ---------------------------------------------------------------------------------------
// Profile system

ProfileSystem::ProfileSystem() {
    // The folder has to be known and opened before the placeholder is made, because choosing the
    // placeholder's id looks for files in it.
    QN::getUserDataPath(mFolder, "Quorvale", "Kelbin");
    openUserFolder(mFolder, &isOwnFileName);
    addPlaceholder();
}

ProfileSystem::ProfileSystem(std::string folder) : mFolder(std::move(folder)) {
    openUserFolder(mFolder, &isOwnFileName);
    addPlaceholder();
}

ProfileSystem::~ProfileSystem() = default;

// The id is chosen before the profile joins the list. Were it added first, its own initial id 0
// would count as taken and an empty folder would give 1.
void ProfileSystem::addPlaceholder() {
    auto placeholder = std::make_unique<PlayerProfile>();
    placeholder->mName = u"Player";
    // 0 in an empty folder; files of profiles that are not in the list keep their ids.
    placeholder->mId = nextFreeId();
    mProfiles.push_back(std::move(placeholder));
    mCurrentIndex = 0;
}

PlayerProfile* ProfileSystem::getCurrentProfile() {
    if (mCurrentIndex < 0) return nullptr;
    return getProfile(static_cast<size_t>(mCurrentIndex));
}

// Both refusals, a full list and a name already used by a created profile, come before any change,
// so false leaves the list as it was. The placeholder's name does not count, so a first player may
// be called "Player" too.
bool ProfileSystem::createProfile(const std::u16string& name) {
    if (mProfiles.size() >= kMaxProfiles) return false;
    for (const auto& profile : mProfiles) {
        if (profile->mCreated != 0 && profile->mName == name) return false;
    }
    // The placeholder gives way to the first real profile. Removing it takes the current index
    // from 0 to -1 for a moment, until the new profile is made current below. As it is gone before
    // the new id is chosen, its id can be used again.
    if (!mProfiles.empty() && mProfiles.front()->mCreated == 0) deleteProfile(0);
    auto profile = std::make_unique<PlayerProfile>();
    profile->mName = name;
    profile->mId = nextFreeId();
    profile->mCreated = 1;
    mProfiles.push_back(std::move(profile));
    mCurrentIndex = static_cast<int32_t>(mProfiles.size()) - 1;
    return true;
}

void ProfileSystem::deleteProfile(unsigned index) {
    if (index >= mProfiles.size()) return;
    // The last created profile cannot be deleted, so the list does not run empty this way; the
    // placeholder can, which createProfile relies on.
    if (mProfiles.size() == 1 && mProfiles.front()->mCreated != 0) return;
    // The files go before the entry does, since their paths are looked up through the index. For
    // the placeholder both paths are empty and nothing is removed.
    removeProfileFile(getProfileOptionsPath(index));
    removeProfileFile(getSaveGamePath(index));
    // With three profiles and current index 2, deleting 0 or 2 leaves 1 current. With current
    // index 1, deleting 1 keeps the index at 1, which is then the former third profile.
    const int32_t deleted = static_cast<int32_t>(index);
    const int32_t last = static_cast<int32_t>(mProfiles.size()) - 1;
    // The current profile stays current when an earlier one goes; when the current one
    // goes, the next one takes its place, or the one before when it was the last.
    if (deleted < mCurrentIndex || (deleted == mCurrentIndex && mCurrentIndex == last)) --mCurrentIndex;
    mProfiles.erase(mProfiles.begin() + deleted);
}

// Resets progress only: volumes, hard mode, full screen and cursor stay as the player set them.
// The save game is removed from disk immediately, but the reset options and begin flag reach their
// files only through saveProfileOptions and saveProfileList.
void ProfileSystem::restartCurrentProfile() {
    PlayerProfile* profile = getCurrentProfile();
    if (profile == nullptr) return;
    profile->mOptions.firstHintPending = 1;
    profile->mOptions.gameCompleted = 0;
    profile->mOptions.amuletsButtonEnabled = 0;
    profile->mOptions.locationsMapButtonEnabled = 0;
    profile->mOptions.notebookButtonEnabled = 0;
    profile->mGameBegin = 1;
    profile->mMarker = PlayerProfile::kMarkerNew;
    removeProfileFile(getSaveGamePath(static_cast<unsigned>(mCurrentIndex)));
}

int32_t ProfileSystem::nextFreeId() const {
    // 64 bits leave room for one past the largest 32-bit id without overflow. Starting at -1 makes
    // 0 the first candidate for an empty list or one with only negative ids.
    int64_t largest = -1;
    for (const auto& profile : mProfiles) largest = std::max<int64_t>(largest, profile->mId);
    auto taken = [this](int64_t id) {
        // The list is searched as well as the disk, because after the wrap to 0 the candidates are
        // no longer above every listed id, and a listed profile may not have written a file yet.
        for (const auto& profile : mProfiles) {
            if (profile->mId == id) return true;
        }
        const auto narrow = static_cast<int32_t>(id);
        return userFileExists(filePath("profile", narrow, "opt")) ||
               userFileExists(filePath("savegame", narrow, "sav"));
    };
    // Past the largest id a loaded list may hold, the search goes on from 0.
    int64_t id = largest + 1;
    // With ids 3 and 7 in the list and profile8.opt left on disk, 8 is tried and skipped and 9 is
    // returned. The bound on tries makes the loop end whatever the folder holds.
    for (int64_t tried = 0; tried < std::numeric_limits<int32_t>::max(); ++tried, ++id) {
        if (id > std::numeric_limits<int32_t>::max()) id = 0;
        if (!taken(id)) break;
    }
    return static_cast<int32_t>(id);
}

void ProfileSystem::removeProfileFile(const std::string& path) const {
    // An empty path is how the path getters say that a profile owns no file.
    if (path.empty()) return;
    std::string why;
    // A failed removal is reported but not returned, so deleting or restarting a profile still
    // completes in memory.
    if (!removeUserFile(path, &why)) {
        reportUserFileTrouble(QN::formatString("Cannot remove the player file %s: %s", path.c_str(), why.c_str()));
    }
}

uint32_t ProfileSystem::computeChecksum(const uint8_t* bytes, size_t size) {
    uint32_t sum = 0;
    // The casts extend the sign, so a byte of 0xFF subtracts 1: the bytes 01 FF sum to 0, not 256.
    // Summing them as unsigned would reject existing files with any byte above 0x7F.
    for (size_t i = 0; i < size; ++i) sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(bytes[i])));
    return sum;
}

// A record is the unit count, the name as little-endian UTF-16, padding, then id, begin flag and
// marker. "Ann" takes 4 + 6 + 2 + 12 = 24 bytes. decodeProfileList reads the same layout, so the
// two must change together.
std::string ProfileSystem::serializeProfiles() const {
    std::string out;
    for (const auto& profile : mProfiles) {
        if (profile->mCreated == 0) continue;
        const std::u16string& name = profile->mName;
        // The count leaves out the padding; the reader works out the padding from it again.
        appendU32(out, static_cast<uint32_t>(name.size()));
        for (char16_t unit : name) {
            out.push_back(static_cast<char>(unit & 0xFF));
            out.push_back(static_cast<char>(unit >> 8));
        }
        // Zero units up to a multiple of 4 bytes.
        if (name.size() % 2 != 0) out.append(2, '\0');
        appendI32(out, profile->mId);
        appendI32(out, profile->mGameBegin);
        appendI32(out, profile->mMarker);
        QN::log("save igb  = %i\n", profile->mGameBegin);
    }
    return out;
}

bool ProfileSystem::saveProfileList() {
    size_t created = 0;
    for (const auto& profile : mProfiles) created += profile->mCreated != 0 ? 1 : 0;
    // The placeholder alone is never written.
    if (mProfiles.size() <= 1 && created == 0) return false;
    const std::string records = serializeProfiles();
    const uint32_t count = static_cast<uint32_t>(created);
    std::string file;
    appendU32(file, kListVersion);
    // The sum covers the records plus the current index and the count, so a change to either
    // header field is noticed as well. The version stays outside it and is compared by itself on
    // loading.
    appendU32(file, computeChecksum(reinterpret_cast<const uint8_t*>(records.data()), records.size()) +
                        static_cast<uint32_t>(mCurrentIndex) + count);
    appendU32(file, count);
    appendI32(file, mCurrentIndex);
    file += records;
    return writePlayerFile(mFolder + kListFileName, file);
}

// The reason is set ahead of each check, so at any return of false it names the check that failed;
// after true it means nothing. currentIndex is written only on success, while profiles may already
// hold the records decoded before a failure.
bool ProfileSystem::decodeProfileList(const uint8_t* bytes, size_t size, std::vector<StoredProfile>* profiles,
                                      int32_t* currentIndex, const char** why) {
    profiles->clear();
    const char* ignored = nullptr;
    if (why == nullptr) why = &ignored;
    *why = "shorter than its header";
    if (bytes == nullptr || size < kListHeaderSize) return false;
    const uint32_t version = getU32(bytes);
    const uint32_t checksum = getU32(bytes + 4);
    const uint32_t count = getU32(bytes + 8);
    const int32_t current = getI32(bytes + 12);
    const uint8_t* rest = bytes + kListHeaderSize;
    const size_t restSize = size - kListHeaderSize;
    *why = "not of version 94";
    if (version != kListVersion) return false;
    *why = "wrong checksum";
    // Unsigned arithmetic wraps the same way as on saving, so even a negative index gives a
    // well-defined sum here and is refused by the range check that follows.
    if (checksum != computeChecksum(rest, restSize) + static_cast<uint32_t>(current) + count) return false;
    *why = "wrong count or current index";
    // The index is tested for being negative before its cast. A count of 0 always fails, as no
    // index lies below it, so a list accepted here has at least one profile.
    if (count > kMaxProfiles || current < 0 || static_cast<uint32_t>(current) >= count) return false;
    *why = "records cut short";
    size_t at = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // The offset only advances over bytes already checked, so restSize - at cannot wrap below
        // zero.
        if (restSize - at < 4) return false;
        const uint64_t units = getU32(rest + at);
        at += 4;
        // Every count is bounded by the bytes that remain before it decides anything.
        if (units > (restSize - at) / 2) return false;
        // Rounds the name's bytes up to a multiple of 4: 3 units give (6 + 3) & ~3 = 8, 2 units
        // give (4 + 3) & ~3 = 4.
        const size_t nameBytes = (static_cast<size_t>(units) * 2 + 3) & ~static_cast<size_t>(3);
        // The 12 bytes are the id, begin flag and marker after the name. The first test must come
        // first, because it keeps the subtraction in the second from wrapping.
        if (nameBytes > restSize - at || restSize - at - nameBytes < 12) return false;
        StoredProfile profile;
        for (uint64_t u = 0; u < units; ++u) {
            const char16_t unit = static_cast<char16_t>(rest[at + 2 * u] | rest[at + 2 * u + 1] << 8);
            // Zero units are dropped, so a name can come out shorter than its stored count.
            if (unit != 0) profile.name.push_back(unit);
        }
        at += nameBytes;
        profile.id = getI32(rest + at);
        profile.gameBegin = getI32(rest + at + 4);
        profile.marker = getI32(rest + at + 8);
        at += 12;
        profiles->push_back(std::move(profile));
    }
    *currentIndex = current;
    return true;
}

bool ProfileSystem::isOwnFileName(const std::string& name) {
    if (name == kListFileName) return true;
    // A prefix, a decimal id that may be negative, and the extension.
    auto numbered = [&name](const std::string& prefix, const std::string& extension) {
        // The length test demands at least one character between prefix and extension, so
        // "profile.opt" is refused, and it keeps the position of the extension from wrapping on
        // short names.
        if (name.size() <= prefix.size() + extension.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - extension.size(), extension.size(), extension) != 0) {
            return false;
        }
        std::string id = name.substr(prefix.size(), name.size() - prefix.size() - extension.size());
        if (id[0] == '-') id.erase(0, 1);
        // A lone "-" is empty by now and fails. Ten digits are enough for the widest 32-bit id,
        // 2147483647.
        return !id.empty() && id.size() <= 10 && id.find_first_not_of("0123456789") == std::string::npos;
    };
    return numbered("profile", ".opt") || numbered("savegame", ".sav");
}

void ProfileSystem::markListDamaged(const std::string& why) {
    mDamaged = 1;
    // The profiles in memory are kept, and the first of them becomes current.
    mCurrentIndex = 0;
    const std::string list = mFolder + kListFileName;
    const std::string kept = mFolder + kDamagedListFileName;
    if (std::rename(list.c_str(), kept.c_str()) == 0) {
        reportUserFileTrouble(QN::formatString("The player file %s is damaged (%s); it is kept as %s", list.c_str(),
                                               why.c_str(), kept.c_str()));
    } else {
        reportUserFileTrouble(QN::formatString("The player file %s is damaged (%s) and cannot be kept as %s: %s",
                                               list.c_str(), why.c_str(), kept.c_str(), std::strerror(errno)));
    }
}

bool ProfileSystem::loadProfileList() {
    const std::string path = mFolder + kListFileName;
    std::string data;
    std::string why;
    const UserFileRead read = readPlayerFile(path, &data, &why);
    // A missing or unreadable list is not damage: the flag stays clear, the file stays in place
    // and the profiles in memory remain.
    if (read == UserFileRead::Missing || read == UserFileRead::Failed) return false;
    std::vector<StoredProfile> stored;
    int32_t current = -1;
    const char* damage = nullptr;
    if (read == UserFileRead::TooLarge) {
        markListDamaged(why);
        return false;
    }
    if (!decodeProfileList(reinterpret_cast<const uint8_t*>(data.data()), data.size(), &stored, &current, &damage)) {
        markListDamaged(damage);
        return false;
    }
    // The file's profiles replace those in memory.
    mProfiles.clear();
    // Pointers obtained from getProfile or getCurrentProfile before the load are invalid from here
    // on. The new profiles start with default options, since the list holds none; those come from
    // readProfileOptions and setProfileOptions for each index.
    for (StoredProfile& record : stored) {
        auto profile = std::make_unique<PlayerProfile>();
        profile->mName = std::move(record.name);
        profile->mId = record.id;
        profile->mCreated = 1;
        profile->mGameBegin = record.gameBegin;
        profile->mMarker = record.marker;
        QN::log("igb loaded %i\n", profile->mGameBegin);
        mProfiles.push_back(std::move(profile));
    }
    mCurrentIndex = current;
    return true;
}

// For the placeholder this returns false, because its path is empty and writeProfileOptions
// refuses it.
bool ProfileSystem::saveProfileOptions(unsigned index) {
    PlayerProfile* profile = getProfile(index);
    if (profile == nullptr) return false;
    uint8_t block[ProfileOptions::kSize];
    profile->mOptions.toBytes(block);
    return writeProfileOptions(index, block, static_cast<int>(sizeof(block)));
}

bool ProfileSystem::writeProfileOptions(unsigned index, const uint8_t* bytes, int size) {
    const std::string path = getProfileOptionsPath(index);
    // The size is signed, so it is tested before the casts below; a negative one would become a
    // huge length.
    if (path.empty() || bytes == nullptr || size <= 0) return false;
    std::string file;
    // The sum goes in front of the payload, so the 40-byte option block makes a 44-byte file.
    appendU32(file, computeChecksum(bytes, static_cast<size_t>(size)));
    file.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
    return writePlayerFile(path, file);
}

std::unique_ptr<uint8_t[]> ProfileSystem::readProfileOptions(unsigned index, int* size) {
    // Cleared first, so that every return of null also reports a size of 0.
    if (size != nullptr) *size = 0;
    const std::string path = getProfileOptionsPath(index);
    if (path.empty()) return nullptr;
    std::string data;
    std::string why;
    const UserFileRead read = readPlayerFile(path, &data, &why);
    // A player without an option file is normal and does not set the damaged flag.
    if (read == UserFileRead::Missing || read == UserFileRead::Failed) return nullptr;
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
    std::string damage;
    if (read == UserFileRead::TooLarge) {
        damage = why;
    } else if (data.size() <= kChecksumSize) {
        // A file of exactly 4 bytes lands here too: a checksum with no payload counts as damaged.
        damage = "shorter than its checksum";
    } else if (getU32(bytes) != computeChecksum(bytes + kChecksumSize, data.size() - kChecksumSize)) {
        damage = "wrong checksum";
    }
    if (!damage.empty()) {
        mDamaged = 1;
        reportUserFileTrouble(QN::formatString("The player file %s is damaged (%s); the profile keeps its options",
                                               path.c_str(), damage.c_str()));
        return nullptr;
    }
    // Cannot wrap, as files of 4 bytes or fewer were refused above. The size limit of 1 << 20 also
    // makes the result fit the int handed back.
    const size_t payload = data.size() - kChecksumSize;
    std::unique_ptr<uint8_t[]> result(new uint8_t[payload]);
    std::memcpy(result.get(), bytes + kChecksumSize, payload);
    if (size != nullptr) *size = static_cast<int>(payload);
    return result;
}

void ProfileSystem::setProfileOptions(const uint8_t* bytes, unsigned index, int size) {
    PlayerProfile* profile = getProfile(index);
    if (profile == nullptr) return;
    // Replaces all the options rather than merging into the present ones, so null bytes or a size
    // of 0 or less reset the profile to the defaults. Sound and window keep their state until the
    // apply methods are called.
    profile->mOptions = ProfileOptions::fromBytes(bytes, size > 0 ? static_cast<size_t>(size) : 0);
}

// Id 3 gives "profile3.opt" and -5 gives "profile-5.opt", which is why isOwnFileName accepts a
// minus sign. The folder is simply prepended and so must end in a separator.
std::string ProfileSystem::filePath(const char* prefix, int32_t id, const char* extension) const {
    return mFolder + prefix + std::to_string(id) + "." + extension;
}

// The name comes from the id, not the index, so deleting an earlier profile renames no files: in a
// list with ids 0 and 4, index 1 leads to "profile4.opt".
std::string ProfileSystem::getProfileOptionsPath(unsigned index) const {
    if (index >= mProfiles.size() || mProfiles[index]->mCreated == 0) return std::string();
    return filePath("profile", mProfiles[index]->mId, "opt");
}

// Only the path is made here; apart from removing the file, this class leaves the save game's
// contents to others.
std::string ProfileSystem::getSaveGamePath(unsigned index) const {
    if (index >= mProfiles.size() || mProfiles[index]->mCreated == 0) return std::string();
    return filePath("savegame", mProfiles[index]->mId, "sav");
}

}  // namespace HOG
