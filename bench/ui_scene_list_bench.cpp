// A scene list of 250 items built from its UI script and scene files, swept along its
// axis past both ends for 600 frames: each frame moves "#list", updates the whole scene
// and runs the glide back into range.
#include <benchmark/benchmark.h>

#include <string>

#include "foundation/lex_binder.h"
#include "foundation/timer_manager.h"
#include "memory_files.h"
#include "ui/ui_controller.h"
#include "ui/ui_manager.h"
#include "ui/ui_scene_list.h"

namespace {

constexpr int kItems = 250;
constexpr int kFrames = 600;

const char* const kListScene =
    R"(<Scene><Object name="#list"><markers><marker><name>#indent:6</name></marker>)"
    R"(<marker><name>#outside:40</name></marker></markers></Object>)"
    R"(<Object name="#mask"><Parameters scaleX="4" scaleY="8" Enable="1"/></Object></Scene>)";

// A row with a button, a caption and an icon, each with its state changes.
const char* const kRowScene =
    R"(<Scene><Object name="body"><Parameters Enable="1"/><Childs>)"
    R"(<Object name="#btn:buy"><Parameters Enable="1"/><markers><marker><name>regular</name></marker>)"
    R"(<marker><name>regular>select</name></marker><marker><name>select>pressed</name></marker></markers></Object>)"
    R"(<Object name="#text:price"><Parameters Enable="1"/></Object>)"
    R"(<Object name="#icon:goods"><Parameters Enable="1"/></Object>)"
    R"(</Childs></Object><markers><marker><name>#size:240/48</name></marker></markers></Scene>)";

std::string windowScript() {
    std::string items;
    for (int i = 0; i < kItems; ++i) items += "{ scene = \"row_scene\", id = \"row" + std::to_string(i) + "\" },\n";
    return "window = { id = \"win\", class = \"UIWidget\", modal = 0, initialState = \"onIdle\",\n"
           "  states = { { id = \"onIdle\", propertyChanges = { { target = \"win\", property = \"transparency\", "
           "value = 1 } } } },\n"
           "  childs = { { id = \"list\", class = \"UISceneList\", scene = \"list_scene\", orient = \"vert\", "
           "scrolling = 3, items = {\n" +
           items + "} } } }\n";
}

void BM_SceneListOf250ItemsScrolledFor600Frames(benchmark::State& state) {
    testfiles::MemoryFileSystem files;
    QN::LexBindedFunctionManager binders;
    QN::TimerManager timer;
    QN::UIManager ui;
    files.add("/list.xml", kListScene, "list_scene");
    files.add("/row.xml", kRowScene, "row_scene");
    files.add("/ui/list_ui.lua", windowScript(), "list_ui");
    QN::UIWidget* window = ui.loadUI("list_ui", "window", nullptr, "default");
    auto* list = static_cast<QN::UISceneList*>(window->findChild("list"));
    auto* controller = static_cast<QN::UIPCController*>(ui.getController());
    controller->setPointer(QN::Vector2<float>(100, 100), false);
    const float low = list->getMinimumScroll() - 40.0f;
    for (auto _ : state) {
        for (int frame = 0; frame < kFrames; ++frame) {
            // Every 100th frame pulls the list 40 units past an end, so the glide back runs too.
            const float sweep = static_cast<float>(frame % 100) / 99.0f;
            if (frame % 100 == 0)
                list->setListOffset(frame % 200 == 0 ? 40.0f : low);
            else if (!list->isCorrecting())
                list->setListOffset(low * sweep);
            window->update(1.0f / 60.0f);
        }
        benchmark::DoNotOptimize(list->getListOffset());
    }
    state.counters["items"] = static_cast<double>(list->getItems().size());
    state.counters["frames"] = kFrames;
    ui.destroyWidget(window);
    ui.update();
}
BENCHMARK(BM_SceneListOf250ItemsScrolledFor600Frames)->Unit(benchmark::kMillisecond);

}  // namespace
