#include "platform/physics/PhysicsWorld.hpp"

#include "platform/physics/BulletMemory.hpp"
#include "platform/physics/PhysicsInternal.hpp"
#include "platform/physics/PhysicsNative.hpp"

namespace sneak {

const std::string& Collision::Tag() const {
    static const std::string none;
    return object ? object->tag : none;
}

namespace {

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

// --- the Bullet world -----------------------------------------------------------------

void BodyIslands::updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) {
    int index = 0;
    for (int i = 0; i < bodies_.size(); ++i) {
        btRigidBody* b = bodies_[i];
        if (!b->isStaticOrKinematicObject()) b->setIslandTag(index++);
        b->setCompanionId(-1);
        b->setHitFraction(1);
    }
    initUnionFind(index);
    findUnions(dispatcher, world);
}

void BodyIslands::storeIslandActivationState(btCollisionWorld*) {
    int index = 0;
    for (int i = 0; i < bodies_.size(); ++i) {
        btRigidBody* b = bodies_[i];
        if (!b->isStaticOrKinematicObject()) {
            b->setIslandTag(getUnionFind().find(index));
            // Islands are built from the world's array by this index.
            getUnionFind().getElement(index).m_sz = b->getWorldArrayIndex();
            b->setCompanionId(-1);
            ++index;
        } else {
            b->setIslandTag(-1);
            b->setCompanionId(-2);
        }
    }
}

SimWorld::SimWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                   btConstraintSolver* solver, btCollisionConfiguration* config)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config) {
    if (m_ownsIslandManager) {
        m_islandManager->~btSimulationIslandManager();
        btAlignedFree(m_islandManager);
    }
    m_islandManager = &islands_;
    m_ownsIslandManager = false;
}

void SimWorld::updateAabbs() {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* b = m_nonStaticRigidBodies[i];
        if (m_forceUpdateAllAabbs || b->isActive()) updateSingleAabb(b);
    }
}

void SimWorld::saveKinematicState(btScalar timeStep) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* b = m_nonStaticRigidBodies[i];
        if (b->getActivationState() != ISLAND_SLEEPING && b->isKinematicObject())
            b->saveKinematicState(timeStep);
    }
}

// --- PhysicsWorld ---------------------------------------------------------------------

namespace {
const Clock& WithBulletMemory(const Clock& clock) {
    InstallBulletMemory(); // before the world's first Bullet object
    return clock;
}
} // namespace

PhysicsWorld::PhysicsWorld(const Clock& clock)
    : impl_(std::make_unique<Impl>(WithBulletMemory(clock))) {
    impl_->owner = this;
    impl_->world.setGravity(Bt(gravity_));
}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::SetGravity(Vec3 g) {
    gravity_ = g;
    impl_->world.setGravity(Bt(g));
    for (auto& b : impl_->bodies)
        if (b && b->inWorld) {
            b->rb->setGravity(b->gravity && !b->kinematic ? Bt(g) : btVector3(0, 0, 0));
            b->rb->activate(true);
        }
}

size_t PhysicsWorld::ColliderCount() const {
    return impl_->colliders.Count();
}

size_t PhysicsWorld::BodyCount() const {
    return impl_->bodies.Count();
}

void PhysicsWorld::SyncTransforms() {
    impl_->SyncChanged();
}

void PhysicsWorld::Step(float dt) {
    Impl& m = *impl_;
    m.SyncChanged();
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

btDiscreteDynamicsWorld& NativeWorld(PhysicsWorld& w) {
    w.Internal().SyncAll();
    return w.Internal().world;
}

} // namespace sneak
