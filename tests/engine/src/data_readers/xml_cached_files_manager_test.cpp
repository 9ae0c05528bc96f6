/*
 * Borrows XML readers from a cache and checks which one comes back, what it reads and how many
 * entries exist. Acquiring takes a file name and a package, and the reader stays with the borrower
 * until it is released. A released entry is kept and lent again for the same name and package,
 * while a second simultaneous borrower gets an entry of its own. The tests tell entries apart by
 * pointer, and packages by the value of the frame element.
 */
#include "data_readers/xml_cached_files_manager.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "log_capture.h"
#include "xml_test_files.h"

namespace {

// Registers one logical name in two packages with different content, so the frame value shows
// which package was served. The cache is declared after env, so it is destroyed first and env
// outlives every reader in it.
class XmlCachedFilesManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        env.addFile("hint_sxml", "<root><frame v=\"en\"/></root>", "en");
        env.addFile("hint_sxml", "<root><frame v=\"default\"/></root>");
    }
    // Looks up frame from the reader's current position, so it gives the expected value just while
    // the cursor is on root.
    static std::string frameOf(QN::XmlDataReader* reader) {
        std::string frame;
        reader->getString("frame", &frame);
        return frame;
    }
    xmltest::XmlEnvironment env;
    QN::XmlCachedFilesManager cache;
};

TEST(XmlCachedFilesManagerNameTest, SpritesSuffixBecomesSxml) {
    struct Case {
        const char* file;
        const char* logical;
    };
    // The results match a cut at the last "_sprites", dropping it and whatever follows, before
    // "_sxml" is appended: "a_sprites_tail" becomes "a" and then "a_sxml". A name without the
    // suffix, even an empty one, simply gets "_sxml" added.
    for (const Case& c : {Case{"hint_sprites", "hint_sxml"}, Case{"hint", "hint_sxml"},
                          Case{"a_sprites_b_sprites", "a_sprites_b_sxml"}, Case{"a_sprites_tail", "a_sxml"},
                          Case{"", "_sxml"}}) {
        EXPECT_EQ(c.logical, QN::XmlCachedFilesManager::sxmlName(c.file)) << c.file;
    }
}

TEST_F(XmlCachedFilesManagerTest, LendsOneEntryPerBorrowerAndReusesReleasedOnes) {
    LogCapture capture;
    QN::XmlDataReader* first = cache.acquireFile("hint_sprites", "en");
    QN::XmlDataReader* second = cache.acquireFile("hint_sprites", "en");
    ASSERT_NE(first, second);
    EXPECT_EQ("en", frameOf(first));
    EXPECT_EQ("en", frameOf(second));
    // One line is logged per new entry, with the name as the caller gave it and a number counting
    // from 0.
    EXPECT_EQ((std::vector<std::string>{">>> XML Cache en: hint_sprites (0)", ">>> XML Cache en: hint_sprites (1)"}),
              capture.lines());

    cache.releaseFile(second);
    cache.releaseFile(first);
    capture.clear();
    // Reused, with the cursor back on root even when the last borrower moved it.
    first->openTable("frame");
    QN::XmlDataReader* third = cache.acquireFile("hint_sprites", "en");
    EXPECT_EQ(first, third);
    EXPECT_EQ("en", frameOf(third));
    EXPECT_TRUE(capture.lines().empty());
    // Releasing keeps entries in the cache, so the count stays at 2 after the reuse.
    EXPECT_EQ(2u, cache.getEntryCount());
    cache.releaseFile(third);
}

TEST_F(XmlCachedFilesManagerTest, PackageIsPartOfTheKey) {
    QN::XmlDataReader* en = cache.acquireFile("hint", "en");
    cache.releaseFile(en);
    // The "en" entry is free at this point, yet it must not be lent for another package, so a
    // second entry appears.
    QN::XmlDataReader* other = cache.acquireFile("hint", "default");
    EXPECT_NE(en, other);
    EXPECT_EQ("default", frameOf(other));
    cache.releaseFile(other);
    EXPECT_EQ(2u, cache.getEntryCount());
}

