/*
 * Tests the file system from lookup to bytes: a name and a package lead to a path, and the path is
 * offered to the readers in turn, first the package archive, then the zip archive, then the loose
 * files. The main fixture writes those sources into a temporary content folder and makes the file
 * system only afterwards. Whole-file reads are tested with a reader whose files lie about their
 * size, under a limit on memory. A second fixture covers the per-user data folder, which depends
 * on environment variables and therefore saves and restores them.
 */
#include "content_io/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "allocation_watch.h"
#include "fatal_test.h"
#include "file_fixture.h"
#include "log_capture.h"
#include "foundation/log_system.h"
#include "qnp_writer.h"

namespace {

// Gives each test its own content folder and log. mFileSystem stays null until the test calls
// build or makes a file system itself.
class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Ends in a slash because archive names are appended to it directly, as in mMedia +
        // "data.qnp".
        mMedia = mDir.path() + "/media/";
        QN::FileSystem::setContentDirectory(mMedia);
    }

    // The three sources in the content folder, then the file system over them.
    void build(const std::vector<qnpack::Entry>& packed, const std::vector<qnpack::Entry>& zipped,
               const std::vector<qnpack::Entry>& loose) {
        std::string error;
        // Creates the media folder even when all three lists are empty, and before the archive
        // writers need it.
        mDir.write("media/.keep", "");
        // An empty list writes no archive at all, so such a test runs with that source absent and
        // not with an archive without entries.
        if (!packed.empty()) {
            // A failed ASSERT returns from build only, not from the test that called it, and
            // mFileSystem is then still null.
            ASSERT_TRUE(qnpack::writeQnp(mMedia + "data.qnp", packed, error)) << error;
        }
        if (!zipped.empty()) {
            ASSERT_TRUE(qnpack::writeZip(mMedia + "data.zip", zipped, error)) << error;
        }
        // Loose names bring their own leading slash: "media" + "/l.txt" gives "media/l.txt". Names
        // for the zip archive are written without one.
        for (const qnpack::Entry& entry : loose) mDir.write("media" + entry.name, entry.data);
        mFileSystem = std::make_unique<QN::FileSystem>();
    }
    std::string openText(const char* name, const char* package) {
        std::unique_ptr<QN::File> file(mFileSystem->open(name, package));
        return file ? readAll(file.get()) : std::string("<none>");
    }

    QN::LogSystem mLogSystem;
    TempDir mDir;
    std::string mMedia;
    // Declared last and so destroyed first, while the temporary folder and the log system still
    // exist.
    std::unique_ptr<QN::FileSystem> mFileSystem;
};

TEST_F(FileSystemTest, ReadersAreAskedInOrder) {
    // Each file's text names its source. "all.txt" is in all three, "qz.txt" in the two archives,
    // "zl.txt" in the zip archive and loose, and "l.txt" only loose, so each source wins exactly
    // where those before it lack the file.
    build({{"/all.txt", "package"}, {"/qz.txt", "package"}},
          {{"all.txt", "zip"}, {"qz.txt", "zip"}, {"zl.txt", "zip"}},
          {{"/all.txt", "loose"}, {"/zl.txt", "loose"}, {"/l.txt", "loose"}});
    const std::pair<const char*, const char*> cases[] = {
        {"/all.txt", "package"}, {"/qz.txt", "package"}, {"/zl.txt", "zip"}, {"/l.txt", "loose"}};
    for (const auto& c : cases) {
        mFileSystem->setPath(c.first, c.first, "default");
        EXPECT_EQ(openText(c.first, "default"), c.second) << c.first;
    }
}

TEST_F(FileSystemTest, BuiltInEntriesAddressTheConfiguration) {
    // "config" is a name and "/config.lua" the path behind it. Only the name can be looked up, and
    // only in "default", since hasFile does not fall back.
    build({}, {}, {{"/config.lua", "-- settings"}});
    EXPECT_TRUE(mFileSystem->hasFile("default", "config"));
    EXPECT_TRUE(mFileSystem->hasFile("default", "filelist.lua"));
    EXPECT_FALSE(mFileSystem->hasFile("en", "config"));
    EXPECT_FALSE(mFileSystem->hasFile("default", "/config.lua"));
    EXPECT_EQ(openText("config", "default"), "-- settings");
}

