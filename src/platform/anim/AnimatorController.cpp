/*
 * Builds an animator controller from JSON and finds its states and parameters by name. Parameters
 * and states are read first, because the default state and the transitions name them in the data
 * but store indices into those two lists. Faults go to the shared LoadContext under a pushed scope
 * that marks the place, and loading mostly carries on so that one pass can report several. The
 * result is gathered in a local controller, which replaces the caller's only after the record has
 * finished successfully.
 */
#include "platform/anim/AnimatorController.hpp"

#include "platform/object/SceneObject.hpp"
#include "platform/reflect/DataRecord.hpp"

namespace sneak {

// Compares exact names from the front and returns the index, or -1 for no match. Transitions and
// the default state keep this index, so `states` must not be reordered after loading.
int AnimatorController::FindState(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return int(i);
    return -1;
}

int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return int(i);
    return -1;
}

namespace {

constexpr std::string_view kAny = "any";

// The JSON type of a value decides the parameter's kind. A faulty entry is reported and left out
// while the rest still load, so later parameters then move up by one index.
bool LoadParameters(AnimatorController& c, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_object())
        return ctx.Fail("expected an object of parameters such as { \"Open\": false, \"Run\": "
                        "\"trigger\" }");
    bool ok = true;
    for (const auto& [name, value] : j.items()) {
        auto scope = ctx.Push(name);
        AnimatorParameter p;
        p.name = name;
        if (value.is_boolean()) {
            p.kind = ParameterKind::Bool;
            p.defaultValue = value.get<bool>();
        } else if (value.is_string() && value.get<std::string>() == "trigger") {
            p.kind = ParameterKind::Trigger;
        } else {
            ok = ctx.Fail("a parameter is a bool (its starting value) or \"trigger\", got " +
                          JsonTypeName(value));
            continue;
        }
        c.parameters.push_back(std::move(p));
    }
    return ok;
}

// Writes `out` only on success. The reference is loaded as a Component and converted by
// dynamic_cast, which gives null for a component that is no StateHook; the same test is handed to
// LoadComponentRef.
bool LoadHook(Ref<StateHook>& out, const nlohmann::json& j, LoadContext& ctx) {
    Component* c = nullptr;
    auto isHook = [](Component* x) { return dynamic_cast<StateHook*>(x) != nullptr; };
    if (!detail::LoadComponentRef(c, j, ctx, nullptr, isHook)) return false;
    if (!c) return ctx.Fail("a hook names a component, not null");
    auto* hook = dynamic_cast<StateHook*>(c);
    if (!hook)
        return ctx.Fail("\"" + j.get<std::string>() + "\" is a " + std::string(c->TypeName()) +
                        ", not a state hook");
    out = hook;
    return true;
}

bool LoadState(AnimatorState& s, const nlohmann::json& j, LoadContext& ctx) {
    DataRecord r(j, ctx, "a state");
    // "any" is reserved because LoadTransition takes it as the wildcard before it looks at state
    // names, so a state called that could not be chosen as a "from".
    if (r.Read("name", s.name, true) && (s.name.empty() || s.name == kAny)) {
        auto scope = ctx.Push("name");
        ctx.Fail("a state needs a name other than \"\" and \"any\"");
    }
    // hasClip needs the key to be present in the data, not just a successful read; without the key
    // `clip` keeps its default.
    if (r.Read("clip", s.clip) && j.is_object() && j.contains("clip")) s.hasClip = true;
    if (r.Read("speed", s.speed) && s.speed < 0) {
        auto scope = ctx.Push("speed");
        ctx.Fail("a state's speed is not negative");
    }
    if (const auto* hooks = r.Take("hooks")) {
        auto scope = ctx.Push("hooks");
        if (!hooks->is_array()) {
            ctx.Fail("expected a list of hook references \"@path:Type\"");
        } else {
            s.hooks.resize(hooks->size());
            for (size_t i = 0; i < hooks->size(); ++i) {
                auto e = ctx.Push(i);
                LoadHook(s.hooks[i], (*hooks)[i], ctx);
            }
        }
    }
    return r.Finish();
}

