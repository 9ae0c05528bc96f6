#include "profile_system.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "fatal_test.h"
#include "file_fixture.h"
#include "game_application.h"
#include "log_capture.h"
#include "log_system.h"
#include "sound_fixture.h"
#include "system/main_win.h"
#include "user_file.h"

namespace {

using HOG::PlayerProfile;
using HOG::ProfileOptions;
using HOG::ProfileSystem;
using Bytes = std::vector<uint8_t>;

// "profilelist.dat" with the one profile "Ann" (id 0, game not begun, new): the name's
// three units take 8 bytes with the padding; the checksum is 172 over the record plus
// the current index 0 plus the count 1.
// clang-format off
const Bytes kAnnList = {
    0x5E, 0, 0, 0,  0xAD, 0, 0, 0,  1, 0, 0, 0,  0, 0, 0, 0,
    3, 0, 0, 0,  'A', 0, 'n', 0, 'n', 0, 0, 0,  0, 0, 0, 0,  1, 0, 0, 0,  0xAD, 0xDE, 0, 0};
// clang-format on

// "profile0.opt" with the default options: full screen, music 0.5, sounds 1.0, ambient
// 0.75 and the first hint pending; the bytes sum to 127.
// clang-format off
const Bytes kDefaultOptions = {
    0x7F, 0, 0, 0,
    1, 0, 0, 0,  0, 0, 0, 0x3F,  0, 0, 0x80, 0x3F,  0, 0, 0x40, 0x3F,
    0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,  1, 0, 0, 0};
// clang-format on

void put32(Bytes& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The fixtures' own byte sum, signed bytes.
uint32_t signedSum(const Bytes& bytes, size_t from) {
    uint32_t sum = 0;
    for (size_t i = from; i < bytes.size(); ++i) sum += static_cast<uint32_t>(static_cast<int8_t>(bytes[i]));
    return sum;
}

// A list file around the records, its checksum right unless told otherwise.
Bytes listFile(uint32_t count, int32_t current, const Bytes& records, uint32_t version = 94,
               uint32_t checksumError = 0) {
    Bytes out;
    put32(out, version);
    put32(out, 0);
    put32(out, count);
    put32(out, static_cast<uint32_t>(current));
    out.insert(out.end(), records.begin(), records.end());
    const uint32_t checksum = signedSum(out, 16) + static_cast<uint32_t>(current) + count + checksumError;
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(checksum >> (8 * i));
    return out;
}

Bytes record(const std::u16string& name, int32_t id, int32_t gameBegin, int32_t marker) {
    Bytes out;
    put32(out, static_cast<uint32_t>(name.size()));
    for (char16_t unit : name) {
        out.push_back(static_cast<uint8_t>(unit & 0xFF));
        out.push_back(static_cast<uint8_t>(unit >> 8));
    }
    while (out.size() % 4 != 0) out.push_back(0);
    put32(out, static_cast<uint32_t>(id));
    put32(out, static_cast<uint32_t>(gameBegin));
    put32(out, static_cast<uint32_t>(marker));
    return out;
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class ProfileSystemTest : public ::testing::Test {
protected:
    ProfileSystemTest() : mFolder(mDir.path() + "/") {}

    Bytes read(const std::string& name) const {
        std::ifstream file(mFolder + name, std::ios::binary);
        if (!file) return Bytes{0xEE};
        return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    void write(const std::string& name, const Bytes& bytes) const {
        mDir.write(name, std::string(bytes.begin(), bytes.end()));
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(mFolder + name); }
    std::vector<std::u16string> names(ProfileSystem& profiles) const {
        std::vector<std::u16string> out;
        for (size_t i = 0; i < profiles.getProfileCount(); ++i) out.push_back(profiles.getProfile(i)->mName);
        return out;
    }
    std::vector<int32_t> ids(ProfileSystem& profiles) const {
        std::vector<int32_t> out;
        for (size_t i = 0; i < profiles.getProfileCount(); ++i) out.push_back(profiles.getProfile(i)->mId);
        return out;
    }

    QN::LogSystem mLogSystem;
    TempDir mDir;
    std::string mFolder;
};

TEST_F(ProfileSystemTest, StartsWithThePlaceholderAndNeverWritesItAlone) {
    ProfileSystem profiles(mFolder);
    EXPECT_EQ(ProfileSystem::getInstancePtr(), &profiles);
    ASSERT_EQ(profiles.getProfileCount(), 1u);
    PlayerProfile* placeholder = profiles.getCurrentProfile();
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->mName, u"Player");
    EXPECT_EQ(placeholder->mId, 0);
    EXPECT_EQ(placeholder->mCreated, 0);
    EXPECT_EQ(placeholder->mGameBegin, 1);
    EXPECT_EQ(placeholder->mMarker, 57005);
    EXPECT_FALSE(profiles.isDamaged());
    EXPECT_FALSE(profiles.saveProfileList());
    EXPECT_FALSE(exists("profilelist.dat"));
    // The placeholder's options are still written when asked for.
    EXPECT_TRUE(profiles.saveProfileOptions(0));
    EXPECT_EQ(read("profile0.opt"), kDefaultOptions);
    EXPECT_FALSE(profiles.loadProfileList()) << "no list yet";
    EXPECT_FALSE(profiles.isDamaged());
}

TEST_F(ProfileSystemTest, WritesTheListAndOptionsByteForByte) {
    ProfileSystem profiles(mFolder);
    ASSERT_TRUE(profiles.createProfile(u"Ann"));
    LogCapture log;
    ASSERT_TRUE(profiles.saveProfileList());
    EXPECT_EQ(log.lines(), std::vector<std::string>{"save igb  = 1\n"});
    EXPECT_EQ(read("profilelist.dat"), kAnnList);
    ASSERT_TRUE(profiles.saveProfileOptions(0));
    EXPECT_EQ(read("profile0.opt"), kDefaultOptions);
    EXPECT_EQ(ProfileSystem::computeChecksum(kDefaultOptions.data() + 4, 40), 127u);

    // Two units take 4 bytes with no padding; changed options land at their offsets.
    ASSERT_TRUE(profiles.createProfile(u"Bo"));
    PlayerProfile* bo = profiles.getCurrentProfile();
    bo->mGameBegin = 0;
    bo->mMarker = PlayerProfile::kMarkerReturned;
    ProfileOptions& o = bo->mOptions;
    o.fullScreen = 0;
    o.musicVolume = 1.0f;
    o.hardMode = 1;
    o.systemCursor = 1;
    o.amuletsButtonEnabled = 1;
    o.locationsMapButtonEnabled = 2;
    o.notebookButtonEnabled = -1;
    o.firstHintPending = 0;
    o.gameCompleted = 1;
    ASSERT_TRUE(profiles.saveProfileList());
    EXPECT_EQ(read("profilelist.dat"), listFile(2, 1,
                                                record(u"Ann", 0, 1, 57005) + Bytes{2, 0, 0, 0, 'B', 0, 'o', 0} +
                                                    Bytes{1, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0}));
    ASSERT_TRUE(profiles.saveProfileOptions(1));
    // clang-format off
    Bytes expected = {0, 0, 0, 0,                                        // checksum, below
                      0, 0, 0, 0,                                        // windowed
                      0, 0, 0x80, 0x3F,  0, 0, 0x80, 0x3F,  0, 0, 0x40, 0x3F,
                      1, 1, 0, 0,                                        // hard mode, system cursor
                      1, 0, 0, 0,  2, 0, 0, 0,  0xFF, 0xFF, 0xFF, 0xFF,  0, 0, 0, 0,
                      0, 1, 0, 0};                                       // hint used, game completed
    // clang-format on  // hint used, game completed
    ASSERT_EQ(expected.size(), 44u);
    const uint32_t sum = signedSum(expected, 4);
    for (int i = 0; i < 4; ++i) expected[i] = static_cast<uint8_t>(sum >> (8 * i));
    EXPECT_EQ(read("profile1.opt"), expected);
}

TEST_F(ProfileSystemTest, ChecksumsCountBytesAsSigned) {
    const uint8_t bytes[] = {200, 100, 0x80, 0x7F};
    EXPECT_EQ(ProfileSystem::computeChecksum(bytes, 1), static_cast<uint32_t>(-56));
    EXPECT_EQ(ProfileSystem::computeChecksum(bytes, 4), static_cast<uint32_t>(-56 + 100 - 128 + 127));
    // A name unit 0x00C8 puts a byte 200 into the list; the list still checks.
    write("profilelist.dat", listFile(1, 0, record(u"\u00C8ve", 3, 0, 255)));
    ProfileSystem profiles(mFolder);
    ASSERT_TRUE(profiles.loadProfileList());
    EXPECT_EQ(profiles.getCurrentProfile()->mName, u"\u00C8ve");
}

TEST_F(ProfileSystemTest, LoadingReplacesTheProfilesInMemory) {
    write("profilelist.dat",
          listFile(3, 1,
                   record(u"Bo", 4, 0, 255) + record(std::u16string(u"Cy\0d", 4), 7, 1, 57005) + record(u"", 9, 0, 0)));
    ProfileSystem profiles(mFolder);
    profiles.createProfile(u"Zed");
    profiles.createProfile(u"Yan");
    LogCapture log;
    ASSERT_TRUE(profiles.loadProfileList());
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"igb loaded 0\n", "igb loaded 1\n", "igb loaded 0\n"}));
    EXPECT_EQ(names(profiles), (std::vector<std::u16string>{u"Bo", u"Cyd", u""})) << "zero units are dropped";
    EXPECT_EQ(ids(profiles), (std::vector<int32_t>{4, 7, 9}));
    EXPECT_EQ(profiles.getCurrentIndex(), 1);
    PlayerProfile* current = profiles.getCurrentProfile();
    EXPECT_EQ(current->mCreated, 1);
    EXPECT_EQ(current->mGameBegin, 1);
    EXPECT_EQ(current->mMarker, 57005);
    EXPECT_EQ(current->mOptions.musicVolume, 0.5f) << "options come from the option file, not the list";
    // A second load gives the same list, not twice as many.
    ASSERT_TRUE(profiles.loadProfileList());
    EXPECT_EQ(profiles.getProfileCount(), 3u);
    // A new profile takes the largest id plus one.
    ASSERT_TRUE(profiles.createProfile(u"Dee"));
    EXPECT_EQ(profiles.getCurrentProfile()->mId, 10);
}

