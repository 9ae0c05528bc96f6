#pragma once

// The save games kept in tests/game/core/fixtures, gzip-compressed (a save game is mostly
// empty pool blocks): one the demo wrote in the gallery with the coin found, and a copy
// with one byte changed. The demo save play test writes them again when
// QN_WRITE_SAVE_FIXTURES is set.

#include <zlib.h>

#include <string>

namespace savetest {

inline std::string fixturePath(const char* name) {
    return std::string(QN_TEST_SOURCE_DIR) + "/tests/game/core/fixtures/" + name;
}
constexpr const char* kDemoGallerySave = "demo_gallery.sav.gz";
constexpr const char* kDemoGalleryDamagedSave = "demo_gallery_damaged.sav.gz";

// Empty when the file cannot be read.
inline std::string readCompressed(const std::string& path) {
    std::string bytes;
    gzFile in = gzopen(path.c_str(), "rb");
    if (in == nullptr) return bytes;
    char block[65536];
    int got = 0;
    while ((got = gzread(in, block, sizeof(block))) > 0) bytes.append(block, static_cast<size_t>(got));
    gzclose(in);
    return bytes;
}

inline bool writeCompressed(const std::string& path, const std::string& bytes) {
    gzFile out = gzopen(path.c_str(), "wb9");
    if (out == nullptr) return false;
    const bool written =
        gzwrite(out, bytes.data(), static_cast<unsigned>(bytes.size())) == static_cast<int>(bytes.size());
    return gzclose(out) == Z_OK && written;
}

}  // namespace savetest
