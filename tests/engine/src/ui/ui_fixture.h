#pragma once

// A UI manager over UI scripts served from memory, with a frame clock the test advances
// and a recording script command "record".

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/config_manager.h"
#include "input/input_manager.h"
#include "foundation/lex_binder.h"
#include "log_capture.h"
#include "memory_files.h"
#include "scripted_input_source.h"
#include "foundation/timer_manager.h"
#include "ui/ui_controller.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace uitest {

inline int64_t& fakeTicks() {
    static int64_t ticks = 0;
    return ticks;
}
inline int64_t fakeRead() { return fakeTicks(); }
inline int64_t fakeFrequency() { return 1000000; }

// What the "record" command was called with, in order.
struct Recorder {
    std::vector<std::string> calls;
    void record(const std::string& argument) { calls.push_back(argument); }
};

class UITest : public ::testing::Test {
protected:
    void SetUp() override {
        mFiles.add("/config.lua",
                   "config = { platforms = { { name = \"pc\", directories = {}, resolution = { 800, 600 } } }, "
                   "currentPlatform = \"pc\" }");
        mConfig = std::make_unique<QN::ConfigManager>();
        QN::setWindowClientSizeSource(&mWidth, &mHeight);
        mBinders = std::make_unique<QN::LexBindedFunctionManager>();
        mBinders->registerFunction("record",
                                   new QN::LexBinder1<const std::string&, Recorder>(&mRecorder, &Recorder::record));
        mTimer = std::make_unique<QN::TimerManager>(QN::CounterSource{&fakeRead, &fakeFrequency});
        mUI = std::make_unique<QN::UIManager>();
    }
    void TearDown() override {
        mUI.reset();
        mInput.reset();
        mTimer.reset();
        mBinders.reset();
        QN::setWindowClientSizeSource(nullptr, nullptr);
        mConfig.reset();
    }

    void addScript(const std::string& name, const std::string& text) {
        mFiles.add("/ui/" + name + ".lua", text, name.c_str());
    }
    QN::UIWidget* load(const std::string& script, const std::string& table, QN::UIWidget* parent = nullptr) {
        return mUI->loadUI(script, table, parent, "default");
    }
    // A one-table script "name_ui" holding `window = <text>`, loaded.
    QN::UIWidget* loadWindow(const std::string& text, const std::string& name = "test_ui") {
        addScript(name, "window = " + text);
        return load(name, "window");
    }
    QN::UIPCController* controller() { return static_cast<QN::UIPCController*>(mUI->getController()); }
    // One delivery with the pointer at (x, y).
    int deliver(uint32_t code, float x, float y, bool down = false) {
        controller()->setPointer(QN::Vector2<float>(x, y), down);
        if (code == QN::kUIEventLeftPressed) controller()->setPressPosition(QN::Vector2<float>(x, y));
        controller()->dispatchEvent(code);
        return controller()->getConsumed();
    }
    // Input through the input manager's devices, polled by the next frame.
    void useScriptedInput() {
        mInput = std::make_unique<QN::InputManager>(nullptr, &mSource);
        mInput->initDevices();
    }
    // One frame: the clock advances by dt, the input is polled, the UI updates.
    void frame(float dt = 0.05f) {
        fakeTicks() += static_cast<int64_t>(dt * 1000000.0f);
        mTimer->update();
        if (mInput) mInput->update();
        mUI->update();
    }

    testfiles::MemoryFileSystem mFiles;
    std::unique_ptr<QN::ConfigManager> mConfig;
    int32_t mWidth = 800;
    int32_t mHeight = 600;
    std::unique_ptr<QN::LexBindedFunctionManager> mBinders;
    Recorder mRecorder;
    std::unique_ptr<QN::TimerManager> mTimer;
    ScriptedInputSource mSource;
    std::unique_ptr<QN::InputManager> mInput;
    std::unique_ptr<QN::UIManager> mUI;
};

}  // namespace uitest
