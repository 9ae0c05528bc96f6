/*
 * Delivers game messages synchronously to registered listeners, in the order they were added. The
 * listener and the dispatcher point at each other, and whichever is destroyed first clears the
 * other's link. Handlers may add or remove listeners during a dispatch: removal then leaves a null
 * slot, swept out when the outermost dispatch ends.
 */
#include "game_message_dispatcher.h"

#include <algorithm>

namespace HOG {

GameMessageListener::~GameMessageListener() {
    if (mDispatcher != nullptr) mDispatcher->removeListener(this);
}

void GameMessageListener::sendMessage(const GameMessage& message) {
    if (mDispatcher != nullptr) mDispatcher->dispatchMessage(message);
}

GameMessageDispatcher::~GameMessageDispatcher() {
    for (GameMessageListener* listener : mListeners) {
        if (listener != nullptr) listener->mDispatcher = nullptr;
    }
}

void GameMessageDispatcher::addListener(GameMessageListener* listener) {
    if (listener == nullptr) return;
    if (std::find(mListeners.begin(), mListeners.end(), listener) != mListeners.end()) return;
    // A listener belongs to one dispatcher at a time, so joining this one leaves the former.
    if (listener->mDispatcher != nullptr && listener->mDispatcher != this) {
        listener->mDispatcher->removeListener(listener);
    }
    mListeners.push_back(listener);
    listener->mDispatcher = this;
}

void GameMessageDispatcher::removeListener(GameMessageListener* listener) {
    if (listener == nullptr) return;
    auto it = std::find(mListeners.begin(), mListeners.end(), listener);
    if (it == mListeners.end()) return;
    // A dispatch under way walks the vector by index: keep the places until it ends.
    if (mDispatchDepth > 0) {
        *it = nullptr;
    } else {
        mListeners.erase(it);
    }
    listener->mDispatcher = nullptr;
}

void GameMessageDispatcher::dispatchMessage(const GameMessage& message) {
    // Counts nesting, since a handler may send a message itself. An inner dispatch brings the
    // depth from 2 to 1 and leaves the null slots for the outer loop.
    ++mDispatchDepth;
    // Listeners added by a handler are told too: the size is read again each time.
    for (size_t i = 0; i < mListeners.size(); ++i) {
        // Copied out because a handler that adds listeners may reallocate the vector.
        GameMessageListener* listener = mListeners[i];
        if (listener == nullptr || listener == message.sender) continue;
        listener->onMessage(message);
    }
    if (--mDispatchDepth == 0) {
        mListeners.erase(std::remove(mListeners.begin(), mListeners.end(), nullptr), mListeners.end());
    }
}

size_t GameMessageDispatcher::getListenerCount() const {
    // Slots emptied during a dispatch are not counted.
    return static_cast<size_t>(std::count_if(mListeners.begin(), mListeners.end(),
                                             [](const GameMessageListener* l) { return l != nullptr; }));
}

}  // namespace HOG
