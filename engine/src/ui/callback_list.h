#pragma once

#include <cstddef>
#include <vector>

namespace QN {

class IFunction;

// The owned callables behind a widget signal ("clicked", "textEntered"), called in the
// order added.
class CallbackList {
public:
    CallbackList() = default;
    ~CallbackList() { clear(); }
    CallbackList(const CallbackList&) = delete;
    CallbackList& operator=(const CallbackList&) = delete;

    // Takes the function; the very same pointer twice is kept once.
    void add(IFunction* function);
    // Every function with its stored arguments.
    void invoke();
    void clear();
    size_t size() const { return mFunctions.size(); }

private:
    std::vector<IFunction*> mFunctions;
};

}  // namespace QN
