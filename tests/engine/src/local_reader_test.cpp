/*
 * Checks where QN::LocalReader looks for a file and how QN::LocalFile reads, seeks and closes.
 * Each test has a temporary directory of its own, whose media folder is the content directory.
 * LocalReader::open() returns a file the caller owns, or null.
 */
#include "local_reader.h"

#include <gtest/gtest.h>

#include <memory>

#include "file_fixture.h"

namespace {

class LocalReaderTest : public ::testing::Test {
protected:
    void SetUp() override { QN::FileSystem::setContentDirectory(mDir.path() + "/media/"); }

    TempDir mDir;
};

TEST_F(LocalReaderTest, ContentDirectoryFirstThenThePathAsGiven) {
    const std::string outside = mDir.write("outside/only.txt", "outside");
    mDir.write("media/inside.txt", "inside");
    const std::string shadowed = mDir.write("outside/both.txt", "as given");
    // shadowed is the path of the file written above, so this puts a second file at that same path
    // below media. Opening the path must find this one first.
    mDir.write("media/" + shadowed, "below media");
    struct Case {
        std::string path;
        std::string expected;
    };
    const Case cases[] = {
        {"/inside.txt", "inside"},
        {"inside.txt", "inside"},
        {outside, "outside"},
        {shadowed, "below media"},
        {"/missing.txt", "<none>"},
        {"/", "<none>"},         // the content folder itself is no file
        {"/../outside", "<none>"},
    };
    QN::LocalReader reader;
    for (const Case& c : cases) {
        std::unique_ptr<QN::File> file(reader.open(c.path.c_str()));
        EXPECT_EQ(file ? readAll(file.get()) : std::string("<none>"), c.expected) << c.path;
    }
}

TEST_F(LocalReaderTest, LocalFileSeeksAndReads) {
    const std::string path = mDir.write("media/ten.bin", "0123456789");
    QN::LocalFile file;
    ASSERT_TRUE(file.open(path.c_str()));
    EXPECT_EQ(file.getSize(), 10);
    char buffer[16] = {};
    EXPECT_EQ(file.read(buffer, 4), 4);
    EXPECT_EQ(file.getPosition(), 4);
    EXPECT_EQ(file.seek(8), 0);
    // Two bytes are left after position 8, so a request for 16 returns 2. The next read returns 0,
    // which marks the end.
    EXPECT_EQ(file.read(buffer, 16), 2);
    EXPECT_EQ(std::string(buffer, 2), "89");
    EXPECT_EQ(file.read(buffer, 16), 0);
    EXPECT_EQ(file.seek(0), 0);
    EXPECT_EQ(file.getPosition(), 0);
    // readAt() takes its own offset and leaves the position at 0.
    EXPECT_EQ(file.readAt(5, buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "567");
    EXPECT_EQ(file.getPosition(), 0);

    // A failed open leaves the open file as it was.
    EXPECT_FALSE(file.open((mDir.path() + "/nothing").c_str()));
    EXPECT_EQ(file.getSize(), 10);
    EXPECT_EQ(file.read(buffer, 1), 1);

    EXPECT_EQ(file.close(), 0);
    // Reading a closed file gives a negative result, distinct from the 0 at the end of the data.
    EXPECT_LT(file.read(buffer, 1), 0);
}

}  // namespace
