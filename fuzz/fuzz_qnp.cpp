// Feeds arbitrary bytes to the package archive reader as "data.qnp", then opens the
// names its table claims to hold and reads them from a few positions.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_target.h"
#include "memory_descriptor.h"
#include "content_io/qnp_hash_table.h"
#include "content_io/qnp_reader.h"

QN_FUZZ_TARGET(qnp, data, size) {
    // An archive that says it holds no file is a fatal error by design.
    if (size >= QN::kQNPHeaderSize && QN::readU32LE(data + 8) == 0) return 0;
    const int descriptor = fuzzfiles::descriptorWith(data, size, "fuzz_qnp");
    if (descriptor < 0) return 0;
    {
        QN::QNPReader reader(fuzzfiles::pathOf(descriptor));
        std::vector<std::string> names = {"/a", ""};
        for (size_t i = 0; i < 16; ++i) {
            size_t at = QN::kQNPHeaderSize + i * QN::kQNPEntrySize;
            if (at >= size) break;
            size_t length = strnlen(reinterpret_cast<const char*>(data + at), std::min(QN::kQNPNameSize, size - at));
            names.emplace_back(reinterpret_cast<const char*>(data + at), length);
        }
        char buffer[512];
        for (const std::string& name : names) {
            std::unique_ptr<QN::File> file(reader.open(name.c_str()));
            if (!file) continue;
            auto* seekable = static_cast<QN::SeekableFile*>(file.get());
            const int32_t fileSize = file->getSize();
            for (int32_t position : {0, fileSize / 2, fileSize - 1, fileSize, -1}) {
                seekable->seek(position);
                int32_t total = 0;
                int32_t got;
                while (total < (1 << 16) && (got = file->read(buffer, sizeof(buffer))) > 0) total += got;
            }
            file->close();
        }
    }
    close(descriptor);
    return 0;
}
