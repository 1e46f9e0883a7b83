/*
 * Lets a scenario check what an animator is doing. The handler first checks the form of the line,
 * then resolves the operand, then compares the wanted value with the animator's current one. A
 * failed check returns false and leaves its reason in `error`.
 */
#include "platform/app/AnimatorCommands.hpp"

#include "platform/anim/Animator.hpp"
#include "platform/app/Scenario.hpp"

namespace sneak {

namespace {

using R = ScenarioRunner;

bool ExpectAnimator(R& runner, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    const bool state = w.size() == 4 && w[2] == "state";
    const bool parameter = w.size() == 5 && (w[2] == "bool" || w[2] == "trigger");
    bool want = false;
    // `want` is filled as part of the form check, so a value that is no bool gets the usage text
    // before any animator is looked up.
    if ((!state && !parameter) || (parameter && !R::ParseBool(w[4], want)))
        return runner.Usage(line, error);
    Animator* animator = runner.ResolveAs<Animator>(w[1], error);
    if (!animator) return false;
    if (state) {
        const AnimatorState* current = animator->CurrentState();
        // An unknown state name gets its own message, so a typo doesn't read as an animator in the
        // wrong state.
        if (animator->controller.FindState(w[3]) < 0) {
            error = w[1] + " has no state " + R::Quote(w[3]);
            return false;
        }
        return R::ExpectSame(w[3], current ? current->name : "none", error);
    }
    int i = animator->controller.FindParameter(w[3]);
    const ParameterKind kind = w[2] == "bool" ? ParameterKind::Bool : ParameterKind::Trigger;
    // The index is tested first, as -1 cast to size_t would read far outside the array.
    if (i < 0 || animator->controller.parameters[size_t(i)].kind != kind) {
        error = w[1] + " has no " + w[2] + " parameter " + R::Quote(w[3]);
        return false;
    }
    bool got = kind == ParameterKind::Bool ? animator->GetBool(w[3]) : animator->IsTriggerSet(w[3]);
    return R::ExpectSame(want ? "true" : "false", got ? "true" : "false", error);
}

} // namespace

void RegisterAnimatorCommands() {
    R::RegisterCommand("expect-animator",
                       "expect animator @OPERAND state NAME  # none before its first update\n"
                       "expect animator @OPERAND bool NAME true|false\n"
                       "expect animator @OPERAND trigger NAME true|false  # set, not yet used",
                       ExpectAnimator);
}

} // namespace sneak
