/*
 * Checks QNPReader against archives made on the spot: from the qnpack writer, from such bytes
 * patched or cut, and from tables laid out by hand. The reader loads its name table while it is
 * being constructed, so log and stderr captures have to start before it; later calls to open find
 * a name by hashing and probing. Two hash functions written here stand beside the engine's own,
 * one agreeing with it and one differing on high bytes, to pin down which treatment the table
 * depends on. Opened files share the archive but keep their own positions.
 */
#include "content_io/qnp_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <thread>

#include "fatal_test.h"
#include "file_fixture.h"
#include "log_capture.h"
#include "foundation/log_system.h"
#include "content_io/qnp_hash_table.h"
#include "qnp_writer.h"

namespace {

// The hash written out independently: signed bytes, 32-bit wrap.
uint32_t signedHash(const std::string& name) {
    // The running value is cut to 32 bits after each byte, so h * 31 fits easily in 64 bits, and a
    // negative sum wraps on the cast. For "\xff" the sum is 0 * 31 - 1 = -1, which becomes
    // 0xFFFFFFFF.
    int64_t h = 0;
    for (char c : name) h = static_cast<uint32_t>(h * 31 + static_cast<signed char>(c));
    return static_cast<uint32_t>(h);
}

// Differs from signedHash only in bytes of 0x80 and above, each of which counts 256 more here
// before the later multiplications. Pure ASCII names give the same value in both, so they cannot
// tell the two apart.
uint32_t unsignedHash(const std::string& name) {
    uint32_t h = 0;
    for (char c : name) h = h * 31u + static_cast<unsigned char>(c);
    return h;
}

class QNPReaderTest : public ::testing::Test {
protected:
    // EXPECT is used because an ASSERT cannot appear in a function that returns a value; after a
    // failed write the reader is still built and the test goes on. The path is fixed, so a second
    // call in one test writes over the first archive.
    std::unique_ptr<QN::QNPReader> makeReader(const std::vector<qnpack::Entry>& entries) {
        std::string error;
        std::string path = mDir.path() + "/data.qnp";
        EXPECT_TRUE(qnpack::writeQnp(path, entries, error)) << error;
        return std::make_unique<QN::QNPReader>(path);
    }
    // Takes the archive image as it is, without the writer, so damaged or hand-made tables reach
    // the reader unchanged.
    std::unique_ptr<QN::QNPReader> makeReaderFromBytes(const std::string& bytes) {
        return std::make_unique<QN::QNPReader>(mDir.write("raw.qnp", bytes));
    }
    std::string readPath(QN::QNPReader& reader, const char* path) {
        std::unique_ptr<QN::File> file(reader.open(path));
        return file ? readAll(file.get()) : std::string("<none>");
    }

    // Members are destroyed in reverse order and after the test's own locals, so readers made in a
    // test are gone before the folder, and the folder before the log system.
    QN::LogSystem mLogSystem;
    TempDir mDir;
};

TEST(QNPHash, BytesCountAsSignedValues) {
    struct Case {
        std::string name;
        uint32_t hash;
    };
    // The high-byte case by hand: '/' is 47, 47 * 31 - 61 = 1396, and 1396 * 31 - 87 = 43189,
    // since 0xC3 and 0xA9 count as -61 and -87. The one-byte cases show the wrap of a negative
    // result.
    const Case cases[] = {
        {"", 0u},
        {"a", 97u},
        {"ab", 97u * 31u + 98u},
        {"\xff", 0xFFFFFFFFu},
        {"\x80", 0xFFFFFF80u},
        {"/\xc3\xa9", 43189u},  // unsigned bytes would give 51381
        {"/config.lua", 0x877B70BBu},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QN::qnpHash(c.name.c_str()), c.hash) << c.name;
        EXPECT_EQ(signedHash(c.name), c.hash) << c.name;
    }
    // Confirms that the accented case really separates the two hashes: 47 * 31 + 195 = 1652, and
    // 1652 * 31 + 169 = 51381.
    EXPECT_EQ(unsignedHash("/\xc3\xa9"), 51381u);
}

