/*
 * Plays a controller's states on an object: picks the state, moves its time, writes the curves and
 * calls the events. Advance drives this, making at most one state change per call, with a Play
 * request ahead of transitions. Curve targets and event operations are resolved once in Bind, into
 * bindings_ that run parallel to the controller's states, curves and events, so those lists must
 * not change size afterwards. CheckScene runs the same resolving over a scene's animators and
 * collects the faults. Parameter setters merely store values, which a later Advance tests.
 */
#include "platform/anim/Animator.hpp"

#include "platform/anim/AnimatorSystem.hpp"
#include "platform/log/Log.hpp"
#include "platform/object/CallbackList.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/object/World.hpp"

#include <algorithm>
#include <cmath>

namespace sneak {

namespace {

// Limit on the laps of a looping clip that one FireEvents call goes through. A 1 s step over a
// clip of 0.01 s covers 100 laps; events in laps past the limit are dropped, since the next window
// starts at the new time.
constexpr int kMaxLoopsPerUpdate = 64;

std::string Where(const DataError& at, const std::string& reason) {
    return DataError{at.file, at.path, reason}.Message();
}

// The first root named like the part before the slash decides: if the rest is not found below it,
// a later root of the same name is not tried.
SceneObject* FindInRoots(const std::vector<std::unique_ptr<SceneObject>>& roots,
                         std::string_view path) {
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (const auto& root : roots)
        if (root->Name() == head)
            return slash == std::string_view::npos ? root.get()
                                                   : root->Find(path.substr(slash + 1));
    return nullptr;
}

// The object (and component) a curve drives, or the reason there is none.
std::string ResolveTarget(const SceneObject& self, const ClipCurve& c, SceneObject*& object,
                          Component*& component) {
    object = c.target.empty() ? const_cast<SceneObject*>(&self) : self.Find(c.target);
    component = nullptr;
    if (!object)
        return "curve target \"" + c.target + "\" is not an object below \"" + self.Path() + "\"";
    if (c.property == CurveProperty::Float) {
        component = object->GetComponentOfType(*c.type);
        if (!component)
            return "object \"" + object->Path() + "\" has no " + c.type->name + " for the curve";
    }
    return {};
}

// JSON 2 fits both Int and Float, while 2.0 fits Float alone. Objects and components are given by
// a string, and None demands that the event has no arg.
bool ArgFits(ArgKind kind, const nlohmann::json& arg) {
    switch (kind) {
    case ArgKind::None:
        return arg.is_null();
    case ArgKind::Bool:
        return arg.is_boolean();
    case ArgKind::Int:
        return arg.is_number_integer();
    case ArgKind::Float:
        return arg.is_number();
    case ArgKind::String:
    case ArgKind::Object:
    case ArgKind::Component:
        return arg.is_string();
    }
    return false;
}

// Every component of `self` with the event's operation goes to `add`; otherwise the
// reason none can take the call.
template <class Add>
std::string ResolveEvent(const SceneObject& self, const ClipEvent& e,
                         const LoadContext::ObjectFinder& finder, Add&& add) {
    // named tells a wrong argument from an unknown operation once nothing was taken.
    bool named = false;
    int taken = 0;
    for (const auto& c : self.Components()) {
        if (!c->Type() || c->IsDestroyRequested()) continue;
        const OpInfo* chosen = nullptr;
        for (const OpInfo* op : c->Type()->FindOps(e.call)) {
            named = true;
            // One overload per component: the first that fits, except that Int replaces Float, so
            // an arg of 2 goes to the Int version whichever is listed first.
            if (ArgFits(op->arg, e.arg) &&
                (!chosen || (chosen->arg == ArgKind::Float && op->arg == ArgKind::Int)))
                chosen = op;
        }
        if (!chosen) continue;
        Value arg;
        DataErrors errors;
        LoadContext ctx(e.where.file, errors, finder);
        auto base = ctx.PushRaw(e.where.path + "/arg");
        if (!ValueFromJson(e.arg, chosen->arg, chosen->argType, arg, ctx))
            return errors.empty() ? std::string("bad argument") : errors.front().reason;
        add(c.get(), chosen, std::move(arg));
        ++taken;
    }
    if (taken) return {};
    if (named)
        return "operation \"" + e.call + "\" on \"" + self.Path() + "\" does not take " +
               (e.arg.is_null() ? std::string("no argument") : JsonTypeName(e.arg));
    return "no component of \"" + self.Path() + "\" has an operation \"" + e.call + "\"";
}

template <class Visit>
void ForEachAnimator(const SceneObject& o, Visit&& visit) {
    for (const auto& c : o.Components())
        if (auto* a = dynamic_cast<const Animator*>(c.get())) visit(*a);
    for (const auto& child : o.Children())
        ForEachAnimator(*child, visit);
}

} // namespace

void Animator::Reflect(TypeBuilder<Animator>& t) {
    t.Field("controller", &Animator::controller).Field("unscaledTime", &Animator::unscaledTime);
    t.Op("Play", &Animator::PlayNamed)
        .Op("SetTrigger", &Animator::SetTriggerNamed)
        .Op("ResetTrigger", &Animator::ResetTriggerNamed);
}

void Animator::CheckScene(const Scene& scene, DataErrors& errors) {
    LoadContext::ObjectFinder finder = [&scene](std::string_view path) {
        return FindInRoots(scene.roots, path);
    };
    auto check = [&](const Animator& a) {
        const SceneObject& self = a.Object();
        for (const AnimatorState& s : a.controller.states) {
            if (!s.hasClip) continue;
            for (const ClipCurve& c : s.clip.curves) {
                SceneObject* o = nullptr;
                Component* comp = nullptr;
                if (std::string why = ResolveTarget(self, c, o, comp); !why.empty())
                    errors.push_back({c.where.file, c.where.path, why});
            }
            for (const ClipEvent& e : s.clip.events)
                if (std::string why = ResolveEvent(self, e, finder, [](auto&&...) {}); !why.empty())
                    errors.push_back({e.where.file, e.where.path, why});
        }
    };
    for (const auto& root : scene.roots)
        ForEachAnimator(*root, check);
}

// --- parameters -------------------------------------------------------------------

void Animator::EnsureParameters() const {
    // Values are rebuilt when the count differs and otherwise kept, so this can be called before
    // each use, and setters work even before OnCreate. Triggers start at 0 whatever their default
    // says.
    if (values_.size() == controller.parameters.size()) return;
    values_.resize(controller.parameters.size());
    for (size_t i = 0; i < values_.size(); ++i)
        values_[i] = controller.parameters[i].kind == ParameterKind::Bool &&
                     controller.parameters[i].defaultValue;
}

int Animator::Parameter(std::string_view name, ParameterKind kind, const char* what) const {
    EnsureParameters();
    int i = controller.FindParameter(name);
    if (i < 0) {
        Log::Error("animator \"" + Object().Path() + "\": " + what + " \"" + std::string(name) +
                   "\": no such parameter");
        return -1;
    }
    if (controller.parameters[size_t(i)].kind != kind) {
        Log::Error("animator \"" + Object().Path() + "\": " + what + " \"" + std::string(name) +
                   "\": the parameter is a " + (kind == ParameterKind::Bool ? "trigger" : "bool"));
        return -1;
    }
    return i;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (int i = Parameter(name, ParameterKind::Bool, "SetBool"); i >= 0) values_[size_t(i)] = value;
}

bool Animator::GetBool(std::string_view name) const {
    int i = Parameter(name, ParameterKind::Bool, "GetBool");
    return i >= 0 && values_[size_t(i)];
}

void Animator::SetTrigger(std::string_view name) {
    if (int i = Parameter(name, ParameterKind::Trigger, "SetTrigger"); i >= 0)
        values_[size_t(i)] = 1;
}

bool Animator::IsTriggerSet(std::string_view name) const {
    int i = Parameter(name, ParameterKind::Trigger, "IsTriggerSet");
    return i >= 0 && values_[size_t(i)];
}

void Animator::ResetTrigger(std::string_view name) {
    if (int i = Parameter(name, ParameterKind::Trigger, "ResetTrigger"); i >= 0)
        values_[size_t(i)] = 0;
}

// --- states -----------------------------------------------------------------------

void Animator::Play(std::string_view state) {
    int i = controller.FindState(state);
    if (i < 0) {
        Log::Error("animator \"" + Object().Path() + "\": Play \"" + std::string(state) +
                   "\": no such state");
        return;
    }
    // Merely a request: the next Advance makes the switch, and a later Play before that replaces
    // it. Playing the current state restarts it. Before the first Advance the default state is
    // still entered first, and the request follows one Advance later.
    pending_ = i;
}

const AnimatorState* Animator::CurrentState() const {
    return current_ >= 0 ? &controller.states[size_t(current_)] : nullptr;
}

bool Animator::IsInState(std::string_view name) const {
    const AnimatorState* s = CurrentState();
    return s && s->name == name;
}

float Animator::NormalizedTime() const {
    const AnimatorState* s = CurrentState();
    if (!s) return 0;
    if (!s->hasClip || s->clip.length <= 0) return time_ > 0 ? 1.0f : 0.0f;
    // Not wrapped: a looping clip of 2 s gives 2.5 after 5 s, so an exit time above 1 waits for
    // further laps.
    return float(time_ / double(s->clip.length));
}

void Animator::OnCreate() {
    EnsureParameters();
    Bind();
    if (AnimatorSystem* animators = Service<AnimatorSystem>()) animators->Add(this);
}

// A curve or event that cannot be resolved is logged, and the others still work. Indices in
// bindings_ must match those of the clip's lists, which is why the lists are sized first and a
// failed curve keeps its slot.
void Animator::Bind() {
    bound_ = true;
    bindings_.assign(controller.states.size(), {});
    World& world = GetWorld();
    LoadContext::ObjectFinder finder = [&world](std::string_view path) { return world.Find(path); };
    for (size_t s = 0; s < controller.states.size(); ++s) {
        const AnimatorState& state = controller.states[s];
        StateBinding& b = bindings_[s];
        b.curves.resize(state.clip.curves.size());
        b.events.resize(state.clip.events.size());
        for (size_t i = 0; i < state.clip.curves.size(); ++i) {
            SceneObject* o = nullptr;
            Component* comp = nullptr;
            if (std::string why = ResolveTarget(Object(), state.clip.curves[i], o, comp);
                !why.empty()) {
                Log::Error(Where(state.clip.curves[i].where, why));
                continue;
            }
            b.curves[i] = {o, comp, true, false};
        }
        for (size_t i = 0; i < state.clip.events.size(); ++i) {
            auto& calls = b.events[i];
            std::string why = ResolveEvent(Object(), state.clip.events[i], finder,
                                           [&calls](Component* c, const OpInfo* op, Value arg) {
                                               calls.push_back({c, op, std::move(arg)});
                                           });
            if (!why.empty()) Log::Error(Where(state.clip.events[i].where, why));
        }
    }
}

void Animator::Enter(int state) {
    // The fields are set before the hooks run, so a hook that asks for the state or its time sees
    // the new one at 0.
    current_ = state;
    time_ = 0;
    lastClipTime_ = -1;
    entered_ = true;
    const AnimatorState& s = controller.states[size_t(state)];
    for (const Ref<StateHook>& ref : s.hooks)
        if (StateHook* h = ref.Get(); h && h->Enabled()) h->OnStateEnter(*this, s);
}

void Animator::ExitCurrent() {
    const AnimatorState& s = controller.states[size_t(current_)];
    for (const Ref<StateHook>& ref : s.hooks)
        if (StateHook* h = ref.Get(); h && h->Enabled()) h->OnStateExit(*this, s);
}

int Animator::FindTransition() const {
    auto holds = [this](const AnimatorTransition& t) {
        // Measured on time_ as the last Advance left it: an exit time of 0.9 on a 2 s clip opens
        // at about 1.8 s. A negative exitTime means no wait.
        if (t.exitTime >= 0 && NormalizedTime() < t.exitTime) return false;
        for (const AnimatorCondition& c : t.conditions)
            if (bool(values_[size_t(c.parameter)]) != c.value) return false;
        return true;
    };
    const auto& list = controller.transitions;
    // Transitions from any state go before those of the current one, and list order decides within
    // each pass. Leaving out to == current_ keeps a lasting condition from re-entering the same
    // state on each Advance; a transition from a state to itself is still possible in the second
    // pass.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].from == AnimatorTransition::kAnyState && list[i].to != current_ &&
            holds(list[i]))
            return int(i);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].from == current_ && holds(list[i])) return int(i);
    return -1;
}