TEST_F(ProfileSystemTest, DamagedListsAreKeptAsideAndChangeNothing) {
    const Bytes one = record(u"Ann", 0, 1, 57005);
    Bytes huge = {0xFF, 0xFF, 0xFF, 0x7F};
    huge.resize(24, 0);
    struct Case {
        const char* what;
        Bytes file;
    };
    const Case cases[] = {
        {"empty", {}},
        {"shorter than the header", Bytes(kAnnList.begin(), kAnnList.begin() + 15)},
        {"cut inside a record", Bytes(kAnnList.begin(), kAnnList.end() - 1)},
        {"wrong version", listFile(1, 0, one, 93)},
        {"wrong checksum", listFile(1, 0, one, 94, 1)},
        {"more records than bytes", listFile(2, 0, one)},
        {"a count near 2^32", listFile(0xFFFFFFFFu, 0, one)},
        {"a name longer than the file", listFile(1, 0, huge)},
        {"current index past the count", listFile(1, 1, one)},
        {"negative current index", listFile(1, -1, one)},
        {"no profiles", listFile(0, 0, {})},
        {"eleven profiles",
         [] {
             Bytes records;
             for (int i = 0; i < 11; ++i) records = records + record(u"P", i, 1, 57005);
             return listFile(11, 0, records);
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write("profilelist.dat", c.file);
        std::filesystem::remove(mFolder + "profilelist.damaged.dat");
        ProfileSystem profiles(mFolder);
        EXPECT_FALSE(profiles.loadProfileList());
        EXPECT_TRUE(profiles.isDamaged());
        EXPECT_EQ(profiles.getCurrentIndex(), 0);
        EXPECT_EQ(names(profiles), std::vector<std::u16string>{u"Player"});
        EXPECT_EQ(profiles.getProfile(0)->mCreated, 0);
        // The damaged file is kept, under another name, before anything can replace it.
        EXPECT_FALSE(exists("profilelist.dat"));
        EXPECT_EQ(read("profilelist.damaged.dat"), c.file);
        profiles.clearDamaged();
        EXPECT_FALSE(profiles.isDamaged());
    }
    // The same bytes with a right checksum and count load.
    write("profilelist.dat", listFile(1, 0, one));
    ProfileSystem profiles(mFolder);
    EXPECT_TRUE(profiles.loadProfileList());
}

TEST_F(ProfileSystemTest, CreatingReplacesThePlaceholderAndStopsAtTen) {
    write("profile0.opt", kDefaultOptions);
    write("savegame0.sav", {1, 2, 3});
    ProfileSystem profiles(mFolder);
    ASSERT_TRUE(profiles.createProfile(u"Ann"));
    EXPECT_FALSE(exists("profile0.opt")) << "the placeholder's files go with it";
    EXPECT_FALSE(exists("savegame0.sav"));
    ASSERT_TRUE(profiles.createProfile(u"Bo"));
    EXPECT_EQ(names(profiles), (std::vector<std::u16string>{u"Ann", u"Bo"}));
    EXPECT_EQ(ids(profiles), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(profiles.getCurrentIndex(), 1);
    EXPECT_FALSE(profiles.createProfile(u"Ann")) << "names are unique";
    EXPECT_TRUE(profiles.createProfile(u"ANN")) << "compared exactly";
    for (int i = 3; i < 10; ++i) ASSERT_TRUE(profiles.createProfile(u"P" + std::u16string(1, u'0' + i)));
    EXPECT_EQ(profiles.getProfileCount(), 10u);
    EXPECT_EQ(profiles.getCurrentIndex(), 9);
    EXPECT_FALSE(profiles.createProfile(u"Eleventh"));
    EXPECT_EQ(profiles.getProfileCount(), 10u);
    PlayerProfile* made = profiles.getCurrentProfile();
    EXPECT_EQ(made->mCreated, 1);
    EXPECT_EQ(made->mGameBegin, 1);
    EXPECT_EQ(made->mMarker, 57005);
    EXPECT_EQ(made->mOptions.firstHintPending, 1);
    // A name equal to the placeholder's is free once the placeholder is gone, and at first.
    ProfileSystem fresh(mFolder);
    EXPECT_TRUE(fresh.createProfile(u"Player"));
    EXPECT_EQ(fresh.getProfileCount(), 1u);
}

TEST_F(ProfileSystemTest, DeletingKeepsTheCurrentProfileWherePossible) {
    struct Case {
        int current;
        unsigned deleted;
        int expectedCurrent;
        std::vector<int32_t> expectedIds;
    };
    const Case cases[] = {
        {2, 0, 1, {1, 2}},     // the current profile moves down with the list
        {1, 0, 0, {1, 2}},     // the same profile, not the one after it
        {1, 1, 1, {0, 2}},     // the next profile takes the deleted one's place
        {2, 2, 1, {0, 1}},     // the last one: the one before becomes current
        {0, 2, 0, {0, 1}},     // a later profile leaves the index alone
        {0, 3, 0, {0, 1, 2}},  // outside the list: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "current " << c.current << ", delete " << c.deleted);
        ProfileSystem profiles(mFolder);
        for (const char16_t* name : {u"A", u"B", u"C"}) profiles.createProfile(name);
        for (unsigned i = 0; i < 3; ++i) {
            ASSERT_TRUE(profiles.saveProfileOptions(i));
            write("savegame" + std::to_string(i) + ".sav", {1});
        }
        const int32_t currentId = profiles.getProfile(static_cast<size_t>(c.current))->mId;
        // The current profile chosen through a saved list.
        ASSERT_TRUE(profiles.saveProfileList());
        {
            Bytes list = read("profilelist.dat");
            list[12] = static_cast<uint8_t>(c.current);
            const uint32_t sum = signedSum(list, 16) + static_cast<uint32_t>(c.current) + 3;
            for (int i = 0; i < 4; ++i) list[4 + i] = static_cast<uint8_t>(sum >> (8 * i));
            write("profilelist.dat", list);
            ASSERT_TRUE(profiles.loadProfileList());
        }
        profiles.deleteProfile(c.deleted);
        EXPECT_EQ(ids(profiles), c.expectedIds);
        EXPECT_EQ(profiles.getCurrentIndex(), c.expectedCurrent);
        if (c.deleted < 3) {
            if (c.deleted != static_cast<unsigned>(c.current)) {
                EXPECT_EQ(profiles.getCurrentProfile()->mId, currentId);
            }
            EXPECT_FALSE(exists("profile" + std::to_string(c.deleted) + ".opt"));
            EXPECT_FALSE(exists("savegame" + std::to_string(c.deleted) + ".sav"));
        }
        for (int32_t id : ids(profiles)) {
            EXPECT_TRUE(exists("profile" + std::to_string(id) + ".opt")) << id;
        }
        for (int32_t id : {0, 1, 2}) std::filesystem::remove(mFolder + "profile" + std::to_string(id) + ".opt");
    }
}

TEST_F(ProfileSystemTest, TheOnlyCreatedProfileCannotBeDeleted) {
    ProfileSystem profiles(mFolder);
    profiles.createProfile(u"A");
    profiles.deleteProfile(0);
    EXPECT_EQ(profiles.getProfileCount(), 1u);
    EXPECT_EQ(profiles.getCurrentIndex(), 0);
    // The placeholder alone can go; then no profile is current.
    ProfileSystem placeholder(mFolder);
    placeholder.deleteProfile(0);
    EXPECT_EQ(placeholder.getProfileCount(), 0u);
    EXPECT_EQ(placeholder.getCurrentIndex(), -1);
    EXPECT_EQ(placeholder.getCurrentProfile(), nullptr);
    EXPECT_FALSE(placeholder.saveProfileList());
    placeholder.restartCurrentProfile();
    EXPECT_TRUE(placeholder.createProfile(u"B"));
    EXPECT_EQ(placeholder.getCurrentIndex(), 0);
}

TEST_F(ProfileSystemTest, RestartClearsProgressAndTheSaveGame) {
    ProfileSystem profiles(mFolder);
    profiles.createProfile(u"A");
    profiles.createProfile(u"B");
    PlayerProfile* b = profiles.getCurrentProfile();
    b->mGameBegin = 0;
    b->mMarker = PlayerProfile::kMarkerReturned;
    b->mOptions.firstHintPending = 0;
    b->mOptions.gameCompleted = 1;
    b->mOptions.amuletsButtonEnabled = b->mOptions.locationsMapButtonEnabled = b->mOptions.notebookButtonEnabled = 1;
    b->mOptions.hardMode = 1;
    b->mOptions.musicVolume = 0.2f;
    write("savegame1.sav", {1});
    write("savegame0.sav", {1});
    profiles.restartCurrentProfile();
    EXPECT_EQ(b->mGameBegin, 1);
    EXPECT_EQ(b->mMarker, 57005);
    EXPECT_EQ(b->mOptions.firstHintPending, 1);
    EXPECT_EQ(b->mOptions.gameCompleted, 0);
    EXPECT_EQ(
        b->mOptions.amuletsButtonEnabled + b->mOptions.locationsMapButtonEnabled + b->mOptions.notebookButtonEnabled,
        0);
    EXPECT_EQ(b->mOptions.hardMode, 1) << "the player's choices stay";
    EXPECT_EQ(b->mOptions.musicVolume, 0.2f);
    EXPECT_FALSE(exists("savegame1.sav"));
    EXPECT_TRUE(exists("savegame0.sav"));
}

TEST_F(ProfileSystemTest, OptionFilesAreCheckedAndShortOnesKeepTheDefaults) {
    ProfileSystem profiles(mFolder);
    profiles.createProfile(u"A");
    int size = -1;
    EXPECT_EQ(profiles.readProfileOptions(0, &size), nullptr) << "missing";
    EXPECT_FALSE(profiles.isDamaged());
    EXPECT_EQ(profiles.readProfileOptions(1, &size), nullptr) << "outside the list";
    EXPECT_EQ(profiles.getProfileOptionsPath(0), mFolder + "profile0.opt");
    EXPECT_EQ(profiles.getProfileOptionsPath(1), "");

    const std::vector<std::pair<const char*, Bytes>> damaged = {
        {"empty", {}},
        {"a checksum alone", {0, 0, 0, 0}},
        {"a wrong checksum",
         [] {
             Bytes b = kDefaultOptions;
             b[0] = 0x7E;
             return b;
         }()},
        {"a changed byte",
         [] {
             Bytes b = kDefaultOptions;
             b[20] = 1;
             return b;
         }()},
    };
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.first);
        write("profile0.opt", c.second);
        profiles.clearDamaged();
        EXPECT_EQ(profiles.readProfileOptions(0, &size), nullptr);
        EXPECT_TRUE(profiles.isDamaged());
    }

    // 20 payload bytes: full screen off, music 0.25, sounds 0, ambient 1, hard mode; the rest default.
    Bytes payload = {0, 0, 0, 0, 0, 0, 0x80, 0x3E, 0, 0, 0, 0, 0, 0, 0x80, 0x3F, 1, 1, 0, 0};
    Bytes file = {0, 0, 0, 0};
    file.insert(file.end(), payload.begin(), payload.end());
    const uint32_t sum = signedSum(file, 4);
    for (int i = 0; i < 4; ++i) file[i] = static_cast<uint8_t>(sum >> (8 * i));
    write("profile0.opt", file);
    profiles.clearDamaged();
    std::unique_ptr<uint8_t[]> bytes = profiles.readProfileOptions(0, &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_FALSE(profiles.isDamaged());
    ASSERT_EQ(size, 20);
    EXPECT_EQ(Bytes(bytes.get(), bytes.get() + size), payload);
    profiles.getCurrentProfile()->mOptions.firstHintPending = 0;
    profiles.setProfileOptions(bytes.get(), 0, size);
    const ProfileOptions& o = profiles.getCurrentProfile()->mOptions;
    EXPECT_EQ(o.fullScreen, 0);
    EXPECT_EQ(o.musicVolume, 0.25f);
    EXPECT_EQ(o.soundsVolume, 0.0f);
    EXPECT_EQ(o.ambientVolume, 1.0f);
    EXPECT_EQ(o.hardMode, 1);
    EXPECT_EQ(o.systemCursor, 1);
    EXPECT_EQ(o.firstHintPending, 1) << "missing bytes take the defaults";
    EXPECT_EQ(o.gameCompleted, 0);
    // The options written back are the full block.
    ASSERT_TRUE(profiles.saveProfileOptions(0));
    EXPECT_EQ(read("profile0.opt").size(), 44u);
    EXPECT_FALSE(profiles.writeProfileOptions(0, nullptr, 40));
    EXPECT_FALSE(profiles.writeProfileOptions(0, bytes.get(), 0));
    EXPECT_FALSE(profiles.writeProfileOptions(5, bytes.get(), 20));
}

TEST(ProfileOptions, VolumesAreClampedAndNaNKeepsTheDefault) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::pair<float, float> cases[] = {{0.3f, 0.3f}, {-1.0f, 0.0f}, {2.0f, 1.0f}, {inf, 1.0f}, {-inf, 0.0f}};
    for (const auto& c : cases) {
        ProfileOptions in;
        in.musicVolume = in.soundsVolume = in.ambientVolume = c.first;
        uint8_t block[ProfileOptions::kSize];
        in.toBytes(block);
        ProfileOptions out = ProfileOptions::fromBytes(block, sizeof(block));
        EXPECT_EQ(out.musicVolume, c.second) << c.first;
        EXPECT_EQ(out.soundsVolume, c.second) << c.first;
        EXPECT_EQ(out.ambientVolume, c.second) << c.first;
    }
    ProfileOptions in;
    in.musicVolume = in.soundsVolume = in.ambientVolume = nan;
    uint8_t block[ProfileOptions::kSize];
    in.toBytes(block);
    ProfileOptions out = ProfileOptions::fromBytes(block, sizeof(block));
    EXPECT_EQ(out.musicVolume, 0.5f);
    EXPECT_EQ(out.soundsVolume, 1.0f);
    EXPECT_EQ(out.ambientVolume, 0.75f);
}

TEST(ProfileOptions, SoundVolumesMapOntoTheGroups) {
    soundtest::SoundFiles files;
    soundtest::LoopbackDevice loopback;
    QN::SoundManager manager;
    const std::pair<float, float> cases[] = {{0.0f, 0.0f}, {0.1f, 0.0f}, {0.55f, 0.5f}, {1.0f, 1.0f}};
    for (const auto& c : cases) {
        PlayerProfile profile;
        profile.mOptions.soundsVolume = c.first;
        profile.mOptions.musicVolume = 1.0f - c.first;
        profile.mOptions.ambientVolume = c.first;
        manager.startVolumeFilterAllGroups(1.0f, 1.0f, 1.0f);
        profile.applySoundVolumes();
        EXPECT_NEAR(manager.getGroupVolume(0), c.second, 1e-6) << c.first;
        EXPECT_NEAR(manager.getGroupVolume(1), std::max(0.0f, 1.0f - c.first - 0.1f) / 0.9f, 1e-6) << c.first;
        EXPECT_NEAR(manager.getGroupVolume(2), c.second, 1e-6) << c.first;
    }
}

TEST(ProfileOptions, FullScreenAndSystemCursorReachTheWindow) {
    QN::FileSystem::setContentDirectory(QN_TEST_MEDIA_DIR);
    GameApplication* application = new GameApplication();
    gApplication = application;
    const uint8_t savedRequest = gFullscreenRequested;
    PlayerProfile profile;
    profile.mOptions.fullScreen = 1;
    profile.mOptions.systemCursor = 1;
    profile.applyWindowOptions();
    EXPECT_EQ(gFullscreenRequested, 1);
    EXPECT_EQ(application->mWindowInfo->mCustomCursor, 0);
    profile.mOptions.fullScreen = 0;
    profile.mOptions.systemCursor = 0;
    profile.applyWindowOptions();
    EXPECT_EQ(gFullscreenRequested, 0);
    EXPECT_EQ(application->mWindowInfo->mCustomCursor, 1);
    gFullscreenRequested = savedRequest;
    gApplication = nullptr;
    application->terminate();
    delete application;
}

TEST(ProfileSystemFolder, LivesInTheGamesPerUserFolder) {
    TempDir home;
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string savedValue = saved != nullptr ? saved : "";
    setenv("XDG_DATA_HOME", home.path().c_str(), 1);
    {
        QN::LogSystem log;
        ProfileSystem profiles;
        EXPECT_EQ(profiles.getFolder(), home.path() + "/Kelbin/Quorvale/");
        ASSERT_TRUE(profiles.createProfile(u"Ann"));
        ASSERT_TRUE(profiles.saveProfileList());
        EXPECT_TRUE(std::filesystem::exists(home.path() + "/Kelbin/Quorvale/profilelist.dat"));
    }
    if (saved != nullptr) {
        setenv("XDG_DATA_HOME", savedValue.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}

// The writer in a child process, under a file-size limit that stops it half-way.
int writeInChild(const std::string& path, size_t size, bool killed) {
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, killed ? SIG_DFL : SIG_IGN);
        struct rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        struct rlimit limit = {size / 2, size / 2};
        setrlimit(RLIMIT_FSIZE, &limit);
        const std::string data(size, 'n');
        _exit(HOG::writeUserFile(path, data.data(), data.size()) ? 0 : 3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

TEST_F(ProfileSystemTest, AWriteStoppedHalfWayLeavesTheOldFile) {
    const std::string path = mFolder + "profilelist.dat";
    write("profilelist.dat", kAnnList);
    // Killed by the limit's signal in the middle of the write.
    int status = writeInChild(path, 4096, true);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    EXPECT_EQ(read("profilelist.dat"), kAnnList);
    // Refused by the system: the writer says so and leaves nothing behind.
    for (const auto& entry : std::filesystem::directory_iterator(mFolder)) {
        if (entry.path().filename() != "profilelist.dat") std::filesystem::remove(entry.path());
    }
    status = writeInChild(path, 4096, false);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(read("profilelist.dat"), kAnnList);
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(mFolder)) files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);
    // Without the limit the new bytes replace the old ones whole.
    const std::string data(4096, 'n');
    ASSERT_TRUE(HOG::writeUserFile(path, data.data(), data.size()));
    EXPECT_EQ(read("profilelist.dat"), Bytes(data.begin(), data.end()));
    EXPECT_FALSE(HOG::writeUserFile(mFolder + "no/such/folder/file", data.data(), data.size()));
}

}  // namespace

namespace {

TEST(ProfileSystemWindow, DestroyingTheWindowSavesTheProfileList) {
    QN::LogSystem log;
    // The procedure's destroy step needs no real window.
    QN::platform::MainWindow window;
    TempDir folder;
    // Without the profile system (owned by the game object) the window cannot be destroyed.
    QN_EXPECT_FATAL(wndProc(&window, {QN::platform::WM_DESTROY, 0, 0}),
                    "Singleton not initialized: class HOG::ProfileSystem");
    {
        ProfileSystem profiles(folder.path() + "/");
        ASSERT_TRUE(profiles.createProfile(u"Ann"));
        wndProc(&window, {QN::platform::WM_DESTROY, 0, 0});
    }
    std::ifstream file(folder.path() + "/profilelist.dat", std::ios::binary);
    EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()), kAnnList);
    QN::platform::WindowMessage quit;
    ASSERT_TRUE(window.peekMessage(quit));
    EXPECT_EQ(quit.message, QN::platform::WM_QUIT);
}

}  // namespace
