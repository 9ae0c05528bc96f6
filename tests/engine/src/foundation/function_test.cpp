/*
 * Checks callables that hold a free or member function together with stored arguments. Each table
 * row supplies a factory, and the parameterized test runs the object it makes twice: call() passes
 * default values, callBound() passes the stored ones. The targets append what they received to one
 * global string, which is cleared before each run so the two results stay apart. Rows without a
 * function or without an object expect that string to stay empty.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "foundation/function.h"

namespace {

// Game tasks build their callables inside 64-byte pool slots.
static_assert(sizeof(QN::Function4<int, float, float, float, QN::Dummy>) <= 64, "task slot overflow");
static_assert(sizeof(QN::Function3<unsigned int, const char*, bool, QN::Dummy>) <= 64, "task slot overflow");
static_assert(sizeof(QN::Function2<const char*, const char*, QN::Dummy>) <= 64, "task slot overflow");

std::string gCalls;

// Defaulted pointer arguments arrive as null, from which a std::string must not be built, so null
// gets a visible word of its own.
std::string text(const char* value) { return value != nullptr ? value : "null"; }

void freeNone() { gCalls += "free;"; }
void freeInt(int a) { gCalls += "int " + std::to_string(a) + ";"; }
// std::to_string writes a float with six decimals, so 0.5f appears as "0.500000" in the expected
// texts.
void freeTextFloat(const char* a, float b) { gCalls += text(a) + " " + std::to_string(b) + ";"; }
void freeFloats(float a, float b, float c) {
    gCalls += std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + ";";
}
void freeFour(int a, float b, float c, float d) {
    gCalls += std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " + std::to_string(d) + ";";
}

struct Target {
    void none() { gCalls += "member;"; }
    void flag(bool value) { gCalls += value ? "true;" : "false;"; }
    void name(const std::string& value) { gCalls += "[" + value + "];"; }
    void mixed(unsigned int a, const char* b, bool c) {
        gCalls += std::to_string(a) + " " + text(b) + " " + (c ? "1" : "0") + ";";
    }
};

// Global, so the capture-less factories in the table can take its address.
Target gTarget;

struct CallCase {
    const char* label;
    // Returns a new object that the caller has to delete.
    std::function<QN::IFunction*()> make;
    const char* afterCall;
    const char* afterCallBound;
};

// Found by GoogleTest through argument-dependent lookup; failure messages then show the label
// instead of raw bytes.
void PrintTo(const CallCase& c, std::ostream* os) { *os << c.label; }

class FunctionCalls : public ::testing::TestWithParam<CallCase> {};

TEST_P(FunctionCalls, CallUsesDefaultsAndCallBoundUsesStoredArguments) {
    const CallCase& c = GetParam();
    std::unique_ptr<QN::IFunction> function(c.make());
    gCalls.clear();
    // For the Free2 row this records "null 0.000000;", while callBound() below records "fade
    // 0.500000;".
    function->call();
    EXPECT_EQ(gCalls, c.afterCall);
    gCalls.clear();
    function->callBound();
    EXPECT_EQ(gCalls, c.afterCallBound);
}

// QN::Dummy fills the class parameter where the target is a free function. The fractions used are
// exact in binary, so their printed form has no rounding noise.
const CallCase kCallCases[] = {
    {"FreeNoArgument", [] { return new QN::Function<QN::Dummy>(&freeNone); }, "free;", "free;"},
    {"MemberNoArgument", [] { return new QN::Function<Target>(&gTarget, &Target::none); }, "member;", "member;"},
    {"Free1", [] { return new QN::Function1<int, QN::Dummy>(&freeInt, 7); }, "int 0;", "int 7;"},
    {"Member1Bool", [] { return new QN::Function1<bool, Target>(&gTarget, &Target::flag, true); }, "false;", "true;"},
    {"Member1StringReference",
     [] { return new QN::Function1<const std::string&, Target>(&gTarget, &Target::name, std::string("menu")); },
     "[];", "[menu];"},
    {"Free2", [] { return new QN::Function2<const char*, float, QN::Dummy>(&freeTextFloat, "fade", 0.5f); },
     "null 0.000000;", "fade 0.500000;"},
    {"Free3", [] { return new QN::Function3<float, float, float, QN::Dummy>(&freeFloats, 1.0f, 2.0f, 3.0f); },
     "0.000000 0.000000 0.000000;", "1.000000 2.000000 3.000000;"},
    {"Member3",
     [] { return new QN::Function3<unsigned int, const char*, bool, Target>(&gTarget, &Target::mixed, 9u, "x", true); },
     "0 null 0;", "9 x 1;"},
    {"Free4", [] { return new QN::Function4<int, float, float, float, QN::Dummy>(&freeFour, 2, 0.25f, 0.5f, 1.0f); },
     "0 0.000000 0.000000 0.000000;", "2 0.250000 0.500000 1.000000;"},
    {"Free1WithoutStoredValue", [] { return new QN::Function1<int, QN::Dummy>(&freeInt); }, "int 0;", "int 0;"},
    {"UnboundNoArgument", [] { return new QN::Function<Target>(); }, "", ""},
    {"UnboundTwoArguments", [] { return new QN::Function2<const char*, float, QN::Dummy>(); }, "", ""},
    {"MemberWithNullObject", [] { return new QN::Function1<bool, Target>(nullptr, &Target::flag, true); }, "", ""},
};

// The label becomes part of the test name, so labels must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Function, FunctionCalls, ::testing::ValuesIn(kCallCases),
                         [](const ::testing::TestParamInfo<CallCase>& info) { return std::string(info.param.label); });

TEST(Function, StoredTextIsACopy) {
    std::string source = "before";
    // The parameter type is a const reference, yet the callable must keep its own string: the
    // later change to source must not show, and the table's "menu" row passes a temporary that is
    // gone before the call.
    QN::Function1<const std::string&, Target> function(&gTarget, &Target::name, source);
    source = "after";
    gCalls.clear();
    function.callBound();
    EXPECT_EQ(gCalls, "[before];");
}

TEST(Function, CopyKeepsTargetAndStoredArguments) {
    QN::Function1<int, QN::Dummy> original(&freeInt, 3);
    QN::Function1<int, QN::Dummy> copy(original);
    gCalls.clear();
    // Prints 3 only if the copy took over both the function pointer and the stored value.
    copy.callBound();
    EXPECT_EQ(gCalls, "int 3;");
}

}  // namespace
