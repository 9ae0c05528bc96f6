#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

#include "foundation/function.h"

namespace HOG {

class View;

// What the task lists ask of the game: whether it is busy, and the top view with its
// activity. The game implements it.
class GameTaskGate {
public:
    virtual ~GameTaskGate() = default;
    virtual bool isBusy() const = 0;
    // Read under the view-stack lock; null when no view is open.
    virtual View* getTopView() = 0;
    virtual bool isViewActive(const View* view) const = 0;
};

namespace detail {

// Task texts are copied when the task is built and freed with it, so a task never keeps
// a pointer into a caller's (or a Lua) string.
inline const char* copyTaskArgument(const char* text) {
    if (text == nullptr) return nullptr;
    const size_t size = std::strlen(text) + 1;
    char* copy = new char[size];
    std::memcpy(copy, text, size);
    return copy;
}
template <typename A>
A&& copyTaskArgument(A&& value) {
    return std::forward<A>(value);
}
inline void freeTaskArgument(const char* text) { delete[] text; }
template <typename A>
void freeTaskArgument(const A&) {}

template <typename T, typename... A>
struct TaskShape;
template <typename T>
struct TaskShape<T> {
    using type = QN::Function<T>;
};
template <typename T, typename A1>
struct TaskShape<T, A1> {
    using type = QN::Function1<A1, T>;
};
template <typename T, typename A1, typename A2>
struct TaskShape<T, A1, A2> {
    using type = QN::Function2<A1, A2, T>;
};
template <typename T, typename A1, typename A2, typename A3>
struct TaskShape<T, A1, A2, A3> {
    using type = QN::Function3<A1, A2, A3, T>;
};
template <typename T, typename A1, typename A2, typename A3, typename A4>
struct TaskShape<T, A1, A2, A3, A4> {
    using type = QN::Function4<A1, A2, A3, A4, T>;
};

// A bound call as queued: it frees the texts it was given.
template <typename Shape, bool kHasArguments>
class QueuedTask final : public Shape {
public:
    using Shape::Shape;
    ~QueuedTask() override {
        if constexpr (kHasArguments) {
            std::apply([](const auto&... stored) { (freeTaskArgument(stored), ...); }, this->getStored());
        }
    }
};

}  // namespace detail

// Deferred world changes: bound calls built in the slots of a fixed pool and kept in two
// lists, the immediate one (run while the game is busy too) and the deferred one (run
// only while it is not). Both wait while the top view is not active.
class GameTaskManager {
public:
    static constexpr int kPoolSlots = 512;
    static constexpr int kListSize = 256;
    // Every queued shape must fit; the pool is never saved, so the slot may be as large
    // as the largest shape on this platform needs.
    static constexpr size_t kSlotSize = 128;
    static constexpr size_t kSlotAlign = alignof(std::max_align_t);

    explicit GameTaskManager(GameTaskGate* gate = nullptr);
    ~GameTaskManager();
    GameTaskManager(const GameTaskManager&) = delete;
    GameTaskManager& operator=(const GameTaskManager&) = delete;

    // A free slot, or null (with a warning) when the pool is exhausted.
    void* allocTask();
    void freeTask(void* slot);

    // A member function with its arguments; null when no slot was free (nothing queued).
    template <typename T, typename... P, typename... Args>
    QN::IFunction* queueCall(T* object, void (T::*member)(P...), Args&&... args) {
        static_assert(sizeof...(P) == sizeof...(Args), "one argument per parameter");
        using Task = detail::QueuedTask<typename detail::TaskShape<T, P...>::type, (sizeof...(P) > 0)>;
        checkFits<Task>();
        void* slot = allocTask();
        if (slot == nullptr) return nullptr;
        return queue(new (slot) Task(object, member, detail::copyTaskArgument(std::decay_t<P>(std::forward<Args>(args)))...));
    }

    // A free function with its arguments.
    template <typename... P, typename... Args>
    QN::IFunction* queueCall(void (*freeFunction)(P...), Args&&... args) {
        static_assert(sizeof...(P) == sizeof...(Args), "one argument per parameter");
        using Task = detail::QueuedTask<typename detail::TaskShape<QN::Dummy, P...>::type, (sizeof...(P) > 0)>;
        checkFits<Task>();
        void* slot = allocTask();
        if (slot == nullptr) return nullptr;
        return queue(new (slot) Task(freeFunction, detail::copyTaskArgument(std::decay_t<P>(std::forward<Args>(args)))...));
    }

    void addTask(QN::IFunction* task);
    void addImmediateTask(QN::IFunction* task);

    // The per-frame run: the immediate list, then the deferred list unless busy.
    void update();
    // Everything now, with no checks.
    void runAll();
    // Drops every queued task.
    void clear();

    int getFreeCount() const { return mFreeCount; }
    int getTaskCount() const { return mDeferred.count; }
    int getImmediateTaskCount() const { return mImmediate.count; }

private:
    // Only tasks waiting to run: a run takes each task out before calling it, so a clear
    // or a run from inside a task never meets it or one already run.
    struct TaskList {
        QN::IFunction* tasks[kListSize] = {};
        int32_t count = 0;
        // A task of this list runs with others waiting behind it: what it queues goes to the
        // front and runs next (while the last one runs it is appended instead).
        bool queueInFront = false;
    };

    template <typename Task>
    static constexpr void checkFits() {
        static_assert(sizeof(Task) <= kSlotSize, "a queued call must fit its task slot");
        static_assert(alignof(Task) <= kSlotAlign, "a queued call must fit its task slot's alignment");
    }

    QN::IFunction* queue(QN::IFunction* task);
    void add(TaskList& list, QN::IFunction* task);
    void runList(TaskList& list, View* topView, bool ignoreBusy, bool ignoreAll);
    void destroyTask(QN::IFunction* task);
    void destroyAll(TaskList& list);
    bool isBusy() const { return mGate != nullptr && mGate->isBusy(); }

    GameTaskGate* mGate;
    // Slot memory; a free slot's first 32-bit word holds the next free slot's index.
    unsigned char* mSlots = nullptr;
    int32_t mFreeHead = -1;
    int32_t mFreeCount = 0;
    TaskList mDeferred;
    TaskList mImmediate;
};

}  // namespace HOG
