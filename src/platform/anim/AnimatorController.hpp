#pragma once

#include "platform/anim/AnimationClip.hpp"
#include "platform/anim/StateHook.hpp"
#include "platform/time/Handle.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace sneak {

enum class ParameterKind : uint8_t { Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    ParameterKind kind = ParameterKind::Bool;
    bool defaultValue = false;
};

struct AnimatorState {
    std::string name;
    bool hasClip = false;
    AnimationClip clip;
    float speed = 1;
    std::vector<Ref<StateHook>> hooks;
};

// A parameter that must hold `value` (a trigger: must be set) for a transition.
struct AnimatorCondition {
    int parameter = -1;
    bool value = true;
};

struct AnimatorTransition {
    static constexpr int kAnyState = -1;
    int from = kAnyState;
    int to = 0;
    std::vector<AnimatorCondition> conditions;
    // Normalised time of the source state (1 = its clip's end) before which the
    // transition waits; negative: no wait.
    float exitTime = -1;
};

// States, the parameters that move between them and the transitions, from data:
//   { "parameters": { "Open": false, "Run": "trigger" },
//     "default": "Closed",
//     "states": [ { "name": "Closed" },
//                 { "name": "Opening", "clip": { ... }, "speed": 1, "hooks": ["@Door:Hook"] } ],
//     "transitions": [ { "from": "Closed", "to": "Opening", "when": { "Open": true } },
//                      { "from": "any", "to": "Hit", "when": { "Run": true } },
//                      { "from": "Hit", "to": "Closed", "exitTime": 1 } ] }
// Transitions from "any" are tried first, then those of the current state, in data
// order; the first whose conditions hold is taken and consumes the triggers it tested.
struct AnimatorController {
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    int defaultState = 0;

    int FindState(std::string_view name) const;
    int FindParameter(std::string_view name) const;
};

template <>
struct FieldTraits<AnimatorController> {
    static const char* Kind() { return "animator controller"; }
    static bool Load(AnimatorController& out, const nlohmann::json& j, LoadContext& ctx);
    static void Format(const AnimatorController& v, std::string& out);
};

} // namespace sneak
