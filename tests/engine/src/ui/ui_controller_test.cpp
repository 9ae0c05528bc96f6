// The UI controller: one event per frame from the input devices, delivery through the
// trees (reachability, capture, hover, children first), the consumed word, the pause and
// the queued commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/function.h"
#include "ui/callback_list.h"
#include "ui/ui_button.h"
#include "ui_fixture.h"
#include "ui/ui_state.h"

namespace {

using QN::UIWidget;
using QN::Vector2;

// A window that records every code its handler sees and answers `answer`.
class RecordingWidget : public UIWidget {
public:
    // The box covers (0, 0) to (100, 100) unless a test moves it, so a pointer at (10, 10) hits
    // each recording widget, nested or stacked.
    RecordingWidget(const std::string& name, UIWidget* parent, int answer = 0) : UIWidget(name, parent), mAnswer(answer) {
        setSize({100, 100});
    }
    // The base handler is not called, so these widgets only record. The answer is fixed per
    // widget, which lets a test see whose answers reached the final result.
    int processMessage(uint32_t code) override {
        codes.push_back(code);
        order.push_back(mName);
        if (mLog != nullptr) mLog->push_back(mName);
        return mAnswer;
    }
    std::vector<uint32_t> codes;
    std::vector<std::string> order;
    // Not owned. Pointing several widgets at one vector gives the order of calls across them,
    // which the separate order vectors cannot show.
    std::vector<std::string>* mLog = nullptr;

private:
    int mAnswer;
};

class UIControllerTest : public uitest::UITest {
protected:
    // A window added later lies on top of the earlier ones, and it is modal unless the test calls
    // setModal(false).
    RecordingWidget* window(const std::string& name, int answer = 0) {
        auto* w = new RecordingWidget(name, nullptr, answer);
        mUI->addWindow(w);
        return w;
    }
};

// The rows show the priority: left button, key press, key release, held key, wheel. The low 16
// bits carry the event and the high bits the key, so 4 | (66u << 16) is a press of key 66.
TEST_F(UIControllerTest, OneEventPerFrameByPriority) {
    useScriptedInput();
    RecordingWidget* w = window("w");
    struct Step {
        bool left;
        std::vector<int> keys;
        int wheel;
        uint32_t code;  // 0: nothing reaches the handler
    };
    // The rows depend on each other, since a press or release is a difference from the frame
    // before. Key 65 goes down in the first row behind the button events and is still tracked, so
    // the fourth row reports it as held (5) and not as pressed (4). In the fifth row the release
    // of 65 gives way to the press of 66.
    const Step steps[] = {
        {true, {65}, 0, 1},                         // a press hides the key press of the same frame
        {true, {65}, 0, 2},
        {false, {65}, 0, 3},
        {false, {65}, 1, 5 | (65u << 16)},          // the key was never seen as pressed
        {false, {66, 67}, 0, 4 | (66u << 16)},      // the lowest key pressed
        {false, {67}, 0, 6 | (66u << 16)},          // a release before a held key
        {false, {67}, -1, 5 | (67u << 16)},
        {false, {}, 1, 6 | (67u << 16)},
        {false, {}, 1, 7},
        {false, {}, -1, 8},
        {false, {}, 0, 0},
    };
    mSource.frame.x = 10;
    mSource.frame.y = 10;
    for (const Step& s : steps) {
        // Emptied for each step, so the comparison below also fails if a frame delivers two
        // events.
        w->codes.clear();
        mSource.frame.button0 = s.left;
        mSource.frame.keys = s.keys;
        mSource.frame.wheel = s.wheel;
        frame();
        if (s.code == 0) {
            EXPECT_TRUE(w->codes.empty());
        } else {
            EXPECT_EQ(w->codes, std::vector<uint32_t>{s.code}) << s.code;
        }
    }
    // The right button moves the press position without an event of its own.
    mSource.frame.button1 = true;
    mSource.frame.x = 30;
    frame();
    EXPECT_TRUE(w->codes.empty());
    EXPECT_EQ(controller()->getPressPosition(), Vector2<float>(30, 10));
}

// Windows from scripts, with idle, select and press states to watch.
const char* const kButtons = R"(
    panel = { id = "panel", class = "UIWidget", initialState = "onIdle", modal = 0, customClientRect = { 0, 0, 800, 600 },
        states = { { id = "onIdle", propertyChanges = { { target = "panel", property = "transparency", value = 1 } } } },
        childs = {
            { id = "outer", class = "UIButton", customClientRect = { 0, 0, 100, 100 },
              childs = { { id = "inner", class = "UIButton", position = { 10, 10 }, customClientRect = { 0, 0, 20, 20 } } } },
            { id = "plain", class = "UIButton", position = { 200, 0 }, customClientRect = { 0, 0, 50, 50 },
              states = {
                { id = "onIdle", propertyChanges = { { target = "plain", property = "transparency", value = 1 } } },
                { id = "onSelect", propertyChanges = { { target = "plain", property = "transparency", value = 0.9 } } },
                { id = "onPress", propertyChanges = { { target = "plain", property = "transparency", value = 0.8 } } } },
              events = { { element = "plain", slot = "clicked", command = "record:plain" } } } } }
    dialog = { id = "dialog", class = "UIWidget", position = { 500, 500 }, customClientRect = { 0, 0, 10, 10 },
        states = { { id = "onIdle", propertyChanges = { { target = "dialog", property = "transparency", value = 1 } } } } }
)";

