#include "platform/physics/PhysicsWorld.hpp"

#include "platform/app/Engine.hpp"
#include "platform/log/Log.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsNative.hpp"
#include "platform/physics/PrimitiveMesh.hpp"
#include "platform/render/Mesh.hpp"
#include "platform/time/Clock.hpp"

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <cmath>

namespace sneak {

const std::string& Collision::Tag() const {
    static const std::string none;
    return object ? object->tag : none;
}

namespace {

constexpr float kMaxRayDistance = 1e5f;

btVector3 Bt(Vec3 v) {
    return {v.x, v.y, v.z};
}
Vec3 FromBt(const btVector3& v) {
    return {float(v.x()), float(v.y()), float(v.z())};
}
btQuaternion Bt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
Quat FromBt(const btQuaternion& q) {
    return {float(q.x()), float(q.y()), float(q.z()), float(q.w())};
}
Vec3 Abs(Vec3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}
Vec3 Mul(Vec3 a, Vec3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}

int GroupOf(int layer) {
    return layer >= 0 && layer < 32 ? int(1u << layer) : 0;
}

} // namespace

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
};

struct BodyEntry {
    RigidBody* body = nullptr;
    size_t slot = 0;
    std::unique_ptr<btRigidBody> rb;
    btEmptyShape empty;
    ColliderEntry* main = nullptr;
    bool inWorld = false;
    // Settings the body was built with.
    float mass = 1, drag = 0, angularDrag = 0;
    bool kinematic = false, gravity = true, freeze = false;
    Vec3 pos; // object pose last pushed in or written back
    Quat rot;

    bool Dynamic() const { return !kinematic; }
    bool SettingsMatch(const RigidBody& b) const {
        return mass == b.mass && kinematic == b.isKinematic && gravity == b.useGravity &&
               freeze == b.freezeRotation && drag == b.drag && angularDrag == b.angularDrag;
    }
};

namespace {

ColliderEntry* EntryOf(const btCollisionObject* co) {
    return co ? static_cast<ColliderEntry*>(co->getUserPointer()) : nullptr;
}
ColliderEntry* EntryOf(const btBroadphaseProxy* p) {
    return EntryOf(static_cast<const btCollisionObject*>(p->m_clientObject));
}

bool IsDynamicShape(const ColliderEntry& e) {
    return e.isMain && e.body && e.body->Dynamic();
}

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

// Nearest hit on a layer of the mask. The layer is read from the object at query time,
// so a layer changed this frame already counts.
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, uint32_t mask, bool triggers,
                const BodyEntry* ignore)
        : ClosestRayResultCallback(from, to), mask_(mask), triggers_(triggers), ignore_(ignore) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const ColliderEntry* e = EntryOf(proxy);
        if (!e) return false;
        unsigned layer = unsigned(e->collider->Object().layer);
        if (layer > 31 || !(mask_ >> layer & 1u)) return false;
        if (e->trigger && !triggers_) return false;
        return !ignore_ || e->body != ignore_;
    }

    uint32_t mask_;
    bool triggers_;
    const BodyEntry* ignore_;
};

} // namespace

