/*
 * Checks how player profiles are kept on disk: the exact bytes of the profile list and the option
 * files, how damaged or unwritable files are handled, and what creating, deleting and restarting
 * profiles do to memory and to the files. The helpers at the top build list files byte by byte
 * with their own checksum, so the expected bytes don't come from the code under test. The fixture
 * gives its tests a temporary folder, and a ProfileSystem opened on it is then compared with the
 * files there. Tests pass positions in the list to most calls, while file names carry the
 * profile's id; the two agree only while the ids run 0, 1, 2 from the start. The later tests stop
 * a write in a child process, check what goes to the log and to standard error, and drive the
 * window's destroy step.
 */
#include "profile_system.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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
#include "foundation/log_system.h"
#include "platform/standard_error_capture.h"
#include "sound_fixture.h"
#include "system/main_window.h"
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
    // Lowest byte first, whatever the host's byte order: 94 becomes 5E 00 00 00.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The fixtures' own byte sum, signed bytes.
uint32_t signedSum(const Bytes& bytes, size_t from) {
    // Unsigned, so negative bytes wrap modulo 2^32 instead of overflowing a signed sum. The byte
    // 0xAD counts as -83, which adds 0xFFFFFFAD.
    uint32_t sum = 0;
    for (size_t i = from; i < bytes.size(); ++i) sum += static_cast<uint32_t>(static_cast<int8_t>(bytes[i]));
    return sum;
}

// A list file around the records, its checksum right unless told otherwise.
Bytes listFile(uint32_t count, int32_t current, const Bytes& records, uint32_t version = 94,
               uint32_t checksumError = 0) {
    // Count and current index are taken as given and not derived from the records, so a caller can
    // build a file whose header contradicts its contents.
    Bytes out;
    put32(out, version);
    // Holds the checksum's place until the records are in; the real value is written over it at
    // bytes 4 to 7.
    put32(out, 0);
    put32(out, count);
    put32(out, static_cast<uint32_t>(current));
    out.insert(out.end(), records.begin(), records.end());
    // The 16 header bytes are left out of the byte sum; the index and the count are added as whole
    // numbers instead. An index of -1 wraps and so lowers the sum by one, which still gives a
    // checksum that matches.
    const uint32_t checksum = signedSum(out, 16) + static_cast<uint32_t>(current) + count + checksumError;
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(checksum >> (8 * i));
    return out;
}

// One list record: the name's length in units, its UTF-16 units low byte first, zero bytes up to a
// multiple of four, then three 32-bit fields. The length field is itself four bytes, so the
// padding depends on the name alone: "Ann" has 6 bytes and gets 2 more, "Bo" has 4 and gets none.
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

// Lets records be chained in an expression; the left side is a copy, so neither operand changes.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class ProfileSystemTest : public ::testing::Test {
protected:
    // Members are initialised in the order of their declaration, so mDir must stay above mFolder,
    // which takes its path. The trailing slash is needed because file names are appended to the
    // folder directly.
    ProfileSystemTest() : mFolder(mDir.path() + "/") {}

    Bytes read(const std::string& name) const {
        std::ifstream file(mFolder + name, std::ios::binary);
        // A missing file reads as the single byte 0xEE, so a comparison can tell it from an empty
        // file, which reads as no bytes.
        if (!file) return Bytes{0xEE};
        return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    void write(const std::string& name, const Bytes& bytes) const {
        mDir.write(name, std::string(bytes.begin(), bytes.end()));
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(mFolder + name); }
    // Walks the positions in list order, so comparing the result checks the order as well as the
    // contents.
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

    // Declared first, so it is built before the other members and destroyed after them. A
    // ProfileSystem local to a test body is gone before it.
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
    // 57005 is 0xDEAD, the bytes AD DE 00 00 that end the record in kAnnList.
    EXPECT_EQ(placeholder->mMarker, 57005);
    EXPECT_FALSE(profiles.isDamaged());
    // The placeholder has mCreated 0, and a list that holds nothing else is refused, so no file
    // appears.
    EXPECT_FALSE(profiles.saveProfileList());
    EXPECT_FALSE(exists("profilelist.dat"));
    // Nor its options: a profile that is not in the list owns no file.
    EXPECT_FALSE(profiles.saveProfileOptions(0));
    EXPECT_FALSE(exists("profile0.opt"));
    EXPECT_EQ(profiles.getProfileOptionsPath(0), "");
    EXPECT_EQ(profiles.getSaveGamePath(0), "");
    // A missing list fails to load but is not damage: the two results have to be read together to
    // tell a first start from a broken file.
    EXPECT_FALSE(profiles.loadProfileList()) << "no list yet";
    EXPECT_FALSE(profiles.isDamaged());
}

