/*
 * Holds the scene tree together: activity, poses, parent links and components. Activity flows
 * down, from an object to its components and then its children, and drives their creation,
 * enabling and disabling. Poses are lazy: setters change the local pose and mark the subtree
 * dirty, and the next read recomputes it from the ancestors. An object owns its children and
 * components, so a move to another parent transfers the owning pointer through the world.
 */
#include "platform/object/SceneObject.hpp"

#include "platform/log/Log.hpp"
#include "platform/object/World.hpp"
#include "platform/reflect/Registry.hpp"

#include <cassert>

namespace sneak {

SceneObject::SceneObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

SceneObject::~SceneObject() {
    // Children and components go first, while this object is still whole.
    children_.clear();
    components_.clear();
}

std::string SceneObject::Path() const {
    if (!parent_) return name_;
    return parent_->Path() + "/" + name_;
}

SceneObject* SceneObject::Root() {
    SceneObject* o = this;
    while (o->parent_)
        o = o->parent_;
    return o;
}

// --- activity ---------------------------------------------------------------------

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // Before the object is live only the flag is recorded; no component is created or told.
    if (!live_) return;
    PropagateActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void SceneObject::PropagateActive(bool parentActive) {
    bool now = parentActive && activeSelf_ && !destroyRequested_;
    // Children depend on this object only through this value, so if it is unchanged the subtree
    // needs no visit. A child switched off by its own flag stops the walk in the same way.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    if (now) {
        // Created on first activation, then enabled; a callback may switch us off again.
        for (size_t i = 0; i < components_.size() && activeInHierarchy_; ++i) {
            Component* c = components_[i].get();
            if (!c->created_ && !c->destroyRequested_) {
                // Set before OnCreate, so an activation started from inside that callback does not
                // create the component twice. Each component is created and enabled before the
                // next one is created.
                c->created_ = true;
                world_->OnComponentCreated(c);
                c->OnCreate();
            }
            if (activeInHierarchy_) c->UpdateActiveAndEnabled();
        }
    } else {
        for (size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i].get();
            c->UpdateActiveAndEnabled();
            // OnDisable has run by now, and it cannot start a new routine because StartRoutine
            // refuses on an inactive object.
            c->StopAllRoutines();
        }
    }
    // The member is passed rather than the local result, because a callback above may have changed
    // it again.
    for (size_t i = 0; i < children_.size(); ++i)
        children_[i]->PropagateActive(activeInHierarchy_);
}

// --- transform --------------------------------------------------------------------

void SceneObject::MarkWorldDirty() const {
    if (worldDirty_) return; // descendants of a dirty object are dirty already
    worldDirty_ = true;
    // A clean pose was read since the last change, so this is news to the watcher.
    if (watcher_) watcher_->TransformChanged(*this);
    for (const auto& c : children_)
        c->MarkWorldDirty();
}

// There is one watcher at a time, but its calls are counted: after two watches the first unwatch
// keeps it and the second lets it go.
void SceneObject::WatchTransform(TransformWatcher* w) {
    assert(!watcher_ || watcher_ == w);
    watcher_ = w;
    ++watchCount_;
}

void SceneObject::UnwatchTransform(TransformWatcher* w) {
    if (watcher_ != w || watchCount_ == 0) return;
    if (--watchCount_ == 0) watcher_ = nullptr;
}

void SceneObject::UpdateWorld() const {
    if (!worldDirty_) return;
    if (parent_) {
        // Cleaning the parent first keeps the rule MarkWorldDirty stops early on: below a dirty
        // object nothing is clean.
        parent_->UpdateWorld();
        Vec3 ps = parent_->worldScale_;
        worldRotation_ = parent_->worldRotation_ * localRotation_;
        // Scales multiply axis by axis without regard to rotation, so under an unevenly scaled
        // parent a rotated child gets only an approximate world scale.
        worldScale_ = {ps.x * localScale_.x, ps.y * localScale_.y, ps.z * localScale_.z};
        // The parent's scale applies before its rotation. With an unrotated parent at x = 10 and
        // scale 2, a child at local x = 1 lands at 10 + 2 * 1 = 12.
        Vec3 scaled{ps.x * localPosition_.x, ps.y * localPosition_.y, ps.z * localPosition_.z};
        worldPosition_ = parent_->worldPosition_ + parent_->worldRotation_ * scaled;
    } else {
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    worldDirty_ = false;
}

void SceneObject::SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    MarkWorldDirty();
}

void SceneObject::SetLocalRotation(Quat q) {
    // SetRotation ends here as well, so rounding in its quaternion product does not build up over
    // repeated calls.
    localRotation_ = q.Normalized();
    MarkWorldDirty();
}

void SceneObject::SetLocalScale(Vec3 s) {
    localScale_ = s;
    MarkWorldDirty();
}

Vec3 SceneObject::Position() const {
    UpdateWorld();
    return worldPosition_;
}

Quat SceneObject::Rotation() const {
    UpdateWorld();
    return worldRotation_;
}

