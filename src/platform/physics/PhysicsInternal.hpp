#pragma once

// What PhysicsWorld keeps behind its facade, shared by the files that write it:
// PhysicsWorld.cpp (the world, stepping, ray casts), PhysicsShapes.cpp (collision
// shapes), PhysicsBodies.cpp (colliders, bodies and their sync), PhysicsReports.cpp
// (contact and trigger reports). Nothing outside physics/ includes it.

#include "platform/object/SceneObject.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/PrimitiveMesh.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/render/Mesh.hpp"
#include "platform/time/Clock.hpp"

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace sneak {

constexpr float kMaxRayDistance = 1e5f;

inline btVector3 Bt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline Vec3 FromBt(const btVector3& v) {
    return {float(v.x()), float(v.y()), float(v.z())};
}
inline btQuaternion Bt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat FromBt(const btQuaternion& q) {
    return {float(q.x()), float(q.y()), float(q.z()), float(q.w())};
}
inline Vec3 Abs(Vec3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}
inline Vec3 Mul(Vec3 a, Vec3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}

inline int GroupOf(int layer) {
    return layer >= 0 && layer < 32 ? int(1u << layer) : 0;
}

// What a collider's collision shape was built from; a change means a rebuild.
struct ShapeKey {
    ColliderShape shape = ColliderShape::Box;
    bool trigger = false;
    bool convex = false; // a dynamic body needs a convex shape
    Vec3 size, center, scale;
    float radius = 0, height = 0;
    bool hasMesh = false;
    MeshShape meshShape = MeshShape::Box;
    Vec3 meshSize, meshCenter;
    bool operator==(const ShapeKey&) const = default;
};

struct BodyEntry;

struct ColliderEntry {
    Collider* collider = nullptr;
    uint32_t serial = 0;
    size_t slot = 0;
    BodyEntry* body = nullptr; // the body it moves with
    bool isMain = false;       // it is that body's shape
    bool trigger = false;
    int layer = 0;
    ShapeKey key;
    Vec3 offset; // scaled centre in the object's frame
    std::unique_ptr<btCollisionShape> shape;
    std::vector<btScalar> meshVerts;
    std::vector<int> meshIndices;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::unique_ptr<btCollisionObject> own; // when it is not a body's shape
    btCollisionObject* co = nullptr;        // own, or the body
    Vec3 pos;                               // object pose last pushed into `own`
    Quat rot;
    bool warnedNoMesh = false;
    bool queued = false; // in `changed`
};

struct BodyEntry {
    RigidBody* body = nullptr;
    size_t slot = 0;
    std::unique_ptr<btRigidBody> rb;
    btEmptyShape empty;
    ColliderEntry* main = nullptr;
    // Copied from `body` and `main` when it is built, for the write-back's sake.
    SceneObject* object = nullptr;
    const Collider* shape = nullptr; // main's collider
    Vec3 offset;                     // main's
    bool inWorld = false;
    // Settings the body was built with.
    float mass = 1, drag = 0, angularDrag = 0;
    bool kinematic = false, gravity = true, freeze = false;
    Vec3 pos; // object pose last pushed in or written back
    Quat rot;
    bool awake = true;   // awake at the last write-back
    bool queued = false; // in `changedBodies`

    bool Dynamic() const { return !kinematic; }
    bool SettingsMatch(const RigidBody& b) const {
        return mass == b.mass && kinematic == b.isKinematic && gravity == b.useGravity &&
               freeze == b.freezeRotation && drag == b.drag && angularDrag == b.angularDrag;
    }
};

inline ColliderEntry* EntryOf(const btCollisionObject* co) {
    return co ? static_cast<ColliderEntry*>(co->getUserPointer()) : nullptr;
}
inline ColliderEntry* EntryOf(const btBroadphaseProxy* p) {
    return EntryOf(static_cast<const btCollisionObject*>(p->m_clientObject));
}

inline bool IsDynamicShape(const ColliderEntry& e) {
    return e.isMain && e.body && e.body->Dynamic();
}

// Boxes, spheres and capsules along Y: the shapes a ray meets in closed form.
bool IsPrimitive(const btCollisionShape& shape);
// The ray from→to against such a shape at `pose`: true when it enters the shape nearer
// than `fraction` (of the ray), which becomes the hit's, with the world normal there. An
// origin inside the shape, or a ray of no length, is no hit.
bool RayPrimitive(const btVector3& from, const btVector3& to, const btTransform& pose,
                  const btCollisionShape& shape, btScalar& fraction, btVector3& normal);

// Which pairs the narrow phase looks at: never parts of one body; a trigger against
// anything with a body on one side; solid colliders when one side is dynamic.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const ColliderEntry* a = EntryOf(p0);
        const ColliderEntry* b = EntryOf(p1);
        if (!a || !b) return false;
        if (a->body && a->body == b->body) return false;
        if (a->trigger || b->trigger) return a->body || b->body;
        return IsDynamicShape(*a) || IsDynamicShape(*b);
    }
};

