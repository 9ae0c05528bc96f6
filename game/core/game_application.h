#pragma once

#include <cstdint>
#include <memory>

#include "application.h"
#include "foundation/singleton.h"

namespace SG {
class ISceneNode;
}
namespace HOG {
class DemoWindows;
}

// The game's application: the engine frame with the game's title, vertex format and
// cursor, and the hooks that run the game's states.
class GameApplication : public Application, public QN::Singleton<GameApplication> {
public:
    // The longest frame time the game is advanced by.
    static constexpr float kMaxFrameTime = 0.1f;

    GameApplication();
    ~GameApplication() override;

    void onUpdate() override;
    void onRender() override;
    void onInit() override;
    void onShutdown() override;
    void onUpdateLoading() override;
    void onRenderLoading() override;
    void onRenderScene(const QN::Vector2<float>& viewportSize, const QN::Vector2<float>& viewportOffset) override;
    void onRenderOverlay(float scale) override;

    // The game's singletons (each only when absent), then the states in their order.
    void createGameStates();
    void updateBenchmark(float dt);

    SG::ISceneNode* getLoadingScene() const { return mLoadingScene; }
    // The toolkit's showcase windows; null before onInit.
    HOG::DemoWindows* getDemoWindows() const { return mDemoWindows.get(); }

    // Frame statistics written to a file after the duration; nothing switches it on.
    struct Benchmark {
        float duration = 10.0f;
        float elapsed = 0.0f;
        uint32_t frameCount = 0;
        uint8_t on = 0;
        float averageFps = 0.0f;
        float averageFrameTime = 0.0f;
    };
    Benchmark mBenchmark;

private:
    // The frame time of this frame, capped.
    float frameTime() const;

    SG::ISceneNode* mLoadingScene = nullptr;
    std::unique_ptr<HOG::DemoWindows> mDemoWindows;
};
