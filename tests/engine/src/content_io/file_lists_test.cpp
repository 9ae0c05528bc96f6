/*
 * Exercises the path from the configuration to an opened file: the current platform names
 * directories, /filelist.lua maps each directory to list files, and each list enters names with
 * their paths into a package. The fixture keeps the text files in memory and leaves the call to
 * reloadLocations to the test, so a test can replace a list first and then look at what open,
 * hasFile and the log give back. Broken input is checked through the fatal report it must produce.
 * The demo tests run the same steps on the built media folder, where the file system has to exist
 * before the configuration manager that reads through it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include <cstdlib>
#include <memory>
#include <string>

#include "foundation/config_manager.h"
#include "fatal_test.h"
#include "content_io/file_system.h"
#include "log_capture.h"
#include "memory_files.h"

namespace {

// The order of the directories counts, since a later one overrides an earlier one. 'empty' has a
// table without lists in kFilelist and must load without complaint.
const char* const kConfig =
    "config = { platforms = { { name = 'pc', directories = { 'first', 'second', 'empty' }, "
    "resolution = { 1366, 768 } } }, currentPlatform = 'pc' }";

// Two entries are there for what must not happen. No file is ever added for "/lists/absent.lua",
// so a normal reload has to get past a list it can't open, and "unused" is a directory that
// kConfig doesn't name, so its list must not be loaded.
const char* const kFilelist = R"(
directories = {
    first = { { "/lists/one.lua" }, { "/lists/two.lua" }, { "/lists/absent.lua" } },
    second = { { "/lists/three.lua" } },
    empty = {},
    unused = { { "/lists/unused.lua" } },
}
)";

// Holds the in-memory files and the configuration shared by the tests. Nothing is loaded from the
// lists until a test calls reloadLocations.
class FileListsTest : public ::testing::Test {
protected:
    void SetUp() override {
        files.add("/config.lua", kConfig);
        files.add("/filelist.lua", kFilelist);
        // Lists "b_xml" twice with different paths, so that the order inside a single list shows
        // in the result.
        files.add("/lists/one.lua", R"(name = "default"
            filelist = { { name = "a_xml", filename = "/a1.xml" }, { name = "b_xml", filename = "/b1.xml" },
                         { name = "b_xml", filename = "/b2.xml" } })");
        files.add("/lists/two.lua", R"(name = "default"
            filelist = { { name = "a_xml", filename = "/a2.xml" } })");
        // This list fills the package "en" instead of "default". "c_xml" appears only here, which
        // lets a test tell the two packages apart.
        files.add("/lists/three.lua", R"(name = "en"
            filelist = { { name = "a_xml", filename = "/en/a.xml" }, { name = "c_xml", filename = "/en/c.xml" } })");
        files.add("/lists/unused.lua", R"(name = "default" filelist = { { name = "u_xml", filename = "/u.xml" } })");
        // Each file's text is its own path, so whatever read() returns names the path that won the
        // lookup.
        for (const char* path : {"/a1.xml", "/a2.xml", "/b1.xml", "/b2.xml", "/en/a.xml", "/en/c.xml", "/u.xml"}) {
            files.add(path, path);
        }
        // Must come after /config.lua is added, because the constructor already loads the
        // configuration and ends in a fatal error without it.
        config = std::make_unique<QN::ConfigManager>();
    }

    std::string read(const char* name, const char* package) {
        std::unique_ptr<QN::File> file(files.fileSystem().open(name, package));
        if (!file) return "<none>";
        std::string text(static_cast<size_t>(file->getSize()), '\0');
        file->read(text.data(), file->getSize());
        return text;
    }

    // Declared before config so that it is destroyed after it; the manager never outlives the
    // files it was loaded from.
    testfiles::MemoryFileSystem files;
    std::unique_ptr<QN::ConfigManager> config;
};

TEST_F(FileListsTest, LaterListsAndEntriesOverrideEarlierOnes) {
    LogCapture capture;
    files.fileSystem().reloadLocations();
    QN::FileSystem& fs = files.fileSystem();
    EXPECT_EQ(read("a_xml", "default"), "/a2.xml");  // the second list of the directory wins
    EXPECT_EQ(read("b_xml", "default"), "/b2.xml");  // the later entry of one list wins
    EXPECT_EQ(read("a_xml", "en"), "/en/a.xml");
    // kConfig sets no language, and "localization" then stands for "en".
    EXPECT_EQ(read("a_xml", "localization"), "/en/a.xml");
    EXPECT_EQ(read("b_xml", "localization"), "/b2.xml");  // falls back to "default"
    EXPECT_FALSE(fs.hasFile("default", "u_xml"));         // another platform's directory
    // "c_xml" is listed in "en" alone. The fallback leads from a package to "default" and not the
    // other way.
    EXPECT_FALSE(fs.hasFile("default", "c_xml"));
    // The lists themselves are entered under their own paths, loaded or not.
    EXPECT_TRUE(fs.hasFile("default", "/lists/one.lua"));
    EXPECT_TRUE(fs.hasFile("default", "/lists/absent.lua"));
    EXPECT_TRUE(fs.hasFile("default", "config"));
    EXPECT_TRUE(fs.hasFile("default", "filelist.lua"));

    bool timed = false;
    // The number in the timing line differs from run to run, so only the text before and after it
    // is compared. The size test comes first because size() - 5 is unsigned and would wrap around
    // for a shorter line.
    for (const std::string& line : capture.lines()) {
        if (line.rfind("Filesystem:: load files location info in ", 0) == 0 &&
            line.size() > 5 && line.compare(line.size() - 5, 5, " msec") == 0) {
            timed = true;
        }
    }
    EXPECT_TRUE(timed);
}

TEST_F(FileListsTest, ALaterDirectoryOverridesAnEarlierOne) {
    // Replaces the list of "second" with one for "default". Both lists of "first" set "a_xml"
    // before it, to "/a1.xml" and then "/a2.xml", and "second" is handled last, so "/en/a.xml"
    // must remain.
    files.add("/lists/three.lua", R"(name = "default"
        filelist = { { name = "a_xml", filename = "/en/a.xml" } })");
    files.fileSystem().reloadLocations();
    EXPECT_EQ(read("a_xml", "default"), "/en/a.xml");
}

TEST_F(FileListsTest, ReloadForgetsEntriesAddedInBetween) {
    QN::FileSystem& fs = files.fileSystem();
    fs.reloadLocations();
    // One call adds a new name and the next redirects a listed one. The second reload has to undo
    // both: the new name goes, and "a_xml" returns from "/b1.xml" to "/a2.xml".
    fs.setPath("extra_xml", "/a1.xml", "default");
    fs.setPath("a_xml", "/b1.xml", "default");
    EXPECT_TRUE(fs.hasFile("default", "extra_xml"));
    fs.reloadLocations();
    EXPECT_FALSE(fs.hasFile("default", "extra_xml"));
    EXPECT_EQ(read("a_xml", "default"), "/a2.xml");
}

// Stands outside the fixture because the fixture always makes a configuration manager. Without one
// there is no platform to name directories, so the reload clears "extra_xml", puts the built-in
// entries back and enters none of the lists, although /filelist.lua is present.
TEST(FileListsWithoutPlatform, OnlyBuiltInEntries) {
    testfiles::MemoryFileSystem files;
    files.add("/filelist.lua", kFilelist);
    files.fileSystem().setPath("extra_xml", "/extra.xml", "default");
    files.fileSystem().reloadLocations();  // no configuration manager at all
    EXPECT_TRUE(files.fileSystem().hasFile("default", "config"));
    EXPECT_TRUE(files.fileSystem().hasFile("default", "filelist.lua"));
    EXPECT_FALSE(files.fileSystem().hasFile("default", "extra_xml"));
    EXPECT_FALSE(files.fileSystem().hasFile("default", "/lists/one.lua"));
}

// One way to damage the fixture's files, with the report it must lead to.
struct FileListFatal {
    const char* name;
    const char* path;  // the file replaced
    const char* text;  // null: the file is removed
    const char* description;
};

using FileListsDeathTest = FileListsTest;

TEST_F(FileListsDeathTest, EveryBrokenListIsFatal) {
    // The descriptions go into a regular expression, which is why brackets and parentheses are
    // escaped. Each case breaks one step of the load, in order: the file, its "directories" table,
    // a directory, an entry, then the list itself. In Lua, 5 < 6 is a boolean, so that entry holds
    // a value that is neither a string nor a number. The last case has a sound first entry, which
    // shows that the reported index counts from 1 and points at the bad one.
    const FileListFatal cases[] = {
        {"filelist.lua missing", "/filelist.lua", nullptr, "Failed to load filelist.lua"},
        {"filelist.lua broken", "/filelist.lua", "directories = {", "Failed to load filelist.lua"},
        {"no directories table", "/filelist.lua", "dirs = {}", "filelist.lua: no table \"directories\""},
        {"directory missing", "/filelist.lua", "directories = { first = {}, empty = {} }",
         "filelist.lua: no table \"directories.second\""},
        {"entry not a table", "/filelist.lua", "directories = { first = { '/lists/one.lua' } }",
         "filelist.lua: entry 1 of \"directories.first\" is not a table"},
        {"entry without a string", "/filelist.lua", "directories = { first = { { 5 < 6 } } }",
         "filelist.lua: entry 1 of \"directories.first\" has no file list name as its \\[1\\]"},
        {"list without name", "/lists/one.lua", "filelist = {}",
         "/lists/one.lua: no string \"name\" \\(the package\\)"},
        {"list without filelist", "/lists/one.lua", "name = 'default'", "/lists/one.lua: no table \"filelist\""},
        {"list entry not a table", "/lists/one.lua", "name = 'default' filelist = { 'a_xml' }",
         "/lists/one.lua: entry 1 of \"filelist\" is not a table"},
        {"list entry without name", "/lists/one.lua", "name = 'default' filelist = { { filename = '/a' } }",
         "/lists/one.lua: entry 1 of \"filelist\" has no string \"name\""},
        {"list entry without filename", "/lists/one.lua",
         "name = 'default' filelist = { { name = 'b_xml', filename = '/b' }, { name = 'a_xml' } }",
         "/lists/one.lua: entry 2 of \"filelist\" \\(\"a_xml\"\\) has no string \"filename\""},
    };
    for (const FileListFatal& c : cases) {
        SCOPED_TRACE(c.name);
        std::string pattern = "Description:\n  " + std::string(c.description) + "\n\nFile:\n  file_lists\n";
        // The damage is done inside the fatal statement and must not outlast it. The cases that
        // replace /lists/one.lua rely on the fixture's own /filelist.lua to reach that list,
        // although earlier cases removed or broke it.
        QN_EXPECT_FATAL(
            {
                if (c.text != nullptr) {
                    files.add(c.path, c.text);
                } else {
                    files.remove(c.path);
                }
                files.fileSystem().reloadLocations();
            },
            pattern);
    }
}

TEST(FileListsDemo, EveryDemoNameOpensFromTheBuiltMediaFolder) {
    QN::LogSystem log;
    // The content directory is set before the file system is made, and the configuration manager
    // follows because it loads its file at once.
    QN::FileSystem::setContentDirectory(QN_TEST_MEDIA_DIR);
    QN::FileSystem fileSystem;
    QN::ConfigManager config;
    LogCapture capture;
    fileSystem.reloadLocations();
    // A row passes when the name opens in the package and the marker occurs somewhere in the
    // bytes.
    struct Listed {
        const char* package;
        const char* name;
        const char* contains;
    };
    // The markers tell the formats apart: "\x1BLua" starts a compiled Lua chunk, where the plain
    // script has "function", and "OggS" starts an Ogg page. The "localization" rows go through the
    // current language, while "ru" is asked for directly.
    const Listed listed[] = {
        {"default", "readme_txt", "Demo"},
        {"default", "general_config_xml", "<root"},
        {"default", "views_lua", "function"},
        {"default", "views_luac", "\x1BLua"},
        {"default", "loading_image", "PNG"},
        {"default", "package_archive_txt", ""},
        {"default", "zip_archive_txt", ""},
        {"default", "loose_file_txt", ""},
        {"default", "shadowed_txt", ""},
        {"default", "demo_anim_lua", "Animation"},
        {"default", "yuv2rgb_vs", "vs.1.1"},
        {"default", "yuv2rgb_ps", "ps.1.4"},
        {"default", "blur_vs", "vs.1.1"},
        {"default", "blur_ps", "ps.1.4"},
        {"default", "grayscale_ps", "ps.1.4"},
        {"default", "checker_rgba_png", "PNG"},
        {"default", "gradient_rgb_png", "PNG"},
        {"default", "rings_qnt", "QNT."},
        {"default", "checker_palette_qnt", "QNT."},
        {"default", "rings_dds", "DDS "},
        {"default", "sprite_atlas_png", "PNG"},
        {"default", "demo_sprites_lua", "flipbook"},
        {"default", "demo_sprites_xml", "<root"},
        {"default", "font2_image", "PNG"},
        {"default", "system_font_fnt", "CharList"},
        {"default", "font2_fnt", "CharList"},
        {"default", "ui_font_fnt", "CharList1"},
        {"default", "ui_font_image", "PNG"},
        {"default", "ui_font_2x_image", "PNG"},
        {"default", "font02_fnt", "CharList1"},
        {"default", "font02_image", "PNG"},
        {"default", "font02_2x_image", "PNG"},
        {"default", "button_clicked_sound", "OggS"},
        {"default", "demo_ui_sprites_lua", "sprite_atlas_png"},
        {"default", "demo_window_ui", "demo_window"},
        {"default", "demo_panel_ui", "info_panel"},
        {"default", "demo_help_ui", "demo_help"},
        {"ru", "strings_xml", "UI_DEMO_TITLE"},
        {"localization", "readme_txt", "English"},
        {"localization", "strings_xml", "<root"},
        {"localization", "strings0_xml", "<root"},
    };
    for (const Listed& entry : listed) {
        SCOPED_TRACE(entry.name);
        std::unique_ptr<QN::File> file(fileSystem.open(entry.name, entry.package));
        // Stops the whole test at the first name that doesn't open, since the lines below use the
        // pointer.
        ASSERT_NE(file, nullptr);
        // Sized by the file rather than by a terminator, so binary content with zero bytes in it
        // is searched to its end.
        std::string text(static_cast<size_t>(file->getSize()), '\0');
        EXPECT_EQ(file->read(text.data(), file->getSize()), file->getSize());
        EXPECT_NE(text.find(entry.contains), std::string::npos);
    }
    // hasFile looks only in the package it is given. This shows that "en" has its own strings,
    // which a successful open alone would not, because open may fall back to "default".
    EXPECT_TRUE(fileSystem.hasFile("en", "strings_xml"));
    // The capture began before reloadLocations, so this covers warnings from the load as well as
    // from the opens.
    for (const std::string& line : capture.lines()) EXPECT_EQ(line.find("WARNING"), std::string::npos) << line;
}

// Works on a copy so that the built media folder stays whole for the other tests.
TEST(FileListsDemoDeathTest, MediaWithoutConfigurationEndsInTheConfigurationError) {
    namespace fs = std::filesystem;
    testfiles::TempDirectory folder;
    fs::path media = fs::path(folder.path()) / "media";
    fs::copy(QN_TEST_MEDIA_DIR, media, fs::copy_options::recursive);
    // remove returns false when there was nothing to delete. Without this check the test could go
    // on without having taken a configuration away.
    ASSERT_TRUE(fs::remove(media / "config.lua"));
    // Every object is made inside the statement, so the error comes from building the
    // configuration manager. Only the "File:" part of the report is matched.
    QN_EXPECT_FATAL(
        {
            QN::LogSystem log;
            QN::FileSystem::setContentDirectory(media.string() + "/");
            QN::FileSystem fileSystem;
            QN::ConfigManager config;
        },
        "File:\n  config_manager\n");
}

}  // namespace