// Adds scripted windows to the controller tests. The panel spans 800 x 600 and is not modal;
// "plain" covers x 200 to 250 and y 0 to 50, so x 210 is on it and x 400 is on the panel alone.
class UIDispatchTest : public UIControllerTest {
protected:
    void SetUp() override {
        // The base SetUp has to run first, because the script and the window are loaded into what
        // it creates.
        UIControllerTest::SetUp();
        addScript("buttons_ui", kButtons);
        mPanel = load("buttons_ui", "panel");
        // The cast is valid only while the script gives "plain" the class UIButton; nothing checks
        // it at run time.
        mPlain = static_cast<QN::UIButton*>(mPanel->findChild("plain"));
    }
    UIWidget* mPanel = nullptr;
    QN::UIButton* mPlain = nullptr;
};

// Code 0 stands for a frame without input. It is still delivered, since the hover must follow the
// pointer, but the answer stays 0 as nothing was consumed.
TEST_F(UIDispatchTest, HoverFollowsThePointerWithNoInput) {
    EXPECT_EQ(deliver(0, 210, 10), 0);
    EXPECT_TRUE(mPlain->isHovered());
    EXPECT_EQ(mPlain->getCurrentStateName(), "onSelect");
    EXPECT_EQ(deliver(0, 210, 10), 0);
    EXPECT_EQ(mPlain->getCurrentStateName(), "onSelect");
    EXPECT_EQ(deliver(0, 400, 10), 0);
    EXPECT_FALSE(mPlain->isHovered());
    EXPECT_EQ(mPlain->getCurrentStateName(), "onIdle");
}

// The press itself only selects the button; the first held frame takes the capture and shows
// onPress. The captured button keeps that look with the pointer at 400. A release there ends the
// capture without a click and leaves onSelect until the next frame without input restores onIdle.
// A press that began outside never captures, even when the pointer moves on.
TEST_F(UIDispatchTest, PressMoveOffAndReleaseSequences) {
    struct Step {
        uint32_t code;
        float x;
        const char* state;
        bool captured;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        size_t clicks;
    };
    const Case cases[] = {
        {"click", {{1, 210, "onSelect", false}, {2, 210, "onPress", true}, {3, 210, "onSelect", false}}, 1},
        {"press, move off, release",
         {{1, 210, "onSelect", false}, {2, 210, "onPress", true}, {2, 400, "onPress", true}, {3, 400, "onSelect", false},
          {0, 400, "onIdle", false}},
         0},
        {"press outside, move on, release",
         {{1, 400, "onIdle", false}, {2, 210, "onSelect", false}, {3, 210, "onSelect", false}}, 0},
    };
    for (const Case& c : cases) {
        mRecorder.calls.clear();
        // Brings the pointer to an empty part of the panel, so each case starts with the button
        // idle and not hovered.
        deliver(0, 600, 300);
        for (const Step& s : c.steps) {
            deliver(s.code, s.x, 10, s.code == 1 || s.code == 2);
            EXPECT_EQ(mPlain->getCurrentStateName(), s.state) << c.what << " code " << s.code;
            EXPECT_EQ(mUI->getCapturedWidget() == mPlain, s.captured) << c.what << " code " << s.code;
        }
        // The click is counted through the script's "record:plain" command. The release is the
        // last step of the first case, so its command has run by the end of that same delivery.
        EXPECT_EQ(mRecorder.calls.size(), c.clicks) << c.what;
    }
}