TEST_F(QNPReaderTest, LogsTheTableItLoads) {
    // Has to exist before makeReader, because the lines checked below are written by the reader's
    // constructor.
    LogCapture capture;
    auto reader = makeReader({{"/a", "1"}, {"/b", "22"}, {"/c", "333"}});
    const std::vector<std::string> lines = capture.lines();
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "sizeof(TableEntry) = 136");
    EXPECT_EQ(lines[1], "QNP Archive total files: 3");
    // Three entries of 136 bytes make 408, and the 12 bytes up to the end of the count field at
    // offset 8 bring it to 420.
    EXPECT_EQ(lines[2], "QNP Hash table size: 420");
    // The rest of the line is a measured time, so just its start is compared; rfind with position
    // 0 matches at the beginning or not at all.
    EXPECT_EQ(lines[3].rfind("hash table loaded in ", 0), 0u) << lines[3];
    EXPECT_EQ(lines[4], "initHashTable done");
    EXPECT_EQ(readPath(*reader, "/c"), "333");
}

TEST_F(QNPReaderTest, OneFileArchiveOpensOnlyItsName) {
    auto reader = makeReader({{"/only.txt", "only"}});
    EXPECT_EQ(readPath(*reader, "/only.txt"), "only");
    // With one slot every hash modulo 1 is 0, so each of these names lands on the stored entry and
    // the name comparison alone must refuse it. The shortened and the lengthened name would slip
    // through a comparison of prefixes.
    for (const char* other : {"/other.txt", "only.txt", "/only.tx", "/only.txt2", ""}) {
        EXPECT_EQ(reader->open(other), nullptr) << other;
    }
}

TEST_F(QNPReaderTest, HighBytesHashAsNegativeValues) {
    // Names whose home slots differ between signed and unsigned hashing.
    const uint32_t count = 5;
    const std::vector<std::string> names = {"/caf\xc3\xa9.txt", "/\xe6\x97\xa5\xe6\x9c\xac.png", "/na\xc3\xafve.lua"};
    for (const std::string& name : names) {
        // A precondition of the test: if both hashes chose the same slot, a reader with unsigned
        // bytes could find the name too and the checks below would show nothing. Changing a name
        // or the count may break it.
        ASSERT_NE(signedHash(name) % count, unsignedHash(name) % count) << name;
    }
    std::vector<qnpack::Entry> entries;
    for (size_t i = 0; i < names.size(); ++i) entries.push_back({names[i], "data" + std::to_string(i)});
    entries.push_back({"/plain1", "p1"});
    entries.push_back({"/plain2", "p2"});

    // The writer puts every name in its signed home slot or the next free one after it.
    std::string image, error;
    ASSERT_TRUE(qnpack::buildQnp(entries, image, error)) << error;
    ASSERT_EQ(QN::readU32LE(reinterpret_cast<const unsigned char*>(image.data()) + 8), count);
    for (const qnpack::Entry& entry : entries) {
        // Repeats the lookup on the raw image: start at hash % 5 and step forward, wrapping from
        // slot 4 to slot 0, until the stored name matches. After five slots without a match the
        // name is not in the table and the assertion ends the loop.
        uint32_t slot = signedHash(entry.name) % count;
        uint32_t probes = 0;
        while (std::strcmp(image.data() + QN::kQNPHeaderSize + slot * QN::kQNPEntrySize, entry.name.c_str()) != 0) {
            slot = (slot + 1) % count;
            ASSERT_LT(++probes, count) << entry.name;
        }
    }

    auto reader = makeReader(entries);
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(readPath(*reader, names[i].c_str()), "data" + std::to_string(i));
    }

}

