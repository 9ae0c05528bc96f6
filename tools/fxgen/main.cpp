// Writes one of the demo's particle effect files:
//   fxgen NAME OUTPUT
// NAME is an effect the tool builds (fxgen --list prints them).
#include <cstdio>
#include <fstream>
#include <string>

#include "demo_effects.h"
#include "foundation/object_factory.h"
#include "particles/particle_system.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: fxgen NAME OUTPUT | fxgen --list\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--list") {
        for (const std::string& name : fxgen::effectNames()) std::printf("%s\n", name.c_str());
        return 0;
    }
    if (argc != 3) return usage();
    // The system registers the emitter and affector classes whose names the file carries.
    QN::ObjectFactory factory;
    QN::ParticleSystem system;
    const std::string text = fxgen::writeEffect(argv[1]);
    if (text.empty()) {
        std::fprintf(stderr, "fxgen: no effect named %s\n", argv[1]);
        return usage();
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "fxgen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
