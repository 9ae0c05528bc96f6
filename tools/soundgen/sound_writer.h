#pragma once

#include <string>

namespace soundgen {

// What to synthesise: a waveform kind with its frequency and amplitude (0..1).
struct SoundRecipe {
    // "tone" (a sine), "silence", "clicks" (short bursts every quarter second),
    // "ambience" (soft noise under a slow swell), "music" (a loop of notes),
    // "blips" (a voice-like sequence of short gliding tones).
    std::string kind = "tone";
    int channels = 1;
    int rate = 44100;
    int frames = 8192;
    float frequency = 440.0f;
    float amplitude = 0.5f;
};

// The recipe's sound as an Ogg Vorbis file, with exactly recipe.frames sample frames;
// empty for a recipe it cannot make.
std::string encodeOggVorbis(const SoundRecipe& recipe);
bool writeOggVorbis(const std::string& path, const SoundRecipe& recipe);

}  // namespace soundgen