TEST_F(FileSystemTest, LookupFallsBackToDefaultAndFollowsTheLanguage) {
    build({}, {},
          {{"/d/n1.txt", "n1 default"}, {"/d/n2.txt", "n2 default"}, {"/en/n2.txt", "n2 en"},
           {"/fr/n2.txt", "n2 fr"}, {"/fr/n3.txt", "n3 fr"}, {"/d/n4.txt", "n4 old"}, {"/d/n4b.txt", "n4 new"}});
    // The names differ in where they are listed: "n1" only in "default", "n2" in three packages,
    // "n3" only in "fr", and "n4" twice in "default".
    mFileSystem->setPath("n1", "/d/n1.txt", "default");
    mFileSystem->setPath("n2", "/d/n2.txt", "default");
    mFileSystem->setPath("n2", "/en/n2.txt", "en");
    mFileSystem->setPath("n2", "/fr/n2.txt", "fr");
    mFileSystem->setPath("n3", "/fr/n3.txt", "fr");
    mFileSystem->setPath("n4", "/d/n4.txt", "default");
    mFileSystem->setPath("n4", "/d/n4b.txt", "default");  // replaces
    struct Case {
        const char* name;
        const char* package;
        const char* language;  // null: no provider installed
        const char* expected;
    };
    const Case cases[] = {
        {"n1", "localization", "en", "n1 default"},
        {"n2", "localization", "en", "n2 en"},
        {"n2", "localization", "fr", "n2 fr"},
        {"n2", "localization", nullptr, "n2 en"},  // "en" until the configuration says otherwise
        {"n2", "default", "fr", "n2 default"},
        {"n2", "fr", "en", "n2 fr"},
        {"n2", "de", "en", "n2 default"},
        {"n3", "localization", "en", "<none>"},
        {"n3", "localization", "fr", "n3 fr"},
        {"n4", "default", "en", "n4 new"},
        {"missing", "default", "en", "<none>"},
    };
    for (const Case& c : cases) {
        if (c.language != nullptr) {
            // The provider captures its own copy of the string, so it doesn't depend on the loop's
            // variables when it is called later.
            std::string language = c.language;
            mFileSystem->setCurrentLanguageProvider([language] { return language; });
        } else {
            // Also takes away the provider that the previous row installed.
            mFileSystem->setCurrentLanguageProvider(nullptr);
        }
        EXPECT_EQ(openText(c.name, c.package), c.expected)
            << c.name << " in " << c.package << " with " << (c.language ? c.language : "(none)");
    }
    // The arguments are package then name here, the reverse of open and setPath.
    EXPECT_TRUE(mFileSystem->hasFile("fr", "n3"));
    EXPECT_FALSE(mFileSystem->hasFile("en", "n3"));
}

// Packages added after "default" grow the table of packages under its names; a name of
// "default" is still found directly and through the fallback of every other package, and
// a package's own path still wins.
TEST_F(FileSystemTest, DefaultNamesStayFoundAsPackagesAreAdded) {
    build({{"/packed.txt", "packed"}}, {}, {{"/loose.txt", "loose"}, {"/own.txt", "own"}});
    mFileSystem->setPath("packed", "/packed.txt", "default");
    mFileSystem->setPath("loose", "/loose.txt", "default");
    // Checks after each added package instead of once at the end, so a failure shows the number of
    // packages at which names were lost.
    for (int i = 0; i < 100; ++i) {
        const std::string package = "p" + std::to_string(i);
        mFileSystem->setPath("own", "/own.txt", package.c_str());
        // "unlisted" never receives a path, so it is found through the fallback alone.
        for (const char* asked : {"default", package.c_str(), "unlisted"}) {
            ASSERT_EQ(openText("packed", asked), "packed") << i << " " << asked;
            ASSERT_EQ(openText("loose", asked), "loose") << i << " " << asked;
        }
        ASSERT_EQ(openText("own", package.c_str()), "own") << i;
        // Every package has "own" except "default". Finding it there would mean that packages had
        // been mixed up.
        ASSERT_EQ(openText("own", "default"), "<none>") << i;
        ASSERT_TRUE(mFileSystem->hasFile("default", "packed")) << i;
        // The same name that open has just found through the fallback is not reported here,
        // because hasFile answers for a single package.
        ASSERT_FALSE(mFileSystem->hasFile(package.c_str(), "packed")) << i;
    }
}

