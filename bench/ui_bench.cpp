// The UI toolkit without drawing: building a window of 200 widgets from its UI script,
// and one frame's input delivered to 20 shown windows of buttons.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "foundation/lex_binder.h"
#include "memory_files.h"
#include "foundation/timer_manager.h"
#include "ui/ui_controller.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace {

// A window of `rows` rows, each a panel holding a label and a button with a state and an
// event: 1 + rows * 4 widgets with the buttons' captions.
std::string windowScript(const std::string& name, int rows, int x) {
    std::string text = name + " = { id = \"" + name + "\", class = \"UIWidget\", position = { " + std::to_string(x) +
                       ", 0 }, modal = 0, initialState = \"onIdle\",\n"
                       "  states = { { id = \"onIdle\", propertyChanges = { { target = \"" + name +
                       "\", property = \"transparency\", value = 1 } } } },\n  childs = {\n";
    for (int i = 0; i < rows; ++i) {
        const std::string row = name + "_row" + std::to_string(i);
        text += "{ id = \"" + row + "\", class = \"UIWidget\", position = { 0, " + std::to_string(i * 20) +
                " }, childs = {\n"
                "  { id = \"" + row + "_label\", class = \"UILabel\", text = \"row\", size = { 60, 20 } },\n"
                "  { id = \"" + row + "_button\", class = \"UIButton\", position = { 60, 0 }, text = \"go\",\n"
                "    customClientRect = { 0, 0, 40, 20 },\n"
                "    states = { { id = \"onSelect\", propertyChanges = { { target = \"" + row +
                "_button\", property = \"transparency\", value = 0.8, duration = 0.1 } } } },\n"
                "    events = { { element = \"" + row + "_button\", slot = \"clicked\", command = \"show:" + name +
                "\" } } } } },\n";
    }
    return text + "} }\n";
}

struct UIBench {
    UIBench() { binders = new QN::LexBindedFunctionManager(); timer = new QN::TimerManager(); ui = new QN::UIManager(); }
    ~UIBench() {
        delete ui;
        delete timer;
        delete binders;
    }
    testfiles::MemoryFileSystem files;
    QN::LexBindedFunctionManager* binders;
    QN::TimerManager* timer;
    QN::UIManager* ui;
};

void BM_BuildWindowOf200Widgets(benchmark::State& state) {
    UIBench bench;
    bench.files.add("/ui/big.lua", windowScript("big", 50, 0), "big_ui");
    size_t widgets = 0;
    for (auto _ : state) {
        QN::UIWidget* window = bench.ui->loadUI("big_ui", "big", nullptr, "default");
        state.PauseTiming();
        std::vector<QN::UIWidget*> stack{window};
        widgets = 0;
        while (!stack.empty()) {
            QN::UIWidget* w = stack.back();
            stack.pop_back();
            ++widgets;
            stack.insert(stack.end(), w->getChildren().begin(), w->getChildren().end());
        }
        bench.ui->destroyWidget(window);
        bench.ui->update();
        state.ResumeTiming();
    }
    state.counters["widgets"] = static_cast<double>(widgets);
}
BENCHMARK(BM_BuildWindowOf200Widgets)->Unit(benchmark::kMicrosecond);

// The pointer moves from button to button of the windows' columns, which all overlap:
// hover states change in every window each frame; every third frame turns the wheel.
void BM_DispatchTo20ShownWindows(benchmark::State& state) {
    UIBench bench;
    for (int i = 0; i < 20; ++i) {
        const std::string name = "w" + std::to_string(i);
        bench.files.add("/ui/" + name + ".lua", windowScript(name, 10, i * 5), (name + "_ui").c_str());
        bench.ui->loadUI(name + "_ui", name, nullptr, "default");
    }
    auto* controller = static_cast<QN::UIPCController*>(bench.ui->getController());
    int frame = 0;
    for (auto _ : state) {
        const float y = static_cast<float>((frame % 10) * 20 + 5);
        controller->setPointer(QN::Vector2<float>(160, y), false);
        controller->dispatchEvent(frame % 3 == 0 ? QN::kUIEventWheelForward : QN::kUIEventNone);
        benchmark::DoNotOptimize(controller->getConsumed());
        ++frame;
    }
    state.counters["windows"] = static_cast<double>(bench.ui->getShownWindows().size());
}
BENCHMARK(BM_DispatchTo20ShownWindows)->Unit(benchmark::kMicrosecond);

}  // namespace