Vec3 SceneObject::LossyScale() const {
    UpdateWorld();
    return worldScale_;
}

// An axis scaled to nearly zero gives 0 instead of an infinite or huge value: 6 over 2 is 3, 6
// over 0 is 0.
static Vec3 DivideSafe(Vec3 v, Vec3 s) {
    auto d = [](float a, float b) { return std::fabs(b) > 1e-8f ? a / b : 0.0f; };
    return {d(v.x, s.x), d(v.y, s.y), d(v.z, s.z)};
}

Vec3 SceneObject::InverseTransformPoint(Vec3 world) const {
    UpdateWorld();
    // Undoes TransformPoint in reverse order: position, then rotation, then scale. World x = 12
    // under the parent at 10 with scale 2 gives 2, then 1.
    return DivideSafe(worldRotation_.Inverse() * (world - worldPosition_), worldScale_);
}

Vec3 SceneObject::TransformPoint(Vec3 local) const {
    UpdateWorld();
    Vec3 s{worldScale_.x * local.x, worldScale_.y * local.y, worldScale_.z * local.z};
    return worldPosition_ + worldRotation_ * s;
}

void SceneObject::SetPosition(Vec3 p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void SceneObject::SetRotation(Quat q) {
    // World rotation is parent times local, so the parent's inverse has to stand on the left.
    SetLocalRotation(parent_ ? parent_->Rotation().Inverse() * q : q);
}

void SceneObject::LookAt(Vec3 worldTarget, Vec3 up) {
    Vec3 dir = worldTarget - Position();
    // A target within about 1e-6 units of the object gives no usable direction, so the rotation
    // stays as it is.
    if (dir.LengthSquared() < 1e-12f) return;
    SetRotation(Quat::LookRotation(dir, up));
}

// --- hierarchy --------------------------------------------------------------------

SceneObject* SceneObject::FindChild(std::string_view name) const {
    for (const auto& c : children_)
        if (c->name_ == name) return c.get();
    return nullptr;
}

// Takes one name per step: "A/B" looks for A here and then for B under it. An empty path returns
// this object. Among children of the same name only the first is searched.
SceneObject* SceneObject::Find(std::string_view path) const {
    const SceneObject* o = this;
    while (o && !path.empty()) {
        size_t slash = path.find('/');
        std::string_view head = path.substr(0, slash);
        o = o->FindChild(head);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(o);
}

bool SceneObject::IsChildOf(const SceneObject* ancestor) const {
    for (const SceneObject* o = parent_; o; o = o->parent_)
        if (o == ancestor) return true;
    return false;
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorldPose) {
    if (parent == parent_) return;
    // An object placed under its own descendant would be owned by its own subtree, a ring that no
    // root reaches.
    if (parent == this || (parent && parent->IsChildOf(this))) {
        Log::Error("cannot move \"" + Path() + "\" under its own descendant");
        return;
    }
    // The pose must be read while the old parent is still linked.
    Vec3 pos = Position();
    Quat rot = Rotation();
    // Until it is pushed into its new list, self is the only owner of this object.
    std::unique_ptr<SceneObject> self = world_->Detach(this);
    if (!self) return;
    if (parent) {
        parent_ = parent;
        parent->children_.push_back(std::move(self));
    } else {
        parent_ = nullptr;
        world_->ActiveScene().roots.push_back(std::move(self));
    }
    // MarkWorldDirty returns at once on a dirty object, so the flag is cleared to make sure the
    // watcher hears of the move.
    worldDirty_ = false;
    MarkWorldDirty();
    // Only position and rotation are restored; the local scale is kept, so the world scale may
    // change with the parent.
    if (keepWorldPose) {
        SetPosition(pos);
        SetRotation(rot);
    }
    // Comes last, so callbacks see the new parent and the final pose.
    if (live_) PropagateActive(parent_ ? parent_->activeInHierarchy_ : true);
}

// --- components -------------------------------------------------------------------

Component* SceneObject::GetComponentOfType(const TypeInfo& type) const {
    for (const auto& c : components_)
        if (c->type_ && c->type_->IsA(type) && !c->destroyRequested_) return c.get();
    return nullptr;
}

Component* SceneObject::AddComponentOfType(const TypeInfo& type) {
    // A type without a create function cannot be added by type, and the caller gets null.
    if (!type.create) return nullptr;
    return Attach(type.create(), &type, type.callbacks);
}

Component* SceneObject::Attach(std::unique_ptr<Component> c, const TypeInfo* type,
                               uint8_t callbacks) {
    Component* raw = c.get();
    // The links are set before any callback, since OnCreate may ask for its object or world.
    raw->object_ = this;
    raw->type_ = type;
    raw->callbacks_ = callbacks;
    components_.push_back(std::move(c));
    // On an inactive object creation waits until PropagateActive first switches the object on.
    if (live_ && activeInHierarchy_) {
        raw->created_ = true;
        world_->OnComponentCreated(raw);
        raw->OnCreate();
        raw->UpdateActiveAndEnabled();
    }
    return raw;
}

} // namespace sneak
