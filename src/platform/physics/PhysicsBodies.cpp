#include "platform/physics/PhysicsInternal.hpp"

#include "platform/log/Log.hpp"

namespace sneak {

// --- body entries -------------------------------------------------------------------

ColliderEntry* PhysicsWorld::Impl::ChooseMain(const BodyEntry& b) const {
    ColliderEntry* firstTrigger = nullptr;
    for (const auto& comp : b.body->Object().Components()) {
        auto* c = dynamic_cast<Collider*>(comp.get());
        if (!c || !c->entry_ || c->world_ != owner) continue;
        if (!c->isTrigger) return c->entry_;
        if (!firstTrigger) firstTrigger = c->entry_;
    }
    return firstTrigger;
}

void PhysicsWorld::Impl::RebuildBody(BodyEntry& b) {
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
    b.object = &src.Object();
    b.shape = main ? main->collider : nullptr;
    b.offset = main ? main->offset : Vec3{};

    btCollisionShape* shape = main ? main->shape : &noShape;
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
    // A dynamic body at rest may sleep: it costs a step nothing and is not written back.
    // Moves, forces and velocities set from outside wake it; a kinematic body never sleeps,
    // so what it pushes wakes.
    rb->forceActivationState(b.kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    rb->setDeactivationTime(0);
    b.awake = true;
    b.inWorld = true;
}

BodyEntry* PhysicsWorld::Impl::NearestBody(const SceneObject& o) const {
    for (const SceneObject* p = &o; p; p = p->Parent())
        for (const auto& comp : p->Components())
            if (auto* rb = dynamic_cast<RigidBody*>(comp.get()))
                if (rb->entry_ && rb->world_ == owner) return rb->entry_;
    return nullptr;
}

void PhysicsWorld::Impl::Reassign(SceneObject& o) {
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

// --- sync ---------------------------------------------------------------------------

namespace {
// `comp` as a T when it is one: told by its registered type, pointers compared; only a
// type the registry does not know pays a dynamic_cast.
template <class T>
T* As(Component& comp, const TypeInfo*& known) {
    if (!known) known = TypeOf<T>();
    const TypeInfo* type = comp.Type();
    if (!type || !known) return dynamic_cast<T*>(&comp);
    return type == known || type->IsA(*known) ? static_cast<T*>(&comp) : nullptr;
}

constexpr size_t kWriteBackAhead = 6;

// Asks for the cache lines of `bytes` at `p` ahead of their use.
void Prefetch(const void* p, size_t bytes) {
    const char* c = static_cast<const char*>(p);
    for (size_t at = 0; at < bytes; at += 64)
        __builtin_prefetch(c + at);
}

// The changed lists of colliders and of bodies: an entry is on its list at most once.
template <class Entry>
void QueueIn(std::vector<Entry*>& list, Entry& e) {
    if (e.queued) return;
    e.queued = true;
    list.push_back(&e);
}

template <class Entry>
void DequeueFrom(std::vector<Entry*>& list, Entry& e) {
    if (!e.queued) return;
    e.queued = false;
    list.erase(std::find(list.begin(), list.end(), &e));
}
} // namespace

// Every move of an object with a collider or a body comes here, a written-back body's
// among them.
void PhysicsWorld::Impl::TransformChanged(const SceneObject& o) {
    // A body written back skips itself and its shape without reading either, a pointer
    // compare each: at thousands of awake bodies those reads are cache misses. When they
    // are all its object has, the object's component list is not read at all.
    const Component* self = writingBack ? writingBack->body : nullptr;
    const Component* shape = writingBack ? writingBack->shape : nullptr;
    const auto& comps = o.Components();
    if (self && &o == writingBack->object && comps.size() == (shape ? 2u : 1u)) return;
    for (const auto& comp : comps) {
        if (comp.get() == self || comp.get() == shape) continue;
        if (Collider* c = As<Collider>(*comp, colliderType)) {
            // A body's own shape follows the body (SyncBody), never the list.
            if (c->entry_ && c->world_ == owner && !c->entry_->isMain) Queue(*c->entry_);
        } else if (RigidBody* rb = As<RigidBody>(*comp, bodyType)) {
            if (rb->entry_ && rb->world_ == owner) Queue(*rb->entry_);
        }
    }
}

void PhysicsWorld::Impl::Queue(ColliderEntry& e) {
    QueueIn(changed, e);
}
void PhysicsWorld::Impl::Dequeue(ColliderEntry& e) {
    DequeueFrom(changed, e);
}
void PhysicsWorld::Impl::Queue(BodyEntry& b) {
    QueueIn(changedBodies, b);
}
void PhysicsWorld::Impl::Dequeue(BodyEntry& b) {
    DequeueFrom(changedBodies, b);
}

void PhysicsWorld::Impl::SyncCollider(ColliderEntry& e) {
    if (e.isMain) return; // the body's shape: SyncBody
    SceneObject& o = e.collider->Object();
    // Reading the pose here is what re-arms the object's watch.
    Vec3 p = o.Position();
    Quat q = o.Rotation();
    if (!(KeyOf(e, false) == e.key)) {
        if (e.body && &e.body->body->Object() == &o) RebuildBody(*e.body);
        if (!e.isMain) RebuildOwn(e);
        return;
    }
    if (o.layer != e.layer) {
        e.layer = o.layer;
        if (btBroadphaseProxy* proxy = e.co->getBroadphaseHandle())
            proxy->m_collisionFilterGroup = GroupOf(e.layer);
    }
    if (p != e.pos || q != e.rot) {
        // Most moves are moves alone: the basis is rebuilt only for a turn.
        btTransform t = e.co->getWorldTransform();
        if (q != e.rot) t.setRotation(Bt(q));
        t.setOrigin(Bt(e.offset == Vec3{} ? p : p + q * e.offset));
        e.pos = p;
        e.rot = q;
        e.co->setWorldTransform(t);
        world.updateSingleAabb(e.co);
    }
}

void PhysicsWorld::Impl::SyncChanged() {
    // A rebuild while syncing moves no object, so nothing joins the list meanwhile.
    for (ColliderEntry* e : changed) {
        e->queued = false;
        SyncCollider(*e);
    }
    changed.clear();
    for (BodyEntry* b : changedBodies) {
        b->queued = false;
        SyncBody(*b);
    }
    changedBodies.clear();
    syncedFrame = clock.Frame();
    needsSync = false;
}

void PhysicsWorld::Impl::SyncAll() {
    for (size_t i = 0; i < colliders.size(); ++i)
        if (ColliderEntry* e = colliders[i]) SyncCollider(*e);
    for (size_t i = 0; i < bodies.size(); ++i)
        if (BodyEntry* b = bodies[i]) Queue(*b);
    SyncChanged();
}

void PhysicsWorld::Impl::SyncBody(BodyEntry& b) {
    if (!b.SettingsMatch(*b.body) || (b.main && !(KeyOf(*b.main, b.Dynamic()) == b.main->key))) {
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
    if (b.Dynamic()) {
        b.rb->setInterpolationWorldTransform(t);
        b.rb->activate(true);
        b.awake = true;
    }
    world.updateSingleAabb(b.rb.get());
}

void PhysicsWorld::Impl::EnsureSynced() {
    if (needsSync || syncedFrame != clock.Frame()) SyncChanged();
}

void PhysicsWorld::Impl::WriteBack() {
    const size_t n = bodies.size();
    for (size_t i = 0; i < n; ++i) {
        // The entries lie in order, their bodies and objects do not: what an awake body
        // a few ahead will read is fetched while this one is written.
        if (i + kWriteBackAhead < n)
            if (const BodyEntry* ahead = bodies[i + kWriteBackAhead]; ahead && ahead->awake) {
                Prefetch(ahead->rb.get(), 256); // its pose and activation state
                Prefetch(ahead->object, sizeof(SceneObject));
            }
        BodyEntry* b = bodies[i];
        if (!b || !b->Dynamic()) continue;
        // A sleeping body stays where its last awake step put it, which was written then.
        const bool active = b->rb->isActive();
        if (!active && !b->awake) continue;
        b->awake = active;
        const btTransform& t = b->rb->getWorldTransform();
        Quat q = FromBt(t.getRotation());
        Vec3 p = FromBt(t.getOrigin()) - q * b->offset;
        SceneObject& o = *b->object;
        writingBack = b;
        o.SetRotation(q);
        o.SetPosition(p);
        writingBack = nullptr;
        b->pos = o.Position();
        b->rot = o.Rotation();
    }
    needsSync = true; // carried colliders heard of the move and follow at the next sync
}

// --- colliders ------------------------------------------------------------------------

void PhysicsWorld::Add(Collider& c) {
    if (c.entry_) return;
    Impl& m = *impl_;
    ColliderEntry& e = m.colliders.Add();
    e.collider = &c;
    e.serial = m.nextSerial++;
    c.world_ = this;
    c.entry_ = &e;
    e.body = m.NearestBody(c.Object());
    if (e.body && &e.body->body->Object() == &c.Object()) m.RebuildBody(*e.body);
    if (!e.isMain) m.RebuildOwn(e);
    c.Object().WatchTransform(&m);
    // The queue holds each collider once at most: sized here, it never grows in a frame.
    if (m.changed.capacity() < m.colliders.size())
        m.changed.reserve(std::max(m.colliders.size(), 2 * m.changed.capacity()));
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
    m.Dequeue(*e);
    c.Object().UnwatchTransform(&m);
    m.DetachOwn(*e);
    c.entry_ = nullptr;
    c.world_ = nullptr;
    if (wasMain) {
        body->main = nullptr;
        m.RebuildBody(*body);
    }
    m.ReleaseShape(e->shared);
    m.colliders.Remove(e->slot);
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
    BodyEntry& e = m.bodies.Add();
    e.body = &b;
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &m.noShape);
    e.rb = std::make_unique<btRigidBody>(info);
    b.world_ = this;
    b.entry_ = &e;
    b.Object().WatchTransform(&m);
    m.RebuildBody(e);
    m.Reassign(b.Object());
    // Each body is queued once at most: sized here, the queue never grows in a frame.
    if (m.changedBodies.capacity() < m.bodies.size())
        m.changedBodies.reserve(std::max(m.bodies.size(), 2 * m.changedBodies.capacity()));
    m.needsSync = true;
}

void PhysicsWorld::Remove(RigidBody& b) {
    BodyEntry* e = b.entry_;
    if (!e || b.world_ != this) return;
    Impl& m = *impl_;
    if (e->inWorld) m.world.removeRigidBody(e->rb.get());
    e->inWorld = false;
    m.Dequeue(*e);
    b.Object().UnwatchTransform(&m);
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
    m.bodies.Remove(e->slot);
    m.needsSync = true;
}

void PhysicsWorld::Refresh(RigidBody& b) {
    if (!b.entry_ || b.world_ != this) return;
    impl_->RebuildBody(*b.entry_);
    impl_->needsSync = true;
}

void PhysicsWorld::RefreshChanged(RigidBody& b) {
    if (b.entry_ && b.world_ == this && !b.entry_->SettingsMatch(b)) Refresh(b);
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

bool PhysicsWorld::IsSleeping(const RigidBody& b) const {
    BodyEntry* e = b.world_ == this ? b.entry_ : nullptr;
    return e && e->inWorld && !e->rb->isActive();
}

void PhysicsWorld::SetAngularVelocity(RigidBody& b, Vec3 w) {
    BodyEntry* e = b.world_ == this ? b.entry_ : nullptr;
    if (!e) return;
    if (!e->SettingsMatch(b)) impl_->RebuildBody(*e);
    if (e->kinematic) return;
    e->rb->setAngularVelocity(Bt(w));
    e->rb->activate(true);
}

} // namespace sneak