TEST_F(ProfileSystemTest, WritesTheListAndOptionsByteForByte) {
    ProfileSystem profiles(mFolder);
    ASSERT_TRUE(profiles.createProfile(u"Ann"));
    LogCapture log;
    ASSERT_TRUE(profiles.saveProfileList());
    // One line for the one record, with its mGameBegin value. The text is compared exactly,
    // including the two spaces and the line break.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"save igb  = 1\n"});
    EXPECT_EQ(read("profilelist.dat"), kAnnList);
    ASSERT_TRUE(profiles.saveProfileOptions(0));
    EXPECT_EQ(read("profile0.opt"), kDefaultOptions);
    // The checksum covers the 40 bytes after its own four: 1 + 63 - 128 + 63 + 64 + 63 + 1 = 127,
    // the 0x7F at the start of the file.
    EXPECT_EQ(ProfileSystem::computeChecksum(kDefaultOptions.data() + 4, 40), 127u);

    // Two units take 4 bytes with no padding; changed options land at their offsets.
    ASSERT_TRUE(profiles.createProfile(u"Bo"));
    PlayerProfile* bo = profiles.getCurrentProfile();
    // Both values differ from those of a new profile, so the record shows that they are stored and
    // not filled in with defaults.
    bo->mGameBegin = 0;
    bo->mMarker = PlayerProfile::kMarkerReturned;
    ProfileOptions& o = bo->mOptions;
    o.fullScreen = 0;
    o.musicVolume = 1.0f;
    o.hardMode = 1;
    o.systemCursor = 1;
    // The three button fields get different values, so two swapped offsets would show; -1 must
    // come out as four 0xFF bytes.
    o.amuletsButtonEnabled = 1;
    o.locationsMapButtonEnabled = 2;
    o.notebookButtonEnabled = -1;
    o.firstHintPending = 0;
    o.gameCompleted = 1;
    ASSERT_TRUE(profiles.saveProfileList());
    // Bo's record is spelled out by hand instead of built with record(), which pins down the
    // unpadded layout: length 2, four name bytes, then id 1, game begin 0 and marker 255.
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
    // Summed from byte 4, so the four zero bytes that hold the checksum's place take no part.
    const uint32_t sum = signedSum(expected, 4);
    for (int i = 0; i < 4; ++i) expected[i] = static_cast<uint8_t>(sum >> (8 * i));
    EXPECT_EQ(read("profile1.opt"), expected);
}

TEST_F(ProfileSystemTest, ChecksumsCountBytesAsSigned) {
    const uint8_t bytes[] = {200, 100, 0x80, 0x7F};
    EXPECT_EQ(ProfileSystem::computeChecksum(bytes, 1), static_cast<uint32_t>(-56));
    // The sum is 43. Unsigned bytes would give 200 + 100 + 128 + 127 = 555.
    EXPECT_EQ(ProfileSystem::computeChecksum(bytes, 4), static_cast<uint32_t>(-56 + 100 - 128 + 127));
    // A name unit 0x00C8 puts a byte 200 into the list; the list still checks.
    write("profilelist.dat", listFile(1, 0, record(u"\u00C8ve", 3, 0, 255)));
    ProfileSystem profiles(mFolder);
    ASSERT_TRUE(profiles.loadProfileList());
    EXPECT_EQ(profiles.getCurrentProfile()->mName, u"\u00C8ve");
}

TEST_F(ProfileSystemTest, LoadingReplacesTheProfilesInMemory) {
    // The second name is built with an explicit length of 4, because a plain literal would end at
    // the embedded zero. The ids 4, 7 and 9 have gaps and don't start at 0, so an id mistaken for
    // a position would show.
    write("profilelist.dat",
          listFile(3, 1,
                   record(u"Bo", 4, 0, 255) + record(std::u16string(u"Cy\0d", 4), 7, 1, 57005) + record(u"", 9, 0, 0)));
    ProfileSystem profiles(mFolder);
    // Two profiles that must be gone after the load; without them the test could not tell
    // replacing from appending.
    profiles.createProfile(u"Zed");
    profiles.createProfile(u"Yan");
    LogCapture log;
    ASSERT_TRUE(profiles.loadProfileList());
    // One line per record in file order, with the record's game-begin value; the profiles made in
    // memory before the load leave no trace.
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
    // The largest id in the loaded list is 9, so the new one is 10, although the list has only
    // four entries now.
    EXPECT_EQ(profiles.getCurrentProfile()->mId, 10);
}