struct PhysicsWorld::Impl {
    explicit Impl(const Clock& c) : clock(c) {
        world.setForceUpdateAllAabbs(false); // static colliders update when they move
        world.getPairCache()->setOverlapFilterCallback(&filter);
    }
    ~Impl() {
        // The components outlive us at engine shutdown; cut them loose.
        for (auto& e : colliders)
            if (e) {
                if (e->own) world.removeCollisionObject(e->own.get());
                e->collider->world_ = nullptr;
                e->collider->entry_ = nullptr;
            }
        for (auto& b : bodies)
            if (b) {
                if (b->inWorld) world.removeRigidBody(b->rb.get());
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
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    std::vector<std::unique_ptr<ColliderEntry>> colliders;
    std::vector<size_t> freeColliders;
    std::vector<std::unique_ptr<BodyEntry>> bodies;
    std::vector<size_t> freeBodies;
    uint32_t nextSerial = 1;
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

    // --- shapes and collision objects -----------------------------------------------

    ShapeKey KeyOf(const ColliderEntry& e, bool convex) const {
        const Collider& c = *e.collider;
        ShapeKey k;
        k.shape = c.shape;
        k.trigger = c.isTrigger;
        k.convex = convex;
        k.scale = c.Object().LossyScale();
        switch (c.shape) {
        case ColliderShape::Box:
            k.size = c.size;
            k.center = c.center;
            break;
        case ColliderShape::Sphere:
            k.radius = c.radius;
            k.center = c.center;
            break;
        case ColliderShape::Capsule:
            k.radius = c.radius;
            k.height = c.height;
            k.center = c.center;
            break;
        case ColliderShape::Mesh:
            if (const Mesh* m = c.Object().GetComponent<Mesh>()) {
                k.hasMesh = true;
                k.meshShape = m->shape;
                k.meshSize = m->size;
                k.meshCenter = m->center;
            }
            break;
        }
        return k;
    }

    static std::unique_ptr<btCollisionShape> MakeBox(Vec3 half) {
        half = {std::max(half.x, 1e-4f), std::max(half.y, 1e-4f), std::max(half.z, 1e-4f)};
        auto box = std::make_unique<btBoxShape>(Bt(half));
        float smallest = std::min({half.x, half.y, half.z});
        box->setMargin(std::min(0.04f, smallest * 0.5f));
        return box;
    }

    void MakeShape(ColliderEntry& e, bool convex) {
        ShapeKey k = KeyOf(e, convex);
        e.key = k;
        e.trigger = k.trigger;
        e.meshArray.reset();
        e.shape.reset();
        e.meshVerts.clear();
        e.meshIndices.clear();
        Vec3 s = Abs(k.scale);
        e.offset = Mul(k.center, k.scale);
        switch (k.shape) {
        case ColliderShape::Box:
            e.shape = MakeBox(Abs(Mul(k.size, s)) * 0.5f);
            break;
        case ColliderShape::Sphere:
            e.shape = std::make_unique<btSphereShape>(
                std::max(std::fabs(k.radius) * std::max({s.x, s.y, s.z}), 1e-4f));
            break;
        case ColliderShape::Capsule: {
            float r = std::max(std::fabs(k.radius) * std::max(s.x, s.z), 1e-4f);
            float h = std::fabs(k.height) * s.y;
            e.shape = std::make_unique<btCapsuleShape>(r, std::max(h - 2 * r, 0.0f));
            break;
        }
        case ColliderShape::Mesh:
            if (!k.hasMesh) {
                if (!e.warnedNoMesh)
                    Log::Error("mesh collider on \"" + e.collider->Object().Path() +
                               "\" has no Mesh to take its shape from");
                e.warnedNoMesh = true;
                e.shape = std::make_unique<btEmptyShape>();
                break;
            }
            e.offset = Mul(k.meshCenter, k.scale);
            if (k.meshShape == MeshShape::Box) {
                e.shape = MakeBox(Abs(Mul(k.meshSize, s)) * 0.5f);
                break;
            }
            MakeMeshShape(e, k, convex);
            break;
        }
        e.shape->setUserPointer(&e);
    }

    void MakeMeshShape(ColliderEntry& e, const ShapeKey& k, bool convex) {
        std::vector<Vec3> verts;
        AppendPrimitiveTriangles(k.meshShape, k.meshSize, Vec3{}, verts, e.meshIndices);
        e.meshVerts.reserve(verts.size() * 3);
        for (Vec3 v : verts) {
            Vec3 p = Mul(v, k.scale);
            e.meshVerts.insert(e.meshVerts.end(), {p.x, p.y, p.z});
        }
        if (convex) {
            e.shape = std::make_unique<btConvexHullShape>(e.meshVerts.data(), int(verts.size()),
                                                          int(3 * sizeof(btScalar)));
            e.meshVerts.clear();
            e.meshIndices.clear();
            return;
        }
        if (e.meshIndices.empty()) { // no size, no surface: Bullet cannot build an empty tree
            e.meshVerts.clear();
            e.shape = std::make_unique<btEmptyShape>();
            return;
        }
        e.meshArray = std::make_unique<btTriangleIndexVertexArray>(
            int(e.meshIndices.size() / 3), e.meshIndices.data(), int(3 * sizeof(int)),
            int(verts.size()), e.meshVerts.data(), int(3 * sizeof(btScalar)));
        e.shape = std::make_unique<btBvhTriangleMeshShape>(e.meshArray.get(), true);
    }

    btTransform PoseOf(const ColliderEntry* e, Vec3 p, Quat q) const {
        Vec3 offset = e ? e->offset : Vec3{};
        return btTransform(Bt(q), Bt(p + q * offset));
    }

    void DetachOwn(ColliderEntry& e) {
        if (e.own) {
            world.removeCollisionObject(e.own.get());
            e.own.reset();
        }
        if (!e.isMain) e.co = nullptr;
    }

    // A collider that is not a body's shape: static, or carried along by its body.
    void RebuildOwn(ColliderEntry& e) {
        DetachOwn(e);
        MakeShape(e, false);
        SceneObject& o = e.collider->Object();
        e.pos = o.Position();
        e.rot = o.Rotation();
        e.layer = o.layer;
        e.own = std::make_unique<btCollisionObject>();
        btCollisionObject* co = e.own.get();
        co->setCollisionShape(e.shape.get());
        co->setUserPointer(&e);
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        if (e.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        co->setCollisionFlags(flags);
        // Carried colliders take part in the narrow phase every step; static ones sleep.
        co->forceActivationState(e.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        co->setWorldTransform(PoseOf(&e, e.pos, e.rot));
        world.addCollisionObject(co, GroupOf(e.layer), -1);
        e.co = co;
    }

    // --- bodies ---------------------------------------------------------------------

    ColliderEntry* ChooseMain(const BodyEntry& b) const {
        ColliderEntry* firstTrigger = nullptr;
        for (const auto& comp : b.body->Object().Components()) {
            auto* c = dynamic_cast<Collider*>(comp.get());
            if (!c || !c->entry_ || c->world_ != owner) continue;
            if (!c->isTrigger) return c->entry_;
            if (!firstTrigger) firstTrigger = c->entry_;
        }
        return firstTrigger;
    }

    void RebuildBody(BodyEntry& b) {
        btRigidBody* rb = b.rb.get();
        if (b.inWorld) {
            world.removeRigidBody(rb);
            b.inWorld = false;
        }
        const RigidBody& src = *b.body;
        b.mass = src.mass;
        b.kinematic = src.isKinematic;
        b.gravity = src.useGravity;
        b.freeze = src.freezeRotation;
        b.drag = src.drag;
        b.angularDrag = src.angularDrag;

        ColliderEntry* main = ChooseMain(b);
        if (b.main && b.main != main) {
            ColliderEntry* old = b.main;
            old->isMain = false;
            old->co = nullptr;
            b.main = nullptr;
            RebuildOwn(*old); // now carried along by the body
        }
        if (main) {
            DetachOwn(*main);
            main->isMain = true;
            main->body = &b;
            main->layer = main->collider->Object().layer;
            MakeShape(*main, b.Dynamic());
            main->co = rb;
        }
        b.main = main;

        btCollisionShape* shape = main ? main->shape.get() : &b.empty;
        rb->setCollisionShape(shape);
        rb->setUserPointer(main);
        int flags = rb->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT |
                                                btCollisionObject::CF_NO_CONTACT_RESPONSE);
        if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        if (main && main->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        rb->setCollisionFlags(flags);

        if (b.kinematic) {
            rb->setMassProps(0, btVector3(0, 0, 0));
            rb->setLinearVelocity(btVector3(0, 0, 0));
            rb->setAngularVelocity(btVector3(0, 0, 0));
        } else {
            float mass = b.mass;
            if (!(mass > 0)) {
                Log::Error("rigid body on \"" + src.Object().Path() +
                           "\" needs a mass above 0; using 1");
                mass = 1;
            }
            btVector3 inertia(0, 0, 0);
            if (main) shape->calculateLocalInertia(mass, inertia);
            rb->setMassProps(mass, inertia);
        }
        rb->updateInertiaTensor();
        rb->setAngularFactor(b.freeze ? 0.0f : 1.0f);
        rb->setDamping(std::clamp(b.drag, 0.0f, 1.0f), std::clamp(b.angularDrag, 0.0f, 1.0f));
        rb->setFlags(b.gravity ? 0 : BT_DISABLE_WORLD_GRAVITY);

        SceneObject& o = src.Object();
        b.pos = o.Position();
        b.rot = o.Rotation();
        btTransform t = PoseOf(main, b.pos, b.rot);
        rb->setWorldTransform(t);
        rb->setInterpolationWorldTransform(t);
        int layer = main ? main->layer : o.layer;
        world.addRigidBody(rb, GroupOf(layer), -1);
        // Added after the world sets its own gravity on the body.
        rb->setGravity(b.gravity && !b.kinematic ? world.getGravity() : btVector3(0, 0, 0));
        rb->forceActivationState(DISABLE_DEACTIVATION);
        b.inWorld = true;
    }

    BodyEntry* NearestBody(const SceneObject& o) const {
        for (const SceneObject* p = &o; p; p = p->Parent())
            for (const auto& comp : p->Components())
                if (auto* rb = dynamic_cast<RigidBody*>(comp.get()))
                    if (rb->entry_ && rb->world_ == owner) return rb->entry_;
        return nullptr;
    }

    // After a body comes or goes, the colliders below it may move with another body.
    void Reassign(SceneObject& o) {
        for (const auto& comp : o.Components())
            if (auto* c = dynamic_cast<Collider*>(comp.get()))
                if (c->entry_ && c->world_ == owner && !c->entry_->isMain) {
                    ColliderEntry& e = *c->entry_;
                    BodyEntry* nearest = NearestBody(o);
                    if (nearest != e.body || !e.own) {
                        e.body = nearest;
                        RebuildOwn(e);
                    }
                }
        for (const auto& child : o.Children())
            Reassign(*child);
    }

    // --- sync -------------------------------------------------------------------------

    void SyncAll() {
        for (size_t i = 0; i < colliders.size(); ++i) {
            ColliderEntry* e = colliders[i].get();
            if (!e || e->isMain) continue;
            SceneObject& o = e->collider->Object();
            if (!(KeyOf(*e, false) == e->key)) {
                if (e->body && &e->body->body->Object() == &o) RebuildBody(*e->body);
                if (!e->isMain) RebuildOwn(*e);
                continue;
            }
            if (o.layer != e->layer) {
                e->layer = o.layer;
                if (btBroadphaseProxy* p = e->co->getBroadphaseHandle())
                    p->m_collisionFilterGroup = GroupOf(e->layer);
            }
            Vec3 p = o.Position();
            Quat q = o.Rotation();
            if (p != e->pos || q != e->rot) {
                e->pos = p;
                e->rot = q;
                e->co->setWorldTransform(PoseOf(e, p, q));
                world.updateSingleAabb(e->co);
            }
        }
        for (size_t i = 0; i < bodies.size(); ++i) {
            BodyEntry* b = bodies[i].get();
            if (!b) continue;
            SyncBody(*b);
        }
        syncedFrame = clock.Frame();
        needsSync = false;
    }

    void SyncBody(BodyEntry& b) {
        if (!b.SettingsMatch(*b.body) ||
            (b.main && !(KeyOf(*b.main, b.Dynamic()) == b.main->key))) {
            RebuildBody(b);
            return;
        }
        SceneObject& o = b.body->Object();
        if (b.main && o.layer != b.main->layer) {
            b.main->layer = o.layer;
            if (btBroadphaseProxy* p = b.rb->getBroadphaseHandle())
                p->m_collisionFilterGroup = GroupOf(o.layer);
        }
        Vec3 p = o.Position();
        Quat q = o.Rotation();
        if (p == b.pos && q == b.rot) return;
        // A kinematic body follows its transform; a dynamic one moved from outside
        // is put there, keeping its velocity.
        b.pos = p;
        b.rot = q;
        btTransform t = PoseOf(b.main, p, q);
        b.rb->setWorldTransform(t);
        if (b.Dynamic()) b.rb->setInterpolationWorldTransform(t);
        world.updateSingleAabb(b.rb.get());
    }

    void EnsureSynced() {
        if (needsSync || syncedFrame != clock.Frame()) SyncAll();
    }

    void WriteBack() {
        for (size_t i = 0; i < bodies.size(); ++i) {
            BodyEntry* b = bodies[i].get();
            if (!b || !b->Dynamic()) continue;
            const btTransform& t = b->rb->getWorldTransform();
            Quat q = FromBt(t.getRotation());
            Vec3 offset = b->main ? b->main->offset : Vec3{};
            Vec3 p = FromBt(t.getOrigin()) - q * offset;
            SceneObject& o = b->body->Object();
            o.SetRotation(q);
            o.SetPosition(p);
            b->pos = o.Position();
            b->rot = o.Rotation();
        }
        needsSync = true; // carried colliders follow at the next sync
    }

    // --- reports ----------------------------------------------------------------------

    static Vec3 VelocityOf(const ColliderEntry& e) {
        if (!e.body) return {};
        return FromBt(e.body->rb->getLinearVelocity());
    }

    void CollectPairs() {
        current.clear();
        int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            if (m->getNumContacts() == 0) continue;
            ColliderEntry* a = EntryOf(m->getBody0());
            ColliderEntry* b = EntryOf(m->getBody1());
            if (!a || !b || a == b) continue;
            const btManifoldPoint& cp = m->getContactPoint(0);
            Pair p;
            p.trigger = a->trigger || b->trigger;
            p.point = FromBt(cp.getPositionWorldOnB());
            p.normal = FromBt(cp.m_normalWorldOnB); // from body1 toward body0
            if (a->serial > b->serial) {
                std::swap(a, b);
                p.normal = -p.normal;
            }
            p.lo = a->serial;
            p.hi = b->serial;
            p.a = a;
            p.b = b;
            current.push_back(p);
        }
        std::sort(current.begin(), current.end());
        current.erase(std::unique(current.begin(), current.end(),
                                  [](const Pair& x, const Pair& y) { return x.SameAs(y); }),
                      current.end());
    }

    void AddEvent(EventKind kind, const Pair& p) {
        Event ev{
            kind, {p.a->collider, p.a->serial}, {p.b->collider, p.b->serial}, p.point, p.normal,
            {}};
        if (kind == EventKind::Collide) ev.relVel = VelocityOf(*p.a) - VelocityOf(*p.b);
        events.push_back(ev);
    }

    void Report() {
        CollectPairs();
        events.clear();
        size_t i = 0, j = 0;
        while (i < pairs.size() || j < current.size()) {
            if (j == current.size() || (i < pairs.size() && pairs[i] < current[j])) {
                if (pairs[i].trigger) AddEvent(EventKind::Leave, pairs[i]);
                ++i;
            } else if (i == pairs.size() || current[j] < pairs[i]) {
                AddEvent(current[j].trigger ? EventKind::Enter : EventKind::Collide, current[j]);
                ++j;
            } else {
                if (current[j].trigger) AddEvent(EventKind::Stay, current[j]);
                ++i;
                ++j;
            }
        }
        pairs.swap(current);
        for (size_t k = 0; k < events.size(); ++k)
            Dispatch(events[k]);
    }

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

    void Dispatch(const Event& ev) {
        if (!ev.a.Valid() || !ev.b.Valid()) return;
        Collider& a = *ev.a.collider.Get();
        Collider& b = *ev.b.collider.Get();
        switch (ev.kind) {
        case EventKind::Enter:
            Deliver(a, ev, [&](Component& c) { c.OnTriggerEnter(b); });
            Deliver(b, ev, [&](Component& c) { c.OnTriggerEnter(a); });
            break;
        case EventKind::Stay:
            Deliver(a, ev, [&](Component& c) { c.OnTriggerStay(b); });
            Deliver(b, ev, [&](Component& c) { c.OnTriggerStay(a); });
            break;
        case EventKind::Leave:
            Deliver(a, ev, [&](Component& c) { c.OnTriggerLeave(b); });
            Deliver(b, ev, [&](Component& c) { c.OnTriggerLeave(a); });
            break;
        case EventKind::Collide: {
            Collision ca{&b, &b.Object(), owner->BodyOf(b), &a, ev.point, ev.normal, ev.relVel};
            Deliver(a, ev, [&](Component& c) { c.OnCollision(ca); });
            if (!ev.a.Valid() || !ev.b.Valid()) return;
            Collision cb{&a, &a.Object(), owner->BodyOf(a), &b, ev.point, -ev.normal, -ev.relVel};
            Deliver(b, ev, [&](Component& c) { c.OnCollision(cb); });
            break;
        }
        }
    }

    // A collider leaving the world ends its overlaps now.
    void EndPairsOf(ColliderEntry& e, std::vector<Event>& leaves) {
        auto gone = [&](const Pair& p) { return p.a == &e || p.b == &e; };
        for (const Pair& p : pairs)
            if (gone(p) && p.trigger)
                leaves.push_back({EventKind::Leave,
                                  {p.a->collider, p.a->serial},
                                  {p.b->collider, p.b->serial},
                                  {},
                                  {},
                                  {}});
        std::erase_if(pairs, gone);
    }
};

// --- PhysicsWorld ---------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(const Clock& clock) : impl_(std::make_unique<Impl>(clock)) {
    impl_->owner = this;
    impl_->world.setGravity(Bt(gravity_));
}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::SetGravity(Vec3 g) {
    gravity_ = g;
    impl_->world.setGravity(Bt(g));
    for (auto& b : impl_->bodies)
        if (b && b->inWorld)
            b->rb->setGravity(b->gravity && !b->kinematic ? Bt(g) : btVector3(0, 0, 0));
}

size_t PhysicsWorld::ColliderCount() const {
    return impl_->colliders.size() - impl_->freeColliders.size();
}

size_t PhysicsWorld::BodyCount() const {
    return impl_->bodies.size() - impl_->freeBodies.size();
}

void PhysicsWorld::SyncTransforms() {
    impl_->SyncAll();
}

void PhysicsWorld::Step(float dt) {
    Impl& m = *impl_;
    m.SyncAll();
    m.world.stepSimulation(dt, 0);
    m.WriteBack();
    m.Report();
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                           RaycastHit& hit, QueryTriggers triggers, const RigidBody* ignore) {
    float len = direction.Length();
    if (!(len > 1e-8f) || !(maxDistance > 0) || layerMask == 0) return false;
    maxDistance = std::min(maxDistance, kMaxRayDistance);
    Impl& m = *impl_;
    m.EnsureSynced();
    // A unit direction is used as given: the convex casts are iterative, and the same
    // input should give the same hit.
    Vec3 dir = std::fabs(len - 1) < 1e-6f ? direction : direction / len;
    btVector3 from = Bt(origin), to = Bt(origin + dir * maxDistance);
    bool hitTriggers =
        triggers == QueryTriggers::UseDefault ? queriesHitTriggers : triggers == QueryTriggers::Hit;
    RayCallback cb(from, to, layerMask, hitTriggers,
                   ignore && ignore->world_ == this ? ignore->entry_ : nullptr);
    m.world.rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    ColliderEntry* e = EntryOf(cb.m_collisionObject);
    hit.collider = e->collider;
    hit.object = &e->collider->Object();
    hit.rigidBody = e->body ? e->body->body : nullptr;
    hit.point = FromBt(cb.m_hitPointWorld);
    hit.normal = FromBt(cb.m_hitNormalWorld);
    hit.distance = float(cb.m_closestHitFraction) * maxDistance;
    return true;
}

// --- colliders ------------------------------------------------------------------------

void PhysicsWorld::Add(Collider& c) {
    if (c.entry_) return;
    Impl& m = *impl_;
    size_t slot;
    if (!m.freeColliders.empty()) {
        slot = m.freeColliders.back();
        m.freeColliders.pop_back();
    } else {
        slot = m.colliders.size();
        m.colliders.emplace_back();
    }
    m.colliders[slot] = std::make_unique<ColliderEntry>();
    ColliderEntry& e = *m.colliders[slot];
    e.collider = &c;
    e.serial = m.nextSerial++;
    e.slot = slot;
    c.world_ = this;
    c.entry_ = &e;
    e.body = m.NearestBody(c.Object());
    if (e.body && &e.body->body->Object() == &c.Object()) m.RebuildBody(*e.body);
    if (!e.isMain) m.RebuildOwn(e);
    m.needsSync = true;
}

void PhysicsWorld::Remove(Collider& c) {
    ColliderEntry* e = c.entry_;
    if (!e || c.world_ != this) return;
    Impl& m = *impl_;
    std::vector<Impl::Event> leaves;
    m.EndPairsOf(*e, leaves);
    BodyEntry* body = e->body;
    bool wasMain = e->isMain;
    m.DetachOwn(*e);
    c.entry_ = nullptr;
    c.world_ = nullptr;
    if (wasMain) {
        body->main = nullptr;
        m.RebuildBody(*body);
    }
    size_t slot = e->slot;
    m.colliders[slot].reset();
    m.freeColliders.push_back(slot);
    m.needsSync = true;

    // The removed side no longer reads as valid, so deliver by hand.
    for (const Impl::Event& ev : leaves) {
        bool removedIsA = ev.a.collider.Get() == &c;
        const Impl::Side& other = removedIsA ? ev.b : ev.a;
        if (!other.Valid()) continue;
        Collider& o = *other.collider.Get();
        m.Deliver(o, ev, [&](Component& comp) { comp.OnTriggerLeave(c); });
        if (!other.Valid()) continue;
        m.Deliver(c, ev, [&](Component& comp) { comp.OnTriggerLeave(o); });
    }
}

void PhysicsWorld::Refresh(Collider& c) {
    ColliderEntry* e = c.entry_;
    if (!e || c.world_ != this) return;
    Impl& m = *impl_;
    if (e->body && &e->body->body->Object() == &c.Object()) m.RebuildBody(*e->body);
    if (!e->isMain) m.RebuildOwn(*e);
    m.needsSync = true;
}

RigidBody* PhysicsWorld::BodyOf(const Collider& c) const {
    return c.entry_ && c.world_ == this && c.entry_->body ? c.entry_->body->body : nullptr;
}

// --- bodies ---------------------------------------------------------------------------

void PhysicsWorld::Add(RigidBody& b) {
    if (b.entry_) return;
    Impl& m = *impl_;
    size_t slot;
    if (!m.freeBodies.empty()) {
        slot = m.freeBodies.back();
        m.freeBodies.pop_back();
    } else {
        slot = m.bodies.size();
        m.bodies.emplace_back();
    }
    m.bodies[slot] = std::make_unique<BodyEntry>();
    BodyEntry& e = *m.bodies[slot];
    e.body = &b;
    e.slot = slot;
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &e.empty);
    e.rb = std::make_unique<btRigidBody>(info);
    b.world_ = this;
    b.entry_ = &e;
    m.RebuildBody(e);
    m.Reassign(b.Object());
    m.needsSync = true;
}

void PhysicsWorld::Remove(RigidBody& b) {
    BodyEntry* e = b.entry_;
    if (!e || b.world_ != this) return;
    Impl& m = *impl_;
    if (e->inWorld) m.world.removeRigidBody(e->rb.get());
    e->inWorld = false;
    if (ColliderEntry* main = e->main) {
        main->isMain = false;
        main->co = nullptr;
        main->body = nullptr;
    }
    b.entry_ = nullptr;
    b.world_ = nullptr;
    // Everything that moved with the body is static again, or moves with one above.
    if (e->main) {
        ColliderEntry* main = e->main;
        e->main = nullptr;
        main->body = m.NearestBody(main->collider->Object());
        m.RebuildOwn(*main);
    }
    m.Reassign(b.Object());
    size_t slot = e->slot;
    m.bodies[slot].reset();
    m.freeBodies.push_back(slot);
    m.needsSync = true;
}

void PhysicsWorld::Refresh(RigidBody& b) {
    if (!b.entry_ || b.world_ != this) return;
    impl_->RebuildBody(*b.entry_);
    impl_->needsSync = true;
}

void PhysicsWorld::AddForce(RigidBody& b, Vec3 force, ForceMode mode) {
    BodyEntry* e = b.world_ == this ? b.entry_ : nullptr;
    if (!e) return;
    if (!e->SettingsMatch(b)) impl_->RebuildBody(*e);
    if (e->kinematic) return;
    btRigidBody& rb = *e->rb;
    btVector3 f = Bt(force);
    switch (mode) {
    case ForceMode::Force:
        rb.applyCentralForce(f);
        break;
    case ForceMode::Acceleration:
        rb.applyCentralForce(f * (rb.getInvMass() > 0 ? 1 / rb.getInvMass() : 0));
        break;
    case ForceMode::Impulse:
        rb.applyCentralImpulse(f);
        break;
    case ForceMode::VelocityChange:
        rb.setLinearVelocity(rb.getLinearVelocity() + f);
        break;
    }
    rb.activate(true);
}

Vec3 PhysicsWorld::Velocity(const RigidBody& b) const {
    BodyEntry* e = b.world_ == this ? b.entry_ : nullptr;
    return e ? FromBt(e->rb->getLinearVelocity()) : Vec3{};
}

void PhysicsWorld::SetVelocity(RigidBody& b, Vec3 v) {
    BodyEntry* e = b.world_ == this ? b.entry_ : nullptr;
    if (!e) return;
    if (!e->SettingsMatch(b)) impl_->RebuildBody(*e);
    if (e->kinematic) return;
    e->rb->setLinearVelocity(Bt(v));
    e->rb->activate(true);
}

Vec3 PhysicsWorld::AngularVelocity(const RigidBody& b) const {
    BodyEntry* e = b.world_ == this ? b.entry_ : nullptr;
    return e ? FromBt(e->rb->getAngularVelocity()) : Vec3{};
}

void PhysicsWorld::SetAngularVelocity(RigidBody& b, Vec3 w) {
    BodyEntry* e = b.world_ == this ? b.entry_ : nullptr;
    if (!e) return;
    if (!e->SettingsMatch(b)) impl_->RebuildBody(*e);
    if (e->kinematic) return;
    e->rb->setAngularVelocity(Bt(w));
    e->rb->activate(true);
}

btDiscreteDynamicsWorld& NativeWorld(PhysicsWorld& w) {
    w.Internal().EnsureSynced();
    return w.Internal().world;
}

// --- shorthands -----------------------------------------------------------------------

namespace Physics {
bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, RaycastHit& hit,
             QueryTriggers triggers) {
    return Engine::Get().Physics().Raycast(origin, direction, maxDistance, layerMask, hit,
                                           triggers);
}
bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit) {
    return Raycast(origin, direction, maxDistance, kAllLayers, hit);
}
} // namespace Physics

} // namespace sneak
