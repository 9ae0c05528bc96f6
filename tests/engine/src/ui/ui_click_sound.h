#pragma once

// The UI click sound on OpenAL's loopback device: whether a short tone was played since
// the last look.

#include <memory>

#include "memory_files.h"
#include "sound_fixture.h"
#include "sound_system/sound_manager.h"

namespace uitest {

class ClickSound {
public:
    // The file goes into files under the manager's default click sound name.
    explicit ClickSound(testfiles::MemoryFileSystem& files) {
        // 20 ms, shorter than one look, so each look hears only what was played since.
        files.add("/sounds/button_clicked_sound.ogg",
                  soundgen::encodeOggVorbis(soundtest::recipe("tone", 1, 441, 441.0f, 0.5f)), "button_clicked_sound");
        mSounds = std::make_unique<QN::SoundManager>();
    }
    bool ready() const { return mSounds->isInitialized(); }
    // Renders 100 ms of output and tells whether the tone was in it.
    bool played() { return soundtest::level(soundtest::render(*mSounds, 4410)) > 0.02; }

private:
    soundtest::LoopbackDevice mLoopback;
    std::unique_ptr<QN::SoundManager> mSounds;
};

}  // namespace uitest