// The inner button covers 10 to 30 on both axes and lies within the outer one, so (15, 15) hits
// both. Only the inner one may take the capture, and with it the click.
TEST_F(UIDispatchTest, NestedButtonsClickOnlyTheInnerOne) {
    std::vector<std::string> clicks;
    struct Click {
        std::vector<std::string>* log;
        std::string name;
        void run() { log->push_back(name); }
    };
    Click inner{&clicks, "inner"};
    Click outer{&clicks, "outer"};
    // The callback keeps the address of a local object, so the click must come while this test
    // body is still running.
    mPanel->findChild("inner")->connect("clicked", new QN::Function<Click>(&inner, &Click::run));
    mPanel->findChild("outer")->connect("clicked", new QN::Function<Click>(&outer, &Click::run));
    EXPECT_EQ(deliver(1, 15, 15, true), 1);
    deliver(2, 15, 15, true);
    EXPECT_EQ(mUI->getCapturedWidget(), mPanel->findChild("inner"));
    EXPECT_EQ(deliver(3, 15, 15), 1);
    EXPECT_EQ(clicks, std::vector<std::string>{"inner"});
}

// The dialog covers only 10 x 10 units at (500, 500), far from the pointer. It still blocks the
// panel because it is modal: what counts is being on top, not being hit.
TEST_F(UIDispatchTest, AModalWindowOnTopBlocksTheWindowsBelow) {
    UIWidget* dialog = load("buttons_ui", "dialog");
    dialog->showForcibly();
    EXPECT_EQ(deliver(0, 210, 10), 0);
    EXPECT_FALSE(mPlain->isHovered());
    EXPECT_EQ(deliver(1, 210, 10, true), 0);
    deliver(2, 210, 10, true);
    EXPECT_EQ(mUI->getCapturedWidget(), nullptr);
    // Hiding is enough to lift the block: the same press now reaches the button and is consumed.
    dialog->hideForcibly();
    EXPECT_EQ(deliver(1, 210, 10, true), 1);
    EXPECT_TRUE(mPlain->isHovered());
}

TEST_F(UIDispatchTest, ThePauseFreezesHoverClicksAndQueuedCommands) {
    EXPECT_EQ(deliver(1, 210, 10, true), 1);
    // The click only queues the command. The pause is set before the next delivery, so the command
    // has to wait in the queue.
    mPlain->click();
    controller()->setPaused(true);
    // A stale answer would have the game ignore its input during the whole pause.
    EXPECT_EQ(deliver(0, 400, 10), 0);
    EXPECT_TRUE(mPlain->isHovered());
    deliver(2, 210, 10, true);
    EXPECT_EQ(mUI->getCapturedWidget(), nullptr);
    EXPECT_TRUE(mRecorder.calls.empty());
    controller()->setPaused(false);
    // The first delivery after the pause catches up on both: the hover moves to the current
    // pointer and the waiting command runs once.
    deliver(0, 400, 10);
    EXPECT_FALSE(mPlain->isHovered());
    EXPECT_EQ(mRecorder.calls, std::vector<std::string>{"plain"});
}

TEST_F(UIControllerTest, CaptureSendsEverythingToTheCapturedWidget) {
    RecordingWidget* w = window("w");
    auto* kid = new RecordingWidget("kid", nullptr);
    w->addChild(kid);
    RecordingWidget* other = window("other");
    other->setModal(false);
    struct Case {
        bool exclusive;
        size_t kidCodes;
    };
    // An exclusive capture keeps the event from the captured widget's children; a shared one lets
    // the child see it too. In both cases the window on top gets nothing.
    for (const Case& c : {Case{true, 0u}, Case{false, 1u}}) {
        w->codes.clear();
        kid->codes.clear();
        other->codes.clear();
        mUI->takeCapture(w, c.exclusive);
        // Over all three; the window on top is passed over.
        deliver(1, 10, 10, true);
        EXPECT_EQ(w->codes, std::vector<uint32_t>{1});
        EXPECT_EQ(kid->codes.size(), c.kidCodes) << c.exclusive;
        EXPECT_TRUE(other->codes.empty());
    }
    // Wherever the pointer is.
    deliver(3, 5000, 5000);
    EXPECT_EQ(w->codes.back(), 3u);
    EXPECT_TRUE(other->codes.empty());
}

// The answers 1, 4 and 2 use separate bits, so 1 | 4 | 2 = 7 proves that each one was kept. The
// parent is asked even though its children have already answered.
TEST_F(UIControllerTest, ChildrenAnswerBeforeTheirParentAndAnswersAreOred) {
    std::vector<std::string> order;
    RecordingWidget* w = window("parent", 2);
    auto* first = new RecordingWidget("first", nullptr, 1);
    auto* second = new RecordingWidget("second", nullptr, 4);
    w->addChild(first);
    w->addChild(second);
    for (RecordingWidget* r : {w, first, second}) r->mLog = &order;
    EXPECT_EQ(deliver(1, 10, 10, true), 7);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "parent"}));
}

TEST_F(UIControllerTest, KeysReachOnlyEnabledShownWidgets) {
    RecordingWidget* w = window("w");
    auto* enabled = new RecordingWidget("enabled", nullptr);
    auto* disabled = new RecordingWidget("disabled", nullptr);
    auto* hidden = new RecordingWidget("hidden", nullptr);
    auto* clipped = new RecordingWidget("clipped", nullptr);
    for (RecordingWidget* r : {enabled, disabled, hidden, clipped}) w->addChild(r);
    disabled->disable();
    // A widget whose one state is "onHide" counts as hidden.
    hidden->addState("onHide", new QN::UIState("onHide"));
    // This clip does not touch the widget's own 100 x 100 box, so nothing of it shows and it gets
    // no keys, although it is enabled.
    clipped->setClipRect(QN::Rect(500, 500, 600, 600));
    // The pointer is nowhere near: keys do not need it.
    deliver(QN::makeKeyEvent(QN::kUIEventKeyPressed, 13), 3000, 3000);
    const uint32_t key = 4 | (13u << 16);
    EXPECT_EQ(w->codes, std::vector<uint32_t>{key});
    EXPECT_EQ(enabled->codes, std::vector<uint32_t>{key});
    EXPECT_TRUE(disabled->codes.empty());
    EXPECT_TRUE(hidden->codes.empty());
    EXPECT_TRUE(clipped->codes.empty());
}

// A command queued during a pass waits for the next one. If the pass went on until the queue was
// empty, this command would keep it running for ever.
TEST_F(UIControllerTest, ACommandThatQueuesItselfRunsOncePerPass) {
    QN::CallbackList list;
    struct Again {
        QN::UIManager* ui;
        QN::CallbackList* list;
        int runs = 0;
        void run() {
            ++runs;
            ui->queueCommand(list);
        }
    } again{mUI.get(), &list};
    list.add(new QN::Function<Again>(&again, &Again::run));
    mUI->queueCommand(&list);
    controller()->runQueuedCommands();
    EXPECT_EQ(again.runs, 1);
    controller()->runQueuedCommands();
    EXPECT_EQ(again.runs, 2);
    // The second run has queued the list again, and the list is a local that dies before the
    // manager. It must leave the queue, or the manager would keep a pointer to a dead object.
    mUI->forgetCommand(&list);
    EXPECT_EQ(mUI->getQueuedCommandCount(), 0u);
}

TEST(CallbackListTest, DuplicatesClearAndOrder) {
    std::vector<int> calls;
    struct Push {
        std::vector<int>* calls;
        int value;
        void run() { calls->push_back(value); }
    };
    Push one{&calls, 1}, two{&calls, 2};
    QN::CallbackList list;
    auto* first = new QN::Function<Push>(&one, &Push::run);
    list.add(first);
    // Adding the same pointer twice keeps one entry, so with the second callback the size is 2 and
    // invoke() calls the first only once.
    list.add(first);
    list.add(new QN::Function<Push>(&two, &Push::run));
    EXPECT_EQ(list.size(), 2u);
    list.invoke();
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    // A cleared list can be used again: afterwards only the callback added after the clear runs.
    list.clear();
    list.add(new QN::Function<Push>(&two, &Push::run));
    calls.clear();
    list.invoke();
    EXPECT_EQ(calls, std::vector<int>{2});
}

}  // namespace
