// Loading a 200 KB data-reader file and reading every key, against pugixml parsing the same
// bytes alone.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "foundation/engine_allocators.h"
#include "content_io/file_system.h"
#include "memory_files.h"
#include "foundation/log_system.h"
#include "data_readers/xml_data_reader.h"

namespace {

// One generated document feeds both benchmarks, so their bytes per second can be compared
// directly. The first goes through the file system and the data reader and fetches six values per
// entry; the second only copies and parses the text, giving a floor for the first.
constexpr int kEntries = 1250;

std::string buildFile() {
    std::string xml = "<?xml version=\"1.0\"?>\n<root>\n<items>\n";
    // The longest line, with a four-digit index, takes 167 characters. snprintf would silently cut
    // a longer one and lose its closing tag.
    char line[256];
    for (int i = 0; i < kEntries; ++i) {
        std::snprintf(line, sizeof(line),
                      "<v%i><name v=\"item_%i\"/><count v=\"%i\"/><speed v=\"%i.25\"/><pos v0=\"%i\" v1=\"-%i\"/>"
                      "<area v0=\"1\" v1=\"2\" v2=\"3\" v3=\"4\"/><tint r=\"1\" g=\"2\" b=\"3\" a=\"4\"/></v%i>\n",
                      i, i, i, i, i, i, i);
        xml += line;
    }
    xml += "</items>\n</root>\n";
    return xml;
}

const std::string& fileBytes() {
    // Built on the first call and kept until exit, so the pointer handed to the file reader stays
    // valid.
    static const std::string bytes = buildFile();
    return bytes;
}


void XmlDataReaderLoadAndReadAll(benchmark::State& state) {
    QN::LogSystem logSystem;
    QN::EngineAllocators allocators;
    allocators.createAllocators();
    QN::FileSystem fileSystem;
    fileSystem.addReader(new testfiles::StringFileReader("/__bench__/items.xml", &fileBytes()));
    // The path must match the one given to the reader above, since the name resolves through it.
    fileSystem.setPath("bench_items_xml", "/__bench__/items.xml", "default");
    for (auto _ : state) {
        // A new reader per iteration puts its construction and teardown in the measured time as
        // well.
        QN::XmlDataReader reader;
        reader.load("bench_items_xml", "default");
        reader.openTable("items");
        long sum = 0;
        std::string name;
        int count;
        float speed;
        QN::Vector2<float> pos;
        QN::Rect area;
        QN::Color tint;
        // The reads pass only a key, not the iterator, so they rely on the iteration moving the
        // reader's own position.
        for (auto it = reader.begin(); it != reader.end(); ++it) {
            reader.getString("name", &name);
            reader.getInt("count", &count);
            reader.getFloat("speed", &speed);
            reader.getVector2("pos", &pos);
            reader.getRect("area", &area);
            reader.getColor("tint", &tint);
            sum += count + static_cast<long>(name.size());
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fileBytes().size()));
}
BENCHMARK(XmlDataReaderLoadAndReadAll)->Unit(benchmark::kMicrosecond);

void PugixmlParseOnly(benchmark::State& state) {
    std::vector<char> buffer(fileBytes().size());
    for (auto _ : state) {
        // Parsing in place overwrites the buffer, so each iteration needs a fresh copy, and that
        // copy is timed too.
        std::memcpy(buffer.data(), fileBytes().data(), buffer.size());
        pugi::xml_document document;
        pugi::xml_parse_result result = document.load_buffer_inplace(buffer.data(), buffer.size());
        benchmark::DoNotOptimize(result.status);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fileBytes().size()));
}
BENCHMARK(PugixmlParseOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
