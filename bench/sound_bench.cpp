// Sound costs: decoding a minute of stereo into blocks, beside the bare libvorbisfile loop
// over the same bytes, and the sound manager's frame update with 40 sources playing
// (loopback device, rendered between updates).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "memory_files.h"
#include "sound_system/sound_manager.h"
#include "sound_system/vorbis_stream.h"
#include "sound_writer.h"

namespace {

// The minute is encoded once, on the first call, and kept for the whole run. Both decode
// benchmarks therefore read identical bytes, and the encoding stays out of their timed loops.
const std::string& minuteOfStereo() {
    static const std::string bytes = [] {
        soundgen::SoundRecipe recipe;
        recipe.kind = "music";
        recipe.channels = 2;
        recipe.frames = 44100 * 60;
        recipe.frequency = 330.0f;
        return soundgen::encodeOggVorbis(recipe);
    }();
    return bytes;
}

void BM_DecodeMinuteOfStereoIntoBlocks(benchmark::State& state) {
    const std::string& file = minuteOfStereo();
    // Room for 8,192 frames of two channels at two bytes a sample, 32,768 bytes.
    std::vector<char> block(8192 * 2 * 2);
    for (auto _ : state) {
        // The stream takes the buffer over, so each iteration needs a new copy. The copy is timed,
        // but the bare loop below makes the same one, which keeps the two comparable.
        std::unique_ptr<char[]> bytes(new char[file.size()]);
        std::copy(file.begin(), file.end(), bytes.get());
        QN::VorbisStream stream;
        stream.openMemory(std::move(bytes), static_cast<int32_t>(file.size()));
        int64_t decoded = 0;
        // Each call names its start frame. A minute of 2,646,000 frames takes 323 calls, with
        // 8,176 frames left for the last.
        for (int start = 0; start < stream.getTotalFrames(); start += 8192)
            decoded += stream.decode(block.data(), start, 8192);
        benchmark::DoNotOptimize(decoded);
    }
    // Counts decoded PCM, not Ogg bytes: four bytes a frame, 10,584,000 per iteration.
    state.SetBytesProcessed(state.iterations() * int64_t(44100) * 60 * 4);
}
BENCHMARK(BM_DecodeMinuteOfStereoIntoBlocks)->Unit(benchmark::kMillisecond);

// The least a decode can do: ov_read from start to end into the same block, through the
// same memory callbacks, with no seek at all.
void BM_DecodeMinuteOfStereoBareVorbisfile(benchmark::State& state) {
    const std::string& file = minuteOfStereo();
    std::vector<char> block(8192 * 2 * 2);
    ov_callbacks callbacks{};
    callbacks.read_func = &QN::VorbisStream::readCallback;
    callbacks.seek_func = &QN::VorbisStream::seekCallback;
    callbacks.close_func = &QN::VorbisStream::closeCallback;
    callbacks.tell_func = &QN::VorbisStream::tellCallback;
    for (auto _ : state) {
        std::unique_ptr<char[]> bytes(new char[file.size()]);
        std::copy(file.begin(), file.end(), bytes.get());
        // The callbacks get this object as their data source, reading from offset 0. It must stay
        // alive until ov_clear, which calls the close callback on it.
        QN::VorbisStream::MemorySource source{bytes.get(), static_cast<int64_t>(file.size()), 0};
        OggVorbis_File vorbis;
        if (ov_open_callbacks(&source, &vorbis, nullptr, 0, callbacks) != 0) {
            state.SkipWithError("not Ogg Vorbis");
            return;
        }
        int64_t decoded = 0;
        int section = 0;
        long got = 0;
        // Asks for little-endian, signed 16-bit samples. A call may fill only part of the block,
        // and the next overwrites it from the start. Zero is the end of the stream; a negative
        // error code also ends the loop.
        while ((got = ov_read(&vorbis, block.data(), static_cast<int>(block.size()), 0, 2, 1, &section)) > 0)
            decoded += got;
        ov_clear(&vorbis);
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(44100) * 60 * 4);
}
BENCHMARK(BM_DecodeMinuteOfStereoBareVorbisfile)->Unit(benchmark::kMillisecond);

void BM_SoundManagerUpdateFortySources(benchmark::State& state) {
    soundgen::SoundRecipe recipe;
    recipe.kind = "ambience";
    recipe.channels = 2;
    recipe.frames = 44100 * 20;
    recipe.frequency = 220.0f;
    const std::string file = soundgen::encodeOggVorbis(recipe);
    testfiles::MemoryFileSystem files;
    files.add("sounds/amb.ogg", file, "amb");
    QN::SoundDeviceOptions options;
    options.loopback = true;
    // The options are shared by all devices, so they are set before the manager exists. The inner
    // block destroys the manager before the defaults are put back for later benchmarks.
    QN::SoundDevice::setOptions(options);
    {
        QN::SoundManager manager;
        const int id = manager.loadSound(QN::SoundParams("amb", 2, 1.0f, true, 0));
        // All forty sources play the one loaded sound.
        for (int i = 0; i < 40; ++i) manager.createAndPlay(id);
        // 44,100 / 60 = 735 stereo frames, one video frame of output.
        std::vector<int16_t> samples(735 * 2);
        for (auto _ : state) {
            // One frame at 60 frames a second: render its output, then update.
            state.PauseTiming();
            // A loopback device advances only when samples are taken from it. Without this the
            // sources would stand still and update would find no played data.
            manager.getDevice().renderSamples(samples.data(), 735);
            state.ResumeTiming();
            manager.update();
        }
    }
    QN::SoundDevice::setOptions(QN::SoundDeviceOptions());
}
BENCHMARK(BM_SoundManagerUpdateFortySources)->Unit(benchmark::kMicrosecond);

}  // namespace
