/*
 * Tests how loose files are found and read. The reader tries a path below the content directory
 * first and then exactly as given, and hands out an object only for regular files. The file object
 * is then tested directly for position, short reads and behaviour after a failed open or a close.
 * Sizes around 4096 bytes matter because the first page is read at open and the rest later by
 * position.
 */
#include "content_io/local_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "file_fixture.h"

namespace {

class LocalReaderTest : public ::testing::Test {
protected:
    // Runs after mDir is constructed, so its path exists by now.
    void SetUp() override { QN::FileSystem::setContentDirectory(mDir.path() + "/media/"); }

    TempDir mDir;
};

TEST_F(LocalReaderTest, ContentDirectoryFirstThenThePathAsGiven) {
    const std::string outside = mDir.write("outside/only.txt", "outside");
    mDir.write("media/inside.txt", "inside");
    const std::string shadowed = mDir.write("outside/both.txt", "as given");
    // write returned the full path of the outside file. Appending that to "media/" rebuilds the
    // same chain of folders below the content directory, so one path string now leads to two
    // files.
    mDir.write("media/" + shadowed, "below media");
    struct Case {
        std::string path;
        std::string expected;
    };
    // The outside file is found only by the second attempt, and the shadowed one shows that the
    // first attempt wins. The last row names a folder that does exist, which must still not open.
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
    // From position 8 of ten bytes only two are left. A short count is the normal end of a file,
    // and the next read gives 0 and no error.
    EXPECT_EQ(file.read(buffer, 16), 2);
    EXPECT_EQ(std::string(buffer, 2), "89");
    EXPECT_EQ(file.read(buffer, 16), 0);
    EXPECT_EQ(file.seek(0), 0);
    EXPECT_EQ(file.getPosition(), 0);
    // Reading at an offset leaves the position alone, so it can be mixed with plain reads.
    EXPECT_EQ(file.readAt(5, buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "567");
    EXPECT_EQ(file.getPosition(), 0);

    // A failed open leaves the open file as it was.
    EXPECT_FALSE(file.open((mDir.path() + "/nothing").c_str()));
    EXPECT_EQ(file.getSize(), 10);
    EXPECT_EQ(file.read(buffer, 1), 1);

    EXPECT_EQ(file.close(), 0);
    // After close a read gives a negative value, which differs from the 0 at the end of an open
    // file.
    EXPECT_LT(file.read(buffer, 1), 0);
}

TEST_F(LocalReaderTest, FilesAroundTheFirstPageReadWholeAndSeek) {
    // The first page is read at open; what lies past it is read by position.
    for (size_t size : {size_t{0}, size_t{1}, size_t{4095}, size_t{4096}, size_t{4097}, size_t{10000}}) {
        const std::string data = patternBytes(size, static_cast<unsigned>(size));
        const std::string path = mDir.write("media/page.bin", data);
        QN::LocalFile file;
        ASSERT_TRUE(file.open(path.c_str())) << size;
        EXPECT_EQ(file.getSize(), static_cast<int32_t>(size));
        // Steps of 1000 bytes don't divide 4096, so for the larger sizes one read begins in the
        // first page and ends past it.
        EXPECT_EQ(readAll(&file, 1000), data) << size;
        EXPECT_EQ(file.getPosition(), static_cast<int32_t>(size));
        for (int32_t at : {0, 4000, 4095, 4096, 4100}) {
            file.seek(at);
            char buffer[200] = {};
            const int32_t got = file.read(buffer, sizeof(buffer));
            // With 4097 bytes, a read at 4000 gives 97, one at 4096 gives 1, and one at 4100 gives
            // 0.
            const size_t expected = at < static_cast<int32_t>(size) ? std::min<size_t>(200, size - at) : 0;
            ASSERT_EQ(got, static_cast<int32_t>(expected)) << size << " at " << at;
            // substr throws when the start lies past the end, so the start is capped at the size.
            EXPECT_EQ(std::string(buffer, expected), data.substr(std::min<size_t>(at, size), expected))
                << size << " at " << at;
        }
    }
    // A folder and a pipe are no files to serve.
    const std::string fifo = mDir.path() + "/media/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {mDir.path() + "/media", fifo}) {
        QN::LocalFile file;
        // Opening a pipe for reading can wait until someone writes. Holding this end open keeps
        // the test from hanging if the reader opens the pipe before it looks at the type.
        const int writer = path == fifo ? ::open(fifo.c_str(), O_RDWR | O_NONBLOCK) : -1;
        EXPECT_FALSE(file.open(path.c_str())) << path;
        if (writer >= 0) ::close(writer);
    }
}

}  // namespace
