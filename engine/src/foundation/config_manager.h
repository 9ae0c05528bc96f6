#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/vector2.h"
#include "foundation/singleton.h"

namespace QN {

// The platform configuration of "config.lua": the platforms with their data directories,
// workspace resolutions and fit rules, the current platform and the current language.
class ConfigManager : public Singleton<ConfigManager> {
public:
    struct Platform {
        std::string name;
        std::vector<std::string> directories;
        Vector2<int> resolution;
        int32_t fitType = 0;
        float minimalAspect = 1.33f;
        float workspaceZoom = 1.0f;

        bool isPortrait() const { return resolution.y >= resolution.x; }
    };

    ConfigManager();
    ~ConfigManager() override = default;

    Platform* getCurrentPlatform() { return mCurrentPlatform; }
    // The directories of the platform named by "currentPlatform", or null.
    const std::vector<std::string>* getCurrentDirectories() const;
    const std::string& getCurrentLanguage() const { return mCurrentLanguage; }

    void setVertexFormat(int format) { mVertexFormat = format; }
    int getVertexFormat() const { return mVertexFormat; }

    // A window pixel mapped into the workspace (mouse positions).
    Vector2<int> windowToWorkspace(const Vector2<int>& point) const;

private:
    void load();
    void readPlatform(class LuaScript& script, Platform& platform);

    int mVertexFormat = 21;
    std::vector<Platform> mPlatforms;
    Platform* mCurrentPlatform = nullptr;
    std::string mCurrentLanguage;
};

// Fits content of one size into a window of another by the fit rules: fit type 0 keeps
// all of it visible, 1 fills the height unless the window is narrower than the minimal
// aspect, 2 is 1 scaled by the zoom. Outputs the drawn size, its offset in the window
// (negative when cut) and the scale.
void computeViewport(const Vector2<float>& content, const Vector2<float>& window, int fitType, float zoom,
                     float minimalAspect, Vector2<float>* outSize, Vector2<float>* outOffset, float* outScale);
void computeFitViewport(const Vector2<float>& content, const Vector2<float>& window, int fitType,
                        float minimalAspect, Vector2<float>* outSize, Vector2<float>* outOffset, float* outScale);
// The current platform's workspace size; (0, 0) without a configuration or platform.
Vector2<float> getWorkspaceResolution();
// The current platform's workspace fitted into the window's client area.
void getWorkspaceViewport(Vector2<float>* outSize, Vector2<float>* outOffset, float* outScale);

// Where the workspace mapping reads the window's client size: the application points
// it at its window record. Until then the window counts as the size of the workspace.
void setWindowClientSizeSource(const int32_t* width, const int32_t* height);

}  // namespace QN
