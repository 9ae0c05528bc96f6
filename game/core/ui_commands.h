// The UI-script commands a screen registers, and their removal again: a name another
// component registered first stays that component's, and only the names this set won are
// removed.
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

    // False when the name is empty or another component holds it.
    template <class T>
    bool add(T* target, const std::string& name, void (T::*action)()) {
        QN::LexBindedFunctionManager* binders = QN::LexBindedFunctionManager::getInstancePtr();
        if (binders == nullptr || name.empty()) return false;
        auto* binder = new QN::LexBinder<T>(target, action);
        if (!binders->registerFunction(name, binder)) return false;
        mBinders.emplace_back(name, binder);
        return true;
    }
    // Each command's name after the prefix; a braced list of commands serves as well.
    template <class T, size_t N>
    void add(T* target, const UICommand<T> (&commands)[N], const std::string& prefix = std::string()) {
        for (const UICommand<T>& command : commands) add(target, prefix + command.name, command.action);
    }

    void removeAll() {
        QN::LexBindedFunctionManager* binders = QN::LexBindedFunctionManager::getInstancePtr();
        if (binders != nullptr) {
            for (const auto& entry : mBinders) binders->unregisterFunction(entry.first, entry.second);
        }
        mBinders.clear();
    }

    size_t size() const { return mBinders.size(); }
    std::vector<std::string> names() const {
        std::vector<std::string> all;
        for (const auto& entry : mBinders) all.push_back(entry.first);
        return all;
    }

private:
    std::vector<std::pair<std::string, QN::ILexBinder*>> mBinders;
};

}  // namespace HOG
