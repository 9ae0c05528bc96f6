/*
 * Covers notification delivery and the life of the engine's dispatcher singleton. A recording
 * listener writes its id and the received code into a log shared by the listeners, so one vector
 * shows who was told what and in which order. The engine dispatcher is tested without listeners,
 * for creation, repeated creation, destruction and use after destruction.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "fatal_test.h"
#include "foundation/notification.h"

namespace {

class RecordingListener : public QN::INotificationListener {
public:
    RecordingListener(std::vector<int>* log, int id) : mLog(log), mId(id) {}
    void onNotification(const QN::Notification& notification) override {
        // Packs both facts into one number: listener 2 receiving code 1 logs 21.
        mLog->push_back(mId * 10 + notification.code);
    }

private:
    // Not owned; the log has to outlive the listener.
    std::vector<int>* mLog;
    int mId;
};

// The engine adds no listener; a test dispatcher reaches the list directly.
class TestDispatcher : public QN::NotificationDispatcher {
public:
    void add(QN::INotificationListener* listener) { mListeners.push_back(listener); }
};

TEST(NotificationDispatcher, NotifiesListenersInOrderSynchronously) {
    std::vector<int> log;
    RecordingListener first(&log, 1), second(&log, 2);
    TestDispatcher dispatcher;
    dispatcher.add(&first);
    dispatcher.add(&second);
    dispatcher.notify(QN::Notification(QN::Notification::kApplicationActivated));
    dispatcher.notify(QN::Notification(QN::Notification::kRenderDeviceReset));
    // Both listeners get the first notification (code 2: 12, 22) before the second is sent (code
    // 1: 11, 21). The log is complete as soon as notify returns, so no waiting is needed.
    EXPECT_EQ(log, (std::vector<int>{12, 22, 11, 21}));
}

TEST(EngineNotificationDispatcher, CreatedOnceAndDestroyed) {
    ASSERT_EQ(QN::EngineNotificationDispatcher::getInstancePtr(), nullptr);
    QN::EngineNotificationDispatcher::createInstance();
    QN::EngineNotificationDispatcher* dispatcher = QN::EngineNotificationDispatcher::getInstance();
    QN::EngineNotificationDispatcher::createInstance();
    // The second createInstance kept the existing object, so pointers taken earlier stay valid.
    EXPECT_EQ(QN::EngineNotificationDispatcher::getInstance(), dispatcher);

    // No listener: every post has no effect.
    for (int code = 1; code <= 3; ++code) dispatcher->notify(QN::Notification(code));

    QN::EngineNotificationDispatcher::destroy();
    EXPECT_EQ(QN::EngineNotificationDispatcher::getInstancePtr(), nullptr);
    QN::EngineNotificationDispatcher::destroy();  // nothing left to delete
}

TEST(EngineNotificationDispatcherDeathTest, PostAfterDestructionIsFatal) {
    QN::EngineNotificationDispatcher::createInstance();
    QN::EngineNotificationDispatcher::destroy();
    // The failure comes from getInstance, before notify could run on a null pointer.
    QN_EXPECT_FATAL({ QN::EngineNotificationDispatcher::getInstance()->notify(QN::Notification(2)); },
                    "Singleton not initialized: class QN::EngineNotificationDispatcher");
}

}  // namespace
