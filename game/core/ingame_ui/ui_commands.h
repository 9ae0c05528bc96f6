// The UI-script commands a screen registers, and their removal again: a name another
// component registered first stays that component's.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "foundation/lex_binder.h"

namespace HOG {

template <class T>
struct UICommand {
    const char* name;
    void (T::*action)();
};

class UICommandSet {
public:
    UICommandSet() = default;
    ~UICommandSet() { removeAll(); }
    UICommandSet(const UICommandSet&) = delete;
    UICommandSet& operator=(const UICommandSet&) = delete;

    template <class T, size_t N>
    void add(T* target, const UICommand<T> (&commands)[N]) {
        QN::LexBindedFunctionManager* binders = QN::LexBindedFunctionManager::getInstancePtr();
        if (binders == nullptr) return;
        for (const UICommand<T>& command : commands) {
            auto* binder = new QN::LexBinder<T>(target, command.action);
            if (binders->registerFunction(command.name, binder)) mBinders.emplace_back(command.name, binder);
        }
    }

    // Only the names still holding this set's binders go.
    void removeAll() {
        QN::LexBindedFunctionManager* binders = QN::LexBindedFunctionManager::getInstancePtr();
        if (binders != nullptr) {
            for (const auto& entry : mBinders) binders->unregisterFunction(entry.first, entry.second);
        }
        mBinders.clear();
    }

    size_t size() const { return mBinders.size(); }

private:
    std::vector<std::pair<std::string, QN::ILexBinder*>> mBinders;
};

}  // namespace HOG