TEST_F(ProfileSystemTest, DamagedListsAreKeptAsideAndChangeNothing) {
    const Bytes one = record(u"Ann", 0, 1, 57005);
    // A name length of 0x7FFFFFFF units in a record of 24 bytes. Doubling it to get a byte count
    // overflows a signed 32-bit number, so the length has to be checked against the bytes left
    // without such a product.
    Bytes huge = {0xFF, 0xFF, 0xFF, 0x7F};
    huge.resize(24, 0);
    struct Case {
        const char* what;
        Bytes file;
        const char* reason;  // as the log gives it
    };
    const char* kCount = "wrong count or current index";
    const char* kCut = "records cut short";
    // The reason shows which check rejected the file. Files from listFile have a matching checksum
    // unless one is spoiled on purpose, so the later checks are reached. The record cut by one
    // byte also keeps its checksum, since the byte lost is a zero, and it fails only for its
    // length.
    const Case cases[] = {
        {"empty", {}, "shorter than its header"},
        {"shorter than the header", Bytes(kAnnList.begin(), kAnnList.begin() + 15), "shorter than its header"},
        {"cut inside a record", Bytes(kAnnList.begin(), kAnnList.end() - 1), kCut},
        {"wrong version", listFile(1, 0, one, 93), "not of version 94"},
        {"wrong checksum", listFile(1, 0, one, 94, 1), "wrong checksum"},
        {"more records than bytes", listFile(2, 0, one), kCut},
        {"a count near 2^32", listFile(0xFFFFFFFFu, 0, one), kCount},
        {"a name longer than the file", listFile(1, 0, huge), kCut},
        {"current index past the count", listFile(1, 1, one), kCount},
        {"negative current index", listFile(1, -1, one), kCount},
        {"no profiles", listFile(0, 0, {}), kCount},
        {"larger than a profile file", Bytes(ProfileSystem::kMaxFileSize + 1, 0), "larger than 1048576 bytes"},
        {"eleven profiles",
         [] {
             Bytes records;
             for (int i = 0; i < 11; ++i) records = records + record(u"P", i, 1, 57005);
             return listFile(11, 0, records);
         }(),
         kCount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write("profilelist.dat", c.file);
        // Removes the copy kept for the case before, so the comparison below can only be met by
        // this case's file.
        std::filesystem::remove(mFolder + "profilelist.damaged.dat");
        // Starts before the profile system is built, so a line logged while the folder is opened
        // would show in the exact comparison too.
        LogCapture log;
        ProfileSystem profiles(mFolder);
        EXPECT_FALSE(profiles.loadProfileList());
        EXPECT_TRUE(profiles.isDamaged());
        EXPECT_EQ(profiles.getCurrentIndex(), 0);
        // After a failed load the placeholder is still the only profile; nothing from a partly
        // read list gets in.
        EXPECT_EQ(names(profiles), std::vector<std::u16string>{u"Player"});
        EXPECT_EQ(profiles.getProfile(0)->mCreated, 0);
        // The damaged file is kept, under another name, before anything can replace it.
        EXPECT_FALSE(exists("profilelist.dat"));
        EXPECT_EQ(read("profilelist.damaged.dat"), c.file);
        EXPECT_EQ(log.lines(), std::vector<std::string>{"The player file " + mFolder + "profilelist.dat is damaged (" +
                                                        c.reason + "); it is kept as " + mFolder +
                                                        "profilelist.damaged.dat"});
        // The damage mark stays set until it is cleared explicitly.
        profiles.clearDamaged();
        EXPECT_FALSE(profiles.isDamaged());
    }
    // The same bytes with a right checksum and count load.
    write("profilelist.dat", listFile(1, 0, one));
    ProfileSystem profiles(mFolder);
    EXPECT_TRUE(profiles.loadProfileList());
}

TEST_F(ProfileSystemTest, CreatingReplacesThePlaceholderAndStopsAtTen) {
    ProfileSystem profiles(mFolder);
    ASSERT_TRUE(profiles.createProfile(u"Ann"));
    // The first creation took the placeholder's slot, this one appends; in both cases the new
    // profile becomes the current one.
    ASSERT_TRUE(profiles.createProfile(u"Bo"));
    EXPECT_EQ(names(profiles), (std::vector<std::u16string>{u"Ann", u"Bo"}));
    EXPECT_EQ(ids(profiles), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(profiles.getCurrentIndex(), 1);
    EXPECT_FALSE(profiles.createProfile(u"Ann")) << "names are unique";
    EXPECT_TRUE(profiles.createProfile(u"ANN")) << "compared exactly";
    // Three profiles exist by now, so the loop adds the seven from P3 to P9 and reaches the limit
    // of ten.
    for (int i = 3; i < 10; ++i) ASSERT_TRUE(profiles.createProfile(u"P" + std::u16string(1, u'0' + i)));
    EXPECT_EQ(profiles.getProfileCount(), 10u);
    EXPECT_EQ(profiles.getCurrentIndex(), 9);
    // Refused for the count alone, as the name is new; the list and its size stay as they were.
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
    // The index has to follow the profile and not the position. In the first row C is current at
    // 2; with A gone it sits at 1, so the index drops to 1.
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
        // Each creation makes the new profile current, so C is current after this loop whatever
        // the case asks for.
        for (const char16_t* name : {u"A", u"B", u"C"}) profiles.createProfile(name);
        // The ids of the three new profiles are 0, 1 and 2, so here position i and the id in the
        // file name are the same number.
        for (unsigned i = 0; i < 3; ++i) {
            ASSERT_TRUE(profiles.saveProfileOptions(i));
            write("savegame" + std::to_string(i) + ".sav", {1});
        }
        // Taken before the reload, which replaces the profiles in memory; the id is what
        // identifies the current profile afterwards.
        const int32_t currentId = profiles.getProfile(static_cast<size_t>(c.current))->mId;
        // The current profile chosen through a saved list.
        ASSERT_TRUE(profiles.saveProfileList());
        {
            Bytes list = read("profilelist.dat");
            // Byte 12 is the low byte of the current index, after the version, the checksum and
            // the count. The index is below 256, so one byte is enough.
            list[12] = static_cast<uint8_t>(c.current);
            // The index is part of the checksum, so it has to be computed again after the patch,
            // or the list would be set aside as damaged. The 3 is the record count.
            const uint32_t sum = signedSum(list, 16) + static_cast<uint32_t>(c.current) + 3;
            for (int i = 0; i < 4; ++i) list[4 + i] = static_cast<uint8_t>(sum >> (8 * i));
            write("profilelist.dat", list);
            ASSERT_TRUE(profiles.loadProfileList());
        }
        profiles.deleteProfile(c.deleted);
        EXPECT_EQ(ids(profiles), c.expectedIds);
        EXPECT_EQ(profiles.getCurrentIndex(), c.expectedCurrent);
        if (c.deleted < 3) {
            // When another profile was deleted, the current one must be the same profile as
            // before, perhaps at a new position. When the current one was deleted, only the
            // expected index applies.
            if (c.deleted != static_cast<unsigned>(c.current)) {
                EXPECT_EQ(profiles.getCurrentProfile()->mId, currentId);
            }
            // Both files of the deleted profile go with it. The names use the deleted position,
            // which equals its id because nothing was removed before.
            EXPECT_FALSE(exists("profile" + std::to_string(c.deleted) + ".opt"));
            EXPECT_FALSE(exists("savegame" + std::to_string(c.deleted) + ".sav"));
        }
        // The files are named by id, so the remaining profiles keep theirs although their
        // positions may have moved down.
        for (int32_t id : ids(profiles)) {
            EXPECT_TRUE(exists("profile" + std::to_string(id) + ".opt")) << id;
        }
        // A new profile skips an id whose files are already on disk, so leftovers here would shift
        // the ids the next case expects.
        for (int32_t id : {0, 1, 2}) {
            std::filesystem::remove(mFolder + "profile" + std::to_string(id) + ".opt");
            std::filesystem::remove(mFolder + "savegame" + std::to_string(id) + ".sav");
        }
    }
}

TEST_F(ProfileSystemTest, TheOnlyCreatedProfileCannotBeDeleted) {
    ProfileSystem profiles(mFolder);
    profiles.createProfile(u"A");
    // Deleting the last created profile is ignored: the list keeps its one entry and the index
    // stays 0.
    profiles.deleteProfile(0);
    EXPECT_EQ(profiles.getProfileCount(), 1u);
    EXPECT_EQ(profiles.getCurrentIndex(), 0);
    // The placeholder alone can go; then no profile is current.
    ProfileSystem placeholder(mFolder);
    placeholder.deleteProfile(0);
    EXPECT_EQ(placeholder.getProfileCount(), 0u);
    // An empty list has index -1 and a null current profile, so callers must check the pointer
    // before using it.
    EXPECT_EQ(placeholder.getCurrentIndex(), -1);
    EXPECT_EQ(placeholder.getCurrentProfile(), nullptr);
    EXPECT_FALSE(placeholder.saveProfileList());
    // With no current profile this must simply return; reaching the next line is the check.
    placeholder.restartCurrentProfile();
    EXPECT_TRUE(placeholder.createProfile(u"B"));
    EXPECT_EQ(placeholder.getCurrentIndex(), 0);
}

TEST_F(ProfileSystemTest, RestartClearsProgressAndTheSaveGame) {
    ProfileSystem profiles(mFolder);
    profiles.createProfile(u"A");
    profiles.createProfile(u"B");
    // The restart changes the profile in place, so this pointer is still good for the checks after
    // it.
    PlayerProfile* b = profiles.getCurrentProfile();
    b->mGameBegin = 0;
    b->mMarker = PlayerProfile::kMarkerReturned;
    b->mOptions.firstHintPending = 0;
    b->mOptions.gameCompleted = 1;
    b->mOptions.amuletsButtonEnabled = b->mOptions.locationsMapButtonEnabled = b->mOptions.notebookButtonEnabled = 1;
    b->mOptions.hardMode = 1;
    b->mOptions.musicVolume = 0.2f;
    // Two save games, so the test can tell that only the current profile's file, the one with id
    // 1, is removed.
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
    // A missing option file gives null without the damage mark; the caller then has nothing to
    // apply and the profile keeps its options.
    EXPECT_EQ(profiles.readProfileOptions(0, &size), nullptr) << "missing";
    EXPECT_FALSE(profiles.isDamaged());
    EXPECT_EQ(profiles.readProfileOptions(1, &size), nullptr) << "outside the list";
    EXPECT_EQ(profiles.getProfileOptionsPath(0), mFolder + "profile0.opt");
    EXPECT_EQ(profiles.getProfileOptionsPath(1), "");

    // The checksum alone would match, as a sum over no bytes is 0, yet a file without payload
    // counts as damaged. In the last case byte 20 is the hard-mode byte, which raises the sum to
    // 128 against the stored 127.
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
        // Without this the mark left by the case before would satisfy the check below.
        profiles.clearDamaged();
        EXPECT_EQ(profiles.readProfileOptions(0, &size), nullptr);
        EXPECT_TRUE(profiles.isDamaged());
    }

    // 20 payload bytes: full screen off, music 0.25, sounds 0, ambient 1, hard mode; the rest default.
    Bytes payload = {0, 0, 0, 0, 0, 0, 0x80, 0x3E, 0, 0, 0, 0, 0, 0, 0x80, 0x3F, 1, 1, 0, 0};
    Bytes file = {0, 0, 0, 0};
    file.insert(file.end(), payload.begin(), payload.end());
    // Two bytes of 0x80 count as -128 each, so the sum is -129 and is stored as 7F FF FF FF; all
    // four checksum bytes matter here.
    const uint32_t sum = signedSum(file, 4);
    for (int i = 0; i < 4; ++i) file[i] = static_cast<uint8_t>(sum >> (8 * i));
    write("profile0.opt", file);
    profiles.clearDamaged();
    std::unique_ptr<uint8_t[]> bytes = profiles.readProfileOptions(0, &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_FALSE(profiles.isDamaged());
    // The size is that of the payload, 24 bytes in the file less the four of the checksum, and the
    // returned bytes begin after the checksum.
    ASSERT_EQ(size, 20);
    EXPECT_EQ(Bytes(bytes.get(), bytes.get() + size), payload);
    // Set to something other than the default, so the 1 found later proves that a short block
    // resets the missing fields and doesn't leave the old values.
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
    // Null data, a size of zero and a position outside the list are each refused before anything
    // is written.
    EXPECT_FALSE(profiles.writeProfileOptions(0, nullptr, 40));
    EXPECT_FALSE(profiles.writeProfileOptions(0, bytes.get(), 0));
    EXPECT_FALSE(profiles.writeProfileOptions(5, bytes.get(), 20));
}

// Takes the volumes through toBytes and fromBytes and checks what comes out, whichever of the two
// does the limiting.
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
    // NaN compares false with both bounds, so limiting by comparison alone would let it through.
    // It is replaced by each field's own default, which is why the three results differ.
    in.musicVolume = in.soundsVolume = in.ambientVolume = nan;
    uint8_t block[ProfileOptions::kSize];
    in.toBytes(block);
    ProfileOptions out = ProfileOptions::fromBytes(block, sizeof(block));
    EXPECT_EQ(out.musicVolume, 0.5f);
    EXPECT_EQ(out.soundsVolume, 1.0f);
    EXPECT_EQ(out.ambientVolume, 0.75f);
}

