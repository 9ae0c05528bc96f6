// What the menu windows share: their texts and the check boxes of their rows.
#pragma once

#include <cstdio>

#include "ui/ui_check_box.h"
#include "ui/ui_widget.h"

namespace HOG {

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