TEST_F(XmlCachedFilesManagerTest, MissingFileIsCachedAsAnEmptyReader) {
    QN::XmlDataReader* reader = cache.acquireFile("nothing_sprites", "en");
    ASSERT_NE(nullptr, reader);
    std::string frame;
    EXPECT_FALSE(reader->getString("frame", &frame));
    cache.releaseFile(reader);
    // The same pointer shows that the empty entry is reused like any other. This call borrows
    // again, hence the release after it.
    EXPECT_EQ(reader, cache.acquireFile("nothing_sprites", "en"));
    cache.releaseFile(reader);
}

TEST_F(XmlCachedFilesManagerTest, LongNamesAreKeptWhole) {
    // The two names share 300 characters and differ in the last one, so a key cut short would mix
    // them up.
    std::string base(300, 'n');
    std::string a = base + "a";
    std::string b = base + "b";
    env.addFile(a + "_sxml", "<root><frame v=\"a\"/></root>", "en");
    env.addFile(b + "_sxml", "<root><frame v=\"b\"/></root>", "en");
    std::string longPackage(200, 'p');
    QN::XmlDataReader* ra = cache.acquireFile(a.c_str(), "en");
    QN::XmlDataReader* rb = cache.acquireFile(b.c_str(), "en");
    QN::XmlDataReader* rp = cache.acquireFile(a.c_str(), longPackage.c_str());
    EXPECT_EQ("a", frameOf(ra));
    EXPECT_EQ("b", frameOf(rb));
    cache.releaseFile(ra);
    cache.releaseFile(rb);
    cache.releaseFile(rp);
    // All three entries are free here, so getting rb back proves that the lookup compared the full
    // name.
    EXPECT_EQ(rb, cache.acquireFile(b.c_str(), "en"));
    cache.releaseFile(rb);
    EXPECT_EQ(3u, cache.getEntryCount());
}

TEST_F(XmlCachedFilesManagerTest, TwoThreadsHoldingTheSameFileGetTwoEntries) {
    std::mutex lock;
    std::condition_variable changed;
    int stage = 0;
    QN::XmlDataReader* readers[2] = {nullptr, nullptr};
    std::string frames[2];

    // Each thread writes its own slot of readers and frames, so those need no lock; the joins make
    // them readable below. The lock guards stage alone.
    auto borrower = [&](int index) {
        QN::XmlDataReader* reader = cache.acquireFile("hint_sprites", "en");
        readers[index] = reader;
        std::unique_lock<std::mutex> guard(lock);
        ++stage;
        changed.notify_all();
        // Hold the entry until both threads have one.
        changed.wait(guard, [&] { return stage >= 2; });
        // Unlocking first lets both threads read and release at the same time.
        guard.unlock();
        frames[index] = frameOf(reader);
        cache.releaseFile(reader);
    };
    std::thread one(borrower, 0);
    std::thread two(borrower, 1);
    one.join();
    two.join();

    EXPECT_NE(readers[0], readers[1]);
    EXPECT_EQ("en", frames[0]);
    EXPECT_EQ("en", frames[1]);
    EXPECT_EQ(2u, cache.getEntryCount());

    // Both are free again: many threads borrowing one at a time never add a third.
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            for (int n = 0; n < 50; ++n) {
                QN::XmlDataReader* reader = cache.acquireFile("hint_sprites", "en");
                EXPECT_EQ("en", frameOf(reader));
                cache.releaseFile(reader);
            }
        });
    }
    for (std::thread& t : threads) t.join();
    // Overlapping borrowers need separate entries, so the count may pass 2. The bound is the two
    // earlier entries plus one for each of the 8 threads.
    EXPECT_LE(cache.getEntryCount(), 10u);
}

}  // namespace
