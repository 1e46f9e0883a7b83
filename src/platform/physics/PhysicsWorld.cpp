#include "platform/physics/PhysicsWorld.hpp"

#include "platform/physics/BulletMemory.hpp"
#include "platform/physics/PhysicsInternal.hpp"
#include "platform/physics/PhysicsNative.hpp"

namespace sneak {

const std::string& Collision::Tag() const {
    static const std::string none;
    return object ? object->tag : none;
}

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

btDiscreteDynamicsWorld& NativeWorld(PhysicsWorld& w) {
    w.Internal().SyncAll();
    return w.Internal().world;
}

} // namespace sneak
