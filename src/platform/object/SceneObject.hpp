/*
 * Declares the node of the scene tree and defines its templated component lookups. Each node
 * stores a local pose, while the world pose is a mutable cache behind a dirty flag, so const
 * readers can bring it up to date. Ownership runs downward through children_ and components_, and
 * parent_ is a plain pointer back up. The lookups walk those links depth first or upward and pass
 * over components already being shut down. World is a friend and sets the private state flags
 * while it creates, activates and destroys nodes.
 */
#pragma once

#include "platform/math/Quat.hpp"
#include "platform/time/Handle.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sneak {

class Component;
class World;
struct TypeInfo;

// A node of a scene: name, tag, layer, active flag, transform, children and components.
// Children and components are owned by their object; roots by the world.
class SceneObject : public Handled {
public:
    SceneObject(World& world, std::string name);
    ~SceneObject() override;

    World& GetWorld() const { return *world_; }
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    std::string Path() const; // "A/B/C" from the scene root

    std::string tag;
    int layer = 0;

    // --- activity -------------------------------------------------------------------
    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // --- transform ------------------------------------------------------------------
    Vec3 LocalPosition() const { return localPosition_; }
    Quat LocalRotation() const { return localRotation_; }
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalPosition(Vec3 p);
    void SetLocalRotation(Quat q);
    void SetLocalScale(Vec3 s);
    Vec3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(Vec3 deg) { SetLocalRotation(Quat::Euler(deg)); }

    Vec3 Position() const;
    Quat Rotation() const;
    Vec3 LossyScale() const;
    void SetPosition(Vec3 p);
    void SetRotation(Quat q);
    void SetPositionAndRotation(Vec3 p, Quat q) {
        SetPosition(p);
        SetRotation(q);
    }
    Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(Vec3 deg) { SetRotation(Quat::Euler(deg)); }

    // These three turn a unit axis by the world rotation alone, so scale changes neither their
    // length nor their direction.
    Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
    Vec3 Right() const { return Rotation() * Vec3::Right(); }
    Vec3 Up() const { return Rotation() * Vec3::Up(); }
    void LookAt(Vec3 worldTarget, Vec3 up = Vec3::Up());
    // The delta is in world axes: (0, 1, 0) adds one to the world height however the object or its
    // parents are turned.
    void Translate(Vec3 worldDelta) { SetPosition(Position() + worldDelta); }
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;

    // --- hierarchy ------------------------------------------------------------------
    SceneObject* Parent() const { return parent_; }
    SceneObject* Root();
    // Moves this object under `parent` (null: a root of its scene). With keepWorldPose the
    // world position and rotation stay where they are.
    void SetParent(SceneObject* parent, bool keepWorldPose = true);
    const std::vector<std::unique_ptr<SceneObject>>& Children() const { return children_; }
    size_t ChildCount() const { return children_.size(); }
    // An index past the end gives null, so callers may probe without checking ChildCount() first.
    SceneObject* Child(size_t i) const {
        return i < children_.size() ? children_[i].get() : nullptr;
    }
    SceneObject* FindChild(std::string_view name) const;
    // "A/B/C" relative to this object.
    SceneObject* Find(std::string_view path) const;
    bool IsChildOf(const SceneObject* ancestor) const;

    // --- components -----------------------------------------------------------------
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T>
    T* AddComponent();
    Component* GetComponentOfType(const TypeInfo& type) const;
    Component* AddComponentOfType(const TypeInfo& type);

    // Turns true when the world shuts the object down in its flush, not when Destroy is called;
    // until then the object still counts as present.
    bool IsDestroyRequested() const { return destroyRequested_; }

private:
    friend class World;
    friend class SceneBuild;
    Component* Attach(std::unique_ptr<Component> c, const TypeInfo* type, uint8_t callbacks);
    void MarkWorldDirty() const;
    void UpdateWorld() const;
    void PropagateActive(bool parentActive);

    World* world_;
    std::string name_;
    bool activeSelf_ = true;
    // Starts false even though activeSelf_ is true: a new object counts as inactive until
    // PropagateActive reaches it, and World::ReplaceScene uses this to find roots still to be
    // activated.
    bool activeInHierarchy_ = false;
    bool live_ = false; // false while staged by a scene load: no lifecycle calls yet
    bool destroyRequested_ = false;
    // Set on roots by World::MarkSurvive, where it makes a second call a no-op.
    bool survives_ = false;

    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_ = Vec3::One();
    mutable bool worldDirty_ = true;
    mutable Vec3 worldPosition_;
    mutable Quat worldRotation_;
    mutable Vec3 worldScale_ = Vec3::One();

    // Not owning, and null for a root. The owner is the parent's children_ or one of the world's
    // root lists, so the two sides must change together.
    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

} // namespace sneak

#include "platform/object/Component.hpp"

namespace sneak {

template <class T>
T* SceneObject::GetComponent() const {
    // The first match in list order wins. The dynamic_cast lets T be a base class or an interface,
    // not just the exact component type.
    for (const auto& c : components_)
        if (!c->IsDestroyRequested())
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    // An inactive object hides its whole subtree, since nothing below it can be active in the
    // hierarchy. The search stops here instead of testing each descendant.
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (const auto& child : children_)
        if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
    // Starts with this object itself, so its own component beats a parent's. Active flags play no
    // part here.
    for (const SceneObject* o = this; o; o = o->parent_)
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
}

template <class T>
void SceneObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    // Matches are appended to `out`, which is not cleared, so several subtrees can be gathered
    // into one vector. An object's own components come before those of its children.
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyRequested()) out.push_back(t);
    for (const auto& child : children_)
        child->GetComponentsInChildren(out, includeInactive);
}

template <class T>
T* SceneObject::AddComponent() {
    // The static_cast holds because Attach is given the very T made here. T needs a default
    // constructor, and its type record and callback flags are worked out from T at compile time of
    // this call.
    return static_cast<T*>(Attach(std::make_unique<T>(), TypeOf<T>(), CallbackFlagsOf<T>()));
}

} // namespace sneak

namespace sneak {
template <class T>
T* Component::GetComponent() const {
    return object_->GetComponent<T>();
}
} // namespace sneak
