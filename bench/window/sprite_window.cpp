// The sprite benchmark in a real window: thousands of the demo's flip-book sprites from
// one atlas, moved every frame, faded by the demo animation and composed into a window
// of another aspect than the workspace (so the viewport shows its borders).
//
//   sprite_window [--frames N] [--sprites N] [--width W] [--height H] [--startup 1]
//
// Prints the mean frame time and sprites per second at the end; with --startup 1 also
// "first frame presented" as soon as the first frame is shown (the start-up benchmark
// waits for that line).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "animation.h"
#include "application.h"
#include "config_manager.h"
#include "engine_allocators.h"
#include "file_system.h"
#include "log_system.h"
#include "notification.h"
#include "platform/program_path.h"
#include "platform/window_system.h"
#include "rect.h"
#include "render_system.h"
#include "sprite.h"
#include "sprite_manager.h"
#include "texture_manager.h"
#include "timer_manager.h"
#include "vector2.h"
#include "xml_cached_files_manager.h"

namespace {

struct Options {
    int frames = 600;
    int sprites = 5000;
    int width = 1200;
    int height = 800;
    bool startup = false;
};

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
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

}  // namespace

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);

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
    QN::XmlCachedFilesManager xmlCache;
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
            QN::platform::WindowMessage message;
            while (window.peekMessage(message)) {
                if (message.message == QN::platform::WM_QUIT) gQuit = true;
                window.dispatchMessage(message);
            }
            if (gQuit) break;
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
    QN::setWindowClientSizeSource(nullptr, nullptr);
    textures.uploadTextures();
    QN::EngineNotificationDispatcher::destroy();
    return 0;
}
