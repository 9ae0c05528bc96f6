/*
 * Reads the platforms, the current platform and the language from the Lua configuration, then maps
 * between window pixels and workspace units. Loading stops with a report when a required entry is
 * absent or malformed, while optional ones get defaults. The chosen platform's resolution, fit
 * type, zoom and minimal aspect feed computeViewport, which yields the size, offset and scale of
 * the workspace in the window. windowToWorkspace applies that result backwards to turn window
 * points into workspace points.
 */
#include "foundation/config_manager.h"

#include <utility>

#include "foundation/fatal_error.h"
#include "content_io/file_system.h"
#include "foundation/log_system.h"
#include "data_readers/lua_data_file.h"
#include "foundation/number_parse.h"

namespace QN {

namespace {

constexpr char kSource[] = "config_manager";
constexpr char kConfigFile[] = "config.lua";

// What is wrong, and where, for a box that would otherwise say nothing.
[[noreturn]] void failConfig(const std::string& problem, int line) {
    reportAssert("QN", std::string(kConfigFile) + ": " + problem, kSource, line);
}

// The name read from "currentPlatform", kept for getCurrentDirectories.
std::string gCurrentPlatformName;

// Borrowed pointers to the live client size. They are read at each viewport calculation, so a
// resize takes effect without a further call, and the integers must stay alive while they are set
// here.
const int32_t* gClientWidth = nullptr;
const int32_t* gClientHeight = nullptr;

// Package "localization" stands for the current language.
void provideLanguageToFileSystem(const std::string& language) {
    if (FileSystem* fileSystem = FileSystem::getInstancePtr()) {
        // The lambda holds its own copy of the language, so it stays valid independently of the
        // ConfigManager.
        fileSystem->setCurrentLanguageProvider([language] { return language; });
    }
}

}  // namespace

ConfigManager::ConfigManager() {
    mVertexFormat = 21;
    load();
}

// Each opened table is closed again before its parent is read further: the entry before the
// iterator advances, and "platforms" before "currentPlatform" is read from "config".
void ConfigManager::load() {
    LuaScript script;
    if (!script.load("config", "default")) {
        reportAssert("QN", "Failed to load config file: " + script.getError(), kSource, 45);
    }
    if (!script.openTable("config")) {
        reportAssert("QN", formatString("Failed to open table \"config\" in %s", kConfigFile), kSource, 46);
    }

    if (!script.openTable("platforms")) failConfig("\"platforms\" must be a table", 48);
    int entry = 0;
    for (LuaScript::Iterator it = script.begin(); it != script.end(); ++it) {
        ++entry;
        if (!script.openCurrentTable()) failConfig(formatString("entry %d of \"platforms\" must be a table", entry), 51);
        Platform platform;
        readPlatform(script, platform);
        script.closeTable();
        mPlatforms.push_back(std::move(platform));
    }
    script.closeTable();

    if (!script.getString("currentPlatform", &gCurrentPlatformName)) {
        failConfig("\"currentPlatform\" must be a string", 58);
    }
    // Chosen only after the list is complete, because the pointer refers to an element of
    // mPlatforms and adding another platform could move the elements. If names repeat, the first
    // match wins.
    mCurrentPlatform = nullptr;
    for (Platform& platform : mPlatforms) {
        if (platform.name == gCurrentPlatformName) {
            mCurrentPlatform = &platform;
            break;
        }
    }
    if (mCurrentPlatform == nullptr) {
        reportAssert("QN",
                     formatString("Failed to find platform with specified name \"%s\" in %s",
                                  gCurrentPlatformName.c_str(), kConfigFile),
                     kSource, 109);
    }
    log("Current platform: %s", gCurrentPlatformName.c_str());

    // The language is optional; the default is the one FileSystem uses when it has no provider.
    if (!script.getString("currentLanguage", &mCurrentLanguage)) mCurrentLanguage = "en";
    log("Current language: %s", mCurrentLanguage.c_str());
    script.closeTable();

    provideLanguageToFileSystem(mCurrentLanguage);
}

// Expects the platform's own table to be open and leaves it open for the caller to close. Name,
// directories and resolution are required; the fit settings have defaults.
void ConfigManager::readPlatform(LuaScript& script, Platform& platform) {
    if (!script.getString("name", &platform.name)) failConfig("a platform's \"name\" must be a string", 76);
    const char* name = platform.name.c_str();

    if (!script.openTable("directories")) {
        failConfig(formatString("\"directories\" of platform \"%s\" must be a table", name), 78);
    }
    for (LuaScript::Iterator it = script.begin(); it != script.end(); ++it) {
        std::string directory;
        // An entry that cannot be read as a string is left out without an error.
        if (script.getTopString(&directory)) platform.directories.push_back(directory);
    }
    script.closeTable();

    const std::string resolutionForm =
        formatString("\"resolution\" of platform \"%s\" must be a table of two numbers {width, height}", name);
    if (!script.openTable("resolution")) failConfig(resolutionForm, 86);
    int32_t width = 0;
    int32_t height = 0;
    // Without both sides the workspace would have no size to map into.
    if (!script.getIntAt(1, &width) || !script.getIntAt(2, &height)) failConfig(resolutionForm, 86);
    // Nor with a side of no length: every mapping divides by it.
    if (width <= 0 || height <= 0) {
        failConfig(formatString("\"resolution\" of platform \"%s\" must be positive, not %d x %d", name, width,
                                height),
                   86);
    }
    platform.resolution = Vector2<int>(width, height);
    script.closeTable();

    // Fit type 0 shows the whole workspace. The zoom is read for type 2 alone, the one type for
    // which computeViewport uses it, and stays 1 otherwise.
    if (!script.getInt("fullscreenFitType", &platform.fitType)) platform.fitType = 0;
    if (!script.getFloat("fullscreenMinimalAspect", &platform.minimalAspect)) platform.minimalAspect = 1.33f;
    platform.workspaceZoom = 1.0f;
    if (platform.fitType == 2 && !script.getFloat("workspaceZoom", &platform.workspaceZoom)) {
        platform.workspaceZoom = 1.0f;
    }
}

const std::vector<std::string>* ConfigManager::getCurrentDirectories() const {
    // Searches by name in list order, as load does, so both settle on the same platform.
    for (const Platform& platform : mPlatforms) {
        if (platform.name == gCurrentPlatformName) return &platform.directories;
    }
    return nullptr;
}

// Undoes the viewport: takes off the offset, then scales by resolution over viewport size. On a
// landscape platform of 1000 x 500 with fit type 0 in a 2000 x 1200 window, the viewport is 2000 x
// 1000 at (0, 100), so window point (500, 300) becomes (250, 100). Points outside the viewport are
// not clamped: y = 0 there gives -50.
Vector2<int> ConfigManager::windowToWorkspace(const Vector2<int>& point) const {
    Vector2<float> size;
    Vector2<float> offset;
    float scale = 0.0f;
    getWorkspaceViewport(&size, &offset, &scale);
    const Vector2<int>& resolution = mCurrentPlatform->resolution;
    float fx = static_cast<float>(resolution.x) / size.x;
    float fy = static_cast<float>(resolution.y) / size.y;
    int32_t px = point.x - doubleToInt32(offset.x);
    int32_t py = point.y - doubleToInt32(offset.y);
    return Vector2<int>(doubleToInt32(static_cast<float>(px) * fx), doubleToInt32(static_cast<float>(py) * fy));
}

// Places content in the window, centred and with its proportions kept. Types 1 and 2 may make it
// larger than the window, and type 2 also applies the zoom; any other type fits it inside
// entirely. The content's sides must not be zero, since both are divided by; readPlatform ensures
// this for a configured resolution.
void computeViewport(const Vector2<float>& content, const Vector2<float>& window, int fitType, float zoom,
                     float minimalAspect, Vector2<float>* outSize, Vector2<float>* outOffset, float* outScale) {
    // Portrait platforms fit along the other axis: work transposed and swap back.
    ConfigManager* config = ConfigManager::getInstancePtr();
    // The orientation comes from the current platform, not from the content passed in; without a
    // platform it counts as landscape.
    bool portrait = config != nullptr && config->getCurrentPlatform() != nullptr &&
                    config->getCurrentPlatform()->isPortrait();
    Vector2<float> d = portrait ? Vector2<float>(content.y, content.x) : content;
    Vector2<float> w = portrait ? Vector2<float>(window.y, window.x) : window;

    float contentAspect = d.x / d.y;
    float windowAspect = w.x / w.y;
    Vector2<float> size;
    if (fitType == 1 || fitType == 2) {
        if (minimalAspect > windowAspect) {
            size.x = w.x * minimalAspect;
            size.y = size.x / contentAspect;
        } else {
            // Fills the height and lets the sides run over: content of 200 x 100 in a 150 x 100
            // window with minimal aspect 1.33 stays 200 x 100, with an x offset of -25.
            size.y = w.y;
            size.x = size.y * contentAspect;
        }
        if (fitType == 2) {
            // Zooming before the offset is computed keeps the picture centred.
            size.x = size.x * zoom;
            size.y = size.y * zoom;
        }
    } else if (contentAspect >= windowAspect) {
        // Content relatively wider than the window takes its full width, with bars above and
        // below: 200 x 100 in 100 x 100 gives 100 x 50 at (0, 25), scale 0.5.
        size.x = w.x;
        size.y = w.x / contentAspect;
    } else {
        // Relatively narrower content takes the full height, with bars at the sides.
        size.y = w.y;
        size.x = w.y * contentAspect;
    }
    Vector2<float> offset((w.x - size.x) / 2.0f, (w.y - size.y) / 2.0f);
    *outScale = size.x / d.x;
    // Only size and offset are swapped back. The scale is the same along both axes, because each
    // branch keeps the content's aspect.
    if (portrait) {
        *outSize = Vector2<float>(size.y, size.x);
        *outOffset = Vector2<float>(offset.y, offset.x);
    } else {
        *outSize = size;
        *outOffset = offset;
    }
}

void computeFitViewport(const Vector2<float>& content, const Vector2<float>& window, int fitType,
                        float minimalAspect, Vector2<float>* outSize, Vector2<float>* outOffset, float* outScale) {
    // With a zoom of 1, type 2 gives the same result as type 1.
    computeViewport(content, window, fitType, 1.0f, minimalAspect, outSize, outOffset, outScale);
}

Vector2<float> getWorkspaceResolution() {
    ConfigManager* config = ConfigManager::getInstancePtr();
    const ConfigManager::Platform* platform = config != nullptr ? config->getCurrentPlatform() : nullptr;
    // Without a manager or a current platform the answer is (0, 0), so callers must check before
    // dividing by it.
    if (platform == nullptr) return Vector2<float>(0.0f, 0.0f);
    return Vector2<float>(static_cast<float>(platform->resolution.x), static_cast<float>(platform->resolution.y));
}

void getWorkspaceViewport(Vector2<float>* outSize, Vector2<float>* outOffset, float* outScale) {
    // Unlike getWorkspaceResolution, this needs a ConfigManager with a current platform, and all
    // three outputs must be non-null because they are written unconditionally.
    const ConfigManager::Platform* platform = ConfigManager::getInstance()->getCurrentPlatform();
    Vector2<float> content(static_cast<float>(platform->resolution.x), static_cast<float>(platform->resolution.y));
    // Until a client size source is set, the window is taken to be as large as the workspace,
    // which with fit type 0 means no offset and a scale of 1.
    Vector2<float> window = content;
    if (gClientWidth != nullptr && gClientHeight != nullptr) {
        window = Vector2<float>(static_cast<float>(*gClientWidth), static_cast<float>(*gClientHeight));
    }
    computeViewport(content, window, platform->fitType, platform->workspaceZoom, platform->minimalAspect, outSize,
                    outOffset, outScale);
}

void setWindowClientSizeSource(const int32_t* width, const int32_t* height) {
    // Both pointers are needed for the source to be used; passing null for either goes back to the
    // workspace's own size.
    gClientWidth = width;
    gClientHeight = height;
}

}  // namespace QN
