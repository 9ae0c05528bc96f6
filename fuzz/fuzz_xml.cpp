// Feeds arbitrary bytes to the XML data reader through the file system and walks every
// element with every getter, table and list iteration.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <pugixml.hpp>

#include "foundation/engine_allocators.h"
#include "content_io/file_system.h"
#include "fuzz_target.h"
#include "foundation/log_system.h"
#include "memory_files.h"
#include "data_readers/xml_data_reader.h"
#include "xml_fuzz_input.h"

namespace {

std::string gInput;

void walk(QN::XmlDataReader& reader, pugi::xml_node node, int depth) {
    if (depth > 32) return;
    std::string s;
    bool b;
    float f;
    int i;
    unsigned int u;
    QN::Vector2<float> v;
    QN::Rect r;
    QN::Color c;
    reader.getString(&s);
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        const char* key = child.name();
        reader.getString(key, &s);
        reader.getBool(key, &b);
        reader.getFloat(key, &f);
        reader.getInt(key, &i);
        reader.getUnsigned(key, &u);
        reader.getVector2(key, &v);
        reader.getRect(key, &r);
        reader.getColor(key, &c);
        reader.getColor(key, &c, false);
        if (!reader.openTable(key)) continue;
        walk(reader, node.child(key), depth + 1);
        for (auto it = reader.begin(); it != reader.end(); ++it) {
            reader.getString(&s);
            reader.getRect("v", &r);
            if (depth % 2 == 0) break;  // leave some loops early
        }
        reader.closeTable();
    }
}

struct Environment {
    Environment() {
        allocators.createAllocators();
        fileSystem.addReader(new testfiles::StringFileReader("/__fuzz_input__.xml", &gInput));
        fileSystem.setPath("fuzz_xml", "/__fuzz_input__.xml", "default");
    }
    QN::LogSystem logSystem;
    QN::EngineAllocators allocators;
    QN::FileSystem fileSystem;
};

}  // namespace

QN_FUZZ_TARGET(xml, data, size) {
    static Environment* environment = new Environment;
    (void)environment;
    std::string copy;
    pugi::xml_document check;
    if (!fuzzxml::readerTakes(data, size, copy, check)) return 0;

    gInput.assign(reinterpret_cast<const char*>(data), size);
    QN::XmlDataReader reader;
    if (!reader.load("fuzz_xml", "default")) return 0;
    walk(reader, check.child("root"), 0);
    reader.resetToRoot();
    return 0;
}
