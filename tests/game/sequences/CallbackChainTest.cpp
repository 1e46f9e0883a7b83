/*
 * Checks how a CallbackChain orders, repeats and drops its entries by letting each called
 * component append its mark to one shared string. Probes builds the engine, the three components
 * and the entries that point at them; a test combines those entries with + and -, calls Invoke and
 * compares the string. The chain acts as a value: + and - leave their operand alone and return the
 * result, and a pass already running keeps the entries it began with.
 */
#include "game/sequences/CallbackChain.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace sneak::test {
namespace {

using game::CallbackChain;
using game::ChainEntry;

// A registrant that records its calls and may change the chain it runs from.
class Probe : public Component {
public:
    std::string* trace = nullptr;
    std::string mark = "a";
    std::function<void()> onA; // runs inside A, during the pass
    void A() {
        *trace += mark;
        // Calling an empty std::function throws, and most probes have no hook set.
        if (onA) onA();
    }
    void B() { *trace += mark + "B"; }
};

// Each probe points at this object's own trace, so a copied Probes would go on writing to the
// first one's string.
struct Probes {
    TestEngine engine;
    std::string trace;
    Probe* p[3] = {};
    Probes() {
        SceneObject* root = engine->GetWorld().CreateObject("Probes");
        const char* marks[] = {"x", "y", "z"};
        for (int i = 0; i < 3; ++i) {
            p[i] = engine->GetWorld().CreateObject(marks[i], root)->AddComponent<Probe>();
            p[i]->trace = &trace;
            p[i]->mark = marks[i];
        }
    }
    ChainEntry A(int i) { return ChainEntry::Of(p[i], &Probe::A, "A"); }
    ChainEntry B(int i) { return ChainEntry::Of(p[i], &Probe::B, "B"); }
};

// Add and remove, each row a sequence of steps on a fresh chain and the calls the
// chain then makes.
TEST(CallbackChain, AddAndRemoveTable) {
    struct Row {
        const char* name;
        std::vector<std::pair<char, int>> steps; // '+' / '-' with A(i); 'b' adds B(i)
        const char* calls;
        size_t size;
    };
    // In the fourth row the chain x, y, x loses its last x and gives "xy"; dropping the first one
    // would give "yx".
    const Row rows[] = {
        {"empty chain calls nothing", {}, "", 0},
        {"added in order", {{'+', 0}, {'+', 1}, {'+', 2}}, "xyz", 3},
        {"added twice runs twice", {{'+', 0}, {'+', 0}}, "xx", 2},
        {"remove drops the last equal entry", {{'+', 0}, {'+', 1}, {'+', 0}, {'-', 0}}, "xy", 2},
        {"one remove of a doubled entry leaves one", {{'+', 0}, {'+', 0}, {'-', 0}}, "x", 1},
        {"remove of an absent entry changes nothing", {{'+', 0}, {'-', 1}}, "x", 1},
        {"same target, other operation is another entry", {{'+', 0}, {'b', 0}, {'-', 0}}, "xB", 1},
        {"emptied chain is the empty chain", {{'+', 1}, {'-', 1}}, "", 0},
    };
    for (const Row& row : rows) {
        Probes t;
        CallbackChain c;
        for (auto [op, i] : row.steps)
            c = op == '+' ? c + t.A(i) : op == 'b' ? c + t.B(i) : c - t.A(i);
        c.Invoke("test");
        EXPECT_EQ(t.trace, row.calls) << row.name;
        EXPECT_EQ(c.Size(), row.size) << row.name;
        EXPECT_EQ(c.Empty(), row.size == 0) << row.name;
    }
}

TEST(CallbackChain, ChangesDuringAPassTakeEffectNextPass) {
    Probes t;
    CallbackChain chain = CallbackChain() + t.A(0) + t.A(1);
    // x removes itself and adds z while the pass runs; y still runs, z not yet.
    t.p[0]->onA = [&] { chain = chain - t.A(0) + t.A(2); };
    chain.Invoke("test");
    EXPECT_EQ(t.trace, "xy");
    // x left the chain in the first pass, so its hook does not run again and z is not added a
    // second time.
    t.trace.clear();
    chain.Invoke("test");
    EXPECT_EQ(t.trace, "yz");
}

TEST(CallbackChain, AValueIsNotChangedByLaterAdds) {
    Probes t;
    const CallbackChain before = CallbackChain() + t.A(0);
    const CallbackChain after = before + t.A(1);
    EXPECT_EQ(before.Size(), 1u);
    EXPECT_EQ(after.Size(), 2u);
}

TEST(CallbackChain, ADeadEntryEndsThePassWithAnError) {
    Probes t;
    CallbackChain chain = CallbackChain() + t.A(0) + t.A(1) + t.A(2);
    t.engine->GetWorld().Destroy(&t.p[1]->Object());
    t.engine.Frames(1);
    // Drops earlier log lines, so that an error found below was logged by this Invoke.
    Log::ClearCaptured();
    chain.Invoke("test chain");
    // The target of z is still alive but is not called either: the pass stops at the dead y
    // instead of stepping over it.
    EXPECT_EQ(t.trace, "x");
    bool logged = false;
    for (const LogEntry& e : Log::Captured())
        logged |= e.level == LogLevel::Error && e.text.find("test chain") != std::string::npos;
    EXPECT_TRUE(logged);
}

} // namespace
} // namespace sneak::test
