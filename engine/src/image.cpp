/*
 * Gives image readers their file access: opening with a fatal report on a missing file, reading
 * across short reads, and comparing a file's first bytes with a magic.
 */
#include "image.h"

#include <cstring>
#include <memory>

#include "fatal_error.h"
#include "file_system.h"
#include "log_system.h"

namespace QN::image_detail {

File* openOrDie(const char* name, const char* package, const char* source, int line) {
    File* file = FileSystem::getInstance()->open(name, package);
    if (file == nullptr) {
        reportAssert("QN", formatString("ERROR: file '%s' not found in package '%s'", name, package), source,
                     line);
    }
    // The caller owns the returned file; fileStartsWith hands it to a unique_ptr.
    return file;
}

int32_t readFully(File* file, void* buffer, int32_t count) {
    int32_t total = 0;
    auto* out = static_cast<uint8_t*>(buffer);
    while (total < count) {
        int32_t got = file->read(out + total, count - total);
        // End of data and errors both end the loop, so callers must compare the total with the
        // count they asked for.
        if (got <= 0) break;
        total += got;
    }
    return total;
}

bool fileStartsWith(const char* name, const char* package, const uint8_t* magic, int32_t count,
                    const char* source, int line) {
    std::unique_ptr<File> file(openOrDie(name, package, source, line));
    uint8_t head[16] = {};
    if (count > static_cast<int32_t>(sizeof(head))) return false;
    const bool match = readFully(file.get(), head, count) == count && std::memcmp(head, magic, count) == 0;
    file->close();
    return match;
}

}  // namespace QN::image_detail
