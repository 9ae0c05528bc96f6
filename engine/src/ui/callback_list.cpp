#include "ui/callback_list.h"

#include <algorithm>

#include "foundation/function.h"

namespace QN {

void CallbackList::add(IFunction* function) {
    if (function == nullptr || std::find(mFunctions.begin(), mFunctions.end(), function) != mFunctions.end()) return;
    mFunctions.push_back(function);
}

void CallbackList::invoke() {
    // A callback may clear the list or add to it; later entries are looked up afresh.
    for (size_t i = 0; i < mFunctions.size(); ++i) mFunctions[i]->callBound();
}

void CallbackList::clear() {
    std::vector<IFunction*> functions;
    functions.swap(mFunctions);
    for (IFunction* function : functions) delete function;
}

}  // namespace QN
