#pragma once

#include "application.h"
#include "singleton.h"

// The game's application: the engine frame with the game's title, vertex format and
// cursor, and the hooks that run the game's states.
class GameApplication : public Application, public QN::Singleton<GameApplication> {
public:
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
};
