// The sprite benchmark in a real window: thousands of the demo's flip-book sprites from
// one atlas, moved every frame, faded by the demo animation and composed into a window
// of another aspect than the workspace (so the viewport shows its borders).
//
//   sprite_window [--frames N] [--sprites N] [--width W] [--height H] [--startup 1]
//
// Prints the mean frame time and sprites per second at the end; with --startup 1 also
// "first frame presented" as soon as the first frame is shown (the start-up benchmark
// waits for that line).
//
//   sprite_window --workload sprite1|tiny20000|particles N|text2000 [--frames N]
//   sprite_window --pictures FOLDER
//
// The workloads set beside the peer engine (bench/peer/run_side_by_side.sh) in a 1366 x 768
// window: after a warm-up, "mean frame X msec" over the frames drawn on the 60 Hz game
// clock (particles also "update X nsec/particle"). --pictures writes their pictures as
// PNG files for the peer and exits.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../peer_workloads.h"
#include "drawing/animation.h"
#include "application.h"
#include "foundation/config_manager.h"
#include "foundation/engine_allocators.h"
#include "drawing/fast_sprite.h"
#include "content_io/file_system.h"
#include "foundation/log_system.h"
#include "foundation/notification.h"
#include "platform/program_path.h"
#include "platform/window_system.h"
#include "foundation/rect.h"
#include "drawing/render_system.h"
#include "drawing/sprite.h"
#include "drawing/sprite_manager.h"
#include "drawing/texture_manager.h"
#include "foundation/timer_manager.h"
#include "ui/ui_font.h"
#include "ui/ui_font_manager.h"
#include "foundation/vector2.h"
#include "data_readers/xml_cached_files_manager.h"

namespace {

struct Options {
    int frames = 600;
    int sprites = 5000;
    int width = 1200;
    int height = 800;
    bool startup = false;
    std::string workload;
    int particles = 10000;
    std::string pictures;
};

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--pictures") == 0) options.pictures = argv[i + 1];
        if (std::strcmp(argv[i], "--workload") == 0) {
            options.workload = argv[i + 1];
            options.width = peerbench::kScreenWidth;
            options.height = peerbench::kScreenHeight;
            if (options.workload == "particles" && i + 2 < argc && std::atoi(argv[i + 2]) > 0) {
                options.particles = std::atoi(argv[i + 2]);
                ++i;
            }
            continue;
        }
        int value = std::atoi(argv[i + 1]);
        if (value <= 0) continue;
        if (std::strcmp(argv[i], "--frames") == 0) options.frames = value;
        if (std::strcmp(argv[i], "--sprites") == 0) options.sprites = value;
        if (std::strcmp(argv[i], "--width") == 0) options.width = value;
        if (std::strcmp(argv[i], "--height") == 0) options.height = value;
        if (std::strcmp(argv[i], "--startup") == 0) options.startup = true;
    }
    return options;
}

bool gQuit = false;

int64_t windowProcedure(QN::platform::MainWindow* window, const QN::platform::WindowMessage& message) {
    if (message.message == QN::platform::WM_DESTROY) {
        gQuit = true;
        window->postQuitMessage(0);
        return 0;
    }
    return window->defaultProcedure(message);
}

// False once the window is closed.
bool pumpMessages(QN::platform::MainWindow& window) {
    QN::platform::WindowMessage message;
    while (window.peekMessage(message)) {
        if (message.message == QN::platform::WM_QUIT) gQuit = true;
        window.dispatchMessage(message);
    }
    return !gQuit;
}

bool writePictures(const std::string& folder) {
    for (const peerbench::Picture& picture : peerbench::pictures()) {
        std::string error;
        if (!imagegen::writeFile(folder + "/" + picture.file, peerbench::encode(picture.image), error)) {
            std::fprintf(stderr, "sprite_window: %s\n", error.c_str());
            return false;
        }
    }
    return true;
}

// After the render system is gone: its textures are destroyed, then the dispatcher.
void shutDown(QN::TextureManager& textures) {
    QN::setWindowClientSizeSource(nullptr, nullptr);
    textures.uploadTextures();
    QN::EngineNotificationDispatcher::destroy();
}