void Animator::Advance(float dt) {
    if (controller.states.empty()) return;
    EnsureParameters();
    if (!bound_) Bind();

    if (current_ < 0) {
        Enter(controller.defaultState);
    } else if (pending_ >= 0) {
        // Cleared before the hooks run, so that a Play made in a hook is kept for the next
        // Advance.
        int next = std::exchange(pending_, -1);
        ExitCurrent();
        Enter(next);
    } else if (int t = FindTransition(); t >= 0) {
        const AnimatorTransition& tr = controller.transitions[size_t(t)];
        // The taken transition uses up its own triggers; others stay set. This comes before the
        // hooks, so a trigger set again inside one survives.
        for (const AnimatorCondition& c : tr.conditions)
            if (controller.parameters[size_t(c.parameter)].kind == ParameterKind::Trigger)
                values_[size_t(c.parameter)] = 0;
        ExitCurrent();
        Enter(tr.to);
    }

    const int state = current_;
    const AnimatorState& s = controller.states[size_t(state)];
    // A state entered above still receives this call's dt, but its hooks hear OnStateUpdate from
    // the next Advance on.
    const bool entered = std::exchange(entered_, false);
    // On entry the window opens just before 0, so events at 0 fire.
    const double from = entered ? -1.0 : time_;
    time_ += double(dt) * double(s.speed);
    if (s.hasClip) {
        float clipTime = s.clip.ClipTime(time_);
        // A finished clip that does not loop stays at the same clip time, so its curves are no
        // longer written and other code may move the objects. Curves go before events, so an
        // operation sees the pose of this moment.
        if (entered || clipTime != lastClipTime_) ApplyCurves(state, clipTime);
        lastClipTime_ = clipTime;
        FireEvents(state, from, time_);
    }
    if (!entered && current_ == state)
        for (const Ref<StateHook>& ref : s.hooks)
            if (StateHook* h = ref.Get(); h && h->Enabled()) h->OnStateUpdate(*this, s);
}

