/*
 * Checks how a Lua script becomes a platform, its directories and a language, and how content of a
 * fixed resolution is fitted into a window. The constructor of ConfigManager reads the script, so
 * the text has to be in place before one is made, and a mistake in it ends in a fatal error box.
 * The current platform also steers the viewport functions, which take no platform argument: the
 * same sizes give another result while a portrait platform is current. The last test reads the
 * demo configuration from disk instead of memory.
 */
#include "foundation/config_manager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "fatal_test.h"
#include "log_capture.h"
#include "memory_files.h"
#include "regex_escape.h"

namespace {

// Packs several rules into one script: two platforms named pc, of which the first counts,
// directory entries that are not strings, and a zoom on a platform whose fit type ignores it.
const char* const kFullConfig = R"(
config = {
    platforms = {
        { name = "pc", directories = { "pc", 7, {}, "pc_extra" }, resolution = { 1366, 768 },
          fullscreenFitType = 1, fullscreenMinimalAspect = 1.5, workspaceZoom = 3 },
        { name = "zoomed", directories = {}, resolution = { 800, 600 }, fullscreenFitType = 2,
          workspaceZoom = 1.25 },
        { name = "pc", directories = { "second" }, resolution = { 10, 10 } },
    },
    currentPlatform = "pc",
    currentLanguage = "de",
}
)";

class ConfigManagerTest : public ::testing::Test {
protected:
    void setConfig(const std::string& text) { files.add("/config.lua", text); }
    testfiles::MemoryFileSystem files;
};

TEST_F(ConfigManagerTest, ReadsPlatformsAndSelectsTheFirstOfTheName) {
    setConfig(kFullConfig);
    // Must be in place before the constructor runs, as that logs the chosen platform and language.
    LogCapture capture;
    QN::ConfigManager config;
    EXPECT_EQ(config.getVertexFormat(), 21);
    QN::ConfigManager::Platform* platform = config.getCurrentPlatform();
    ASSERT_NE(platform, nullptr);
    EXPECT_EQ(platform->name, "pc");
    EXPECT_EQ(platform->resolution.x, 1366);
    EXPECT_EQ(platform->resolution.y, 768);
    EXPECT_EQ(platform->fitType, 1);
    EXPECT_FLOAT_EQ(platform->minimalAspect, 1.5f);
    EXPECT_FLOAT_EQ(platform->workspaceZoom, 1.0f);  // zoom only counts for fit type 2
    EXPECT_FALSE(platform->isPortrait());
    // Numbers pass as strings; a table entry is skipped.
    EXPECT_EQ(platform->directories, (std::vector<std::string>{"pc", "7", "pc_extra"}));
    ASSERT_NE(config.getCurrentDirectories(), nullptr);
    // This is the platform's own vector, not a copy, so the pointer is good only as long as the
    // platform.
    EXPECT_EQ(config.getCurrentDirectories(), &platform->directories);
    EXPECT_EQ(config.getCurrentLanguage(), "de");
    EXPECT_TRUE(capture.contains("Current platform: pc"));
    EXPECT_TRUE(capture.contains("Current language: de"));
    config.setVertexFormat(23);
    EXPECT_EQ(config.getVertexFormat(), 23);
}

TEST_F(ConfigManagerTest, DefaultsOfOptionalKeys) {
    // Besides the current platform the list holds fit type 2 with and without a zoom, which shows
    // that a missing workspaceZoom is no error.
    setConfig(R"(config = { platforms = {
        { name = "plain", directories = {}, resolution = { 768, 1024 } },
        { name = "zoomed", directories = { "z" }, resolution = { 800, 600 }, fullscreenFitType = 2,
          workspaceZoom = 1.25 },
        { name = "nozoom", directories = { "z" }, resolution = { 800, 600 }, fullscreenFitType = 2 } },
        currentPlatform = "plain" })");
    QN::ConfigManager config;
    QN::ConfigManager::Platform* platform = config.getCurrentPlatform();
    ASSERT_NE(platform, nullptr);
    EXPECT_EQ(platform->fitType, 0);
    EXPECT_FLOAT_EQ(platform->minimalAspect, 1.33f);
    EXPECT_FLOAT_EQ(platform->workspaceZoom, 1.0f);
    EXPECT_TRUE(platform->directories.empty());
    EXPECT_TRUE(platform->isPortrait());
    EXPECT_EQ(config.getCurrentLanguage(), "en");
}