bool LoadTransition(AnimatorTransition& t, const AnimatorController& c, const nlohmann::json& j,
                    LoadContext& ctx) {
    DataRecord r(j, ctx, "a transition");
    // Resolves a state name to an index in `out`. kAnyState is -1, the value FindState also gives
    // for no match, so an unknown "from" has to be failed here or it would read as the wildcard.
    // "to" refuses the wildcard because a transition needs one target.
    auto stateNamed = [&](const char* key, bool allowAny, int& out) {
        std::string name;
        if (!r.Read(key, name, true)) return;
        auto scope = ctx.Push(key);
        if (allowAny && name == kAny) {
            out = AnimatorTransition::kAnyState;
            return;
        }
        out = c.FindState(name);
        if (out < 0) ctx.Fail("no state is named \"" + name + "\"");
    };
    stateNamed("from", true, t.from);
    stateNamed("to", false, t.to);
    if (const auto* when = r.Take("when")) {
        auto scope = ctx.Push("when");
        if (!when->is_object()) {
            ctx.Fail("expected conditions such as { \"Open\": true }");
        } else {
            for (const auto& [name, value] : when->items()) {
                auto s = ctx.Push(name);
                AnimatorCondition cond;
                cond.parameter = c.FindParameter(name);
                if (cond.parameter < 0) {
                    ctx.Fail("no parameter is named \"" + name + "\"");
                    continue;
                }
                if (!value.is_boolean()) {
                    ctx.Fail("a condition is true or false, got " + JsonTypeName(value));
                    continue;
                }
                cond.value = value.get<bool>();
                // For a trigger named Run, { "Run": false } is refused; the same condition on a
                // Bool parameter is valid.
                if (c.parameters[size_t(cond.parameter)].kind == ParameterKind::Trigger &&
                    !cond.value) {
                    ctx.Fail("a trigger condition can only wait for the trigger (true)");
                    continue;
                }
                t.conditions.push_back(cond);
            }
        }
    }
    // The default of -1 means no wait, so the key's presence is checked to tell a negative number
    // in the data from an exit time left out.
    if (r.Read("exitTime", t.exitTime) && j.is_object() && j.contains("exitTime") &&
        t.exitTime < 0) {
        auto scope = ctx.Push("exitTime");
        ctx.Fail("an exit time is not negative");
    }
    // An exit time is measured on the source state, and "any" names no single one. Even an exit
    // time of 0 counts as a wait here.
    if (t.from == AnimatorTransition::kAnyState && t.exitTime >= 0) {
        auto scope = ctx.Push("exitTime");
        ctx.Fail("a transition from any state cannot wait for an exit time");
    }
    // With neither, nothing would hold the transition back. An empty "when" counts as no
    // conditions.
    if (t.conditions.empty() && t.exitTime < 0 && j.is_object())
        ctx.Fail("a transition needs conditions (\"when\"), an \"exitTime\" or both");
    return r.Finish();
}

} // namespace

bool FieldTraits<AnimatorController>::Load(AnimatorController& out, const nlohmann::json& j,
                                           LoadContext& ctx) {
    AnimatorController c;
    DataRecord r(j, ctx, "an animator controller");
    if (const auto* params = r.Take("parameters")) {
        auto scope = ctx.Push("parameters");
        LoadParameters(c, *params, ctx);
    }
    if (const auto* states = r.Take("states", true)) {
        auto scope = ctx.Push("states");
        if (!states->is_array() || states->empty()) {
            ctx.Fail("expected a non-empty list of states");
        } else {
            c.states.resize(states->size());
            for (size_t i = 0; i < states->size(); ++i) {
                auto s = ctx.Push(i);
                if (!LoadState(c.states[i], (*states)[i], ctx)) continue;
                // Only earlier entries are compared, so for the names A, B, A the fault is
                // reported at the third. The break keeps it to one report per state.
                for (size_t k = 0; k < i; ++k)
                    if (c.states[k].name == c.states[i].name) {
                        ctx.Fail("duplicate state name \"" + c.states[i].name + "\"");
                        break;
                    }
            }
        }
    }
    std::string defaultName;
    // Without a name the default stays 0, the first state in the list.
    if (r.Read("default", defaultName) && !defaultName.empty()) {
        auto scope = ctx.Push("default");
        c.defaultState = c.FindState(defaultName);
        if (c.defaultState < 0) ctx.Fail("no state is named \"" + defaultName + "\"");
    }
    if (const auto* transitions = r.Take("transitions")) {
        auto scope = ctx.Push("transitions");
        if (!transitions->is_array()) {
            ctx.Fail("expected a list of transitions");
        } else {
            c.transitions.resize(transitions->size());
            for (size_t i = 0; i < transitions->size(); ++i) {
                auto s = ctx.Push(i);
                LoadTransition(c.transitions[i], c, (*transitions)[i], ctx);
            }
        }
    }
    // The results of LoadParameters and LoadTransition are not looked at above; Finish decides,
    // and on failure `out` keeps what it held.
    if (!r.Finish()) return false;
    out = std::move(c);
    return true;
}

void FieldTraits<AnimatorController>::Format(const AnimatorController& v, std::string& out) {
    out += std::to_string(v.states.size()) + " states";
}

} // namespace sneak