// Frames drawn before the clock starts: the uploads and the driver's first compiles.
constexpr int kWarmupFrames = 30;

// One side-by-side workload; its frames are timed on the wall clock, its game on 1/60 s steps.
int runWorkload(const Options& options, QN::platform::MainWindow& window, QN::RenderSystem& render) {
    using Clock = std::chrono::steady_clock;
    const std::vector<peerbench::Picture> pictures = peerbench::pictures();
    const std::string& workload = options.workload;
    const float dt = 1.0f / 60.0f;
    QN::Sprite* sprite = nullptr;
    QN::ParticleFX fx;
    QN::UIFont* font = nullptr;
    std::vector<std::u16string> lines;
    if (workload == "sprite1") {
        sprite = peerbench::makeSprite(pictures[0]);
    } else if (workload == "tiny20000") {
        sprite = peerbench::makeSprite(pictures[1]);
    } else if (workload == "particles") {
        peerbench::buildParticles(fx, options.particles, peerbench::makeSprite(pictures[2]));
    } else if (workload == "text2000") {
        font = QN::UIFontManager::getInstance()->getFont("font2_fnt");
        font->setColor(QN::Color(255, 255, 255, 255));
        lines = peerbench::textScreen();
    } else {
        std::fprintf(stderr, "sprite_window: unknown workload '%s' (sprite1, tiny20000, particles N, text2000)\n",
                     workload.c_str());
        return 2;
    }

    Clock::time_point start = Clock::now();
    double updateSeconds = 0.0;
    int measured = 0;
    for (int frame = 0; frame < kWarmupFrames + options.frames && pumpMessages(window); ++frame) {
        if (frame == kWarmupFrames) start = Clock::now();
        render.mFade = 1.0f;
        render.beginFrame();
        if (workload == "sprite1") {
            const float x = peerbench::kScreenWidth / 2.0f - 32.0f + 200.0f * std::sin(static_cast<float>(frame) * dt);
            sprite->setPosition(x, peerbench::kScreenHeight / 2.0f - 32.0f);
            sprite->render();
        } else if (workload == "tiny20000") {
            for (int i = 0; i < 20000; ++i) {
                sprite->setPosition(static_cast<float>((i * 53 + frame) % (peerbench::kScreenWidth - 8)),
                                    static_cast<float>((i * 29) % (peerbench::kScreenHeight - 8)));
                sprite->render();
            }
        } else if (workload == "particles") {
            const Clock::time_point before = Clock::now();
            fx.update(dt);
            if (frame >= kWarmupFrames) updateSeconds += std::chrono::duration<double>(Clock::now() - before).count();
            fx.render();
        } else {
            peerbench::drawTextScreen(*font, lines);
        }
        render.renderFrame();
        render.present();
        if (frame >= kWarmupFrames) ++measured;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (measured > 0) {
        std::printf("workload %s frames %d mean frame %.4f msec\n", workload.c_str(), measured,
                    seconds * 1000.0 / measured);
        if (workload == "particles") {
            const int live = fx.getEmitters()[0]->getLiveCount();
            std::printf("particles live %d update %.2f nsec/particle\n", live,
                        live > 0 ? updateSeconds * 1e9 / measured / live : 0.0);
        }
    }
    if (sprite != nullptr) QN::SpriteManager<QN::Sprite>::getInstance()->releaseSprite(sprite);
    if (font != nullptr) QN::UIFontManager::getInstance()->releaseFont(font);
    return measured > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);
    if (!options.pictures.empty()) return writePictures(options.pictures) ? 0 : 1;

    QN::EngineNotificationDispatcher::createInstance();
    QN::LogSystem log;
    QN::EngineAllocators allocators;
    allocators.createAllocators();
    // The program sits in the build tree beside the content folder's parent.
    QN::FileSystem::setContentDirectory(QN::platform::getProgramDirectory() + "/media/");
    QN::FileSystem files;
    QN::ConfigManager config;
    config.setVertexFormat(23);
    QN::TextureManager textures;
    QN::SpriteManager<QN::Sprite> sprites;
    // The UI fonts draw their glyphs with fast sprites.
    QN::SpriteManager<QN::FastSprite> fastSprites;
    QN::XmlCachedFilesManager xmlCache;
    QN::UIFontManager fonts;
    // The frame clock, made before the window and the device as the game makes it.
    QN::TimerManager timer;
    files.reloadLocations();

    std::string error;
    if (!QN::platform::initVideo(error)) {
        std::fprintf(stderr, "sprite_window: no video: %s\n", error.c_str());
        return 1;
    }
    QN::platform::MainWindow window;
    if (!window.create("Quorvale sprites", options.width, options.height, &windowProcedure, error)) {
        std::fprintf(stderr, "sprite_window: no window: %s\n", error.c_str());
        return 1;
    }
    window.setDefaultIcon();
    window.show();

    WindowInfo info;
    info.mWndWidth = options.width;
    info.mWndHeight = options.height;
    info.mWindow = &window;
    QN::setWindowClientSizeSource(&info.mWndWidth, &info.mWndHeight);
    if (!options.workload.empty()) {
        int status = 0;
        {
            QN::RenderSystem render(nullptr, &info);
            render.init();
            status = runWorkload(options, window, render);
        }
        shutDown(textures);
        return status;
    }
    {
        QN::RenderSystem render(nullptr, &info);
        render.init();

        QN::Sprite* prototype = sprites.loadSprite("demo_sprites_lua", "flipbook", "default");
        std::vector<QN::Rect> frames;
        for (size_t i = 0; i < prototype->getFrameCount(); ++i) frames.push_back(prototype->getFrameRect(static_cast<int>(i)));
        std::vector<QN::Sprite*> drawn;
        for (int i = 0; i < options.sprites; ++i) drawn.push_back(sprites.cloneSprite(prototype));

        // The demo animation fades the whole picture in and out and sways it.
        QN::Animation sway;
        float alpha = 1.0f;
        QN::Vector2<float> offset;
        sway.bindParameter("alpha", &alpha);
        sway.bindParameter("pos", &offset);
        sway.load("demo_anim_lua", "", "default");
        sway.setLooped(true);

        const QN::Vector2<int> workspace = config.getCurrentPlatform()->resolution;
        QN::QTimer clock;
        QN::QTimer frameTimer;
        float time = 0.0f;
        int frame = 0;
        double drawSeconds = 0.0;
        while (!gQuit && frame < options.frames) {
            if (!pumpMessages(window)) break;
            const float dt = 1.0f / 60.0f;
            time += dt;
            sway.update(dt);

            frameTimer.reset();
            render.mFade = alpha;
            render.beginFrame();
            for (int i = 0; i < options.sprites; ++i) {
                QN::Sprite* sprite = drawn[static_cast<size_t>(i)];
                const float phase = static_cast<float>(i) * 0.37f;
                const float x = std::fmod(static_cast<float>(i * 53) + time * 40.0f, static_cast<float>(workspace.x));
                const float y = static_cast<float>(workspace.y) * 0.5f +
                                std::sin(time * 1.5f + phase) * static_cast<float>(workspace.y) * 0.4f;
                sprite->setPosition(x + offset.x * 0.1f, y);
                sprite->setAngle(std::fmod(time * 90.0f + static_cast<float>(i), 360.0f));
                if (!frames.empty()) {
                    const size_t cell = static_cast<size_t>(frame / 8 + i) % frames.size();
                    sprite->setFrameRect(frames[cell], 0, true);
                }
                sprite->render();
            }
            render.renderFrame();
            render.present();
            if (options.startup && frame == 0) {
                std::printf("first frame presented\n");
                std::fflush(stdout);
            }
            drawSeconds += frameTimer.getElapsed();
            ++frame;
        }
        const double total = clock.getElapsed();
        if (frame > 0) {
            std::printf("frames %d, sprites %d, mean frame %.2f msec, draw %.2f msec, %.0f sprites/s\n", frame,
                        options.sprites, total * 1000.0 / frame, drawSeconds * 1000.0 / frame,
                        drawSeconds > 0 ? static_cast<double>(frame) * options.sprites / drawSeconds : 0.0);
        }
        for (QN::Sprite* sprite : drawn) sprites.releaseSprite(sprite);
        sprites.releaseSprite(prototype);
    }
    shutDown(textures);
    return 0;
}
