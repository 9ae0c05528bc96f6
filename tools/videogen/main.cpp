// videogen OUTPUT KIND WIDTH HEIGHT FPS FRAMES [CHROMA [Y U V]]
// Writes one Ogg Theora clip (see VideoRecipe for the kinds).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "video_writer.h"

int main(int argc, char** argv) {
    if (argc < 7 || argc == 9 || argc == 10 || argc > 11) {
        std::fprintf(stderr, "usage: videogen OUTPUT KIND WIDTH HEIGHT FPS FRAMES [CHROMA [Y U V]]\n");
        return 2;
    }
    videogen::VideoRecipe recipe;
    recipe.kind = argv[2];
    recipe.width = std::atoi(argv[3]);
    recipe.height = std::atoi(argv[4]);
    recipe.fpsNumerator = std::atoi(argv[5]);
    recipe.frames = std::atoi(argv[6]);
    if (argc > 7) recipe.chroma = std::atoi(argv[7]);
    if (argc > 10) {
        recipe.flat.y = static_cast<unsigned char>(std::atoi(argv[8]));
        recipe.flat.u = static_cast<unsigned char>(std::atoi(argv[9]));
        recipe.flat.v = static_cast<unsigned char>(std::atoi(argv[10]));
    }
    recipe.comments.push_back("TITLE=" + std::string(argv[2]));
    if (!videogen::writeOggTheora(argv[1], recipe)) {
        std::fprintf(stderr, "videogen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
