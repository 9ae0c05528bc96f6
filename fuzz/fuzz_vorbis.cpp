// Feeds arbitrary bytes to the Vorbis reader through its memory callbacks and decodes
// every block it claims to have, as a sound's blocks would be.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz_target.h"
#include "sound_system/vorbis_stream.h"

QN_FUZZ_TARGET(vorbis, data, size) {
    if (size > (1u << 20)) return 0;
    std::unique_ptr<char[]> bytes(new char[size + 1]);
    if (size > 0) std::memcpy(bytes.get(), data, size);
    QN::VorbisStream stream;
    if (!stream.openMemory(std::move(bytes), static_cast<int32_t>(size))) return 0;
    const int channels = stream.getChannels();
    if (channels != 1 && channels != 2) return 0;
    std::vector<char> block(8192 * 2 * 2);
    const int32_t total = stream.getTotalFrames();
    // A claimed length is not trusted: a few blocks from the start and the end suffice.
    for (int start = 0, n = 0; start >= 0 && start < total && n < 4; start += 8192, ++n)
        stream.decode(block.data(), start, 8192);
    if (total > 8192) stream.decode(block.data(), (total - 1) / 8192 * 8192, 8192);
    return 0;
}
