#pragma once

#include <vector>

#include "foundation/singleton.h"

namespace QN {

// An engine event broadcast to listeners.
struct Notification {
    enum Code {
        kRenderDeviceReset = 1,
        kApplicationActivated = 2,
        kApplicationDeactivated = 3,
    };

    explicit Notification(int notificationCode) : code(notificationCode) {}

    int code;
};

class INotificationListener {
public:
    virtual ~INotificationListener() = default;
    virtual void onNotification(const Notification& notification) = 0;
};

// Broadcasts notifications to listeners it does not own.
class NotificationDispatcher {
public:
    NotificationDispatcher() = default;
    virtual ~NotificationDispatcher() = default;

    // Calls every listener in list order, on the calling thread.
    void notify(const Notification& notification);

protected:
    std::vector<INotificationListener*> mListeners;
};

// The engine's dispatcher: created before every other manager, destroyed after them all.
class EngineNotificationDispatcher : public NotificationDispatcher,
                                     public Singleton<EngineNotificationDispatcher> {
public:
    // Creates the dispatcher unless one exists.
    static void createInstance();
    // Deletes the dispatcher, which clears the instance.
    static void destroy();
};

}  // namespace QN
