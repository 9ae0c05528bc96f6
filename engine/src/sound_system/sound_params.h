/*
 * Plain data that carries a file name and playback settings into SoundResource, which takes group,
 * volume and looping as given but raises a negative priority to zero.
 */
#pragma once

#include <string>

namespace QN {

enum SoundGroup { kSoundGroupSounds = 0, kSoundGroupMusic = 1, kSoundGroupAmbient = 2 };

// The request to load a sound.
struct SoundParams {
    SoundParams() = default;
    SoundParams(std::string name, int group, float volume, bool looped, int priority)
        : name(std::move(name)), group(group), volume(volume), looped(looped), priority(priority) {}

    std::string name;
    int group = kSoundGroupSounds;
    float volume = 1.0f;
    bool looped = false;
    int priority = 0;
};

}  // namespace QN
