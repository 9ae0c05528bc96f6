/*
 * Loads a set of demonstration windows from one script and fills in what comes from code: the rows
 * of a list and a greeting with the typed name. The constructor registers the command, loads the
 * windows and unregisters it again; windows that came along are found by comparing the manager's
 * list before and after. greet looks its widgets up afresh by name on each call. The destructor
 * destroys what the constructor loaded.
 */
#include "demo_windows.h"

#include "foundation/log_system.h"
#include "ui/text_manager.h"
#include "ui/ui_label.h"
#include "ui/ui_list_view.h"
#include "ui/ui_manager.h"
#include "ui/ui_text_edit.h"
#include "ui/ui_widget.h"

namespace HOG {

namespace {

QN::UIWidget* findWindow(const char* name) {
    for (QN::UIWidget* window : QN::UIManager::getInstance()->getWindows()) {
        if (window->getName() == name) return window;
    }
    return nullptr;
}

}  // namespace

DemoWindows::DemoWindows() {
    QN::UIManager* ui = QN::UIManager::getInstancePtr();
    if (ui == nullptr) return;
    const std::vector<QN::UIWidget*> before = ui->getWindows();
    // The windows keep copies of the commands made while they load.
    registerCommands();
    mWindow = ui->tryLoadUI(kScript, kWindow, nullptr, "default");
    unregisterCommands();
    for (QN::UIWidget* window : ui->getWindows()) {
        if (window == mWindow) continue;
        bool known = false;
        for (QN::UIWidget* old : before) known = known || old == window;
        // A window absent from the earlier list came with this load, so it is destroyed with it.
        if (!known) mRelated.push_back(window);
    }
    fillList();
}

DemoWindows::~DemoWindows() {
    QN::UIManager* ui = QN::UIManager::getInstancePtr();
    if (ui == nullptr) return;
    ui->destroyWidget(mWindow);
    for (QN::UIWidget* window : mRelated) ui->destroyWidget(window);
}

void DemoWindows::registerCommands() { mBinders.add(this, "demoNameEntered", &DemoWindows::greet); }

void DemoWindows::unregisterCommands() { mBinders.removeAll(); }

// The list view takes its rows from code: the months of the year, in the current language.
void DemoWindows::fillList() {
    QN::UIWidget* settings = findWindow(kSettingsWindow);
    auto* list = settings != nullptr ? dynamic_cast<QN::UIListView*>(settings->findChild("month_list")) : nullptr;
    if (list == nullptr) return;
    for (int month = 1; month <= kListRows; ++month) {
        // The keys have two digits, from #UI_DEMO_MONTH_01 to #UI_DEMO_MONTH_12.
        if (QN::UILabel* row = list->addItem()) row->setText(QN::formatString("#UI_DEMO_MONTH_%02d", month));
    }
    // Each new row is selected; the player picks one.
    list->setSelectedIndex(-1);
}

void DemoWindows::greet() {
    QN::UIWidget* settings = findWindow(kSettingsWindow);
    if (settings == nullptr) return;
    auto* edit = dynamic_cast<QN::UITextEdit*>(settings->findChild("name_edit"));
    auto* greeting = dynamic_cast<QN::UILabel*>(settings->findChild("greeting"));
    if (edit == nullptr || greeting == nullptr) return;
    // The template is fetched on each call, so its placeholder is still there after an earlier
    // name was put in.
    std::u16string text = QN::TextManager::getInstance()->getText("UI_DEMO_GREETING");
    const size_t at = text.find(u"%s");
    // Replaces the two characters of the first %s; a text without it is shown unchanged.
    if (at != std::u16string::npos) text.replace(at, 2, edit->getText());
    greeting->setWideText(text);
}

}  // namespace HOG
