#pragma once

#include <cstddef>
#include <vector>

#include "game_message.h"

namespace HOG {

class GameMessageDispatcher;

// Anything that wants game messages. A listener leaves its dispatcher when destroyed.
class GameMessageListener {
public:
    GameMessageListener() = default;
    virtual ~GameMessageListener();
    GameMessageListener(const GameMessageListener&) = delete;
    GameMessageListener& operator=(const GameMessageListener&) = delete;

    virtual void onMessage(const GameMessage& /*message*/) {}

    // Through this listener's dispatcher; nothing while it is not registered.
    void sendMessage(const GameMessage& message);

    GameMessageDispatcher* getDispatcher() const { return mDispatcher; }

private:
    friend class GameMessageDispatcher;
    GameMessageDispatcher* mDispatcher = nullptr;
};

// Hands each message synchronously to the registered listeners in registration order.
// Handlers may send further messages (dispatched at once, nested) and may add, remove or
// destroy listeners while a message is on its way.
class GameMessageDispatcher {
public:
    GameMessageDispatcher() = default;
    // Listeners still registered are told they no longer have a dispatcher.
    virtual ~GameMessageDispatcher();
    GameMessageDispatcher(const GameMessageDispatcher&) = delete;
    GameMessageDispatcher& operator=(const GameMessageDispatcher&) = delete;

    void reserve(size_t count) { mListeners.reserve(count); }
    // Once per listener; a listener registered elsewhere moves here.
    void addListener(GameMessageListener* listener);
    void removeListener(GameMessageListener* listener);
    void dispatchMessage(const GameMessage& message);

    size_t getListenerCount() const;

private:
    // Null entries are listeners removed during a dispatch; they go when it ends.
    std::vector<GameMessageListener*> mListeners;
    int mDispatchDepth = 0;
};

}  // namespace HOG