TEST_F(FileSystemTest, UnreadableListedNameWarnsOnceWithTheResolvedPackage) {
    build({{"/packed.txt", "x"}}, {{"other.txt", "x"}}, {});
    // The name is listed but no reader has its path. That is the case that warns, unlike a name
    // that was never listed.
    mFileSystem->setPath("ghost", "/nowhere/ghost.txt", "default");
    mFileSystem->setCurrentLanguageProvider([] { return std::string("en"); });
    mFileSystem->setPath("other", "/other.txt", "default");
    EXPECT_EQ(openText("other", "default"), "x");  // the zip archive has opened and said so
    LogCapture capture;
    // "localization" becomes "en", which lacks "ghost", so the entry comes from "default". The
    // warning must name that last package and not the one asked for.
    EXPECT_EQ(mFileSystem->open("ghost", "localization"), nullptr);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0],
              "WARNING: Failed to find 'ghost' in package 'default'. Content directory: " + mMedia);

    capture.clear();
    // An unlisted name gives null without a log line, so callers can probe for optional files
    // quietly.
    EXPECT_EQ(mFileSystem->open("unlisted", "default"), nullptr);
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(FileSystemTest, ReadFileGivesATerminatedBuffer) {
    // One ten-byte file per source, so the copy and its terminator are checked for each reader.
    build({{"/ten.qnp.bin", "ABCDEFGHIJ"}}, {{"ten.zip.bin", "abcdefghij"}},
          {{"/empty.txt", ""}, {"/ten.bin", "0123456789"}, {"/en_only.txt", "en"}});
    mFileSystem->setPath("empty", "/empty.txt", "default");
    mFileSystem->setPath("ten", "/ten.bin", "default");
    mFileSystem->setPath("ten_packed", "/ten.qnp.bin", "default");
    mFileSystem->setPath("ten_zipped", "/ten.zip.bin", "default");
    mFileSystem->setPath("en_only", "/en_only.txt", "en");
    struct Case {
        const char* name;
        const char* package;
        int result;
        std::string data;
    };
    // The package argument has no effect on the result: "ten_zipped" is found under "whatever",
    // while "en_only" fails even when asked for in "en". An empty file counts as a failure here,
    // unlike in readWhole.
    const Case cases[] = {
        {"ten", "default", 0, "0123456789"},
        {"ten_packed", "default", 0, "ABCDEFGHIJ"},
        {"ten_zipped", "whatever", 0, "abcdefghij"},
        {"empty", "default", 1, ""},
        {"missing", "default", 1, ""},
        {"en_only", "en", 1, ""},  // always read from "default"
    };
    for (const Case& c : cases) {
        // Starts with a buffer and a size of -1, so the failing rows prove that readFile clears
        // both and doesn't just leave them alone.
        std::unique_ptr<char[]> buffer(new char[4]);
        int32_t size = -1;
        EXPECT_EQ(mFileSystem->readFile(buffer, c.name, c.package, &size), c.result) << c.name;
        if (c.result == 0) {
            ASSERT_NE(buffer, nullptr) << c.name;
            EXPECT_EQ(size, static_cast<int32_t>(c.data.size()));
            EXPECT_EQ(std::string(buffer.get(), c.data.size()), c.data);
            // The terminator lies one past the reported size: for ten bytes, size is 10 and
            // buffer[10] is zero.
            EXPECT_EQ(buffer[c.data.size()], '\0');
        } else {
            EXPECT_EQ(buffer, nullptr) << c.name;
            EXPECT_EQ(size, 0);
        }
    }
}