// The lowest tenth of the slider is silence and the rest is stretched over the full range: max(0,
// v - 0.1) / 0.9, so 0.55 gives 0.45 / 0.9 = 0.5, and 0.1 gives 0.
TEST(ProfileOptions, SoundVolumesMapOntoTheGroups) {
    soundtest::SoundFiles files;
    soundtest::LoopbackDevice loopback;
    QN::SoundManager manager;
    const std::pair<float, float> cases[] = {{0.0f, 0.0f}, {0.1f, 0.0f}, {0.55f, 0.5f}, {1.0f, 1.0f}};
    for (const auto& c : cases) {
        PlayerProfile profile;
        profile.mOptions.soundsVolume = c.first;
        // Music gets the opposite value, so group 1 can be told from groups 0 and 2: with 0.55 for
        // the others it has 0.45 and ends at about 0.389.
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
    // The request flag is global and outlives the test, so its old value is put back at the end.
    const uint8_t savedRequest = gFullscreenRequested;
    PlayerProfile profile;
    profile.mOptions.fullScreen = 1;
    profile.mOptions.systemCursor = 1;
    profile.applyWindowOptions();
    EXPECT_EQ(gFullscreenRequested, 1);
    // The two flags are opposites: choosing the system cursor turns the window's custom cursor
    // off.
    EXPECT_EQ(application->mWindowInfo->mCustomCursor, 0);
    profile.mOptions.fullScreen = 0;
    profile.mOptions.systemCursor = 0;
    profile.applyWindowOptions();
    EXPECT_EQ(gFullscreenRequested, 0);
    EXPECT_EQ(application->mWindowInfo->mCustomCursor, 1);
    gFullscreenRequested = savedRequest;
    // The global pointer is cleared before the object is ended and deleted, so it never points to
    // a destroyed application.
    gApplication = nullptr;
    application->terminate();
    delete application;
}

TEST(ProfileSystemFolder, LivesInTheGamesPerUserFolder) {
    TempDir home;
    const char* saved = std::getenv("XDG_DATA_HOME");
    // Copied at once, because the setenv below may invalidate the text that getenv returned. The
    // pointer is used afterwards only to tell whether the variable was set.
    const std::string savedValue = saved != nullptr ? saved : "";
    setenv("XDG_DATA_HOME", home.path().c_str(), 1);
    {
        // The inner block ends the profile system and the log before the variable is restored.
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
        // A variable that was not set is removed again; setting it to an empty text would leave a
        // different environment for later tests.
        unsetenv("XDG_DATA_HOME");
    }
}

// Declared ahead of its definition because the test on stale temporaries uses it first.
int writeInChild(const std::string& path, size_t size, bool killed);

// Counts exact matches of whole lines, so other lines in the log don't disturb the result.
size_t countOf(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

// The files of the first player beside a list that a flipped byte damaged: the player is
// not in any list now, and what the list named stays as it is until the list is mended.
TEST_F(ProfileSystemTest, ADamagedListLeavesTheFilesOfItsProfilesAlone) {
    Bytes damaged = kAnnList;
    // Byte 20 is the low byte of the name's first unit, after the 16 header bytes and the name
    // length. 'A' becomes '@', the sum falls by one and the checksum no longer matches.
    damaged[20] ^= 0x01;
    Bytes options = kDefaultOptions;
    options[4 + 16] = 1;  // hard mode
    // Hard mode adds one to the byte sum, so the checksum goes from 127 to 128 and the file stays
    // valid. Since it differs from the defaults, overwriting it with them would be noticed.
    options[0] = static_cast<uint8_t>(options[0] + 1);
    const Bytes save = {0x5E, 0, 0, 0, 1, 2, 3};
    write("profilelist.dat", damaged);
    write("profile0.opt", options);
    write("savegame0.sav", save);
    const std::string list = mFolder + "profilelist.dat";
    const std::string kept = mFolder + "profilelist.damaged.dat";

    LogCapture log;
    QN::platform::StandardErrorCapture said;
    {
        // The inner block destroys the profile system before the files are compared, so anything
        // done at its end is covered as well.
        ProfileSystem profiles(mFolder);
        EXPECT_FALSE(profiles.loadProfileList());
        EXPECT_TRUE(profiles.isDamaged());
        PlayerProfile* placeholder = profiles.getCurrentProfile();
        ASSERT_NE(placeholder, nullptr);
        EXPECT_EQ(placeholder->mCreated, 0);
        EXPECT_NE(placeholder->mId, 0) << "the placeholder shares no id with a file on disk";
        // Start-up reads the current options, leaving the game saves them, a restart
        // clears the save game: none of it touches the first player's files.
        int size = 0;
        // The 0 is a position, and the placeholder sits there; it is in no list and owns no file,
        // so the valid profile0.opt is not read.
        EXPECT_EQ(profiles.readProfileOptions(0, &size), nullptr);
        EXPECT_FALSE(profiles.saveProfileOptions(0));
        profiles.restartCurrentProfile();
        EXPECT_FALSE(profiles.saveProfileList());
        // A new player replaces the placeholder under an id of its own.
        ASSERT_TRUE(profiles.createProfile(u"Bo"));
        // The id 0 is taken by files on disk, although no profile in memory has it, so the new
        // player gets 1.
        EXPECT_EQ(profiles.getCurrentProfile()->mId, 1);
        EXPECT_TRUE(profiles.saveProfileOptions(0));
        EXPECT_TRUE(profiles.saveProfileList());
        EXPECT_EQ(read("profile1.opt"), kDefaultOptions);
    }
    EXPECT_EQ(read("profile0.opt"), options);
    EXPECT_EQ(read("savegame0.sav"), save);
    EXPECT_EQ(read("profilelist.damaged.dat"), damaged);
    const std::string line = "The player file " + list + " is damaged (wrong checksum); it is kept as " + kept;
    EXPECT_EQ(countOf(log.lines(), line), 1u);
    // Standard error must hold this line once and nothing else, so the later calls add no
    // complaint of their own.
    EXPECT_EQ(said.finish(), line + "\n");

    // The ids after the largest one skip files left on disk too.
    write("savegame2.sav", save);
    ProfileSystem again(mFolder);
    ASSERT_TRUE(again.loadProfileList());
    ASSERT_TRUE(again.createProfile(u"Cy"));
    EXPECT_EQ(ids(again), (std::vector<int32_t>{1, 3}));
}

// A full disk, a read-only folder, a folder that cannot be made and files that cannot be
// read or removed: each failure is logged with the file and the reason and said once on
// standard error, however often it happens; the old files stay.
TEST_F(ProfileSystemTest, TroubleWithThePlayerFilesIsLoggedAndSaidOnce) {
    struct Case {
        const char* what;
        // The first value makes creating the temporary file fail with that error, the second makes
        // the writing fail; 0 leaves the step alone.
        HOG::UserFileFaults faults;
        // Made in the folder before the profiles are opened ("" for none).
        const char* folderIsAFile;
        // Created as a folder in place of a file, together with one in place of the save game; ""
        // for neither.
        const char* directoryNamed;
        bool listWritten;
        std::vector<std::string> lines;  // "F" stands for the folder
    };
    // The lines are in the order in which each trouble first appears, because standard error is
    // compared as a whole. A missing option file or save game is no trouble, so the first two
    // cases expect no line about reading or removing.
    const Case cases[] = {
        {"a full disk",
         {0, ENOSPC},
         "",
         "",
         false,
         {"Cannot write the player file F/profile0.opt: No space left on device (writing)",
          "Cannot write the player file F/profilelist.dat: No space left on device (writing)"}},
        {"a read-only folder",
         {EROFS, 0},
         "",
         "",
         false,
         {"Cannot write the player file F/profile0.opt: Read-only file system (creating the temporary file)",
          "Cannot write the player file F/profilelist.dat: Read-only file system (creating the temporary file)"}},
        {"a folder that cannot be made",
         {},
         "plain",
         "",
         false,
         {"Cannot open the per-user folder F/: Not a directory",
          "Cannot read the player file F/profilelist.dat: Not a directory (opening)",
          "Cannot read the player file F/profile0.opt: Not a directory (opening)",
          "Cannot write the player file F/profile0.opt: Not a directory (creating the temporary file)",
          "Cannot remove the player file F/savegame0.sav: Not a directory (removing)",
          "Cannot write the player file F/profilelist.dat: Not a directory (creating the temporary file)"}},
        {"files that are folders",
         {},
         "",
         "profile0.opt",
         true,
         {"Cannot read the player file F/profile0.opt: not a regular file",
          "Cannot write the player file F/profile0.opt: Is a directory (renaming over the old file)",
          "Cannot remove the player file F/savegame0.sav: Is a directory (removing)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::string folder = dir.path() + "/Quorvale";
        if (c.folderIsAFile[0] != '\0') {
            dir.write(c.folderIsAFile, "not a folder");
            // The path leads through a plain file, so the folder can be neither found nor made and
            // the system answers "Not a directory".
            folder = dir.path() + "/" + c.folderIsAFile + "/Quorvale";
        } else {
            std::filesystem::create_directories(folder);
            dir.write("Quorvale/profilelist.dat", std::string(kAnnList.begin(), kAnnList.end()));
        }
        if (c.directoryNamed[0] != '\0') {
            // The inner folder keeps these folders from being empty, so a removal that accepts
            // empty folders could not delete them either.
            std::filesystem::create_directories(folder + "/" + c.directoryNamed + "/inside");
            std::filesystem::create_directories(folder + "/savegame0.sav/inside");
        }
        std::vector<std::string> expected;
        // Only the letter F is replaced and the slash stays, because folder has none at its end.
        for (std::string line : c.lines) expected.push_back(line.replace(line.find("F/"), 1, folder));
        LogCapture log;
        QN::platform::StandardErrorCapture said;
        {
            ProfileSystem profiles(folder + "/");
            // Set after the folder was opened, so the faults meet only the reads and writes that
            // follow.
            HOG::setUserFileFaults(c.faults);
            profiles.loadProfileList();
            // Where the list could be read, Ann is already the current profile. Under a folder
            // that cannot be made the placeholder is left, and it owns no files, so a real profile
            // is needed for the later calls to fail on them.
            if (profiles.getCurrentProfile()->mCreated == 0) {
                EXPECT_TRUE(profiles.createProfile(u"Ann"));
            }
            // The second round repeats the same failures. Standard error must not repeat them,
            // while the log may, which is why its lines are checked for at least one match.
            for (int twice = 0; twice < 2; ++twice) {
                int size = 0;
                EXPECT_EQ(profiles.readProfileOptions(0, &size), nullptr);
                EXPECT_FALSE(profiles.saveProfileOptions(0));
                profiles.restartCurrentProfile();
                EXPECT_EQ(profiles.saveProfileList(), c.listWritten);
            }
            // The faults are not tied to this profile system, so they are cleared here or they
            // would reach the next case.
            HOG::setUserFileFaults({});
        }
        std::string stderrLines;
        for (const std::string& line : expected) {
            stderrLines += line + "\n";
            EXPECT_GE(countOf(log.lines(), line), 1u) << line;
        }
        EXPECT_EQ(said.finish(), stderrLines);
        if (c.folderIsAFile[0] == '\0') {
            std::ifstream file(folder + "/profilelist.dat", std::ios::binary);
            // Holds in the case that does write the list too: the restart sets game begin to 1 and
            // the marker to 57005, the values Ann's record already has.
            EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()), kAnnList);
            size_t entries = 0;
            // Counts only the folder's direct entries: the list alone, or the list and the two
            // folders that stand in for files.
            for (const auto& entry : std::filesystem::directory_iterator(folder)) entries += entry.exists() ? 1 : 0;
            EXPECT_EQ(entries, c.directoryNamed[0] != '\0' ? 3u : 1u) << "no temporaries are left";
        }
    }
}

TEST_F(ProfileSystemTest, AnOptionFileThatFailsItsCheckIsReported) {
    ProfileSystem profiles(mFolder);
    ASSERT_TRUE(profiles.createProfile(u"Ann"));
    Bytes options = kDefaultOptions;
    // Byte 8 is the lowest byte of the music volume, after the checksum and the full-screen field.
    // The sum rises by 62 to 189, while the file still says 127.
    options[8] = 0x3E;
    write("profile0.opt", options);
    LogCapture log;
    QN::platform::StandardErrorCapture said;
    int size = 0;
    EXPECT_EQ(profiles.readProfileOptions(0, &size), nullptr);
    EXPECT_TRUE(profiles.isDamaged());
    const std::string line =
        "The player file " + mFolder + "profile0.opt is damaged (wrong checksum); the profile keeps its options";
    EXPECT_EQ(log.lines(), std::vector<std::string>{line});
    EXPECT_EQ(said.finish(), line + "\n");
    // Unlike a damaged list, the option file is neither renamed nor changed.
    EXPECT_EQ(read("profile0.opt"), options);
}

// Temporaries of the game's own files that a kill cut short go when the folder is opened;
// whatever merely looks like one stays.
TEST_F(ProfileSystemTest, OpeningTheFolderRemovesOnlyStaleTemporariesOfItsOwnFiles) {
    // A temporary is the full name of a list, option or save file, a dot and exactly six letters
    // or digits. A negative id counts as an id.
    const std::vector<std::string> stale = {"profilelist.dat.Ab3xYz", "profile0.opt.a1B2c3", "profile12.opt.ZZZZZZ",
                                            "savegame7.sav.000000", "profile-3.opt.abcdef"};
    // Each name misses the pattern in one way: a suffix that is too short or too long or has a
    // dash, no number or a letter where the id belongs, an extension of the wrong kind, another
    // separator, a capital letter, or a file that is not written this way.
    const std::vector<std::string> kept = {"profile0.opt",          "profilelist.dat",       "profile0.opt.bak",
                                           "profile0.opt.abcdefg",  "profile0.opt.abc-ef",   "profile0.opt.abcde",
                                           "notes.txt.abcdef",      "profileX.opt.abcdef",   "profile.opt.abcdef",
                                           "profilelist.damaged.dat.abcdef", "savegame1.opt.abcdef",
                                           "profile0.optXabcdef",   "Profile0.opt.abcdef"};
    for (const std::string& name : stale) write(name, {1});
    for (const std::string& name : kept) write(name, {2});
    // Only files: a folder or a link of such a name is not a write's temporary.
    std::filesystem::create_directories(mFolder + "profile1.opt.qwerty");
    // The link points to an existing regular file, so a check that followed links would take it
    // for a temporary and remove it.
    std::filesystem::create_symlink(mFolder + "profile0.opt", mFolder + "profile2.opt.qwerty");
    LogCapture log;
    QN::platform::StandardErrorCapture said;
    ProfileSystem profiles(mFolder);
    // The removal is silent: neither the log nor standard error mentions it.
    EXPECT_EQ(said.finish(), "");
    EXPECT_TRUE(log.lines().empty());
    for (const std::string& name : stale) EXPECT_FALSE(exists(name)) << name;
    for (const std::string& name : kept) EXPECT_EQ(read(name), Bytes{2}) << name;
    EXPECT_TRUE(std::filesystem::is_directory(mFolder + "profile1.opt.qwerty"));
    EXPECT_TRUE(std::filesystem::is_symlink(mFolder + "profile2.opt.qwerty"));
    // What a killed write leaves is recognised as such.
    auto temporaries = [this] {
        size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(mFolder)) {
            // rfind from position 0 tests the beginning of the name only. The final dot leaves out
            // the list itself.
            count += entry.path().filename().string().rfind("profilelist.dat.", 0) == 0 ? 1 : 0;
        }
        return count;
    };
    // 4096 bytes under a limit of 2048, with the signal left deadly, so the child dies before it
    // can tidy up.
    const int status = writeInChild(mFolder + "profilelist.dat", 4096, true);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(temporaries(), 1u);
    // Opening the folder again is what clears the leftover, and the list it was meant to replace
    // still has its old byte.
    ProfileSystem reopened(mFolder);
    EXPECT_EQ(temporaries(), 0u);
    EXPECT_EQ(read("profilelist.dat"), Bytes{2});
}

// The writer in a child process, under a file-size limit that stops it half-way.
int writeInChild(const std::string& path, size_t size, bool killed) {
    // A child process is needed because a lowered hard limit cannot in general be raised again,
    // and because the signal kills the process it hits.
    const pid_t child = fork();
    if (child == 0) {
        // By default the signal for exceeding the file-size limit ends the process. When it is
        // ignored, the write fails with an error instead and the writer can react.
        signal(SIGXFSZ, killed ? SIG_DFL : SIG_IGN);
        struct rlimit noCore = {0, 0};
        // This signal normally dumps core, so the core size is set to zero to keep such a file
        // from being made.
        setrlimit(RLIMIT_CORE, &noCore);
        struct rlimit limit = {size / 2, size / 2};
        setrlimit(RLIMIT_FSIZE, &limit);
        const std::string data(size, 'n');
        // _exit leaves the child without running exit handlers or flushing stream buffers copied
        // from the parent. Status 3 means that the writer reported failure.
        _exit(HOG::writeUserFile(path, data.data(), data.size()) ? 0 : 3);
    }
    int status = 0;
    // The raw wait status is returned, so callers use the WIF macros to tell a killed child from
    // one that exited.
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
        // Clears the temporary the killed child left, so the count of files below speaks only for
        // the write that was refused.
        if (entry.path().filename() != "profilelist.dat") std::filesystem::remove(entry.path());
    }
    status = writeInChild(path, 4096, false);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    // The writer returned false in the child: it survived the failure and reported it.
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(read("profilelist.dat"), kAnnList);
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(mFolder)) files += entry.is_regular_file() ? 1 : 0;
    // Only the old list is left, so a write that fails without being killed removes its own
    // temporary.
    EXPECT_EQ(files, 1u);
    // Without the limit the new bytes replace the old ones whole.
    const std::string data(4096, 'n');
    ASSERT_TRUE(HOG::writeUserFile(path, data.data(), data.size()));
    EXPECT_EQ(read("profilelist.dat"), Bytes(data.begin(), data.end()));
    // The writer does not create missing folders; it reports failure.
    EXPECT_FALSE(HOG::writeUserFile(mFolder + "no/such/folder/file", data.data(), data.size()));
}

}  // namespace

namespace {

// Covers the order the game has to keep at its end: the profile system must still exist when the
// window handles its destroy message, because that step saves the list.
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
        // The test never calls saveProfileList itself, so the file can only come from the destroy
        // step or the end of the block.
        wndProc(&window, {QN::platform::WM_DESTROY, 0, 0});
    }
    std::ifstream file(folder.path() + "/profilelist.dat", std::ios::binary);
    EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()), kAnnList);
    QN::platform::WindowMessage quit;
    // The destroy step also queues the quit message, which is how a message loop learns that it
    // should end.
    ASSERT_TRUE(window.peekMessage(quit));
    EXPECT_EQ(quit.message, QN::platform::WM_QUIT);
}

}  // namespace
