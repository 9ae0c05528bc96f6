#pragma once

#include <map>
#include <string>
#include <vector>

#include "foundation/function.h"
#include "foundation/singleton.h"

namespace QN {

// A command that UI scripts can name. Owns its callable.
class ILexBinder {
public:
    explicit ILexBinder(IFunction* function) : mFunction(function) {}
    virtual ~ILexBinder() { delete mFunction; }
    ILexBinder(const ILexBinder&) = delete;
    ILexBinder& operator=(const ILexBinder&) = delete;

    virtual int call() = 0;
    // A new binder for one use of the command, owned by the caller.
    virtual ILexBinder* clone(const std::vector<std::string>& arguments) const = 0;

    IFunction* getFunction() const { return mFunction; }

protected:
    IFunction* mFunction;
};

// A command without arguments over Function<T>.
template <typename T>
class LexBinder : public ILexBinder {
public:
    using FunctionType = Function<T>;

    // Takes ownership of the callable.
    explicit LexBinder(FunctionType* function) : ILexBinder(function) {}
    LexBinder(T* object, typename FunctionType::MemberFunction member) : ILexBinder(new FunctionType(object, member)) {}
    explicit LexBinder(typename FunctionType::FreeFunction freeFunction) : ILexBinder(new FunctionType(freeFunction)) {}

    int call() override {
        if (mFunction != nullptr) mFunction->call();
        return 0;
    }

    // The arguments mean nothing to a command without parameters.
    ILexBinder* clone(const std::vector<std::string>& /*arguments*/) const override {
        return new LexBinder<T>(function() != nullptr ? new FunctionType(*function()) : new FunctionType());
    }

    FunctionType* function() const { return static_cast<FunctionType*>(mFunction); }
};

// A command with one argument over Function1<A, T>; the argument comes from the command text.
template <typename A, typename T>
class LexBinder1 : public ILexBinder {
public:
    using FunctionType = Function1<A, T>;
    using ArgumentType = std::decay_t<A>;

    // Takes ownership of the callable.
    explicit LexBinder1(FunctionType* function, ArgumentType argument = ArgumentType())
        : ILexBinder(function), mArgument(std::move(argument)) {}
    LexBinder1(T* object, typename FunctionType::MemberFunction member)
        : ILexBinder(new FunctionType(object, member)) {}
    explicit LexBinder1(typename FunctionType::FreeFunction freeFunction)
        : ILexBinder(new FunctionType(freeFunction)) {}

    int call() override {
        if (mFunction != nullptr) function()->callWith(ArgumentType(mArgument));
        return 0;
    }

    // Keeps the first argument; a command given none passes an empty value.
    ILexBinder* clone(const std::vector<std::string>& arguments) const override {
        FunctionType* copy = function() != nullptr ? new FunctionType(*function()) : new FunctionType();
        copy->setStored(ArgumentType());
        return new LexBinder1<A, T>(copy, arguments.empty() ? ArgumentType() : ArgumentType(arguments.front()));
    }

    FunctionType* function() const { return static_cast<FunctionType*>(mFunction); }
    const ArgumentType& getArgument() const { return mArgument; }

private:
    ArgumentType mArgument{};
};

// The registry of script commands by name. The first registration of a name wins.
class LexBindedFunctionManager : public Singleton<LexBindedFunctionManager> {
public:
    LexBindedFunctionManager() = default;
    ~LexBindedFunctionManager() override;

    // Takes the binder when the name is free and returns true; otherwise deletes the
    // binder at once and returns false, keeping the one registered first.
    bool registerFunction(const std::string& name, ILexBinder* binder);
    // Deletes and removes the binder under the name; an unknown name does nothing.
    void unregisterFunction(const std::string& name);
    // Removes the name only while it still holds the given binder, so a component whose
    // registration was refused cannot remove another component's command.
    bool unregisterFunction(const std::string& name, const ILexBinder* expected);
    // The registered binder (still owned by the manager) or null.
    ILexBinder* findFunction(const std::string& name) const;

private:
    std::map<std::string, ILexBinder*> mFunctions;
};

// A callable that owns one binder and runs it; what UI events are connected to.
class LexBindedFunction : public Function<LexBindedFunction> {
public:
    // Takes ownership of the binder.
    explicit LexBindedFunction(ILexBinder* binder);
    ~LexBindedFunction() override;
    LexBindedFunction(const LexBindedFunction&) = delete;
    LexBindedFunction& operator=(const LexBindedFunction&) = delete;

    ILexBinder* getBinder() const { return mBinder; }

private:
    void callBinder();

    ILexBinder* mBinder;
};

// Splits a command text "name:arg1, arg2" at its first colon into the name and the
// comma-separated arguments; empty pieces are dropped and blanks inside arguments removed.
void splitCommand(const std::string& text, std::string& name, std::vector<std::string>& arguments);

// A new callable for the command text, wrapping a clone of the registered binder made
// with the text's arguments; null when the name is not registered.
LexBindedFunction* createLexBindedFunction(const std::string& text);

}  // namespace QN
