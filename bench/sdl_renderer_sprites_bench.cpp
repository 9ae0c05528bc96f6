// The engine's sprite drawing measured side by side with the same picture drawn by a
// plain SDL_Renderer program: 5,000 rotated sprites from one 256 x 256 atlas per frame;
// tiny sprites (scale 0.05, 5,000 and 20,000, rotating), where the cost per sprite is
// what counts; and a frame of one sprite, which is the fixed cost of a frame.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "bench_render_scene.h"
#include "foundation/config_manager.h"
#include "content_io/file_system.h"
#include "image_writers.h"
#include "foundation/log_system.h"
#include "foundation/rect.h"
#include "drawing/render_system.h"
#include "drawing/sprite_manager.h"
#include "drawing/sprite.h"
#include "drawing/texture.h"
#include "drawing/texture_manager.h"
#include "foundation/vector2.h"

namespace {

constexpr int kSpriteCount = 5000;
constexpr int kWidth = 1366;
constexpr int kHeight = 768;

struct SdlScene {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* atlas = nullptr;
    std::string error;

    SdlScene() {
        if (std::getenv("SDL_VIDEODRIVER") == nullptr) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = SDL_GetError();
            return;
        }
        window = SDL_CreateWindow("sprites", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
        if (window != nullptr) renderer = SDL_CreateRenderer(window, -1, 0);
        if (renderer == nullptr) {
            error = SDL_GetError();
            return;
        }
        const uint8_t first[4] = {0xE0, 0x60, 0x20, 0xFF};
        const uint8_t second[4] = {0x20, 0x60, 0xE0, 0xFF};
        imagegen::RgbaImage image;
        std::string patternError;
        imagegen::makePattern("checker", 256, 256, first, second, 16, image, patternError);
        atlas = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 256, 256);
        if (atlas == nullptr) {
            error = SDL_GetError();
            return;
        }
        SDL_UpdateTexture(atlas, nullptr, image.pixels.data(), 256 * 4);
        SDL_SetTextureBlendMode(atlas, SDL_BLENDMODE_BLEND);
    }
    ~SdlScene() {
        if (atlas != nullptr) SDL_DestroyTexture(atlas);
        if (renderer != nullptr) SDL_DestroyRenderer(renderer);
        if (window != nullptr) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

// The frame both programs draw: sprite i takes cell i % 16 of the atlas at a place and
// angle that move with the frame number.
void spriteAt(int i, int frame, SDL_Rect& source, SDL_FRect& target, double& angle) {
    source = {(i % 4) * 64, ((i / 4) % 4) * 64, 64, 64};
    float x = static_cast<float>((i * 37 + frame * 3) % (kWidth - 48));
    float y = static_cast<float>((i * 91 + frame * 2) % (kHeight - 48));
    target = {x, y, 48.0f, 48.0f};
    angle = static_cast<double>((i * 7 + frame) % 360);
}

// What a frame draws: how many sprites, at which scale.
struct Workload {
    int sprites = kSpriteCount;
    float scale = 1.0f;
};
constexpr float kTinyScale = 0.05f;

void countSprites(benchmark::State& state, const Workload& workload) {
    const double sprites = static_cast<double>(state.iterations()) * workload.sprites;
    state.counters["sprites"] = benchmark::Counter(sprites, benchmark::Counter::kIsRate);
    // The CPU time of the whole frame per sprite, the rasteriser's threads included (the
    // Time column is the frame's wall time, which other load on the machine stretches).
    state.counters["frame_per_sprite"] =
        benchmark::Counter(sprites, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void sdlSprites(benchmark::State& state, const Workload& workload) {
    SdlScene scene;
    if (!scene.error.empty()) {
        state.SkipWithError(("no SDL renderer: " + scene.error).c_str());
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        SDL_SetRenderDrawColor(scene.renderer, 0, 0, 0, 255);
        SDL_RenderClear(scene.renderer);
        for (int i = 0; i < workload.sprites; ++i) {
            SDL_Rect source;
            SDL_FRect target;
            double angle = 0;
            spriteAt(i, frame, source, target, angle);
            target.w *= workload.scale;
            target.h *= workload.scale;
            SDL_RenderCopyExF(scene.renderer, scene.atlas, &source, &target, angle, nullptr, SDL_FLIP_NONE);
        }
        SDL_RenderPresent(scene.renderer);
        ++frame;
    }
    countSprites(state, workload);
}

void BM_SdlRendererSprites(benchmark::State& state) { sdlSprites(state, Workload()); }
BENCHMARK(BM_SdlRendererSprites)->Unit(benchmark::kMillisecond);

void BM_SdlRendererTinySprites(benchmark::State& state) {
    sdlSprites(state, Workload{static_cast<int>(state.range(0)), kTinyScale});
}
BENCHMARK(BM_SdlRendererTinySprites)->Arg(5000)->Arg(20000)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_SdlRendererOneSprite(benchmark::State& state) { sdlSprites(state, Workload{1, 1.0f}); }
BENCHMARK(BM_SdlRendererOneSprite)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The same frame through the engine: sprites from atlases, drawn into the render system.
struct EngineScene : BenchRenderScene {
    std::vector<std::unique_ptr<QN::Sprite>> sprites;

    // atlases: how many textures the sprites alternate between, every 100 sprites.
    bool create(int atlases, const Workload& workload = Workload()) {
        if (!BenchRenderScene::create(kWidth, kHeight)) return false;
        std::vector<QN::Texture*> atlasTextures;
        for (int a = 0; a < atlases; ++a) {
            QN::Texture* texture = textures->createEmptyTexture(256, 256, QN::TF_A8R8G8B8);
            atlasTextures.push_back(texture);
        }
        textures->uploadTextures();
        for (QN::Texture* texture : atlasTextures) {
            if (!texture->isReady()) return false;
        }
        for (int i = 0; i < workload.sprites; ++i) {
            auto sprite = std::make_unique<QN::Sprite>();
            sprite->initWithTexture(atlasTextures[static_cast<size_t>((i / 100) % atlases)]);
            SDL_Rect source;
            SDL_FRect target;
            double angle = 0;
            spriteAt(i, 0, source, target, angle);
            sprite->setFrameRect(QN::Rect(static_cast<float>(source.x), static_cast<float>(source.y),
                                          static_cast<float>(source.x + source.w),
                                          static_cast<float>(source.y + source.h)),
                                 0, true);
            sprite->setSize(QN::Vector2<float>(target.w, target.h));
            sprite->setScale(QN::Vector2<float>(workload.scale, workload.scale));
            sprites.push_back(std::move(sprite));
        }
        return true;
    }
};

// Every sprite of the scene moved and turned for the frame, then drawn.
void drawSprites(EngineScene& scene, int frame) {
    for (size_t i = 0; i < scene.sprites.size(); ++i) {
        SDL_Rect source;
        SDL_FRect target;
        double angle = 0;
        spriteAt(static_cast<int>(i), frame, source, target, angle);
        QN::Sprite& sprite = *scene.sprites[i];
        sprite.setPosition(target.x, target.y);
        sprite.setAngle(static_cast<float>(angle));
        sprite.render();
    }
}

void engineSprites(benchmark::State& state, int atlases) {
    EngineScene scene;
    if (!scene.create(atlases)) {
        state.SkipWithError("no render device");
        return;
    }
    QN::platform::DeviceStatistics& stats = scene.render->getDevice()->statistics();
    const int drawsBefore = stats.drawCalls;
    int frame = 0;
    for (auto _ : state) {
        scene.render->beginFrame();
        drawSprites(scene, frame);
        scene.render->flush();
        scene.render->endScene();
        scene.render->present();
        ++frame;
    }
    state.counters["sprites"] = benchmark::Counter(static_cast<double>(state.iterations()) * kSpriteCount,
                                                   benchmark::Counter::kIsRate);
    state.counters["draws_per_frame"] =
        frame > 0 ? static_cast<double>(stats.drawCalls - drawsBefore) / static_cast<double>(frame) : 0.0;
}

void BM_EngineSpritesOneAtlas(benchmark::State& state) { engineSprites(state, 1); }
BENCHMARK(BM_EngineSpritesOneAtlas)->Unit(benchmark::kMillisecond);

// A texture change every 100 sprites.
void BM_EngineSpritesTextureChangeEvery100(benchmark::State& state) { engineSprites(state, 2); }
BENCHMARK(BM_EngineSpritesTextureChangeEvery100)->Unit(benchmark::kMillisecond);

// Whole frames as the program draws them: the sprites into the scene texture, the frame
// composed into the window, presented.
void engineFrames(benchmark::State& state, const Workload& workload) {
    EngineScene scene;
    if (!scene.create(1, workload)) {
        state.SkipWithError("no render device");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        scene.render->beginFrame();
        drawSprites(scene, frame);
        scene.render->renderFrame();
        scene.render->present();
        ++frame;
    }
    countSprites(state, workload);
}

void BM_EngineTinySprites(benchmark::State& state) {
    engineFrames(state, Workload{static_cast<int>(state.range(0)), kTinyScale});
}
BENCHMARK(BM_EngineTinySprites)->Arg(5000)->Arg(20000)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_EngineOneSprite(benchmark::State& state) { engineFrames(state, Workload{1, 1.0f}); }
BENCHMARK(BM_EngineOneSprite)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace
