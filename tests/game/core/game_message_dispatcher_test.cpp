// Game messages: who is told (the sender never, a null sender reaches all), nested
// sends, and listeners that come and go while a message is on its way.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game_message_dispatcher.h"

namespace {

using HOG::GameMessage;
using HOG::GameMessageDispatcher;
using HOG::GameMessageListener;

using Heard = std::vector<std::string>;

// Writes "<name>:<type>" for each message and runs its reaction, if any.
class Listener : public GameMessageListener {
public:
    // heard is borrowed and must outlive the listener, because onMessage writes through it
    // unchecked.
    Listener(std::string name, Heard* heard) : mName(std::move(name)), mHeard(heard) {}
    void onMessage(const GameMessage& message) override {
        // Recorded before the reaction runs, so the lines of a nested send come after the line of
        // the message that caused it.
        mHeard->push_back(mName + ":" + std::to_string(message.type));
        // A copy: the reaction may destroy this listener.
        auto react = reaction;
        // An empty function must be skipped, as calling one throws. No member may be touched after
        // this call, since the reaction may have destroyed the listener.
        if (react) react(message);
    }
    std::function<void(const GameMessage&)> reaction;

private:
    std::string mName;
    Heard* mHeard;
};

// The order of the members matters: they are destroyed in reverse, so the listeners go first,
// while the dispatcher they are registered with still exists.
class GameMessageTest : public ::testing::Test {
public:  // the table's reactions reach in through a reference
    // The index in listeners is the order of registration, which the table below relies on. The
    // returned pointer survives growth of the vector, because the vector moves the unique_ptrs and
    // not the listeners.
    Listener* make(const char* name) {
        listeners.push_back(std::make_unique<Listener>(name, &heard));
        dispatcher.addListener(listeners.back().get());
        return listeners.back().get();
    }
    Heard heard;
    GameMessageDispatcher dispatcher;
    std::vector<std::unique_ptr<Listener>> listeners;
};

TEST_F(GameMessageTest, SenderIsSkippedAndNullSenderReachesEveryone) {
    Listener* game = make("game");
    make("inventory");
    make("hud");
    game->sendMessage(GameMessage(HOG::GMT_ACTIVE_ITEM_CLEARED, game));
    EXPECT_EQ(heard, (Heard{"inventory:4", "hud:4"}));
    heard.clear();
    // The same listener makes the call, yet now it hears the message. The sender stored in the
    // message decides who is skipped, not the listener on which sendMessage is called.
    game->sendMessage(GameMessage(HOG::GMT_GAME_STARTED));
    EXPECT_EQ(heard, (Heard{"game:30", "inventory:30", "hud:30"}));
}

TEST_F(GameMessageTest, RegistrationIsOncePerListenerAndRemovalOfStrangersChangesNothing) {
    Listener* a = make("a");
    // If the second registration were kept, the count would be 2 and "a:31" would be heard twice.
    dispatcher.addListener(a);
    Listener stranger("stranger", &heard);
    dispatcher.removeListener(&stranger);
    EXPECT_EQ(dispatcher.getListenerCount(), 1u);
    dispatcher.dispatchMessage(GameMessage(HOG::GMT_MAP_OPENED));
    EXPECT_EQ(heard, (Heard{"a:31"}));
    // Unregistered, a listener's sends go nowhere.
    stranger.sendMessage(GameMessage(HOG::GMT_MAP_CLOSED));
    EXPECT_EQ(heard.size(), 1u);
    // Removal clears the listener's own pointer to the dispatcher as well as its place in the
    // list.
    dispatcher.removeListener(a);
    EXPECT_EQ(a->getDispatcher(), nullptr);
    EXPECT_EQ(dispatcher.getListenerCount(), 0u);
}

TEST_F(GameMessageTest, NestedSendsAreDeliveredAtOnce) {
    Listener* notebook = make("notebook");
    make("game");
    Listener* hud = make("hud");
    notebook->reaction = [notebook](const GameMessage& message) {
        if (message.type == HOG::GMT_VIEW_DEACTIVATED) notebook->sendMessage(GameMessage(HOG::GMT_NOTEBOOK_CLOSED, notebook));
    };
    hud->sendMessage(GameMessage(HOG::GMT_VIEW_DEACTIVATED, hud));
    // hud's message 20 reaches notebook first, whose reaction sends 13 to game and hud before 20
    // goes on to game. hud hears 13 but not 20, which is its own.
    EXPECT_EQ(heard, (Heard{"notebook:20", "game:13", "hud:13", "game:20"}));
}

// A handler changes the listener list; the table says who hears the one message.
TEST_F(GameMessageTest, ListenersAddedRemovedOrDestroyedDuringDispatch) {
    struct Case {
        const char* what;
        std::function<void(GameMessageTest&)> react;  // the first listener's reaction
        Heard expected;
    };
    const Case cases[] = {
        {"removes itself", [](GameMessageTest& t) { t.dispatcher.removeListener(t.listeners[0].get()); },
         {"a:1", "b:1", "c:1"}},
        {"removes the next", [](GameMessageTest& t) { t.dispatcher.removeListener(t.listeners[1].get()); },
         {"a:1", "c:1"}},
        {"destroys the last", [](GameMessageTest& t) { t.listeners[2].reset(); }, {"a:1", "b:1"}},
        {"destroys itself and the next", [](GameMessageTest& t) {
             t.listeners[1].reset();
             // It destroys its own listener last. The function being run is the copy taken in
             // onMessage, so it outlives its owner.
             t.listeners[0].reset();
         },
         {"a:1", "c:1"}},
        {"adds one", [](GameMessageTest& t) { t.make("d"); }, {"a:1", "b:1", "c:1", "d:1"}},
    };
    for (const Case& c : cases) {
        heard.clear();
        // Destroying the listeners of the previous case also takes them off the dispatcher, so
        // each case starts with an empty list.
        listeners.clear();
        // Limits the change to the first message. Without it, "adds one" would add a fifth
        // listener during the second message, and the sizes compared at the end would differ.
        bool done = false;
        make("a")->reaction = [this, &c, &done](const GameMessage&) {
            if (done) return;
            done = true;
            c.react(*this);
        };
        make("b");
        make("c");
        dispatcher.dispatchMessage(GameMessage::withText(HOG::GMT_ITEM_ADDED, "key"));
        EXPECT_EQ(heard, c.expected) << c.what;
        // The next message reaches exactly the listeners left.
        size_t alive = 0;
        // An entry may be null (destroyed) or present but unregistered (removed). "removes itself"
        // leaves three objects but counts 2.
        for (const auto& l : listeners) alive += l != nullptr && l->getDispatcher() == &dispatcher ? 1 : 0;
        EXPECT_EQ(dispatcher.getListenerCount(), alive) << c.what;
        heard.clear();
        dispatcher.dispatchMessage(GameMessage(HOG::GMT_MAP_CLOSED));
        EXPECT_EQ(heard.size(), alive) << c.what;
    }
}

TEST_F(GameMessageTest, DispatcherGoneBeforeItsListenersLeavesThemUnregistered) {
    auto early = std::make_unique<GameMessageDispatcher>();
    Listener late("late", &heard);
    early->addListener(&late);
    // The dispatcher has to clear the pointer in each listener as it goes, or the send below would
    // go through a dangling one.
    early.reset();
    EXPECT_EQ(late.getDispatcher(), nullptr);
    late.sendMessage(GameMessage(HOG::GMT_MAP_OPENED));
    EXPECT_TRUE(heard.empty());
}

TEST(GameMessage, TextKeepsSixtyThreeCharactersAndItsEnd) {
    // 63 is the longest text that fits whole, with text[63] left for the terminator. The 80
    // characters are cut to the same 63.
    const std::string name63(63, 'n');
    const std::string name80(80, 'x');
    const GameMessage exact = GameMessage::withText(HOG::GMT_ITEM_ADDED, name63.c_str());
    EXPECT_EQ(std::string(exact.text), name63);
    const GameMessage longer = GameMessage::withText(HOG::GMT_ITEM_ADDED, name80.c_str());
    EXPECT_EQ(std::string(longer.text), name80.substr(0, 63));
    EXPECT_EQ(longer.text[63], '\0');
    int item = 0;
    const GameMessage toPanel = GameMessage::itemToPanel(12.5f, -3.0f, &item);
    EXPECT_EQ(toPanel.type, HOG::GMT_ITEM_TO_PANEL);
    EXPECT_EQ(toPanel.object, &item);
    EXPECT_FLOAT_EQ(toPanel.x, 12.5f);
    EXPECT_EQ(toPanel.sender, nullptr);
}

}  // namespace
