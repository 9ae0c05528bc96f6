/*
 * Keeps a registry of named binders and builds callables from command text such as
 * "name:arg1,arg2". The command is split, its binder is looked up by name, and a clone made with
 * the arguments is wrapped in a callable that runs it. The manager owns what is registered, and
 * each callable owns its clone.
 */
#include "foundation/lex_binder.h"

namespace QN {

LexBindedFunctionManager::~LexBindedFunctionManager() {
    for (auto& entry : mFunctions) delete entry.second;
    mFunctions.clear();
}

// Takes ownership even on failure: when the name is already taken, the first binder stays and the
// new one is deleted, so the caller must not use it again.
bool LexBindedFunctionManager::registerFunction(const std::string& name, ILexBinder* binder) {
    if (binder == nullptr) return false;
    auto result = mFunctions.emplace(name, binder);
    if (!result.second) {
        delete binder;
        return false;
    }
    return true;
}

void LexBindedFunctionManager::unregisterFunction(const std::string& name) {
    auto it = mFunctions.find(name);
    if (it == mFunctions.end()) return;
    delete it->second;
    mFunctions.erase(it);
}

// Removes the entry only if it still holds the expected binder, so an owner cannot remove one
// registered later under the same name.
bool LexBindedFunctionManager::unregisterFunction(const std::string& name, const ILexBinder* expected) {
    auto it = mFunctions.find(name);
    if (it == mFunctions.end() || it->second != expected || expected == nullptr) return false;
    delete it->second;
    mFunctions.erase(it);
    return true;
}

ILexBinder* LexBindedFunctionManager::findFunction(const std::string& name) const {
    auto it = mFunctions.find(name);
    return it != mFunctions.end() ? it->second : nullptr;
}

LexBindedFunction::LexBindedFunction(ILexBinder* binder)
    : Function<LexBindedFunction>(this, &LexBindedFunction::callBinder), mBinder(binder) {}

LexBindedFunction::~LexBindedFunction() { delete mBinder; }

void LexBindedFunction::callBinder() {
    if (mBinder != nullptr) mBinder->call();
}

static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Blanks are dropped inside arguments too and empty arguments are skipped, but the name is kept as
// written: "go: a b,,2" gives "go" with "ab" and "2".
void splitCommand(const std::string& text, std::string& name, std::vector<std::string>& arguments) {
    arguments.clear();
    size_t colon = text.find(':');
    name = text.substr(0, colon);
    if (colon == std::string::npos) return;

    size_t start = colon + 1;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        size_t end = comma == std::string::npos ? text.size() : comma;
        std::string argument;
        for (size_t i = start; i < end; ++i) {
            if (!isBlank(text[i])) argument += text[i];
        }
        if (!argument.empty()) arguments.push_back(argument);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
}

LexBindedFunction* createLexBindedFunction(const std::string& text) {
    std::string name;
    std::vector<std::string> arguments;
    splitCommand(text, name, arguments);
    ILexBinder* binder = LexBindedFunctionManager::getInstance()->findFunction(name);
    if (binder == nullptr) return nullptr;
    return new LexBindedFunction(binder->clone(arguments));
}

}  // namespace QN
