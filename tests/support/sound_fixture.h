#pragma once

// Sound test files made by the Ogg Vorbis writer and served from memory, and a sound
// manager on OpenAL's loopback device whose output the tests read back.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <AL/al.h>

#include "memory_files.h"
#include "sound_system/sound_manager.h"
#include "sound_writer.h"

namespace soundtest {

inline soundgen::SoundRecipe recipe(const std::string& kind, int channels, int frames, float frequency = 440.0f,
                                    float amplitude = 0.5f) {
    soundgen::SoundRecipe r;
    r.kind = kind;
    r.channels = channels;
    r.frames = frames;
    r.frequency = frequency;
    r.amplitude = amplitude;
    return r;
}

// A memory file system that serves sounds by logical name.
class SoundFiles {
public:
    void add(const std::string& name, const soundgen::SoundRecipe& r) { addBytes(name, soundgen::encodeOggVorbis(r)); }
    void addBytes(const std::string& name, const std::string& bytes) {
        mFiles.add("sounds/" + name + ".ogg", bytes, name.c_str());
    }
    testfiles::MemoryFileSystem& files() { return mFiles; }

private:
    testfiles::MemoryFileSystem mFiles;
};

// Switches the device to loopback for the scope (44100 Hz 16-bit stereo).
class LoopbackDevice {
public:
    static constexpr int kRate = 44100;
    LoopbackDevice() : mSaved(QN::SoundDevice::getOptions()) {
        QN::SoundDeviceOptions options;
        options.loopback = true;
        options.loopbackRate = kRate;
        QN::SoundDevice::setOptions(options);
    }
    ~LoopbackDevice() { QN::SoundDevice::setOptions(mSaved); }

private:
    QN::SoundDeviceOptions mSaved;
};

// Renders frames of stereo output; returns the interleaved samples.
inline std::vector<int16_t> render(QN::SoundManager& manager, int frames) {
    std::vector<int16_t> samples(static_cast<size_t>(frames) * 2);
    manager.getDevice().renderSamples(samples.data(), frames);
    return samples;
}

// The gain the manager gave a handle's OpenAL source.
inline float sourceGain(QN::SoundManager& manager, int handle) {
    ALfloat gain = -1.0f;
    alGetSourcef(manager.getSource(handle)->mName, AL_GAIN, &gain);
    return gain;
}

// Root mean square of the left channel, 0..1.
inline double level(const std::vector<int16_t>& samples) {
    double sum = 0.0;
    size_t count = 0;
    for (size_t i = 0; i < samples.size(); i += 2, ++count) sum += double(samples[i]) * samples[i];
    return count == 0 ? 0.0 : std::sqrt(sum / double(count)) / 32768.0;
}

}  // namespace soundtest

namespace soundtest {

// The left channel's amplitude at one frequency (Goertzel), 0..1 for a full-scale sine.
inline double toneLevel(const std::vector<int16_t>& samples, double frequency, int rate = LoopbackDevice::kRate) {
    const size_t count = samples.size() / 2;
    if (count == 0) return 0.0;
    const double w = 2.0 * 3.14159265358979 * frequency / rate;
    const double coefficient = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = 0; i < count; ++i) {
        const double s0 = samples[i * 2] / 32768.0 + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    return 2.0 * std::sqrt(std::max(power, 0.0)) / double(count);
}

}  // namespace soundtest