void Animator::ApplyCurves(int state, float clipTime) {
    const AnimationClip& clip = controller.states[size_t(state)].clip;
    StateBinding& b = bindings_[size_t(state)];
    for (size_t i = 0; i < clip.curves.size(); ++i) {
        const ClipCurve& c = clip.curves[i];
        CurveTarget& t = b.curves[i];
        if (!t.bound) continue; // reported when binding
        SceneObject* o = t.object.Get();
        Component* comp = t.component.Get();
        // Targets can be destroyed after binding. That is logged once per curve, not on each
        // frame, while the other curves go on.
        if (!o || (c.property == CurveProperty::Float && !comp)) {
            if (!t.reported) Log::Error(Where(c.where, "the curve's target has been destroyed"));
            t.reported = true;
            continue;
        }
        float v[3];
        c.Sample(clipTime, v);
        switch (c.property) {
        case CurveProperty::Position:
            o->SetLocalPosition({v[0], v[1], v[2]});
            break;
        case CurveProperty::Rotation:
            o->SetLocalEulerAngles({v[0], v[1], v[2]});
            break;
        case CurveProperty::Scale:
            o->SetLocalScale({v[0], v[1], v[2]});
            break;
        case CurveProperty::Active:
            if (o->ActiveSelf() != (v[0] > 0.5f)) o->SetActive(v[0] > 0.5f);
            break;
        case CurveProperty::Float: {
            // Through the field's own reader: any float field of any type can be keyed.
            const nlohmann::json value = v[0];
            // Whatever the reader reports goes to scratch_ and is dropped after the call, so
            // messages do not pile up from frame to frame.
            LoadContext ctx({}, scratch_);
            c.field->load(*comp, value, ctx);
            scratch_.clear();
            break;
        }
        }
    }
}

