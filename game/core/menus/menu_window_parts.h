// What the menu windows share: the script commands they register under their binder
// prefix, and the check boxes of their rows.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "foundation/lex_binder.h"
#include "ui/ui_check_box.h"
#include "ui/ui_widget.h"

namespace HOG {

// Only the names this window won are removed again: the first registration of a name
// wins, and another window's command of the same name must keep working.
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

// A window's UI script and table, each cut at 127 characters.
inline void copyWindowTexts(char (&script)[128], char (&table)[128], const char* newScript, const char* newTable) {
    std::snprintf(script, sizeof(script), "%s", newScript != nullptr ? newScript : "");
    std::snprintf(table, sizeof(table), "%s", newTable != nullptr ? newTable : "");
}

// The check box "btn" of the row widget of that name, or null.
inline QN::UICheckBox* findRowCheckBox(QN::UIWidget* window, const char* row) {
    QN::UIWidget* holder = window->findChild(row);
    QN::UIWidget* box = holder != nullptr ? holder->findChild("btn") : nullptr;
    return box != nullptr && box->getType() == QN::UIWidget::kTypeCheckBox ? static_cast<QN::UICheckBox*>(box)
                                                                           : nullptr;
}

}  // namespace HOG
