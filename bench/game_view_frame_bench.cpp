// One game frame of a location with many glowing triggers: the game's update and drawing
// of its views on the offscreen GL device, over the demo town's background and scene and
// the demo's glow effect. A view keeps at most 16 glows, so the rest of the triggers only
// cost their walk; the frame without triggers is the baseline.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "demo_media.h"
#include "game.h"
#include "game_state/trigger_description.h"
#include "game_state/view.h"
#include "foundation/mutex.h"
#include "drawing/render_system.h"
#include "drawing/texture_manager.h"
#include "user_data_folder.h"
#include "view_world_fixture.h"

namespace {

void BM_GameFrameOfAViewWithGlowingTriggers(benchmark::State& state) {
    testfiles::UserDataFolder home;
    benchdemo::DemoMedia media;
    HOG::Game* game = benchdemo::startDemoGame(media, home.made(), state);
    if (game == nullptr) return;
    QN::RenderSystem* render = QN::RenderSystem::getInstance();
    const int count = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<viewfixture::PlainTrigger>> triggers;
    {
        HOG::View view;
        HOG::ViewDescription description;
        description.name = "busy";
        description.id = 900;
        description.backgroundFile = "world_sprites_lua";
        description.backgroundTable = "town";
        description.sceneFile = "town_scene_xml";
        description.size = QN::Vector2<float>(1366.0f, 768.0f);
        view.initFromDescription(description);
        for (int t = 0; t < count; ++t) {
            HOG::TriggerDescription trigger;
            trigger.viewId = description.id;
            trigger.triggerID = t;
            trigger.center = QN::Vector2<float>(60.0f + static_cast<float>(t % 10) * 125.0f,
                                                80.0f + static_cast<float>(t / 10) * 140.0f);
            trigger.size = QN::Vector2<float>(100.0f, 100.0f);
            trigger.enabled = 1;
            trigger.backlightParticleFX = "room_glow_xml";
            triggers.push_back(std::make_unique<viewfixture::PlainTrigger>());
            triggers.back()->initCommon(trigger);
            view.addTrigger(triggers.back().get());
        }
        view.load();
        QN::TextureManager::getInstance()->uploadTextures();
        {
            QN::ScopedLock lock(&game->getViewStackMutex());
            game->getViewStack().push_back(&view);
        }
        view.setActivationPending(true);
        const float dt = 1.0f / 60.0f;
        for (auto _ : state) {
            render->beginFrame();
            game->updateViews(dt);
            game->drawViews();
            render->flush();
            render->endScene();
        }
        state.counters["triggers"] = static_cast<double>(view.getTriggers().size());
        state.counters["glows"] = static_cast<double>(view.getTriggerEffectCount());
        {
            QN::ScopedLock lock(&game->getViewStackMutex());
            game->getViewStack().clear();
        }
    }
}
BENCHMARK(BM_GameFrameOfAViewWithGlowingTriggers)->Arg(0)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
