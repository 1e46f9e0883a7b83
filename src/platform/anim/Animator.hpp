#pragma once

#include "platform/anim/AnimatorController.hpp"
#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/reflect/Value.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace sneak {

struct Scene;

// Plays the states of its controller on its object and the objects below it. Parameters
// move it between states; clips key transforms, active flags and float fields; clip
// events call operations of the object's components; hooks hear of state changes.
// The animator system advances every live animator once a frame, after the late
// callbacks, on scaled time (or unscaled with `unscaledTime`).
class Animator : public Component {
public:
    AnimatorController controller;
    bool unscaledTime = false;

    // --- parameters ------------------------------------------------------------------
    // An unknown name or a parameter of the other kind is logged and ignored.
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    // True while a trigger is set and no transition has used it yet.
    bool IsTriggerSet(std::string_view name) const;

    // --- states ----------------------------------------------------------------------
    // Switches to `state` from its start at the next update, whatever the current state
    // is (a state that is playing starts over).
    void Play(std::string_view state);
    const AnimatorState* CurrentState() const;
    bool IsInState(std::string_view name) const;
    // Seconds the current state has run (times its speed), and that time over its clip's
    // length (1 = the clip's end, 2.5 = two and a half loops).
    double StateTime() const { return time_; }
    float NormalizedTime() const;

    // One update: a pending Play or the first transition that holds, then time moves on.
    void Advance(float dt);

    void OnCreate() override;

    static void Reflect(TypeBuilder<Animator>& t);
    // Reports the clip curves and events of a staged scene's animators that name no
    // object, component or operation.
    static void CheckScene(const Scene& scene, DataErrors& errors);

private:
    struct CurveTarget {
        Ref<SceneObject> object;
        Ref<Component> component;
        bool bound = false;
        bool reported = false;
    };
    struct EventCall {
        Ref<Component> component;
        const OpInfo* op = nullptr;
        Value arg;
    };
    struct StateBinding {
        std::vector<CurveTarget> curves;
        std::vector<std::vector<EventCall>> events;
    };

    // Data-callable forms of the operations above.
    void PlayNamed(std::string state) { Play(state); }
    void SetTriggerNamed(std::string name) { SetTrigger(name); }
    void ResetTriggerNamed(std::string name) { ResetTrigger(name); }

    void EnsureParameters() const;
    int Parameter(std::string_view name, ParameterKind kind, const char* what) const;
    void Bind();
    void Enter(int state);
    void ExitCurrent();
    int FindTransition() const;
    void ApplyCurves(int state, float clipTime);
    void FireEvents(int state, double from, double to);
    void CallEvent(int state, size_t event);

    mutable std::vector<uint8_t> values_;
    std::vector<StateBinding> bindings_;
    DataErrors scratch_; // faults of keyed float fields, which cannot fail for floats
    bool bound_ = false;
    int current_ = -1;
    int pending_ = -1;
    bool entered_ = false;
    double time_ = 0;
    float lastClipTime_ = -1;
};

} // namespace sneak