// A seek can reach size - 1 at most, while a read can move the position to the size itself. For
// the ten-byte entry, seeking to 3 and asking for 100 bytes gives 7 of them and leaves the
// position at 10.
TEST_F(QNPReaderTest, SeekClampsToTheLastByte) {
    auto reader = makeReader({{"/ten", "0123456789"}, {"/empty", ""}});
    struct Case {
        int32_t seekTo;
        int32_t readCount;
        int32_t positionAfterSeek;
        std::string bytes;
    };
    const Case cases[] = {
        {10, 10, 9, "9"},          // seeking to the size lands on the last byte
        {1000, 4, 9, "9"},
        {-5, 3, 0, "012"},         // negative seeks land on 0
        {3, 100, 3, "3456789"},    // a read stops at the end of the entry
        {9, 1, 9, "9"},
        {0, 0, 0, ""},
        {4, -1, 4, ""},            // a negative count reads nothing
    };
    for (const Case& c : cases) {
        std::unique_ptr<QN::File> file(reader->open("/ten"));
        ASSERT_NE(file, nullptr);
        auto* seekable = dynamic_cast<QN::SeekableFile*>(file.get());
        ASSERT_NE(seekable, nullptr);
        EXPECT_EQ(seekable->seek(c.seekTo), 0);
        EXPECT_EQ(file->getPosition(), c.positionAfterSeek) << c.seekTo;
        char buffer[128] = {};
        int32_t got = file->read(buffer, c.readCount);
        // A negative result is turned into length 0, since the string constructor would take it as
        // a huge unsigned count.
        EXPECT_EQ(std::string(buffer, got > 0 ? got : 0), c.bytes) << c.seekTo << " " << c.readCount;
        // The position moves by the bytes delivered, not by the bytes asked for.
        EXPECT_EQ(file->getPosition(), c.positionAfterSeek + static_cast<int32_t>(c.bytes.size()));
        if (c.positionAfterSeek + static_cast<int32_t>(c.bytes.size()) == 10) {
            // At the end of the entry a further read gives 0, which is how callers notice the end.
            EXPECT_EQ(file->read(buffer, 5), 0);
        }
    }

    std::unique_ptr<QN::File> empty(reader->open("/empty"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getSize(), 0);
    // An empty entry has no last byte to land on: size - 1 would be -1, yet the position has to
    // stay at 0.
    EXPECT_EQ(dynamic_cast<QN::SeekableFile*>(empty.get())->seek(5), 0);
    EXPECT_EQ(empty->getPosition(), 0);
    char byte;
    EXPECT_EQ(empty->read(&byte, 1), 0);
}

TEST_F(QNPReaderTest, FilesReadAlternatelyKeepTheirOwnBytes) {
    auto reader = makeReader({{"/a", "AAAAAAAA"}, {"/b", "bbbbbbbbbbbb"}, {"/c", "cc"}});
    std::unique_ptr<QN::File> a(reader->open("/a"));
    std::unique_ptr<QN::File> b(reader->open("/b"));
    std::unique_ptr<QN::File> c(reader->open("/c"));
    ASSERT_TRUE(a && b && c);
    std::string gotA, gotB;
    // Three bytes at a time divide neither 8 nor 2, so files a and c both end in a short read; the
    // twelve bytes of b come out in four full ones.
    char buffer[3];
    // c is read past its end first; later reads of other entries are unaffected.
    EXPECT_EQ(c->read(buffer, 3), 2);
    EXPECT_EQ(c->read(buffer, 3), 0);
    readByTurns(a.get(), 3, &gotA, b.get(), 3, &gotB, 4);
    EXPECT_EQ(gotA, "AAAAAAAA");
    EXPECT_EQ(gotB, "bbbbbbbbbbbb");
    // Closing a file does not touch the archive others read.
    EXPECT_EQ(a->close(), 0);
    std::unique_ptr<QN::File> again(reader->open("/a"));
    EXPECT_EQ(readAll(again.get()), "AAAAAAAA");
}

TEST_F(QNPReaderTest, TwoThreadsReadTheirOwnEntries) {
    const std::string first = patternBytes(40000, 1);
    const std::string second = patternBytes(30001, 2);
    auto reader = makeReader({{"/first.bin", first}, {"/second.bin", second}});
    // Each round opens the entry afresh, so lookups as well as reads overlap between the threads.
    // Reading 997 bytes at a time leaves a short last piece in both files: 40000 is 40 * 997 +
    // 120, and 30001 is 30 * 997 + 91.
    auto worker = [&](const char* path, const std::string& expected, int* mismatches) {
        for (int round = 0; round < 200; ++round) {
            std::unique_ptr<QN::File> file(reader->open(path));
            if (!file || readAll(file.get(), 997) != expected) ++*mismatches;
        }
    };
    // One counter per thread, so neither needs a lock; they are read after both joins. std::cref
    // passes the expected strings without copying them, which holds because they outlive the
    // threads.
    int mismatchesA = 0, mismatchesB = 0;
    std::thread a(worker, "/first.bin", std::cref(first), &mismatchesA);
    std::thread b(worker, "/second.bin", std::cref(second), &mismatchesB);
    a.join();
    b.join();
    EXPECT_EQ(mismatchesA, 0);
    EXPECT_EQ(mismatchesB, 0);
}

TEST_F(QNPReaderTest, MissingArchiveServesNothing) {
    LogCapture capture;
    QN::QNPReader reader(mDir.path() + "/absent.qnp");
    EXPECT_TRUE(capture.contains("ERROR: Failed to open QNP archive."));
    EXPECT_FALSE(reader.hasTable());
    EXPECT_EQ(reader.open("/a"), nullptr);
}

TEST_F(QNPReaderTest, CorruptArchivesAreRefusedWithAClearError) {
    std::string good;
    std::string error;
    ASSERT_TRUE(qnpack::buildQnp({{"/a", "alpha"}, {"/b", "beta"}}, good, error));
    // Returns a changed copy, leaving the good image for the next case. Within a record the name
    // takes bytes 0 to 127, the data offset is at 128 and the data size at 132.
    auto patched = [&](size_t offset, uint32_t value) {
        std::string bytes = good;
        QN::writeU32LE(reinterpret_cast<unsigned char*>(&bytes[offset]), value);
        return bytes;
    };
    std::string unterminated = good;
    // Fills the whole name field, so no zero byte is left within it to end the name.
    std::memset(&unterminated[QN::kQNPHeaderSize], 'x', QN::kQNPNameSize);
    const size_t entry0 = QN::kQNPHeaderSize;
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    // The 0x80000000 case also runs past the end of this tiny archive, but the expected reason is
    // the size, so the size limit has to be checked ahead of the range. That value is one more
    // than an int32_t position can hold.
    const Case cases[] = {
        {"shorter than its header", good.substr(0, 7), "the header is cut short"},
        {"a name without terminator", unterminated, "entry 0 has a name without a terminator"},
        {"data beyond the end", patched(entry0 + 132, 1000u), "entry 0 lies beyond the end of the archive"},
        {"an offset beyond the end", patched(entry0 + 128, 0xFFFFFFF0u), "entry 0 lies beyond the end of the archive"},
        {"a size above 2 GiB", patched(entry0 + 132, 0x80000000u), "entry 0 is larger than 2 GiB"},
    };
    for (const Case& c : cases) {
        LogCapture capture;
        ::testing::internal::CaptureStderr();
        auto reader = makeReaderFromBytes(c.bytes);
        const std::string shown = ::testing::internal::GetCapturedStderr();
        // Shown to the player once, without a log.
        EXPECT_NE(shown.find("ERROR: Corrupt QNP archive "), std::string::npos) << c.what;
        EXPECT_NE(shown.find(c.reason), std::string::npos) << c.what;
        // The first and the last occurrence being the same means the text appears exactly once;
        // its presence was checked above.
        EXPECT_EQ(shown.find("ERROR:"), shown.rfind("ERROR:")) << c.what;
        EXPECT_FALSE(reader->hasTable()) << c.what;
        EXPECT_EQ(reader->open("/a"), nullptr) << c.what;
        // The damage is in entry 0 alone, but a bad entry refuses the whole archive, so the other
        // name is gone as well.
        EXPECT_EQ(reader->open("/b"), nullptr) << c.what;
        bool found = false;
        for (const std::string& line : capture.lines()) {
            if (line.rfind("ERROR: Corrupt QNP archive ", 0) == 0 && line.find(c.reason) != std::string::npos) {
                found = true;
            }
        }
        EXPECT_TRUE(found) << c.what;
    }
}

TEST_F(QNPReaderTest, TableCutShortKeepsTheEntriesReadWhole) {
    std::string good;
    std::string error;
    ASSERT_TRUE(qnpack::buildQnp({{"/a", "alpha"}, {"/b", "beta"}, {"/c", "gamma"}}, good, error));
    // Changes the count but leaves the records where the writer put them for three slots. With a
    // count of 40, "/a" hashes to 1554 and starts at slot 34, so its record in slot 0 is met after
    // wrapping; with the huge count it would start at slot 1554, far beyond what was read.
    auto withCount = [&](uint32_t count) {
        std::string bytes = good;
        QN::writeU32LE(reinterpret_cast<unsigned char*>(&bytes[8]), count);
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> served;
        const char* reason;
    };
    // Names and data of the whole archive: three records take 408 bytes after the header, and 14
    // bytes of data follow, too few to pass for a fourth record. The cut file ends 282 bytes after
    // the header, before the place where the data would begin.
    const Case cases[] = {
        // The count says more than the file holds; the entries that are there still serve.
        {"a count beyond the table", withCount(40), {"/a", "/b", "/c"}, "3 of its 40 entries are there, 3 of them usable"},
        {"a huge count", withCount(0xFFFFFFFFu), {"/a", "/b", "/c"},
         "3 of its 4294967295 entries are there, 3 of them usable"},
        // Cut inside the table: what was read whole points past the end, so nothing serves.
        {"a table cut short", good.substr(0, QN::kQNPHeaderSize + 2 * QN::kQNPEntrySize + 10), {},
         "2 of its 3 entries are there, 0 of them usable"},
    };
    for (const Case& c : cases) {
        LogCapture capture;
        ::testing::internal::CaptureStderr();
        auto reader = makeReaderFromBytes(c.bytes);
        const std::string shown = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(shown.find(std::string("the name table is cut short: ") + c.reason), std::string::npos)
            << c.what << ": " << shown;
        EXPECT_TRUE(capture.contains(std::string("ERROR: Corrupt QNP archive ") + mDir.path() +
                                     "/raw.qnp: the name table is cut short: " + c.reason))
            << c.what;
        const std::map<std::string, std::string> contents = {{"/a", "alpha"}, {"/b", "beta"}, {"/c", "gamma"}};
        for (const auto& [name, data] : contents) {
            // A name outside the served list must read as missing, not as empty or wrong data.
            const bool served = std::find(c.served.begin(), c.served.end(), name) != c.served.end();
            EXPECT_EQ(readPath(*reader, name.c_str()), served ? data : "<none>") << c.what << " " << name;
        }
        // A name that is nowhere gives up, however many slots the count claims.
        EXPECT_EQ(reader->open("/missing"), nullptr) << c.what;
        EXPECT_EQ(reader->open(""), nullptr) << c.what;
    }
}

TEST_F(QNPReaderTest, ANameStoredTwiceOpensWhereItsProbeMeetsItFirst) {
    // Three slots holding "/c", "/x" and "/c" again (a table no tool writes, but one a
    // file may hold): probing from the home slot of "/c" (2) wraps, and the copy it meets
    // first wins, not the one in the lower slot.
    const uint32_t count = 3;
    const uint32_t home = signedHash("/c") % count;
    ASSERT_EQ(home, 2u);
    const std::string slotNames[3] = {"/c", "/x", "/c"};
    const std::string slotData[3] = {"first slot", "other", "home slot"};
    // The zero fill also supplies the terminators, because the names are copied in below without
    // one.
    std::string bytes(QN::kQNPHeaderSize + count * QN::kQNPEntrySize, '\0');
    QN::writeU32LE(reinterpret_cast<unsigned char*>(&bytes[8]), count);
    for (uint32_t slot = 0; slot < count; ++slot) {
        // Taken again in each round, since appending the data at the end of the loop may move the
        // string's buffer and leave an older pointer dangling.
        char* record = &bytes[QN::kQNPHeaderSize + slot * QN::kQNPEntrySize];
        std::memcpy(record, slotNames[slot].c_str(), slotNames[slot].size());
        QN::writeU32LE(reinterpret_cast<unsigned char*>(record + 128), static_cast<uint32_t>(bytes.size()));
        QN::writeU32LE(reinterpret_cast<unsigned char*>(record + 132), static_cast<uint32_t>(slotData[slot].size()));
        bytes += slotData[slot];
    }
    // The offsets above point at the end of the table: fix them to each entry's data.
    size_t at = QN::kQNPHeaderSize + count * QN::kQNPEntrySize;
    for (uint32_t slot = 0; slot < count; ++slot) {
        QN::writeU32LE(reinterpret_cast<unsigned char*>(&bytes[QN::kQNPHeaderSize + slot * QN::kQNPEntrySize + 128]),
                       static_cast<uint32_t>(at));
        at += slotData[slot].size();
    }
    auto reader = makeReaderFromBytes(bytes);
    EXPECT_EQ(readPath(*reader, "/c"), "home slot");
    // "/x" hashes to 1577, whose home is slot 2 as well, so its probe passes both copies of "/c"
    // before reaching slot 1.
    EXPECT_EQ(readPath(*reader, "/x"), "other");
    // The table has no free slot to stop at, so this lookup ends by having gone through all three
    // slots.
    EXPECT_EQ(reader->open("/b"), nullptr);
}

TEST_F(QNPReaderTest, EmptyArchiveIsFatal) {
    // A zeroed header gives a count of 0, and a slot number taken modulo 0 would be undefined, so
    // such an archive has to be stopped before any lookup.
    std::string bytes(QN::kQNPHeaderSize, '\0');
    const std::string path = mDir.write("empty.qnp", bytes);
    QN_EXPECT_FATAL(
        {
            // The child ends without cleaning up: keep the file open and drop its folder first.
            int descriptor = open(path.c_str(), O_RDONLY);
            std::filesystem::remove_all(mDir.path());
            QN::QNPReader reader("/proc/self/fd/" + std::to_string(descriptor));
        },
        "QNP must contain at least one file");
}

}  // namespace