// A file whose size claim need not match the bytes it gives (a damaged directory or table).
class ClaimingFile : public QN::File {
public:
    ClaimingFile(int32_t claim, std::string bytes) : mClaim(claim), mBytes(std::move(bytes)) {}
    // Gives what is really there and ignores mClaim. With ten bytes and a claim of 100, the first
    // read of 100 returns 10 and the next returns 0, which is how a truncated file looks to the
    // caller.
    int32_t read(void* buffer, int32_t count) override {
        const int32_t left = static_cast<int32_t>(mBytes.size()) - mPosition;
        const int32_t n = count < left ? count : left;
        std::memcpy(buffer, mBytes.data() + mPosition, static_cast<size_t>(n));
        mPosition += n;
        return n;
    }
    int32_t close() override { return 0; }
    int32_t getSize() override { return mClaim; }
    int32_t getPosition() override { return mPosition; }
    bool open(const char*) override { return true; }

private:
    int32_t mClaim;
    std::string mBytes;
    int32_t mPosition = 0;
};

// Answers for a single path and gives null for any other, so the search goes on to other readers.
// Each open makes a new file that starts at position 0.
class ClaimingReader : public QN::FileReader {
public:
    ClaimingReader(std::string path, int32_t claim, std::string bytes)
        : mPath(std::move(path)), mClaim(claim), mBytes(std::move(bytes)) {}
    QN::File* open(const char* path) override { return mPath == path ? new ClaimingFile(mClaim, mBytes) : nullptr; }

private:
    std::string mPath;
    int32_t mClaim;
    std::string mBytes;
};

TEST_F(FileSystemTest, WholeFileReadsBoundTheSizeClaimBeforeAllocating) {
    build({}, {}, {});
    struct Case {
        const char* what;
        int32_t claim;
        std::string bytes;
        QN::WholeFileStatus status;
        const char* reason;
    };
    // 0x7FFFFFF0 is 2147483632, the number in the expected message, and the cap is 268435456
    // bytes, or 256 MiB. The row at the cap plus one pins the boundary. "only ten b" is exactly
    // ten bytes, so its claim of 100 passes the size checks and fails only once the data ends. A
    // null reason marks the rows that must succeed.
    const Case cases[] = {
        {"a sound file", 10, "0123456789", QN::WholeFileStatus::Read, nullptr},
        {"an empty file", 0, "", QN::WholeFileStatus::Read, nullptr},
        {"a claim of about 2 GiB", 0x7FFFFFF0, "tiny", QN::WholeFileStatus::Damaged,
         "it claims 2147483632 bytes, more than the 268435456 a content file may hold"},
        {"a claim just past the cap", QN::FileSystem::kMaxWholeFileSize + 1, "tiny",
         QN::WholeFileStatus::Damaged, "more than the 268435456"},
        {"a negative size", -5, "tiny", QN::WholeFileStatus::Damaged, "its size -5 is negative"},
        {"a file shorter than its claim", 100, "only ten b", QN::WholeFileStatus::Damaged,
         "it ends after 10 of its 100 bytes"},
    };
    for (const Case& c : cases) {
        // The path is built from the row's text. Readers pile up in the same file system over the
        // loop, and a distinct path keeps earlier ones from answering.
        const std::string path = std::string("/claims/") + c.what;
        mFileSystem->addReader(new ClaimingReader(path, c.claim, c.bytes));
        mFileSystem->setPath(c.what, path.c_str(), "default");
        LogCapture capture;
        QN::WholeFile whole;
        // No row expects Missing, so a readWhole that never ran or never set its result can't
        // pass.
        QN::WholeFileStatus status = QN::WholeFileStatus::Missing;
        // The limit below is 64 MiB. A block of about 2 GiB, or one just over 256 MiB, would break
        // it, so the claim has to be refused before memory is taken for it.
        std::string detail;
        // No claim gets a block much larger than the bytes really there.
        EXPECT_TRUE(testfiles::runsWithinMemory(
            64u << 20, [&] { status = mFileSystem->readWhole(c.what, "default", whole); }, detail))
            << c.what << ": " << detail;
        EXPECT_EQ(status, c.status) << c.what;
        if (c.status == QN::WholeFileStatus::Read) {
            ASSERT_NE(whole.data, nullptr) << c.what;
            // An empty file is a success here: size 0 with a block that holds just the terminator.
            EXPECT_EQ(whole.size, c.claim);
            EXPECT_EQ(std::string(whole.data.get(), static_cast<size_t>(whole.size)), c.bytes);
            EXPECT_EQ(whole.data[static_cast<size_t>(whole.size)], '\0');
        } else {
            EXPECT_EQ(whole.data, nullptr) << c.what;
            bool logged = false;
            for (const std::string& line : capture.lines()) {
                // The line must start with the damage report for this name, and the reason may
                // stand anywhere in it. Other lines in the log are allowed.
                logged |= line.rfind(std::string("ERROR: Damaged file '") + c.what + "': ", 0) == 0 &&
                          line.find(c.reason) != std::string::npos;
            }
            EXPECT_TRUE(logged) << c.what;
            // The shader path answers a damaged file as one it cannot read.
            std::unique_ptr<char[]> buffer;
            EXPECT_EQ(mFileSystem->readFile(buffer, c.what, "default"), 1) << c.what;
            EXPECT_EQ(buffer, nullptr);
        }
    }
    // A name that leads nowhere is Missing and not Damaged, so callers can tell an absent file
    // from a broken one.
    QN::WholeFile whole;
    EXPECT_EQ(mFileSystem->readWhole("nowhere", "default", whole), QN::WholeFileStatus::Missing);
}