void Animator::FireEvents(int state, double from, double to) {
    const AnimationClip& clip = controller.states[size_t(state)].clip;
    // The window is open at from and closed at to, so an event on the border between two Advances
    // fires once. A step of 0 fires nothing, save on entry, where from is -1 and events at 0 are
    // due.
    if (clip.events.empty() || to <= from) return;
    // A looping clip of length 0 takes this branch too, which keeps the divisions below off zero.
    if (!clip.loop || clip.length <= 0) {
        for (size_t i = 0; i < clip.events.size(); ++i)
            if (clip.events[i].time > from && clip.events[i].time <= to) CallEvent(state, i);
        return;
    }
    const double length = clip.length;
    // from and to count on over the laps. With length 2, an event at 0.5 and a window from 1.8 to
    // 4.6, laps 0 to 2 are walked and the event fires at 2.5 and 4.5. max lifts the entry value of
    // -1 to lap 0.
    long first = std::max(0L, long(std::floor(from / length)));
    long last = std::min(long(std::floor(to / length)), first + kMaxLoopsPerUpdate);
    for (long k = first; k <= last; ++k)
        for (size_t i = 0; i < clip.events.size(); ++i) {
            double at = double(k) * length + clip.events[i].time;
            if (at > from && at <= to) CallEvent(state, i);
        }
}

void Animator::CallEvent(int state, size_t event) {
    // An event may switch objects or play states; the bound calls stay as they are.
    const auto& calls = bindings_[size_t(state)].events[event];
    // Unlike with curves, a destroyed component is logged each time its event comes round, and the
    // calls after it still run.
    for (size_t i = 0; i < calls.size(); ++i) {
        if (Component* c = calls[i].component.Get())
            calls[i].op->Call(*c, calls[i].arg);
        else
            Log::Error(Where(controller.states[size_t(state)].clip.events[event].where,
                             "the event's component has been destroyed"));
    }
}

} // namespace sneak
