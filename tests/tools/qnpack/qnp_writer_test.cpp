/*
 * Tests the archive writer: which entry lists it accepts, the exact bytes it lays out, and how it
 * gathers entries from a folder. The layout test decodes the image by hand with fixed offsets, so
 * a change of format shows up here.
 */
#include "qnp_writer.h"

#include <gtest/gtest.h>

#include "file_fixture.h"
#include "content_io/qnp_hash_table.h"

namespace {

TEST(QnpWriter, RefusesWhatTheReaderCannotHold) {
    struct Case {
        const char* what;
        std::vector<qnpack::Entry> entries;
        bool ok;
    };
    // The name field has 128 bytes including the terminator, so 127 characters is the longest
    // name.
    const Case cases[] = {
        {"no file", {}, false},
        {"an empty name", {{"", "x"}}, false},
        {"a 128-byte name", {{"/" + std::string(127, 'n'), "x"}}, false},
        {"a 127-byte name", {{"/" + std::string(126, 'n'), "x"}}, true},
        {"a name given twice", {{"/a", "1"}, {"/a", "2"}}, false},
        {"an empty file", {{"/a", ""}}, true},
    };
    for (const Case& c : cases) {
        std::string image, error;
        EXPECT_EQ(qnpack::buildQnp(c.entries, image, error), c.ok) << c.what;
        // An error text must be present exactly when the build fails.
        EXPECT_EQ(error.empty(), c.ok) << c.what << ": " << error;
    }
}

TEST(QnpWriter, LaysOutHeaderTableAndData) {
    std::string image, error;
    ASSERT_TRUE(qnpack::buildQnp({{"/x", "XX"}, {"/y", "YYY"}}, image, error)) << error;
    const auto* bytes = reinterpret_cast<const unsigned char*>(image.data());
    // A 12-byte header, two records of 136 bytes and 2 + 3 bytes of data make 289.
    ASSERT_EQ(image.size(), 12u + 2u * 136u + 5u);
    EXPECT_EQ(QN::readU32LE(bytes + 8), 2u);
    for (uint32_t slot = 0; slot < 2; ++slot) {
        const unsigned char* record = bytes + 12 + slot * 136;
        const std::string name(reinterpret_cast<const char*>(record));
        // The offset follows the 128-byte name and counts from the start of the image. Records are
        // matched by name, so either slot order passes.
        const uint32_t offset = QN::readU32LE(record + 128);
        const uint32_t size = QN::readU32LE(record + 132);
        EXPECT_EQ(image.substr(offset, size), name == "/x" ? "XX" : "YYY") << name;
        // Bytes after the terminator are zero.
        for (size_t i = name.size(); i < 128; ++i) EXPECT_EQ(record[i], 0u);
    }
}

TEST(QnpWriter, CollectsATreeWithRootRelativeNames) {
    TempDir dir;
    dir.write("tree/top.txt", "t");
    dir.write("tree/sub/deep/file.bin", "d");
    dir.write("tree/.hidden", "h");
    dir.write("tree/.git/config", "g");
    std::vector<qnpack::Entry> entries;
    std::string error;
    ASSERT_TRUE(qnpack::collectTree(dir.path() + "/tree", entries, error)) << error;
    // Names starting with a dot are left out, folders with their contents.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "/sub/deep/file.bin");
    EXPECT_EQ(entries[1].name, "/top.txt");
    EXPECT_EQ(entries[1].data, "t");
    EXPECT_FALSE(qnpack::collectTree(dir.path() + "/absent", entries, error));
}

}  // namespace
