#pragma once

#include <tuple>
#include <type_traits>
#include <utility>

namespace QN {

// Object type of a callable bound to a free function; its object stays null.
class Dummy {};

// A deferred call. Owners delete it through the virtual destructor.
class IFunction {
public:
    virtual ~IFunction() = default;
    // Runs the call with default-constructed arguments.
    virtual void call() = 0;
    // Runs the call with the arguments stored in the callable.
    virtual void callBound() { call(); }
};

// A call with no argument: a member function on an object, or a free function.
template <typename T>
class Function : public IFunction {
public:
    using ObjectType = T;
    using MemberFunction = void (T::*)();
    using FreeFunction = void (*)();

    Function() = default;
    Function(T* object, MemberFunction member) : mObject(object), mMember(member) {}
    explicit Function(FreeFunction freeFunction) : mFree(freeFunction) {}

    void call() override {
        if (mObject != nullptr && mMember != nullptr) {
            (mObject->*mMember)();
        } else if (mFree != nullptr) {
            mFree();
        }
    }

    T* getObject() const { return mObject; }
    MemberFunction getMember() const { return mMember; }
    FreeFunction getFree() const { return mFree; }

protected:
    T* mObject = nullptr;
    MemberFunction mMember = nullptr;
    FreeFunction mFree = nullptr;
};

namespace detail {

// The common body of the one- to four-argument callables: the target plus one stored
// value per argument. Arguments may be declared by reference; the stored copy is a value.
template <typename T, typename... Args>
class BoundCall : public IFunction {
public:
    using ObjectType = T;
    using MemberFunction = void (T::*)(Args...);
    using FreeFunction = void (*)(Args...);
    using StoredArguments = std::tuple<std::decay_t<Args>...>;

    BoundCall() = default;
    BoundCall(T* object, MemberFunction member) : mObject(object), mMember(member) {}
    explicit BoundCall(FreeFunction freeFunction) : mFree(freeFunction) {}
    BoundCall(T* object, MemberFunction member, std::decay_t<Args>... stored)
        : mObject(object), mMember(member), mStored(std::move(stored)...) {}
    BoundCall(FreeFunction freeFunction, std::decay_t<Args>... stored)
        : mFree(freeFunction), mStored(std::move(stored)...) {}

    void call() override { callWith(std::decay_t<Args>()...); }

    void callBound() override {
        std::apply([this](auto&... stored) { callWith(stored...); }, mStored);
    }

    // The target with the given arguments; nothing when neither target is set.
    void callWith(Args... args) {
        if (mObject != nullptr && mMember != nullptr) {
            (mObject->*mMember)(std::forward<Args>(args)...);
        } else if (mFree != nullptr) {
            mFree(std::forward<Args>(args)...);
        }
    }

    T* getObject() const { return mObject; }
    MemberFunction getMember() const { return mMember; }
    FreeFunction getFree() const { return mFree; }

    const StoredArguments& getStored() const { return mStored; }
    void setStored(std::decay_t<Args>... stored) { mStored = StoredArguments(std::move(stored)...); }

protected:
    T* mObject = nullptr;
    MemberFunction mMember = nullptr;
    FreeFunction mFree = nullptr;
    StoredArguments mStored{};
};

}  // namespace detail

template <typename A1, typename T>
class Function1 : public detail::BoundCall<T, A1> {
public:
    using detail::BoundCall<T, A1>::BoundCall;
};

template <typename A1, typename A2, typename T>
class Function2 : public detail::BoundCall<T, A1, A2> {
public:
    using detail::BoundCall<T, A1, A2>::BoundCall;
};

template <typename A1, typename A2, typename A3, typename T>
class Function3 : public detail::BoundCall<T, A1, A2, A3> {
public:
    using detail::BoundCall<T, A1, A2, A3>::BoundCall;
};

template <typename A1, typename A2, typename A3, typename A4, typename T>
class Function4 : public detail::BoundCall<T, A1, A2, A3, A4> {
public:
    using detail::BoundCall<T, A1, A2, A3, A4>::BoundCall;
};

}  // namespace QN
