// Feeds arbitrary bytes to a video surface as its file: the Ogg pages, the Theora headers
// and the first frames, decoded and converted as the decoding thread would.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_target.h"
#include "memory_files.h"
#include "video/video_surface.h"

QN_FUZZ_TARGET(theora, data, size) {
    if (size > (1u << 20)) return 0;
    QN::VideoSurface surface;
    if (surface.open(new testfiles::MemoryFile(std::string(reinterpret_cast<const char*>(data), size))) != 0) return 0;
    for (int i = 0; i < 16 && !surface.isFinished(); ++i) {
        surface.decodeFrame();
        surface.discardPendingFrame();
    }
    return 0;
}