TEST_F(ConfigManagerTest, ZoomIsReadForFitTypeTwo) {
    setConfig(R"(config = { platforms = {
        { name = "zoomed", directories = {}, resolution = { 800, 600 }, fullscreenFitType = 2, workspaceZoom = 1.25 } },
        currentPlatform = "zoomed" })");
    QN::ConfigManager config;
    EXPECT_FLOAT_EQ(config.getCurrentPlatform()->workspaceZoom, 1.25f);
}

struct FatalCase {
    const char* name;
    std::string config;
    // Plain text, not a pattern; it is escaped when the pattern is built.
    std::string description;
    // Where in config_manager the box says the error was raised, so code moved there needs new
    // values here.
    int line;
};

using ConfigManagerDeathTest = ConfigManagerTest;

// Each box says what is wrong and where: the Part's text (where it has one) first.
TEST_F(ConfigManagerDeathTest, EveryMissingRequiredKeyIsFatal) {
    // An entry with just the required keys, used where the mistake lies elsewhere in the script.
    const char* platformOk = "{ name = 'pc', directories = {}, resolution = { 4, 3 } }";
    auto with = [](const std::string& platforms, const std::string& rest) {
        return "config = { platforms = " + platforms + ", " + rest + " }";
    };
    const std::string good = std::string("{ ") + platformOk + " }";
    const std::string resolutionForm =
        "config.lua: \"resolution\" of platform \"pc\" must be a table of two numbers {width, height}";
    // The first error ends the loading, so all that is read before the mistake is in order.
    // Entries count from 1 as in Lua, so the bad second one is entry 2. Resolutions are cut to
    // integers before the check: a height of 0.5 becomes 0 and is refused as 640 x 0. An empty
    // platforms table is no error in itself; that script fails at the missing currentPlatform.
    const FatalCase cases[] = {
        {"script does not run", "config = {", "Failed to load config file: config.lua:1: unexpected symbol near '<eof>'", 45},
        {"script raises", "x = 1\nerror('broken here')",
         "Failed to load config file: config.lua:2: broken here", 45},
        {"endless loop", "config = {}\nwhile true do end",
         "Failed to load config file: config.lua:2: stopped after 20000000 instructions (an endless loop?)", 45},
        {"no config table", "other = {}", "Failed to open table \"config\" in config.lua", 46},
        {"platforms missing", "config = { currentPlatform = 'pc' }", "config.lua: \"platforms\" must be a table", 48},
        {"platforms not a table", "config = { platforms = 5, currentPlatform = 'pc' }",
         "config.lua: \"platforms\" must be a table", 48},
        {"entry not a table", "config = { platforms = { " + std::string(platformOk) + ", 'pc' }, currentPlatform = 'pc' }",
         "config.lua: entry 2 of \"platforms\" must be a table", 51},
        {"name missing", "config = { platforms = { { directories = {}, resolution = { 4, 3 } } } }",
         "config.lua: a platform's \"name\" must be a string", 76},
        {"directories missing", "config = { platforms = { { name = 'pc', resolution = { 4, 3 } } } }",
         "config.lua: \"directories\" of platform \"pc\" must be a table", 78},
        {"directories not a table",
         "config = { platforms = { { name = 'pc', directories = 'pc', resolution = { 4, 3 } } } }",
         "config.lua: \"directories\" of platform \"pc\" must be a table", 78},
        {"resolution missing", "config = { platforms = { { name = 'pc', directories = {} } } }", resolutionForm, 86},
        {"resolution short", "config = { platforms = { { name = 'pc', directories = {}, resolution = { 4 } } } }",
         resolutionForm, 86},
        {"resolution zero", "config = { platforms = { { name = 'pc', directories = {}, resolution = { 0, 0 } } } }",
         "config.lua: \"resolution\" of platform \"pc\" must be positive, not 0 x 0", 86},
        {"resolution negative width",
         "config = { platforms = { { name = 'pc', directories = {}, resolution = { -640, 480 } } } }",
         "config.lua: \"resolution\" of platform \"pc\" must be positive, not -640 x 480", 86},
        {"resolution zero height",
         "config = { platforms = { { name = 'pc', directories = {}, resolution = { 640, 0.5 } } } }",
         "config.lua: \"resolution\" of platform \"pc\" must be positive, not 640 x 0", 86},
        {"current platform missing", "config = { platforms = {} }", "config.lua: \"currentPlatform\" must be a string",
         58},
        {"current platform unknown", with(good, "currentPlatform = 'mac'"),
         "Failed to find platform with specified name \"mac\" in config.lua", 109},
    };
    for (const FatalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The newline after the number matters: without it an expected 10 would also match 109.
        // Escaping is needed because the messages hold dots, braces and parentheses.
        std::string pattern = regexEscape("Description:\n  " + c.description +
                                             "\n\nFile:\n  config_manager\n\nLine:\n  " + std::to_string(c.line) +
                                             "\n");
        QN_EXPECT_FATAL(
            {
                setConfig(c.config);
                QN::ConfigManager config;
            },
            pattern);
    }
}

