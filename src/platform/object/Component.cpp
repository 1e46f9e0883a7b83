/*
 * Keeps a component's effective state in step with its object and hands its routines and delayed
 * calls to the world's scheduler. SceneObject calls UpdateActiveAndEnabled when activity changes,
 * as SetEnabled does here, and callbacks run only if the combined result differs. The world is
 * reached through the owning object, so a component must be attached before it uses either.
 */
#include "platform/object/Component.hpp"

#include "platform/log/Log.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/object/World.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/time/Scheduler.hpp"

namespace sneak {

bool Component::WriteField(const FieldInfo& field, const nlohmann::json& value, LoadContext& ctx) {
    const bool ok = field.load(*this, value, ctx);
    // Called after a failed load too, so an override cannot take it as proof that the value was
    // accepted.
    OnFieldWritten();
    return ok;
}

World& Component::GetWorld() const {
    return object_->GetWorld();
}

const Services& Component::GetServices() const {
    return GetWorld().GetServices();
}

void Component::ReportMissingService(std::string_view service) const {
    Log::Error(std::string(TypeName()) + " on \"" + object_->Path() + "\" needs the " +
               std::string(service) + " service, which this world runs without");
}

std::string_view Component::TypeName() const {
    return type_ ? std::string_view(type_->name) : "?";
}

const std::string& Component::Name() const {
    return object_->Name();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    UpdateActiveAndEnabled();
}

void Component::UpdateActiveAndEnabled() {
    // Until created_ is set, SetEnabled only records its flag and no callback runs.
    bool want = created_ && enabled_ && !destroyRequested_ && object_->ActiveInHierarchy();
    if (want == activeAndEnabled_) return;
    // Stored before the callbacks, so one that calls SetEnabled compares against the new state
    // instead of repeating this change.
    activeAndEnabled_ = want;
    GetWorld().SyncFrameLists(this);
    if (want)
        OnEnable();
    else
        OnDisable();
}

RoutineId Component::StartRoutine(Routine routine) {
    // Like a routine on a switched-off object, one started there never runs.
    if (!object_->ActiveInHierarchy() || destroyRequested_) {
        Log::Error("routine not started: \"" + object_->Path() + "\" is inactive");
        // Zero stands for no routine; StopRoutine and IsRoutineRunning both accept it.
        return 0;
    }
    return GetWorld().GetScheduler().Start(std::move(routine), {this, GetHandle()});
}

void Component::StopRoutine(RoutineId id) {
    if (id) GetWorld().GetScheduler().Stop(id);
}

void Component::StopAllRoutines() {
    GetWorld().GetScheduler().StopOwnedBy(this);
}

bool Component::IsRoutineRunning(RoutineId id) const {
    return id && GetWorld().GetScheduler().IsRunning(id);
}

// The name is looked up when the call is scheduled, so a misspelt one is logged at once and not
// after the delay.
static const OpInfo* FindNoArgOp(const Component& c, std::string_view operation) {
    const OpInfo* op = c.Type() ? c.Type()->FindOp(operation, ArgKind::None) : nullptr;
    if (!op)
        Log::Error("delayed call: " + std::string(c.TypeName()) + " has no operation \"" +
                   std::string(operation) + "\"");
    return op;
}

void Component::Invoke(std::string_view operation, float delay) {
    InvokeRepeating(operation, delay, -1);
}

// An interval of zero or less becomes -1, which is what Invoke passes for a single call.
void Component::InvokeRepeating(std::string_view operation, float delay, float interval) {
    if (const OpInfo* op = FindNoArgOp(*this, operation))
        GetWorld().GetScheduler().Invoke(
            {this, GetHandle()}, op, [this, op] { op->Call(*this, Value{}); }, delay,
            interval > 0 ? interval : -1);
}

void Component::CancelInvoke(std::string_view operation) {
    const OpInfo* op = nullptr;
    if (!operation.empty()) {
        op = type_ ? type_->FindOp(operation, ArgKind::None) : nullptr;
        // An empty name sends a null op to the scheduler, so an unknown name must stop here or it
        // would be taken for that.
        if (!op) return;
    }
    GetWorld().GetScheduler().CancelInvokes(this, op);
}

} // namespace sneak