// Bullet's island bookkeeping over the bodies alone. Bullet walks every collision object
// each step to tag it; a static collider's tags (-1) never change, so walking the bodies
// gives the same islands and a level of thousands of colliders pays nothing for them.
class BodyIslands : public btSimulationIslandManager {
public:
    explicit BodyIslands(const btAlignedObjectArray<btRigidBody*>& bodies) : bodies_(bodies) {}
    void updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) override;
    void storeIslandActivationState(btCollisionWorld* world) override;

private:
    const btAlignedObjectArray<btRigidBody*>& bodies_;
};

// The dynamics world with its other per-step walks over every collision object cut to
// the bodies: colliders that are no body get their bounds when they are moved (sync),
// and only kinematic bodies keep a kinematic state.
class SimWorld : public btDiscreteDynamicsWorld {
public:
    SimWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
             btConstraintSolver* solver, btCollisionConfiguration* config);
    void updateAabbs() override;

protected:
    void saveKinematicState(btScalar timeStep) override;

private:
    BodyIslands islands_{m_nonStaticRigidBodies};
};

// Entries in slots that keep their index while they live; a freed slot is taken by
// the next entry added, so walks by index stay short and components keep their entry.
template <class T>
class SlotPool {
public:
    // A fresh entry whose `slot` is set to its index.
    T& Add() {
        size_t slot;
        if (!free_.empty()) {
            slot = free_.back();
            free_.pop_back();
        } else {
            slot = slots_.size();
            slots_.emplace_back();
        }
        slots_[slot] = std::make_unique<T>();
        slots_[slot]->slot = slot;
        return *slots_[slot];
    }
    void Remove(size_t slot) {
        slots_[slot].reset();
        free_.push_back(slot);
    }
    size_t Count() const { return slots_.size() - free_.size(); }

    // Every slot, free ones null.
    size_t size() const { return slots_.size(); }
    const std::unique_ptr<T>& operator[](size_t i) const { return slots_[i]; }
    auto begin() const { return slots_.begin(); }
    auto end() const { return slots_.end(); }

private:
    std::vector<std::unique_ptr<T>> slots_;
    std::vector<size_t> free_;
};

struct PhysicsWorld::Impl final : TransformWatcher {
    explicit Impl(const Clock& c) : clock(c) {
        world.setForceUpdateAllAabbs(false); // static colliders update when they move
        world.getPairCache()->setOverlapFilterCallback(&filter);
    }
    ~Impl() {
        // The components outlive us at engine shutdown; cut them loose.
        for (auto& e : colliders)
            if (e) {
                if (e->own) world.removeCollisionObject(e->own.get());
                e->collider->Object().UnwatchTransform(this);
                e->collider->world_ = nullptr;
                e->collider->entry_ = nullptr;
            }
        for (auto& b : bodies)
            if (b) {
                if (b->inWorld) world.removeRigidBody(b->rb.get());
                b->body->Object().UnwatchTransform(this);
                b->body->world_ = nullptr;
                b->body->entry_ = nullptr;
            }
    }

    PhysicsWorld* owner = nullptr;
    const Clock& clock;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    PairFilter filter;
    SimWorld world{&dispatcher, &broadphase, &solver, &config};