// The language in the script decides which file a name opens. The strings exist for de and as
// default, and de wins; the other file has just a default, which is used instead.
TEST_F(ConfigManagerTest, ProvidesTheLanguageToTheFileSystem) {
    setConfig(kFullConfig);
    files.add("/de/strings.xml", "de", "strings_xml", "de");
    files.add("/strings.xml", "default", "strings_xml", "default");
    files.add("/only_default.xml", "fallback", "only_default_xml", "default");
    QN::ConfigManager config;
    auto read = [&](const char* name) {
        // The opened file belongs to the caller, so a unique_ptr holds it. A null result becomes a
        // text that no file here contains.
        std::unique_ptr<QN::File> file(files.fileSystem().open(name, "localization"));
        if (!file) return std::string("<none>");
        std::string text(static_cast<size_t>(file->getSize()), '\0');
        file->read(text.data(), file->getSize());
        return text;
    };
    EXPECT_EQ(read("strings_xml"), "de");
    EXPECT_EQ(read("only_default_xml"), "fallback");
}

// ---------------------------------------------------------------------------------------
// Workspace mapping.

struct ViewportCase {
    const char* name;
    float contentW, contentH, windowW, windowH;
    int fitType;
    float zoom, minimalAspect;
    // The expected results. A negative offset means that the content runs over the window's edges
    // along that axis.
    float sizeX, sizeY, offsetX, offsetY, scale;
};

