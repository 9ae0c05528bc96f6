// soundgen OUTPUT KIND CHANNELS RATE FRAMES [FREQUENCY [AMPLITUDE]]
// Writes one synthesised Ogg Vorbis file (see SoundRecipe for the kinds).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sound_writer.h"

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: soundgen OUTPUT KIND CHANNELS RATE FRAMES [FREQUENCY [AMPLITUDE]]\n");
        return 2;
    }
    soundgen::SoundRecipe recipe;
    recipe.kind = argv[2];
    recipe.channels = std::atoi(argv[3]);
    recipe.rate = std::atoi(argv[4]);
    recipe.frames = std::atoi(argv[5]);
    if (argc > 6) recipe.frequency = static_cast<float>(std::atof(argv[6]));
    if (argc > 7) recipe.amplitude = static_cast<float>(std::atof(argv[7]));
    if (!soundgen::writeOggVorbis(argv[1], recipe)) {
        std::fprintf(stderr, "soundgen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
