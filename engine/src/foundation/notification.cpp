/*
 * Delivers notifications synchronously and manages the engine dispatcher's single instance.
 */
#include "foundation/notification.h"

namespace QN {

void NotificationDispatcher::notify(const Notification& notification) {
    // A listener must not change mListeners during its callback, as that could invalidate this
    // loop's iterators.
    for (INotificationListener* listener : mListeners) listener->onNotification(notification);
}

void EngineNotificationDispatcher::createInstance() {
    if (getInstancePtr() == nullptr) new EngineNotificationDispatcher();
}

void EngineNotificationDispatcher::destroy() { delete getInstancePtr(); }

}  // namespace QN