TEST(Viewport, LandscapeFits) {
    // Type 0 takes the smaller ratio: 1024 / 1366 = 0.7496 for the letterbox, which leaves (768 -
    // 575.71) / 2 = 96.14 above and below. Type 1 fills the height and lets the sides run over,
    // but 1280 x 1024 has an aspect of 1.25, below 1.33, so the width is set to 1280 x 1.33 =
    // 1702.4 and the height follows. Type 2 also multiplies by the zoom, here 1 x 1.5.
    const ViewportCase cases[] = {
        {"letterbox", 1366, 768, 1024, 768, 0, 1.0f, 1.33f, 1024, 575.7101f, 0, 96.14495f, 0.7496340f},
        {"pillarbox", 800, 600, 1920, 1080, 0, 1.0f, 1.33f, 1440, 1080, 240, 0, 1.8f},
        {"fill height", 1366, 768, 1024, 768, 1, 1.0f, 1.33f, 1366, 768, -171, 0, 1.0f},
        {"narrow window", 1366, 768, 1280, 1024, 1, 1.0f, 1.33f, 1702.4f, 957.1289f, -211.2f, 33.43555f, 1.246266f},
        {"zoomed", 800, 600, 800, 600, 2, 1.5f, 1.33f, 1200, 900, -200, -150, 1.5f},
        {"zoom ignored without fit type 2", 800, 600, 800, 600, 1, 1.5f, 1.33f, 800, 600, 0, 0, 1.0f},
        {"unknown fit type letterboxes", 1366, 768, 1024, 768, 7, 1.0f, 1.33f, 1024, 575.7101f, 0, 96.14495f,
         0.7496340f},
    };
    for (const ViewportCase& c : cases) {
        SCOPED_TRACE(c.name);
        QN::Vector2<float> size, offset;
        float scale = 0;
        QN::computeViewport(QN::Vector2<float>(c.contentW, c.contentH), QN::Vector2<float>(c.windowW, c.windowH),
                            c.fitType, c.zoom, c.minimalAspect, &size, &offset, &scale);
        EXPECT_NEAR(size.x, c.sizeX, 0.01f);
        EXPECT_NEAR(size.y, c.sizeY, 0.01f);
        EXPECT_NEAR(offset.x, c.offsetX, 0.01f);
        EXPECT_NEAR(offset.y, c.offsetY, 0.01f);
        EXPECT_NEAR(scale, c.scale, 1e-4f);
    }
    QN::Vector2<float> size, offset;
    float scale = 0;
    QN::computeFitViewport(QN::Vector2<float>(800, 600), QN::Vector2<float>(800, 600), 2, 1.33f, &size, &offset,
                           &scale);
    EXPECT_FLOAT_EQ(size.x, 800.0f);  // no zoom
}

const char* const kWideConfig =
    "config = { platforms = { { name = 'pc', directories = {}, resolution = { 1366, 768 }, "
    "fullscreenFitType = 0 } }, currentPlatform = 'pc' }";
const char* const kPortraitConfig =
    "config = { platforms = { { name = 'tablet', directories = {}, resolution = { 768, 1024 }, "
    "fullscreenFitType = 0 } }, currentPlatform = 'tablet' }";

TEST_F(ConfigManagerTest, PortraitPlatformsFitAlongTheOtherAxis) {
    setConfig(kPortraitConfig);
    // Not used by name: making it sets the current platform, whose portrait shape makes
    // computeViewport() swap the axes.
    QN::ConfigManager config;
    QN::Vector2<float> size, offset;
    float scale = 0;
    // Transposed, the window is narrower than the minimal aspect, so the width (not the
    // height) decides: 768 x 1.33 wide in transposed space, swapped back.
    QN::computeViewport(QN::Vector2<float>(768, 1024), QN::Vector2<float>(1366, 768), 1, 1.0f, 1.33f, &size, &offset,
                        &scale);
    // Swapped, content of 1024 x 768 goes into a window of 768 x 1366. The width becomes 768 x
    // 1.33 = 1021.44, the scale 1021.44 / 1024 = 0.9975 and the height 766.08; swapping back puts
    // 1021.44 on y.
    EXPECT_NEAR(size.x, 766.08f, 0.01f);
    EXPECT_NEAR(size.y, 1021.44f, 0.01f);
    EXPECT_NEAR(offset.x, 299.96f, 0.01f);
    EXPECT_NEAR(offset.y, -126.72f, 0.01f);
    EXPECT_NEAR(scale, 0.9975f, 1e-4f);
    // Letterboxing keeps the whole content visible either way.
    QN::computeViewport(QN::Vector2<float>(768, 1024), QN::Vector2<float>(1366, 768), 0, 1.0f, 1.33f, &size, &offset,
                        &scale);
    // 768 / 1024 = 0.75 is the smaller ratio, so the content is 576 wide and (1366 - 576) / 2 =
    // 395 stay free on each side.
    EXPECT_NEAR(size.x, 576.0f, 0.01f);
    EXPECT_NEAR(size.y, 768.0f, 0.01f);
    EXPECT_NEAR(offset.x, 395.0f, 0.01f);
    EXPECT_NEAR(offset.y, 0.0f, 0.01f);
    EXPECT_NEAR(scale, 0.75f, 1e-5f);
}

