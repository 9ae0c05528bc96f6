/*
 * Checks how text commands such as "show:menu/options" become calls on an object. Binders tie a
 * method to an object and are registered under a name in a registry that owns them. Making a
 * callable from a command splits the text into name and arguments, finds the binder of that name
 * and hands the caller an object of its own to call and delete. Ownership is followed through
 * flags that binders set in their destructors.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/lex_binder.h"

namespace {

struct Screen {
    // Keeps each path in call order, so a call with an empty path can be told from no call at all.
    std::vector<std::string> shown;
    int closed = 0;
    void show(std::string path) { shown.push_back(path); }
    void close() { ++closed; }
};

// Reports its own deletion.
template <typename Base>
struct Tracked : Base {
    template <typename... Args>
    explicit Tracked(bool* deleted, Args... args) : Base(args...), mDeleted(deleted) {}
    ~Tracked() override { *mDeleted = true; }
    // The flag must outlive the binder, whose destructor writes through this pointer.
    bool* mDeleted;
};

using ShowBinder = QN::LexBinder1<std::string, Screen>;
using CloseBinder = QN::LexBinder<Screen>;

class LexBinderTest : public ::testing::Test {
protected:
    QN::LexBindedFunctionManager manager;
    Screen screen;
};

TEST_F(LexBinderTest, FirstRegistrationWinsAndTheDuplicateIsDeleted) {
    auto* first = new ShowBinder(&screen, &Screen::show);
    bool secondDeleted = false;
    auto* second = new Tracked<ShowBinder>(&secondDeleted, &screen, &Screen::show);

    EXPECT_TRUE(manager.registerFunction("setState", first));
    // The registry takes over the binder even when it refuses it: second is deleted here and must
    // not be used afterwards.
    EXPECT_FALSE(manager.registerFunction("setState", second));
    EXPECT_TRUE(secondDeleted);
    EXPECT_EQ(manager.findFunction("setState"), first);
}

TEST_F(LexBinderTest, RegistryDeletesTheBindersLeftAtItsEnd) {
    bool deleted = false;
    {
        QN::LexBindedFunctionManager local;
        local.registerFunction("close", new Tracked<CloseBinder>(&deleted, &screen, &Screen::close));
        // Still false: the binder lives as long as its registry, not just until registration ends.
        EXPECT_FALSE(deleted);
    }
    EXPECT_TRUE(deleted);
}

struct CloneCase {
    const char* command;
    std::vector<std::string> expected;
};

void PrintTo(const CloneCase& c, std::ostream* os) { *os << '"' << c.command << '"'; }

// The base fixture derives from plain Test, so the parameter support is mixed in separately.
class LexBinder1Clone : public LexBinderTest, public ::testing::WithParamInterface<CloneCase> {};

TEST_P(LexBinder1Clone, CallPassesTheFirstArgumentOfTheCommand) {
    manager.registerFunction("show", new ShowBinder(&screen, &Screen::show));
    std::unique_ptr<QN::LexBindedFunction> function(QN::createLexBindedFunction(GetParam().command));
    ASSERT_NE(function, nullptr);
    // Making the callable must not call the method yet.
    EXPECT_TRUE(screen.shown.empty());
    function->callBound();
    EXPECT_EQ(screen.shown, GetParam().expected);
}

// Spaces vanish even inside an argument and empty pieces are skipped. " in game / hud ,x" is cut
// at the comma and its first piece becomes "ingame/hud"; ",,later" yields "later". With no
// argument left, the method is still called, with an empty string.
INSTANTIATE_TEST_SUITE_P(LexBinder, LexBinder1Clone,
                         ::testing::Values(CloneCase{"show:menu/options", {"menu/options"}},
                                           CloneCase{"show", {""}},
                                           CloneCase{"show:", {""}},
                                           CloneCase{"show:first, second", {"first"}},
                                           CloneCase{"show: in game / hud ,x", {"ingame/hud"}},
                                           CloneCase{"show:,,later", {"later"}}));

TEST_F(LexBinderTest, CloneIsIndependentOfTheRegisteredBinder) {
    auto* binder = new ShowBinder(&screen, &Screen::show);
    manager.registerFunction("show", binder);
    // A binder for one parameter takes "a" and ignores "b". The registered binder serves as a
    // pattern, so its own argument has to stay empty.
    std::unique_ptr<QN::ILexBinder> clone(binder->clone({"a", "b"}));
    EXPECT_EQ(static_cast<ShowBinder*>(clone.get())->getArgument(), "a");
    EXPECT_EQ(binder->getArgument(), "");
    clone->call();
    binder->call();
    EXPECT_EQ(screen.shown, (std::vector<std::string>{"a", ""}));
}

TEST_F(LexBinderTest, BinderWithoutArgumentsIgnoresThem) {
    manager.registerFunction("close", new CloseBinder(&screen, &Screen::close));
    std::unique_ptr<QN::LexBindedFunction> function(QN::createLexBindedFunction("close:now, please"));
    ASSERT_NE(function, nullptr);
    function->call();
    function->callBound();
    // One close from call() and one from callBound(); the command's arguments are dropped without
    // an error.
    EXPECT_EQ(screen.closed, 2);
}

TEST_F(LexBinderTest, UnregisteredCommandMakesNothing) {
    manager.registerFunction("show", new ShowBinder(&screen, &Screen::show));
    // An unknown name gives null, so callers have to check the result before they call it.
    EXPECT_EQ(QN::createLexBindedFunction("hide:menu"), nullptr);
    EXPECT_EQ(QN::createLexBindedFunction(""), nullptr);
}

TEST_F(LexBinderTest, LexBindedFunctionOwnsItsBinder) {
    bool deleted = false;
    auto* function = new QN::LexBindedFunction(new Tracked<CloseBinder>(&deleted, &screen, &Screen::close));
    EXPECT_EQ(function->getObject(), function);
    function->call();
    EXPECT_EQ(screen.closed, 1);
    // Deleting through the interface must still reach the binder, which needs a virtual destructor
    // in IFunction.
    delete static_cast<QN::IFunction*>(function);
    EXPECT_TRUE(deleted);
}

TEST_F(LexBinderTest, UnregisteringAnUnknownNameChangesNothing) {
    auto* binder = new CloseBinder(&screen, &Screen::close);
    manager.registerFunction("close", binder);
    // Neither an unknown nor an empty name may disturb the other entries.
    manager.unregisterFunction("open");
    manager.unregisterFunction("");
    EXPECT_EQ(manager.findFunction("close"), binder);
    EXPECT_EQ(manager.findFunction("open"), nullptr);
}

TEST_F(LexBinderTest, UnregisterDeletesTheBinder) {
    bool deleted = false;
    manager.registerFunction("close", new Tracked<CloseBinder>(&deleted, &screen, &Screen::close));
    manager.unregisterFunction("close");
    EXPECT_TRUE(deleted);
    EXPECT_EQ(manager.findFunction("close"), nullptr);
}

TEST_F(LexBinderTest, RefusedComponentCannotRemoveTheFirstRegistrantsCommand) {
    bool firstDeleted = false;
    auto* first = new Tracked<ShowBinder>(&firstDeleted, &screen, &Screen::show);
    ASSERT_TRUE(manager.registerFunction("show", first));

    // A second component tries the same name; its binder is refused.
    bool secondDeleted = false;
    auto* second = new Tracked<ShowBinder>(&secondDeleted, &screen, &Screen::show);
    // The refused binder is already deleted when this returns, so second then serves only as an
    // address. Unregistering with a binder removes the entry only if that binder is the one
    // registered under the name; otherwise it returns false and the entry stays.
    bool secondTaken = manager.registerFunction("show", second);
    EXPECT_FALSE(secondTaken);

    // Its teardown names the binder it registered; the first one stays.
    EXPECT_FALSE(manager.unregisterFunction("show", second));
    EXPECT_FALSE(firstDeleted);
    EXPECT_EQ(manager.findFunction("show"), first);

    EXPECT_TRUE(manager.unregisterFunction("show", first));
    EXPECT_TRUE(firstDeleted);
    EXPECT_EQ(manager.findFunction("show"), nullptr);
}

TEST_F(LexBinderTest, NullBinderIsNotRegistered) {
    // Refusing null must leave the name free, as the later registration under it shows.
    EXPECT_FALSE(manager.registerFunction("show", nullptr));
    EXPECT_EQ(manager.findFunction("show"), nullptr);
    EXPECT_TRUE(manager.registerFunction("show", new ShowBinder(&screen, &Screen::show)));
}

struct SplitCase {
    const char* text;
    const char* name;
    std::vector<std::string> arguments;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class SplitCommand : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommand, NameAndArguments) {
    // Both outputs start with old content, so a split that merely appends, or leaves them alone
    // when there is no argument, fails.
    std::string name = "stale";
    std::vector<std::string> arguments = {"stale"};
    QN::splitCommand(GetParam().text, name, arguments);
    EXPECT_EQ(name, GetParam().name);
    EXPECT_EQ(arguments, GetParam().arguments);
}

// Only the first colon separates the name, so "go:x:y" has the single argument "x:y". A piece made
// of spaces alone counts as empty: "a: , b" gives just "b". Empty text clears both outputs.
INSTANTIATE_TEST_SUITE_P(LexBinder, SplitCommand,
                         ::testing::Values(SplitCase{"hide", "hide", {}},
                                           SplitCase{"hide:", "hide", {}},
                                           SplitCase{"hide:menu", "hide", {"menu"}},
                                           SplitCase{"setState:Main Menu, 2", "setState", {"MainMenu", "2"}},
                                           SplitCase{"a:,b,,c,", "a", {"b", "c"}},
                                           SplitCase{"a: , b", "a", {"b"}},
                                           SplitCase{"go:x:y", "go", {"x:y"}},
                                           SplitCase{"", "", {}}));

}  // namespace
