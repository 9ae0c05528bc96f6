// Picking the trigger under the pointer in a view with many triggers: every frame's
// hover over a busy view walks the whole list.
#include <benchmark/benchmark.h>

#include <string>

#include "game.h"
#include "game_state/view.h"
#include "game_state/view_factory.h"
#include "view_world_fixture.h"
#include "xml_test_files.h"

namespace {

// A generated view is loaded through the factory once, outside the timing, and then asked to
// process one pointer position per iteration. The pointer moves on a fixed pattern, so runs are
// repeatable.
std::string entry(const char* key, const std::string& value) { return std::string("<") + key + " v=\"" + value + "\"/>"; }

// One view of count plain triggers on a 20-column grid, overlapping their neighbours.
void addView(xmltest::XmlEnvironment& files, int count) {
    std::string views = "<?xml version=\"1.0\"?><root><views><v0>" + entry("name", "busy") + entry("id", "1") +
                        "<areaTriggers>";
    for (int t = 0; t < count; ++t) {
        // Centres are 60 apart and boxes 90 wide, so adjacent boxes overlap by 30. Trigger 21
        // lands at 90, 90.
        const int x = 30 + (t % 20) * 60;
        const int y = 30 + (t / 20) * 60;
        views += "<v" + std::to_string(t) + ">" + entry("type", "0") + entry("triggerID", std::to_string(t)) +
                 entry("enabled", "1") + "<center v0=\"" + std::to_string(x) + "\" v1=\"" + std::to_string(y) +
                 "\"/><size v0=\"90\" v1=\"90\"/></v" + std::to_string(t) + ">";
    }
    files.addFile("views_xml", views + "</areaTriggers></v0></views></root>");
    files.addFile("views_lua", "");
}

void BM_ViewInputPicking(benchmark::State& state) {
    xmltest::XmlEnvironment files;
    addView(files, static_cast<int>(state.range(0)));
    viewfixture::LuaViewHost host;
    HOG::ViewFactory factory;
    // The host is given the factory before loadViews runs.
    host.factory = &factory;
    viewfixture::setAllTriggerClasses<viewfixture::PlainTrigger>(factory);
    factory.loadViews();
    HOG::View* view = factory.getViews()[0];
    view->load();
    HOG::InputSnapshot input;
    input.valid = 1;
    int frame = 0;
    for (auto _ : state) {
        // Steps of 37 and 53 share no factor with 1200 and 600, so the pointer visits each column
        // and row instead of a short cycle. With 200 triggers the centres reach 1170, 570, which
        // keeps it over the grid.
        input.pointerX = (frame * 37) % 1200;
        input.pointerY = (frame * 53) % 600;
        ++frame;
        benchmark::DoNotOptimize(view->processInput(input));
    }
    state.counters["triggers"] = static_cast<double>(view->getTriggers().size());
}
BENCHMARK(BM_ViewInputPicking)->Arg(200);

}  // namespace
