// Shared by the targets that feed XML files to the engine's readers: the file behind a
// name, and which inputs the readers take without ending the program by design.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <pugixml.hpp>

#include "foundation/engine_allocators.h"
#include "content_io/file_system.h"
#include "foundation/log_system.h"
#include "memory_files.h"

namespace fuzzxml {

// The engine pieces a reader needs, with one named file whose bytes are input's.
struct SingleFileEnvironment {
    SingleFileEnvironment(const char* name, const char* path, const std::string* input) {
        allocators.createAllocators();
        fileSystem.addReader(new testfiles::StringFileReader(path, input));
        fileSystem.setPath(name, path, "default");
    }
    QN::LogSystem logSystem;
    QN::EngineAllocators allocators;
    QN::FileSystem fileSystem;
};

// Larger than the arena and unparsable inputs are fatal in the reader. The check runs the
// same in-place parse the reader does (pugixml's copying parse can judge differently);
// parsed keeps the document, over copy's bytes, for the target to compare against.
inline bool readerTakes(const uint8_t* data, size_t size, std::string& copy, pugi::xml_document& parsed) {
    if (size > 1024 * 1024) return false;
    copy.assign(reinterpret_cast<const char*>(data), size);
    pugi::xml_parse_result result = parsed.load_buffer_inplace(&copy[0], size);
    return result || result.status == pugi::status_no_document_element;
}

// How many list entries "v0", "v1", ... follow each other from the first in list.
inline size_t countEntries(pugi::xml_node list) {
    size_t count = 0;
    while (list && list.child(("v" + std::to_string(count)).c_str())) ++count;
    return count;
}

}  // namespace fuzzxml