    SlotPool<ColliderEntry> colliders;
    SlotPool<BodyEntry> bodies;
    const TypeInfo* colliderType = nullptr; // once registered
    const TypeInfo* bodyType = nullptr;
    uint32_t nextSerial = 1;
    // Colliders and bodies whose object moved (or was scaled) since the last sync: what
    // stays put is never visited, a sleeping body included. A body's settings apply when
    // they are set, and its own write-back is no move.
    std::vector<ColliderEntry*> changed;
    std::vector<BodyEntry*> changedBodies;
    const BodyEntry* writingBack = nullptr;
    uint64_t syncedFrame = UINT64_MAX;
    bool needsSync = true;

    // Touching pairs, ordered by (lo, hi) serial.
    struct Pair {
        uint32_t lo = 0, hi = 0;
        ColliderEntry* a = nullptr; // serial lo
        ColliderEntry* b = nullptr; // serial hi
        bool trigger = false;
        Vec3 point, normal; // normal from b toward a
        bool operator<(const Pair& o) const { return lo != o.lo ? lo < o.lo : hi < o.hi; }
        bool SameAs(const Pair& o) const { return lo == o.lo && hi == o.hi; }
    };
    std::vector<Pair> pairs, current;

    enum class EventKind { Enter, Stay, Leave, Collide };
    struct Side {
        Ref<Collider> collider;
        uint32_t serial = 0;
        bool Valid() const {
            Collider* c = collider.Get();
            return c && c->entry_ && c->entry_->serial == serial;
        }
    };
    struct Event {
        EventKind kind;
        Side a, b;
        Vec3 point, normal, relVel; // seen from a
    };
    std::vector<Event> events;

    ShapeKey KeyOf(const ColliderEntry& e, bool convex) const;
    static std::unique_ptr<btCollisionShape> MakeBox(Vec3 half);
    void MakeShape(ColliderEntry& e, bool convex);
    void MakeMeshShape(ColliderEntry& e, const ShapeKey& k, bool convex);
    btTransform PoseOf(const ColliderEntry* e, Vec3 p, Quat q) const;
    void DetachOwn(ColliderEntry& e);
    // A collider that is not a body's shape: static, or carried along by its body.
    void RebuildOwn(ColliderEntry& e);
    ColliderEntry* ChooseMain(const BodyEntry& b) const;
    void RebuildBody(BodyEntry& b);
    BodyEntry* NearestBody(const SceneObject& o) const;
    // After a body comes or goes, the colliders below it may move with another body.
    void Reassign(SceneObject& o);
    void TransformChanged(const SceneObject& o) override;
    void Queue(ColliderEntry& e);
    void Dequeue(ColliderEntry& e);
    void Queue(BodyEntry& b);
    void Dequeue(BodyEntry& b);
    void SyncCollider(ColliderEntry& e);
    // What moved; queries do it once a frame (or after a step or a change of colliders
    // or bodies), so moves made later in a frame wait for the next.
    void SyncChanged();
    // Every collider and body, changed or not, with its layer group: for the native world.
    void SyncAll();
    void SyncBody(BodyEntry& b);
    void EnsureSynced();
    void WriteBack();
    static Vec3 VelocityOf(const ColliderEntry& e);
    void CollectPairs();
    void AddEvent(EventKind kind, const Pair& p);
    void Report();

    template <class F>
    void CallOn(SceneObject& o, const Event& ev, F&& f) {
        if (!o.ActiveInHierarchy()) return;
        const auto& comps = o.Components();
        for (size_t i = 0, n = comps.size(); i < n && i < comps.size(); ++i) {
            Component* c = comps[i].get();
            if (!c->IsActiveAndEnabled()) continue;
            if (ev.kind != EventKind::Leave && !(ev.a.Valid() && ev.b.Valid())) return;
            f(*c);
        }
    }

    // Calls the hook on the components of `self`'s object, and of its body's object when
    // that is another one.
    template <class F>
    void Deliver(Collider& self, const Event& ev, F&& f) {
        SceneObject& o = self.Object();
        SceneObject* bodyObject = nullptr;
        if (self.entry_ && self.entry_->body) bodyObject = &self.entry_->body->body->Object();
        CallOn(o, ev, f);
        if (bodyObject && bodyObject != &o) CallOn(*bodyObject, ev, f);
    }
    void Dispatch(const Event& ev);
    // A collider leaving the world ends its overlaps now.
    void EndPairsOf(ColliderEntry& e, std::vector<Event>& leaves);
};

} // namespace sneak
