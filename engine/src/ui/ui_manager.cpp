#include "ui/ui_manager.h"

#include "lex_binder.h"
#include "timer_manager.h"

namespace QN {

void UIControllerPC::update() {}

UIManager::UIManager() : mController(new UIControllerPC()) {
    mMutex.init(1);
    registerCommand("hide", &UIManager::hide);
    registerCommand("hideForcibly", &UIManager::hideForcibly);
    registerCommand("show", &UIManager::show);
    registerCommand("showForcibly", &UIManager::showForcibly);
}

UIManager::~UIManager() {
    LexBindedFunctionManager* binders = LexBindedFunctionManager::getInstancePtr();
    if (binders != nullptr) {
        for (const auto& command : mCommands) binders->unregisterFunction(command.first, command.second);
    }
    delete mController;
}

void UIManager::registerCommand(const char* name, void (UIManager::*member)(const std::string&)) {
    ILexBinder* binder = new LexBinder1<const std::string&, UIManager>(this, member);
    if (LexBindedFunctionManager::getInstance()->registerFunction(name, binder)) mCommands.emplace_back(name, binder);
}

void UIManager::update() {
    mController->update();
    ScopedLock lock(&mMutex);
    // The frame time the top-level widgets advance by.
    float delta = TimerManager::getInstance()->getDelta();
    (void)delta;
}

// No widget can be found by path until the UI scripts build windows.
void UIManager::hide(const std::string& /*path*/) {}
void UIManager::hideForcibly(const std::string& /*path*/) {}
void UIManager::show(const std::string& /*path*/) {}
void UIManager::showForcibly(const std::string& /*path*/) {}

}  // namespace QN
