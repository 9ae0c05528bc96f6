// The 640 x 360 demo clip: frames decoded per second (decoding and conversion, as the
// decoding thread runs them) and the main thread's time per frame upload, on SDL's
// offscreen GL device.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "demo_media.h"
#include "content_io/file_system.h"
#include "drawing/texture_manager.h"
#include "video/video_surface.h"

namespace {

std::unique_ptr<QN::VideoSurface> openClip() {
    auto surface = std::make_unique<QN::VideoSurface>();
    if (surface->open(QN::FileSystem::getInstance()->open("bench_640x360_ogv", "default")) != 0) return nullptr;
    return surface;
}

// Decodes the next frame, from the start again after the last one.
bool nextFrame(std::unique_ptr<QN::VideoSurface>& surface) {
    const int before = surface->getFramesDecoded();
    surface->decodeFrame();
    if (surface->getFramesDecoded() != before) return true;
    surface = openClip();
    if (!surface) return false;
    surface->decodeFrame();
    return true;
}

// The program's managers with the clip open; false after the state was told why not.
bool setUp(benchmark::State& state, benchdemo::DemoMedia& media, std::unique_ptr<QN::VideoSurface>& surface) {
    if (!media.create()) {
        state.SkipWithError("no offscreen GL device");
        return false;
    }
    surface = openClip();
    if (!surface) {
        state.SkipWithError("bench_640x360_ogv did not open");
        return false;
    }
    return true;
}

void BM_VideoDecodeFrame640x360(benchmark::State& state) {
    benchdemo::DemoMedia media;
    std::unique_ptr<QN::VideoSurface> surface;
    if (!setUp(state, media, surface)) return;
    state.SetLabel(surface->usesShader() ? "shader planes" : "RGBA on the processor");
    for (auto _ : state) {
        if (!nextFrame(surface)) {
            state.SkipWithError("the clip did not reopen");
            break;
        }
        surface->discardPendingFrame();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VideoDecodeFrame640x360)->Unit(benchmark::kMillisecond);

// The processor conversion alone, for the device without the shader path.
void BM_VideoConvertRgba640x368(benchmark::State& state) {
    const int width = 640;
    const int height = 368;
    std::vector<uint8_t> y(static_cast<size_t>(width) * height), u(y.size() / 4), v(y.size() / 4);
    for (size_t i = 0; i < y.size(); ++i) y[i] = static_cast<uint8_t>(i * 7);
    for (size_t i = 0; i < u.size(); ++i) {
        u[i] = static_cast<uint8_t>(i * 3);
        v[i] = static_cast<uint8_t>(255 - i * 5);
    }
    th_ycbcr_buffer frame;
    frame[0] = {width, height, width, y.data()};
    frame[1] = {width / 2, height / 2, width / 2, u.data()};
    frame[2] = {width / 2, height / 2, width / 2, v.data()};
    std::vector<uint8_t> out(y.size() * 4);
    for (auto _ : state) {
        QN::VideoSurface::convertToRgba(frame, out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VideoConvertRgba640x368)->Unit(benchmark::kMillisecond);

void BM_VideoUploadFrame640x360(benchmark::State& state) {
    benchdemo::DemoMedia media;
    std::unique_ptr<QN::VideoSurface> surface;
    if (!setUp(state, media, surface)) return;
    state.SetLabel(surface->usesShader() ? "luminance and chrominance planes" : "RGBA plane");
    for (auto _ : state) {
        state.PauseTiming();
        // Device textures of a reopened clip come with the frame's texture step.
        QN::TextureManager::getInstance()->uploadTextures();
        const bool decoded = nextFrame(surface);
        QN::TextureManager::getInstance()->uploadTextures();
        state.ResumeTiming();
        if (!decoded) {
            state.SkipWithError("the clip did not reopen");
            break;
        }
        surface->uploadFrame();
    }
}
BENCHMARK(BM_VideoUploadFrame640x360)->Unit(benchmark::kMicrosecond);

}  // namespace
