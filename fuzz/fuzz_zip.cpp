// Feeds arbitrary bytes to the zip reader as "data.zip", then opens the names its
// central directory claims to hold and reads each through the whole-file reader.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "content_io/file_system.h"
#include "fuzz_target.h"
#include "memory_descriptor.h"
#include "content_io/zip_reader.h"

namespace {

// Names as the directory records give them (signature, then the name after 46 bytes).
std::vector<std::string> claimedNames(const uint8_t* data, size_t size) {
    std::vector<std::string> names = {"/a.txt"};
    for (size_t at = 0; at + 46 <= size && names.size() < 16; ++at) {
        if (std::memcmp(data + at, "PK\x01\x02", 4) != 0) continue;
        const size_t length = data[at + 28] | (static_cast<size_t>(data[at + 29]) << 8);
        if (at + 46 + length > size) break;
        names.push_back("/" + std::string(reinterpret_cast<const char*>(data + at + 46), length));
    }
    return names;
}

}  // namespace

QN_FUZZ_TARGET(zip, data, size) {
    const int descriptor = fuzzfiles::descriptorWith(data, size, "fuzz_zip");
    if (descriptor < 0) return 0;
    {
        QN::ZipReader reader(fuzzfiles::pathOf(descriptor));
        for (const std::string& name : claimedNames(data, size)) {
            std::unique_ptr<QN::File> file(reader.open(name.c_str()));
            if (!file) continue;
            QN::WholeFile whole;
            QN::FileSystem::readWhole(*file, name.c_str(), whole);
        }
    }
    close(descriptor);
    return 0;
}
