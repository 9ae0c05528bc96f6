// The main thread's sound frame (the sound manager's update and the music player's check)
// with a music track playing, once with the streamer's thread idle and once with it loading
// a track the whole time: the loads run off the main thread, so the two frames should cost
// the same. Each load is stopped as it is queued, so it reads its file and opens its stream
// on the thread and lets the sound go on arrival without playing it (a track that started
// would add its own decoding to the frame, which is playing, not loading). "loading" is the
// share of frames during which a load was under way.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/engine_allocators.h"
#include "memory_files.h"
#include "music_player.h"
#include "sound_system/sound_manager.h"
#include "sound_writer.h"
#include "view_streamer.h"

namespace {

std::string musicFile(float frequency) {
    soundgen::SoundRecipe recipe;
    recipe.kind = "music";
    recipe.channels = 2;
    recipe.frames = 44100 * 30;
    recipe.frequency = frequency;
    return soundgen::encodeOggVorbis(recipe);
}

void BM_MusicFrameWhileATrackLoads(benchmark::State& state) {
    const bool loading = state.range(0) != 0;
    // The configuration's reader takes its buffer from the engine's allocators.
    QN::EngineAllocators allocators;
    allocators.createAllocators();
    testfiles::MemoryFileSystem files;
    files.add("sounds/playing.ogg", musicFile(330.0f), "playing_ogg");
    files.add("sounds/loading.ogg", musicFile(262.0f), "loading_ogg");
    files.add("/config/music_player_config.xml",
              "<root><MusicPlayerConfig><TrackList><v0><filename v=\"loading_ogg\"/></v0></TrackList>"
              "</MusicPlayerConfig></root>",
              "music_player_config_xml");
    QN::SoundDeviceOptions options;
    options.loopback = true;
    QN::SoundDevice::setOptions(options);
    int64_t loads = 0;
    int64_t framesLoading = 0;
    {
        QN::SoundManager manager;
        // The track heard in both runs, looped so it never ends.
        const int playing = manager.loadSound(QN::SoundParams("playing_ogg", 1, 1.0f, true, 0));
        manager.createAndPlay(playing);
        HOG::ViewStreamer streamer;
        HOG::MusicPlayer player;
        player.loadConfig();
        player.setViewStreamer(&streamer);
        streamer.start();
        streamer.setPaused(false);
        std::vector<int16_t> samples(735 * 2);
        for (auto _ : state) {
            // One frame at 60 frames a second: render its output and, once the last load
            // has let its sound go, queue the next one, which reads the file anew.
            state.PauseTiming();
            manager.getDevice().renderSamples(samples.data(), 735);
            if (loading && player.getLoadsInFlight() == 0) {
                ++loads;
                player.start();
                player.stop();
            }
            framesLoading += player.getLoadsInFlight() != 0 ? 1 : 0;
            streamer.wake();
            state.ResumeTiming();
            manager.update();
            player.update(1.0f / 60.0f);
        }
        streamer.stop();
    }
    QN::SoundDevice::setOptions(QN::SoundDeviceOptions());
    state.counters["loads"] = static_cast<double>(loads);
    state.counters["loading"] = state.iterations() > 0 ? static_cast<double>(framesLoading) / state.iterations() : 0.0;
}
BENCHMARK(BM_MusicFrameWhileATrackLoads)
    ->ArgName("loading")
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
