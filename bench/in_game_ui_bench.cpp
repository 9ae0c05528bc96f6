// One frame of the game's drawing of the demo town with the HUD (its update and its windows,
// ending with the UI manager's drawing) against the same frame without it.
#include <benchmark/benchmark.h>

#include "demo_media.h"
#include "drawing/render_system.h"
#include "drawing/texture_manager.h"
#include "foundation/mutex.h"
#include "game.h"
#include "game_state/view.h"
#include "game_state/view_factory.h"
#include "ingame_ui/in_game_ui.h"
#include "ui/ui_manager.h"
#include "user_data_folder.h"

namespace {

// Starts the demo game, loads one view and pushes it onto the view stack by hand, so drawViews()
// has it to draw in each timed frame. The benchmark's argument picks the variant: 1 updates and
// renders the HUD, 0 leaves both calls out. The stack is touched only under its mutex, and it is
// emptied again once the loop is done.
void BM_GameFrameWithAndWithoutTheHud(benchmark::State& state) {
    testfiles::UserDataFolder home;
    benchdemo::DemoMedia media;
    HOG::Game* game = benchdemo::startDemoGame(media, home.made(), state);
    if (game == nullptr) return;
    game->startNewGame();
    HOG::View* town = game->getViewFactory()->findView("town");
    if (town == nullptr) {
        state.SkipWithError("no town");
        return;
    }
    town->load();
    // The upload comes after the load and before the loop, which keeps its cost out of the timed
    // frames.
    QN::TextureManager::getInstance()->uploadTextures();
    {
        QN::ScopedLock lock(&game->getViewStackMutex());
        game->getViewStack().push_back(town);
    }
    QN::RenderSystem* render = QN::RenderSystem::getInstance();
    QN::UIManager* ui = QN::UIManager::getInstance();
    HOG::InGameUI& hud = game->getInGameUI();
    const bool withHud = state.range(0) != 0;
    const float dt = 1.0f / 60.0f;
    for (auto _ : state) {
        render->beginFrame();
        game->drawViews();
        if (withHud) {
            hud.update(dt);
            hud.render();
        } else {
            // This variant never reaches the UI manager's drawing, so the rendered flags are
            // cleared by a direct call.
            ui->clearRenderedFlags();
        }
        render->flush();
        render->endScene();
    }
    {
        QN::ScopedLock lock(&game->getViewStackMutex());
        game->getViewStack().clear();
    }
}
BENCHMARK(BM_GameFrameWithAndWithoutTheHud)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