// The same sizes as in the portrait test, but with no portrait platform current nothing is
// swapped. The window's aspect of 1.78 is above 1.33, so the height alone gives the scale of 0.75.
TEST(Viewport, LandscapePlatformFillsTheHeightOfThePortraitContent) {
    QN::Vector2<float> size, offset;
    float scale = 0;
    QN::computeViewport(QN::Vector2<float>(768, 1024), QN::Vector2<float>(1366, 768), 1, 1.0f, 1.33f, &size, &offset,
                        &scale);
    EXPECT_NEAR(size.x, 576.0f, 0.01f);
    EXPECT_NEAR(size.y, 768.0f, 0.01f);
    EXPECT_NEAR(offset.x, 395.0f, 0.01f);
    EXPECT_NEAR(scale, 0.75f, 1e-5f);
}

TEST_F(ConfigManagerTest, WindowToWorkspace) {
    setConfig(kWideConfig);
    QN::ConfigManager config;
    // Without a window record the window is the workspace itself.
    QN::Vector2<int> same = config.windowToWorkspace(QN::Vector2<int>(100, 200));
    EXPECT_EQ(same.x, 100);
    EXPECT_EQ(same.y, 200);

    int32_t width = 1024, height = 768;
    // The addresses are kept and read later, so setting width to 0 further down needs no second
    // call. They point at locals and must be cleared before the test returns, so an ASSERT that
    // leaves early has no place in between.
    QN::setWindowClientSizeSource(&width, &height);
    QN::Vector2<float> size, offset;
    float scale = 0;
    QN::getWorkspaceViewport(&size, &offset, &scale);
    EXPECT_NEAR(offset.y, 96.14f, 0.01f);
    // Offset 96.14 truncates to 96; f = 1366 / 1024.
    QN::Vector2<int> p = config.windowToWorkspace(QN::Vector2<int>(512, 96 + 100));
    // The border is taken off first and the rest is scaled: 512 x 1.334 = 683, and (196 - 96) x
    // 1.334 = 133.4, cut to 133.
    EXPECT_EQ(p.x, 683);
    EXPECT_EQ(p.y, 133);
    QN::Vector2<int> above = config.windowToWorkspace(QN::Vector2<int>(1, 0));
    EXPECT_EQ(above.x, 1);
    EXPECT_EQ(above.y, -128);  // -96 * 1.334, truncated toward zero
    width = 0;  // a collapsed window maps without undefined conversions
    // The result is not compared with anything; the call just has to return without dividing its
    // way into an invalid conversion.
    QN::Vector2<int> collapsed = config.windowToWorkspace(QN::Vector2<int>(5, 5));
    (void)collapsed;
    QN::setWindowClientSizeSource(nullptr, nullptr);
}

TEST(ConfigManagerDemo, DemoConfigurationLoads) {
    // Without the fixture the test makes its own log and file system. The content directory is set
    // before the FileSystem exists, and both objects come before ConfigManager, which reads and
    // logs while it is built.
    QN::LogSystem log;
    QN::FileSystem::setContentDirectory(std::string(QN_TEST_SOURCE_DIR) + "/content/loose/");
    QN::FileSystem fileSystem;
    QN::ConfigManager config;
    QN::ConfigManager::Platform* platform = config.getCurrentPlatform();
    ASSERT_NE(platform, nullptr);
    EXPECT_EQ(platform->resolution.x, 1366);
    EXPECT_EQ(platform->resolution.y, 768);
    EXPECT_EQ(platform->fitType, 1);
    EXPECT_EQ(config.getCurrentLanguage(), "en");
    EXPECT_FALSE(platform->directories.empty());
}

}  // namespace
