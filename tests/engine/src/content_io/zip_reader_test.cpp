/*
 * Checks ZipReader against archives written by qnpack or the zip tool, some then damaged byte by
 * byte. The reader does nothing visible until the first open, which reads the directory into a
 * cache of names; from then on a name is looked up there and the entry is read through a handle
 * that can be used again. Damage therefore shows at different moments: a bad archive or an
 * impossible size makes open return null, while bad entry data makes a later read return a
 * negative value. The log is captured to check that the reason is given.
 */
#include "content_io/zip_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "allocation_watch.h"
#include "file_fixture.h"
#include "log_capture.h"
#include "foundation/log_system.h"
#include "qnp_writer.h"
#include "required_tools.h"
#include "ui/text_manager.h"

namespace {

class ZipReaderTest : public ::testing::Test {
protected:
    // With store set the entries keep their bytes uncompressed, which lets a test find and change
    // them in the archive; otherwise they are deflated. A repeated name replaces the earlier
    // archive.
    std::string writeZip(const std::string& name, const std::vector<qnpack::Entry>& entries, bool store = false) {
        std::string error;
        std::string path = mDir.path() + "/" + name;
        EXPECT_TRUE(qnpack::writeZip(path, entries, error, store)) << error;
        return path;
    }
    static std::string readPath(QN::ZipReader& reader, const char* path) {
        std::unique_ptr<QN::File> file(reader.open(path));
        return file ? readAll(file.get()) : std::string("<none>");
    }
    static std::string fileBytes(const std::string& path) {
        std::string data;
        qnpack::readWholeFile(path, data);
        return data;
    }
    // The prefix has to begin the line and the part may stand anywhere in it; an empty part
    // accepts whatever follows the prefix.
    static bool anyLineStarts(const LogCapture& capture, const std::string& prefix, const std::string& part) {
        for (const std::string& line : capture.lines()) {
            if (line.rfind(prefix, 0) == 0 && line.find(part) != std::string::npos) return true;
        }
        return false;
    }

