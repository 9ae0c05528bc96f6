// Loading the views database: "views_xml" parsed, every view and trigger built in the
// pools, "views_lua" run and the neighbours linked, as a new game and a loaded save do.
#include <benchmark/benchmark.h>

#include <string>

#include "game_state/view_factory.h"
#include "view_world_fixture.h"
#include "xml_test_files.h"

namespace {

// Three generated files go into an in-memory file set under the names the factory loads, and each
// iteration times one whole loadViews call on the same factory. The text is built before the loop,
// so its cost stays out of the result, while the two counters are read from the factory
// afterwards.
std::string entry(const char* key, const std::string& value) { return std::string("<") + key + " v=\"" + value + "\"/>"; }

// count views of eight triggers each, a handler pair per view and two neighbours each.
void addWorld(xmltest::XmlEnvironment& files, int count) {
    std::string views = "<?xml version=\"1.0\"?><root><views>";
    std::string neighbours = "<?xml version=\"1.0\"?><root><views>";
    std::string script;
    for (int v = 0; v < count; ++v) {
        const std::string name = "view" + std::to_string(v);
        views += "<v" + std::to_string(v) + ">" + entry("name", name) + entry("id", std::to_string(v)) +
                 entry("sceneFile", name + "_xml") + "<size v0=\"1024\" v1=\"768\"/><areaTriggers>";
        // Types wrap at six, so a view's eight triggers have types 0 to 5, then 0 and 1.
        for (int t = 0; t < 8; ++t) {
            views += "<v" + std::to_string(t) + ">" + entry("type", std::to_string(t % 6)) +
                     entry("triggerID", std::to_string(t)) + entry("enabled", "1") +
                     "<center v0=\"100\" v1=\"200\"/><size v0=\"40\" v1=\"30\"/>" + entry("targetLocation", "view0") +
                     "</v" + std::to_string(t) + ">";
        }
        views += "</areaTriggers></v" + std::to_string(v) + ">";
        // The neighbours form a ring. Adding count before the modulo keeps the index from going
        // negative: with 16 views, view0 gets view1 and view15.
        neighbours += "<v" + std::to_string(v) + ">" + entry("name", name) + "<neighbors><v0>" +
                      entry("name", "view" + std::to_string((v + 1) % count)) + "</v0><v1>" +
                      entry("name", "view" + std::to_string((v + count - 1) % count)) + "</v1></neighbors></v" +
                      std::to_string(v) + ">";
        // Empty bodies mean that running the script only defines functions, one per view index.
        script += "function __Generated_L" + std::to_string(v) + "_onActivate() end\n";
    }
    // Both documents stay open until here, where the closing tags are added.
    files.addFile("views_xml", views + "</views></root>");
    files.addFile("view_neighbors_xml", neighbours + "</views></root>");
    files.addFile("views_lua", script);
}

void BM_ViewFactoryLoadViews(benchmark::State& state) {
    xmltest::XmlEnvironment files;
    addWorld(files, static_cast<int>(state.range(0)));
    viewfixture::LuaViewHost host;
    HOG::ViewFactory factory;
    // The trigger classes must be set before loadViews builds triggers from them.
    viewfixture::setAllTriggerClasses<viewfixture::PlainTrigger>(factory);
    for (auto _ : state) benchmark::DoNotOptimize(factory.loadViews());
    state.counters["views"] = static_cast<double>(factory.getViews().size());
    state.counters["triggers"] = static_cast<double>(factory.getTriggers().size());
}
BENCHMARK(BM_ViewFactoryLoadViews)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

}  // namespace
