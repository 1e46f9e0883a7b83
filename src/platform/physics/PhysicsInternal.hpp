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
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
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

// A box, sphere or capsule by its Bullet shape type and sizes: colliders alike share one
// shape, so thousands of alike bodies read one shape each step, not one each.
struct SharedShapeKey {
    int type = 0;
    float a = 0, b = 0, c = 0; // half extents; radius; radius and cylinder height
    auto operator<=>(const SharedShapeKey&) const = default;
};
struct SharedShape {
    SharedShapeKey key;
    std::unique_ptr<btCollisionShape> shape;
    int users = 0;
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
    Vec3 offset;                       // scaled centre in the object's frame
    btCollisionShape* shape = nullptr; // shared's, or ownShape
    SharedShape* shared = nullptr;
    std::unique_ptr<btCollisionShape> ownShape; // a mesh's, or none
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
    // What the write-back reads and writes each step comes first, in one or two cache
    // lines of entries that lie in slot order.
    std::unique_ptr<btRigidBody> rb;
    SceneObject* object = nullptr;   // the body's, copied when it is built
    const Collider* shape = nullptr; // main's collider
    Vec3 offset;                     // main's
    Vec3 pos;                        // object pose last pushed in or written back
    Quat rot;
    bool awake = true; // awake at the last write-back
    bool kinematic = false;
    bool inWorld = false;
    bool queued = false; // in `changedBodies`

    RigidBody* body = nullptr;
    size_t slot = 0;
    ColliderEntry* main = nullptr;
    // Settings the body was built with.
    float mass = 1, drag = 0, angularDrag = 0;
    bool gravity = true, freeze = false;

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
// only kinematic bodies keep a kinematic state, sleeping bodies are not predicted (they
// stand still, and what a step reads of a prediction it reads of awake bodies alone), and
// motion states are synchronised only once a body with one was added (ours have none).
class SimWorld : public btDiscreteDynamicsWorld {
public:
    SimWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
             btConstraintSolver* solver, btCollisionConfiguration* config);
    void updateAabbs() override;
    void addRigidBody(btRigidBody* body) override;
    void addRigidBody(btRigidBody* body, int group, int mask) override;
    void removeRigidBody(btRigidBody* body) override;
    void synchronizeMotionStates() override;

protected:
    void predictUnconstraintMotion(btScalar timeStep) override;
    void saveKinematicState(btScalar timeStep) override;

private:
    void Added(btRigidBody* body);

    BodyIslands islands_{m_nonStaticRigidBodies};
    std::vector<btRigidBody*> kinematic_; // in the world, kinematic when added
    bool motionStates_ = false;           // a body with one was ever added
};

// Entries in slots that keep their index and address while they live, stored in slot
// order in chunks, so a walk by index reads memory in order; a freed slot is taken by the
// next entry added, so walks stay short and components keep their entry.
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
            slot = size_++;
            if (slot / kChunk == chunks_.size()) chunks_.push_back(std::make_unique<Chunk>());
        }
        T& e = Cell(slot).emplace();
        e.slot = slot;
        return e;
    }
    void Remove(size_t slot) {
        Cell(slot).reset();
        free_.push_back(slot);
    }
    size_t Count() const { return size_ - free_.size(); }

    // Every slot's entry, null for a free one.
    size_t size() const { return size_; }
    T* operator[](size_t i) const {
        std::optional<T>& c = Cell(i);
        return c ? &*c : nullptr;
    }

private:
    static constexpr size_t kChunk = 64;
    struct Chunk {
        std::array<std::optional<T>, kChunk> cells;
    };
    std::optional<T>& Cell(size_t i) const { return chunks_[i / kChunk]->cells[i % kChunk]; }

    std::vector<std::unique_ptr<Chunk>> chunks_;
    std::vector<size_t> free_;
    size_t size_ = 0;
};

struct PhysicsWorld::Impl final : TransformWatcher {
    explicit Impl(const Clock& c) : clock(c) {
        world.setForceUpdateAllAabbs(false); // static colliders update when they move
        world.getPairCache()->setOverlapFilterCallback(&filter);
    }
    ~Impl() {
        // The components outlive us at engine shutdown; cut them loose.
        for (size_t i = 0; i < colliders.size(); ++i)
            if (ColliderEntry* e = colliders[i]) {
                if (e->own) world.removeCollisionObject(e->own.get());
                e->collider->Object().UnwatchTransform(this);
                e->collider->world_ = nullptr;
                e->collider->entry_ = nullptr;
            }
        for (size_t i = 0; i < bodies.size(); ++i)
            if (BodyEntry* b = bodies[i]) {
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
    // Before the world and the entries, so it outlives whatever uses its shapes.
    std::map<SharedShapeKey, SharedShape> sharedShapes;
    btEmptyShape noShape; // a body's without a collider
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
    void SharePrimitive(ColliderEntry& e, const SharedShapeKey& k);
    void ShareBox(ColliderEntry& e, Vec3 half);
    void ReleaseShape(SharedShape* s);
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