TEST_F(FileSystemTest, ServesTheBuiltMediaFromEachReader) {
    // Replaces the temporary folder from SetUp. The file system is made after this call so that it
    // works on the built media.
    QN::FileSystem::setContentDirectory(QN_TEST_MEDIA_DIR "/");
    mFileSystem = std::make_unique<QN::FileSystem>();
    struct Case {
        const char* path;
        const char* source;
    };
    // The text is compared with the file in the source tree that it was built from, which shows
    // both the reader that served it and that the bytes came through unchanged.
    const Case cases[] = {
        {"/demo/package_archive.txt", "content/qnp/demo/package_archive.txt"},
        {"/demo/zip_archive.txt", "content/zip/demo/zip_archive.txt"},
        {"/demo/loose_file.txt", "content/loose/demo/loose_file.txt"},
        {"/demo/shadowed.txt", "content/qnp/demo/shadowed.txt"},
    };
    for (const Case& c : cases) {
        std::string expected;
        ASSERT_TRUE(qnpack::readWholeFile(std::string(QN_TEST_SOURCE_DIR "/") + c.source, expected)) << c.source;
        mFileSystem->setPath(c.path, c.path, "default");
        EXPECT_EQ(openText(c.path, "default"), expected) << c.path;
    }
}

// The environment belongs to the whole process, so the two variables are put back after each test
// and later tests see the values they started with.
class UserDataPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        save("XDG_DATA_HOME", mSavedXdg);
        save("HOME", mSavedHome);
    }
    void TearDown() override {
        restore("XDG_DATA_HOME", mSavedXdg);
        restore("HOME", mSavedHome);
    }
    // The slot stays null when the variable isn't set, which keeps "unset" apart from "set to an
    // empty string" when it is restored.
    static void save(const char* name, std::unique_ptr<std::string>& slot) {
        // Copies the text, because the pointer from getenv may no longer be valid after a later
        // setenv or unsetenv.
        if (const char* value = std::getenv(name)) slot = std::make_unique<std::string>(value);
    }
    static void restore(const char* name, const std::unique_ptr<std::string>& slot) {
        if (slot) {
            setenv(name, slot->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    // Null removes the variable, while "" sets it to an empty string. The table below uses both.
    static void set(const char* name, const char* value) {
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }

    std::unique_ptr<std::string> mSavedXdg, mSavedHome;
    TempDir mDir;
};

TEST_F(UserDataPathTest, BuildsAndCreatesThePerUserFolder) {
    const std::string xdg = mDir.path() + "/xdg";
    const std::string home = mDir.path() + "/home";
    struct Case {
        const char* xdg;
        const char* home;
        const char* company;
        const char* subfolder;
        int result;
        std::string path;
        std::string firstCreated;  // the shallowest level made by the call
    };
    // The rows share one temporary folder and depend on their order: the first creates the xdg
    // folder itself, so the third creates only from "/D" down. Slashes around the company are
    // dropped and a backslash separates levels like a slash. A null company gives the built-in
    // folders. An absolute XDG_DATA_HOME wins over HOME, and a relative one is passed over. With
    // both unset or empty the result is 1 and the path has no base.
    const Case cases[] = {
        {xdg.c_str(), nullptr, "A/B", "Sub", 0, xdg + "/A/B/Sub/", xdg},
        {xdg.c_str(), nullptr, "/C/", "Sub", 0, xdg + "/C/Sub/", ""},
        {xdg.c_str(), nullptr, "D\\E", "Sub", 0, xdg + "/D/E/Sub/", xdg + "/D"},
        {xdg.c_str(), nullptr, nullptr, "Sub", 0, xdg + "/BrenmoorEntertainment/Dastrel/Sub/",
         xdg + "/BrenmoorEntertainment"},
        {xdg.c_str(), home.c_str(), "Kelbin", "Quorvale", 0, xdg + "/Kelbin/Quorvale/", xdg + "/Kelbin"},
        {nullptr, home.c_str(), "Kelbin", "Quorvale", 0, home + "/.local/share/Kelbin/Quorvale/", home},
        {"relative/dir", home.c_str(), "Kelbin", "Quorvale", 0, home + "/.local/share/Kelbin/Quorvale/", ""},
        {nullptr, nullptr, "Kelbin", "Quorvale", 1, "/Kelbin/Quorvale/", ""},
        {"", "", "Kelbin", "Quorvale", 1, "/Kelbin/Quorvale/", ""},
    };
    for (const Case& c : cases) {
        set("XDG_DATA_HOME", c.xdg);
        set("HOME", c.home);
        // An old value must be replaced and not extended, also in the rows that fail.
        std::string path = "stale";
        EXPECT_EQ(QN::getUserDataPath(path, c.subfolder, c.company), c.result) << c.path;
        EXPECT_EQ(path, c.path);
        // The failing rows promise no folder, so there is nothing on disk to examine.
        if (c.result != 0) continue;
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0) << path;
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        // The mask drops the file type bits. 0700 gives access to the owner alone.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << path;
        // Looks at the topmost new level too, since the mode must hold for each folder made on the
        // way and not just for the last.
        if (!c.firstCreated.empty()) {
            ASSERT_EQ(stat(c.firstCreated.c_str(), &info), 0) << c.firstCreated;
            EXPECT_EQ(info.st_mode & 0777, 0700u) << c.firstCreated;
        }
    }
    // The rows without a base returned "/Kelbin/Quorvale/". This confirms that the path was only
    // built and that no folder was made at the root.
    struct stat info {};
    EXPECT_NE(stat("/Kelbin", &info), 0);
}

// A folder whose path needs 4096 characters with its terminator is fatal: no file
// below it could be opened. One character less is still a path.
TEST_F(UserDataPathTest, FolderPathTooLongForLinuxIsFatal) {
    // A slash and 4093 letters make 4094 characters, or 4095 with the terminator, the longest base
    // accepted.
    const std::string longest = "/" + std::string(4093, 'x');
    set("XDG_DATA_HOME", longest.c_str());
    set("HOME", nullptr);
    std::string path;
    // Too long to create, but the path is built.
    QN::getUserDataPath(path, "Quorvale", "Kelbin");
    // The suffix adds 17 characters, 4111 in all, and there is still no fatal error: the limit
    // applies to the base from the environment and not to the finished path.
    EXPECT_EQ(path, longest + "/Kelbin/Quorvale/");
    // One more character gives 4095, which is 4096 with the terminator, and that is already fatal.
    // The second base has 4104 characters and a further level.
    for (const std::string& tooLong : {longest + "x", longest + "xyz/deeper"}) {
        SCOPED_TRACE(tooLong.size());
        // The pattern is a regular expression, hence the escaped dollar signs and parentheses. The
        // length in it must be that of the base.
        QN_EXPECT_FATAL(
            {
                setenv("XDG_DATA_HOME", tooLong.c_str(), 1);
                std::string unused;
                QN::getUserDataPath(unused, "Quorvale", "Kelbin");
            },
            "Description:\n  The per-user data folder's path has " + std::to_string(tooLong.size()) +
                " characters, more than a path may have \\(4095\\); it comes from \\$XDG_DATA_HOME or "
                "\\$HOME\n\nFile:\n  file_system");
    }
}

}  // namespace
