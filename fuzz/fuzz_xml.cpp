// Feeds arbitrary bytes to the XML data reader through the file system and walks every
// element with every getter, table and list iteration.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <pugixml.hpp>

#include "data_readers/xml_data_reader.h"
#include "fuzz_target.h"
#include "shared_getters.h"
#include "xml_fuzz_input.h"

namespace {

// Must outlive each run, because the environment made once in the target keeps a pointer to it.
std::string gInput;

// The reader's open table and node go down together, so each table opened here is closed before
// the next sibling.
void walk(QN::XmlDataReader& reader, pugi::xml_node node, int depth) {
    if (depth > 32) return;
    std::string s;
    QN::Rect r;
    QN::Color c;
    reader.getString(&s);
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        // Text nodes have an empty name, so the getters are also asked for the key "".
        const char* key = child.name();
        fuzzreader::readEveryForm(reader, key);
        reader.getColor(key, &c, false);
        if (!reader.openTable(key)) continue;
        walk(reader, node.child(key), depth + 1);
        for (auto it = reader.begin(); it != reader.end(); ++it) {
            reader.getString(&s);
            reader.getRect("v", &r);
            // Depth 0 stops after one entry and depth 1 runs to the end, so closeTable also meets
            // unfinished iterations.
            if (depth % 2 == 0) break;  // leave some loops early
        }
        reader.closeTable();
    }
}

}  // namespace

QN_FUZZ_TARGET(xml, data, size) {
    static auto* environment = new fuzzxml::SingleFileEnvironment("fuzz_xml", "/__fuzz_input__.xml", &gInput);
    (void)environment;
    // Declared before check, whose strings point into it.
    std::string copy;
    pugi::xml_document check;
    if (!fuzzxml::readerTakes(data, size, copy, check)) return 0;

    // Taken from data, since the in-place parse has altered copy.
    gInput.assign(reinterpret_cast<const char*>(data), size);
    QN::XmlDataReader reader;
    if (!reader.load("fuzz_xml", "default")) return 0;
    walk(reader, check.child("root"), 0);
    reader.resetToRoot();
    return 0;
}
