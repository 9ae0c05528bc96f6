// The script commands a menu window registers under its binder prefix. Only the names
// this window won are removed again: the first registration of a name wins, and another
// window's command of the same name must keep working.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "foundation/lex_binder.h"

namespace HOG {

template <typename T>
class MenuBinders {
public:
    struct Command {
        const char* suffix;
        void (T::*action)();
    };

    MenuBinders() = default;
    ~MenuBinders() { remove(); }
    MenuBinders(const MenuBinders&) = delete;
    MenuBinders& operator=(const MenuBinders&) = delete;

    void add(T* owner, const std::string& prefix, std::initializer_list<Command> commands) {
        QN::LexBindedFunctionManager* binders = QN::LexBindedFunctionManager::getInstancePtr();
        if (binders == nullptr) return;
        for (const Command& command : commands) {
            const std::string name = prefix + command.suffix;
            auto* binder = new QN::LexBinder<T>(owner, command.action);
            if (binders->registerFunction(name, binder)) mRegistered.emplace_back(name, binder);
        }
    }

    void remove() {
        QN::LexBindedFunctionManager* binders = QN::LexBindedFunctionManager::getInstancePtr();
        if (binders != nullptr) {
            for (const auto& entry : mRegistered) binders->unregisterFunction(entry.first, entry.second);
        }
        mRegistered.clear();
    }

private:
    std::vector<std::pair<std::string, const QN::ILexBinder*>> mRegistered;
};

}  // namespace HOG
