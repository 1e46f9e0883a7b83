#pragma once

#include "platform/object/Services.hpp"
#include "platform/reflect/TypeOf.hpp"
#include "platform/time/Handle.hpp"
#include "platform/time/Routine.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>

#include <nlohmann/json_fwd.hpp>

namespace sneak {

class SceneObject;
class World;
class Collider;
struct TypeInfo;
struct FieldInfo;
struct Collision;
class LoadContext;

// A behaviour on a scene object. Public fields are filled from scene data; operations
// are reached through the reflection registry.
class Component : public Handled {
public:
    ~Component() override = default;

    SceneObject& Object() const { return *object_; }
    World& GetWorld() const;
    const TypeInfo* Type() const { return type_; }
    std::string_view TypeName() const;

    // The systems of this component's world (Services.hpp).
    const Services& GetServices() const;
    // The world's system T, or null after an error naming the service and this component:
    // a component in a bare world (a unit test's) abandons what needed it.
    template <class T>
    T* Service() const {
        if (T* s = GetServices().Get<T>()) return s;
        ReportMissingService(Services::NameOf<T>());
        return nullptr;
    }

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const { return activeAndEnabled_; }
    bool IsDestroyRequested() const { return destroyRequested_; }

    // --- lifecycle, in the order the runtime calls them -----------------------------
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnFirstFrame() {}
    virtual void OnFrame() {}
    virtual void OnPhysicsStep() {}
    virtual void OnLateFrame() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerLeave(Collider&) {}
    virtual void OnCollision(const Collision&) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // After a field was written by name while live (a script's `set`, an animated
    // field): a component that mirrors its fields elsewhere applies them.
    virtual void OnFieldWritten() {}
    // Writes one field as scene data would, then tells the component.
    bool WriteField(const FieldInfo& field, const nlohmann::json& value, LoadContext& ctx);

    // --- resumable routines and delayed calls ---------------------------------------
    // Runs the routine up to its first wait right away; it belongs to this component.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();
    bool IsRoutineRunning(RoutineId id) const;
    // Calls the named operation after `delay` seconds of scaled time.
    void Invoke(std::string_view operation, float delay);
    void InvokeRepeating(std::string_view operation, float delay, float interval);
    void CancelInvoke(std::string_view operation = {});

    // Shorthands on the owning object.
    template <class T>
    T* GetComponent() const;
    const std::string& Name() const;

private:
    friend class SceneObject;
    friend class World;
    void UpdateActiveAndEnabled();
    void ReportMissingService(std::string_view service) const;

    SceneObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    uint8_t callbacks_ = 0;
    bool listed_ = false; // on the world's frame lists: started and active-and-enabled
    uint32_t order_ = 0;  // creation order
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool activeAndEnabled_ = false;
    bool destroyRequested_ = false;
};

} // namespace sneak