    QN::LogSystem mLogSystem;
    TempDir mDir;
};

TEST_F(ZipReaderTest, NamesMatchWithOrWithoutTheLeadingSlash) {
    const std::string longName(300, 'n');
    QN::ZipReader reader(writeZip("data.zip", {{"a/b.png", "picture"}, {"c.txt", "text"}, {longName, "long"}}));
    struct Case {
        std::string path;
        std::string expected;
    };
    // A single leading slash is dropped, so "//a/b.png" still has one left and matches nothing.
    // Case counts, and a folder that is just part of an entry's name is not an entry.
    const Case cases[] = {
        {"/a/b.png", "picture"}, {"a/b.png", "picture"}, {"/c.txt", "text"},
        {"A/b.png", "<none>"},   {"a/b.PNG", "<none>"},  {"//a/b.png", "<none>"},
        {"/a", "<none>"},        {"/" + longName, "<none>"},  // beyond the 255 bytes the cache holds
    };
    for (const Case& c : cases) EXPECT_EQ(readPath(reader, c.path.c_str()), c.expected) << c.path;
}

TEST_F(ZipReaderTest, ReadingToTheEndEndsWithZero) {
    // The size is 100000 bytes, so reads of 4096 give 24 full pieces and a last one of 1696.
    const std::string big = patternBytes(50000, 7) + std::string(50000, 'z');
    QN::ZipReader reader(writeZip("data.zip", {{"big.bin", big}, {"empty.txt", ""}}));
    std::unique_ptr<QN::File> file(reader.open("/big.bin"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getSize(), 100000);
    EXPECT_EQ(readAll(file.get(), 4096), big);
    char buffer[16];
    // At a sound end read gives 0, and it goes on doing so; negative values are kept for damage,
    // as DamagedEntryDataFailsTheRead shows.
    EXPECT_EQ(file->read(buffer, 16), 0);
    EXPECT_EQ(file->getPosition(), file->getSize());

    std::unique_ptr<QN::File> empty(reader.open("empty.txt"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getSize(), 0);
    EXPECT_EQ(empty->read(buffer, 16), 0);
}

TEST_F(ZipReaderTest, HandlesAreReusedNotMultiplied) {
    QN::ZipReader reader(writeZip("data.zip", {{"a.txt", "aaaa"}, {"b.txt", "bbbbbbbb"}}));
    EXPECT_EQ(readPath(reader, "/a.txt"), "aaaa");
    // Counted after the first read, so whatever the reader opens on first use and keeps is already
    // in the number. Missing names and repeated opens must then add nothing.
    const int before = countOpenDescriptors();
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(reader.open("/missing.txt"), nullptr);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(readPath(reader, "/b.txt"), "bbbbbbbb");
    EXPECT_EQ(countOpenDescriptors(), before);

    // Two files open at once own a handle each and read independently.
    std::unique_ptr<QN::File> a(reader.open("/a.txt"));
    std::unique_ptr<QN::File> b(reader.open("/b.txt"));
    ASSERT_TRUE(a && b);
    std::string gotA, gotB;
    // The two files are read in alternation with different piece sizes, so a position shared
    // between them would mix up or skip bytes.
    readByTurns(a.get(), 2, &gotA, b.get(), 3, &gotB, 3);
    EXPECT_EQ(gotA, "aaaa");
    EXPECT_EQ(gotB, "bbbbbbbb");
}

TEST_F(ZipReaderTest, ReadsAnArchiveMadeByTheZipTool) {
    QN_FIND_TOOL(zip, "zip", "zip");
    const std::string text = std::string(20000, 'q') + "end";
    mDir.write("tree/dir/inner.txt", "inner");
    mDir.write("tree/top.txt", text);
    // Runs inside the tree so that the stored names are relative, such as dir/inner.txt, and puts
    // the archive one level up, out of the folders being packed. -r goes into the folder and -9
    // asks for the strongest compression.
    const std::string command = "cd '" + mDir.path() + "/tree' && '" + zip + "' -q -r -9 ../made.zip dir top.txt";
    ASSERT_EQ(std::system(command.c_str()), 0);
    QN::ZipReader reader(mDir.path() + "/made.zip");
    EXPECT_EQ(readPath(reader, "/dir/inner.txt"), "inner");
    EXPECT_EQ(readPath(reader, "top.txt"), text);
    // The tool stores the folder as an entry of its own.
    std::unique_ptr<QN::File> folder(reader.open("/dir/"));
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->getSize(), 0);
}

TEST_F(ZipReaderTest, MissingArchiveIsTriedAgainLater) {
    const std::string path = mDir.path() + "/late.zip";
    // Built before the archive exists: construction must not fail for it, and a failed open must
    // not be remembered.
    QN::ZipReader reader(path);
    LogCapture capture;
    EXPECT_EQ(reader.open("/a.txt"), nullptr);
    // A missing archive is no error here, so nothing is logged; the cache line checked at the end
    // appears once the archive could be read.
    EXPECT_TRUE(capture.lines().empty());
    writeZip("late.zip", {{"a.txt", "arrived"}});
    EXPECT_EQ(readPath(reader, "/a.txt"), "arrived");
    EXPECT_TRUE(anyLineStarts(capture, "ZipReader::cacheFileLocationInfo: done in ", " msec"));
}

TEST_F(ZipReaderTest, CorruptArchivesAreRefusedWithAClearError) {
    const std::string good = fileBytes(writeZip("good.zip", {{"a.txt", patternBytes(3000, 3)}, {"b.txt", "bee"}}));
    std::string badDirectory = good;
    // The central directory's first header signature.
    size_t central = badDirectory.find(std::string("PK\x01\x02", 4));
    ASSERT_NE(central, std::string::npos);
    // Changes the last of the four signature bytes, so the end record still leads to the directory
    // but no valid header is found there.
    badDirectory[central + 3] = 0x7F;
    // Cutting the file in half loses the end record, which a zip keeps at its very end, so that
    // case has a known reason. The other two accept any reason after the common prefix.
    const std::pair<const char*, std::string> cases[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"garbage", std::string(200, '\x55')},
        {"damaged directory", badDirectory},
    };
    for (const auto& c : cases) {
        LogCapture capture;
        QN::ZipReader reader(mDir.write(std::string("bad_") + c.first + ".zip", c.second));
        EXPECT_EQ(reader.open("/a.txt"), nullptr) << c.first;
        EXPECT_EQ(reader.open("/b.txt"), nullptr) << c.first;
        EXPECT_TRUE(anyLineStarts(capture, "ERROR: Corrupt zip archive ", c.first == std::string("truncated")
                                                                                ? "does not open"
                                                                                : ""))
            << c.first;
        // Said once, not on every request.
        int errors = 0;
        // Two opens were made above, so a reader that tried the archive again each time would log
        // two errors.
        for (const std::string& line : capture.lines()) errors += line.rfind("ERROR:", 0) == 0 ? 1 : 0;
        EXPECT_EQ(errors, 1) << c.first;
    }
}

// An archive whose one entry's size fields (local header and directory) are patched.
std::string withClaimedSize(std::string bytes, uint32_t uncompressed, uint32_t compressed = 0) {
    // Writes four bytes, lowest first, as zip fields are stored: 60000 is 0xEA60 and becomes 60 EA
    // 00 00. It changes the function's own copy of the archive.
    auto patch = [&bytes](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
    };
    const size_t local = bytes.find(std::string("PK\x03\x04", 4));
    const size_t central = bytes.find(std::string("PK\x01\x02", 4));
    // In the local header the compressed size is at offset 18 and the uncompressed size at 22; in
    // the directory they are at 20 and 24. Both places get the same values so that they do not
    // contradict each other. A compressed argument of 0 leaves that field alone.
    patch(local + 22, uncompressed);
    patch(central + 24, uncompressed);
    if (compressed != 0) {
        patch(local + 18, compressed);
        patch(central + 20, compressed);
    }
    return bytes;
}

TEST_F(ZipReaderTest, EntriesClaimingMoreThanTheArchiveHoldsAreRefused) {
    const std::string deflated = fileBytes(writeZip("deflated.zip", {{"strings.xml", "<root><s>texts</s></root>"}}));
    const std::string stored = fileBytes(writeZip("stored.zip", {{"strings.xml", "stored bytes"}}, true));
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    // Each case is refused by a different comparison. Deflate yields at most about 1032 bytes per
    // byte, so 60000 would need 59 or more compressed bytes, which the 25 characters of XML do not
    // take. A stored entry has equal sizes, so 13 from 12 is already wrong. A claim of 100 is
    // believable, which leaves the 5000 compressed bytes to be measured against the archive.
    const Case cases[] = {
        {"a deflated entry claiming about 2 GiB", withClaimedSize(deflated, 0x7FFFFFF0u), "it claims 2147483632 bytes from "},
        {"a deflated entry past deflate's best ratio", withClaimedSize(deflated, 60000u), "it claims 60000 bytes from "},
        {"a stored entry claiming more than it stores", withClaimedSize(stored, 13u), "it claims 13 bytes from 12 compressed"},
        {"compressed data larger than the archive", withClaimedSize(deflated, 100u, 5000u),
         "its 5000 compressed bytes do not fit in the "},
    };
    for (const Case& c : cases) {
        LogCapture capture;
        const std::string path = mDir.write("claims.zip", c.bytes);
        QN::ZipReader reader(path);
        std::string detail;
        QN::File* file = nullptr;
        // The limit of 16 MiB is far below the claim of almost 2 GiB, so a buffer sized from the
        // header would exceed it before any data is read.
        EXPECT_TRUE(testfiles::runsWithinMemory(16u << 20, [&] { file = reader.open("/strings.xml"); }, detail))
            << c.what << ": " << detail;
        EXPECT_EQ(file, nullptr) << c.what;
        // Does nothing on the expected null, and frees the file if the check above failed.
        delete file;
        EXPECT_TRUE(anyLineStarts(capture, "ERROR: Corrupt zip entry 'strings.xml' in " + path + ": ", c.reason))
            << c.what;
    }
    // The fixture is tiny: its claim alone would have decided the allocation.
    EXPECT_LT(deflated.size(), 200u);
}

TEST_F(ZipReaderTest, EveryEntryOfALargeArchiveReadsBack) {
    // Enough entries that the directory spans many pages, and sizes on both sides of the
    // handles' read buffer, stored and deflated.
    std::vector<qnpack::Entry> entries;
    const size_t sizes[] = {0, 1, 100, 4095, 4096, 4097, 20000, 70000};
    for (size_t i = 0; i < 240; ++i) {
        entries.push_back({"dir" + std::to_string(i % 7) + "/entry" + std::to_string(i) + ".bin",
                           patternBytes(sizes[i % 8], static_cast<unsigned>(i))});
    }
    for (bool store : {false, true}) {
        QN::ZipReader reader(writeZip(store ? "stored_many.zip" : "deflated_many.zip", entries, store));
        // Two passes in an order that jumps around the archive.
        for (int pass = 0; pass < 2; ++pass) {
            for (size_t k = 0; k < entries.size(); ++k) {
                // 97 shares no factor with 240, so each pass visits every entry exactly once: 0,
                // 97, 194, 51 and so on. The second pass starts one entry further.
                const qnpack::Entry& entry = entries[(k * 97 + pass) % entries.size()];
                ASSERT_EQ(readPath(reader, ("/" + entry.name).c_str()), entry.data) << entry.name << " " << store;
            }
        }
    }
}

TEST_F(ZipReaderTest, HighlyCompressedEntriesStillRead) {
    // The other side of the ratio check: 4 MiB of zeros deflate to nearly the best ratio possible,
    // about 1000 to one, and must not be taken for a false claim.
    const std::string zeros(4u << 20, '\0');
    const std::string path = writeZip("zeros.zip", {{"zeros.bin", zeros}});
    QN::ZipReader reader(path);
    std::unique_ptr<QN::File> file(reader.open("/zeros.bin"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(readAll(file.get(), 1 << 16), zeros);
}

TEST_F(ZipReaderTest, TranslationsFromADamagedArchiveAreAnsweredAsMissing) {
    const std::string deflated = fileBytes(writeZip("deflated.zip", {{"strings.xml", "<root><s>texts</s></root>"}}));
    mDir.write("media/data.zip", withClaimedSize(deflated, 0x7FFFFFF0u));
    QN::FileSystem::setContentDirectory(mDir.path() + "/media/");
    QN::FileSystem files;
    files.setPath("strings_xml", "/strings.xml", "en");
    QN::TextManager texts;
    LogCapture capture;
    std::string detail;
    // Loading has to finish within 64 MiB although the entry claims almost 2 GiB. The refused
    // entry then reaches the text manager as a file that did not open, which gives the usual
    // locale message and no texts.
    EXPECT_TRUE(testfiles::runsWithinMemory(64u << 20, [&] { texts.load("en"); }, detail)) << detail;
    EXPECT_TRUE(anyLineStarts(capture, "ERROR: Corrupt zip entry 'strings.xml' in ", "it claims 2147483632 bytes"));
    EXPECT_TRUE(capture.contains("Failed to load locale: strings_xml"));
    EXPECT_EQ(texts.getTextCount(), 0u);
}

TEST_F(ZipReaderTest, DamagedEntryDataFailsTheRead) {
    const std::string stored = "stored entry with a checksum";
    const std::string deflated = std::string(5000, 'd') + patternBytes(5000, 9);
    std::string bytes = fileBytes(writeZip("stored.zip", {{"s.txt", stored}}, true));
    size_t at = bytes.find(stored);
    ASSERT_NE(at, std::string::npos);
    // Turns the 'r' of "stored" into 'R'. The length stays right, so the checksum is what gives
    // the change away.
    bytes[at + 3] ^= 0x20;
    std::string packed = fileBytes(writeZip("deflated.zip", {{"d.bin", deflated}}));
    size_t local = packed.find("d.bin");
    ASSERT_NE(local, std::string::npos);
    // The first "d.bin" is the name in the local header, and the 5 skips it to reach the data.
    // Thirty bytes of the compressed stream are overwritten from its tenth byte on, leaving the
    // headers intact.
    for (size_t i = local + 5 + 10; i < local + 5 + 40; ++i) packed[i] = static_cast<char>(0xFF);

    const std::pair<std::string, const char*> cases[] = {{bytes, "/s.txt"}, {packed, "/d.bin"}};
    for (const auto& c : cases) {
        LogCapture capture;
        QN::ZipReader reader(mDir.write("damaged.zip", c.first));
        std::unique_ptr<QN::File> file(reader.open(c.second));
        // Opening succeeds because names and sizes are sound; the damage is met while reading.
        ASSERT_NE(file, nullptr) << c.second;
        std::vector<char> buffer(20000);
        int32_t got = 0;
        int32_t last;
        while ((last = file->read(buffer.data(), 1000)) > 0) got += last;
        // The loop stops on 0 as well as on a negative value, so this tells a failed read from an
        // ordinary end. Bytes handed out earlier may already be wrong, hence the mere upper bound
        // on their number.
        EXPECT_LT(last, 0) << c.second;
        EXPECT_LE(got, file->getSize());
        // The file has closed itself and given its handle back.
        EXPECT_LT(file->read(buffer.data(), 1), 0);
        EXPECT_TRUE(anyLineStarts(capture, "ERROR: Corrupt zip entry ", "")) << c.second;
    }
}

}  // namespace
